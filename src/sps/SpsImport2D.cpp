#include "sps/SpsImport2D.h"

#include "app/zelmorApp.h"
#include "db/ListedRow.h"
#include "db/ReferenceIds.h"
#include "db/SpsBlocks.h"
#include "db/SpsUnit.h"
#include "db/SqliteDB.h"
#include "db/Statement.h"
#include "lines/NewLineRowid.h"
#include "platform/Progress.h"
#include "sps/CleanTextFile.h"
#include "sps/SpsCheck.h"
#include "sps/SpsImporter.h"
#include "sps/SpsLayout.h"
#include "sps/SpsTriple.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include <array>

namespace sps {

namespace {

const QString kInsert = QStringLiteral("insert");
const QString kReplace = QStringLiteral("replace");
const QString kUpdate = QStringLiteral("update");
const QString kNothing = QStringLiteral("nothing");

// The rowids a query gives, or "statement\nerror".
platform::Result<QStringList> rowids(CSqliteDB& db, const QString& sql,
                                     std::initializer_list<db::SqlValue> values) {
    Statement query(db, sql);
    if (query.ok()) query.bindAll(values);
    QStringList ids;
    int rc = query.ok() ? query.step() : 1;
    while (rc == db::SQLITE_ROW) {
        ids.append(query.columnText(0));
        rc = query.step();
    }
    if (rc != db::SQLITE_DONE)
        return platform::Result<QStringList>::failure(QStringLiteral("%1\n%2").arg(sql, query.errorText()));
    return ids;
}

// Runs one statement; false with "statement\nerror".
bool execute(CSqliteDB& db, const QString& sql, std::initializer_list<db::SqlValue> values,
             QString& message) {
    Statement statement(db, sql);
    if (statement.ok()) statement.bindAll(values);
    if (statement.ok() && statement.exec() == 0) return true;
    message = QStringLiteral("%1\n%2").arg(sql, statement.errorText());
    return false;
}

// The acquired lines of a name in the chosen country.
platform::Result<QStringList> acquiredIds(CSqliteDB& db, const QString& line, const QString& countryId) {
    return rowids(db, QStringLiteral("SELECT rowid FROM alines WHERE line=? AND country_id=?"), {line, countryId});
}

} // namespace

// The lines of a run are committed in groups rather than one by one, since each commit of the two files
// waits for the disk several times: one unit over the main database and the SPS block file in use, committed
// when the run moves on to another block file, when the group has been open for a while, and when the run
// ends, whatever the end. Each line is a savepoint inside it, undone alone when it fails, so that a kill, a
// full disk or a failure leaves every line whole or as it was.
struct SpsImport2D::Run {
    explicit Run(CSqliteDB& mainDb) : unit(mainDb) {}
    db::SpsUnit unit;
    // Since when the open group runs, and the rows it holds with the lists as they were before it.
    QElapsedTimer opened;
    std::vector<Row*> pending;
    std::array<QStringList, 4> listsBefore;
};

SpsImport2D::SpsImport2D(CzelmorApp& app) : m_app(app) {}

const QStringList& SpsImport2D::versionTexts() {
    static const QStringList texts = {QStringLiteral("?"), QStringLiteral("1.0"), QStringLiteral("2.1")};
    return texts;
}

int SpsImport2D::VersionIndex(const QString& text) {
    const int index = int(versionTexts().indexOf(text));
    return index < 0 ? 3 : index;
}

platform::Result<SpsImport2D::ProjectIds> SpsImport2D::projectIds(const QString& projectId) const {
    const QString sql =
        QStringLiteral("SELECT country_id,client_id,projection_id FROM projects WHERE rowid=?");
    Statement query(*m_app.m_mainDb, sql);
    if (query.ok()) query.bind(1, projectId);
    const int rc = query.ok() ? query.step() : 1;
    ProjectIds ids;
    if (rc == db::SQLITE_ROW) {
        ids.countryId = query.columnText(0);
        ids.clientId = query.columnText(1);
        ids.projectionId = query.columnText(2);
    } else if (rc != db::SQLITE_DONE) {
        return platform::Result<ProjectIds>::failure(QStringLiteral("%1\n%2").arg(sql, query.errorText()));
    }
    return ids;
}

QString SpsImport2D::pathOf(int row, int column) const {
    return QDir(m_folder).filePath(m_rows[std::size_t(row)].cell(column));
}

platform::Status SpsImport2D::BuildSpsFileTriples(const QStringList& receiverPaths) {
    m_rows.clear();
    for (const QString& path : receiverPaths) {
        const QFileInfo info(path);
        m_folder = info.absolutePath();
        const QString name = info.completeBaseName();
        const QString extension = info.suffix();
        // A file without an extension keeps its own name; its companions cannot be told apart from it.
        const auto fileName = [&](const QString& ext) {
            return ext.isEmpty() && extension.isEmpty() ? name + QLatin1Char('.')
                                                        : name + QLatin1Char('.') + ext;
        };
        Row row;
        row.cells[COL_RECEIVER] = info.fileName();
        row.cells[COL_LINE] = name;
        const QString sExtension = SwapSpsExtensionLetter(extension, 'R', 'S');
        row.cells[COL_SOURCE] = fileName(sExtension);
        const QDir folder(m_folder);
        if (!QFileInfo::exists(folder.filePath(row.cells[COL_SOURCE]))) {
            row.cells[COL_STATUS] = QStringLiteral("source file does not exist!");
            m_rows.push_back(std::move(row));
            continue;
        }
        const QString xExtension = SwapSpsExtensionLetter(sExtension, 'S', 'X');
        row.cells[COL_RELATION] = fileName(xExtension);
        if (!QFileInfo::exists(folder.filePath(row.cells[COL_RELATION]))) {
            row.cells[COL_STATUS] = QStringLiteral("relation file does not exist!");
            m_rows.push_back(std::move(row));
            continue;
        }
        row.complete = true;
        const SpsTriplePaths paths{folder.filePath(row.cells[COL_RECEIVER]),
                                   folder.filePath(row.cells[COL_SOURCE]),
                                   folder.filePath(row.cells[COL_RELATION])};
        const std::pair<QString, char> files[] = {
            {paths.receiver, 'R'}, {paths.source, 'S'}, {paths.relation, 'X'}};
        for (const auto& [file, letter] : files) {
            const SpsTripleClean clean = CleanSpsTripleFile(file, letter);
            if (clean.result == CLEAN_FAILED) {
                m_rows.push_back(std::move(row));
                return platform::Status::failure(clean.message);
            }
            if (!clean.text.isEmpty()) row.cells[COL_CLEAN] = clean.text;
        }
        row.cells[COL_VERSION] = spsVersionText(DetectSpsTripleLayout(paths));
        m_rows.push_back(std::move(row));
    }
    return {};
}

platform::Status SpsImport2D::CheckSpsFiles(QStringList* findings) {
    CSpsCheck check;
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        Row& row = m_rows[i];
        // Rows without their companions were told at listing and stay unticked.
        if (!row.complete) continue;
        const int layout = VersionIndex(row.cells[COL_VERSION]);
        if (layout != SPS_VERSION_OLD && layout != SPS_VERSION_REV21) continue;
        for (const int column :
             {int(COL_CHECK), int(COL_STATUS), int(COL_SPS_ACTION), int(COL_PROC_ACTION), int(COL_SPS_IN_DB)})
            row.cells[std::size_t(column)].clear();
        row.refusal.clear();
        row.faultLine = {};
        QString message;
        QString line;
        const int row_ = int(i);
        if (check.CheckFiles(pathOf(row_, COL_RECEIVER), pathOf(row_, COL_SOURCE), pathOf(row_, COL_RELATION),
                             layout, message, line) == 1) {
            row.cells[COL_CHECK] = QStringLiteral("OK");
            row.ticked = true;
        } else {
            row.cells[COL_CHECK] = message;
            row.refusal = message;
            row.faultLine = check.m_faultLine;
            row.cells[COL_STATUS] = line;
            row.cells[COL_SPS_ACTION] = kNothing;
            row.ticked = false;
            if (findings)
                findings->append(QStringLiteral("%1 %2 %3\n%4\n%5\n\n")
                                     .arg(row.cells[COL_RECEIVER], row.cells[COL_SOURCE],
                                          row.cells[COL_RELATION], message, line));
        }
    }

    CSqliteDB& db = *m_app.m_mainDb;
    m_checkedAt = db::MarkListing(db);
    for (Row& row : m_rows) {
        if (row.cells[COL_CLEAN].startsWith(QStringLiteral("tab"))) {
            row.ticked = false;
            if (row.refusal.isEmpty()) row.refusal = row.cells[COL_CLEAN];
        }
        if (!row.ticked) continue;
        const QString& line = row.cells[COL_LINE];
        const auto acquired = acquiredIds(db, line, m_countryId);
        if (!acquired) return platform::Status::failure(acquired.message());
        const qsizetype found = acquired->size();
        row.cells[COL_SPS_IN_DB] = QString::number(found);
        row.cells[COL_SPS_ACTION] = found == 0 ? kInsert : found == 1 ? kReplace : kNothing;
        row.ticked = found <= 1;
        if (m_spsOnly) continue;
        const auto processed = processedIds(line);
        if (!processed) return platform::Status::failure(processed.message());
        const qsizetype lines = processed->size();
        row.cells[COL_PROC_IN_DB] = QString::number(lines);
        // The one processed line of that name is linked to the acquired line; several are left alone.
        row.cells[COL_PROC_ACTION] = lines == 0 ? kInsert : lines == 1 ? kUpdate : kNothing;
        row.cells[COL_LINE_ID] = lines == 1 ? processed->front() : QString();
        if (lines > 1) row.ticked = false;
    }
    return {};
}

platform::Result<QStringList> SpsImport2D::processedIds(const QString& line) const {
    CSqliteDB& db = *m_app.m_mainDb;
    // A line without project holds the empty text or nothing in project_id.
    return m_projectId.isEmpty()
               ? rowids(db,
                        QStringLiteral("SELECT rowid FROM lines WHERE line=? AND (project_id IS NULL OR "
                                       "project_id='') AND country_id=? AND client_id=?"),
                        {line, m_countryId, m_clientId})
               : rowids(db,
                        QStringLiteral("SELECT rowid FROM lines WHERE line=? AND project_id=? AND country_id=? "
                                       "AND client_id=?"),
                        {line, m_projectId, m_countryId, m_clientId});
}

platform::Result<QString> SpsImport2D::changedSinceCheck(const Row& row, const QString& alineId,
                                                         bool inserted) const {
    const QString& line = row.cells[COL_LINE];
    const platform::Result<QStringList> acquired = acquiredIds(*m_app.m_mainDb, line, m_countryId);
    if (!acquired) return platform::Result<QString>::failure(acquired.message());
    // Another program is named only where another connection wrote the main database since the check.
    const auto said = [this](const QString& byOther, const QString& byNobody) {
        return db::SaidSince(*m_app.m_mainDb, m_checkedAt, byOther, byNobody);
    };
    if (inserted && !acquired->isEmpty())
        return said(QStringLiteral("Another program stored line %1 since the check: it is not stored twice. "
                                   "Check the files again to replace it."),
                    QStringLiteral(
                        "Line %1 was stored since the check: it is not stored twice. Check the files "
                        "again to replace it."))
            .arg(line);
    if (!inserted && acquired->isEmpty()) return QStringLiteral("The line is no longer in the database.");
    if (!inserted && *acquired != QStringList{alineId})
        return said(QStringLiteral("Another program changed line %1 since the check. Check the files again."),
                    QStringLiteral("Line %1 changed since the check. Check the files again."))
            .arg(line);
    if (m_spsOnly) return QString();
    const QString procAction = row.cells[COL_PROC_ACTION];
    if (procAction != kInsert && procAction != kUpdate) return QString();
    const platform::Result<QStringList> processed = processedIds(line);
    if (!processed) return platform::Result<QString>::failure(processed.message());
    if (procAction == kInsert && !processed->isEmpty())
        return said(QStringLiteral(
                        "Another program stored processed line %1 since the check: it is not stored "
                        "twice. Check the files again."),
                    QStringLiteral(
                        "Processed line %1 was stored since the check: it is not stored twice. Check "
                        "the files again."))
            .arg(line);
    if (procAction == kUpdate && *processed != QStringList{row.cells[COL_LINE_ID]})
        return said(QStringLiteral(
                        "Another program deleted or changed processed line %1 (%2) since the check: "
                        "the SPS is not loaded. Check the files again."),
                    QStringLiteral(
                        "Processed line %1 (%2) was deleted or changed since the check: the SPS is not "
                        "loaded. Check the files again."))
            .arg(line, row.cells[COL_LINE_ID]);
    return QString();
}

QString SpsImport2D::actionOfCount(const QString& count, bool processed) const {
    // A row the look-up never reached has no count, and so nothing to do.
    bool ok = false;
    const int n = count.toInt(&ok);
    if (!ok) return kNothing;
    if (n == 0) return kInsert;
    if (n == 1) return processed ? kUpdate : kReplace;
    return kNothing;
}

bool SpsImport2D::OnRowChanged(int index, bool ticked) {
    if (index < 0 || index >= rowCount()) return false;
    Row& row = m_rows[std::size_t(index)];
    const bool usable = row.complete && row.cells[COL_CHECK] == QLatin1String("OK") &&
                        !row.cells[COL_CLEAN].startsWith(QStringLiteral("tab"));
    row.ticked = usable && ticked;
    if (!row.ticked) {
        row.cells[COL_SPS_ACTION] = kNothing;
        if (!m_spsOnly) row.cells[COL_PROC_ACTION] = kNothing;
        return false;
    }
    row.cells[COL_SPS_ACTION] = actionOfCount(row.cells[COL_SPS_IN_DB], false);
    if (!m_spsOnly) row.cells[COL_PROC_ACTION] = actionOfCount(row.cells[COL_PROC_IN_DB], true);
    return true;
}

bool SpsImport2D::HasWork() const {
    for (const Row& row : m_rows)
        if (row.cells[COL_SPS_ACTION] == kInsert || row.cells[COL_SPS_ACTION] == kReplace) return true;
    return false;
}

void SpsImport2D::SetVersion(int index, const QString& text) {
    if (index < 0 || index >= rowCount()) return;
    m_rows[std::size_t(index)].cells[COL_VERSION] = text;
    m_rows[std::size_t(index)].cells[COL_CHECK].clear();
    m_rows[std::size_t(index)].refusal.clear();
    m_rows[std::size_t(index)].faultLine = {};
}

SpsImport2D::RunResult
SpsImport2D::InsertSpsFiles(platform::Progress& run,
                            const std::function<std::unique_ptr<platform::Progress>()>& engineProgress) {
    RunResult result;
    Run batch(*m_app.m_mainDb);
    // Whatever the end, the lines handled until then are committed.
    const auto finish = [&] {
        QString message;
        if (!commitGroup(batch, message)) {
            if (result.end == RunEnd::Aborted)
                result.message += QStringLiteral("\n\n") + message;
            else
                result.message = message;
            result.end = RunEnd::Aborted;
        }
        run.finish();
        return result;
    };
    // The picked lines the check refused are not loaded; the closing box says so, with why.
    for (const Row& row : m_rows)
        if (!row.refusal.isEmpty()) result.failures.refused(row.cells[COL_LINE], row.refusal);
    int picked = 0;
    for (const Row& row : m_rows)
        picked += row.ticked ? 1 : 0;
    result.failures.setPicked(picked);
    run.start(QStringLiteral("Processing SPS file.."), 0, rowCount());
    for (Row& row : m_rows) {
        if (!run.step() || run.cancelled()) {
            result.cancelled = true;
            result.failures.cancelled();
            break;
        }
        if (!row.ticked) continue;
        std::unique_ptr<platform::Progress> engine = engineProgress ? engineProgress() : nullptr;
        platform::NullProgress none;
        bool cancelled = false;
        if (!processRow(row, batch, engine ? *engine : none, result.message, cancelled)) {
            result.end = RunEnd::Aborted;
            return finish();
        }
        if (cancelled)
            result.failures.stoppedByCancel(row.cells[COL_LINE]);
        else if (row.cells[COL_STATUS] == QLatin1String("failed"))
            result.failures.failed(row.cells[COL_LINE], row.cells[COL_CHECK]);
        else if (row.cells[COL_STATUS] == QLatin1String("OK"))
            result.failures.loaded();
        else
            result.failures.skipped();
        // The counts of a handled row are out of date: it runs again only after a new check, so a
        // second Process cannot insert the same line twice.
        row.ticked = false;
        row.cells[COL_SPS_IN_DB].clear();
        row.cells[COL_PROC_IN_DB].clear();
        row.cells[COL_SPS_ACTION] = kNothing;
        if (!m_spsOnly) row.cells[COL_PROC_ACTION] = kNothing;
        if (cancelled) {
            result.cancelled = true;
            break;
        }
        if (batch.unit.ok() && batch.opened.elapsed() >= kGroupMilliseconds &&
            !commitGroup(batch, result.message)) {
            result.end = RunEnd::Aborted;
            return finish();
        }
    }
    return finish();
}

std::array<QStringList*, 4> SpsImport2D::runLists() {
    return {&m_insertedAlineIds, &m_replacedAlineIds, &m_insertedLineIds, &m_unlinkedLineIds};
}

bool SpsImport2D::commitGroup(Run& run, QString& message) {
    if (!run.unit.ok()) return true;
    const platform::Status committed = run.unit.commit();
    if (!committed) {
        // The group's lines are as they were before it: so are the lists, and their rows say so.
        const std::array<QStringList*, 4> lists = runLists();
        for (std::size_t i = 0; i < lists.size(); ++i)
            *lists[i] = run.listsBefore[i];
        for (Row* row : run.pending)
            row->cells[COL_STATUS] = QStringLiteral("failed");
        message = committed.message();
    }
    run.pending.clear();
    return committed.ok();
}

bool SpsImport2D::holdsBlockOf(const Run& run, const QString& alineId) const {
    if (!run.unit.ok()) return false;
    // The united file holds every line.
    if (m_app.m_separated == 0) return true;
    // Every block file lies in one folder; a networked connection names it without the folder.
    const platform::Result<int> id = db::ParseSpsId(alineId);
    return id && QFileInfo(run.unit.file()).fileName() == db::SpsBlockFileName(db::SpsKind::TwoD, *id);
}

bool SpsImport2D::enterBlockOf(Run& run, const QString& alineId, QString& message) {
    if (holdsBlockOf(run, alineId)) return true;
    if (!commitGroup(run, message)) return false;
    // The switch opens the block file (making it when new) and checks its tables. A file that cannot be
    // opened or converted ends the run: every line after it would fail the same way.
    const platform::Status switched = m_app.TrySwitchSps2DDatabase(alineId, db::SpsOpening::Create);
    const CSqliteDB& sps = *m_app.m_sps2DDb;
    if (!switched || !sps.IsOpen()) {
        message =
            switched ? QStringLiteral("%1\nDatabase not connected").arg(sps.m_fileName) : switched.message();
        return false;
    }
    if (!run.unit.attach(sps.m_fileName) || !run.unit.begin()) {
        message = run.unit.errorText();
        // Another program's write outlasted the wait: this line fails, naming the file; the lines after it
        // are tried (the other program may have let go, or they lie in another block file).
        const CSqliteDB& main = *m_app.m_mainDb;
        m_lockRefused = main.IsOpen() && main.Api() && main.Api()->errcode &&
                        (main.Api()->errcode(main.m_db) & 0xff) == db::SQLITE_BUSY;
        return false;
    }
    run.opened.start();
    const std::array<QStringList*, 4> lists = runLists();
    for (std::size_t i = 0; i < lists.size(); ++i)
        run.listsBefore[i] = *lists[i];
    return true;
}

bool SpsImport2D::processRow(Row& row, Run& run, platform::Progress& engineProgress, QString& message,
                             bool& cancelled) {
    const QString action = row.cells[COL_SPS_ACTION];
    if (action != kInsert && action != kReplace) {
        row.cells[COL_STATUS] = QStringLiteral("skipped");
        return true;
    }
    CSqliteDB& db = *m_app.m_mainDb;
    const QString& line = row.cells[COL_LINE];
    const bool inserted = action == kInsert;
    // A new line's block is known from its id: one above every acquired line and every id stored rows
    // refer to (the processed lines of a deleted one).
    platform::Result<QStringList> found = QStringList();
    if (inserted) {
        const platform::Result<std::int64_t> next = db::IdAboveReferences(db, QStringLiteral("alines"));
        found = next ? platform::Result<QStringList>(QStringList{QString::number(next.value())})
                     : platform::Result<QStringList>::failure(next.message());
    } else {
        found = acquiredIds(db, line, m_countryId);
    }
    if (!found) {
        message = found.message();
        return false;
    }
    // The line went since the check: nothing to load into.
    if (found->isEmpty()) {
        row.cells[COL_STATUS] = QStringLiteral("failed");
        row.cells[COL_CHECK] = QStringLiteral("The line is no longer in the database.");
        return true;
    }
    QString alineId = found->front();
    // An insert that got an id of another block than expected is undone and made again in that block.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (!enterBlockOf(run, alineId, message)) {
            row.cells[COL_STATUS] = QStringLiteral("failed");
            if (m_lockRefused) {
                m_lockRefused = false;
                row.cells[COL_CHECK] = message;
                message.clear();
                return true;
            }
            message += QStringLiteral("\n\nThe import stopped at line %1: it and the lines after it were not "
                                      "imported.")
                           .arg(line);
            return false;
        }
        if (!run.unit.ok()) {
            row.cells[COL_STATUS] = QStringLiteral("failed");
            row.cells[COL_CHECK] = QStringLiteral("Its SPS database is not open.");
            return true;
        }
        db::Savepoint item(db, QStringLiteral("spsline"));
        if (!item.ok()) {
            message = item.errorText();
            return false;
        }
        // What the check found is looked up again under the unit's lock: another program may have stored,
        // changed or deleted the line or its processed line since.
        const platform::Result<QString> changed = changedSinceCheck(row, alineId, inserted);
        if (!changed) {
            message = changed.message();
            return false;
        }
        if (!changed->isEmpty()) {
            item.rollback();
            row.cells[COL_STATUS] = QStringLiteral("failed");
            row.cells[COL_CHECK] = *changed;
            return true;
        }
        if (inserted) {
            const platform::Result<std::int64_t> next = db::IdAboveReferences(db, QStringLiteral("alines"));
            if (!next) {
                message = next.message();
                return false;
            }
            if (!execute(
                    db,
                    QStringLiteral(
                        "INSERT INTO alines ( rowid, line, country_id,contractor_id,projection_id) VALUES "
                        "(?,?,?,?,?)"),
                    {next.value(), line, m_countryId, m_contractorId, m_projectionId}, message))
                return false;
            alineId = QString::number(db.LastInsertRowid());
            if (!holdsBlockOf(run, alineId)) continue;
        }
        return loadLine(row, run, item, alineId, inserted, engineProgress, message, cancelled);
    }
    message =
        QStringLiteral("INSERT INTO alines\nThe new line %1 could not be placed in its SPS block.").arg(line);
    return false;
}

bool SpsImport2D::loadLine(Row& row, Run& run, db::Savepoint& item, const QString& alineId, bool inserted,
                           platform::Progress& engineProgress, QString& message, bool& cancelled) {
    CSqliteDB& db = *m_app.m_mainDb;
    const QString& line = row.cells[COL_LINE];
    CSpsImporter importer(m_app);
    importer.m_dimension = QStringLiteral("2D");
    importer.m_receiverFile = pathOf(int(&row - m_rows.data()), COL_RECEIVER);
    importer.m_sourceFile = pathOf(int(&row - m_rows.data()), COL_SOURCE);
    importer.m_relationFile = pathOf(int(&row - m_rows.data()), COL_RELATION);
    importer.m_aprojectId = QStringLiteral("0");
    importer.m_lineId = alineId;
    importer.m_spsVersion = VersionIndex(row.cells[COL_VERSION]);
    importer.m_unit = &run.unit;
    importer.m_askReplace = m_askReplace;
    const CSpsImporter::Outcome outcome = importer.InsertFiles(engineProgress);
    if (outcome != CSpsImporter::Outcome::Loaded) {
        cancelled = outcome == CSpsImporter::Outcome::Cancelled;
        item.rollback();
        // After a full disk or an I/O error the engine may have given the whole group up: the run stops
        // with the cause.
        if (run.unit.lost()) {
            message = importer.m_message;
            return false;
        }
        // The savepoint took the line's insert, rows and figures back: the line is as it was. The row
        // shows why; a Cancel is no failure.
        if (cancelled) {
            row.cells[COL_STATUS] = QStringLiteral("cancelled");
            return true;
        }
        if (outcome == CSpsImporter::Outcome::Kept) {
            row.cells[COL_STATUS] = QStringLiteral("kept");
            row.cells[COL_CHECK] = importer.m_message;
            return true;
        }
        row.cells[COL_STATUS] = QStringLiteral("failed");
        row.cells[COL_CHECK] = importer.m_message;
        row.faultLine = importer.m_faultLine;
        return true;
    }
    QString processedLine;
    bool linked = false;
    if (!m_spsOnly) {
        const std::int64_t aline = alineId.toLongLong();
        const QString procAction = row.cells[COL_PROC_ACTION];
        if (procAction == kInsert) {
            // A new line never takes an id that stored coordinates or regional-line links still refer to.
            const platform::Result<std::int64_t> rowid = lines::newLineRowid(db);
            if (!rowid) {
                message = rowid.message();
                return false;
            }
            if (!execute(db,
                         QStringLiteral("INSERT INTO lines (line,country_id,client_id,projection_id,aline_id,"
                                        "project_id,numberofrecords,mingfp,maxgfp,gfpgap,rowid) VALUES "
                                        "(?,?,?,?,?,?,?,?,?,?,?)"),
                         {line, m_countryId, m_clientId, m_projectionId, aline, m_projectId,
                          std::int64_t(importer.m_numberOfRecords), importer.m_minReceiverPoint,
                          importer.m_maxReceiverPoint, std::int64_t(importer.m_receiverGap), *rowid},
                         message))
                return false;
            processedLine = QString::number(*rowid);
        } else if (procAction == kUpdate && !row.cells[COL_LINE_ID].isEmpty()) {
            if (!execute(db,
                         QStringLiteral("UPDATE lines SET aline_id=?,numberofrecords=?,mingfp=?,maxgfp=?,"
                                        "gfpgap=? WHERE rowid=?"),
                         {aline, std::int64_t(importer.m_numberOfRecords), importer.m_minReceiverPoint,
                          importer.m_maxReceiverPoint, std::int64_t(importer.m_receiverGap),
                          row.cells[COL_LINE_ID]},
                         message))
                return false;
            // Looked up again inside this savepoint, so it is there; a link that reached no line is no OK.
            if (db.Changes() == 0) {
                item.rollback();
                row.cells[COL_STATUS] = QStringLiteral("failed");
                row.cells[COL_CHECK] =
                    QStringLiteral("The processed line %1 is no longer in the database.").arg(row.cells[COL_LINE_ID]);
                return true;
            }
            linked = true;
        }
    }
    if (const platform::Status released = item.release(); !released) {
        message = released.message();
        return false;
    }
    // The lists follow the database: only a line that is in them now is named.
    if (inserted)
        m_insertedAlineIds.append(alineId);
    else
        m_replacedAlineIds.append(alineId);
    if (!processedLine.isEmpty()) m_insertedLineIds.append(processedLine);
    if (linked) m_unlinkedLineIds.append(row.cells[COL_LINE_ID]);
    run.pending.push_back(&row);
    row.cells[COL_STATUS] = QStringLiteral("OK");
    return true;
}

} // namespace sps
