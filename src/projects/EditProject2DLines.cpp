// The 2D project editor's work on its lines: editing a listed line in the line editors, and unlinking
// lines from the project.
#include "projects/EditProject2D.h"

#include "app/Windows.h"
#include "app/zelmorApp.h"
#include "controls/ChildInPlace.h"
#include "controls/ListCtrlEx.h"
#include "db/ListedRow.h"
#include "db/SqliteDB.h"
#include "db/Statement.h"
#include "platform/Progress.h"
#include "platform/Ui.h"
#include "projects/ProjectLines.h"
#include "projects/SelectLinesToProject.h"

#include <QItemSelectionModel>

using platform::ui;

namespace {

// OnLineDoubleClick compares this with the text of the LC_TYPE column to choose the editor, so it
// must match the listed type name exactly; any other text opens the processed line editor.
QString regionalLineType() {
    return QStringLiteral("regional line");
}

// The listed lines of these rows, as the unlink writes them.
controls::PickerDifference unlinked(const CListCtrlEx& list, const std::vector<int>& rows) {
    // Only removed is filled: an unlink adds nothing. Each entry carries the rowid and the line
    // name as listed, so the rows must be read before the list is reloaded.
    controls::PickerDifference difference;
    for (const int row : rows) {
        const QString line = list.GetCellText(row, CEditProject2D::LC_LINE);
        difference.removed.push_back({list.GetCellText(row, CEditProject2D::LC_ROWID), {line}, line});
    }
    return difference;
}

} // namespace

// Double-clicking a line is not bound here. The linking and unlinking handlers finish by reloading
// the list from the database, while the line editors first copy the edited values into the row.
void CEditProject2D::enableLineCommands() {
    setCommandHandler(ID_LINES_TO_PROJECT, [this] { OnLinkLines(); });
    setCommandHandler(ID_UNLINK_SELECTED, [this] { OnUnlinkSelectedLines(); });
    setCommandHandler(ID_UNLINK_ALL, [this] { OnUnlinkAllLines(); });
    InstallSpsImportCommand();
}

// Adds the row to the selection, makes it current and scrolls to it. A row outside the list, such
// as -1 or one past the end, is ignored.
void CEditProject2D::selectLine(int row) {
    if (row < 0 || row >= m_list->GetItemCount()) return;
    m_list->SetItemSelected(row, true);
    m_list->selectionModel()->setCurrentIndex(m_list->model()->index(row, 0), QItemSelectionModel::NoUpdate);
    m_list->EnsureVisible(row);
    m_list->setFocus();
}

// Decides what follows a line editor: true lets the caller go on with the edited row, false means
// this window was closed or shown again and the caller must return at once. The flag is the same
// one the caller gave to RunInPlaceOf; 1 means that this editor carries on as usual.
bool CEditProject2D::afterLineEditor(int& flag) {
    if (flag == 1) return true;
    // The line editor ended the chain of windows to show something on the map: this editor closes with
    // its values, without giving its country and client to the lines; a refused value keeps it open.
    if (UpdateData())
        controls::EndRun(*this, platform::IDOK);
    else
        show();
    return false;
}

// Opens the editor that fits the type of the first selected row. Without a registered processed
// line editor nothing opens, not even for a regional line.
void CEditProject2D::OnLineDoubleClick() {
    const std::vector<int> selected = m_list->GetSelectedRows();
    if (selected.empty()) return;
    if (!app::Windows::has<app::LineEditorFields>()) return;
    if (m_list->GetCellText(selected.front(), LC_TYPE) == regionalLineType())
        EditSelectedRegionalLine();
    else
        EditSelectedLine();
    // result() stays 0 while this dialog is still running. Once afterLineEditor has ended it with
    // IDOK, there is no list left to refresh.
    if (result() == 0) LoadLines();
}

// fields works in both directions: it takes the row's id and the project's names into the editor
// and brings the edited texts back. Only the first selected row is edited.
void CEditProject2D::EditSelectedLine() {
    const std::vector<int> selected = m_list->GetSelectedRows();
    if (selected.empty() || !app::Windows::has<app::LineEditorFields>()) return;
    const int row = selected.front();
    app::LineEditorFields fields;
    fields.caption = QStringLiteral("Edit processed line");
    fields.rowid = m_list->GetCellText(row, LC_ROWID);
    fields.countryName = m_countryName;
    fields.clientName = m_clientName;
    fields.projectionName = m_projectionName;
    fields.projectionId = m_projectionId;
    fields.cdpLengthText = m_list->GetCellText(row, LC_CDPLENGTH);
    // The mark of when the list was read, the same one the unlink commands pass on with their
    // rows.
    fields.listedAt = m_linesListedAt;

    // Counts as a Cancel unless the editor's run assigns something else.
    int result = platform::IDCANCEL;
    controls::RunInPlaceOf(*this, m_app.m_reshowParent2,
                           [&] { result = app::Windows::run<app::LineEditorFields>(this, fields); });
    // Tested before the result, because this window may have to close even when the editor
    // returned IDCANCEL.
    if (!afterLineEditor(m_app.m_reshowParent2)) return;
    if (result == platform::IDCANCEL) return;

    // The pairs hold references into fields, not copies, so fields must outlive this table. A new
    // column needs only a new pair here.
    const std::pair<int, const QString&> cells[] = {
        {LC_LINE, fields.lineName},           {LC_PROCESSOR, fields.processorName},
        {LC_RECORDS, fields.numberOfRecords}, {LC_GFPGAP, fields.gfpGap},
        {LC_MINGFP, fields.minGfp},           {LC_MAXGFP, fields.maxGfp},
        {LC_GFPLENGTH, fields.gfpLength},     {LC_CDPGAP, fields.cdpGap},
        {LC_MINCDP, fields.firstCdp},         {LC_MAXCDP, fields.lastCdp},
        {LC_CDPLENGTH, fields.cdpLength},     {LC_TYPE, fields.processingTypeName},
        {LC_COMMENT, fields.comment},
    };
    for (const auto& [column, text] : cells)
        m_list->SetItemText(row, column, text);
    // Called once the row holds its new texts, and before the row is selected again.
    ComputeNaturalia();
    selectLine(row);
}

// Follows the same steps as EditSelectedLine but waits on m_reshowParent instead of
// m_reshowParent2, so the flag given to RunInPlaceOf and to afterLineEditor must be changed
// together. No records or GFP columns are filled, as this editor returns none.
void CEditProject2D::EditSelectedRegionalLine() {
    const std::vector<int> selected = m_list->GetSelectedRows();
    if (selected.empty()) {
        ui().messageBox(QStringLiteral("No selected line!"));
        return;
    }
    if (!app::Windows::has<app::RegionalLineEditorFields>()) return;
    const int row = selected.front();
    app::RegionalLineEditorFields fields;
    fields.caption = QStringLiteral("Edit regional line");
    fields.rowid = m_list->GetCellText(row, LC_ROWID);
    fields.countryName = m_countryName;
    fields.clientName = m_clientName;
    fields.projectionName = m_projectionName;
    fields.projectionId = m_projectionId;
    fields.listedAt = m_linesListedAt;

    int result = platform::IDCANCEL;
    controls::RunInPlaceOf(*this, m_app.m_reshowParent,
                           [&] { result = app::Windows::run<app::RegionalLineEditorFields>(this, fields); });
    if (!afterLineEditor(m_app.m_reshowParent)) return;
    if (result == platform::IDCANCEL) return;

    // The editor has written the fields the person changed; the row shows its values.
    const std::pair<int, const QString&> cells[] = {
        {LC_LINE, fields.lineName},           {LC_PROCESSOR, fields.processorName},
        {LC_CDPGAP, fields.cdpGap},           {LC_MINCDP, fields.firstCdp},
        {LC_MAXCDP, fields.lastCdp},          {LC_CDPLENGTH, fields.cdpLength},
        {LC_TYPE, fields.processingTypeName}, {LC_COMMENT, fields.comment},
    };
    for (const auto& [column, text] : cells)
        m_list->SetItemText(row, column, text);
    ComputeNaturalia();
    selectLine(row);
}

// The project's fields must be set before OnInitDialog, which is called by hand here, ahead of the
// modal run. This window is shown and activated again whatever the answer, but the list is
// reloaded only after OK.
void CEditProject2D::OnLinkLines() {
    CSelectLinesToProject dlg(m_app, this);
    dlg.m_projectName = m_projectName;
    dlg.m_projectId = m_projectId;
    dlg.m_projectionId = m_projectionId;
    dlg.OnInitDialog();
    const int result = ui().runModal(dlg);
    show();
    activateWindow();
    if (result == platform::IDOK) LoadLines();
}

// The selected rows are fixed before the question, so the number asked about is the number handed
// to the write.
void CEditProject2D::OnUnlinkSelectedLines() {
    const std::vector<int> selected = m_list->GetSelectedRows();
    if (ui().messageBox(
            QStringLiteral("Do you really want to unlink %1 lines from the project?").arg(selected.size()),
            QString(), platform::MB_YESNO) != platform::IDYES)
        return;
    // All or nothing: a line keeps its project and its regional pairs until every line is done; a line
    // another program moved to another project meanwhile stays there.
    const controls::PickerWriteOutcome outcome = controls::writePickerDifference(
        *m_app.m_mainDb, m_projectId, projects::projectLinesMembershipWithRegionalPairs(),
        unlinked(*m_list, selected), m_linesListedAt);
    // After a failure the list is not reloaded and stays as the person saw it.
    if (!outcome.ok()) {
        ui().messageBox(outcome.failure);
        return;
    }
    LoadLines();
    ComputeNaturalia();
    // A successful outcome can still have skipped lines. They are named after the reload, when the
    // list already shows what is stored.
    const QString skipped = controls::pickerSkippedMessage(outcome);
    if (!skipped.isEmpty()) ui().messageBox(skipped);
}

// Takes every listed row whatever the selection, and unlike the command for selected lines it
// shows progress and can be cancelled.
void CEditProject2D::OnUnlinkAllLines() {
    if (ui().messageBox(QStringLiteral("Do you really want to delete all lines from the project?"), QString(),
                        platform::MB_YESNO) != platform::IDYES)
        return;
    const int rows = m_list->GetItemCount();
    std::vector<int> all;
    for (int r = 0; r < rows; ++r)
        all.push_back(r);
    std::unique_ptr<platform::Progress> progress = ui().createProgress(this);
    progress->start(QStringLiteral("Deleting lines from database..."), 0, rows);
    // Cancel leaves every line with the project; a line another program moved to another project meanwhile
    // stays there.
    const controls::PickerWriteOutcome outcome =
        controls::writePickerDifference(*m_app.m_mainDb, m_projectId, projects::projectLinesMembership(),
                                        unlinked(*m_list, all), m_linesListedAt, progress.get());
    // A Cancel is the person's own choice, so it ends without a message and is handled ahead of
    // the failure branch, which shows one.
    if (outcome.cancelled) {
        progress->finish();
        return;
    }
    if (!outcome.ok()) {
        progress->finish();
        ui().messageBox(outcome.failure);
        return;
    }
    // The progress window stays up during the reload and is closed before the message about
    // skipped lines.
    LoadLines();
    progress->finish();
    const QString skipped = controls::pickerSkippedMessage(outcome);
    if (!skipped.isEmpty()) ui().messageBox(skipped);
}
