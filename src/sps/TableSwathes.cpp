/*
 * Runs the modal window that lists 3D swathes and lets the user edit, delete, check, recount,
 * export, list or display them. The menu commands are bound to handlers in the constructor, and
 * the handlers take their keys from the cells of the selected rows, chiefly the swath's rowid and
 * its project id. With those keys they work on the main database and on the SPS file of the
 * project, then bring the grid cells in line with the result. Checking and updating share one
 * loop, CheckNaturalia, which differs only in whether the counted figures are stored. Displaying
 * hands the swathes to the map through its request lists and closes the window.
 */
#include "sps/TableSwathes.h"

#include "app/EditorRequests.h"
#include "app/MissingSpsFiles.h"
#include "app/Numbers.h"
#include "app/View.h"
#include "app/Windows.h"
#include "app/zelmorApp.h"
#include "controls/ListCtrlEx.h"
#include "controls/ListReport.h"
#include "controls/ListSearch.h"
#include "controls/Listing.h"
#include "controls/SearchByList.h"
#include "db/SpsUnit.h"
#include "db/SqliteApi.h"
#include "db/SqliteDB.h"
#include "db/SqliteDBRecordSet.h"
#include "db/Statement.h"
#include "platform/Ui.h"
#include "sps/AcquisitionStatistics.h"
#include "sps/CheckSPSTables.h"
#include "sps/EditSwath.h"
#include "sps/Envelope3D.h"
#include "sps/Registration.h"
#include "sps/SpsDelete.h"
#include "sps/SpsExportRun.h"
#include "sps/SpsHeaderListing.h"
#include "sps/SpsRecordEdits.h"
#include "sps/SwathEdit.h"

#include <QItemSelectionModel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

using platform::ui;
using namespace sps;

namespace {

// Extends the common swathes layout with what belongs to this window. Enter and a double click
// both lead to the editor, Ctrl+Enter to the map, so a change of these command ids must be matched
// in buildMenus and InstallOptionalCommands.
controls::TableSpec tableSpec() {
    controls::TableSpec spec = swathesTableSpec();
    spec.editMenuTitle = QStringLiteral("Edit");
    spec.enterCommand = CTableSwathes::ID_EDIT_SWATH;
    spec.ctrlEnterCommand = CTableSwathes::ID_DISPLAY_SELECTED;
    spec.doubleClickCommand = CTableSwathes::ID_EDIT_SWATH;
    return spec;
}

} // namespace

// The base class gets the finished table spec first, because the menus and buttons touched in the
// body belong to it. The text set on the IDC_SHOW_SELECTED button is only a starting text:
// OnShowNextSelected replaces it with the swath it has reached.
CTableSwathes::CTableSwathes(CzelmorApp& app, QWidget* parent) : CTableWindow(app, tableSpec(), parent) {
    menuBar()->setObjectName(QString::number(IDR_MENU));
    setMinimumSize(430, 314);
    button(IDC_SHOW_SELECTED)->setText(QStringLiteral("Click for selected rows!"));
    button(IDC_SELECT_FROM_TEXTFILE)->setText(QStringLiteral("Select from Text file"));
    buildMenus();
}

// Works in two passes: first the menus and their commands, then a handler for each command id. The
// handlers capture this, so they rely on the window being alive when they run.
void CTableSwathes::buildMenus() {
    QMenu* filter = addMenu(QStringLiteral("Filter"));
    addCommand(filter, ID_FILTER_UNFILTERED, QStringLiteral("Unfiltered"));
    QMenu* edit = addMenu(QStringLiteral("Edit"));
    addCommand(edit, ID_EDIT_DELETE, QStringLiteral("Delete"));
    QMenu* spsMenu = addMenu(QStringLiteral("SPS"));
    addCommand(spsMenu, ID_SPS_RECEIVERS, QStringLiteral("Receiver table"));
    addCommand(spsMenu, ID_SPS_SOURCES, QStringLiteral("Source table"));
    addCommand(spsMenu, ID_SPS_RELATIONS, QStringLiteral("Relation table"));
    addCommand(spsMenu, ID_SPS_HEADER, QStringLiteral("Header"));
    addCommand(spsMenu, ID_SPS_CREATE, QStringLiteral("Create"));
    addCommand(spsMenu, ID_SPS_CHECK, QStringLiteral("Check SPS tables"));
    QMenu* check = addMenu(QStringLiteral("Check selected"));
    addCommand(check, ID_CHECK_NATURALIA, QStringLiteral("Naturalia"));
    QMenu* update = addMenu(QStringLiteral("Update"));
    addCommand(update, ID_UPDATE_ALL, QStringLiteral("All swathes"));
    addCommand(update, ID_UPDATE_SELECTED, QStringLiteral("Selected swathes"));
    QMenu* exportMenu = addMenu(QStringLiteral("Export"));
    addCommand(exportMenu, ID_EXPORT_SELECTED, QStringLiteral("Selected"));
    addCommand(exportMenu, ID_EXPORT_ALL, QStringLiteral("All"));
    addCommand(exportMenu, ID_EXPORT_FROMTEXTFILE, QStringLiteral("From text file"));
    QMenu* display = addMenu(QStringLiteral("Display"));
    addCommand(display, ID_DISPLAY_SELECTED, QStringLiteral("Selected swathes"));
    // No menu is given for this command. It is registered for the Enter key and the double click
    // that tableSpec points at it.
    addCommand(nullptr, ID_EDIT_SWATH, QStringLiteral("Edit swath"));

    setCommandHandler(ID_FILTER_UNFILTERED, [this] { OnFilterUnfiltered(); });
    setCommandHandler(ID_EDIT_DELETE, [this] { OnDelete(); });
    // The three record tables share one handler, which tells them apart by the command id passed
    // on.
    setCommandHandler(ID_SPS_RECEIVERS, [this] { OnSpsTable(ID_SPS_RECEIVERS); });
    setCommandHandler(ID_SPS_SOURCES, [this] { OnSpsTable(ID_SPS_SOURCES); });
    setCommandHandler(ID_SPS_RELATIONS, [this] { OnSpsTable(ID_SPS_RELATIONS); });
    setCommandHandler(ID_SPS_HEADER, [this] { OnSpsHeader(); });
    setCommandHandler(ID_SPS_CREATE, [this] { OnCreateFiles(); });
    setCommandHandler(ID_CHECK_NATURALIA, [this] { OnCheckSelected(); });
    setCommandHandler(ID_UPDATE_ALL, [this] { OnUpdateAll(); });
    setCommandHandler(ID_UPDATE_SELECTED, [this] { OnUpdateSelected(); });
    setCommandHandler(ID_EXPORT_SELECTED, [this] { OnListSelected(); });
    setCommandHandler(ID_EXPORT_ALL, [this] { OnListAll(); });
    setCommandHandler(ID_EXPORT_FROMTEXTFILE, [this] { OnListFromTextFile(); });
    setCommandHandler(ID_EDIT_SWATH, [this] { OnEditSwath(); });
    setCommandHandler(ID_SPS_CHECK, [this] { OnCheckSpsTables(); });
    // The display command was added above without a handler; this call decides whether it gets
    // one.
    InstallOptionalCommands();
}

// Binds the display command according to the map view as it is at this moment. Without a view, or
// with one that cannot load swathes, an empty function is passed instead of a handler.
void CTableSwathes::InstallOptionalCommands() {
    // The map shows swathes only when it has their loader.
    app::View* view = app::Windows::view();
    // The null test has to come first, since the loader question is put to the view itself.
    const bool display = view && view->canLoad(app::ObjectKind::Swathes);
    setCommandHandler(ID_DISPLAY_SELECTED, display ? std::function<void()>([this] { OnDisplaySelected(); })
                                                   : std::function<void()>());
}

// Returns the first row that the list reports as selected, or -1 if there is none. An empty
// message keeps the failure silent, so a caller can treat no selection as an ordinary case;
// callers must test for a negative row before reading cells.
int CTableSwathes::firstSelected(const QString& message) const {
    const std::vector<int> selected = list()->GetSelectedRows();
    if (!selected.empty()) return selected.front();
    if (!message.isEmpty()) ui().messageBox(message);
    return -1;
}

// Edit and delete ---------------------------------------------------------------------------------

void CTableSwathes::OnEditSwath() {
    // The empty message is deliberate: having nothing selected is no error here, it opens the
    // editor without a swath.
    const int row = firstSelected(QString());
    if (row < 0) {
        // Without a selected swath the editor shows nothing to write.
        CEditSwath dlg(this);
        dlg.OnInitDialog();
        ui().runModal(dlg);
        return;
    }
    // The editor reports how it ended. Deleted reloads the whole list, Done rewrites the two cells
    // that can differ, and any other end leaves the grid as it is.
    const SwathEdit edit =
        EditSwathRow(*m_app.m_mainDb, this, list()->GetCellText(row, SW_PROJECT),
                     list()->GetCellText(row, SW_ROWID).toLongLong(), list()->GetCellText(row, SW_SWATH));
    if (edit.end == SwathEdit::End::Deleted) {
        // As the message says, the list is refreshed: it shows what is stored.
        ListAgain();
        return;
    }
    if (edit.end != SwathEdit::End::Done) return;
    // The row shows what the file holds, written or not.
    setListedCell(row, SW_SWATH, edit.swath);
    setListedCell(row, SW_COMMENT, edit.comment);
}

// Deletes one swath, the first selected, even when several rows are selected. The refusals come
// first, then the question to the user, then the deletion in the database, and the grid row goes
// last, so a stop at any step before that leaves the row listed.
void CTableSwathes::OnDelete() {
    const int row = firstSelected(QStringLiteral("No swath is selected!"));
    if (row < 0) return;
    // The cells are copied now and the row number is not used again below: the deletion and the
    // removal from the grid both go by rowid.
    const QString rowid = list()->GetCellText(row, SW_ROWID);
    const QString aprojectId = list()->GetCellText(row, SW_APROJECT_ID);
    const QString project = list()->GetCellText(row, SW_PROJECT);
    const QString swath = list()->GetCellText(row, SW_SWATH);
    // Users without the root flag are turned away before any file is looked for or any question
    // asked.
    if (m_app.m_isRoot == 0) {
        ui().messageBox(QStringLiteral("%1\n%2").arg(
            QStringLiteral("It is not adviced to delete SPS files. it can be deleted only by root."),
            QStringLiteral("If it is wrong, you can replace it with the corrected SPS files.")));
        return;
    }
    // The swath's receivers and sources live in its SPS file: without the file nothing can go with them, and
    // the envelope would be renewed from no receiver at all.
    if (const QString file = m_app.MissingSpsFile(db::SpsKind::ThreeD, aprojectId); !file.isEmpty()) {
        ui().messageBox(
            app::NothingDeleted(app::MissingSpsFileEntry(QStringLiteral("%1-%2").arg(project, swath), file)));
        return;
    }
    // A project that never had SPS imported has no file to delete rows from: the swath row goes alone,
    // and no file is made.
    const bool neverMade = m_app.SpsFileNeverMade(db::SpsKind::ThreeD, aprojectId);
    // Asked only after the refusals above, so nobody confirms a deletion that would then be turned
    // down. Any answer other than Yes ends the command with nothing changed.
    if (ui().messageBox(QStringLiteral("Do you really want to delete swath %1-%2?").arg(project, swath),
                        QString(), platform::MB_YESNO) != platform::IDYES)
        return;

    // The SPS rows and the swath row, which a later swath could otherwise inherit them through, go together.
    const platform::Result<QString> spsFile = app::SpsFileToDeleteFrom(
        m_app, db::SpsKind::ThreeD, aprojectId, QStringLiteral("%1-%2").arg(project, swath), neverMade);
    if (!spsFile) {
        ui().messageBox(spsFile.message());
        return;
    }
    // The project's envelope was computed from the receivers deleted here: it is renewed from those left
    // in the same unit, so that it never outlines a swath that is gone.
    EnvelopeRenewal renewal;
    // Passed to DeleteWithSpsRows as its last step. It returns an empty text for success and the
    // error text otherwise, and leaves its result in renewal for the message at the end; renewal
    // is captured by reference and must outlive the call.
    const auto renewEnvelope = [&](CSqliteDB& mainDb) {
        const platform::Result<EnvelopeRenewal> renewed =
            RenewEnvelope(mainDb, aprojectId.toLongLong(), db::SpsUnit::schema());
        if (!renewed) return renewed.message();
        renewal = *renewed;
        return QString();
    };
    // Filled through the pointer given as the last argument below. It carries a text for the user
    // in the case where the call succeeds and yet the swath stays.
    QString kept;
    // The request holds the condition for the SPS rows with its two values, the statements for the
    // main database with the one value they bind, and the envelope step. For project id 5 and
    // swath rowid 12 the condition reads aproject_id = 5 AND id = 12, and both DELETE statements
    // are given 12. The order of the values must follow the order of the question marks.
    const platform::Status deleted =
        DeleteWithSpsRows(*m_app.m_mainDb, *spsFile,
                          {QStringLiteral("aproject_id = ? AND id = ?"),
                           {spsKeyValue(aprojectId), spsKeyValue(rowid)},
                           {QStringLiteral("DELETE FROM swathes WHERE rowid = ?"),
                            QStringLiteral("DELETE FROM link3Dpps WHERE swath_id = ?")},
                           {spsKeyValue(rowid)},
                           renewEnvelope},
                          [this](const QString& question) {
            return ui().messageBox(question, windowTitle(), platform::MB_YESNO | platform::MB_ICONQUESTION) ==
                   platform::IDYES;
        },
                          &kept);
    if (!deleted) {
        ui().messageBox(deleted.message());
        return;
    }
    // A successful status alone does not mean that the swath is gone. With a text in kept it is
    // shown as information, and the row stays in the grid.
    if (!kept.isEmpty()) {
        ui().messageBox(kept, windowTitle(), platform::MB_OK | platform::MB_ICONINFORMATION);
        return;
    }
    // Reached only when the deletion succeeded and nothing was kept, so the grid does not lose a
    // row that the database still has.
    RemoveRow(rowid);
    // Both conditions are needed: zero vertices tell of a deleted envelope only if the renewal was
    // stored. In other cases the envelope is not mentioned.
    if (renewal.stored && renewal.vertices == 0)
        ui().messageBox(
            QStringLiteral(
                "Project %1 has no receiver line left with a point not coded KL: its envelope is deleted.")
                .arg(project));
}

// SPS ---------------------------------------------------------------------------------------------

void CTableSwathes::OnSpsTable(int command) {
    // Opens the record table for the first selected swath only.
    const int row = firstSelected(QStringLiteral("No selected line!"));
    if (row < 0) return;
    app::SpsRecordTableFields fields;
    // The command sets two fields independently. Sources give PointRecords with the table sources,
    // receivers give PointRecords with receivers, and relations are told apart by the kind, while
    // the table field holds receivers for them too.
    fields.kind = command == ID_SPS_RELATIONS ? app::SpsRecordTableFields::Kind::Relations
                                              : app::SpsRecordTableFields::Kind::PointRecords;
    fields.table = command == ID_SPS_SOURCES ? QStringLiteral("sources") : QStringLiteral("receivers");
    fields.dimension = QStringLiteral("3D");
    fields.id = list()->GetCellText(row, SW_ROWID).toLongLong();
    fields.aprojectId = list()->GetCellText(row, SW_APROJECT_ID);
    fields.projectName = list()->GetCellText(row, SW_PROJECT);
    fields.swathName = list()->GetCellText(row, SW_SWATH);
    RunSpsRecordTable(this, fields);
}

// Lists the headers of the first selected swath. The Unix time becomes part of the file name, so a
// time of 1700000000 gives haedertable_1700000000.txt and listings made at different seconds get
// different names.
void CTableSwathes::OnSpsHeader() {
    const int row = firstSelected(QStringLiteral("No selected line!"));
    if (row < 0) return;
    ListSwathHeaders(
        m_app, list()->GetCellText(row, SW_APROJECT_ID), list()->GetCellText(row, SW_ROWID),
        QStringLiteral("%1-%2").arg(list()->GetCellText(row, SW_PROJECT), list()->GetCellText(row, SW_SWATH)),
        QStringLiteral("haedertable_%1.txt").arg(m_app.GetUnixTimeNow()), QStringLiteral("haedertable"));
}

// Exports all selected swathes in one run, with one item per row in the order the list reports
// them. The items are copies of the cell texts, so the export does not depend on the grid
// afterwards.
void CTableSwathes::OnCreateFiles() {
    const std::vector<int> selected = list()->GetSelectedRows();
    if (selected.empty()) {
        ui().messageBox(QStringLiteral("No selected swath!"));
        return;
    }
    std::vector<SpsExportItem> items;
    for (const int row : selected) {
        SpsExportItem item;
        item.projectName = list()->GetCellText(row, SW_PROJECT);
        item.aprojectId = list()->GetCellText(row, SW_APROJECT_ID);
        item.swathName = list()->GetCellText(row, SW_SWATH);
        item.swathId = list()->GetCellText(row, SW_ROWID);
        items.push_back(item);
    }
    RunSpsExport(m_app, this, items, 0);
}

// Hands the selected swathes to the check dialog through the string list shared on the application
// object, not through a parameter. The list has to be filled before the dialog is initialised and
// run.
void CTableSwathes::OnCheckSpsTables() {
    const std::vector<int> selected = list()->GetSelectedRows();
    if (selected.empty()) {
        ui().messageBox(QStringLiteral("No selected swath!"));
        return;
    }
    // The list is shared, so entries left from an earlier use would otherwise stand among the
    // rowids of this check.
    m_app.m_sharedStrings.clear();
    for (const int row : selected)
        m_app.m_sharedStrings.append(list()->GetCellText(row, SW_ROWID));
    CCheckSPSTables dlg(m_app, this);
    // The mode is set before OnInitDialog, so that it is already in place while the dialog sets
    // itself up.
    dlg.m_checkMode = CCheckSPSTables::CHECK_SWATHES;
    dlg.OnInitDialog();
    ui().runModal(dlg);
}

// Statistics --------------------------------------------------------------------------------------

void CTableSwathes::OnCheckSelected() {
    // The check runs the same count as the update, but changes only the note column of the grid
    // and stores no figures.
    const std::vector<int> selected = list()->GetSelectedRows();
    if (selected.empty()) {
        ui().messageBox(QStringLiteral("No selected swath!"));
        return;
    }
    CheckNaturalia(SWATH_CHECK_ONLY, selected);
}

// Counts the selected swathes anew and stores the figures, unlike OnCheckSelected, which only
// compares them.
void CTableSwathes::OnUpdateSelected() {
    const std::vector<int> selected = list()->GetSelectedRows();
    if (selected.empty()) {
        ui().messageBox(QStringLiteral("No selected swath!"));
        return;
    }
    CheckNaturalia(SWATH_CHECK_UPDATE, selected);
}

// Builds the row numbers from 0 up to the item count, so three listed swathes give 0, 1, 2. The
// selection plays no part, and an empty list gives an empty run that ends with the completed
// message.
void CTableSwathes::OnUpdateAll() {
    std::vector<int> rows(static_cast<std::size_t>(list()->GetItemCount()));
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i] = int(i);
    CheckNaturalia(SWATH_CHECK_UPDATE, rows);
}

// Counts each swath from the SPS file of its project, compares the result with the figures shown
// in the grid and writes the differences into the check column; in update mode it also stores the
// counted figures. Swathes whose project has no SPS file are passed over. One transaction spans
// the run, and it is committed after a failure or a cancel as well.
void CTableSwathes::CheckNaturalia(SwathCheckMode mode, const std::vector<int>& rows) {
    const bool update = mode == SWATH_CHECK_UPDATE;
    std::unique_ptr<platform::Progress> progress = ui().createProgress(this);
    progress->start(update ? QStringLiteral("Updateing swath naturalia")
                           : QStringLiteral("Chacking swath naturalia"),
                    0, int(rows.size()));
    // Each swath's figures are one statement, so a swath is never half written; a failure or a cancel keeps
    // the swathes done before it.
    CSqliteDB& mainDb = *m_app.m_mainDb;
    Transaction transaction(mainDb);
    if (!transaction.ok()) {
        progress->finish();
        ui().messageBox(QStringLiteral("BEGIN\n%1").arg(mainDb.m_errorText));
        return;
    }
    // The order of the columns here binds the order of the values below, with the rowid last. It
    // is not the order in which SwathFigures is filled.
    const QString updateSql = QStringLiteral(
        "UPDATE swathes SET numberofffids = ?, numberofreceivers = ?, numberofsources = ?, numberofrl = ?, "
        "tracesperrecord = ?, gfpgap = ? WHERE rowid = ?");
    // The counter done takes in the swathes passed over, while updated takes in only those
    // written. Their difference matters for the wording after a cancel.
    int done = 0;
    int updated = 0;
    QStringList missing;
    bool noted = false;
    bool failed = false;
    for (const int row : rows) {
        if (row < 0 || row >= list()->GetItemCount()) continue;
        const QString rowid = list()->GetCellText(row, SW_ROWID);
        const QString aprojectId = list()->GetCellText(row, SW_APROJECT_ID);
        const auto shownValue = [&](int column) {
            return int(app::IntegerValue(list()->GetCellText(row, column)));
        };
        // The values are positional: records, traces, receivers, sources, gap, lines. They come
        // from the grid, so the comparison is against what the user sees.
        const SwathFigures shown{shownValue(SW_FFIDS),   shownValue(SW_TRACES), shownValue(SW_RECEIVERS),
                                 shownValue(SW_SOURCES), shownValue(SW_GAP),    shownValue(SW_LINES)};
        // Cleared before any of the skips below, so a swath that is not counted this time does not
        // keep the note of an earlier run.
        setListedCell(row, SW_CHECK, QString());
        // A missing SPS file is not created: the swath keeps its stored figures, and the box says so.
        if (const QString file = m_app.MissingSpsFile(db::SpsKind::ThreeD, aprojectId); !file.isEmpty()) {
            missing.append(
                app::MissingSpsFileEntry(QStringLiteral("%1-%2").arg(list()->GetCellText(row, SW_PROJECT),
                                                                     list()->GetCellText(row, SW_SWATH)),
                                         file));
            // A skipped swath counts as done. Otherwise the run would look cancelled at the end
            // although every swath had its turn.
            ++done;
            if (!progress->step()) break;
            continue;
        }
        // A project that never had SPS imported has nothing to count, and no file is made for it.
        if (m_app.SpsFileNeverMade(db::SpsKind::ThreeD, aprojectId)) {
            ++done;
            if (!progress->step()) break;
            continue;
        }
        // A failure to open the file, unlike its absence, ends the whole run: the error is shown
        // here, and the failed flag suppresses the closing messages.
        const platform::Result<CSqliteDB*> sps =
            app::OwnerSps(m_app, db::SpsKind::ThreeD, aprojectId,
                          QStringLiteral("%1-%2").arg(list()->GetCellText(row, SW_PROJECT),
                                                      list()->GetCellText(row, SW_SWATH)));
        if (!sps) {
            ui().messageBox(sps.message());
            failed = true;
            break;
        }
        CSqliteDB* spsDb = *sps;
        const platform::Result<AcquisitionFigures> counted =
            ComputeAcquisitionFigures(*spsDb, aprojectId, rowid, m_app.m_coordinateFactor);
        if (!counted) {
            ui().messageBox(counted.message());
            failed = true;
            break;
        }
        // An empty note means nothing to report for this swath. One note that is not empty is
        // enough to hold back the message that all is correct.
        const SwathRecount recount = RecountSwath(*counted, shown);
        setListedCell(row, SW_CHECK, recount.note);
        if (!recount.note.isEmpty()) noted = true;
        // The selection follows the swath being worked on, which replaces what the user had
        // selected. The loop is not disturbed, because the callers collected the row numbers in a
        // vector of their own beforehand.
        controls::UnselectAllRows(*list());
        list()->SetItemSelected(row, true);
        // NoUpdate moves the current cell without touching the selection made in the line above.
        list()->selectionModel()->setCurrentIndex(list()->model()->index(row, 0),
                                                  QItemSelectionModel::NoUpdate);
        list()->EnsureVisible(row);
        if (update) {
            const SwathFigures& f = recount.figures;
            // Same order as the question marks in updateSql: records go to numberofffids, lines to
            // numberofrl, traces to tracesperrecord and gap to gfpgap.
            const std::vector<db::SqlValue> values = {std::int64_t(f.records), std::int64_t(f.receivers),
                                                      std::int64_t(f.sources), std::int64_t(f.lines),
                                                      std::int64_t(f.traces),  std::int64_t(f.gap),
                                                      spsKeyValue(rowid)};
            Statement statement(mainDb, updateSql);
            statement.bindAll(values);
            if (statement.exec() != 0) {
                ui().messageBox(
                    QStringLiteral("%1\n%2").arg(spsRenderedSql(updateSql, values), statement.errorText()));
                failed = true;
                break;
            }
            // The cells change only after the statement has succeeded, so a swath whose update
            // failed keeps its old figures on the screen.
            setListedCell(row, SW_FFIDS, QString::number(f.records));
            setListedCell(row, SW_SOURCES, QString::number(f.sources));
            setListedCell(row, SW_RECEIVERS, QString::number(f.receivers));
            setListedCell(row, SW_LINES, QString::number(f.lines));
            setListedCell(row, SW_TRACES, QString::number(f.traces));
            setListedCell(row, SW_GAP, QString::number(f.gap));
            ++updated;
        }
        ++done;
        if (!progress->step()) break;
    }
    // Derived from the count, not from the answer of the progress window. A stop after 4 of 10
    // swathes gives 4 < 10 and is a cancel; a stop after the tenth gives 10 < 10, which is not,
    // since nothing was left undone.
    const bool cancelled = !failed && done < int(rows.size());
    // Also reached after a break from the loop, which is what keeps the swathes finished before
    // it.
    if (transaction.commit() != 0) {
        progress->finish();
        ui().messageBox(QStringLiteral("COMMIT\n%1").arg(mainDb.m_errorText));
        return;
    }
    progress->finish();
    // The error was already shown where it happened, so no summary follows.
    if (failed) return;
    if (update && cancelled) {
        // A Cancel is said as one, with what it left: the swathes not reached keep their stored figures.
        if (!missing.isEmpty()) ui().messageBox(app::LeftAsTheyWere(missing));
        ui().messageBox(QStringLiteral("Update is cancelled after %1 of %2 swathes: %3 %4 updated.")
                            .arg(done)
                            .arg(rows.size())
                            .arg(updated)
                            .arg(updated == 1 ? QStringLiteral("swath is") : QStringLiteral("swathes are")));
        return;
    }
    // Only one closing box appears, and the order decides which: swathes without a file come
    // first, then the end of an update, then a cancelled check. A completed check with notes shows
    // no box, because the notes stand in the check column.
    if (!missing.isEmpty())
        ui().messageBox(update ? app::LeftAsTheyWere(missing)
                               : QStringLiteral("Not checked:\n") + missing.join(QLatin1Char('\n')));
    else if (update)
        ui().messageBox(QStringLiteral("Update is completed"));
    else if (cancelled)
        ui().messageBox(
            QStringLiteral("Checking is cancelled after %1 of %2 swathes").arg(done).arg(rows.size()));
    else if (!noted)
        ui().messageBox(QStringLiteral("All swath naturalia are correct!"));
}

// Listings ----------------------------------------------------------------------------------------

void CTableSwathes::OnListSelected() {
    // The title names the filter text and the number of rows in the list, not the number selected:
    // with 40 rows listed it ends in (selected from 40).
    controls::ListSelectedRows(
        m_app, QStringLiteral("swathes"),
        QStringLiteral("Swathes %1 (selected from %2)").arg(filter().text).arg(list()->GetItemCount()),
        *list());
}

void CTableSwathes::OnListAll() {
    controls::ListAllRows(m_app, QStringLiteral("swathes"), QStringLiteral("Swathes %1").arg(filter().text),
                          *list());
}

// The names in the text file are matched against the project column, so rows are chosen by project
// and not by swath name. If no row is reported, nothing is listed.
void CTableSwathes::OnListFromTextFile() {
    if (controls::SelectRowsFromTextFile(m_app, *list(), SW_PROJECT,
                                         QStringLiteral("acquired 3D project names")) != 0)
        OnListSelected();
}

// Walk and display --------------------------------------------------------------------------------

void CTableSwathes::OnShowNextSelected() {
    const std::vector<int> selected = list()->GetSelectedRows();
    if (selected.empty()) return;
    // Read before the base class takes its step, so the text below goes with the position as it
    // stood before that call.
    const int position = selectedCursor();
    CTableWindow::OnShowNextSelected();
    // The walk names a swath by its project and its own name.
    const int count = int(selected.size());
    // The position counts from 1 and the vector from 0: with three rows selected, position 2 gives
    // selected[1]. A position outside 1 to 3 falls back to the last selected row instead of
    // reading past the vector.
    const int shown =
        position >= 1 && position <= count ? selected[std::size_t(position - 1)] : selected.back();
    // Set after the base class call, so that this text is the one that stays. The second of three
    // swathes reads like North(12) (2/3).
    button(IDC_SHOW_SELECTED)
        ->setText(QStringLiteral("%1(%2) (%3/%4)")
                      .arg(list()->GetCellText(shown, SW_PROJECT), list()->GetCellText(shown, SW_SWATH))
                      .arg(position)
                      .arg(count));
}

void CTableSwathes::OnDisplaySelected() {
    app::View* view = app::Windows::view();
    if (!view) return;
    const std::vector<int> selected = list()->GetSelectedRows();
    if (selected.empty()) {
        ui().messageBox(QStringLiteral("No swath is selected"));
        return;
    }
    // Collected first, so that a failed query leaves the map's lists as they were.
    std::vector<app::SpsProjectRequest> projects;
    std::vector<app::SwathRequest> swathes;
    // The LEFT JOIN keeps a swath even if its project has no row in aprojects3D. The cells are
    // read below by position: 0 rowid, 1 project id, 2 swath, 3 project name.
    const QString sql = QStringLiteral(
        "SELECT swathes.rowid, swathes.aproject_id, swathes.swath, aprojects3D.project FROM swathes "
        "LEFT JOIN aprojects3D ON aprojects3D.rowid = swathes.aproject_id WHERE swathes.rowid = ?");
    for (const int row : selected) {
        // One query per swath, and a failure leaves before the map's lists are touched, with the
        // window still open.
        if (!RunQuery(sql, {spsKeyValue(list()->GetCellText(row, SW_ROWID))})) return;
        const CSqliteDBRecordSet& set = recordSet();
        // A swath that is listed but no longer stored is passed over, and the others are still
        // displayed.
        if (set.GetRowCount() == 0) continue;
        projects.push_back({set.cell(0, 3).toString(), set.cell(0, 1).toLongLong(), 1});
        // The index points at the project record pushed just before and counts within the local
        // vector only; it is shifted further down. Two swathes of one project get a record each.
        swathes.push_back(
            {std::int32_t(projects.size() - 1), set.cell(0, 0).toString(), set.cell(0, 2).toString(), 1});
    }
    app::DisplayRequests& requests = view->requests();
    // Each swath refers to its own project record, after those the map holds already.
    const auto base = std::int32_t(requests.m_spsProjects3D.size());
    // With five project records already held by the map, the local indexes 0 and 1 become 5 and 6.
    // The base must be taken before the insert below, which changes the size it is read from.
    for (app::SwathRequest& swath : swathes)
        swath.project_index += base;
    requests.m_spsProjects3D.insert(requests.m_spsProjects3D.end(), projects.begin(), projects.end());
    requests.m_swathesToDisplay.insert(requests.m_swathesToDisplay.end(), swathes.begin(), swathes.end());
    // The window is closed first, and then the map is told to load what was just appended to its
    // lists.
    done(platform::IDOK);
    view->ReloadDisplayedObjects();
}

namespace sps {

// Initialises the window explicitly before running it, as the other dialogs here are run, and
// returns the result of the modal run. The window lives on the stack and is gone when the call
// returns.
int RunSwathesWindow(QWidget* parent) {
    CTableSwathes dialog(theApp(), parent);
    dialog.OnInitDialog();
    return platform::ui().runModal(dialog);
}

} // namespace sps

#include "moc_TableSwathes.cpp"
