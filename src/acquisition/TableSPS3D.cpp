/*
 * Shows the 3D acquisition projects in a grid and runs the commands on them: filtering, editing,
 * deleting, building envelopes, listing and sending them to the map view. Menu entries, keys and
 * the context menu reach the same handlers through command ids, and a handler usually starts from
 * the rows selected in the grid. The "all" variants for envelopes and display select every row
 * first and then run the handler for selected rows. Projects are identified by the rowid held in
 * the grid, while the stored data is read again from the main database where it may have changed.
 * After a change only the affected rows or cells are brought up to date.
 */
#include "acquisition/TableSPS3D.h"

#include "acquisition/AcquiredEdit.h"
#include "acquisition/AlineWrite.h"
#include "acquisition/EditSPS3D.h"
#include "acquisition/PickOne.h"
#include "acquisition/Sps3DListing.h"
#include "app/MissingSpsFiles.h"
#include "app/SpsTableCheckFields.h"
#include "app/Windows.h"
#include "app/zelmorApp.h"
#include "controls/ChildInPlace.h"
#include "controls/ListCtrlEx.h"
#include "controls/ListReport.h"
#include "controls/ListSearch.h"
#include "controls/SearchByList.h"
#include "controls/SelectOne.h"
#include "db/EditedRow.h"
#include "db/ReferenceIds.h"
#include "db/SqliteApi.h"
#include "db/SqliteDB.h"
#include "platform/Progress.h"
#include "platform/Ui.h"
#include "sps/AcquisitionStatistics.h"
#include "sps/Envelope3D.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QMenu>
#include <QMenuBar>

#include <vector>

using platform::ui;
using namespace acquisition;
using sps::BuildEnvelope;
using sps::EnvelopeOutcome;

namespace {

// Adds this window's edit menu, keys and double click to the table's column description.
// Ctrl+Enter names the display command, whose handler buildMenus installs only when a view can
// load swathes.
controls::TableSpec sps3DSpec(CzelmorApp& app) {
    controls::TableSpec spec = sps3DTableSpec(app);
    spec.editMenuTitle = QStringLiteral("Edit");
    spec.editCommands = {CTableSPS3D::ID_ENVELOPE_SELECTED, CTableSPS3D::ID_ENVELOPE_ALL};
    spec.enterCommand = CTableSPS3D::ID_EDIT_UPDATE;
    spec.ctrlEnterCommand = CTableSPS3D::ID_DISPLAY_SPS_SELECTED;
    spec.doubleClickCommand = CTableSPS3D::ID_EDIT_UPDATE;
    return spec;
}

// The rowid of a listed row.
std::int64_t rowidOf(const CListCtrlEx& list, int row) {
    // Text that is no number gives 0 here, not an error.
    return list.GetCellText(row, PC_ROWID).toLongLong();
}

} // namespace

// The base class needs the complete spec before any member of this class exists, so a free
// function builds it. The menus follow in the body because they use the base's menu bar.
CTableSPS3D::CTableSPS3D(CzelmorApp& app, QWidget* parent) : CTableWindow(app, sps3DSpec(app), parent) {
    menuBar()->setObjectName(QString::number(IDR_MENU));
    buildMenus();
}

CTableSPS3D::~CTableSPS3D() = default;

// Creates the menu entries first and then ties their ids to handlers. Whether the SPS check and
// the display commands get a handler is decided once, here: the check runner and the view must be
// registered before this window is constructed, since a later registration is not noticed.
void CTableSPS3D::buildMenus() {
    QMenu* filter = addMenu(QStringLiteral("Filter"));
    addCommand(filter, ID_FILTER_BYCOUNTRY, QStringLiteral("By country"));
    addCommand(filter, ID_FILTER_BYPROJECTION, QStringLiteral("By projection"));
    addCommand(filter, ID_FILTER_UNFILTERED, QStringLiteral("Unfiltered"));
    addCommand(filter, ID_FILTER_BYCONTRACTOR, QStringLiteral("By contractor"));
    addCommand(filter, ID_FILTER_BYYEAR, QStringLiteral("By year"));

    QMenu* edit = addMenu(QStringLiteral("Edit"));
    addCommand(edit, ID_EDIT_INSERT, QStringLiteral("Insert"));
    addCommand(edit, ID_EDIT_UPDATE, QStringLiteral("Update"));
    addCommand(edit, ID_EDIT_DELETE, QStringLiteral("Delete"));

    QMenu* sps = addMenu(QStringLiteral("SPS"));
    addCommand(sps, ID_SPS_CHECK, QStringLiteral("Check SPS tables"));

    QMenu* envelope = addMenu(QStringLiteral("Envelop"));
    addCommand(envelope, ID_ENVELOPE_SELECTED, QStringLiteral("Create envelop of selected SPS"));
    addCommand(envelope, ID_ENVELOPE_ALL, QStringLiteral("Create envelop of all SPS"));

    QMenu* exportMenu = addMenu(QStringLiteral("Export"));
    addCommand(exportMenu, ID_EXPORT_SELECTED, QStringLiteral("Selected"));
    addCommand(exportMenu, ID_EXPORT_ALL, QStringLiteral("All"));
    addCommand(exportMenu, ID_EXPORT_FROMTEXTFILE, QStringLiteral("From text file"));

    QMenu* reload = addMenu(QStringLiteral("Reload"));
    addCommand(reload, ID_RELOAD, QStringLiteral("Reload table"));

    QMenu* display = addMenu(QStringLiteral("Display"));
    addCommand(display, ID_DISPLAY_SPS_SELECTED, QStringLiteral("SPS of selected projects"));
    addCommand(display, ID_DISPLAY_SPS_ALL, QStringLiteral("SPS of all projects"));
    addCommand(display, ID_DISPLAY_ENVELOPE_SELECTED, QStringLiteral("SPS envelop of selected projects"));
    addCommand(display, ID_DISPLAY_ENVELOPE_ALL, QStringLiteral("SPS envelop of all projects"));

    setCommandHandler(ID_FILTER_BYCOUNTRY, [this] { OnFilterByCountry(); });
    // "By projection" and "By year" have no filter of their own.
    setCommandHandler(ID_FILTER_BYPROJECTION, [] {});
    setCommandHandler(ID_FILTER_BYYEAR, [] {});
    setCommandHandler(ID_FILTER_UNFILTERED, [this] { OnFilterUnfiltered(); });
    setCommandHandler(ID_FILTER_BYCONTRACTOR, [this] { OnFilterByContractor(); });
    setCommandHandler(ID_EDIT_INSERT, [this] { OnInsert(); });
    setCommandHandler(ID_EDIT_UPDATE, [this] { OnUpdate(); });
    // An empty selection is ignored silently.
    setCommandHandler(ID_EDIT_DELETE, [this] {
        if (list()->GetSelectedCount() > 0) OnDelete();
    });
    // The guard keeps an empty selection from opening the progress display and the closing message
    // for zero projects.
    setCommandHandler(ID_ENVELOPE_SELECTED, [this] {
        if (list()->GetSelectedCount() > 0) OnCreateEnvelopes();
    });
    // The selection made here stays in the grid after the command, so a following "selected"
    // command works on all rows too.
    setCommandHandler(ID_ENVELOPE_ALL, [this] {
        list()->selectAll();
        OnCreateEnvelopes();
    });
    setCommandHandler(ID_EXPORT_SELECTED, [this] { OnExportSelected(); });
    setCommandHandler(ID_EXPORT_ALL, [this] { OnExportAll(); });
    setCommandHandler(ID_EXPORT_FROMTEXTFILE, [this] { OnExportFromTextFile(); });
    // The saved filter is listed again as it stands, not joined to itself.
    setCommandHandler(ID_RELOAD, [this] { RefreshTable(); });
    if (app::Windows::has<app::SpsTableCheckFields>())
        setCommandHandler(ID_SPS_CHECK, [this] { OnCheckSpsTables(); });
    app::View* view = app::Windows::view();
    // There may be no view at all, so the pointer is tested before it is asked what it can load.
    if (view && view->canLoad(app::ObjectKind::Swathes)) {
        setCommandHandler(ID_DISPLAY_SPS_SELECTED, [this] { OnDisplaySps(); });
        setCommandHandler(ID_DISPLAY_SPS_ALL, [this] {
            list()->selectAll();
            OnDisplaySps();
        });
    }
    if (view && view->canLoad(app::ObjectKind::Envelopes3D)) {
        // Unlike OnDisplaySps, OnDisplayEnvelopes has no message of its own for an empty
        // selection. Without this guard it would sort the grid, report missing envelopes and clear
        // the current projection.
        setCommandHandler(ID_DISPLAY_ENVELOPE_SELECTED, [this] {
            if (list()->GetSelectedCount() > 0) OnDisplayEnvelopes();
        });
        setCommandHandler(ID_DISPLAY_ENVELOPE_ALL, [this] {
            list()->selectAll();
            OnDisplayEnvelopes();
        });
    }
}

// Filters -----------------------------------------------------------------------------------------

void CTableSPS3D::OnFilterByCountry() {
    // PickOne fills both values: the rowid selects the projects and the name goes along with it
    // into the filter. When nothing is picked, the present filter stays.
    QString rowid, name;
    if (acquisition::PickOne(m_app, this, QStringLiteral("Select country!"), QStringLiteral("countries"),
                             QStringLiteral("country"), rowid, name))
        ApplyFilter(Sps3DFilter::byCountry(rowid, name));
}

void CTableSPS3D::OnFilterByContractor() {
    // Works as the country filter does, with the contractor's rowid and name.
    QString rowid, name;
    if (acquisition::PickOne(m_app, this, QStringLiteral("Select contractor!"), QStringLiteral("contractors"),
                             QStringLiteral("contractor"), rowid, name))
        ApplyFilter(Sps3DFilter::byContractor(rowid, name));
}

// SPS ---------------------------------------------------------------------------------------------

void CTableSPS3D::OnCheckSpsTables() {
    // Gathers the swath rowids of the selected projects into one request, so the check is started
    // once and not per project.
    const std::vector<int> selected = list()->GetSelectedRows();
    if (selected.empty()) {
        ui().messageBox(QStringLiteral("No selected 3D acqusition project!"));
        return;
    }
    // The checks run over every swath of the selected projects, project by project in list order.
    app::SpsTableCheckFields fields;
    fields.mode = 3;
    for (const int row : selected) {
        // A failed query ends the command without any check, even if earlier projects were already
        // gathered.
        if (!m_app.QueryMainSql(QStringLiteral("SELECT rowid FROM swathes WHERE aproject_id=?"),
                                {list()->GetCellText(row, 0)}))
            return;
        // The result set belongs to the application and is shared between queries, so the rowids
        // are copied out before the next project's query runs.
        const CSqliteDBRecordSet& swathes = *m_app.m_querySet;
        for (int r = 0; r < swathes.GetRowCount(); ++r)
            fields.rowids.append(swathes.cell(r, 0).toString());
    }
    app::Windows::run(this, fields);
}

// Edit --------------------------------------------------------------------------------------------

void CTableSPS3D::OnInsert() {
    // The project is written only after OK, and the grid gets its row only after the database has
    // accepted it.
    CEditSPS3D dlg(m_app, this);
    dlg.OnInitDialog();
    if (ui().runModal(dlg) != platform::IDOK) return;
    // An id no swath of a deleted project refers to.
    const platform::Result<std::int64_t> inserted = db::InsertAboveReferences(
        *m_app.m_mainDb, QStringLiteral("aprojects3D"),
        {QStringLiteral("project"), QStringLiteral("country_id"), QStringLiteral("contractor_id"),
         QStringLiteral("projection_id"), QStringLiteral("year"), QStringLiteral("comment")},
        {dlg.m_project, dlg.m_countryId, dlg.m_contractorId, dlg.m_projectionId, dlg.m_year, dlg.m_comment});
    // On failure the database's message is shown and the grid stays as it was.
    if (!inserted) {
        ui().messageBox(inserted.message());
        return;
    }
    // The new row as a reload shows it, selected and scrolled into view.
    const int row = AppendRow(QString::number(inserted.value()));
    // The old selection is dropped first, so that the new project is the only one the next command
    // works on. A negative row means that there is no listed row to select; then the selection
    // just stays empty.
    CListCtrlEx& l = *list();
    l.clearSelection();
    if (row >= 0) {
        l.SetItemSelected(row, true);
        l.EnsureVisible(row);
    }
    l.setFocus(Qt::OtherFocusReason);
}

void CTableSPS3D::OnUpdate() {
    // Edits one project, the first selected row, even if several are selected. The stored row is
    // read, the grid is matched to it, and the editor is filled from it. Saving goes through the
    // m_apply callback while the editor is still open, and the grid is read again after it closes.
    const std::vector<int> selected = list()->GetSelectedRows();
    if (selected.empty()) {
        ui().messageBox(QStringLiteral("No selected project!"));
        return;
    }
    // The rowid and the name are copied now, because the name is still needed for the message if
    // the project has meanwhile been deleted.
    const QString rowid = list()->GetCellText(selected.front(), PC_ROWID);
    const QString shownName = list()->GetCellText(selected.front(), PC_PROJECT);
    // The editor opens on the project as stored now, not as it was when the grid was filled, and writes
    // back only what the person changed.
    db::EditedRow stored;
    const db::EditedRow::Read read =
        stored.read(*m_app.m_mainDb, QStringLiteral("aprojects3D"), rowid.toLongLong(),
                    {QStringLiteral("project"), QStringLiteral("country_id"), QStringLiteral("contractor_id"),
                     QStringLiteral("projection_id"), QStringLiteral("year"), QStringLiteral("comment")});
    // A failed read and a vanished row are kept apart: the first shows the database's error, the
    // second tells the user that the listed project no longer exists.
    if (read == db::EditedRow::Read::Failed) {
        ui().messageBox(stored.errorText());
        return;
    }
    if (read == db::EditedRow::Read::Gone) {
        SayListedRowGone(QStringLiteral("3D acquisition project %1").arg(shownName));
        return;
    }
    // The grid row is refreshed before the editor opens, so that both show the same stored state
    // and the counts read below are current.
    UpdateRows({rowid});
    // The row is looked up again by its rowid, because its index may have changed with the
    // refresh. If row 4 was selected and the project now stands in row 7, r becomes 7; if it is
    // not found, the old index 4 is used.
    const int r = [&] {
        for (int row = 0; row < list()->GetItemCount(); ++row)
            if (list()->GetCellText(row, PC_ROWID) == rowid) return row;
        return selected.front();
    }();
    CListCtrlEx& l = *list();
    auto text = [&stored](const char* column) { return stored.text(QString::fromLatin1(column)); };
    CEditSPS3D dlg(m_app, this);
    dlg.m_rowid = rowid;
    // The time of reading goes along with the values, so the editor knows which state of the row
    // it was opened on.
    dlg.m_readAt = stored.readAt();
    dlg.m_project = text("project");
    dlg.m_countryId = text("country_id");
    dlg.m_contractorId = text("contractor_id");
    dlg.m_projectionId = text("projection_id");
    dlg.m_year = text("year");
    dlg.m_comment = text("comment");
    dlg.m_countryName = m_app.GetCountryName(dlg.m_countryId);
    dlg.m_contractorName = m_app.GetContractorName(dlg.m_contractorId);
    dlg.m_projectionName = m_app.GetProjectionName(dlg.m_projectionId);
    // The row's counts tell whether the project has swathes and an envelope.
    dlg.m_hasSwathes = l.GetCellText(r, PC_SWATHES).toLongLong() > 0 ? 1 : 0;
    dlg.m_hasEnvelope = l.GetCellText(r, PC_CONTOUR).toLongLong() > 0 ? 1 : 0;
    // Filled through a reference by WriteAcquiredEdit and read after the editor has closed, to
    // decide whether the row leaves the grid or is refreshed.
    bool deleted = false;
    // The callback holds references to locals of this method, among them the dialog, the stored
    // row and the deleted flag. It may run only while the editor is open. It returns true when the
    // write went through, and false when it was refused, so the user can try again.
    dlg.m_apply = [&] {
        // The projection shown for a row stored without one is a default, no edit: stored only where the row
        // still holds none, never by a user who may not edit.
        const QString projection =
            dlg.m_projectionDefault->typed(dlg.m_projectionId, stored.text(QStringLiteral("projection_id")));
        // Default values travel apart from the typed ones, and the user's right to edit is passed
        // in, so a projection that was merely shown is not mistaken for one the user chose.
        const db::EditedRow::TypedValues defaults =
            dlg.m_projectionDefault->fills(dlg.m_projectionId, m_app.m_mayEdit != 0);
        const db::EditedRow::TypedValues typed = {{QStringLiteral("project"), dlg.m_project},
                                                  {QStringLiteral("country_id"), dlg.m_countryId},
                                                  {QStringLiteral("contractor_id"), dlg.m_contractorId},
                                                  {QStringLiteral("projection_id"), projection},
                                                  {QStringLiteral("year"), dlg.m_year},
                                                  {QStringLiteral("comment"), dlg.m_comment}};
        // The message names the project as it is stored, not by a new name that may have been
        // typed but not saved yet.
        const QString what =
            QStringLiteral("3D acquisition project %1").arg(stored.text(QStringLiteral("project")));
        // What the editor wrote itself is part of this edit, not another user's change.
        for (const auto& [column, value] : dlg.m_writtenAtOnce)
            stored.wrote(column, value);
        // Cleared once noted, so a second attempt after a refused write does not report the same
        // columns again.
        dlg.m_writtenAtOnce.clear();
        if (WriteAcquiredEdit(*m_app.m_mainDb, stored, typed, what, deleted, defaults)) return true;
        // The editor keeps the person's values; the grid shows what the file holds.
        UpdateRows({rowid});
        return false;
    };
    // The values, the flags and the callback are all set before the dialog is initialised.
    dlg.OnInitDialog();
    // The editor ends the whole chain when it sent the project to the map: this window ends hidden.
    if (!controls::RunInPlaceOf(*this, m_app.m_reshowParent, [&] { ui().runModal(dlg); }))
        controls::EndRun(*this, platform::IDOK);
    // A deleted project has nothing left to read, so its row is taken out and the refresh below is
    // skipped.
    if (deleted) {
        RemoveRow(rowid);
        return;
    }
    // The editor's commands may have changed the swathes, the envelope and the projection even after
    // Cancel, and a refused write leaves the row as stored: the row is read again.
    UpdateRows({rowid});
}

void CTableSPS3D::OnDelete() {
    // Deletes one project, the first selected row. The rights and the SPS file are checked before
    // the user is asked, and nothing is deleted until both questions are answered with Yes.
    const std::vector<int> selected = list()->GetSelectedRows();
    if (selected.empty()) return;
    const int r = selected.front();
    const QString rowid = list()->GetCellText(r, PC_ROWID);
    const QString project = list()->GetCellText(r, PC_PROJECT);
    // Everyone but root is turned away here, before any file is looked at.
    if (m_app.m_isRoot == 0) {
        ui().messageBox(QStringLiteral("%1\n%2").arg(
            QStringLiteral("It is not adviced to delete SPS files. it can be deleted only by root."),
            QStringLiteral("If it is wrong, you can replace it with the corrected SPS files.")));
        return;
    }
    // The project's SPS rows live in its SPS file: without the file they would outlive the project.
    if (const QString file = m_app.MissingSpsFile(db::SpsKind::ThreeD, rowid); !file.isEmpty()) {
        ui().messageBox(app::NothingDeleted(app::MissingSpsFileEntry(project, file)));
        return;
    }
    // A project that never had SPS imported has no file to delete rows from, and none is made.
    const bool neverMade = m_app.SpsFileNeverMade(db::SpsKind::ThreeD, rowid);
    // Both values are filled in by one arg call, so a percent sign in a project name is not taken
    // for a placeholder. Project North with rowid 12 gives: Really want to delete North '12'
    // project?
    if (ui().messageBox(QStringLiteral("Really want to delete %1 '%2' project?").arg(project, rowid),
                        QString(), platform::MB_YESNO) != platform::IDYES)
        return;
    if (ui().messageBox(
            QStringLiteral("It is dengerous to delete SPS files!\n3D processing projects referring to "
                           "it will loose its connection to SPS files!\nDo you really want to delete "
                           "it?"),
            QString(), platform::MB_YESNO) != platform::IDYES)
        return;
    // The file is fetched only after both confirmations, so answering No leaves without having
    // touched it.
    const platform::Result<QString> spsFile =
        app::SpsFileToDeleteFrom(m_app, db::SpsKind::ThreeD, rowid, project, neverMade);
    if (!spsFile) {
        ui().messageBox(spsFile.message());
        return;
    }
    // Receives a text when the deletion ended without an error but the project was kept. An empty
    // text means that the project is gone.
    QString kept;
    // The callback lets the deletion ask its own questions through this window; only Yes counts as
    // agreement, so closing the box any other way is a refusal.
    const platform::Status deleted = DeleteProject3D(*m_app.m_mainDb, *spsFile, rowid.toLongLong(), false,
                                                     [this](const QString& question) {
            return ui().messageBox(question, windowTitle(), platform::MB_YESNO | platform::MB_ICONQUESTION) ==
                   platform::IDYES;
        },
                                                     &kept);
    if (!deleted) {
        ui().messageBox(deleted.message() + QStringLiteral("\nNothing is deleted."));
        return;
    }
    // The project still exists in this case, so the user gets the explanation and the row stays
    // listed.
    if (!kept.isEmpty()) {
        ui().messageBox(kept, windowTitle(), platform::MB_OK | platform::MB_ICONINFORMATION);
        return;
    }
    // The row goes; counts and caption stay as they were.
    RemoveListedRow(r);
}

void CTableSPS3D::contextMenu(CListCtrlEx& l, const QPoint& globalPos) {
    // Users without the right to edit get no context menu, as it holds only Update and Delete.
    if (!m_app.m_mayEdit) return;
    // The menu is a member because popup returns at once and the menu must outlive this method.
    // The previous one is released through the event loop when the next is opened, so at most the
    // latest is kept.
    if (m_contextMenu) m_contextMenu->deleteLater();
    m_contextMenu = new QMenu(this);
    m_contextMenu->setObjectName(QString::number(IDR_CONTEXT_MENU));
    QMenu* edit = m_contextMenu->addMenu(QStringLiteral("Edit"));
    const bool any = l.GetSelectedCount() > 0;
    QAction* update = edit->addAction(QStringLiteral("Update"));
    update->setObjectName(QString::number(ID_EDIT_UPDATE));
    // Update also follows the state of its entry in the menu bar, so both are disabled together.
    update->setEnabled(any && commandAction(ID_EDIT_UPDATE)->isEnabled());
    // The entry goes through runCommand and so reaches the handler set in buildMenus, not a second
    // copy of it.
    connect(update, &QAction::triggered, this, [this] { runCommand(ID_EDIT_UPDATE); });
    QAction* del = edit->addAction(QStringLiteral("Delete"));
    del->setObjectName(QString::number(ID_EDIT_DELETE));
    del->setEnabled(any);
    connect(del, &QAction::triggered, this, [this] { runCommand(ID_EDIT_DELETE); });
    m_contextMenu->popup(globalPos);
}

// Envelopes ---------------------------------------------------------------------------------------

void CTableSPS3D::OnCreateEnvelopes() {
    // Builds the envelopes one project after another and carries on past those that fail. Projects
    // without a result and projects whose SPS file is missing are collected in two lists and
    // reported at the end.
    CListCtrlEx& l = *list();
    const std::vector<int> selected = l.GetSelectedRows();
    const int k = int(selected.size());
    std::unique_ptr<platform::Progress> progress = ui().createProgress(this);
    progress->start(QStringLiteral("Creating envelop of %1 3D acquisition projects").arg(k), 0, k);
    QStringList failed;
    QStringList missing;
    for (const int row : selected) {
        // Projects without swathes have no receivers to build from.
        if (l.GetCellText(row, PC_SWATHES).toLongLong() == 0) continue;
        const QString rowid = l.GetCellText(row, PC_ROWID);
        const QString project = l.GetCellText(row, PC_PROJECT);
        // A missing SPS file is not created: the project keeps its stored envelope, and the box says so.
        if (const QString file = m_app.MissingSpsFile(db::SpsKind::ThreeD, rowid); !file.isEmpty()) {
            missing.append(app::MissingSpsFileEntry(project, file));
            l.EnsureVisible(row);
            // When step returns false the loop ends; envelopes already built stay stored and their
            // cells stay updated.
            if (!progress->step()) break;
            continue;
        }
        // A project that never had SPS imported has no receiver to build from, and no file is made.
        const bool neverMade = m_app.SpsFileNeverMade(db::SpsKind::ThreeD, rowid);
        // Three results are possible: an error, a null pointer for a project that never had an SPS
        // file, or the open database. The null is no error and must be tested before it is
        // dereferenced.
        const platform::Result<CSqliteDB*> sps =
            neverMade ? platform::Result<CSqliteDB*>(nullptr)
                      : app::OwnerSps(m_app, db::SpsKind::ThreeD, rowid, project);
        // An error is passed on with its message, a null database gives an empty outcome without
        // building anything, and only a real database reaches BuildEnvelope.
        platform::Result<EnvelopeOutcome> built =
            !sps   ? platform::Result<EnvelopeOutcome>::failure(sps.message())
            : *sps ? BuildEnvelope(*m_app.m_mainDb, **sps, rowid.toLongLong())
                   : platform::Result<EnvelopeOutcome>(EnvelopeOutcome{});
        if (!built) ui().messageBox(built.message());
        // The cell holds the stored vertex count, as the listing fills it: a polygon written, or none
        // any more. A failed write keeps the old polygon and its count.
        if (built) setListedCell(row, PC_CONTOUR, QString::number(built->vertices));
        // Errors and outcomes without vertices share one list. A build with 57 vertices puts 57 in
        // the cell and is not listed; one with 0 vertices puts 0 in the cell and its project is
        // named at the end.
        if (!built || built->vertices == 0) failed.append(project);
        l.EnsureVisible(row);
        if (!progress->step()) break;
    }
    // The progress display is closed before the message boxes, so it does not stay open behind
    // them.
    progress->finish();
    reattachRows();
    ui().messageBox(QStringLiteral("Creating envelop of 3D acquisition projects is finished!"));
    if (!failed.isEmpty())
        ui().messageBox(QStringLiteral("No envelope for %1 projects: %2")
                            .arg(failed.size())
                            .arg(failed.join(QStringLiteral(", "))));
    if (!missing.isEmpty()) ui().messageBox(app::LeftAsTheyWere(missing));
}

// Listings ----------------------------------------------------------------------------------------

void CTableSPS3D::OnExportSelected() {
    // The title gives the filter and the number of listed rows the selection was taken from, for
    // example: selected from 240.
    controls::ListSelectedRows(m_app, QStringLiteral("List_of_SPS3D"),
                               QStringLiteral("3D SPS acquisition %1 (selected from %2)")
                                   .arg(filter().text)
                                   .arg(list()->GetItemCount()),
                               *list());
}

void CTableSPS3D::OnExportAll() {
    controls::ListAllRows(m_app, QStringLiteral("List_of_SPS3D"),
                          QStringLiteral("3D SPS acquisitions %1").arg(filter().text), *list());
}

void CTableSPS3D::OnExportFromTextFile() {
    // The file's names are matched against the project column, and the rows found become the
    // selection that is then listed. With no match nothing is written.
    if (controls::SelectRowsFromTextFile(m_app, *list(), PC_PROJECT,
                                         QStringLiteral("acquired 3D projects")) != 0)
        OnExportSelected();
}

// Display -----------------------------------------------------------------------------------------

void CTableSPS3D::OnDisplaySps() {
    // Gathers the swathes of the selected projects and hands them to the view in one step. Any
    // early return before that leaves the view's requests unchanged.
    app::View* view = app::Windows::view();
    if (!view) return;
    CListCtrlEx& l = *list();
    const std::vector<int> selected = l.GetSelectedRows();
    if (selected.empty()) {
        ui().messageBox(QStringLiteral("No selected project!"));
        return;
    }
    app::DisplayRequests& requests = view->requests();
    // Collected here and handed to the view only when every project was read.
    std::vector<app::SpsProjectRequest> projects = requests.m_spsProjects3D;
    // The swathes start empty and replace the view's earlier ones, whereas the project list starts
    // as a copy of the view's and is extended.
    std::vector<app::SwathRequest> swathes;
    QString projectionId;
    m_app.m_askProjection = 1;
    for (const int row : selected) {
        const QString project = l.GetCellText(row, PC_PROJECT);
        const QString projection = l.GetCellText(row, PC_PROJECTION);
        projectionId = m_app.GetProjectionId(projection);
        // A result of 0 abandons the whole command, while a projection that was not accepted only
        // leaves out this one project.
        if (m_app.CheckProjection(projection, projectionId, project) == 0) return;
        if (m_app.m_projectionAccepted == 0) continue;
        const std::int64_t rowid = rowidOf(l, row);
        projects.push_back({project, rowid, 1});
        // The swathes are read in ascending rowid order, which is the order in which the view
        // receives them.
        if (!RunQuery(QStringLiteral("SELECT rowid,swath FROM swathes WHERE aproject_id=? ORDER BY rowid"),
                      {rowid}))
            return;
        // Each swath refers to its project by position in the list, counting the projects the view
        // already had. With two there before, the first project added here has index 2. Entries
        // must therefore not be removed or reordered before the hand-over.
        const int index = int(projects.size()) - 1;
        for (int s = 0; s < recordSet().GetRowCount(); ++s)
            swathes.push_back(
                {index, recordSet().cell(s, 0).toString(), recordSet().cell(s, 1).toString(), 1});
    }
    // The view is not reloaded without a single swath to show; the project entries gathered so far
    // are dropped with the local list.
    if (swathes.empty()) {
        ui().messageBox(QStringLiteral("The selected projects have no SPS!"));
        m_app.m_currentProjectionId.clear();
        return;
    }
    // Both lists are handed over together, because the swath indexes are valid only for this
    // project list.
    requests.m_spsProjects3D = std::move(projects);
    requests.m_swathesToDisplay = std::move(swathes);
    m_app.m_currentProjectionId = projectionId;
    hide();
    view->ReloadDisplayedObjects();
}

void CTableSPS3D::OnDisplayEnvelopes() {
    app::View* view = app::Windows::view();
    if (!view) return;
    CListCtrlEx& l = *list();
    // The sort must come before the selected rows are read, since it changes the row numbers. The
    // projects then reach the view in the order of the sorted grid.
    l.SetSortColumns({PC_PROJECT + 1});
    // Starts empty, so the envelopes chosen now replace those requested earlier and are not added
    // to them.
    std::vector<app::SpsProjectRequest> envelopes;
    m_app.m_askProjection = 1;
    for (const int row : l.GetSelectedRows()) {
        const QString project = l.GetCellText(row, PC_PROJECT);
        const QString projection = l.GetCellText(row, PC_PROJECTION);
        // As with the swathes, 0 ends the command with the view unchanged, and a projection not
        // accepted skips only its project.
        if (m_app.CheckProjection(projection, m_app.GetProjectionId(projection), project) == 0) return;
        if (m_app.m_projectionAccepted == 0) continue;
        envelopes.push_back({project, rowidOf(l, row), 1});
    }
    if (envelopes.empty()) {
        ui().messageBox(QStringLiteral("The selected projects have no envelope!"));
        m_app.m_currentProjectionId.clear();
        return;
    }
    // The request is stored before the reload, which draws from it; the window is hidden in
    // between so that the map is not covered.
    view->requests().m_envelopeProjectsToDisplay3D = std::move(envelopes);
    hide();
    view->ReloadDisplayedObjects();
}

#include "moc_TableSPS3D.cpp"
