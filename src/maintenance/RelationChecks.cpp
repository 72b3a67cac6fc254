/*
 * Reads the relation rows of the SPS databases, writes what it finds to a report and can have
 * octal FFIDs converted to decimal. The blank checks walk the block files and judge each row by
 * itself. The octal scan walks the acquired lines instead, brings up each line's file through one
 * helper and builds a list of findings. The counters, the listing and the conversion all take that
 * list, so a scan has to come first. The walks share the application's SPS connections and leave
 * them on whichever file they reached.
 */
#include "maintenance/RelationChecks.h"

#include "acquisition/AlinesOctal.h"
#include "app/MissingSpsFiles.h"
#include "app/zelmorApp.h"
#include "controls/ReportFile.h"
#include "db/SpsBlockWalker.h"
#include "db/SpsOwner.h"
#include "db/SqliteDB.h"
#include "db/Statement.h"
#include "maintenance/CheckText.h"
#include "maintenance/ProgressGuard.h"

#include <QStringList>

#include <climits>

namespace maintenance {

namespace {

// A blank in any position counts, so "1 2", " 12" and "12 " all match, while a tab does not.
bool holdsBlank(const QString& text) {
    return !text.isEmpty() && text.contains(QLatin1Char(' '));
}

} // namespace

RelationChecks::RelationChecks(CzelmorApp& app, CheckHost& host) : m_app(app), m_host(host) {}

void RelationChecks::showStatementError(const QString& sql, const QString& message) {
    m_host.showError(QStringLiteral("%1\n%2").arg(sql, message));
}

// ----- blanks inside FFIDs and source point numbers

CheckEnd RelationChecks::CheckSpsVersion(controls::ReportFile& report) {
    CheckEnd end = CheckEnd::Completed;
    const bool separated = m_app.m_separated != 0;
    // In united mode neither loop runs: the report gets just the line end between them and the
    // result stays Completed.
    if (separated) {
        for (const db::SpsFileVisit& file :
             db::SpsBlockWalker::blockFiles(m_app.m_dbDirectory, db::SpsKind::TwoD)) {
            m_app.MakeSps2DPath(int(file.first));
            // A file that cannot be opened ends this loop, but the 3D files below are still
            // checked.
            if (!m_app.OpenSps2DDatabase(file.path)) {
                end = CheckEnd::Failed;
                break;
            }
            if (CheckSpsVersion2D(report) == CheckEnd::Cancelled) end = CheckEnd::Cancelled;
        }
    }
    report.write(u"\n");
    if (separated) {
        for (const db::SpsFileVisit& file :
             db::SpsBlockWalker::blockFiles(m_app.m_dbDirectory, db::SpsKind::ThreeD)) {
            m_app.MakeSps3DPath(int(file.first));
            if (!m_app.OpenSps3DDatabase(file.path)) {
                end = CheckEnd::Failed;
                break;
            }
            if (CheckSpsVersion3D(report) == CheckEnd::Cancelled) end = CheckEnd::Cancelled;
        }
    }
    return end;
}

// Needs the 2D connection open on the file to check. It counts the rows to size the progress,
// steps through them once, and goes to the main database for a line's name when a row holds a
// blank.
CheckEnd RelationChecks::CheckSpsVersion2D(controls::ReportFile& report) {
    report.write(m_app.m_sps2DName + QLatin1Char(' '));
    m_app.m_message = formatText("Checking database %1...", {m_app.m_sps2DName});
    ProgressGuard progress(m_host.createProgress());
    CSqliteDB& sps = *m_app.m_sps2DDb;
    // The same WhereOwnLines clause limits this count and the select below, so the progress range
    // matches the rows stepped through.
    const QString countSql =
        QStringLiteral("SELECT count(*) FROM relations%1").arg(db::spsOwner::WhereOwnLines(sps));
    int rows = 0;
    {
        Statement count(sps, countSql);
        if (!count.ok() || count.step() != db::SQLITE_ROW) {
            showStatementError(countSql, count.errorText());
            return CheckEnd::Failed;
        }
        // The progress range is an int, so a larger count is held at INT_MAX instead of wrapping
        // to a wrong or negative range.
        rows = int(std::min<std::int64_t>(count.columnInt64(0), INT_MAX));
    }
    progress->start(m_app.m_message, 0, rows);
    m_app.m_sql = QStringLiteral("SELECT aproject_id, id, field_record_number, source_point_number FROM "
                                 "relations%1 ORDER BY rowid")
                      .arg(db::spsOwner::WhereOwnLines(sps));
    Statement relations(sps, m_app.m_sql);
    const QString lineSql = QStringLiteral("SELECT line FROM alines WHERE rowid = ?");
    Statement line(*m_app.m_mainDb, lineSql);
    if (!line.ok()) {
        showStatementError(lineSql, line.errorText());
        return CheckEnd::Failed;
    }
    // Starting from a blank rather than empty text lets a first row with an empty id still count
    // as a new line. FFIDs and source points have separate markers, so a line with blanks in both
    // is named twice.
    QString lastFfid = QStringLiteral(" ");
    QString lastSource = QStringLiteral(" ");
    bool reported = false;
    // Returns false after an error it has already shown, so the caller just returns Failed. An id
    // without a row in alines is no error: the finding is still written, with an empty name.
    auto reportLine = [&](const QString& id) {
        // SQLite refuses to bind to a statement that was stepped and not reset, so from the second
        // finding on the reset must come before the bind.
        line.reset();
        line.bind(1, id);
        const int rc = line.step();
        if (rc != db::SQLITE_ROW && rc != db::SQLITE_DONE) {
            showStatementError(lineSql, line.errorText());
            return false;
        }
        const QString name = rc == db::SQLITE_ROW ? line.columnText(0) : QString();
        // The file name was written without a line end. A file without findings therefore reads as
        // its name and OK on one line, while each finding starts a line of its own.
        report.write(formatText("\n%1 line probably SPS version was wrong during input!", {name}));
        reported = true;
        return true;
    };
    // A select that could not be prepared skips the loop with SQLITE_MISUSE in rc and so reaches
    // the error branch after it.
    int rc = relations.ok() ? db::SQLITE_ROW : db::SQLITE_MISUSE;
    while (relations.ok() && (rc = relations.step()) == db::SQLITE_ROW) {
        const QString id = relations.columnText(1);
        // Repeats are dropped while the id stays the same as the last one reported. Rows come in
        // rowid order, so blanks in rows with ids 5, 5, 7, 5 give three findings: 5, 7 and 5
        // again.
        if (holdsBlank(relations.columnText(2)) && id != lastFfid) {
            lastFfid = id;
            if (!reportLine(id)) return CheckEnd::Failed;
        }
        if (holdsBlank(relations.columnText(3)) && id != lastSource) {
            lastSource = id;
            if (!reportLine(id)) return CheckEnd::Failed;
        }
        // Leaving here keeps rc at SQLITE_ROW, which the test after the loop accepts, so a Cancel
        // is not shown as a statement error.
        if (!progress->step()) break;
    }
    if (rc != db::SQLITE_ROW && rc != db::SQLITE_DONE) {
        showStatementError(m_app.m_sql, relations.errorText());
        return CheckEnd::Failed;
    }
    report.write(reported ? u"\n" : u"OK\n");
    return progress->cancelled() ? CheckEnd::Cancelled : CheckEnd::Completed;
}

// Works as the 2D check does, on the 3D connection, which must already be open. A finding names a
// 3D project and a swath, so it takes two lookups in the main database.
CheckEnd RelationChecks::CheckSpsVersion3D(controls::ReportFile& report) {
    report.write(m_app.m_sps3DName + QLatin1Char(' '));
    m_app.m_message = formatText("Checking database %1...", {m_app.m_sps3DName});
    ProgressGuard progress(m_host.createProgress());
    CSqliteDB& sps = *m_app.m_sps3DDb;
    const QString countSql =
        QStringLiteral("SELECT count(*) FROM relations%1").arg(db::spsOwner::WhereOwnLines(sps));
    int rows = 0;
    {
        Statement count(sps, countSql);
        if (!count.ok() || count.step() != db::SQLITE_ROW) {
            showStatementError(countSql, count.errorText());
            return CheckEnd::Failed;
        }
        rows = int(std::min<std::int64_t>(count.columnInt64(0), INT_MAX));
    }
    progress->start(m_app.m_message, 0, rows);
    m_app.m_sql =
        QStringLiteral(
            "SELECT aproject_id, id, field_record_number,source_point_number FROM relations%1 ORDER BY rowid")
            .arg(db::spsOwner::WhereOwnLines(sps));
    Statement relations(sps, m_app.m_sql);
    const QString projectSql = QStringLiteral("SELECT project FROM aprojects3D WHERE rowid = ?");
    const QString swathSql = QStringLiteral("SELECT swath FROM swathes WHERE rowid = ?");
    Statement project(*m_app.m_mainDb, projectSql);
    Statement swath(*m_app.m_mainDb, swathSql);
    // Both lookups are tested before the first row is read, so one that cannot be prepared stops
    // the check at once and not at the first finding.
    for (Statement* statement : {&project, &swath}) {
        if (!statement->ok()) {
            showStatementError(statement->sql(), statement->errorText());
            return CheckEnd::Failed;
        }
    }
    // False means a statement error that has been shown. A key without a row gives true and an
    // empty name, so the finding is still reported.
    auto lookUp = [&](Statement& statement, const QString& key, QString& name) {
        statement.reset();
        statement.bind(1, key);
        const int rc = statement.step();
        if (rc != db::SQLITE_ROW && rc != db::SQLITE_DONE) {
            showStatementError(statement.sql(), statement.errorText());
            return false;
        }
        name = rc == db::SQLITE_ROW ? statement.columnText(0) : QString();
        return true;
    };
    QString lastFfid;
    QString lastSource;
    bool reported = false;
    auto reportSwath = [&](const QString& projectId, const QString& swathId) {
        QString projectName;
        QString swathName;
        // Both names are fetched before anything is written, so a failed lookup leaves no partial
        // finding in the report.
        if (!lookUp(project, projectId, projectName) || !lookUp(swath, swathId, swathName)) return false;
        report.write(formatText("\n3D project %1  swath %2 probably SPS version was wrong during input!",
                                {projectName, swathName}));
        reported = true;
        return true;
    };
    int rc = relations.ok() ? db::SQLITE_ROW : db::SQLITE_MISUSE;
    while (relations.ok() && (rc = relations.step()) == db::SQLITE_ROW) {
        const QString projectId = relations.columnText(0);
        const QString id = relations.columnText(1);
        // The project id is not compared: a row with the swath id last reported counts as a repeat
        // whatever its project.
        if (holdsBlank(relations.columnText(2)) && id != lastFfid) {
            lastFfid = id;
            if (!reportSwath(projectId, id)) return CheckEnd::Failed;
        }
        if (holdsBlank(relations.columnText(3)) && id != lastSource) {
            lastSource = id;
            if (!reportSwath(projectId, id)) return CheckEnd::Failed;
        }
        if (!progress->step()) break;
    }
    if (rc != db::SQLITE_ROW && rc != db::SQLITE_DONE) {
        showStatementError(m_app.m_sql, relations.errorText());
        return CheckEnd::Failed;
    }
    report.write(reported ? u"\n" : u"OK\n");
    return progress->cancelled() ? CheckEnd::Cancelled : CheckEnd::Completed;
}

// ----- octal FFIDs

int RelationChecks::ConvertibleCount(const std::vector<OctalLine>& lines) {
    int count = 0;
    // A line that was not read keeps ffids at 0 from the scan, so the first condition leaves it
    // out without a test of notRead.
    for (const OctalLine& line : lines)
        if (line.ffids > 0 && line.convertible && !line.convertedBefore) ++count;
    return count;
}

int RelationChecks::ConvertedBeforeCount(const std::vector<OctalLine>& lines) {
    int count = 0;
    for (const OctalLine& line : lines)
        if (line.convertedBefore) ++count;
    return count;
}

int RelationChecks::NotReadCount(const std::vector<OctalLine>& lines) {
    int count = 0;
    for (const OctalLine& line : lines)
        if (!line.notRead.isEmpty()) ++count;
    return count;
}

// Brings the 2D connection to the file that holds the line's relations and tells by its result
// whether they can be read. notRead gets a text for NotRead alone; with the other results it stays
// empty. In separated mode, successive lines of one block file share a single opening.
RelationChecks::LineFile RelationChecks::openLineFile(std::int64_t rowid, QString& notRead) {
    notRead.clear();
    const QString id = QString::number(rowid);
    // A file that is not there holds the relations of no line that never had SPS imported; a line whose
    // figures came from it is not read, never taken for a line without relations.
    const auto absent = [&]() {
        const QString missing = m_app.MissingSpsFile(db::SpsKind::TwoD, id);
        if (missing.isEmpty()) return LineFile::NoRelations;
        notRead = app::SpsFileMissing(missing);
        return LineFile::NotRead;
    };
    if (m_app.m_separated == 0) {
        // A united file that stayed closed (refused at the start) is tried once a walk; while it cannot be
        // read, no line is checked against it.
        if (!m_unitedTried) {
            // Set before the attempt and not cleared in this class, so later lines take the stored
            // reason without another try.
            m_unitedTried = true;
            m_unitedNotRead = app::UnitedSpsNotRead(m_app, db::SpsKind::TwoD);
        }
        if (!m_unitedNotRead.isEmpty()) {
            notRead = m_unitedNotRead;
            return LineFile::NotRead;
        }
        if (!m_app.m_sps2DDb->IsOpen()) return absent();
        // Every line's read and conversion goes to the file now at the path, as its rights now allow.
        if (const platform::Status taken = m_app.TakeUpSps(db::SpsKind::TwoD, id); !taken) {
            notRead = taken.message();
            return LineFile::NotRead;
        }
        // The connection is tested again after TakeUpSps; if it is closed now, the line is treated
        // as one whose file is absent.
        return m_app.m_sps2DDb->IsOpen() ? LineFile::Open : absent();
    }
    // A rowid outside 1 to INT_MAX becomes block id 0. A plain cast could cut it down to the id of
    // some other line and lead to that line's block.
    const int blockId = rowid < 1 || rowid > INT_MAX ? 0 : int(rowid);
    const QString name = db::SpsBlockFileName(db::SpsKind::TwoD, blockId);
    // The name alone is not enough, because the shared connection may have been closed since this
    // file was opened.
    if (name == m_open2D && m_app.m_sps2DDb->IsOpen()) return LineFile::Open;
    // Forgotten before the new opening is tried, so a failure cannot leave the old name standing
    // for a file that is no longer the open one.
    m_open2D.clear();
    // Only an existing block file is read.
    if (!m_app.MakeSps2DPath(blockId)) return absent();
    if (!m_app.OpenSps2DDatabase(m_app.m_sps2DPath)) return LineFile::Failed;
    m_open2D = name;
    return LineFile::Open;
}

// The convert flag changes just the progress text; the scan itself writes nothing to the databases
// in either case.
CheckEnd RelationChecks::ScanOctalFfids(bool convert, std::vector<OctalLine>& lines) {
    lines.clear();
    ProgressGuard progress(m_host.createProgress());
    progress->start(convert ? QStringLiteral("Convert octal FFIDs...")
                            : QStringLiteral("Check existence of octal FFIDs..."),
                    0, 0);
    struct ALine {
        std::int64_t rowid;
        QString name;
    };
    // The lines are read into memory first. That finishes the statement on the main database
    // before any SPS file is opened, and gives the count for the second progress start.
    std::vector<ALine> alines;
    m_app.m_sql = QStringLiteral("SELECT rowid, line FROM alines ORDER BY line");
    {
        Statement statement(*m_app.m_mainDb, m_app.m_sql);
        int rc = statement.ok() ? db::SQLITE_ROW : db::SQLITE_MISUSE;
        while (statement.ok() && (rc = statement.step()) == db::SQLITE_ROW)
            alines.push_back({statement.columnInt64(0), statement.columnText(1)});
        // This loop has no early exit, so anything but SQLITE_DONE is an error here; the FFID loop
        // below also accepts SQLITE_ROW because it may break off.
        if (rc != db::SQLITE_DONE) {
            showStatementError(m_app.m_sql, statement.errorText());
            return CheckEnd::Failed;
        }
    }
    progress->start(convert ? QStringLiteral("Convert octal FFIDs...")
                            : QStringLiteral("Check existence of octal FFIDs..."),
                    0, int(alines.size()));
    const QString ffidSql = QStringLiteral("SELECT field_record_number FROM relations WHERE id = ?%1");
    for (const ALine& aline : alines) {
        // Stepped before the line is looked at, so after a Cancel the list holds the lines already
        // finished and not this one.
        if (!progress->step()) return CheckEnd::Cancelled;
        // The values stand in the order of the fields of OctalLine, so a field added or moved
        // there has to be followed here.
        OctalLine line{aline.rowid, aline.name, 0, true, false, QString()};
        // A line is presumed octal until a digit 8 or 9 turns up. One without relations, or whose
        // file was not read, therefore stays in the list.
        bool octal = true;
        const LineFile file = openLineFile(aline.rowid, line.notRead);
        if (file == LineFile::Open) {
            Statement ffids(*m_app.m_sps2DDb, ffidSql.arg(db::spsOwner::OwnLinesOnly(*m_app.m_sps2DDb)));
            if (ffids.ok()) ffids.bind(1, aline.rowid);
            int rc = ffids.ok() ? db::SQLITE_ROW : db::SQLITE_MISUSE;
            while (ffids.ok() && (rc = ffids.step()) == db::SQLITE_ROW) {
                const QString ffid = ffids.columnText(0);
                if (ffid.isEmpty()) continue;
                // One 8 or 9 settles that the line is decimal. With FFIDs 106, 107, 108 the loop
                // stops at the third row, ffids stands at 2, and the line is not added to the
                // list.
                if (ffid.contains(QLatin1Char('8')) || ffid.contains(QLatin1Char('9'))) {
                    octal = false;
                    break;
                }
                ++line.ffids;
                std::int64_t value = 0;
                // An FFID of blanks alone has been counted in ffids, but it is not put to
                // OctalFfidValue and so does not make the line unconvertible.
                if (!ffid.trimmed().isEmpty() && !acquisition::OctalFfidValue(ffid, value))
                    line.convertible = false;
            }
            if (rc != db::SQLITE_ROW && rc != db::SQLITE_DONE) {
                showStatementError(ffidSql, ffids.errorText());
                return CheckEnd::Failed;
            }
            // The record is looked up just for lines with FFIDs, so a line with ffids at 0 is
            // never marked as converted before.
            if (octal && line.ffids > 0) {
                const platform::Result<bool> before =
                    acquisition::LineConvertedBefore(*m_app.m_sps2DDb, aline.rowid);
                if (!before) {
                    m_host.showError(before.message());
                    return CheckEnd::Failed;
                }
                line.convertedBefore = *before;
            }
        } else if (file == LineFile::Failed) {
            return CheckEnd::Failed;
        }
        // A line not read is kept to be named as such.
        if (octal) lines.push_back(line);
    }
    return CheckEnd::Completed;
}

void RelationChecks::writeNotRead(controls::ReportFile& report, const std::vector<OctalLine>& lines) {
    // One heading for each reason, in the order the walk met them, with the names of its lines.
    QStringList reasons;
    for (const OctalLine& line : lines)
        if (!line.notRead.isEmpty() && !reasons.contains(line.notRead)) reasons.append(line.notRead);
    for (const QString& why : reasons) {
        // The line ends are taken out of a copy, because the unchanged text is still needed below
        // to match the lines that carry it.
        QString said = why;
        said.replace(QLatin1Char('\n'), QLatin1Char(' '));
        report.write(formatText("\nNot checked, their SPS file was not read: %1\n", {said}));
        for (const OctalLine& line : lines)
            if (line.notRead == why) report.write(line.name + QLatin1Char('\n'));
    }
}

void RelationChecks::WriteOctalList(controls::ReportFile& report, const std::vector<OctalLine>& lines) {
    report.write(u"The following lines have octal FFIDs:\n\n");
    // Lines without FFIDs and lines that cannot be converted are written too, so the list can be
    // longer than ConvertibleCount says.
    for (const OctalLine& line : lines)
        if (!line.convertedBefore && line.notRead.isEmpty()) report.write(line.name + QLatin1Char('\n'));
    writeNotRead(report, lines);
}

// Expects the findings of ScanOctalFfids and takes each line through the first branch that fits.
// The order matters: a line not read also has ffids at 0, so testing that first keeps it from
// being listed as a line without FFIDs.
CheckEnd RelationChecks::ConvertOctalFfids(controls::ReportFile& report,
                                           const std::vector<OctalLine>& lines) {
    report.write(u"The octal FFIDs of the following lines are converted to decimal:\n\n");
    ProgressGuard progress(m_host.createProgress());
    progress->start(QStringLiteral("Convert octal FFIDs..."), 0, int(lines.size()));
    const QString before = QStringLiteral("%1 was converted before: left as it is\n");
    const QString notConverted = QStringLiteral("%1 not converted\n");
    for (const OctalLine& line : lines) {
        if (!line.notRead.isEmpty()) {
            // Named after the list: nothing of the line was read, nor is anything converted.
        } else if (line.convertedBefore) {
            report.write(before.arg(line.name));
        } else if (line.ffids > 0 && !line.convertible) {
            report.write(notConverted.arg(line.name));
        } else if (line.ffids == 0) {
            // Nothing to convert: listed, as the scan found it.
            report.write(line.name + QLatin1Char('\n'));
        } else {
            QString notRead;
            // The scan has moved the connection on to other files, so the line's own file is
            // sought again. Any result but Open ends the run, NoRelations included, since the scan
            // did count FFIDs for this line.
            if (openLineFile(line.rowid, notRead) != LineFile::Open) {
                if (!notRead.isEmpty()) m_host.showError(formatText("%1: %2", {line.name, notRead}));
                writeNotRead(report, lines);
                return CheckEnd::Failed;
            }
            // The same recorded unit as the acquired-lines window's repair: what either converted, the
            // other leaves alone.
            const platform::Result<acquisition::OctalConversion> conversion = acquisition::ConvertLineFfids(
                *m_app.m_sps2DDb, *m_app.m_mainDb, line.rowid, acquisition::OctalRule::OctalDigitsOnly);
            if (!conversion) {
                m_host.showError(conversion.message());
                return CheckEnd::Failed;
            }
            // The rows may have changed since the scan: the listing says what the conversion did.
            if (conversion->converted)
                report.write(line.name + QLatin1Char('\n'));
            else if (conversion->convertedBefore)
                report.write(before.arg(line.name));
            else if (!conversion->left.isEmpty())
                report.write(formatText("%1 left as it is: %2\n", {line.name, conversion->left}));
            else
                report.write(notConverted.arg(line.name));
        }
        // Stepped after the line's work, so a Cancel takes effect between lines and never inside a
        // conversion. The lines not read are still named before returning.
        if (!progress->step()) {
            writeNotRead(report, lines);
            return CheckEnd::Cancelled;
        }
    }
    writeNotRead(report, lines);
    return CheckEnd::Completed;
}

} // namespace maintenance
