/*
 * Builds a plain-text table of projects grouped by kind, with production figures for the 2D and 3D
 * ones. A first pass sorts the projects into index lists per kind and measures the column widths,
 * because the headings and the rows both need them. Each group is then written in turn, and its
 * rows fetch their figures from the database: the 2D totals come from one query whose result the
 * object keeps, the 3D figures from a query per project. The rows reach the caller's projects
 * through a pointer that is set only while the listing runs.
 */
#include "projects/ProjectsNaturalia.h"

#include "app/Numbers.h"
#include "db/Factory.h"
#include "db/SqliteDB.h"
#include "db/SqliteDBRecordSet.h"
#include "db/Statement.h"
#include "projects/ProjectValues.h"

#include <cmath>
#include <limits>
#include <memory>

namespace projects {

namespace {

// Pads but does not cut: a text longer than the width stays whole and pushes the rest of its line
// to the right.
QString right(const QString& text, int width) {
    return text.rightJustified(width, QLatin1Char(' '));
}

QString left(const QString& text, int width) {
    return text.leftJustified(width, QLatin1Char(' '));
}

QString right(long long value, int width) {
    return right(QString::number(value), width);
}

// A value truncated toward zero into an integer; beyond the range it stops at the limit, NaN gives 0.
long long truncated(double value) {
    if (std::isnan(value)) return 0;
    // As a double this literal rounds up to 2^63, one more than the largest long long, so the
    // comparison must include equality: converting 2^63 itself would be undefined.
    constexpr double limit = 9223372036854775807.0;
    if (value >= limit) return std::numeric_limits<long long>::max();
    if (value <= -limit) return std::numeric_limits<long long>::min();
    return static_cast<long long>(std::trunc(value));
}

// The key of a project's rowid as the lines refer to it.
QString keyOf(const QString& text) {
    // Totals are stored and looked up through this same key, so a project id in `lines` and a
    // rowid from the list must both pass through it to meet.
    return referenceKey(text);
}

} // namespace

ProjectsNaturalia::Kind ProjectsNaturalia::kindOf(const QString& typeCode) {
    // An empty code has no first character to read. Otherwise that character alone decides, so
    // "2R" counts as 2D, while a lower-case "v" falls under other.
    if (typeCode.isEmpty()) return KindOther;
    switch (typeCode.at(0).unicode()) {
    case '2':
        return Kind2D;
    case '3':
        return Kind3D;
    case 'V':
        return KindVSP;
    default:
        return KindOther;
    }
}

QString ProjectsNaturalia::ListNaturalia(const std::vector<NaturaliaProject>& projects,
                                         const QString& filterText, QStringList& messages) {
    m_projects = &projects;
    QString out;
    // The width puts the middle of the text near column 40: 20 characters give a width of 50, so
    // 30 spaces come first. A text that is empty but not null still writes its padding and the
    // blank line.
    if (!filterText.isNull())
        out += right(filterText, int(filterText.size() / 2 + 40)) + QStringLiteral("\n\n");

    m_nameWidth = std::numeric_limits<int>::min();
    m_countryWidth = std::numeric_limits<int>::min();
    std::vector<int> groups[KindCount];
    for (int i = 0; i < int(projects.size()); ++i) {
        const NaturaliaProject& project = projects[std::size_t(i)];
        m_nameWidth = std::max(m_nameWidth, int(project.name.size()));
        m_countryWidth = std::max(m_countryWidth, int(project.country.size()));
        groups[kindOf(project.typeCode)].push_back(i);
    }
    // As wide as the headings "project" and "country" at least.
    m_nameWidth = std::max(m_nameWidth, 7);
    // With no projects the widths still hold their starting minimum, and these two lower bounds
    // turn it into a usable 7.
    m_countryWidth = std::max(m_countryWidth, 7);

    const int count2D = int(groups[Kind2D].size());
    out += right(QStringLiteral(" "), 4) + QLatin1Char(' ') + left(QStringLiteral("project"), m_nameWidth) +
           QLatin1Char(' ') + QStringLiteral("project#  ") + QLatin1Char(' ') +
           left(QStringLiteral("country"), m_countryWidth) + QLatin1Char(' ') +
           right(QStringLiteral("start"), 10) + QLatin1Char(' ') + right(QStringLiteral("finished"), 10);
    // The 2D and 3D headings appear only when such projects exist. With both kinds present they
    // stand side by side on one line, the 2D block first.
    if (count2D > 0)
        out += right(QStringLiteral("#oflines"), 13) + QLatin1Char(' ') +
               right(QStringLiteral("#ofrecords"), 11) + QLatin1Char(' ') +
               right(QStringLiteral("gfpLength"), 10) + QLatin1Char(' ') +
               right(QStringLiteral("cdpLength"), 10);
    if (!groups[Kind3D].empty())
        out += right(QStringLiteral("#ofrecords"), 12) + QLatin1Char(' ') +
               right(QStringLiteral("trcs/record"), 13) + QLatin1Char(' ') +
               right(QStringLiteral("#ofbins"), 10) + QLatin1Char(' ') + right(QStringLiteral("nkm"), 10);
    out += QLatin1Char('\n');

    for (const Kind kind : {Kind2D, Kind3D, KindVSP, KindOther})
        ListNaturaliaGroup(groups[kind], count2D, out, messages);
    // The vector belongs to the caller and may be gone after the return, so the pointer is not
    // kept.
    m_projects = nullptr;
    return out;
}

void ProjectsNaturalia::ListNaturaliaGroup(const std::vector<int>& group, int count2D, QString& out,
                                           QStringList& messages) {
    // The group holds indexes into the caller's vector, while the printed number is the position
    // in the group and restarts at 1 for each kind.
    for (int position = 0; position < int(group.size()); ++position) {
        const NaturaliaProject& project = (*m_projects)[std::size_t(group[std::size_t(position)])];
        out += right(position + 1, 3) + QStringLiteral(". ") + left(project.name, m_nameWidth) +
               QLatin1Char(' ') + right(project.typeCode, 2) + QLatin1Char(' ') + right(project.number, 4) +
               QLatin1Char(' ') + left(project.country, m_countryWidth) + QLatin1Char(' ') +
               right(project.start, 10) + QLatin1Char(' ') + right(project.finished, 10) + QLatin1Char(' ');
        switch (kindOf(project.typeCode)) {
        case Kind2D:
            WriteNaturalia2D(group, position, out, messages);
            break;
        case Kind3D:
            WriteNaturalia3D(group, position, count2D, out, messages);
            break;
        default:
            out += QLatin1Char('\n');
            break;
        }
    }
    // An empty group also writes this line end.
    out += QLatin1Char('\n');
}

bool ProjectsNaturalia::load2D(QStringList& messages) {
    if (m_loaded2D) return !m_failed2D;
    // Set before the query runs, so a failure is neither retried nor reported again for the next
    // 2D project. The totals last as long as the object, so a second listing from it does not see
    // later changes to `lines`.
    m_loaded2D = true;
    // One pass over the lines serves every project: `lines` has no index on its project.
    const QString sql = QStringLiteral(
        "SELECT project_id,numberofrecords,cdpgap,firstcdp,lastcdp,mingfp,maxgfp,gfpgap FROM lines");
    std::unique_ptr<CSqliteDBRecordSet> set = db::CreateRecordSet();
    if (set->Query(sql, m_db) != CSqliteDBRecordSet::SRS_OK) {
        messages.append(QStringLiteral("%1\n%2").arg(sql, set->m_errorText));
        m_failed2D = true;
        return false;
    }
    for (int r = 0; r < set->GetRowCount(); ++r) {
        auto text = [&set, r](int column) { return set->cell(r, column).toString(); };
        // The first line of a project creates its entry with all totals at zero.
        Figures2D& figures = m_figures2D[keyOf(text(0))];
        ++figures.lines;
        figures.records += app::IntegerValue(text(1));
        // The products are formed in single precision and truncated per line.
        const long long cdps = app::IntegerValue(text(4)) - app::IntegerValue(text(3));
        // For example, cdps 101 to 500 with a gap of 12.5 give 399 * 12.5 = 4987.5, which adds
        // 4987.
        figures.cdpLength += truncated(double(float(cdps) * float(app::LeadingNumber(text(2)))));
        // Both ends lose their last two digits before the subtraction: 1050 and 2099 become 10 and
        // 20, a difference of 10 rather than 10.49.
        const long long gfps =
            truncated(app::LeadingNumber(text(6)) / 100.0) - truncated(app::LeadingNumber(text(5)) / 100.0);
        figures.gfpLength += truncated(double(float(gfps) * float(app::LeadingNumber(text(7)))));
    }
    return true;
}

void ProjectsNaturalia::WriteNaturalia2D(const std::vector<int>& group, int position, QString& out,
                                         QStringList& messages) {
    const NaturaliaProject& project = (*m_projects)[std::size_t(group[std::size_t(position)])];
    // Without the figures the line still ends, so the next project starts a line of its own.
    if (!load2D(messages)) {
        out += QLatin1Char('\n');
        return;
    }
    // A project without lines has no entry and gets zeros from the default value.
    const Figures2D figures = m_figures2D.value(keyOf(project.rowid));
    out += right(figures.lines, 10) + QLatin1Char(' ') + right(figures.records, 11) + QLatin1Char(' ') +
           right(figures.gfpLength, 10) + QLatin1Char(' ') + right(figures.cdpLength, 10) + QLatin1Char('\n');
}

void ProjectsNaturalia::WriteNaturalia3D(const std::vector<int>& group, int position, int count2D,
                                         QString& out, QStringList& messages) {
    const NaturaliaProject& project = (*m_projects)[std::size_t(group[std::size_t(position)])];
    Statement statement(m_db, QStringLiteral("SELECT rowid,* FROM grids3d WHERE project_id = ?"));
    statement.bindAll({project.rowid});
    std::unique_ptr<CSqliteDBRecordSet> set = db::CreateRecordSet();
    if (set->Query(statement) != CSqliteDBRecordSet::SRS_OK) {
        messages.append(QStringLiteral("%1\n%2").arg(statement.renderedSql(), set->m_errorText));
        out += QLatin1Char('\n');
        return;
    }
    // Columns after the rowid: nkm 6, numberofrecords 7, tracesperrecord 8, numberofbins 15.
    auto figure = [&set](int column) {
        // Only the first grid row counts. A project without one, or a table with fewer columns,
        // shows 0. The positions follow the column order of `grids3d`, so a change to that order
        // changes the figures shown.
        return set->GetRowCount() > 0 && column < set->columnCount()
                   ? app::IntegerValue(set->cell(0, column).toString())
                   : 0LL;
    };
    // Steps over the 2D headings, which take 13 + 11 + 10 + 10 characters and three spaces, 47 in
    // all.
    if (count2D > 0) out += right(QStringLiteral(" "), 47);
    out += right(figure(7), 11) + QLatin1Char(' ') + right(figure(8), 13) + QLatin1Char(' ') +
           right(figure(15), 10) + QLatin1Char(' ') + right(figure(6), 10) + QLatin1Char('\n');
}

} // namespace projects
