/*
 * Creates regional projects in the main database, copies and deletes their lines, and ties
 * ordinary lines to regional lines through rows of rlLink2D. The statements run through execute(),
 * readIds() or QueryRows, and a failure leaves its text in m_errorText while the return value
 * tells the caller. Methods that return an id or a plain success give 0 on failure, whereas the
 * yes-or-no checks give -1, because there 0 is a valid answer. CreateProject holds its own
 * transaction; CopyLine and DeleteLine run several statements without one, so a caller that needs
 * all or nothing has to hold it.
 */
#include "mapview/RegionalProjects.h"

#include "mapview/QueryRows.h"

#include "db/ReferenceIds.h"
#include "db/SqliteDB.h"
#include "db/Statement.h"
#include "platform/Progress.h"

namespace mapview {

namespace {

// Both bounds are exclusive: with 2024000 and 2025000 the numbers 2024001 to 2024999 are
// considered. max() over no rows still yields one row, holding NULL.
const QString kLargestNumberSql = QStringLiteral(
    "SELECT max(projectnumber2) FROM projects WHERE projectnumber2 > ? AND projectnumber2 < ?");
const QString kCountrySql = QStringLiteral("SELECT country_id FROM projections WHERE rowid = ?");
const QString kProjectInsertSql = QStringLiteral(
    "INSERT INTO projects (rowid, project, country_id, projecttype_id, projectnumber1, projectnumber2, "
    "year, projection_id) VALUES (?, ?, ?, 1, '2R', ?, ?, ?)");
// The copy keeps every column but the rowid, the project, the processing type and the SEG-Y names.
const QString kLineCopySql = QStringLiteral(
    "INSERT INTO lines (rowid, line, aline_id, year, project_id, processor_id, country_id, client_id, "
    "projection_id, "
    "cdpcoords, numberofrecords, numberofgfps, cdpgap, numberofcdps, firstcdp, comment, processingtype_id, "
    "mingfp, maxgfp, lastcdp, gfpgap, stacked_segy, migrated_segy) SELECT ?, line, aline_id, year, ?, "
    "processor_id, country_id, client_id, projection_id, cdpcoords, numberofrecords, numberofgfps, cdpgap, "
    "numberofcdps, firstcdp, comment, 3, mingfp, maxgfp, lastcdp, gfpgap, '', '' FROM lines WHERE rowid = ?");
// Points are inserted in their stored order, so readers that sort by rowid see the copy in the
// same sequence as the source.
const QString kCdpCopySql = QStringLiteral(
    "INSERT INTO cdpcoords (line_id, cdpnumber, easting, northing) SELECT ?, cdpnumber, easting, "
    "northing FROM cdpcoords WHERE line_id = ? ORDER BY rowid");
// By the name's index: the "+" keeps the engine from walking every line of the project instead.
const QString kLineNamedSql = QStringLiteral("SELECT rowid FROM lines WHERE line = ? AND +project_id = ?");
const QString kLineDeleteSql = QStringLiteral("DELETE FROM lines WHERE rowid = ? AND project_id = ?");
const QString kProjectLinesSql = QStringLiteral("SELECT rowid FROM lines WHERE project_id = ?");
const QString kLinkedLineSql = QStringLiteral("SELECT 1 FROM rlLink2D WHERE line_id = ? LIMIT 1");
const QString kCdpDeleteSql = QStringLiteral("DELETE FROM cdpcoords WHERE line_id = ?");
// A line can stand on either side of a link, as the member (line_id) or as the regional line
// (rline_id), so both columns are matched.
const QString kLinksDeleteSql = QStringLiteral("DELETE FROM rlLink2D WHERE line_id = ? OR rline_id = ?");
// Type 5 is what marks a line as regional in the queries here; lines made by kLineCopySql get type
// 3 and are therefore not listed among them.
const QString kRegionalInsertSql =
    QStringLiteral("INSERT INTO lines (rowid, line, project_id, processingtype_id) VALUES (?, ?, ?, 5)");
const QString kRegionalLinesSql =
    QStringLiteral("SELECT rowid FROM lines WHERE project_id = ? AND processingtype_id = 5 ORDER BY rowid");
const QString kLinkedSql = QStringLiteral("SELECT rowid FROM rlLink2D WHERE rline_id = ? AND line_id = ?");
const QString kLinkSql = QStringLiteral("INSERT INTO rlLink2D (rline_id, line_id) VALUES (?, ?)");
const QString kUnlinkSql = QStringLiteral("DELETE FROM rlLink2D WHERE line_id = ?");
const QString kMembersSql = QStringLiteral("SELECT line_id FROM rlLink2D WHERE rline_id = ? ORDER BY rowid");
const QString kSegySql = QStringLiteral("SELECT stacked_segy, migrated_segy FROM lines WHERE rowid = ?");
const QString kAssignedSql = QStringLiteral("SELECT rowid FROM lines WHERE project_id = ? AND rowid IN "
                                            "(SELECT line_id FROM rlLink2D) ORDER BY rowid");

const QString kProjectThereSql =
    QStringLiteral("SELECT project, projectnumber1 FROM projects WHERE rowid = ?");
// The type code of every regional project: the map takes no other as its regional project.
const QString kRegionalTypeCode = QStringLiteral("2R");
const QString kRegionalThereSql =
    QStringLiteral("SELECT rowid FROM lines WHERE rowid = ? AND project_id = ? AND processingtype_id = 5");

} // namespace

QString ProjectGoneMessage(const QString& name) {
    return QStringLiteral("The regional project %1 is no longer in the database: nothing was written.")
        .arg(name);
}

QString ProjectReplacedMessage(const QString& name, const QString& other, const QString& otherCode) {
    return QStringLiteral("The regional project %1 is no longer in the database: its id now belongs to "
                          "another project, %2 (type code '%3'). Nothing was written.")
        .arg(name, other, otherCode);
}

// Gives 1 when the id still carries the expected name and type code, 0 when the project is gone or
// replaced, and -1 when the query failed. m_errorText is filled for both 0 and -1, so the caller
// can show it either way.
int RegionalProjects::ProjectStillTheSame(RowId project, const QString& name) {
    QueryRows rows(m_db, kProjectThereSql, {std::int64_t(project)});
    const int rc = rows.next();
    if (rc == db::SQLITE_DONE) {
        m_errorText = ProjectGoneMessage(name);
        return 0;
    }
    if (rc != db::SQLITE_ROW) {
        m_errorText = rows.errorText();
        return -1;
    }
    // An id the program gave again after the project was deleted is another project: the name and the
    // type code are what the map took besides the id.
    const QString storedName = rows.text(0);
    const QString storedCode = rows.text(1);
    if (storedName == name && storedCode == kRegionalTypeCode) return 1;
    m_errorText = ProjectReplacedMessage(name, storedName, storedCode);
    return 0;
}

// Answers like ProjectStillTheSame: 1, 0 or -1, with a message for the last two. The line must
// also still be in the given project and of the regional type, so an id that now belongs to
// another kind of line counts as gone.
int RegionalProjects::RegionalLineStillThere(RowId project, RowId regional) {
    std::vector<RowId> ids;
    if (!readIds(kRegionalThereSql, {std::int64_t(regional), std::int64_t(project)}, ids)) return -1;
    if (!ids.empty()) return 1;
    m_errorText =
        QStringLiteral("The regional line chosen is no longer in the database: nothing was written.");
    return 0;
}

bool RegionalProjects::execute(const QString& sql, const std::vector<db::SqlValue>& values) {
    Statement statement(m_db, sql);
    if (statement.ok()) statement.bindAll(values);
    // A statement that could not be prepared takes the same path as one that failed while running,
    // so both end in the same form of message.
    const int rc = statement.ok() ? statement.exec() : int(db::SQLITE_ERROR);
    if (rc == 0) return true;
    m_errorText = QStringLiteral("%1\n%2").arg(StatementText(sql, values), statement.errorText());
    return false;
}

// Appends to ids without clearing it and skips NULLs. After a failure the ids read so far remain
// in the list, so the result is usable only when this returns true.
bool RegionalProjects::readIds(const QString& sql, const std::vector<db::SqlValue>& values,
                               std::vector<RowId>& ids) {
    QueryRows rows(m_db, sql, values);
    int rc;
    while ((rc = rows.next()) == db::SQLITE_ROW)
        if (!rows.isNull(0)) ids.push_back(rows.int64(0));
    if (rc == db::SQLITE_DONE) return true;
    m_errorText = rows.errorText();
    return false;
}

// Numbers are the year times 1000 plus a sequence from 1 to 999. For 2024, a largest stored number
// of 2024007 gives 2024008, and none stored gives 2024001. After 2024999 the year is full and 0 is
// returned, since the next value, 2025000, would fall outside its range.
std::int64_t RegionalProjects::NextNumber(int year) {
    const std::int64_t first = std::int64_t(year) * 1000;
    QueryRows rows(m_db, kLargestNumberSql, {first, first + 1000});
    const int rc = rows.next();
    if (rc != db::SQLITE_ROW) {
        m_errorText = rows.errorText();
        return 0;
    }
    const std::int64_t sequence = rows.isNull(0) ? 0 : rows.int64(0) - first;
    if (sequence >= 999) {
        m_errorText = QString::fromLatin1(kNoMoreNumbers).arg(year);
        return 0;
    }
    return first + sequence + 1;
}

// A projection that is not found is no failure: the result is 1 with an empty country, which
// InsertProject then stores as NULL.
int RegionalProjects::CountryOfProjection(const QString& projection, QString& country) {
    QueryRows rows(m_db, kCountrySql, {projection});
    const int rc = rows.next();
    if (rc != db::SQLITE_ROW && rc != db::SQLITE_DONE) {
        m_errorText = rows.errorText();
        return 0;
    }
    country = rc == db::SQLITE_ROW ? rows.text(0) : QString();
    return 1;
}

RowId RegionalProjects::InsertProject(const QString& name, const QString& country, std::int64_t number,
                                      int year, const QString& projection) {
    // An empty country or projection is written as NULL rather than as an empty string, so the
    // column holds no reference at all.
    const db::SqlValue countryValue = country.isEmpty() ? db::SqlValue(nullptr) : db::SqlValue(country);
    const db::SqlValue projectionValue =
        projection.isEmpty() ? db::SqlValue(nullptr) : db::SqlValue(projection);
    // An id no line, link or outline of a deleted project refers to.
    const platform::Result<std::int64_t> id = db::IdAboveReferences(m_db, QStringLiteral("projects"));
    if (!id) {
        m_errorText = id.message();
        return 0;
    }
    if (!execute(kProjectInsertSql,
                 {id.value(), name, countryValue, number, std::int64_t(year), projectionValue}))
        return 0;
    return m_db.LastInsertRowid();
}

// The project row and its line copies are committed together, and the new project's id is
// returned, or 0 with nothing kept. With fromFrame set, only drawn lines that have a point inside
// the frame are copied; otherwise every drawn line is.
RowId RegionalProjects::CreateProject(const ViewState& s, bool fromFrame, const QString& name,
                                      const QString& country, std::int64_t number, int year,
                                      const QString& projection, platform::Progress& progress) {
    Transaction transaction(m_db);
    if (!transaction.ok()) {
        m_errorText = transaction.errorText().isEmpty() ? m_db.m_errorText : transaction.errorText();
        return 0;
    }
    const RowId project = InsertProject(name, country, number, year, projection);
    if (project == 0) return 0;
    std::vector<char> touches;
    if (fromFrame) {
        // One flag per entry of vL, at the same index, so a single pass over the points settles
        // all lines before the copying starts.
        touches.assign(s.vL.size(), 0);
        const MapRect& f = s.m_frame;
        // One point inside is enough to select its line. The left and top edges belong to the
        // frame, the right and bottom edges do not: between 100 and 200, an easting of 100 counts
        // and 200 does not. The index test comes first because it guards the write into touches.
        for (const MapCdpPoint& p : s.vC)
            if (p.vL_index >= 0 && std::size_t(p.vL_index) < touches.size() && f.left <= p.easting &&
                p.easting < f.right && f.top <= p.northing && p.northing < f.bottom)
                touches[std::size_t(p.vL_index)] = 1;
    }
    progress.start(QStringLiteral("Inserting copy of the %1 lines into the new project").arg(s.vL.size()), 0,
                   int(s.vL.size()));
    bool failed = false;
    for (std::size_t i = 0; i < s.vL.size(); ++i) {
        // Stopping here does not set failed, so the project is committed with the lines copied up
        // to that moment.
        if (!progress.step()) break;
        const MapLine2D& line = s.vL[i];
        if (!line.draw || (fromFrame && !touches[i])) continue;
        if (CopyLine(line.line_id, project) == 0) {
            failed = true;
            break;
        }
    }
    progress.finish();
    // The guard rolls back the project row with the copies.
    if (failed) return 0;
    if (transaction.commit() != 0) {
        m_errorText = transaction.errorText().isEmpty() ? m_db.m_errorText : transaction.errorText();
        return 0;
    }
    return project;
}

// Returns 1 also when the source line no longer exists; *copy then stays 0, which is how a caller
// tells that case from a real copy. CreateProject thus goes on past a line that has vanished
// instead of giving up the whole project.
int RegionalProjects::CopyLine(RowId source, RowId project, RowId* copy) {
    if (copy) *copy = 0;
    // A copy takes an id no stored coordinates or regional-line links still refer to.
    const platform::Result<std::int64_t> id = db::IdAboveReferences(m_db, QStringLiteral("lines"));
    if (!id) {
        m_errorText = id.message();
        return 0;
    }
    if (!execute(kLineCopySql, {id.value(), std::int64_t(project), std::int64_t(source)})) return 0;
    // A line deleted since it was shown has nothing to copy.
    if (m_db.Changes() == 0) return 1;
    // The id has to be read before the points are inserted, because their rows change what
    // LastInsertRowid() returns.
    const RowId newLine = m_db.LastInsertRowid();
    if (!execute(kCdpCopySql, {std::int64_t(newLine), std::int64_t(source)})) return 0;
    if (copy) *copy = newLine;
    return 1;
}

int RegionalProjects::HasLineNamed(RowId project, const QString& name) {
    std::vector<RowId> ids;
    if (!readIds(kLineNamedSql, {name, std::int64_t(project)}, ids)) return -1;
    return ids.empty() ? 0 : 1;
}

// The line row goes first, and only if it was in this project do its points and links follow. A
// line that is already gone, or sits in another project, gives 1 and nothing is touched.
int RegionalProjects::DeleteLine(RowId project, RowId line) {
    const std::int64_t id = line;
    if (!execute(kLineDeleteSql, {id, std::int64_t(project)})) return 0;
    // What refers to the id belongs to whichever line holds it now.
    if (m_db.Changes() == 0) return 1;
    return execute(kCdpDeleteSql, {id}) && execute(kLinksDeleteSql, {id, id}) ? 1 : 0;
}

bool RegionalProjects::Lines(RowId project, std::unordered_set<RowId>& lines) {
    std::vector<RowId> ids;
    if (!readIds(kProjectLinesSql, {std::int64_t(project)}, ids)) return false;
    lines.insert(ids.begin(), ids.end());
    return true;
}

// Removes from the set each line that is not the member of a link, with one query per line. If a
// query fails, the set is left partly filtered.
bool RegionalProjects::KeepLinked(std::unordered_set<RowId>& lines) {
    for (auto it = lines.begin(); it != lines.end();) {
        std::vector<RowId> linked;
        if (!readIds(kLinkedLineSql, {std::int64_t(*it)}, linked)) return false;
        // Erasing from an unordered_set invalidates only the erased iterator, and erase() returns
        // the one after it, so the walk can continue.
        it = linked.empty() ? lines.erase(it) : std::next(it);
    }
    return true;
}

// Only the name, the project and the type are filled in; the remaining columns take their
// defaults. Returns the new id, or 0 on failure.
RowId RegionalProjects::InsertRegionalLine(RowId project, const QString& name) {
    const platform::Result<std::int64_t> id = db::IdAboveReferences(m_db, QStringLiteral("lines"));
    if (!id) {
        m_errorText = id.message();
        return 0;
    }
    if (!execute(kRegionalInsertSql, {id.value(), name, std::int64_t(project)})) return 0;
    return m_db.LastInsertRowid();
}

// Replaces the contents of the list, unlike Lines, Members and AssignedLines, which add to the set
// they are given.
bool RegionalProjects::RegionalLines(RowId project, std::vector<RowId>& lines) {
    lines.clear();
    return readIds(kRegionalLinesSql, {std::int64_t(project)}, lines);
}

// Linking a pair that is already linked succeeds without a second row, so the call can be
// repeated.
int RegionalProjects::Link(RowId regional, RowId line) {
    std::vector<RowId> linked;
    if (!readIds(kLinkedSql, {std::int64_t(regional), std::int64_t(line)}, linked)) return 0;
    if (!linked.empty()) return 1;
    return execute(kLinkSql, {std::int64_t(regional), std::int64_t(line)}) ? 1 : 0;
}

// Drops the line from every regional line it belongs to, but leaves links in which it is itself
// the regional line. A line without links also gives 1.
int RegionalProjects::Unlink(RowId line) {
    return execute(kUnlinkSql, {std::int64_t(line)}) ? 1 : 0;
}

bool RegionalProjects::Members(RowId regional, std::unordered_set<RowId>& members) {
    std::vector<RowId> ids;
    if (!readIds(kMembersSql, {std::int64_t(regional)}, ids)) return false;
    members.insert(ids.begin(), ids.end());
    return true;
}

bool RegionalProjects::SegyFile(RowId line, QString& fileName) {
    fileName.clear();
    QueryRows rows(m_db, kSegySql, {std::int64_t(line)});
    const int rc = rows.next();
    if (rc != db::SQLITE_ROW && rc != db::SQLITE_DONE) {
        m_errorText = rows.errorText();
        return false;
    }
    // The stacked file is preferred and the migrated one is the fallback. A missing line, or one
    // with neither name, such as a fresh copy from CopyLine, gives true with an empty name.
    if (rc == db::SQLITE_ROW) fileName = !rows.text(0).isEmpty() ? rows.text(0) : rows.text(1);
    return true;
}

bool RegionalProjects::AssignedLines(RowId project, std::unordered_set<RowId>& lines) {
    std::vector<RowId> ids;
    if (!readIds(kAssignedSql, {std::int64_t(project)}, ids)) return false;
    lines.insert(ids.begin(), ids.end());
    return true;
}

// Sets the mark on shown lines that have a link and leaves the others as they were, so earlier
// marks are not cleared here. The query runs before the first line is touched, so a failure leaves
// the view unchanged.
bool MarkAssignedLines(ViewState& state, CSqliteDB& mainDb, RowId project, QString& error) {
    RegionalProjects regional(mainDb);
    std::unordered_set<RowId> assigned;
    if (!regional.AssignedLines(project, assigned)) {
        error = regional.errorText();
        return false;
    }
    for (MapLine2D& line : state.vL)
        if (assigned.count(line.line_id) != 0) line.assigned = 1;
    return true;
}

} // namespace mapview
