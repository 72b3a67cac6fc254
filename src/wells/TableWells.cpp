/*
 * Runs the wells table window: filtering, editing one well at a time, importing from text files,
 * listings, checks, exports and display on the map. An edit goes from the selected row's rowid to
 * the stored row, through CEditWell to a set of column edits, then to the database and back into
 * the list. Listings and checks take another path: list cells become ListedWell records, a wells
 * function formats them, and writeListing hands the text over. Commands for all wells mostly
 * select everything and then run the handler for selected rows, so the selection stays changed.
 */
#include "wells/TableWells.h"

#include "app/Windows.h"
#include "app/zelmorApp.h"
#include "controls/DisplayTextFile.h"
#include "controls/ListCtrlEx.h"
#include "controls/ListReport.h"
#include "controls/ListSearch.h"
#include "controls/Listing.h"
#include "controls/SearchByList.h"
#include "db/ListedRow.h"
#include "db/RowEdit.h"
#include "platform/FileRows.h"
#include "platform/RunClosing.h"
#include "platform/TextCodec.h"
#include "platform/Ui.h"
#include "reference/EditOutcome.h"
#include "reference/StoredRow.h"
#include "wells/CountryProjection.h"
#include "wells/EditWell.h"
#include "wells/ReadWells.h"
#include "wells/TableCommands.h"
#include "wells/WellChecks.h"
#include "wells/WellWrite.h"
#include "wells/WellsImport.h"
#include "wells/WellsListing.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

using platform::ui;
using wells::WellsFilter;

namespace {

// Needed before the window exists, as an argument of the base class constructor, and therefore not
// a member. What is not set here stays as wells::wellsTableSpec gives it.
controls::TableSpec wellsSpec(CzelmorApp& app) {
    controls::TableSpec spec = wells::wellsTableSpec(app);
    spec.editMenuTitle = QStringLiteral("Edit");
    spec.enterCommand = CTableWells::ID_EDIT_UPDATE;
    spec.ctrlEnterCommand = CTableWells::ID_DISPLAY_SELECTED;
    spec.doubleClickCommand = CTableWells::ID_EDIT_UPDATE;
    return spec;
}

// Matched to the members of WellValues by position, so the order matters. Coordinates stay in the
// dialog's own form here; the coordinate factor is passed separately to the functions that store
// them.
wells::WellValues valuesOf(const CEditWell& dlg) {
    return {dlg.m_well,        dlg.m_countryId,     dlg.m_projectionId,   dlg.m_eastingTop,
            dlg.m_northingTop, dlg.m_eastingBottom, dlg.m_northingBottom, dlg.m_comment};
}

} // namespace

// The menus are built last, because menuBar() and addMenu() need the finished base window.
CTableWells::CTableWells(CzelmorApp& app, QWidget* parent) : CTableWindow(app, wellsSpec(app), parent) {
    menuBar()->setObjectName(QString::number(IDR_MENU));
    buildMenus();
}

// First the entries are laid out, then handlers are attached by command id. An entry and its
// handler meet only through that id, so both have to be changed together.
void CTableWells::buildMenus() {
    QMenu* filter = addMenu(QStringLiteral("Filter"));
    addCommand(filter, ID_FILTER_BYCOUNTRY, QStringLiteral("By country"));
    addCommand(filter, ID_FILTER_BYPROJECTION, QStringLiteral("By projection system"));
    addCommand(filter, ID_FILTER_UNFILTERED, QStringLiteral("Unfiltered"));
    addCommand(filter, ID_FILTER_SUBSTRING, QStringLiteral("By substring in the wellname"));
    addCommand(filter, ID_FILTER_WITHVSP, QStringLiteral("Wells with VSP"));

    QMenu* edit = addMenu(QStringLiteral("Edit"));
    addCommand(edit, ID_EDIT_INSERT, QStringLiteral("Insert"));
    addCommand(edit, ID_EDIT_UPDATE, QStringLiteral("Update"));
    addCommand(edit, ID_EDIT_DELETE, QStringLiteral("Delete"));
    edit->addSeparator();
    addCommand(edit, ID_EDIT_READ3COLUMNS, QStringLiteral("Read wells from 3 columns text file"));
    addCommand(edit, ID_EDIT_READ5COLUMNS, QStringLiteral("Read wells from 5 columns text file"));

    QMenu* listings = addMenu(QStringLiteral("Listings"));
    addCommand(listings, ID_LISTINGS_3SELECTED,
               QStringLiteral("Create 3 columns text file from selected wells"));
    addCommand(listings, ID_LISTINGS_3ALL, QStringLiteral("Create 3 columns text file from all wells"));
    addCommand(listings, ID_LISTINGS_5SELECTED,
               QStringLiteral("Create 5 columns text file from selected wells"));
    addCommand(listings, ID_LISTINGS_5ALL, QStringLiteral("Create 5 columns text file from all wells"));

    QMenu* check = addMenu(QStringLiteral("Check"));
    addCommand(check, ID_CHECK_SAMENAME, QStringLiteral("Check wells with same name"));
    addCommand(check, ID_CHECK_COORDINATES, QStringLiteral("Check wells with same coordinates"));

    QMenu* exportMenu = addMenu(QStringLiteral("Export"));
    addCommand(exportMenu, ID_EXPORT_SELECTED, QStringLiteral("Selected"));
    addCommand(exportMenu, ID_EXPORT_ALL, QStringLiteral("All"));
    addCommand(exportMenu, ID_EXPORT_FROMTEXTFILE, QStringLiteral("From text file"));

    QMenu* reload = addMenu(QStringLiteral("Reload"));
    addCommand(reload, ID_RELOAD, QStringLiteral("Reload table"));

    QMenu* display = addMenu(QStringLiteral("Display"));
    // Qt shows the text after the tab as the shortcut; the key itself comes from ctrlEnterCommand
    // in wellsSpec.
    addCommand(display, ID_DISPLAY_SELECTED, QStringLiteral("Selected wells\tCtrl+Enter"));
    addCommand(display, ID_DISPLAY_ALL, QStringLiteral("All listed wells"));

    setCommandHandler(ID_FILTER_BYCOUNTRY, [this] { OnFilterByCountry(); });
    setCommandHandler(ID_FILTER_BYPROJECTION, [this] { OnFilterByProjection(); });
    setCommandHandler(ID_FILTER_UNFILTERED, [this] { OnFilterUnfiltered(); });
    setCommandHandler(ID_FILTER_SUBSTRING, [this] { OnFilterSubstring(); });
    setCommandHandler(ID_FILTER_WITHVSP, [this] { OnFilterWithVsp(); });
    setCommandHandler(ID_EDIT_INSERT, [this] { OnInsert(); });
    setCommandHandler(ID_EDIT_UPDATE, [this] { OnUpdate(); });
    setCommandHandler(ID_EDIT_DELETE, [this] { OnDelete(); });
    setCommandHandler(ID_EDIT_READ3COLUMNS, [this] { OnReadThreeColumns(); });
    setCommandHandler(ID_EDIT_READ5COLUMNS, [this] { OnReadFiveColumns(); });
    setCommandHandler(ID_LISTINGS_3SELECTED, [this] { OnListThreeColumns(); });
    // The listing handlers read the selection, so everything is selected first; in the other order
    // the listing would hold just the rows selected before.
    setCommandHandler(ID_LISTINGS_3ALL, [this] {
        OnSelectAll();
        OnListThreeColumns();
    });
    setCommandHandler(ID_LISTINGS_5SELECTED, [this] { OnListFiveColumns(); });
    setCommandHandler(ID_LISTINGS_5ALL, [this] {
        OnSelectAll();
        OnListFiveColumns();
    });
    setCommandHandler(ID_CHECK_SAMENAME, [this] { OnCheckSameName(); });
    setCommandHandler(ID_CHECK_COORDINATES, [this] { OnCheckCoordinates(); });
    setCommandHandler(ID_EXPORT_SELECTED, [this] { OnExportSelected(); });
    setCommandHandler(ID_EXPORT_ALL, [this] { OnExportAll(); });
    setCommandHandler(ID_EXPORT_FROMTEXTFILE, [this] { OnExportFromTextFile(); });
    setCommandHandler(ID_RELOAD, [this] { OnReload(); });
    // The map shows wells only where there is a map.
    if (app::Windows::view()) {
        // This is decided once, while the window is being built, and is not looked at again later.
        setCommandHandler(ID_DISPLAY_SELECTED, [this] { OnDisplaySelected(); });
        setCommandHandler(ID_DISPLAY_ALL, [this] { OnDisplayAll(); });
    }
}

// Filters -----------------------------------------------------------------------------------------

void CTableWells::OnFilterByCountry() {
    // PickOne answers false when nothing was chosen, and then the present filter stays.
    QString rowid, name;
    if (wells::PickOne(m_app, this, QStringLiteral("Select country!"), QStringLiteral("countries"),
                       QStringLiteral("country"), rowid, name))
        ApplyFilter(WellsFilter::byCountry(rowid, name));
}

void CTableWells::OnFilterByProjection() {
    QString rowid, name;
    if (wells::PickOne(m_app, this, QStringLiteral("Select projection system!"),
                       QStringLiteral("projections"), QStringLiteral("projection"), rowid, name))
        ApplyFilter(WellsFilter::byProjection(rowid, name));
}

// The text AskString accepts goes to the filter unchanged; if it returns false, the list stays as
// it is.
void CTableWells::OnFilterSubstring() {
    QString typed;
    if (wells::AskString(this, QStringLiteral("Give the substring in the well name!"), typed))
        ApplyFilter(WellsFilter::bySubstring(typed));
}

// This filter has no value to choose, so it is applied without a question.
void CTableWells::OnFilterWithVsp() {
    ApplyFilter(WellsFilter::withVsp());
}

// A reload is a filter applied again, so it takes the same path as the filter commands.
void CTableWells::OnReload() {
    ApplyFilter(pendingFilter());
}

// Edit --------------------------------------------------------------------------------------------

void CTableWells::OnInsert() {
    CEditWell dlg(m_app, this);
    dlg.OnInitDialog();
    if (ui().runModal(dlg) != platform::IDOK) return;
    // The coordinate factor has to be the one OnUpdate gives to ShownWell and WellEdits; otherwise
    // a well would be stored on one scale and shown on another.
    const wells::WellWriteResult written =
        wells::InsertWell(*m_app.m_mainDb, valuesOf(dlg), m_app.m_coordinateFactor);
    if (!written.ok) {
        ui().messageBox(written.error);
        return;
    }
    // The new row as a reload shows it, selected and scrolled into view.
    wells::ListInsertedRow(*this, written.rowid);
}

// Edits the first selected well and does nothing without a selection. The stored row, the texts
// shown and the texts given back are kept apart up to the write, because WellEdits needs the three
// of them.
void CTableWells::OnUpdate() {
    CListCtrlEx& l = *list();
    const std::vector<int> selected = l.GetSelectedRows();
    if (selected.empty()) return;
    const int r = selected.front();
    const QString rowid = l.GetCellText(r, wells::WC_ROWID);
    // The editor shows the well as the file holds it now, not as the list was filled (the list shows the
    // coordinates cut to decimetres, and another program may have changed the row since).
    const QString what = QStringLiteral("Well %1").arg(l.GetCellText(r, wells::WC_WELL));
    const std::optional<reference::StoredRow> read = wells::ReadRowToEdit(
        *m_app.m_mainDb, *this, QStringLiteral("wells"), rowid, wells::WellColumns(), what);
    // Without a stored row there is nothing to edit, and the editor does not open.
    if (!read) return;
    const reference::StoredRow& stored = *read;
    // These are the stored values in the form the editor shows, made with the coordinate factor.
    // They also serve as the starting point against which the given values are compared later.
    const wells::WellValues shown = wells::ShownWell(stored, m_app.m_coordinateFactor);
    CEditWell dlg(m_app, this);
    dlg.m_rowid = rowid;
    dlg.m_well = shown.name;
    dlg.m_countryId = shown.countryId;
    dlg.m_projectionId = shown.projectionId;
    dlg.m_country = m_app.GetCountryName(shown.countryId);
    dlg.m_projection = m_app.GetProjectionName(shown.projectionId);
    dlg.m_eastingTop = shown.eastingTop;
    dlg.m_northingTop = shown.northingTop;
    dlg.m_eastingBottom = shown.eastingBottom;
    dlg.m_northingBottom = shown.northingBottom;
    dlg.m_comment = shown.comment;
    // The fields are filled before this call, so the dialog can initialise itself from them.
    dlg.OnInitDialog();
    if (ui().runModal(dlg) != platform::IDOK) return;
    // The projection shown for a well stored without one is a default: stored only where the row still
    // holds none, never by a user who may not edit.
    const QString shownDefault = m_app.m_mayEdit != 0 ? dlg.countryProjection().shownDefaultId() : QString();
    // There are two reasons to write: the person changed something, or a default projection was
    // shown. A well without a projection, confirmed untouched by a user who may edit, is therefore
    // still written. With m_mayEdit at 0 shownDefault is empty, and m_changed alone decides.
    if (dlg.m_changed || !shownDefault.isEmpty()) {
        const wells::WellValues given = valuesOf(dlg);
        std::vector<db::ColumnEdit> edits = wells::WellEdits(stored, shown, given, m_app.m_coordinateFactor);
        // The fill joins the person's own edits, so both go to the database in one UpdateWell
        // call. This line also runs with an empty shownDefault, when m_changed alone led here.
        db::AddFill(edits, QStringLiteral("projection_id"), reference::IdValue(shownDefault));
        const wells::WellWriteResult written = wells::UpdateWell(
            *m_app.m_mainDb, rowid, edits, dlg.m_projectionId, dlg.m_passProjection, stored.readAt);
        // The editor has closed: a refusal's message keeps what the person gave, and, written or not, the row
        // shows what the file holds.
        wells::FinishRowEdit(*this, written.edit, rowid, what,
                             {given.name, dlg.m_country, dlg.m_projection, given.eastingTop,
                              given.northingTop, given.eastingBottom, given.northingBottom, given.comment});
    }
    // After the 3D inline report the map is to be in front.
    if (dlg.m_inlineListed) done(platform::IDOK);
}

// Deletes one well, the first selected, after a question; without a selection nothing happens and
// nothing is said.
void CTableWells::OnDelete() {
    CListCtrlEx& l = *list();
    const std::vector<int> selected = l.GetSelectedRows();
    if (selected.empty()) return;
    const int r = selected.front();
    const QString rowid = l.GetCellText(r, wells::WC_ROWID);
    // The rowid in brackets tells wells of the same name apart, for example "B-3 (57)".
    const QString question =
        QStringLiteral("Really want to delete %1 (%2) well?").arg(l.GetCellText(r, wells::WC_WELL), rowid);
    if (ui().messageBox(question, QString(), platform::MB_YESNO) != platform::IDYES) return;
    const QString name = l.GetCellText(r, wells::WC_WELL);
    // The delete gets the name as the list shows it together with the rowid, so it can be tied to
    // the row the person saw.
    const db::ListedRowsOutcome deleted =
        wells::DeleteWell(*m_app.m_mainDb, listedRow(rowid.toLongLong(), {{QStringLiteral("well"), name}},
                                                     QStringLiteral("Well %1 (%2)").arg(name, rowid)));
    // The row is taken out of the list by rowid, and only once SayListedDelete has returned true.
    if (SayListedDelete(deleted, QStringLiteral("Nothing is deleted:"))) RemoveRow(rowid);
}

void CTableWells::OnReadThreeColumns() {
    CReadWells dlg(m_app, this);
    // Zero turns uphole mode off, so the dialog reads wells. It is set before OnInitDialog, which
    // may depend on it.
    dlg.m_upholeMode = 0;
    dlg.OnInitDialog();
    ui().runModal(dlg);
}

// Reads the whole file, imports it, and then reports in a fixed order: a failure alone, or else
// the skipped header, a wrong number of columns, the list of skipped wells and last the summary.
void CTableWells::OnReadFiveColumns() {
    const QString path =
        ui().openFileName(this, QString(), m_app.m_workingDirectory,
                          QStringLiteral("5 columns well files(*.txt *.TXT);;All Files (*)"));
    // An empty path means that the file dialog was cancelled.
    if (path.isEmpty()) return;
    QFile file(path);
    // Opened without the Text flag, so Qt leaves the line ends alone and decodeText gets the
    // file's bytes as they are.
    if (!file.open(QIODevice::ReadOnly)) {
        ui().messageBox(QStringLiteral("%1\n%2").arg(path, file.errorString()));
        return;
    }
    const QString text = platform::decodeText(file.readAll());
    // The text is in memory by now, so the file need not stay open during the import.
    file.close();
    std::unique_ptr<platform::Progress> progress = ui().createProgress(this);
    // The file gives countries and projections by name; the two lambdas let the import look up
    // their ids without knowing the application class.
    const wells::FiveColumnImport imported = wells::ImportFiveColumns(
        *m_app.m_mainDb, text, [this](const QString& name) { return m_app.GetCountryId(name); },
        [this](const QString& name) { return m_app.GetProjectionId(name); }, *progress);
    // Ended before any message box opens, so that the progress display does not linger beside it.
    progress->finish();
    if (!imported.ok) {
        // Nothing was kept, and no summary follows.
        ui().messageBox(QStringLiteral("%1\nNothing was written: none of the wells of %2 is imported.")
                            .arg(imported.error, path));
        return;
    }
    if (!imported.header.isEmpty()) ui().messageBox(platform::headerSkippedMessage(path, imported.header));
    // Zero means that there is nothing to report; otherwise it is the number of columns found, so
    // 4 gives "Number of columns is 4 instead of 5."
    if (imported.wrongFieldCount)
        ui().messageBox(
            QStringLiteral("Number of columns is %1 instead of 5.").arg(imported.wrongFieldCount));
    // The wells inserted before a Cancel stay; the box names the Cancel and the wells it left unread.
    const platform::RunTally tally{imported.wells, imported.inserted,
                                   imported.wells - imported.wellsNotReached, imported.cancelled, QString()};
    // The third value of the tally is the number of wells reached: 10 wells with 3 not reached
    // give 7. A run that stopped short gets its opening from runClosingHead; a full one says, for
    // example, "8 wells are inserted into database from 10 wells in the text file."
    QString summary =
        platform::stoppedShort(tally)
            ? platform::runClosingHead(
                  tally, {QStringLiteral("well"), QStringLiteral("wells"), QStringLiteral("inserted")})
            : QStringLiteral("%1 wells are inserted into database from %2 wells in the text file.")
                  .arg(imported.inserted)
                  .arg(imported.wells);
    // The report is made from what the import found, so that it never stands with its header alone.
    const QString skipped = wells::FormatSkipped(imported);
    // With no skipped wells there is no report file, and the summary follows directly.
    if (!skipped.isEmpty()) {
        // The time in the name keeps the reports of separate imports apart, down to the second.
        const QString reportName = QStringLiteral("skipped_%1.txt").arg(m_app.GetUnixTimeNow());
        std::unique_ptr<controls::ReportFile> report = controls::OpenListing(m_app, reportName, QString());
        // A report not written whole is said instead of shown.
        if (report) report->write(skipped);
        // The report is closed before it is shown, so the viewer finds the finished file.
        // OpenListing may give back nothing, hence the null test ahead of CloseReport.
        if (report && controls::CloseReport(*report)) {
            const QString reportPath = controls::ListingPath(m_app, reportName);
            CDisplayTextFile shown(this);
            shown.m_path = reportPath;
            shown.m_caption = QStringLiteral("Skipped wells");
            ui().runModal(shown);
            // Added only after a successful close, so the summary never points to a report that
            // could not be finished.
            summary += QStringLiteral("\nThe rows not inserted, and why, are listed in %1").arg(reportPath);
        }
    }
    ui().messageBox(summary);
}

// Listings and checks -----------------------------------------------------------------------------

std::vector<wells::ListedWell> CTableWells::listedRows(const std::vector<int>& rows) const {
    // The columns are passed by position: rowid, well, country, projection, easting, northing. The
    // values come from the list's cells, so listings and checks work with coordinates as the list
    // shows them, not as the database stores them.
    return wells::ListedRowsOf(*list(), rows,
                               {wells::WC_ROWID, wells::WC_WELL, wells::WC_COUNTRY, wells::WC_PROJECTION,
                                wells::WC_EASTING, wells::WC_NORTHING});
}

// The common way out for the column listings and the checks; the callers choose the file name and
// title and bring the finished text.
void CTableWells::writeListing(const QString& fileName, const QString& title, const QString& body) {
    wells::WriteReport(m_app, fileName, title, body);
}

void CTableWells::OnListThreeColumns() {
    // The rows carry the same six columns for both listings; the formatter decides which of them
    // are written.
    const auto rows = listedRows(list()->GetSelectedRows());
    writeListing(QStringLiteral("wells_%1.txt").arg(m_app.GetUnixTimeNow()), QStringLiteral("wells"),
                 wells::FormatThreeColumns(rows));
}

void CTableWells::OnListFiveColumns() {
    const auto rows = listedRows(list()->GetSelectedRows());
    writeListing(QStringLiteral("wells5colums_%1.txt").arg(m_app.GetUnixTimeNow()),
                 QStringLiteral("wells5colums"), wells::FormatFiveColumns(rows));
}

// One routine for both checks: sameName chooses the sort columns, the way pairs are found, the
// file name and the form of the report. Sort columns are numbered one higher than the WC_
// positions, so the bare constant would name the wrong column.
void CTableWells::check(bool sameName) {
    CListCtrlEx& l = *list();
    // The list stays sorted as the check compared it.
    if (sameName)
        l.SetSortColumns({wells::WC_WELL + 1});
    else
        l.SetSortColumns({wells::WC_EASTING + 1, wells::WC_NORTHING + 1});
    // Collected after the sort, because rows are taken by their place in the list; collected
    // earlier, they would stand in the old order. Every listed well takes part, selected or not.
    const auto rows = listedRows(wells::AllRows(l));
    // The report is formatted from these pairs and the same rows vector, so the vector must not be
    // reordered in between.
    const auto pairs = sameName ? wells::SameNamePairs(rows) : wells::ClosePairs(rows);
    const QString pattern =
        sameName ? QStringLiteral("wellssamename_%1.txt") : QStringLiteral("wellscoordinates_%1.txt");
    // The title names the filter because the check covers just the wells it lets through.
    writeListing(pattern.arg(m_app.GetUnixTimeNow()), QStringLiteral("Wells %1").arg(filter().text),
                 wells::FormatCheckReport(rows, pairs, sameName));
}

void CTableWells::OnCheckSameName() {
    check(true);
}

void CTableWells::OnCheckCoordinates() {
    check(false);
}

// Export ------------------------------------------------------------------------------------------

void CTableWells::OnExportSelected() {
    // The number in the title counts the listed wells, not the selected ones: 5 selected out of
    // 200 gives "selected from 200 wells".
    controls::ListSelectedRows(
        m_app, QStringLiteral("wells"),
        QStringLiteral("Wells %1 (selected from %2 wells)").arg(filter().text).arg(list()->GetItemCount()),
        *list());
}

void CTableWells::OnExportAll() {
    controls::ListAllRows(m_app, QStringLiteral("wells"), QStringLiteral("Wells %1").arg(filter().text),
                          *list());
}

void CTableWells::OnExportFromTextFile() {
    // Zero means that no row was selected from the file, and the export is left out.
    if (controls::SelectRowsFromTextFile(m_app, *list(), wells::WC_WELL, QStringLiteral("wells")) == 0)
        return;
    OnExportSelected();
}

// Display -----------------------------------------------------------------------------------------

void CTableWells::OnDisplaySelected() {
    // The callback describes a row for the map from the list's cells alone, without a database
    // query. It returns true for each row, so none is passed over here.
    const CListCtrlEx& l = *list();
    wells::DisplaySelectedRows(*this, m_app, &app::DisplayRequests::m_wellIdsToDisplay,
                               QStringLiteral("No well are selected to display!"),
                               [&l](int row, wells::DisplayItem& item) {
                                   item.projection = l.GetCellText(row, wells::WC_PROJECTION);
                                   item.name = l.GetCellText(row, wells::WC_WELL);
                                   item.id = l.GetCellText(row, wells::WC_ROWID).toLongLong();
                                   return true;
                               });
}

// Selects first, because the display takes its wells from the selection; the rows stay selected
// afterwards.
void CTableWells::OnDisplayAll() {
    OnSelectAll();
    OnDisplaySelected();
}

void CTableWells::contextMenu(CListCtrlEx&, const QPoint& globalPos) {
    // The menu returned replaces the one kept before, so lastContextMenu() gives the latest.
    m_contextMenu = wells::ShowEditContextMenu(*this, m_app, m_contextMenu, globalPos, IDR_CONTEXT_MENU,
                                               ID_EDIT_UPDATE, ID_EDIT_DELETE);
}

#include "moc_TableWells.cpp"
