#include "projects/ProjectsListing.h"

#include "app/FillNames.h"
#include "app/Numbers.h"
#include "app/zelmorApp.h"
#include "controls/ListCtrlDefs.h"
#include "db/Factory.h"
#include "db/SqliteDB.h"
#include "db/SqliteApi.h"
#include "db/SqliteDBRecordSet.h"
#include "db/Statement.h"
#include "projects/ProjectValues.h"
#include "projects/ProjectsFilter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <ctime>

#include <memory>

namespace projects {

namespace {

struct ColumnSpec {
    const char* heading;
    int format;
    int width;
    unsigned flags;
};

constexpr ColumnSpec kColumns[PC_COUNT] = {
    {"rowid", LVCFMT_RIGHT, 50, LCX_COL_NUMERIC},
    {"projects", LVCFMT_LEFT, 180, LCX_COL_TEXT},
    {"country", LVCFMT_LEFT, 70, LCX_COL_TEXT},
    {"prnum", LVCFMT_RIGHT, 70, LCX_COL_TEXT},
    {"", LVCFMT_RIGHT, 34, LCX_COL_TEXT},
    {"aproject_id", LVCFMT_RIGHT, 70, LCX_COL_TEXT},
    {"project type", LVCFMT_LEFT, 120, LCX_COL_HIDDEN},
    {"client", LVCFMT_LEFT, 100, LCX_COL_TEXT},
    {"projection", LVCFMT_LEFT, 80, LCX_COL_TEXT},
    {"project leader", LVCFMT_LEFT, 130, LCX_COL_TEXT},
    {"additional processors", LVCFMT_LEFT, 130, LCX_COL_TEXT},
    {"start", LVCFMT_LEFT, 90, LCX_COL_TEXT},
    {"planned", LVCFMT_LEFT, 90, LCX_COL_HIDDEN},
    {"finished", LVCFMT_LEFT, 90, LCX_COL_TEXT},
    {"reportnumber", LVCFMT_RIGHT, 80, LCX_COL_NUMERIC},
    {"comment", LVCFMT_LEFT, 90, LCX_COL_TEXT},
    {"", LVCFMT_LEFT, 10, LCX_COL_HIDDEN},
};

// The looked-up names of a row, each kept apart by its own ids.
enum NameSlot { NameCountry, NameProjectType, NameClient, NameProjection, NameLeader, NameSlots };

bool queryInto(CSqliteDBRecordSet& set, CSqliteDB& db, const QString& sql, QStringList& messages) {
    if (set.Query(sql, db) == CSqliteDBRecordSet::SRS_OK) return true;
    messages.append(QStringLiteral("%1\n%2").arg(sql, set.m_errorText));
    return false;
}

} // namespace

QString listingSql(const controls::TableFilter& filter) {
    if (filter.index == 0 || filter.condition.isEmpty())
        return QStringLiteral("SELECT rowid,* FROM projects");
    if (filter.index == 1)
        return QStringLiteral("SELECT projects.rowid,projects.* FROM (projects,ppLink) WHERE %1")
            .arg(filter.condition);
    return QStringLiteral("SELECT projects.rowid,projects.* FROM projects WHERE %1").arg(filter.condition);
}

namespace {

// The local date of a Unix time as year.month.day into out; 0 characters for 0, an empty or a bad time.
int formatUnixDate(QStringView unixTime, char16_t (&out)[16]) {
    if (unixTime.isEmpty()) return 0;
    const long long seconds = app::IntegerValue(unixTime);
    if (seconds == 0) return 0;
    // localtime_r reads the zone once, not at every call as a full date-time conversion does.
    const std::time_t time = static_cast<std::time_t>(seconds);
    std::tm local{};
    if (!localtime_r(&time, &local)) return 0;
    const int year = local.tm_year + 1900;
    if (year >= 0 && year <= 9999) {
        // The common case written digit by digit: a list of many projects formats three dates a row.
        const auto digits = [&out](int at, int value, int count) {
            for (int i = count - 1; i >= 0; --i, value /= 10)
                out[at + i] = char16_t(u'0' + value % 10);
        };
        digits(0, year, 4);
        out[4] = u'.';
        digits(5, local.tm_mon + 1, 2);
        out[7] = u'.';
        digits(8, local.tm_mday, 2);
        return 10;
    }
    char text[32];
    const int n = std::snprintf(text, sizeof text, "%04d.%02d.%02d", year, local.tm_mon + 1, local.tm_mday);
    const int length = std::clamp(n, 0, 15);
    for (int i = 0; i < length; ++i)
        out[i] = char16_t(static_cast<unsigned char>(text[i]));
    return length;
}

} // namespace

QString unixToDate(const QString& unixTime) {
    char16_t text[16];
    const int length = formatUnixDate(unixTime, text);
    return QString(reinterpret_cast<const QChar*>(text), length);
}

bool ProjectLookups::integerKey(QStringView id, qint64& number) {
    if (app::IsPlainInteger(id)) {
        number = id.toLongLong();
        return true;
    }
    bool ok = false;
    number = id.trimmed().toLongLong(&ok);
    return ok;
}

namespace {

// One row of a look-up query: keys as ProjectLookups keeps them and texts.
class LookupRow {
public:
    LookupRow(const CSqliteDBRecordSet* set, int row, const Statement* statement)
        : m_set(set), m_row(row), m_statement(statement) {}

    // An integer key as its value (true), any other text as it stands in text.
    bool key(int column, qint64& number, QString& text) const {
        if (m_statement && m_statement->columnType(column) == db::SQLITE_INTEGER) {
            number = m_statement->columnInt64(column);
            return true;
        }
        text = this->text(column);
        return ProjectLookups::integerKey(text, number);
    }
    QString text(int column) const {
        return m_statement ? m_statement->columnText(column) : m_set->cell(m_row, column).toString();
    }
    // A value that can equal an integer rowid: an integer, a real without fraction, or a text of digits.
    bool integer(int column, qint64& number) const {
        if (m_statement) {
            switch (m_statement->columnType(column)) {
            case db::SQLITE_INTEGER:
                number = m_statement->columnInt64(column);
                return true;
            case db::SQLITE_FLOAT: {
                const double value = m_statement->columnDouble(column);
                if (value != std::trunc(value) || std::fabs(value) > 9e18) return false;
                number = qint64(value);
                return true;
            }
            case db::SQLITE_TEXT:
                break;
            default:
                return false;
            }
        }
        return ProjectLookups::integerKey(text(column), number);
    }

private:
    const CSqliteDBRecordSet* m_set;
    int m_row;
    const Statement* m_statement;
};

// Hands every row of sql to take(LookupRow): stepped where the connection prepares statements, through a
// record set where it cannot. A failing query appends "sql\nerror" to messages and returns false; the
// caller then drops what it took.
template <typename Take>
bool readLookupRows(CSqliteDB& db, const QString& sql, QStringList& messages, Take&& take) {
    if (!db.CanPrepare()) {
        std::unique_ptr<CSqliteDBRecordSet> set = db::CreateRecordSet();
        if (!queryInto(*set, db, sql, messages)) return false;
        for (int r = 0; r < set->GetRowCount(); ++r)
            take(LookupRow(set.get(), r, nullptr));
        return true;
    }
    Statement select(db, sql);
    int rc = select.ok() ? db::SQLITE_ROW : db::SQLITE_ERROR;
    while (select.ok() && (rc = select.step()) == db::SQLITE_ROW)
        take(LookupRow(nullptr, 0, &select));
    if (rc == db::SQLITE_DONE) return true;
    messages.append(QStringLiteral("%1\n%2").arg(sql, select.errorText()));
    return false;
}

} // namespace

void ProjectLookups::load(CSqliteDB& db, QStringList& messages) {
    qint64 number = 0;
    QString text;
    if (!readLookupRows(db, QStringLiteral("SELECT rowid,projecttype FROM projecttypes"), messages,
                   [&](const LookupRow& row) {
                       // The first row of a key wins, as a single-value look-up would find it.
                       const bool numeric = row.key(0, number, text);
                       if (!m_projectTypes.contains(numeric, number, text))
                           m_projectTypes.at(numeric, number, text) = row.text(1);
                   }))
        m_projectTypes.clear();
    // The processors by rowid, then the links in link order, which is the order in which one project's
    // links are found. A link names a processor when its processor_id equals a processor's rowid.
    QHash<qint64, int> nameIndex;
    const bool named = readLookupRows(db, QStringLiteral("SELECT rowid,processor FROM processors"), messages,
                                      [&](const LookupRow& row) {
                                          qint64 rowid = 0;
                                          if (!row.integer(0, rowid) || nameIndex.contains(rowid)) return;
                                          nameIndex.insert(rowid, int(m_processorNames.size()));
                                          m_processorNames.push_back(row.text(1));
                                      });
    if (!named ||
        !readLookupRows(db, QStringLiteral("SELECT project_id,processor_id FROM ppLink ORDER BY rowid"), messages,
                        [&](const LookupRow& row) {
                            qint64 processor = 0;
                            if (!row.integer(1, processor)) return;
                            const auto name = nameIndex.constFind(processor);
                            if (name == nameIndex.constEnd()) return;
                            const bool numeric = row.key(0, number, text);
                            LinkChain& chain = m_chains.at(numeric, number, text);
                            const int index = int(m_links.size());
                            m_links.push_back({processor, *name, -1});
                            if (chain.last >= 0)
                                m_links[std::size_t(chain.last)].next = index;
                            else
                                chain.first = index;
                            chain.last = index;
                        })) {
        m_chains.clear();
        m_links.clear();
        m_processorNames.clear();
    }
    if (!readLookupRows(db,
                   QStringLiteral("SELECT link3Dpps.project_id,swathes.aproject_id FROM link3Dpps,swathes WHERE "
                                  "swathes.rowid=link3Dpps.swath_id ORDER BY link3Dpps.rowid"),
                   messages, [&](const LookupRow& row) {
                       const bool numeric = row.key(0, number, text);
                       QStringList& ids = m_aprojects.at(numeric, number, text);
                       const QString id = row.text(1);
                       if (!ids.contains(id)) ids.append(id);
                   }))
        m_aprojects.clear();
}

QString ProjectLookups::projectTypeName(QStringView id) const {
    if (id.isEmpty()) return QString();
    const QString* name = m_projectTypes.find(id);
    return name ? *name : QString();
}

QString ProjectLookups::otherProcessorNames(QStringView projectId, QStringView leaderId) const {
    const LinkChain* chain = m_chains.find(projectId);
    if (!chain) return QString();
    qint64 leaderNumber = 0;
    const bool leaderNumeric = integerKey(leaderId, leaderNumber);
    QString names;
    bool first = true;
    for (int i = chain->first; i >= 0; i = m_links[std::size_t(i)].next) {
        const ProcessorLink& link = m_links[std::size_t(i)];
        if (leaderNumeric && link.processor == leaderNumber) continue;
        if (!first) names += QLatin1Char(',');
        first = false;
        names += m_processorNames[std::size_t(link.name)];
        // White space at the end of the list so far goes after every name.
        qsizetype end = names.size();
        while (end > 0 && names.at(end - 1).isSpace())
            --end;
        names.truncate(end);
    }
    return names;
}

QString ProjectLookups::aprojectIds(QStringView projectId) const {
    const QStringList* ids = m_aprojects.find(projectId);
    return ids ? ids->join(QLatin1Char(',')) : QString();
}

namespace {

// Writes the PC_COUNT cells of one result row laid out as ListingColumn into out: out.text(view) for a
// cell of its own, out.name(slot, id, lookUp) for a name looked up by an id, lookUp(id) giving it.
template <typename Out>
void writeProjectCells(const CSqliteDBRecordSet& set, int row, const ProjectLookups& lookups, app::FillNames& names,
                       Out& out) {
    auto text = [&set, row](int column) {
        return column < set.columnCount() ? set.cell(row, column) : QStringView();
    };
    const auto cached = [&names](app::FillNames::Getter getter) {
        return [&names, getter](QStringView id) { return names.name(getter, id); };
    };
    const QStringView rowid = text(PQ_ROWID);
    const QStringView typeCode = text(PQ_PROJECTNUMBER1);
    const QStringView leaderId = text(PQ_PROCESSOR_ID);
    out.text(rowid);
    out.text(text(PQ_PROJECT));
    out.name(NameCountry, text(PQ_COUNTRY_ID), cached(&CzelmorApp::GetCountryName));
    out.text(text(PQ_PROJECTNUMBER2));
    out.text(typeCode);
    out.text(typeCode.contains(QLatin1Char('3')) ? lookups.aprojectIds(rowid) : QString());
    out.name(NameProjectType, text(PQ_PROJECTTYPE_ID),
             [&lookups](QStringView id) { return lookups.projectTypeName(id); });
    out.name(NameClient, text(PQ_CLIENT_ID), cached(&CzelmorApp::GetClientName));
    out.name(NameProjection, text(PQ_PROJECTION_ID), cached(&CzelmorApp::GetProjectionName));
    out.name(NameLeader, leaderId, cached(&CzelmorApp::GetProcessorName));
    out.text(lookups.otherProcessorNames(rowid, leaderId));
    char16_t date[16];
    for (const int column : {PQ_STARTDATE, PQ_PLANDATE, PQ_ENDDATE})
        out.text(QStringView(date, formatUnixDate(text(column), date)));
    out.text(text(PQ_REPORTNUMBER));
    out.text(text(PQ_COMMENT));
    out.text(set.columnCount() > PQ_STATUS ? text(PQ_STATUS) : QStringView());
}

// One row as strings of their own.
struct StringRow {
    std::vector<QString>& cells;
    void text(QStringView cell) { cells.push_back(cell.toString()); }
    template <typename LookUp> void name(int, QStringView id, LookUp&& lookUp) { cells.push_back(lookUp(id)); }
};

// Rows written into the packed table of a fill. A name shown before for the same id takes the earlier
// cell's text rather than a copy of its own: ten thousand projects name a few hundred clients.
class PackedRows {
public:
    explicit PackedRows(PackedCellTable& rows, std::array<QHash<qint64, std::size_t>, NameSlots>& shown)
        : m_rows(rows), m_shown(shown) {}
    void text(QStringView cell) { m_rows.addCell(cell); }
    template <typename LookUp> void name(int slot, QStringView id, LookUp&& lookUp) {
        // Only a plain integer stands for exactly one name (as in app::FillNames).
        if (!app::IsPlainInteger(id)) {
            m_rows.addCell(lookUp(id));
            return;
        }
        QHash<qint64, std::size_t>& shown = m_shown[std::size_t(slot)];
        const qint64 key = id.toLongLong();
        const auto earlier = shown.constFind(key);
        if (earlier != shown.constEnd()) {
            m_rows.addCellAs(*earlier);
            return;
        }
        shown.insert(key, m_rows.nextCell());
        m_rows.addCell(lookUp(id));
    }

private:
    PackedCellTable& m_rows;
    std::array<QHash<qint64, std::size_t>, NameSlots>& m_shown;
};

// The rows of a fill: names from the application's caches, the other look-ups read once per fill.
class ProjectRowBuilder : public controls::TableRowBuilder {
public:
    ProjectRowBuilder(CzelmorApp& app, CSqliteDB& db) : m_app(app), m_db(db) {}

    bool prepare(QStringList& messages) override {
        m_lookups.load(m_db, messages);
        // Each fill writes a table of its own.
        for (auto& shown : m_shown)
            shown.clear();
        return true;
    }
    void appendRow(const CSqliteDBRecordSet& set, int row, std::vector<QString>& cells) override {
        StringRow out{cells};
        writeProjectCells(set, row, m_lookups, m_names, out);
    }
    void appendRowTo(const CSqliteDBRecordSet& set, int row, PackedCellTable& rows) override {
        const std::size_t start = rows.rowStart();
        PackedRows out(rows, m_shown);
        writeProjectCells(set, row, m_lookups, m_names, out);
        rows.endRow(start);
    }

private:
    CzelmorApp& m_app;
    CSqliteDB& m_db;
    ProjectLookups m_lookups;
    app::FillNames m_names{m_app};
    std::array<QHash<qint64, std::size_t>, NameSlots> m_shown;
};

} // namespace

controls::TableSpec projectsTableSpec(CzelmorApp& app) {
    controls::TableSpec spec;
    spec.objectName = QStringLiteral("312");
    spec.captionFormat = QStringLiteral("%s (%d/%d)");
    spec.selectedCaptionFormat = QStringLiteral("Selected projects(%d/%d)");
    spec.fillText = QStringLiteral("Creating table of %d processing projects...");
    spec.noSelectionText = QStringLiteral("No lines are selected!");
    spec.rowKind = QStringLiteral("Processing projects");
    for (const ColumnSpec& column : kColumns)
        spec.columns.push_back(
            {QString::fromLatin1(column.heading), column.format, column.width, column.flags});
    spec.rowidColumn = PC_ROWID;
    spec.nameColumn = PC_PROJECT;
    spec.sortColumn = PC_ROWID;
    spec.countSql = QStringLiteral("SELECT count() FROM projects");
    spec.listingSql = [](const QString& condition) { return listingSql({condition, QString(), 2}); };
    spec.filterListingSql = [](const controls::TableFilter& filter) { return listingSql(filter); };
    spec.allRowsSql = QStringLiteral("SELECT rowid, * FROM projects");
    spec.rowSql = QStringLiteral("SELECT rowid,* FROM projects WHERE rowid=?");
    spec.rowidResultColumn = PQ_ROWID;
    spec.rowBuilder = [&app](CSqliteDB& db) -> std::unique_ptr<controls::TableRowBuilder> {
        return std::make_unique<ProjectRowBuilder>(app, db);
    };
    spec.saved = ProjectsFilter::keys();
    // The country filters replace the one in force; a stored ppLink join is never joined to.
    spec.replacesFilter = [](const controls::TableFilter& current, const controls::TableFilter& added) {
        return current.index == 1 || ProjectsFilter::replacesCurrent(added);
    };
    spec.joinTextFormat = QString::fromLatin1(controls::kFilterTextFormatParenthesized);
    spec.joinTextSuffix = QStringLiteral(" projects");
    spec.interruptedCaption = QStringLiteral("Interrupted");
    spec.unfilteredKeepsText = true;
    spec.unfilteredText = ProjectsFilter::unfiltered().text;
    spec.filterSelectedKeepsOrder = true;
    spec.filterSelectedSelectsFirst = true;
    return spec;
}

} // namespace projects
