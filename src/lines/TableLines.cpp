/*
 * Builds the window of the processed-lines table: its menus, the link from each command id to the
 * code that runs, and the commands that narrow the list. The constructor hands a table spec to the
 * base class, then buildMenus adds the entries and gives ids their handlers. A filter command gets
 * its value from a modal dialog, wraps it in a LinesFilter and passes that to ApplyFilter; a
 * cancelled dialog returns before that call, so the list stays as it was. The handlers of the bulk
 * edits lead to members in TableLinesBulk.cpp.
 */
#include "lines/TableLines.h"

#include "app/Windows.h"
#include "app/zelmorApp.h"
#include "controls/GetString.h"
#include "controls/SelectOne.h"
#include "controls/SelectProject.h"
#include "controls/SelectYear.h"
#include "lines/LinesListing.h"
#include "platform/Ui.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

using lines::LinesFilter;
using platform::ui;

namespace {

// A free function because its result is an argument of the base constructor, which runs before
// this object's own members exist. It starts from the spec of the lines listing and adds the
// window's keys and double click to it.
controls::TableSpec tableSpec(CzelmorApp& app) {
    controls::TableSpec spec = lines::linesTableSpec(app);
    spec.editMenuTitle = QStringLiteral("Edit");
    // The keys carry the same ids as the menu entries, so one handler serves them all: Enter,
    // double click and "Update" in the menu each stand for 33006 and end in OnUpdateLine. Another
    // id here would part the key from its menu entry.
    spec.enterCommand = CTableLines::ID_EDIT_UPDATE;
    spec.ctrlEnterCommand = CTableLines::ID_DISPLAY_SELECTED;
    spec.doubleClickCommand = CTableLines::ID_EDIT_UPDATE;
    return spec;
}

} // namespace

CTableLines::CTableLines(CzelmorApp& app, QWidget* parent) : CTableWindow(app, tableSpec(app), parent) {
    // The object name is the menu id in decimal, "337", which lets Qt's findChild reach the menu
    // bar by that number.
    menuBar()->setObjectName(QString::number(IDR_MENU));
    buildMenus();
}

// Works in two halves, entries first and handlers after, joined by nothing but the command id. A
// new command therefore needs a value in the header's enum, an addCommand line and a handler; the
// compiler does not notice when one of the last two is left out.
void CTableLines::buildMenus() {
    QMenu* filter = addMenu(QStringLiteral("Filter"));
    addCommand(filter, ID_FILTER_BYCOUNTRY, QStringLiteral("By country"));
    addCommand(filter, ID_FILTER_BYPROJECTION, QStringLiteral("By projection system"));
    addCommand(filter, ID_FILTER_UNFILTERED, QStringLiteral("Unfiltered"));
    addCommand(filter, ID_FILTER_INLINENAME, QStringLiteral("In line name"));
    addCommand(filter, ID_FILTER_BYLINETYPE, QStringLiteral("By line type"));
    addCommand(filter, ID_FILTER_BYPROCESSOR, QStringLiteral("By processor"));
    addCommand(filter, ID_FILTER_BYPROJECT, QStringLiteral("By project"));
    addCommand(filter, ID_FILTER_BYCLIENT, QStringLiteral("By client"));
    addCommand(filter, ID_FILTER_BYYEAR, QStringLiteral("By year of processing"));
    filter->addSeparator();
    addCommand(filter, ID_FILTER_NOCDPCOORDS, QStringLiteral("Have no CDP coords"));
    addCommand(filter, ID_FILTER_HAVECDPCOORDS, QStringLiteral("Have CDP coordinates"));
    filter->addSeparator();
    addCommand(filter, ID_FILTER_NOSPS, QStringLiteral("Have no SPS "));
    addCommand(filter, ID_FILTER_HAVESPS, QStringLiteral("Have SPS"));
    filter->addSeparator();
    addCommand(filter, ID_FILTER_BELONGINGTOPROJECT, QStringLiteral("Belonging to project"));
    addCommand(filter, ID_FILTER_NOTBELONGINGTOPROJECT, QStringLiteral("Do not belong to project"));

    QMenu* editMenu = addMenu(QStringLiteral("Edit"));
    addCommand(editMenu, ID_EDIT_UPDATE, QStringLiteral("Update"));
    addCommand(editMenu, ID_EDIT_DELETE, QStringLiteral("Delete"));
    editMenu->addSeparator();
    addCommand(editMenu, ID_EDIT_INSERTFROMTEXTFILE, QStringLiteral("Insert lines form text fille"));
    addCommand(editMenu, ID_EDIT_UPDATEYEARFROMTEXTFILE, QStringLiteral("Update year from text file"));
    addCommand(editMenu, ID_EDIT_SETCOUNTRYCLIENT, QStringLiteral("Set country,client"));
    editMenu->addSeparator();
    addCommand(editMenu, ID_EDIT_LINKACQUIREDLINES, QStringLiteral("Link acq. lines of same name"));

    QMenu* sps = addMenu(QStringLiteral("SPS"));
    addCommand(sps, ID_SPS_INSERT, QStringLiteral("Insert SPS files"));
    addCommand(sps, ID_SPS_CREATE, QStringLiteral("Create SPS files of selected line"));

    QMenu* ukooa = addMenu(QStringLiteral("UKOOA"));
    addCommand(ukooa, ID_UKOOA_INSERT, QStringLiteral("Insert CDP from more UKOOA files"));
    addCommand(ukooa, ID_UKOOA_CREATE, QStringLiteral("Create UKOOA file from selected lines"));

    QMenu* crossings = addMenu(QStringLiteral("Crossings"));
    // This separator has no entry above it. QMenu collapses leading separators by default, so it
    // does not show unless separatorsCollapsible is switched off.
    crossings->addSeparator();
    addCommand(crossings, ID_CROSSINGS_ALL, QStringLiteral("Crossings of all listed lines"));
    addCommand(crossings, ID_CROSSINGS_SELECTED, QStringLiteral("Crossings of selected lines"));

    QMenu* list = addMenu(QStringLiteral("List"));
    addCommand(list, ID_LIST_SAMENAMES, QStringLiteral("Same line names"));
    addCommand(list, ID_LIST_CHECKLENGTH, QStringLiteral("Check processing length"));

    QMenu* exportMenu = addMenu(QStringLiteral("Export"));
    addCommand(exportMenu, ID_EXPORT_ALL, QStringLiteral("All"));
    addCommand(exportMenu, ID_EXPORT_SELECTED, QStringLiteral("Selected"));
    addCommand(exportMenu, ID_EXPORT_FROMTEXTFILE, QStringLiteral("From text file"));

    QMenu* setSelected = addMenu(QStringLiteral("Set selected"));
    addCommand(setSelected, ID_SET_PROJECTION, QStringLiteral("Projection"));
    addCommand(setSelected, ID_SET_YEAR, QStringLiteral("Year"));
    addCommand(setSelected, ID_SET_PROCESSINGTYPE, QStringLiteral("Processing type"));
    addCommand(setSelected, ID_SET_COUNTRY, QStringLiteral("Country"));
    addCommand(setSelected, ID_SET_CLIENT, QStringLiteral("Client"));

    QMenu* display = addMenu(QStringLiteral("Display"));
    // The key itself is the keyboard table's: the menu only names it.
    addCommand(display, ID_DISPLAY_SELECTED, QStringLiteral("Selected lines\tCtrl+Enter"));
    addCommand(display, ID_DISPLAY_ALL, QStringLiteral("All listed lines"));

    // Each handler captures the plain this pointer, so it may run only while the window exists.
    setCommandHandler(ID_FILTER_BYCOUNTRY, [this] { OnFilterByCountry(); });
    setCommandHandler(ID_FILTER_BYPROJECTION, [this] { OnFilterByProjection(); });
    // OnFilterUnfiltered is not declared in CTableLines; it is inherited through CTableWindow.
    setCommandHandler(ID_FILTER_UNFILTERED, [this] { OnFilterUnfiltered(); });
    setCommandHandler(ID_FILTER_INLINENAME, [this] { OnFilterInLineName(); });
    setCommandHandler(ID_FILTER_BYLINETYPE, [this] { OnFilterByLineType(); });
    setCommandHandler(ID_FILTER_BYPROCESSOR, [this] { OnFilterByProcessor(); });
    setCommandHandler(ID_FILTER_BYPROJECT, [this] { OnFilterByProject(); });
    setCommandHandler(ID_FILTER_BYCLIENT, [this] { OnFilterByClient(); });
    setCommandHandler(ID_FILTER_BYYEAR, [this] { OnFilterByYear(); });
    // The yes/no filters need no dialog, so the lambda builds the finished filter itself when the
    // command runs.
    setCommandHandler(ID_FILTER_NOCDPCOORDS, [this] { ApplyFixedFilter(LinesFilter::noCdpCoordinates()); });
    setCommandHandler(ID_FILTER_HAVECDPCOORDS,
                      [this] { ApplyFixedFilter(LinesFilter::withCdpCoordinates()); });
    setCommandHandler(ID_FILTER_NOSPS, [this] { ApplyFixedFilter(LinesFilter::noSps()); });
    setCommandHandler(ID_FILTER_HAVESPS, [this] { ApplyFixedFilter(LinesFilter::withSps()); });
    setCommandHandler(ID_FILTER_BELONGINGTOPROJECT,
                      [this] { ApplyFixedFilter(LinesFilter::belongingToProject()); });
    setCommandHandler(ID_FILTER_NOTBELONGINGTOPROJECT,
                      [this] { ApplyFixedFilter(LinesFilter::notBelongingToProject()); });
    setCommandHandler(ID_EDIT_INSERTFROMTEXTFILE, [this] { OnInsertLinesFromTextFile(); });
    setCommandHandler(ID_EDIT_UPDATE, [this] { OnUpdateLine(); });
    setCommandHandler(ID_EDIT_DELETE, [this] { OnDeleteLine(); });
    setCommandHandler(ID_EDIT_UPDATEYEARFROMTEXTFILE, [this] { OnUpdateYearFromTextFile(); });
    setCommandHandler(ID_EDIT_SETCOUNTRYCLIENT, [this] { OnSetCountryClient(); });
    setCommandHandler(ID_EDIT_LINKACQUIREDLINES, [this] { OnLinkAcquiredLines(); });
    // These five commands share setSelected, which writes the database first and rewrites the
    // listed cells only after that succeeded. Year asks for typed text, the other four for a row
    // of a reference table.
    setCommandHandler(ID_SET_PROJECTION, [this] { OnSetSelectedProjection(); });
    setCommandHandler(ID_SET_YEAR, [this] { OnSetSelectedYear(); });
    setCommandHandler(ID_SET_PROCESSINGTYPE, [this] { OnSetSelectedProcessingType(); });
    setCommandHandler(ID_SET_COUNTRY, [this] { OnSetSelectedCountry(); });
    setCommandHandler(ID_SET_CLIENT, [this] { OnSetSelectedClient(); });
    setCommandHandler(ID_UKOOA_INSERT, [this] { OnInsertCdpFromUkooaFiles(); });
    setCommandHandler(ID_UKOOA_CREATE, [this] { OnCreateUkooaFile(); });
    // The ids of the SPS, Crossings, List and Export menus get no handler in this function itself;
    // that is left to these four calls.
    InstallSpsExportCommand();
    InstallReportCommands();
    InstallSpsImportCommand();
    InstallCrossingsCommands();
    // The map shows lines only where there is a map.
    if (app::Windows::view()) {
        // The view is looked for once, while the window is being built, so a map opened later does
        // not bring these two handlers to a window that already stands. Ctrl+Enter uses the first
        // id and depends on the same test.
        setCommandHandler(ID_DISPLAY_SELECTED, [this] { OnDisplaySelectedLines(); });
        setCommandHandler(ID_DISPLAY_ALL, [this] { OnDisplayAllLines(); });
    }
}

// Filters -----------------------------------------------------------------------------------------

void CTableLines::ApplyFixedFilter(const LinesFilter& filter) {
    // With nothing to ask there is nothing to cancel, so the filter always goes straight on.
    ApplyFilter(filter);
}

// Sets up the dialog's caption, table and column, runs it, and copies the picked row out. The
// caller receives both the rowid and the shown text, since the filters take the pair.
bool CTableLines::pickOne(const QString& caption, const QString& table, const QString& column, QString& rowid,
                          QString& value) {
    CSelectOne dlg(m_app, this);
    dlg.m_caption = caption;
    dlg.m_table = table;
    dlg.m_column = column;
    // Leaves before the outputs are assigned, so after false the caller's rowid and value are
    // unchanged and must not be used as a choice.
    if (ui().runModal(dlg) != platform::IDOK) return false;
    rowid = dlg.m_rowid;
    value = dlg.m_value;
    return true;
}

// The pattern of the five pickOne filters: picking the row with rowid 12 and the text "Hungary"
// applies byCountry("12", "Hungary"), while Cancel skips ApplyFilter.
void CTableLines::OnFilterByCountry() {
    QString rowid, name;
    if (pickOne(QStringLiteral("Select country!"), QStringLiteral("countries"), QStringLiteral("country"),
                rowid, name))
        ApplyFilter(LinesFilter::byCountry(rowid, name));
}

void CTableLines::OnFilterByProjection() {
    QString rowid, name;
    if (pickOne(QStringLiteral("Select projection system!"), QStringLiteral("projections"),
                QStringLiteral("projection"), rowid, name))
        ApplyFilter(LinesFilter::byProjection(rowid, name));
}

// "Line type" here and "Processing type" under "Set selected" pick from the same table and column,
// processingtypes.processingtype; a change to either name has to be made in both places.
void CTableLines::OnFilterByLineType() {
    QString rowid, name;
    if (pickOne(QStringLiteral("Select line type!"), QStringLiteral("processingtypes"),
                QStringLiteral("processingtype"), rowid, name))
        ApplyFilter(LinesFilter::byLineType(rowid, name));
}

void CTableLines::OnFilterByProcessor() {
    QString rowid, name;
    if (pickOne(QStringLiteral("Select processor!"), QStringLiteral("processors"),
                QStringLiteral("processor"), rowid, name))
        ApplyFilter(LinesFilter::byProcessor(rowid, name));
}

void CTableLines::OnFilterByClient() {
    QString rowid, name;
    if (pickOne(QStringLiteral("Select client!"), QStringLiteral("clients"), QStringLiteral("client"), rowid,
                name))
        ApplyFilter(LinesFilter::byClient(rowid, name));
}

void CTableLines::OnFilterInLineName() {
    CGetString dlg(this);
    dlg.m_caption = QStringLiteral("Give a substring in the line name!");
    if (ui().runModal(dlg) != platform::IDOK) return;
    // The text goes on exactly as the dialog returned it, with no trimming and no test for empty
    // here.
    ApplyFilter(LinesFilter::inLineName(dlg.m_text));
}

void CTableLines::OnFilterByProject() {
    CSelectProject dlg(m_app, this);
    // The mode has to be set before runModal, which returns only once the dialog is closed.
    dlg.m_mode = CSelectProject::Mode2D;
    if (ui().runModal(dlg) != platform::IDOK) return;
    ApplyFilter(LinesFilter::byProject(dlg.m_rowid, dlg.m_project));
}

void CTableLines::OnFilterByYear() {
    CSelectYear dlg(m_app, this);
    // The dialog is pointed at the end dates of the projects, not at a column of the lines.
    dlg.m_table = QStringLiteral("projects");
    dlg.m_column = QStringLiteral("enddate");
    // The mode belongs to the column above, so change the two together: enddate is treated as Unix
    // time, where 1700000000 falls in 2023, and not as a plain year number.
    dlg.m_mode = CSelectYear::ModeUnixTime;
    if (ui().runModal(dlg) != platform::IDOK) return;
    // A year has no row of its own to refer to, so this filter takes a single value where the
    // picked references take a rowid and a name.
    ApplyFilter(LinesFilter::byYear(dlg.m_year));
}

#include "moc_TableLines.cpp"
