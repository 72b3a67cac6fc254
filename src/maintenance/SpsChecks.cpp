/*
 * Cross-checks the main database and the SPS files in both directions: alines and swathes rows are
 * looked up in the SPS files, and the keys found in the SPS files are looked up in alines and
 * aprojects3D. An SpsFileWalk accompanies each check, is told which files were read or not
 * checked, and writes the closing text. The SPS queries run on one shared connection per kind, so
 * a file has to be opened before it is queried, and m_open2D and m_open3D remember the block file
 * last opened there. In repair mode, rows without a counterpart are deleted on the side being
 * examined.
 */
#include "maintenance/SpsChecks.h"

#include "app/Numbers.h"
#include "app/zelmorApp.h"
#include "controls/ReportFile.h"
#include "db/SpsOwner.h"
#include "db/SqliteDB.h"
#include "maintenance/CheckText.h"
#include "maintenance/MainCheckTables.h"

#include <array>
#include <climits>
#include <optional>
#include <unordered_set>

namespace maintenance {

namespace {

// Used by the scans that start from the SPS files. The checks that start from alines and swathes
// keep their own lists of three tables without headers, so absent headers rows are neither
// reported there nor counted towards a deletion.
const char* const kSpsTables[] = {"receivers", "sources", "relations", "headers"};

// Closes a check's progress window whichever way the check ends.
class Window {
public:
    // Takes ownership of the progress object, which must not be null because the destructor calls
    // finish() on it unconditionally. Copying is disabled so that one window is finished once.
    explicit Window(std::unique_ptr<platform::Progress> progress) : m_progress(std::move(progress)) {}
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;
    ~Window() { m_progress->finish(); }
    platform::Progress& operator*() const { return *m_progress; }
    platform::Progress* operator->() const { return m_progress.get(); }

private:
    std::unique_ptr<platform::Progress> m_progress;
};

// In SQL a comparison with NULL is not true even for a NULL column, so a null key needs IS NULL,
// which has no placeholder. Always pair this with bound() on the same value: null gives "id IS
// NULL" and nothing to bind, 7 gives "id = ?" and one value.
QString whereValue(const QString& column, const db::SqlValue& value) {
    return std::holds_alternative<std::nullptr_t>(value) ? QStringLiteral("%1 IS NULL").arg(column)
                                                         : QStringLiteral("%1 = ?").arg(column);
}

// Supplies the values for the placeholder of whereValue(): none for null, otherwise one. A caller
// that appends further values must keep whereValue's term ahead of its other placeholders in the
// SQL text, because binding goes by position.
std::vector<db::SqlValue> bound(const db::SqlValue& value) {
    if (std::holds_alternative<std::nullptr_t>(value)) return {};
    return {value};
}

} // namespace

// Reads the first column of every row into memory, as a typed value for later binding and as text
// for the report. The result is true only when stepping reached the end; after a failure the
// vector may hold the rows read so far, so callers must not use it.
bool SpsChecks::groupedValues(CSqliteDB& db, const QString& sql,
                              std::vector<std::pair<db::SqlValue, QString>>& values) {
    values.clear();
    Statement statement(db, sql);
    // A statement that could not be prepared skips the loop, and SQLITE_MISUSE then leads to the
    // error branch. The initial SQLITE_ROW is replaced by the first step, so an empty result ends
    // with SQLITE_DONE and counts as success.
    int rc = statement.ok() ? db::SQLITE_ROW : db::SQLITE_MISUSE;
    while (statement.ok() && (rc = statement.step()) == db::SQLITE_ROW) {
        // The typed value is taken before the text because SQLite may convert a column when its
        // text is requested, after which its reported type is no longer defined.
        db::SqlValue value = statement.columnValue(0);
        values.emplace_back(std::move(value), statement.columnText(0));
    }
    if (rc == db::SQLITE_DONE) return true;
    showStatementError(sql, statement.errorText());
    return false;
}

// Loads the ids of one table into a set, so that each acquired line costs a lookup in memory
// instead of a query. On failure the set may be partly filled and must not be taken as proof that
// an id is absent.
bool SpsChecks::distinctIds(CSqliteDB& db, const char* table, std::unordered_set<std::int64_t>& ids) {
    ids.clear();
    // Lines another main database wrote into the file are not this main database's rows.
    const QString sql = QStringLiteral("SELECT DISTINCT id FROM %1%2")
                            .arg(QString::fromLatin1(table), db::spsOwner::WhereOwnLines(db));
    Statement statement(db, sql);
    int rc = statement.ok() ? db::SQLITE_ROW : db::SQLITE_MISUSE;
    while (statement.ok() && (rc = statement.step()) == db::SQLITE_ROW) {
        // A line's rowid equals only a stored whole number; texts never do.
        const int type = statement.columnType(0);
        if (type == db::SQLITE_INTEGER) {
            ids.insert(statement.columnInt64(0));
        } else if (type == db::SQLITE_FLOAT) {
            const double value = statement.columnDouble(0);
            // The range is tested first because converting a double outside the 64-bit range is
            // undefined in C++; 9.2e18 lies just below the limit of about 9.223e18. The round trip
            // then rejects fractions: 12.0 is kept as 12, while 12.5 converts to 12, differs and
            // is left out.
            if (value >= -9.2e18 && value <= 9.2e18 && value == double(std::int64_t(value)))
                ids.insert(std::int64_t(value));
        }
    }
    if (rc == db::SQLITE_DONE) return true;
    showStatementError(sql, statement.errorText());
    return false;
}

SpsChecks::SpsChecks(CzelmorApp& app, controls::ReportFile& report, CheckHost& host, bool repair)
    : m_app(app), m_report(report), m_host(host), m_repair(repair) {}

// Returns the shared connection of a kind without opening anything, so a query through it reaches
// whichever file was opened last.
CSqliteDB& SpsChecks::sps(db::SpsKind kind) {
    return kind == db::SpsKind::TwoD ? *m_app.m_sps2DDb : *m_app.m_sps3DDb;
}

// Makes the block file of a key the current one on the shared connection. The name is filled in
// for each outcome, including Missing and NotOpened, so the caller can name the file in the
// report.
SpsChecks::Block SpsChecks::openBlockOf(db::SpsKind kind, long long id, SpsFileWalk& walk, QString& name) {
    // Keys outside 1 to INT_MAX become block 0 instead of being narrowed to an unrelated number:
    // 0, -5 and 3000000000 all give 0, while 25 stays 25.
    const int blockId = id < 1 || id > INT_MAX ? 0 : int(id);
    name = db::SpsBlockFileName(kind, blockId);
    QString& open = kind == db::SpsKind::TwoD ? m_open2D : m_open3D;
    // Consecutive keys of the same block reuse the open file. The name alone is not enough, since
    // the connection may have been closed in the meantime.
    if (open == name && sps(kind).IsOpen()) return Block::Open;
    // Forgotten before the attempt, so that after a Missing or NotOpened result the next call does
    // not mistake the earlier block for the one still open.
    open.clear();
    // Only an existing block file is opened; none is created here.
    if (!(kind == db::SpsKind::TwoD ? m_app.MakeSps2DPath(blockId) : m_app.MakeSps3DPath(blockId)))
        return Block::Missing;
    if (!walk.openBlock(name, kind == db::SpsKind::TwoD ? m_app.m_sps2DPath : m_app.m_sps3DPath))
        return Block::NotOpened;
    open = name;
    return Block::Open;
}

// Reports the files from index next onwards as not checked. When the cancellation comes at the
// last file, next equals the size and nothing is written.
void SpsChecks::cancelRest(SpsFileWalk& walk, const std::vector<db::SpsFileVisit>& files, std::size_t next) {
    for (std::size_t i = next; i < files.size(); ++i)
        walk.notChecked(files[i].name, QStringLiteral("the check was cancelled"));
}

// The return value tells whether the statement ran, and hasRow whether it found a row, so an empty
// result is not an error. Only the first row is stepped to. On failure cell and hasRow keep the
// values the caller gave them.
bool SpsChecks::firstCell(CSqliteDB& db, const QString& sql, const std::vector<db::SqlValue>& values,
                          QString& cell, bool& hasRow) {
    Statement statement(db, sql);
    if (statement.ok()) statement.bindAll(values);
    const int rc = statement.ok() ? statement.step() : db::SQLITE_MISUSE;
    if (rc == db::SQLITE_ROW || rc == db::SQLITE_DONE) {
        hasRow = rc == db::SQLITE_ROW;
        cell = hasRow ? statement.columnText(0) : QString();
        return true;
    }
    showStatementError(sql, statement.errorText());
    return false;
}

// Shows the error itself before returning false, so callers only have to stop or roll back.
bool SpsChecks::execute(CSqliteDB& db, const QString& sql, const std::vector<db::SqlValue>& values) {
    Statement statement(db, sql);
    if (statement.ok()) statement.bindAll(values);
    if (statement.ok() && statement.exec() == db::SQLITE_OK) return true;
    showStatementError(sql, statement.errorText());
    return false;
}

void SpsChecks::showStatementError(const QString& sql, const QString& message) {
    m_host.showError(QStringLiteral("%1\n%2").arg(sql, message));
}

void SpsChecks::write(const QString& text) {
    m_report.write(text);
}

// ----- acquired lines and swaths that have SPS rows

CheckEnd SpsChecks::CheckALinesHaveSps() {
    // Created first so that the early returns below also finish the progress window, through its
    // destructor.
    Window progress(m_host.createProgress());
    write(QStringLiteral("All acquired lines have SPS files( receivers, sources, relations )?\n"));
    struct Line {
        std::int64_t rowid;
        QString name;
    };
    // The lines are collected completely, and the statement is closed with its block, before the
    // loop starts, because the repair deletes from the same alines table.
    std::vector<Line> lines;
    {
        const QString sql = QStringLiteral("SELECT rowid, line FROM alines ORDER BY rowid");
        Statement statement(*m_app.m_mainDb, sql);
        int rc = statement.ok() ? db::SQLITE_ROW : db::SQLITE_MISUSE;
        while (statement.ok() && (rc = statement.step()) == db::SQLITE_ROW)
            lines.push_back({statement.columnInt64(0), statement.columnText(1)});
        if (rc != db::SQLITE_DONE) {
            showStatementError(sql, statement.errorText());
            return CheckEnd::Failed;
        }
    }
    SpsFileWalk walk(m_app, db::SpsKind::TwoD, m_unopened);
    // The lines of a server's block files cannot be looked for without making the missing files there.
    if (walk.unlisted()) lines.clear();
    progress->start(QStringLiteral("Checking alines.line has SPS files..."), 0, int(lines.size()));
    // In separated mode each line looks for its own block file; otherwise one united file serves
    // all lines and is taken up once, before the loop. In separated mode the value of united is
    // just a filler, as openBlockOf() decides for each line.
    const bool separated = m_app.m_separated != 0;
    // The united file is read as the file now at its path: a line is never deleted for rows missing from
    // a file replaced since.
    const Block united = separated || walk.takeUpUnited(QString::fromLatin1(db::kUnitedSps2DName))
                             ? Block::Open
                             : Block::NotOpened;
    const char* const tables[3] = {"receivers", "sources", "relations"};
    std::array<std::unordered_set<std::int64_t>, 3> ids;
    // Names the file whose ids currently fill the three sets; empty means the sets must not be
    // used. With the united file the name stays the same, so after a successful read the sets
    // serve all remaining lines.
    QString idsOf;
    bool found = false;
    CheckEnd end = CheckEnd::Completed;
    for (std::size_t next = 0; next < lines.size(); ++next) {
        const Line& line = lines[next];
        const QString rowid = QString::number(line.rowid);
        QString file = QString::fromLatin1(db::kUnitedSps2DName);
        const Block block = separated ? openBlockOf(db::SpsKind::TwoD, line.rowid, walk, file) : united;
        if (block == Block::Missing) {
            // The line's rows cannot be looked for; it is never deleted for that.
            write(QStringLiteral("SPS file %1 is missing\n").arg(file));
            found = true;
        } else if (block == Block::Open && !walk.failed(file)) {
            // The ids of the open file are read once per file (relations has no index on id).
            if (file != idsOf) {
                // Cleared before reading, so that sets left half filled by a failed statement
                // cannot pass the idsOf == file test below and make lines look absent.
                idsOf.clear();
                bool read = true;
                for (int t = 0; t < 3 && read; ++t)
                    read = distinctIds(sps(db::SpsKind::TwoD), tables[t], ids[t]);
                if (read) {
                    idsOf = file;
                    walk.read(file);
                } else {
                    // The lines of a file whose ids cannot be read are not checked.
                    walk.fail(file);
                }
            }
        }
        // Absence is concluded only from sets read completely from this very file. Lines whose
        // file is missing, not opened or unreadable pass by here and are not deleted.
        if (block == Block::Open && idsOf == file) {
            int absent = 0;
            for (int t = 0; t < 3; ++t) {
                if (ids[t].count(line.rowid)) continue;
                ++absent;
                found = true;
                write(formatText("%1(%2) acquired line do not have %3 table.\n",
                                 {line.name, rowid, QString::fromLatin1(tables[t])}));
            }
            // A line is deleted only when all three tables lack it. If receivers has no row but
            // sources and relations do, absent is 1 and the line is merely reported.
            if (m_repair && absent == 3) {
                if (!execute(*m_app.m_mainDb, QStringLiteral("DELETE FROM alines WHERE rowid = ?"),
                             {line.rowid}))
                    return CheckEnd::Failed;
                write(formatText("%1(%2) acquired line is deleted from alines table.\n", {line.name, rowid}));
            }
        }
        if (!progress->step()) {
            end = CheckEnd::Cancelled;
            // The current line is already done when step() reports the cancellation, hence the
            // extra minus one: with 10 lines and a cancellation at index 3, 6 were not checked. At
            // the last line there is no remainder to report, though the result is still Cancelled.
            if (next + 1 < lines.size())
                walk.notCheckedLine(formatText("%1 acquired lines were not checked: the check was cancelled.",
                                               {QString::number(lines.size() - next - 1)}));
            break;
        }
    }
    // Reached after a cancellation as well as after a full pass; a failed statement on the main
    // database returns earlier, without a closing text.
    walk.writeEnd(m_report, found, QStringLiteral("All aline in alines table has SPS file's triplet."),
                  QStringLiteral("The acquired lines of the %1 SPS files checked have SPS file's triplet."));
    write(QStringLiteral("\n\n"));
    return end;
}

CheckEnd SpsChecks::CheckSwathesHaveSps() {
    // Follows the course of CheckALinesHaveSps(), but a swath is matched by its project together
    // with its rowid, and the block file is chosen by the project. Each table is asked with a
    // query per swath instead of through id sets.
    Window progress(m_host.createProgress());
    write(QStringLiteral("\n\nChecking existence of SPS files referenced by 'swathes' table\n"));
    struct Swath {
        std::int64_t rowid;
        // The typed form is needed for the query, where NULL must stay distinct from a text; the
        // text form serves the report and the choice of the block file.
        db::SqlValue project;
        QString projectText;
        QString name;
    };
    std::vector<Swath> swathes;
    {
        const QString sql = QStringLiteral("SELECT rowid, aproject_id, swath FROM swathes ORDER BY rowid");
        Statement statement(*m_app.m_mainDb, sql);
        int rc = statement.ok() ? db::SQLITE_ROW : db::SQLITE_MISUSE;
        while (statement.ok() && (rc = statement.step()) == db::SQLITE_ROW) {
            Swath swath{statement.columnInt64(0), statement.columnValue(1), QString(), QString()};
            swath.projectText = statement.columnText(1);
            swath.name = statement.columnText(2);
            swathes.push_back(std::move(swath));
        }
        if (rc != db::SQLITE_DONE) {
            showStatementError(sql, statement.errorText());
            return CheckEnd::Failed;
        }
    }
    SpsFileWalk walk(m_app, db::SpsKind::ThreeD, m_unopened);
    if (walk.unlisted()) swathes.clear();
    progress->start(QStringLiteral("Checking swathes has SPS files..."), 0, int(swathes.size()));
    const bool separated = m_app.m_separated != 0;
    const Block united = separated || walk.takeUpUnited(QString::fromLatin1(db::kUnitedSps3DName))
                             ? Block::Open
                             : Block::NotOpened;
    bool found = false;
    CheckEnd end = CheckEnd::Completed;
    // The first name of each pair goes into the SQL, the second into the report.
    const char* const tables[][2] = {
        {"receivers", "receivers"}, {"sources", "source"}, {"relations", "relation"}};
    for (std::size_t next = 0; next < swathes.size(); ++next) {
        const Swath& swath = swathes[next];
        const QString rowid = QString::number(swath.rowid);
        QString file = QString::fromLatin1(db::kUnitedSps3DName);
        // Swathes of one project share a block file, so openBlockOf() reopens only when the
        // project changes from one swath to the next. The swathes come in rowid order, so
        // interleaved projects cause repeated reopening.
        const Block block =
            separated ? openBlockOf(db::SpsKind::ThreeD, app::IntegerValue(swath.projectText), walk, file)
                      : united;
        if (block == Block::Missing) {
            write(QStringLiteral("SPS file %1 is missing\n").arg(file));
            found = true;
        } else if (block == Block::Open && !walk.failed(file)) {
            int absent = 0;
            bool read = true;
            for (const auto& table : tables) {
                // SELECT EXISTS yields one row holding 1 or 0, which is why the cell is compared
                // and hasRow is not consulted. For project 4 and swath 17 the bound values are 4
                // and then 17; for a null project the first term is IS NULL and only 17 is bound.
                const QString sql =
                    QStringLiteral("SELECT EXISTS (SELECT 1 FROM %1 WHERE %2 AND id = ?%3 LIMIT 1)")
                        .arg(QString::fromLatin1(table[0]),
                             whereValue(QStringLiteral("aproject_id"), swath.project),
                             db::spsOwner::OwnLinesOnly(sps(db::SpsKind::ThreeD)));
                std::vector<db::SqlValue> values = bound(swath.project);
                values.push_back(swath.rowid);
                QString cell;
                bool hasRow = false;
                if (!firstCell(sps(db::SpsKind::ThreeD), sql, values, cell, hasRow)) {
                    // The swathes of a file that cannot be read are not checked.
                    walk.fail(file);
                    read = false;
                    break;
                }
                if (cell == QLatin1String("1")) continue;
                ++absent;
                found = true;
                write(formatText("swath( rowid = %1 ) do not have %2 table.\n",
                                 {rowid, QString::fromLatin1(table[1])}));
            }
            // Called for each swath whose three queries succeeded, so the same file name is passed
            // repeatedly here.
            if (read) walk.read(file);
            if (read && m_repair && absent == 3) {
                if (!execute(*m_app.m_mainDb, QStringLiteral("DELETE FROM swathes WHERE rowid = ?"),
                             {swath.rowid}))
                    return CheckEnd::Failed;
                write(formatText(
                    "swath ( rowid = %1, project_id = %2, swath = %3 ) is deleted from swathes table.\n",
                    {rowid, swath.projectText, swath.name}));
            }
        }
        if (!progress->step()) {
            end = CheckEnd::Cancelled;
            if (next + 1 < swathes.size())
                walk.notCheckedLine(formatText("%1 swathes were not checked: the check was cancelled.",
                                               {QString::number(swathes.size() - next - 1)}));
            break;
        }
    }
    walk.writeEnd(m_report, found, QStringLiteral("All swathes points to existing SPS file's triplet."),
                  QStringLiteral("The swathes of the %1 SPS files checked point to existing SPS file's "
                                 "triplet."));
    write(QStringLiteral("\n\n"));
    return end;
}

// ----- SPS rows that belong to an acquired line or a 3D project

CheckEnd SpsChecks::CheckSps2DBelongToALines() {
    // The scan is passed as a callback that runs on the shared 2D connection, so it relies on
    // CheckSpsFilesBelong() having opened the file before calling it.
    return CheckSpsFilesBelong(
        db::SpsKind::TwoD,
        QStringLiteral(
            "All 2D SPS files ( receivers, sources, relations ) belong to an existing acquired line?\n"),
        QStringLiteral("Searching acquired line for SPS files.."),
        [this](const QString& table, bool& found) { return CheckSps2DTableIds(table, found); },
        QStringLiteral("All 2D SPS files belong to an acquired line in alines table."),
        QStringLiteral("The %1 2D SPS files checked belong to an acquired line in alines table."));
}

// One visit of every SPS file of a kind with a table scan per SPS table: a file that cannot be opened is
// named and the visit goes on with the next file; the closing line claims only the files read through.
CheckEnd SpsChecks::CheckSpsFilesBelong(db::SpsKind kind, const QString& question, const QString& title,
                                        const std::function<bool(const QString&, bool&)>& scanTable,
                                        const QString& all, const QString& checked) {
    Window progress(m_host.createProgress());
    write(question);
    SpsFileWalk walk(m_app, kind, m_unopened);
    const std::vector<db::SpsFileVisit> files = walk.files();
    progress->start(title, 0, int(files.size()));
    bool listed = false;
    CheckEnd end = CheckEnd::Completed;
    for (std::size_t next = 0; next < files.size(); ++next) {
        const db::SpsFileVisit& file = files[next];
        if (walk.open(file)) {
            // The walk has changed the file behind the shared connection, so the remembered block
            // name must follow; otherwise openBlockOf() could take an earlier block as still open
            // and query the wrong file.
            if (!file.united) (kind == db::SpsKind::TwoD ? m_open2D : m_open3D) = file.name;
            bool complete = true;
            for (const char* table : kSpsTables) {
                bool found = false;
                // The scan stands to the left of && so that it runs even after another table has
                // failed. With the operands swapped, the first failure would skip the remaining
                // tables of the file.
                complete = scanTable(QString::fromLatin1(table), found) && complete;
                listed = listed || found;
            }
            if (complete)
                walk.read(file.name);
            else
                walk.notChecked(file.name, QStringLiteral("a statement on it failed"));
        }
        if (!progress->step()) {
            end = CheckEnd::Cancelled;
            // The current file has already been recorded as read, failed or not checked, so the
            // rest starts one further on.
            cancelRest(walk, files, next + 1);
            break;
        }
    }
    walk.writeEnd(m_report, listed, all, checked);
    write(QStringLiteral("\n\n"));
    return end;
}

// Finds the ids of one table that have no alines row and, in repair mode, deletes their rows. A
// false result means a statement failed; found may be true even then, because the report is
// written as the scan proceeds.
bool SpsChecks::CheckSps2DTableIds(const QString& table, bool& found) {
    found = false;
    CSqliteDB& spsDb = sps(db::SpsKind::TwoD);
    // The ids first, one row each: the deletes below change the table being grouped.
    std::vector<std::pair<db::SqlValue, QString>> ids;
    // Lines another main database wrote into the file are its own, never orphans of this one.
    if (!groupedValues(
            spsDb,
            QStringLiteral("SELECT id FROM %1%2 GROUP BY id").arg(table, db::spsOwner::WhereOwnLines(spsDb)),
            ids))
        return false;
    // The scan's deletes are one unit on the SPS file.
    std::optional<Transaction> transaction;
    for (const auto& [id, idText] : ids) {
        QString cell;
        bool hasRow = false;
        if (!firstCell(*m_app.m_mainDb,
                       QStringLiteral("SELECT rowid FROM alines WHERE %1")
                           .arg(whereValue(QStringLiteral("rowid"), id)),
                       bound(id), cell, hasRow))
            return false;
        // The existence of a row decides, not its content. A null id asks for rowid IS NULL, which
        // matches no line, so SPS rows without an id are treated as orphans too.
        if (hasRow) continue;
        // Tested before found is set, so the heading appears once, above the first orphan, and not
        // at all for a table without orphans.
        if (!found) write(formatText("\nThe following %1.id do not exist in alines table:\n", {table}));
        found = true;
        write(formatText("%1.id == %2 ", {table, idText}));
        // Must come before the deletion below, which may remove the very header rows being listed.
        if (table == QLatin1String("headers")) ListSps2DHeaderLines(id);
        // Rows no line of this main database refers to are deleted only where they are its own lines: the
        // marks (or, before marks, the other main databases of the folder) tell another's rows apart.
        const QString left =
            m_repair ? db::spsOwner::OrphanLeft(spsDb, *m_app.m_mainDb, QStringLiteral("id"), id) : QString();
        if (!left.isEmpty()) write(left);
        // Both conditions are needed: left is also empty when repair is off. A non-empty text
        // means the rows stay, and it has just been written as the explanation.
        if (m_repair && left.isEmpty()) {
            // Begun at the first deletion, so a scan that deletes nothing starts no transaction.
            // It covers one table only: deletions already committed for receivers remain if the
            // scan of sources fails later.
            if (!transaction) {
                transaction.emplace(spsDb);
                if (!transaction->ok()) {
                    showStatementError(QStringLiteral("BEGIN"), transaction->errorText());
                    write(QStringLiteral("\n"));
                    return false;
                }
            }
            // Unlike the SELECT above, this DELETE is not limited to this main database's own
            // lines. It depends on OrphanLeft() having returned an empty text for the same id.
            if (!execute(spsDb,
                         QStringLiteral("DELETE FROM %1 WHERE %2")
                             .arg(table, whereValue(QStringLiteral("id"), id)),
                         bound(id))) {
                // Takes back the deletions of all earlier ids of this scan as well. Their
                // "Deleted" lines are already in the report, so the text about undone repairs has
                // to follow them.
                transaction->rollback();
                write(QStringLiteral("\n"));
                write(QString::fromLatin1(text::kRepairsUndone));
                return false;
            }
            write(formatText("Deleted from table '%1'.", {table}));
        }
        write(QStringLiteral("\n"));
    }
    if (transaction && transaction->commit() != 0) {
        showStatementError(QStringLiteral("COMMIT"), transaction->errorText());
        write(QString::fromLatin1(text::kRepairsUndone));
        return false;
    }
    return true;
}

// Adds the H01 records of an orphaned id to the report. An error is shown but not returned, so a
// failed listing stops neither the scan nor a deletion.
void SpsChecks::ListSps2DHeaderLines(const db::SqlValue& id) {
    const QString sql =
        QStringLiteral("SELECT rowid,* FROM headers WHERE %1%2")
            .arg(whereValue(QStringLiteral("id"), id), db::spsOwner::OwnLinesOnly(sps(db::SpsKind::TwoD)));
    Statement headers(sps(db::SpsKind::TwoD), sql);
    if (headers.ok()) headers.bindAll(bound(id));
    if (!headers.ok()) {
        showStatementError(sql, headers.errorText());
        return;
    }
    // Column 0 is the rowid, then aproject_id, id and the record's text.
    int rc;
    while ((rc = headers.step()) == db::SQLITE_ROW) {
        // The index depends on the column order of headers, because the columns come from *; the
        // rowid placed in front shifts each of them by one.
        const QString line = headers.columnText(3);
        if (line.left(3) == QLatin1String("H01")) write(line);
    }
    if (rc != db::SQLITE_DONE) showStatementError(sql, headers.errorText());
}

CheckEnd SpsChecks::CheckSps3DBelongToAProjects() {
    return CheckSpsFilesBelong(
        db::SpsKind::ThreeD,
        QStringLiteral("All 3D SPS (sources, receivers, relations, headers, contoures ) files belong to an "
                       "existing 3D acquisition?\n"),
        QStringLiteral("Checking SPS files belong to 3D project.."),
        [this](const QString& table, bool& found) { return CheckSps3DTableProjects(table, found); },
        QStringLiteral("All receivers.project_id, sources.project_id, relations.project_id, "
                       "headers.project_id exist in aprojects table."),
        QStringLiteral("In the %1 3D SPS files checked, receivers.project_id, sources.project_id, "
                       "relations.project_id, headers.project_id exist in aprojects table."));
}

// The 3D counterpart of CheckSps2DTableIds(), keyed by aproject_id. One orphaned key stands for
// all rows of a project, so a single repair step can remove many swathes' rows from the table.
bool SpsChecks::CheckSps3DTableProjects(const QString& table, bool& found) {
    found = false;
    CSqliteDB& spsDb = sps(db::SpsKind::ThreeD);
    std::vector<std::pair<db::SqlValue, QString>> projects;
    if (!groupedValues(spsDb,
                       QStringLiteral("SELECT aproject_id FROM %1%2 GROUP BY aproject_id")
                           .arg(table, db::spsOwner::WhereOwnLines(spsDb)),
                       projects))
        return false;
    std::optional<Transaction> transaction;
    for (const auto& [project, projectText] : projects) {
        QString cell;
        bool hasRow = false;
        if (!firstCell(*m_app.m_mainDb,
                       QStringLiteral("SELECT rowid FROM aprojects3D WHERE %1")
                           .arg(whereValue(QStringLiteral("rowid"), project)),
                       bound(project), cell, hasRow))
            return false;
        if (hasRow) continue;
        if (!found)
            write(formatText("The following project_id in %1 does not exists in aprojects3D:\n\n", {table}));
        found = true;
        write(formatText("'%1'\n", {rightAligned5(projectText)}));
        if (!m_repair) continue;
        // Asked before the transaction is begun, so a scan in which every orphan is kept does not
        // start one. The next project is still examined.
        if (const QString left =
                db::spsOwner::OrphanLeft(spsDb, *m_app.m_mainDb, QStringLiteral("aproject_id"), project);
            !left.isEmpty()) {
            write(left + QStringLiteral("\n"));
            continue;
        }
        if (!transaction) {
            transaction.emplace(spsDb);
            if (!transaction->ok()) {
                showStatementError(QStringLiteral("BEGIN"), transaction->errorText());
                return false;
            }
        }
        if (!execute(spsDb,
                     QStringLiteral("DELETE FROM %1 WHERE %2")
                         .arg(table, whereValue(QStringLiteral("aproject_id"), project)),
                     bound(project))) {
            // One failed project undoes the deletions of the projects before it in this table,
            // keeping the table's repair whole or absent.
            transaction->rollback();
            write(QString::fromLatin1(text::kRepairsUndone));
            return false;
        }
        write(formatText("%1 aproject_id is deleted from %2 table\n",
                         {QString::number(app::IntegerValue(projectText)), table}));
    }
    // Orphans may have been found without a transaction existing, either because repair is off or
    // because all of them were kept; then there is nothing to commit. A failed commit is reported
    // as undone repairs and makes the caller list the file as not checked.
    if (transaction && transaction->commit() != 0) {
        showStatementError(QStringLiteral("COMMIT"), transaction->errorText());
        write(QString::fromLatin1(text::kRepairsUndone));
        return false;
    }
    return true;
}

} // namespace maintenance
