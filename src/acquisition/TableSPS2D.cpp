/*
 * Runs the window of acquired 2D lines: it builds the menus, binds command ids to handlers and
 * carries out filtering, editing, deleting, projection conversion, bulk setting and display. A
 * handler typically takes the selected row, reads the rowid from its first column and works on the
 * stored line by that rowid, since a row number holds only until the list is sorted or refilled.
 * Writing handlers go through helpers on the main database and touch the grid afterwards, by
 * patching cells, refreshing the row or removing it, so the person keeps their place in the list.
 */
#include "acquisition/TableSPS2D.h"

#include "acquisition/AcquiredEdit.h"
#include "acquisition/AlineWrite.h"
#include "acquisition/EditSPS2D.h"
#include "acquisition/PickOne.h"
#include "acquisition/Sps2DListing.h"
#include "app/EditorRequests.h"
#include "app/EnableRules.h"
#include "app/MissingSpsFiles.h"
#include "app/Windows.h"
#include "app/zelmorApp.h"
#include "controls/GetString.h"
#include "controls/ListCtrlEx.h"
#include "controls/ListSearch.h"
#include "controls/Listing.h"
#include "controls/SelectOne.h"
#include "controls/SelectYear.h"
#include "db/EditedRow.h"
#include "db/ListedRow.h"
#include "db/SpsOwner.h"
#include "db/SqliteApi.h"
#include "db/SqliteDB.h"
#include "geo/Convert.h"
#include "lines/LinesBulkUpdate.h"
#include "platform/Ui.h"
#include "reference/ConvertProjection.h"
#include "sps/Registration.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

#include <algorithm>
#include <optional>

using acquisition::AlineColumn;
using acquisition::Sps2DFilter;
using platform::ui;
using namespace acquisition;

namespace {

// Extends the listing's description with this window's commands. It runs while the base class is
// being initialised, before any member of the window exists, so it can depend on the application
// alone.
controls::TableSpec tableSpec(CzelmorApp& app) {
    controls::TableSpec spec = sps2DTableSpec(app);
    // This title has to stay equal to that of the Edit menu added in buildMenus.
    spec.editMenuTitle = QStringLiteral("Edit");
    spec.editCommands = {CTableSPS2D::ID_SPS_INSERT,
                         CTableSPS2D::ID_PROJECTION_CONVERT,
                         CTableSPS2D::ID_SET_COUNTRY,
                         CTableSPS2D::ID_SET_YEAR,
                         CTableSPS2D::ID_SET_INSTRUMENT,
                         CTableSPS2D::ID_PRIVATE_CONTRACTOR,
                         CTableSPS2D::ID_PRIVATE_INSTRUMENT,
                         CTableSPS2D::ID_PRIVATE_YEAR,
                         CTableSPS2D::ID_PRIVATE_CORRECT_CONTRACTORS};
    // Enter without Ctrl is taken by the window itself (it does not test the edit right).
    spec.enterCommand = CTableSPS2D::ID_EDIT_UPDATE;
    // buildMenus binds this command's display handler only if a view able to load 2D SPS lines
    // exists when the window is built.
    spec.ctrlEnterCommand = CTableSPS2D::ID_DISPLAY_SELECTED;
    spec.doubleClickCommand = CTableSPS2D::ID_EDIT_UPDATE;
    return spec;
}

} // namespace

CTableSPS2D::CTableSPS2D(CzelmorApp& app, QWidget* parent) : CTableWindow(app, tableSpec(app), parent) {
    menuBar()->setObjectName(QString::number(IDR_MENU));
    buildMenus();
    InstallSpsFileCommands();
}

CTableSPS2D::~CTableSPS2D() = default;

// Entries and handlers meet only through the command id, so an entry can be moved or renamed
// without touching its handler. The context menu reaches the Update and Delete handlers by the
// same ids through runCommand.
void CTableSPS2D::buildMenus() {
    QMenu* filter = addMenu(QStringLiteral("Filter"));
    addCommand(filter, ID_FILTER_BYCOUNTRY, QStringLiteral("By country"));
    addCommand(filter, ID_FILTER_BYPROJECTION, QStringLiteral("By projection"));
    addCommand(filter, ID_FILTER_UNFILTERED, QStringLiteral("Unfiltered"));
    addCommand(filter, ID_FILTER_BYYEAR, QStringLiteral("By year"));
    addCommand(filter, ID_FILTER_INLINENAME, QStringLiteral("In line name"));

    QMenu* edit = addMenu(QStringLiteral("Edit"));
    addCommand(edit, ID_EDIT_UPDATE, QStringLiteral("Update"));
    addCommand(edit, ID_EDIT_DELETE, QStringLiteral("Delete"));

    QMenu* sps = addMenu(QStringLiteral("SPS"));
    addCommand(sps, ID_SPS_INSERT, QStringLiteral("Insert/replace selected SPS files"));
    addCommand(sps, ID_SPS_CREATE_SELECTED, QStringLiteral("Create SPS files of selected lines"));
    addCommand(sps, ID_SPS_CREATE_FROMTEXTFILE, QStringLiteral("Create SPS files of lines from text file"));
    addCommand(sps, ID_SPS_RECEIVERS, QStringLiteral("Receiver table"));
    addCommand(sps, ID_SPS_SOURCES, QStringLiteral("Source table"));
    addCommand(sps, ID_SPS_RELATIONS, QStringLiteral("Relation table"));
    addCommand(sps, ID_SPS_HEADER, QStringLiteral("Header"));
    addCommand(sps, ID_SPS_CONVERT_OCTAL, QStringLiteral("Convert selected octal FFID"));

    QMenu* projection = addMenu(QStringLiteral("Projection"));
    addCommand(projection, ID_PROJECTION_CONVERT, QStringLiteral("Convert"));

    QMenu* check = addMenu(QStringLiteral("Check SPS"));
    addCommand(check, ID_CHECK_TABLES, QStringLiteral("Check SPS tables"));
    addCommand(check, ID_CHECK_OCTAL, QStringLiteral("Check selected octal FFIDs"));
    addCommand(check, ID_CHECK_SAMENAMES, QStringLiteral("Same line names"));
    addCommand(check, ID_CHECK_NATURALIA, QStringLiteral("Strange naturalia"));
    addCommand(check, ID_CHECK_INTEGER, QStringLiteral("Reciver points integer?"));

    QMenu* naturalia = addMenu(QStringLiteral("Update naturalia"));
    addCommand(naturalia, ID_NATURALIA_SELECTED, QStringLiteral("Selected lines"));
    addCommand(naturalia, ID_NATURALIA_ALL, QStringLiteral("All lines"));

    QMenu* exportMenu = addMenu(QStringLiteral("Export"));
    addCommand(exportMenu, ID_EXPORT_SELECTED, QStringLiteral("Selected"));
    addCommand(exportMenu, ID_EXPORT_ALL, QStringLiteral("All"));
    addCommand(exportMenu, ID_EXPORT_FROMTEXTFILE, QStringLiteral("From text file"));

    QMenu* set = addMenu(QStringLiteral("Set selected"));
    addCommand(set, ID_SET_PROJECTION, QStringLiteral("Projection"));
    addCommand(set, ID_SET_CONTRACTOR, QStringLiteral("Contractor"));
    addCommand(set, ID_SET_COUNTRY, QStringLiteral("Country"));
    addCommand(set, ID_SET_YEAR, QStringLiteral("Year"));
    addCommand(set, ID_SET_INSTRUMENT, QStringLiteral("Instrument"));

    QMenu* display = addMenu(QStringLiteral("Display"));
    addCommand(display, ID_DISPLAY_SELECTED, QStringLiteral("Basemap -selected lines"));
    addCommand(display, ID_DISPLAY_ALL, QStringLiteral("Basemap-all lines"));
    addCommand(display, ID_DISPLAY_SPREAD, QStringLiteral("Spread"));
    addCommand(display, ID_DISPLAY_ELEVATION, QStringLiteral("Elevation"));

    // openingStarts finds this menu by its title, so the two texts have to change together.
    QMenu* personal = addMenu(QStringLiteral("Private"));
    addCommand(personal, ID_PRIVATE_CONTRACTOR, QStringLiteral("Contractor"));
    addCommand(personal, ID_PRIVATE_INSTRUMENT, QStringLiteral("Instrument"));
    addCommand(personal, ID_PRIVATE_YEAR, QStringLiteral("Year"));
    addCommand(personal, ID_PRIVATE_CORRECT_CONTRACTORS, QStringLiteral("Correct contractors"));
    addCommand(personal, ID_PRIVATE_CORRECT_INSTRUMENTS, QStringLiteral("Correct instruments"));

    setCommandHandler(ID_FILTER_BYCOUNTRY, [this] { OnFilterByCountry(); });
    setCommandHandler(ID_FILTER_BYPROJECTION, [this] { OnFilterByProjection(); });
    setCommandHandler(ID_FILTER_UNFILTERED, [this] { OnFilterUnfiltered(); });
    setCommandHandler(ID_FILTER_BYYEAR, [this] { OnFilterByYear(); });
    setCommandHandler(ID_FILTER_INLINENAME, [this] { OnFilterInLineName(); });
    setCommandHandler(ID_EDIT_UPDATE, [this] { OnUpdate(); });
    setCommandHandler(ID_EDIT_DELETE, [this] { OnDelete(); });
    setCommandHandler(ID_SPS_RECEIVERS, [this] { OnReceiverTable(); });
    setCommandHandler(ID_SPS_SOURCES, [this] { OnSourceTable(); });
    setCommandHandler(ID_SPS_RELATIONS, [this] { OnRelationTable(); });
    setCommandHandler(ID_SPS_HEADER, [this] { OnHeader(); });
    setCommandHandler(ID_PROJECTION_CONVERT, [this] { OnConvertProjection(); });
    setCommandHandler(ID_SET_PROJECTION, [this] { OnSetProjection(); });
    setCommandHandler(ID_SET_CONTRACTOR, [this] { OnSetContractor(); });
    setCommandHandler(ID_SET_COUNTRY, [this] { OnSetCountry(); });
    setCommandHandler(ID_SET_YEAR, [this] { OnSetYear(); });
    setCommandHandler(ID_SET_INSTRUMENT, [this] { OnSetInstrument(); });
    bindCheckCommands();
    // SPS points reach the map only where the map can load them.
    if (app::View* view = app::Windows::view(); view && view->canLoad(app::ObjectKind::SpsLines2D)) {
        // The view's abilities are tested once, while the window is being built. The handler asks
        // for the view again when it runs, because the view may be gone by then.
        setCommandHandler(ID_DISPLAY_SELECTED, [this] { OnDisplaySelected(); });
        setCommandHandler(ID_DISPLAY_ALL, [this] { OnDisplayAll(); });
    }
    // The profiles replace the map, where the view can show them.
    if (app::View* view = app::Windows::view(); view && view->canLoad(app::ObjectKind::Profiles)) {
        // The flag picks the kind of profile: false for elevations, true for the spread.
        setCommandHandler(ID_DISPLAY_ELEVATION, [this] { OnDisplayProfile(false); });
        setCommandHandler(ID_DISPLAY_SPREAD, [this] { OnDisplayProfile(true); });
    }
}

// Greys what the person may not use and returns true whatever it finds. Both look-ups are tested
// for null, so an absent entry or menu is passed over. For the Private menu the menu's own action
// is disabled, which closes the whole menu without visiting its entries.
bool CTableSPS2D::openingStarts() {
    // The import of SPS files writes lines: it is greyed without the edit right.
    if (m_app.m_mayEdit == 0)
        if (QAction* insert = commandAction(ID_SPS_INSERT)) insert->setEnabled(false);
    // The "Private" commands are the developer's own (Settings/userName equal to Settings/developerUserName).
    if (QMenu* personal = menu(QStringLiteral("Private")))
        personal->menuAction()->setEnabled(app::isDeveloper(m_app.m_userName, app::developerUserName()));
    return true;
}

bool CTableSPS2D::firstFillDone() {
    if (QPushButton* walk = button(IDC_SHOW_SELECTED)) walk->setText(QStringLiteral("No selected items"));
    return true;
}

// Sees key presses before the base class does. Returning true ends the event here; otherwise the
// base class would get the same Enter as well. Both the main and the keypad Enter are covered, and
// since only Ctrl is tested, Shift+Enter edits too.
bool CTableSPS2D::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // Enter edits even without the edit right; Ctrl+Enter goes the common way.
        if (enter && !key->modifiers().testFlag(Qt::ControlModifier)) {
            OnUpdate();
            return true;
        }
    }
    return CTableWindow::eventFilter(watched, event);
}

// Rows --------------------------------------------------------------------------------------------

int CTableSPS2D::firstSelected() const {
    // The result is a row position, or -1 for an empty selection. With several rows selected,
    // commands for a single line work on the first one reported.
    const std::vector<int> selected = list()->GetSelectedRows();
    return selected.empty() ? -1 : selected.front();
}

// Passes -1 on after telling the person, so a caller only has to return and must not show a
// message of its own.
int CTableSPS2D::firstSelectedOrTold() const {
    const int row = firstSelected();
    if (row < 0) ui().messageBox(QStringLiteral("No selected line!"));
    return row;
}

// Makes one row the selected, current and visible one after the rows were reattached. The row
// number is forced into the list: with 5 rows, 9 becomes 4 and -1 becomes 0.
void CTableSPS2D::reselect(int row) {
    CListCtrlEx& l = *list();
    controls::UnselectAllRows(l);
    const int n = l.GetItemCount();
    // An empty list has to leave here, because the clamp below would yield -1.
    if (n == 0) return;
    row = std::min(std::max(row, 0), n - 1);
    l.SetItemSelected(row, true);
    // NoUpdate moves the current index alone and leaves the selection set just above as it is.
    l.selectionModel()->setCurrentIndex(l.model()->index(row, 0), QItemSelectionModel::NoUpdate);
    l.EnsureVisible(row);
    l.setFocus(Qt::OtherFocusReason);
}

// Filters -----------------------------------------------------------------------------------------

void CTableSPS2D::OnFilterByCountry() {
    QString rowid;
    // The name goes into the pick holding the country of the line last opened in OnUpdate; after a
    // successful pick it is the chosen country's name and becomes part of the filter text.
    QString name = m_lastCountryName;
    if (acquisition::PickOne(m_app, this, QStringLiteral("Select country!"), QStringLiteral("countries"),
                             QStringLiteral("country"), rowid, name))
        ApplyFilter(Sps2DFilter::byCountry(rowid, name));
}

void CTableSPS2D::OnFilterByProjection() {
    QString rowid, name;
    if (acquisition::PickOne(m_app, this, QStringLiteral("Select projection system!"),
                             QStringLiteral("projections"), QStringLiteral("projection"), rowid, name))
        ApplyFilter(Sps2DFilter::byProjection(rowid, name));
}

void CTableSPS2D::OnFilterByYear() {
    CSelectYear dlg(m_app, this);
    dlg.m_mode = CSelectYear::ModeDistinct;
    dlg.m_table = QStringLiteral("alines");
    dlg.m_column = QStringLiteral("year");
    if (ui().runModal(dlg) != platform::IDOK) return;
    ApplyFilter(Sps2DFilter::byYear(dlg.m_year));
}

void CTableSPS2D::OnFilterInLineName() {
    CGetString dlg(this);
    dlg.m_caption = QStringLiteral("Give a substring in the line name!");
    if (ui().runModal(dlg) != platform::IDOK) return;
    ApplyFilter(Sps2DFilter::inLineName(dlg.m_text));
}

// Edit --------------------------------------------------------------------------------------------

void CTableSPS2D::OnUpdate() {
    // Without a selection nothing happens and nothing is said, unlike the SPS commands, which use
    // firstSelectedOrTold.
    const int r = firstSelected();
    if (r < 0) return;
    const QString rowid = list()->GetCellText(r, AC_ROWID);
    // The name as listed is kept for the message about a vanished line, when there is no stored
    // name left to show.
    const QString shownName = list()->GetCellText(r, AC_LINE);
    // The editor opens on the line as stored now, not as it was when the grid was filled, and writes
    // back only what the person changed.
    db::EditedRow stored;
    // Each column asked of stored further down has to be in this list. A failed read and a
    // vanished row are separate outcomes: the first shows the database error, the second says that
    // the line is gone.
    const db::EditedRow::Read read =
        stored.read(*m_app.m_mainDb, QStringLiteral("alines"), rowid.toLongLong(),
                    {QStringLiteral("line"), QStringLiteral("country_id"), QStringLiteral("contractor_id"),
                     QStringLiteral("projection_id"), QStringLiteral("year"), QStringLiteral("instrument_id"),
                     QStringLiteral("comment")});
    if (read == db::EditedRow::Read::Failed) {
        ui().messageBox(stored.errorText());
        return;
    }
    if (read == db::EditedRow::Read::Gone) {
        SayListedRowGone(QStringLiteral("Acquired line %1").arg(shownName));
        return;
    }
    // The grid row is refreshed before the editor opens, so that the list behind it agrees with
    // the values being edited.
    UpdateRows({rowid});
    auto text = [&stored](const char* column) { return stored.text(QString::fromLatin1(column)); };
    CEditSPS2D dlg(m_app, this);
    dlg.m_line = text("line");
    dlg.m_countryId = text("country_id");
    dlg.m_contractorId = text("contractor_id");
    dlg.m_projectionId = text("projection_id");
    dlg.m_instrumentId = text("instrument_id");
    dlg.m_year = text("year");
    dlg.m_comment = text("comment");
    dlg.m_countryName = m_app.GetCountryName(dlg.m_countryId);
    dlg.m_contractorName = m_app.GetContractorName(dlg.m_contractorId);
    dlg.m_projectionName = m_app.GetProjectionName(dlg.m_projectionId);
    dlg.m_instrumentName = m_app.GetInstrumentName(dlg.m_instrumentId);
    // Remembered for the next country filter, which starts from this name.
    m_lastCountryName = dlg.m_countryName;
    bool deleted = false;
    // Captures this method's locals by reference, which holds because runModal returns before they
    // go out of scope; the callback must not be kept or called later. It returns true when the
    // edit is settled, and false when the person should go on with the values still in the editor.
    dlg.m_apply = [&] {
        // The projection shown for a row stored without one is a default, no edit: stored only where the row
        // still holds none, never by a user who may not edit.
        const QString projection =
            dlg.m_projectionDefault->typed(dlg.m_projectionId, stored.text(QStringLiteral("projection_id")));
        const db::EditedRow::TypedValues defaults =
            dlg.m_projectionDefault->fills(dlg.m_projectionId, m_app.m_mayEdit != 0);
        const db::EditedRow::TypedValues typed = {{QStringLiteral("line"), dlg.m_line},
                                                  {QStringLiteral("country_id"), dlg.m_countryId},
                                                  {QStringLiteral("contractor_id"), dlg.m_contractorId},
                                                  {QStringLiteral("projection_id"), projection},
                                                  {QStringLiteral("year"), dlg.m_year},
                                                  {QStringLiteral("instrument_id"), dlg.m_instrumentId},
                                                  {QStringLiteral("comment"), dlg.m_comment}};
        // Names the line by its stored name, not the typed one: if A is being renamed to B,
        // messages still speak of A, the name the person finds in the list.
        const QString what = QStringLiteral("Acquired line %1").arg(stored.text(QStringLiteral("line")));
        // The deleted flag is set through this call and read after the editor has closed, where it
        // decides between removing the row and refreshing it.
        if (WriteAcquiredEdit(*m_app.m_mainDb, stored, typed, what, deleted, defaults)) return true;
        // The editor keeps the person's values; the grid shows what the file holds.
        UpdateRows({rowid});
        return false;
    };
    // The fields, the names and m_apply have to be set before the dialog is initialised.
    dlg.OnInitDialog();
    // The dialog's result is not needed: the deleted flag and a fresh read of the row tell what
    // happened, for OK and Cancel alike.
    ui().runModal(dlg);
    if (deleted) {
        RemoveRow(rowid);
        return;
    }
    // Written or not, the row shows the stored line; a reload would lose the person's place in the list.
    UpdateRows({rowid});
}

// Deletes one line together with its SPS rows, in steps whose order matters. The checks that can
// refuse come first, then the questions, and only then DeleteAline. The processed lines that refer
// to the line are read before the second question and compared again at the moment of deleting, so
// the person's consent covers the links that are really lost. The grid row goes last, once every
// outcome that leaves the line in place has been ruled out.
void CTableSPS2D::OnDelete() {
    // Deleting needs root, a stricter right than m_mayEdit. The context menu enables Delete by
    // selection alone, so the right is tested here, where both menus arrive.
    if (m_app.m_isRoot == 0) {
        ui().messageBox(QStringLiteral("%1\n%2").arg(
            QStringLiteral("It is not adviced to delete SPS files. it can be deleted only by root."),
            QStringLiteral("If it is wrong, you can replace it with the corrected SPS files.")));
        return;
    }
    const int r = firstSelected();
    if (r < 0) return;
    const QString rowid = list()->GetCellText(r, AC_ROWID);
    const QString line = list()->GetCellText(r, AC_LINE);
    // The line's SPS rows live in its SPS file: without the file they would outlive the line.
    if (const QString file = m_app.MissingSpsFile(db::SpsKind::TwoD, rowid); !file.isEmpty()) {
        ui().messageBox(app::NothingDeleted(app::MissingSpsFileEntry(line, file)));
        return;
    }
    // A line that never had SPS imported has no file to delete rows from, and none is made.
    const bool neverMade = m_app.SpsFileNeverMade(db::SpsKind::TwoD, rowid);
    if (ui().messageBox(QStringLiteral("Really want to delete %1 '%2' SPS files?").arg(line, rowid),
                        QString(), platform::MB_YESNO) != platform::IDYES)
        return;
    // The lines the question names are read after this mark: lines linked since are another program's
    // doing only where another connection wrote the file meanwhile.
    const db::ListingMark askedAt = db::MarkListing(*m_app.m_mainDb);
    const platform::Result<std::vector<ReferringLine>> referring =
        ReferringLines(*m_app.m_mainDb, rowid.toLongLong());
    if (!referring) {
        ui().messageBox(referring.message());
        return;
    }
    // The question names every processed line that loses its link; asked again with the lines stored now
    // where one was linked meanwhile.
    const auto asked = [](const std::vector<ReferringLine>& lines, const QString& changed) {
        // With no processed line referring to it, nothing loses a link, and the first confirmation
        // is enough.
        if (lines.empty()) return true;
        QString names;
        for (const ReferringLine& referringLine : lines)
            names += QLatin1Char('\n') + referringLine.name;
        // The count is filled in before the names. As the names go in last, a line name that
        // happens to contain a percent sign and a digit is not taken for a placeholder.
        const QString question =
            QStringLiteral("%1 processed lines referring to it will loose its connection to SPS files!\n%2\n"
                           "Do you really want to delete it?")
                .arg(lines.size())
                .arg(names);
        // The changed text is empty the first time and explains on later rounds why the question
        // comes back.
        return ui().messageBox(changed + question, QString(), platform::MB_YESNO) == platform::IDYES;
    };
    if (!asked(*referring, QString())) return;
    const platform::Result<QString> spsFile =
        app::SpsFileToDeleteFrom(m_app, db::SpsKind::TwoD, rowid, line, neverMade);
    if (!spsFile) {
        ui().messageBox(spsFile.message());
        return;
    }
    QString kept;
    db::ListedRowState left;
    // Carries the line name as it was listed, so that the deletion is tied to the row the person
    // saw and not to the rowid alone.
    const db::ListedRow listed = listedRow(rowid.toLongLong(), {{QStringLiteral("line"), line}},
                                           QStringLiteral("Acquired line %1 (%2)").arg(line, rowid));
    // Holds what the person has agreed to, the referring lines and the mark they were read at.
    // DeleteAline reports a newer set back through the same object.
    ReferringCheck check{*referring, false, {}, askedAt};
    platform::Status deleted;
    // Each round tries the deletion and leaves the loop on an error or when the referring lines
    // are still those agreed to. If the person agreed to losing the link of A and B was linked
    // meanwhile, the question is put again for A and B, and a yes starts another round. A no
    // leaves the method with the grid row untouched.
    for (;;) {
        deleted = DeleteAline(
            *m_app.m_mainDb, *spsFile, listed, check,
            [this](const QString& question) {
                return ui().messageBox(question, windowTitle(),
                                       platform::MB_YESNO | platform::MB_ICONQUESTION) == platform::IDYES;
            },
            &kept, &left);
        if (!deleted || !check.changed) break;
        if (!asked(check.now,
                   db::SaidBy(check.writers,
                              QStringLiteral("Another program linked processed lines to it since the "
                                             "question: nothing is deleted yet.\n"),
                              QStringLiteral("Processed lines were linked to it since the question: nothing "
                                             "is deleted yet.\n"))))
            return;
        // The lines and their mark move on together; a new list with the old mark would judge
        // later changes from the wrong moment.
        check.asked = check.now;
        check.askedAt = check.nowAt;
    }
    // The outcomes are told apart in this order: an error, a row that no longer matches the list,
    // and a line kept for the reason given in the text. Only what passes all three tests counts as
    // deleted.
    if (!deleted) {
        ui().messageBox(deleted.message() + QStringLiteral("\nNothing is deleted."));
        return;
    }
    if (!left.same()) {
        ShowRowsLeft({{}, {listed.rowid}, {left}, {}}, QStringLiteral("Nothing is deleted:"));
        return;
    }
    if (!kept.isEmpty()) {
        ui().messageBox(kept, windowTitle(), platform::MB_OK | platform::MB_ICONINFORMATION);
        return;
    }
    RemoveRow(rowid);
    // The caption is built after RemoveRow, so that the counts already leave the line out. With
    // the filter text "in France", 41 lines listed and 250 in all it reads "Acquired lines in
    // France (41/250)".
    setWindowTitle(controls::FormatCaption(
        QStringLiteral("Acquired lines %s (%d/%d)"),
        {filter().text, QString::number(listedCount()), QString::number(totalCount())}));
}

void CTableSPS2D::contextMenu(CListCtrlEx& l, const QPoint& globalPos) {
    if (!m_app.m_mayEdit) return;
    // popup returns at once, so a menu has to outlive the call that made it and is disposed of
    // when the next one is opened. deleteLater waits for the event loop, in case the old menu is
    // still handling an event.
    if (m_contextMenu) m_contextMenu->deleteLater();
    m_contextMenu = new QMenu(this);
    m_contextMenu->setObjectName(QString::number(IDR_MENU));
    const bool any = l.GetSelectedCount() > 0;
    QAction* update = m_contextMenu->addAction(QStringLiteral("Update"));
    update->setObjectName(QString::number(ID_EDIT_UPDATE));
    update->setEnabled(any);
    // Goes through runCommand rather than calling the handler, so the command takes the same path
    // as from the menu bar.
    connect(update, &QAction::triggered, this, [this] { runCommand(ID_EDIT_UPDATE); });
    QAction* del = m_contextMenu->addAction(QStringLiteral("Delete"));
    del->setObjectName(QString::number(ID_EDIT_DELETE));
    del->setEnabled(any);
    connect(del, &QAction::triggered, this, [this] { runCommand(ID_EDIT_DELETE); });
    m_contextMenu->popup(globalPos);
}

// SPS ---------------------------------------------------------------------------------------------

void CTableSPS2D::openRecordTable(bool relations, const QString& table) {
    // Shared by the receiver, source and relation commands. The flag chooses the kind of record
    // table; relations come with an empty table name, while point records need the name to tell
    // receivers from sources.
    const int r = firstSelectedOrTold();
    if (r < 0) return;
    app::SpsRecordTableFields fields;
    fields.kind = relations ? app::SpsRecordTableFields::Kind::Relations
                            : app::SpsRecordTableFields::Kind::PointRecords;
    fields.dimension = QStringLiteral("2D");
    fields.table = table;
    fields.id = list()->GetCellText(r, AC_ROWID).toLongLong();
    // The project id of a 2D line is 0 here, the same value OnHeader uses to select a line's
    // header records.
    fields.aprojectId = QStringLiteral("0");
    fields.lineName = list()->GetCellText(r, AC_LINE);
    sps::RunSpsRecordTable(this, fields);
}

void CTableSPS2D::OnReceiverTable() {
    openRecordTable(false, QStringLiteral("receivers"));
}

void CTableSPS2D::OnSourceTable() {
    openRecordTable(false, QStringLiteral("sources"));
}

void CTableSPS2D::OnRelationTable() {
    openRecordTable(true, QString());
}

void CTableSPS2D::OnHeader() {
    const int r = firstSelectedOrTold();
    if (r < 0) return;
    const QString rowid = list()->GetCellText(r, AC_ROWID);
    // A missing SPS file is named before any report is begun: an empty listing would say the line has no
    // header records.
    const platform::Result<CSqliteDB*> sps =
        app::OwnerSps(m_app, db::SpsKind::TwoD, rowid, list()->GetCellText(r, AC_LINE));
    if (!sps) {
        ui().messageBox(sps.message());
        return;
    }
    // The time in the name keeps a listing from overwriting one made at another moment.
    const QString fileName = QStringLiteral("haedertable_%1.txt").arg(m_app.GetUnixTimeNow());
    std::unique_ptr<controls::ReportFile> report =
        controls::OpenListing(m_app, fileName, QStringLiteral("haedertable"));
    if (!report) return;
    // The text added at the end of the query comes from the program and is inserted directly; the
    // rowid is bound as a parameter.
    const QString sql = QStringLiteral("SELECT line FROM headers WHERE aproject_id='0' AND id=?%1")
                            .arg(db::spsOwner::OwnLinesOnly(**sps));
    Statement statement(**sps, sql);
    // The records are collected before the first one is written, so an error halfway through
    // leaves no partial listing that could pass for the whole header.
    QStringList records;
    bool ok = statement.ok();
    if (ok) {
        statement.bindAll({rowid.toLongLong()});
        int rc = 0;
        while ((rc = statement.step()) == db::SQLITE_ROW)
            records.append(statement.columnText(0));
        // The loop also ends on an error; only SQLITE_DONE means that all records were read.
        ok = rc == db::SQLITE_DONE;
    }
    if (!ok) {
        // The report is closed before the message appears, and CloseListing is left to the
        // successful path.
        report->close();
        ui().messageBox(QStringLiteral("%1\n%2").arg(statement.renderedSql(), statement.errorText()));
        return;
    }
    for (const QString& record : records)
        *report << record << "\n";
    controls::CloseListing(m_app, *report, fileName);
}

// Projection --------------------------------------------------------------------------------------

void CTableSPS2D::OnConvertProjection() {
    // Everything that can refuse the conversion comes before ConvertStoredPoints: the selection,
    // the SPS file, the confirmation, both zones, the target's entry in the projections table and
    // the opened database. Up to that call nothing stored has been changed.
    const int r = firstSelectedOrTold();
    if (r < 0) return;
    const QString rowid = list()->GetCellText(r, AC_ROWID);
    // The points to convert live in the line's SPS file: without it the line keeps its projection too.
    if (const QString file = m_app.MissingSpsFile(db::SpsKind::TwoD, rowid); !file.isEmpty()) {
        ui().messageBox(
            app::LeftAsTheyWere({app::MissingSpsFileEntry(list()->GetCellText(r, AC_LINE), file)}));
        return;
    }
    if (ui().messageBox(
            QStringLiteral("A French projection system will be converted to another one and replaced "
                           "in SPS database."),
            QString(), platform::MB_YESNO) != platform::IDYES)
        return;
    // Taken from the list, not from the database. The same text is handed to ConvertStoredPoints,
    // which compares it with the stored projection and reports a difference through
    // projectionChanged.
    const QString projection = list()->GetCellText(r, AC_PROJECTION);
    const int sourceZone = geo::LambertZoneFromName(projection);
    // A negative zone means that the name is not a Lambert zone the converter knows.
    if (sourceZone < 0) {
        ui().messageBox(QStringLiteral("'%1' projection system can not be converted").arg(projection));
        return;
    }
    CConvertProjection dlg(this);
    dlg.m_lineName = list()->GetCellText(r, AC_LINE);
    dlg.m_currentProjection = projection;
    // The dialog starts on the present zone, so pressing OK without choosing another one meets the
    // equality test below and ends the command without any change.
    dlg.m_outputZone = sourceZone;
    if (ui().runModal(dlg) != platform::IDOK) return;
    const int targetZone = dlg.m_outputZone;
    if (targetZone == sourceZone) return;
    CConvert convert;
    if (!convert.SelectZones(sourceZone, targetZone)) return;
    const QString targetName = convert.target().name;
    // The line's new projection must exist before a single point moves.
    const QString targetId = m_app.GetProjectionId(targetName);
    if (targetId.isEmpty()) {
        ui().messageBox(
            QStringLiteral("'%1' projection system is not in the projections table!").arg(targetName));
        return;
    }
    const platform::Result<CSqliteDB*> sps =
        app::OwnerSps(m_app, db::SpsKind::TwoD, rowid, list()->GetCellText(r, AC_LINE));
    if (!sps) {
        ui().messageBox(sps.message());
        return;
    }
    std::unique_ptr<platform::Progress> progress = ui().createProgress(this);
    // A successful result does not yet mean that points were converted: the line may have been
    // kept, deleted, changed to another projection, or the run cancelled. Each of these is tested
    // below, and only past the last one does the list show the new projection.
    const platform::Result<ConversionOutcome> converted =
        ConvertStoredPoints(*m_app.m_mainDb, (*sps)->m_fileName, PointOwner::Line, rowid.toLongLong(),
                            convert, m_app.m_coordinateFactor, targetId, *progress, projection,
                            [this](const QString& question) {
            return ui().messageBox(question, windowTitle(), platform::MB_YESNO | platform::MB_ICONQUESTION) ==
                   platform::IDYES;
        });
    if (!converted) {
        ui().messageBox(QStringLiteral("sps2D: %1").arg(converted.message()));
        return;
    }
    if (!converted->kept.isEmpty()) {
        ui().messageBox(converted->kept, windowTitle(), platform::MB_OK | platform::MB_ICONINFORMATION);
        return;
    }
    // Another program is named only where another connection wrote the file since the list was read.
    const db::WritesSince writers = converted->gone || converted->projectionChanged
                                        ? db::WrittenSince(*m_app.m_mainDb, listedAt())
                                        : db::WritesSince::Nothing;
    if (converted->gone) {
        ui().messageBox(
            db::SaidBy(writers,
                       QStringLiteral("Line %1 was deleted by another program: nothing is converted."),
                       QStringLiteral("Line %1 was deleted since the list was read: nothing is "
                                      "converted."))
                .arg(list()->GetCellText(r, AC_LINE)));
        return;
    }
    if (converted->projectionChanged) {
        // The line was converted meanwhile: its points are left as stored, and the list shows the projection
        // stored now.
        ui().messageBox(
            db::SaidBy(writers,
                       QStringLiteral("Line %1 is in %2 projection system now, not in %3: another "
                                      "program changed it since the list was read. Its points are "
                                      "not converted."),
                       QStringLiteral("Line %1 is in %2 projection system now, not in %3: it "
                                      "changed since the list was read. Its points are not "
                                      "converted."))
                .arg(list()->GetCellText(r, AC_LINE), converted->storedProjection, projection));
        // The cell takes the projection stored now, so a second attempt starts from the right
        // source zone.
        setListedCell(r, AC_PROJECTION, converted->storedProjection);
        reattachRows();
        reselect(r);
        return;
    }
    // A cancelled run gives no message, and the cell keeps the old projection name.
    if (converted->cancelled) return;
    setListedCell(r, AC_PROJECTION, targetName);
    reattachRows();
    reselect(r);
}

// Set selected ------------------------------------------------------------------------------------

void CTableSPS2D::setSelected(AlineColumn column, const db::SqlValue& value, int listColumn,
                              const QString& name, const std::vector<int>& rows) {
    // The callers read the selection before opening their dialog and hand it over. The rows
    // written are therefore those selected when the command began, and the same positions serve
    // for the cells below.
    QStringList rowids;
    for (const int row : rows)
        rowids.append(list()->GetCellText(row, AC_ROWID));
    const platform::Status written = SetSelectedAlines(*m_app.m_mainDb, column, value, rowids);
    if (!written) {
        ui().messageBox(written.message());
        return;
    }
    // The cells change only once every row is written.
    for (const int row : rows)
        setListedCell(row, listColumn, name);
    reattachRows();
    // Sorting comes last because rows holds positions, which a new order would make wrong. The
    // column goes in counted from one: the year column, 5 in the enum, is passed as 6.
    list()->SetSortColumns({sortColumn() + 1});
}

void CTableSPS2D::OnSetProjection() {
    const std::vector<int> rows = list()->GetSelectedRows();
    if (rows.empty()) return;
    QString rowid, name;
    if (!acquisition::PickOne(m_app, this, QStringLiteral("Select projection system to set selected lines!"),
                              QStringLiteral("projections"), QStringLiteral("projection"), rowid, name))
        return;
    // The rowid is what gets stored and the name is what the cell shows, so both have to come from
    // the same pick.
    setSelected(AlineColumn::Projection, rowid, AC_PROJECTION, name, rows);
}

void CTableSPS2D::OnSetContractor() {
    const std::vector<int> rows = list()->GetSelectedRows();
    if (rows.empty()) return;
    QString rowid, name;
    if (!acquisition::PickOne(m_app, this, QStringLiteral("Select contractor!"),
                              QStringLiteral("contractors"), QStringLiteral("contractor"), rowid, name))
        return;
    setSelected(AlineColumn::Contractor, rowid, AC_CONTRACTOR, name, rows);
}

void CTableSPS2D::OnSetCountry() {
    const std::vector<int> rows = list()->GetSelectedRows();
    if (rows.empty()) {
        ui().messageBox(QStringLiteral("No lines are selected!"));
        return;
    }
    QString rowid, name;
    if (!acquisition::PickOne(m_app, this, QStringLiteral("Select country to set selected lines!"),
                              QStringLiteral("countries"), QStringLiteral("country"), rowid, name))
        return;
    setSelected(AlineColumn::Country, rowid, AC_COUNTRY, name, rows);
}

void CTableSPS2D::OnSetYear() {
    const std::vector<int> rows = list()->GetSelectedRows();
    if (rows.empty()) {
        ui().messageBox(QStringLiteral("No lines are selected!"));
        return;
    }
    CGetString dlg(this);
    dlg.m_caption = QStringLiteral("Give year to set selected lines!");
    if (ui().runModal(dlg) != platform::IDOK) return;
    // Text that is not a whole number gives no value, and the command stops before anything is
    // written.
    const std::optional<std::int64_t> year = lines::parseYear(dlg.m_text);
    if (!year) {
        ui().messageBox(QStringLiteral("The year must be a whole number!"));
        return;
    }
    // The cell shows the parsed number, not the typed text, so the list matches what is stored.
    setSelected(AlineColumn::Year, *year, AC_YEAR, QString::number(*year), rows);
}

void CTableSPS2D::OnSetInstrument() {
    const std::vector<int> rows = list()->GetSelectedRows();
    if (rows.empty()) {
        ui().messageBox(QStringLiteral("No lines are selected!"));
        return;
    }
    QString rowid, name;
    if (!acquisition::PickOne(m_app, this, QStringLiteral("Select field instrument to set selected lines!"),
                              QStringLiteral("instruments"), QStringLiteral("instrument"), rowid, name))
        return;
    setSelected(AlineColumn::Instrument, rowid, AC_INSTRUMENT, name, rows);
}

// Display -----------------------------------------------------------------------------------------

void CTableSPS2D::OnDisplaySelected() {
    app::View* view = app::Windows::view();
    if (!view) return;
    CListCtrlEx& l = *list();
    // The requests are handed to the view only when the command completes.
    std::vector<app::SpsLineRequest> requests;
    // Set anew for each run, before the first line is checked.
    m_app.m_askProjection = 1;
    for (const int row : l.GetSelectedRows()) {
        const QString projection = l.GetCellText(row, AC_PROJECTION);
        // A zero result abandons the whole command, whereas a projection that is merely not
        // accepted drops its own line. Of three lines with the second not accepted, the first and
        // third are requested; if the check of the second returns zero, none is, because the
        // requests are still local.
        if (m_app.CheckProjection(projection, m_app.GetProjectionId(projection),
                                  l.GetCellText(row, AC_LINE)) == 0)
            return;
        if (m_app.m_projectionAccepted == 0) continue;
        requests.push_back(app::SpsLineRequest{0, l.GetCellText(row, AC_ROWID).toLongLong(), 0, 0});
    }
    // Sorting may move rows, so it waits until the loop has finished with the selected positions.
    l.SetSortColumns({sortColumn() + 1});
    if (requests.empty()) {
        ui().messageBox(QStringLiteral("No SPS coordinates of the selected lines."));
        return;
    }
    // The list has to be in place before the view reloads, and it replaces whatever was waiting
    // there. The window is closed in between, so the map is redrawn after the window is done.
    view->requests().m_spsLinesToDisplay = std::move(requests);
    done(platform::IDOK);
    view->ReloadDisplayedObjects();
}

void CTableSPS2D::OnDisplayProfile(bool spread) {
    app::View* view = app::Windows::view();
    if (!view) return;
    const int r = firstSelectedOrTold();
    if (r < 0) return;
    // The rowid is read while the list still has its selection, before the window is closed at the
    // end.
    const std::int64_t rowid = list()->GetCellText(r, AC_ROWID).toLongLong();
    m_app.m_reshowParent = 0;
    if (spread)
        view->DisplaySpread(rowid);
    else
        view->DisplayElevations(rowid);
    done(platform::IDOK);
}

void CTableSPS2D::OnDisplayAll() {
    // Selects the rows in the list, so with a filter on, "all" means the lines that the filter
    // keeps, and the projection checks apply to each of them.
    list()->selectAll();
    OnDisplaySelected();
}

#include "moc_TableSPS2D.cpp"
