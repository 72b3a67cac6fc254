/*
 * Runs four content checks on the SPS files and the main database and writes what they find to the
 * report. The two SPS checks hand a reading callback to walkSps(), which opens file after file,
 * while the two checks of 2D project lines load the projects first and step through them inside a
 * transaction. Just one check, ListDivisibleGfps(), changes data, and then only with m_repair set.
 * Each check returns a CheckEnd: a failure shows its box before returning, and a Cancel keeps what
 * has been written so far.
 */
#include "maintenance/ContentChecks.h"

#include "app/Numbers.h"
#include "app/zelmorApp.h"
#include "controls/ReportFile.h"
#include "db/SpsBlockWalker.h"
#include "db/SpsOwner.h"
#include "db/SqliteDB.h"
#include "db/Statement.h"
#include "maintenance/CheckText.h"
#include "maintenance/MainCheckTables.h"
#include "maintenance/SpsFileWalk.h"

#include <climits>
#include <optional>

namespace maintenance {

namespace {

// Closes a check's progress window whichever way the check ends.
class ContentWindow {
public:
    // Takes over the window, which must not be null: the destructor and operator-> use it without
    // a test.
    explicit ContentWindow(std::unique_ptr<platform::Progress> progress) : m_progress(std::move(progress)) {}
    ContentWindow(const ContentWindow&) = delete;
    ContentWindow& operator=(const ContentWindow&) = delete;
    // Running finish() here covers the early returns after a failed statement, which would
    // otherwise each need their own call.
    ~ContentWindow() { m_progress->finish(); }
    platform::Progress* operator->() const { return m_progress.get(); }

private:
    std::unique_ptr<platform::Progress> m_progress;
};

// Pads on the right and never cuts, so a text longer than width stands whole and pushes the later
// columns along.
QString left(const QString& text, int width) {
    return text.leftJustified(width, QLatin1Char(' '));
}

// Pads on the left: 101 in a width of 6 becomes three spaces and "101". A longer number stands
// whole.
QString right(long long value, int width) {
    return QString::number(value).rightJustified(width, QLatin1Char(' '));
}

// The 2D projects the line checks visit, with their progress caption.
struct Project {
    std::int64_t rowid;
    QString name;
    // Read from projectnumber2; projectnumber1 serves just to select the 2D projects.
    QString number;
};

} // namespace

// Keeps references to the app, the report and the host, so all three must outlive this object.
ContentChecks::ContentChecks(CzelmorApp& app, controls::ReportFile& report, CheckHost& host, bool repair)
    : m_app(app), m_report(report), m_host(host), m_repair(repair) {}

// Both values go in through one arg() call, so text in the SQL that looks like a placeholder is
// not replaced by the message.
void ContentChecks::showStatementError(const QString& sql, const QString& message) {
    m_host.showError(QStringLiteral("%1\n%2").arg(sql, message));
}

void ContentChecks::write(const QString& text) {
    m_report.write(text);
}

// ----- the SPS files

CheckEnd ContentChecks::walkSps(const QString& title, bool skip, const std::function<bool()>& read,
                                SpsFileWalk& walk) {
    const std::vector<db::SpsFileVisit> files = walk.files();
    const QString cancelled = QStringLiteral("the check was cancelled");
    // A check that was cancelled in an earlier walk still names each file as not checked, and does
    // so without opening a progress window.
    if (skip) {
        for (const db::SpsFileVisit& file : files)
            walk.notChecked(file.name, cancelled);
        return CheckEnd::Cancelled;
    }
    ContentWindow progress(m_host.createProgress());
    progress->start(title, 0, int(files.size()));
    bool stopped = false;
    for (const db::SpsFileVisit& file : files) {
        // After a Cancel the loop goes on just to name the remaining files. With three files and a
        // Cancel seen after the first, files two and three are reported as not checked.
        if (stopped) {
            walk.notChecked(file.name, cancelled);
            continue;
        }
        // A file that cannot be opened is named; the walk goes on with the next file.
        if (walk.open(file)) {
            // read() gets no file argument and works on the app's SPS database, so it may run only
            // after open() has succeeded. A false result means that its error box has been shown,
            // and the walk ends without naming the files left.
            if (!read()) return CheckEnd::Failed;
            walk.read(file.name);
        }
        // One step per file, opened or not, keeps the bar in line with the range given to start().
        // A Cancel seen after the last file still makes the result Cancelled, although no file was
        // left out.
        if (!progress->step()) stopped = true;
    }
    return stopped ? CheckEnd::Cancelled : CheckEnd::Completed;
}

// ----- zero coordinates in the 3D SPS files

bool ContentChecks::zeroCoordinates(bool sources, bool& found, bool& headingWritten) {
    // The engine picks the rows: a coordinate is zero when its leading number is 0 (an empty or
    // non-numeric text included), and a source whose point code is exactly "KL" is left out.
    const QString zero = QStringLiteral("(ifnull(CAST(easting AS INTEGER), 0) = 0 OR "
                                        "ifnull(CAST(northing AS INTEGER), 0) = 0)");
    // The first five columns have the same order in both queries, since the loop reads them by
    // position. The brackets around the two OR conditions matter because AND binds tighter. IS NOT
    // keeps sources whose point_code is NULL, which a plain <> would drop.
    const QString sql =
        sources
            ? QStringLiteral("SELECT aproject_id, id, line_name, point_number, easting, northing, point_code "
                             "FROM sources WHERE %1%2 AND point_code IS NOT 'KL' ORDER BY rowid")
                  .arg(zero, db::spsOwner::OwnLinesOnly(*m_app.m_sps3DDb))
            : QStringLiteral(
                  "SELECT aproject_id, id, line_name, point_number,  easting, northing FROM receivers "
                  "WHERE %1%2 ORDER BY rowid")
                  .arg(zero, db::spsOwner::OwnLinesOnly(*m_app.m_sps3DDb));
    // Starts anew with each call, thus with each file, while headingWritten belongs to the caller
    // and lasts for the whole walk.
    bool fileHeading = false;
    Statement rows(*m_app.m_sps3DDb, sql);
    // If the statement could not be prepared, the loop is skipped and rc stays at SQLITE_MISUSE,
    // so the test after the loop reports the error. The other reading loops here use the same
    // pattern.
    int rc = rows.ok() ? db::SQLITE_ROW : db::SQLITE_MISUSE;
    while (rows.ok() && (rc = rows.step()) == db::SQLITE_ROW) {
        found = true;
        // Receivers get their heading in every file, sources once.
        if (sources ? !headingWritten : !fileHeading) {
            write(sources ? QStringLiteral("\n\nThe SPS source file of the following swathes contains zero "
                                           "coordinates.\n\n")
                          : QStringLiteral("The SPS receiver file of the following swathes contains zero "
                                           "coordinates.\n\n"));
            headingWritten = fileHeading = true;
        }
        const QString project = rows.columnText(0);
        const QString swath = m_app.SelectValue(QStringLiteral("swath"), QStringLiteral("swathes"),
                                                QStringLiteral("rowid"), rows.columnText(1));
        const QString projectName = m_app.SelectValue(
            QStringLiteral("project"), QStringLiteral("aprojects3D"), QStringLiteral("rowid"), project);
        // Line and point numbers are written as whole hundredths of the stored values: 10100 gives
        // 101, and 10150 gives 101 too, because the integer division drops the rest.
        write(formatText("swath %1 of project %2(%3) line_name=%4 point_number= %5\n",
                         {swath.rightJustified(2, QLatin1Char(' ')), projectName, project,
                          QString::number(app::IntegerValue(rows.columnText(2)) / 100),
                          QString::number(app::IntegerValue(rows.columnText(3)) / 100)}));
    }
    // SQLITE_DONE is the one result that means all rows were read; the rows already written to the
    // report stay there after an error.
    if (rc != db::SQLITE_DONE) {
        showStatementError(sql, rows.errorText());
        return false;
    }
    return true;
}

CheckEnd ContentChecks::ListZeroCoordinates() {
    write(QStringLiteral("\nList 3D projects->swath->linenumber->pointnumber having zero coordinates.\n\n"));
    bool found = false;
    bool heading = false;
    SpsFileWalk receivers(m_app, db::SpsKind::ThreeD, m_unopened);
    const CheckEnd first = walkSps(
        QStringLiteral("Checking receiver tables of sps3D database..."), false,
        [&] { return zeroCoordinates(false, found, heading); }, receivers);
    // No closing text is written after a failure, as it would speak of files that were not read to
    // the end.
    if (first == CheckEnd::Failed) return CheckEnd::Failed;
    receivers.writeEnd(
        m_report, found,
        QStringLiteral("All receiveres.easting and receivers.northing coordinates in SPS3D database are "
                       "nonzero."),
        QStringLiteral("The receivers.easting and receivers.northing coordinates in the %1 SPS3D "
                       "files checked are nonzero."));
    write(QStringLiteral("\n\n"));
    // Both flags are shared with the callback by reference and must be cleared, or a zero receiver
    // coordinate would count as a finding among the sources.
    found = false;
    heading = false;
    // A Cancel ends the whole check: the sources are then not read at all.
    SpsFileWalk sources(m_app, db::SpsKind::ThreeD, m_unopened);
    const CheckEnd second = walkSps(
        QStringLiteral("Checking source tables of sps3D database..."), first == CheckEnd::Cancelled,
        [&] { return zeroCoordinates(true, found, heading); }, sources);
    if (second == CheckEnd::Failed) return CheckEnd::Failed;
    sources.writeEnd(
        m_report, found,
        QStringLiteral("All sources.easting and sources.northing coordinates in SPS3D database are "
                       "nonzero."),
        QStringLiteral("The sources.easting and sources.northing coordinates in the %1 SPS3D files "
                       "checked are nonzero."));
    write(QStringLiteral("\n\n"));
    // The second result is enough for both walks: a Cancel among the receivers makes the second
    // walk return Cancelled as well.
    return second;
}

// ----- processed lines of 2D projects

namespace {

// The 2D projects, in the given order; false after a failure (shown through host).
bool loadProjects(CSqliteDB& db, const QString& sql, std::vector<Project>& projects, CheckHost& host) {
    // The query must give rowid, project and projectnumber2 in that order, because the columns are
    // taken by position. Rows read before a failure stay in projects, so callers leave when the
    // result is false.
    Statement statement(db, sql);
    int rc = statement.ok() ? db::SQLITE_ROW : db::SQLITE_MISUSE;
    while (statement.ok() && (rc = statement.step()) == db::SQLITE_ROW)
        projects.push_back({statement.columnInt64(0), statement.columnText(1), statement.columnText(2)});
    if (rc == db::SQLITE_DONE) return true;
    host.showError(QStringLiteral("%1\n%2").arg(sql, statement.errorText()));
    return false;
}

} // namespace

CheckEnd ContentChecks::ListSameFirstLast() {
    write(QStringLiteral(
        "\nList 2D lines having the same first_gfp and first_cdp and same last_gfp and last_cdp\n"));
    write(QStringLiteral("This is for debuging purpuse.\n\n"));
    CSqliteDB& db = *m_app.m_mainDb;
    std::vector<Project> projects;
    if (!loadProjects(
            db,
            QStringLiteral("SELECT rowid, project, projectnumber2 FROM projects WHERE projectnumber1 LIKE "
                           "('2%')"),
            projects, m_host))
        return CheckEnd::Failed;
    // Created after the projects are loaded, since their number is the range of the progress bar.
    ContentWindow progress(m_host.createProgress());
    progress->start(QStringLiteral("Checking %1 2D projects...").arg(projects.size()), 0,
                    int(projects.size()));
    // The reads form one transaction, which changes nothing and ends in every case.
    Transaction reads(db, Transaction::Begin::Read);
    if (!reads.ok()) {
        showStatementError(QStringLiteral("BEGIN"), reads.errorText());
        return CheckEnd::Failed;
    }
    write(formatText("%1 %2 %3 %4    %5\n",
                     {left(QStringLiteral("project#"), 6), left(QStringLiteral("project"), 30),
                      left(QStringLiteral("line"), 20), left(QStringLiteral("first and last cdp"), 12),
                      left(QStringLiteral("first and last gfp"), 12)}));
    const QString sql =
        QStringLiteral("SELECT line, firstcdp, lastcdp, mingfp, maxgfp FROM lines WHERE project_id = ? "
                       "ORDER BY rowid");
    CheckEnd end = CheckEnd::Completed;
    for (const Project& project : projects) {
        // Asked before the project is read, so a Cancel leaves this project out completely and the
        // lines already listed stay in the report.
        if (!progress->step()) {
            end = CheckEnd::Cancelled;
            break;
        }
        Statement lines(db, sql);
        if (lines.ok()) lines.bindAll({project.rowid});
        int rc = lines.ok() ? db::SQLITE_ROW : db::SQLITE_MISUSE;
        while (lines.ok() && (rc = lines.step()) == db::SQLITE_ROW) {
            const long long firstCdp = app::IntegerValue(lines.columnText(1));
            const long long lastCdp = app::IntegerValue(lines.columnText(2));
            // The stored gfp limits are divided by 100 before they are compared with the cdp
            // numbers: a mingfp of 10100 matches a firstcdp of 101. The remainder is dropped, so
            // 10150 matches 101 as well.
            const long long minGfp = app::IntegerValue(lines.columnText(3)) / 100;
            const long long maxGfp = app::IntegerValue(lines.columnText(4)) / 100;
            // Both ends have to agree for a line to be listed; four zeros agree too.
            if (firstCdp != minGfp || lastCdp != maxGfp) continue;
            write(formatText("%1 %2 %3 cdp( %4, %5 ) gfp( %6, %7 )\n",
                             {left(project.number, 6), left(project.name, 30), left(lines.columnText(0), 20),
                              right(firstCdp, 6), right(lastCdp, 6), right(minGfp, 6), right(maxGfp, 6)}));
        }
        if (rc != db::SQLITE_DONE) {
            showStatementError(sql, lines.errorText());
            return CheckEnd::Failed;
        }
    }
    // Nothing was written to the database, so a rollback is enough to end the transaction, after a
    // Cancel as well.
    reads.rollback();
    return end;
}

CheckEnd ContentChecks::ListDivisibleGfps() {
    write(
        QStringLiteral("\nList and optionally update 2D lines mingfp and maxgfp which are dividable by 10000 "
                       "without remainder.\n"));
    write(QStringLiteral("It happened that wrong numbers were inserted to the databse.\n\n"));
    CSqliteDB& db = *m_app.m_mainDb;
    std::vector<Project> projects;
    if (!loadProjects(
            db,
            QStringLiteral("SELECT rowid, project, projectnumber2 FROM projects WHERE projectnumber1 LIKE "
                           "('2%') ORDER BY project"),
            projects, m_host))
        return CheckEnd::Failed;
    ContentWindow progress(m_host.createProgress());
    progress->start(QStringLiteral("Checking %1 2D projects...").arg(projects.size()), 0,
                    int(projects.size()));
    // The updates are one unit, committed at the end or at Cancel.
    Transaction transaction(db);
    if (!transaction.ok()) {
        showStatementError(QStringLiteral("BEGIN"), transaction.errorText());
        return CheckEnd::Failed;
    }
    const QString sql =
        QStringLiteral("SELECT rowid, line, mingfp, maxgfp FROM lines WHERE project_id = ? ORDER BY line");
    const QString update = QStringLiteral("UPDATE lines SET mingfp = ?, maxgfp = ? WHERE rowid = ?");
    CheckEnd end = CheckEnd::Completed;
    // Counts the projects whose turn came before a Cancel, for the message at the end.
    std::size_t checked = 0;
    long long updated = 0;
    for (const Project& project : projects) {
        if (!progress->step()) {
            end = CheckEnd::Cancelled;
            break;
        }
        ++checked;
        struct Line {
            std::int64_t rowid;
            QString name;
            long long minGfp, maxGfp;
        };
        // The matching lines are collected first, and the inner block ends the SELECT before the
        // updates start. The same table is thus not changed while it is still being read.
        std::vector<Line> listed;
        {
            Statement lines(db, sql);
            if (lines.ok()) lines.bindAll({project.rowid});
            int rc = lines.ok() ? db::SQLITE_ROW : db::SQLITE_MISUSE;
            while (lines.ok() && (rc = lines.step()) == db::SQLITE_ROW) {
                const long long minGfp = app::IntegerValue(lines.columnText(2));
                const long long maxGfp = app::IntegerValue(lines.columnText(3));
                // Zero needs its own test because 0 % 10000 is 0 as well. Both limits must divide
                // evenly: 1010000 and 2500000 are listed, but 1010000 and 2505000 are not, as the
                // second leaves 5000.
                if (minGfp == 0 || maxGfp == 0 || minGfp % 10000 != 0 || maxGfp % 10000 != 0) continue;
                listed.push_back({lines.columnInt64(0), lines.columnText(1), minGfp, maxGfp});
            }
            if (rc != db::SQLITE_DONE) {
                showStatementError(sql, lines.errorText());
                return CheckEnd::Failed;
            }
        }
        for (const Line& line : listed) {
            // Shows the stored values undivided and leaves the report line open, so that the note
            // about the update can follow on the same line.
            write(formatText("%1 %2 %3 gfp( %4, %5 )",
                             {left(project.number, 6), left(QString::number(line.rowid), 6),
                              left(line.name, 20), right(line.minGfp, 6), right(line.maxGfp, 6)}));
            // Both limits are divided by 100, so 1010000 and 2500000 become 10100 and 25000. The
            // earlier test for 10000 means that no remainder is lost.
            if (m_repair) {
                Statement statement(db, update);
                if (statement.ok())
                    statement.bindAll(
                        {std::int64_t(line.minGfp / 100), std::int64_t(line.maxGfp / 100), line.rowid});
                if (!statement.ok() || statement.exec() != db::SQLITE_OK) {
                    showStatementError(update, statement.errorText());
                    // One failed update takes back the updates of all projects in this run. The
                    // report already says "Updated to" for earlier lines, so the text that follows
                    // has to state that those repairs were undone.
                    transaction.rollback();
                    write(QStringLiteral("\n"));
                    write(QString::fromLatin1(text::kRepairsUndone));
                    return CheckEnd::Failed;
                }
                write(formatText(" Updated to %1-%2",
                                 {QString::number(line.minGfp / 100), QString::number(line.maxGfp / 100)}));
                ++updated;
            }
            write(QStringLiteral("\n"));
        }
    }
    // Reached after the last project and after a Cancel alike, because the break leaves just the
    // project loop. With listing only, the transaction holds no updates from this check.
    if (transaction.commit() != 0) {
        showStatementError(QStringLiteral("COMMIT"), transaction.errorText());
        write(QString::fromLatin1(text::kRepairsUndone));
        return CheckEnd::Failed;
    }
    // A Cancel keeps the updates made so far: the report says how far the list and the fix got.
    if (end == CheckEnd::Cancelled) {
        // With five projects and a Cancel before the third, checked is 2 and the report says that
        // 3 of 5 were not checked.
        write(formatText("Cancelled: %1 of %2 2D projects were not checked.\n",
                         {QString::number(projects.size() - checked), QString::number(projects.size())}));
        if (m_repair) write(formatText("%1 lines were updated.\n", {QString::number(updated)}));
    }
    return end;
}

// ----- 2D receiver numbers along a line

CheckEnd ContentChecks::ListDecreasingReceivers() {
    write(QStringLiteral("\n2D lines which SPS receiver numbers are not increasing:\n\n"));
    // Rows of one id in the order they were stored.
    const QString sql = QStringLiteral("SELECT id, point_number FROM receivers%1 ORDER BY id, rowid");
    bool found = false;
    // Called by walkSps() once for each opened file. The previous values are set inside, so the
    // last receiver of one file is never compared with the first of the next.
    const auto read = [&]() {
        long long previousId = INT_MIN;
        long long previousPoint = INT_MIN;
        // The row filter is asked for again with each file and takes the place of %1, between the
        // table name and ORDER BY.
        Statement rows(*m_app.m_sps2DDb, sql.arg(db::spsOwner::WhereOwnLines(*m_app.m_sps2DDb)));
        int rc = rows.ok() ? db::SQLITE_ROW : db::SQLITE_MISUSE;
        while (rows.ok() && (rc = rows.step()) == db::SQLITE_ROW) {
            const QString idText = rows.columnText(0);
            const long long id = app::IntegerValue(idText);
            const long long point = app::IntegerValue(rows.columnText(1));
            // Points are compared within one id, and the ORDER BY keeps the rows of an id
            // together. Equal neighbours pass, since just a smaller number counts. The line is
            // written once for each drop: points 101, 102, 100, 99 write it twice, for 100 and for
            // 99.
            if (id == previousId && point < previousPoint) {
                found = true;
                write(m_app.SelectValue(QStringLiteral("line"), QStringLiteral("alines"),
                                        QStringLiteral("rowid"), idText) +
                      QLatin1Char('\n'));
            }
            // Updated after a drop as well, so each point is compared with its direct neighbour
            // and not with the highest number so far.
            previousId = id;
            previousPoint = point;
        }
        if (rc == db::SQLITE_DONE) return true;
        showStatementError(sql, rows.errorText());
        return false;
    };
    SpsFileWalk walk(m_app, db::SpsKind::TwoD, m_unopened);
    const CheckEnd end =
        walkSps(QStringLiteral("Checking receiver tables of sps2D database..."), false, read, walk);
    // The error box has been shown by the callback, so the check leaves without a closing text.
    if (end == CheckEnd::Failed) return CheckEnd::Failed;
    walk.writeEnd(
        m_report, found,
        QStringLiteral("All lines have increasing receiver point numbers in SPS2D database."),
        QStringLiteral("Lines have increasing receiver point numbers in the %1 SPS2D files checked."));
    write(QStringLiteral("\n\n"));
    return end;
}

} // namespace maintenance
