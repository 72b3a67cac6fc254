/*
 * Writes a plain-text listing of what the map shows, taken from the view state and handed piece by
 * piece to a sink the caller supplies. write stores that sink in m_out and runs the section
 * writers in a fixed order; each one sends its text straight out, so nothing is collected first.
 * The two sections for processed and acquired lines also run a query for each drawn line, to find
 * its client, or its country and year. They are the steps that can fail: a non-empty string from
 * either one stops the report, and the text already sent stays sent.
 */
#include "mapview/DisplayedObjectsReport.h"

#include "db/Schema.h"
#include "db/SqliteDB.h"
#include "db/Statement.h"
#include "mapview/DisplayLoaderSupport.h"

#include <utility>

namespace mapview {

using loading::withKey;

namespace {

// The values pass through C varargs, so each must match its format letter exactly, and strings
// must go in as char pointers, not as QString.
QString fmt(const char* format, auto... values) {
    return QString::asprintf(format, values...);
}

// asprintf reads %s as UTF-8. The array returned here is a temporary that lives until the end of
// the full expression, so its constData() may be used only inside the same call.
QByteArray utf8(const QString& text) {
    return text.toUtf8();
}

// The position of a column in "SELECT rowid,* FROM table": the rowid comes first.
int columnAfterRowid(const char* table, const char* column) {
    // The position comes from the schema's column order, so the table in the database must have
    // its columns in that order. The first schema column, k = 0, is result column 1. An unknown
    // table or column gives -1, which cellText turns into empty text.
    const SchemaTable* t = schema::findMainTable(QString::fromLatin1(table));
    if (!t) return -1;
    for (int k = 0; k < t->count; ++k)
        if (qstrcmp(t->columns[k].name, column) == 0) return k + 1;
    return -1;
}

// The cell as the record set gives it: a NULL reads as the empty text.
QString cellText(const Statement& st, int column) {
    if (column < 0 || column >= st.columnCount()) return QString();
    return st.columnText(column);
}

} // namespace

QString BlanksToUnderscores(const QString& name) {
    QString out = name;
    return out.replace(QLatin1Char(' '), QLatin1Char('_'));
}

DisplayedObjectsReport::DisplayedObjectsReport(const ViewState& state, CSqliteDB& db, NameOf clientName,
                                               NameOf countryName)
    : m_state(state), m_db(db), m_clientName(std::move(clientName)), m_countryName(std::move(countryName)) {}

QString DisplayedObjectsReport::write(const std::function<void(const QString&)>& out) {
    m_out = out;
    if (QString error = writeCdpLines(); !error.isEmpty()) return error;
    writeProjects3D();
    writeWells();
    writeFrame();
    writeSpsProjects3D();
    if (QString error = writeSpsLines(); !error.isEmpty()) return error;
    writeUpholesAndPermits();
    return QString();
}

QString DisplayedObjectsReport::writeCdpLines() {
    const ViewState& s = m_state;
    if (!s.vL.empty()) m_out(QStringLiteral("2D CDP lines\n\n"));
    if (!s.vL.empty()) {
        const QString sql = QString::fromLatin1(kLineQuery);
        const int clientColumn = columnAfterRowid("lines", "client_id");
        // One statement serves all lines of the section and is only bound again for each.
        Statement st(m_db, sql);
        for (const MapLine2D& line : s.vL) {
            if (!line.draw) continue;
            // Tested inside the loop because the error text is built with the id of the line being
            // written.
            if (!st.ok()) return withKey(sql, line.line_id) + QLatin1Char('\n') + st.errorText();
            // SQLite refuses to bind a statement that has been stepped and not reset, so the reset
            // must come before the bind.
            st.reset();
            st.bind(1, std::int64_t(line.line_id));
            const int rc = st.step();
            // SQLITE_DONE means that no record has this rowid. That is no error: the line is still
            // written, with an empty client.
            if (rc != db::SQLITE_ROW && rc != db::SQLITE_DONE)
                return withKey(sql, line.line_id) + QLatin1Char('\n') + st.errorText();
            const QString client =
                rc == db::SQLITE_ROW ? m_clientName(cellText(st, clientColumn)) : QString();
            // The sign is tested first, because -1 cast to size_t would become a huge index. A
            // line without a valid project is written with the fields of a default MapProject2D.
            const bool hasProject = line.vP2D_index >= 0 && std::size_t(line.vP2D_index) < s.vP2D.size();
            const MapProject2D project = hasProject ? s.vP2D[std::size_t(line.vP2D_index)] : MapProject2D{};
            // The fields are separated by blanks, so the project name has its own blanks replaced
            // to stay one field: "North Area" becomes "North_Area". The line name goes out
            // unchanged.
            m_out(fmt("%d %s %s %s\n", project.projectnumber,
                      utf8(BlanksToUnderscores(project.project)).constData(), utf8(line.linename).constData(),
                      utf8(client).constData()));
        }
    }
    m_out(QStringLiteral("\n\n"));
    return QString();
}

void DisplayedObjectsReport::writeProjects3D() {
    const ViewState& s = m_state;
    int shown = 0;
    for (std::size_t k = 0; k < s.m_projects3D.size(); ++k) {
        const MapProject3D& p = s.m_projects3D[k];
        if (p.draw && !p.inFrame) {
            if (shown == 0) m_out(QStringLiteral("3D projects:\n\n"));
            ++shown;
            m_out(fmt("%2d. %s\n", shown, utf8(p.project).constData()));
        }
        m_out(fmt("inline range: %5d-%5d\n", p.minil, p.maxil));
        m_out(fmt("xline range : %5d-%5d\n", p.minxl, p.maxxl));
        m_out(fmt("step        : %5d\n", p.ilxl_step));
        m_out(fmt("inline shift: %5d\n", p.extra_il));
        m_out(fmt("xline shift : %5d\n\n", p.extra_xl));
        // A step of 0 draws no inline or crossline, so none is listed.
        const auto listed = [&](const DisplayList<MapIlXlLine>& lines, int shift, const char* prefix) {
            // Returning here also keeps the remainder below from dividing by zero.
            if (p.ilxl_step == 0) return;
            for (const MapIlXlLine& l : lines) {
                // The inlines or crosslines of all projects share one list, so each project picks
                // out its own by its position k.
                if (l.project_index != int(k) || !l.connect) continue;
                if ((std::int64_t(l.lineNumber) - shift) % p.ilxl_step != 0) continue;
                m_out(fmt("%s%d\n", prefix, l.lineNumber));
            }
        };
        m_out(QStringLiteral("Displayed inlines:\n"));
        listed(s.m_inlines, p.extra_il, "IL");
        m_out(QStringLiteral("Displayed xlines:\n"));
        listed(s.m_xlines, p.extra_xl, "XL");
    }
}

void DisplayedObjectsReport::writeWells() {
    int n = 0;
    for (const MapWell& w : m_state.m_wells) {
        // The in-frame flag plays no part here, so a drawn well inside the frame is listed here
        // and again by writeFrame.
        if (!w.draw) continue;
        if (n == 0) m_out(QStringLiteral("Wells:\n"));
        ++n;
        QString row = fmt("%3d. %s ", n, utf8(w.well).constData());
        // A zero in either coordinate counts as having no bottom position.
        if (w.e_bottom != 0 && w.n_bottom != 0) row += QStringLiteral(" with bottom");
        m_out(row + QLatin1Char('\n'));
    }
}

void DisplayedObjectsReport::writeFrame() {
    const ViewState& s = m_state;
    // Without a frame the in-frame lists of projects, lines and wells are left out too.
    if (!s.m_frameSet) return;
    // The frame is held in scaled units: with factor 10, a left edge of 4500000 is printed as
    // 450000. A factor of 0 is taken as 1 to avoid dividing by zero.
    const int f = s.m_coordinateFactor != 0 ? s.m_coordinateFactor : 1;
    m_out(QStringLiteral("\n\nSpecified frame:\n"));
    // The upper corner takes its northing from bottom and the lower corner from top, since bottom
    // holds the upper northing in this rectangle.
    m_out(fmt("Top left corner    : %10d - %d\n", s.m_frame.left / f, s.m_frame.bottom / f));
    m_out(fmt("Bottom right corner: %10d - %d\n", s.m_frame.right / f, s.m_frame.top / f));
    m_out(QStringLiteral("\n\n"));

    bool first = true;
    for (const MapProject2D& p : s.vP2D) {
        if (!p.draw || !p.frame) continue;
        if (first) m_out(QStringLiteral("2D lines in frame:\n\n"));
        first = false;
        m_out(p.project.isEmpty() ? QStringLiteral("Lines without projects\n")
                                  : fmt("%s\n", utf8(p.project).constData()));
        // Numbering starts again at 1 for each project.
        int n = 0;
        // Lines are matched by project id here, not by the index that writeCdpLines uses.
        for (const MapLine2D& l : s.vL)
            if (l.draw && l.project_id == p.project_id)
                m_out(fmt("%3d. %s\n", ++n, utf8(l.linename).constData()));
        m_out(QStringLiteral("\n\n"));
    }

    int n = 0;
    for (const MapProject3D& p : s.m_projects3D) {
        // These are the drawn projects that writeProjects3D leaves out of its numbered names.
        if (!p.draw || !p.inFrame) continue;
        if (n == 0) m_out(QStringLiteral("\n\n3D projects in frame:\n\n"));
        m_out(fmt("%2d. %s\n", ++n, utf8(p.project).constData()));
    }
    n = 0;
    for (const MapWell& w : s.m_wells) {
        if (!w.draw || !w.inFrame) continue;
        if (n == 0) m_out(QStringLiteral("\n\nWells in frame:\n"));
        m_out(fmt("%3d. %s\n", ++n, utf8(w.well).constData()));
    }
}

void DisplayedObjectsReport::writeSpsProjects3D() {
    int n = 0;
    for (const MapSpsProject3D& p : m_state.m_spsProjects3D) {
        if (!p.draw) continue;
        if (n == 0) m_out(QStringLiteral("\n\n3DSPS projects:\n\n"));
        // The cast makes the id fit %lld whatever integer type RowId is.
        m_out(fmt("%3d. %s %lld\n", ++n, utf8(p.project).constData(), static_cast<long long>(p.project_id)));
    }
}

// Works like writeCdpLines, with one reused statement and the same error text, but takes two cells
// from each record: the country id, turned into a name, and the year as it stands.
QString DisplayedObjectsReport::writeSpsLines() {
    const ViewState& s = m_state;
    if (!s.vAL.empty()) {
        m_out(QStringLiteral("2D SPS lines\n\n"));
        const QString sql = QString::fromLatin1(kAlineQuery);
        const int countryColumn = columnAfterRowid("alines", "country_id");
        const int yearColumn = columnAfterRowid("alines", "year");
        Statement st(m_db, sql);
        for (const MapSpsLine2D& line : s.vAL) {
            if (!line.draw) continue;
            if (!st.ok()) return withKey(sql, line.line_id) + QLatin1Char('\n') + st.errorText();
            st.reset();
            st.bind(1, std::int64_t(line.line_id));
            const int rc = st.step();
            if (rc != db::SQLITE_ROW && rc != db::SQLITE_DONE)
                return withKey(sql, line.line_id) + QLatin1Char('\n') + st.errorText();
            // Without a record the line is still written, with country and year empty.
            const bool row = rc == db::SQLITE_ROW;
            const QString country = row ? m_countryName(cellText(st, countryColumn)) : QString();
            const QString year = row ? cellText(st, yearColumn) : QString();
            const bool hasProject =
                line.project_index >= 0 && std::size_t(line.project_index) < s.vP2DSPS.size();
            const MapSpsProject2D project =
                hasProject ? s.vP2DSPS[std::size_t(line.project_index)] : MapSpsProject2D{};
            m_out(fmt("%d %s %s %s %s\n", project.projectnumber,
                      utf8(BlanksToUnderscores(project.project)).constData(), utf8(line.line).constData(),
                      utf8(country).constData(), utf8(year).constData()));
        }
    }
    m_out(QStringLiteral("\n\n"));
    return QString();
}

void DisplayedObjectsReport::writeUpholesAndPermits() {
    int n = 0;
    // The limit on the ribbon's uphole list does not apply here; every drawn uphole is written.
    for (const MapUphole& u : m_state.m_upholes) {
        if (!u.draw) continue;
        if (n == 0) m_out(QStringLiteral("\n\nUpholes:\n\n"));
        m_out(fmt("%3d. %s\n", ++n, utf8(u.uphole).constData()));
    }
    // The counter is shared, so it must go back to 0 for the permits to get their heading and
    // start at 1.
    n = 0;
    for (const MapPermit& p : m_state.m_permits) {
        if (!p.draw) continue;
        if (n == 0) m_out(QStringLiteral("\n\nPermits:\n\n"));
        m_out(fmt("%3d. %s\n", ++n, utf8(p.permit).constData()));
    }
}

} // namespace mapview
