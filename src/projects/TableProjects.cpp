/*
 * Runs the window of processing projects: its menus, its start-up work on the database, its
 * filters, the statistics listing and the context menu. The constructor passes a table
 * specification to CTableWindow and builds the menus, whose command ids lead to handlers. A filter
 * command may ask through a picker first and then hands a ProjectsFilter to ApplyFilter. At
 * opening, this process's old table_user rows are removed and report numbers are trimmed; a lock
 * held by another program postpones either write instead of stopping the opening. Whether
 * table_user rows were left behind is kept in one flag for the whole process.
 */
#include "projects/TableProjects.h"

#include "app/zelmorApp.h"
#include "controls/GetString.h"
#include "controls/ListCtrlEx.h"
#include "controls/Listing.h"
#include "controls/SelectOne.h"
#include "controls/SelectYear.h"
#include "db/SqliteApi.h"
#include "db/SqliteDB.h"
#include "db/Statement.h"
#include "platform/Ui.h"
#include "projects/ProjectEditors.h"
#include "projects/ProjectsFilter.h"
#include "projects/ProjectsListing.h"
#include "projects/ProjectsNaturalia.h"
#include "projects/SelectProjectnumber.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

using platform::ui;
using projects::ProjectsFilter;

namespace {

controls::TableSpec tableSpec(CzelmorApp& app) {
    controls::TableSpec spec = projects::projectsTableSpec(app);
    spec.editMenuTitle = QStringLiteral("Edit");
    // The envelope commands sit in a menu of their own, outside "Edit", so they are named here to
    // count as edit commands too.
    spec.editCommands = {CTableProjects::ID_ENVELOP_SELECTED, CTableProjects::ID_ENVELOP_ALL};
    // Enter and the double click use an id of their own instead of ID_EDIT_UPDATE, which is tied
    // to the edit right. It is 65536 + 33006 = 98542, above the 16-bit range that holds the menu
    // ids, so it cannot collide with one of them.
    spec.enterCommand = CTableProjects::ID_OPEN_PROJECT;
    spec.ctrlEnterCommand = CTableProjects::ID_DISPLAY_SELECTED;
    spec.doubleClickCommand = CTableProjects::ID_OPEN_PROJECT;
    return spec;
}

} // namespace

CTableProjects::CTableProjects(CzelmorApp& app, QWidget* parent) : CTableWindow(app, tableSpec(app), parent) {
    menuBar()->setObjectName(QString::number(IDR_MENU));
    button(IDC_SELECT_FROM_TEXTFILE)->setText(QStringLiteral("select from Text file"));
    button(IDC_SHOW_SELECTED)->setText(QStringLiteral("Click to see selected items!"));
    buildMenus();
}

void CTableProjects::buildMenus() {
    QMenu* filter = addMenu(QStringLiteral("Filter"));
    addCommand(filter, ID_FILTER_BYCOUNTRY, QStringLiteral("By country"));
    addCommand(filter, ID_FILTER_HUNGARY, QStringLiteral("Hungary"));
    addCommand(filter, ID_FILTER_NOTHUNGARY, QStringLiteral("Not Hungary"));
    filter->addSeparator();
    addCommand(filter, ID_FILTER_UNFILTERED, QStringLiteral("Unfiltered"));
    filter->addSeparator();
    addCommand(filter, ID_FILTER_2D, QStringLiteral("2D projects"));
    addCommand(filter, ID_FILTER_2DREGIONAL, QStringLiteral("2D regional projects"));
    addCommand(filter, ID_FILTER_3D, QStringLiteral("3D projects"));
    addCommand(filter, ID_FILTER_VSP, QStringLiteral("VSP projects"));
    addCommand(filter, ID_FILTER_OTHER, QStringLiteral("Other projects"));
    addCommand(filter, ID_FILTER_BYTYPECODE, QStringLiteral("By project type in project number"));
    filter->addSeparator();
    addCommand(filter, ID_FILTER_BYPROJECTION, QStringLiteral("By projection system"));
    addCommand(filter, ID_FILTER_INNAME, QStringLiteral("By substring in project name"));
    addCommand(filter, ID_FILTER_BYPROJECTTYPE, QStringLiteral("By project type"));
    filter->addSeparator();
    addCommand(filter, ID_FILTER_CURRENT, QStringLiteral("Projects current"));
    addCommand(filter, ID_FILTER_THISYEAR, QStringLiteral("Projects of this year"));
    addCommand(filter, ID_FILTER_STARTED, QStringLiteral("Projects started in a given year"));
    addCommand(filter, ID_FILTER_FINISHED, QStringLiteral("Projects finished in a given year"));
    addCommand(filter, ID_FILTER_ACTIVE, QStringLiteral("Projects active in a given year"));
    filter->addSeparator();
    addCommand(filter, ID_FILTER_BYCLIENT, QStringLiteral("By client"));
    addCommand(filter, ID_FILTER_BYPROCESSOR, QStringLiteral("By processor"));

    QMenu* edit = addMenu(QStringLiteral("Edit"));
    addCommand(edit, ID_EDIT_INSERT, QStringLiteral("Insert"));
    addCommand(edit, ID_EDIT_UPDATE, QStringLiteral("Update"));
    addCommand(edit, ID_EDIT_DELETE, QStringLiteral("Delete"));

    QMenu* crossings = addMenu(QStringLiteral("Crossings"));
    addCommand(crossings, ID_CROSSINGS_SELECTED, QStringLiteral("List line crossings of selected projects"));

    QMenu* list = addMenu(QStringLiteral("List"));
    addCommand(list, ID_LIST_SELECTED, QStringLiteral("Selected"));
    addCommand(list, ID_LIST_ALL, QStringLiteral("All"));
    list->addSeparator();
    addCommand(list, ID_LIST_FROMTEXTFILE, QStringLiteral("Projects in text file"));
    list->addSeparator();
    addCommand(list, ID_LIST_NATURALIA, QStringLiteral("Projects naturalia"));

    // openingStarts looks this menu up by its title, so a change of the text has to be made in
    // both places.
    QMenu* envelop = addMenu(QStringLiteral("Envelop"));
    addCommand(envelop, ID_ENVELOP_SELECTED, QStringLiteral("Create SPS envelop of selected 2D projects"));
    addCommand(envelop, ID_ENVELOP_ALL, QStringLiteral("Create SPS envelop of all 2D projects"));

    QMenu* display = addMenu(QStringLiteral("Display"));
    addCommand(display, ID_DISPLAY_SELECTED, QStringLiteral("CDP ( SPS) coordinates of selected projects"));
    addCommand(display, ID_DISPLAY_ALL, QStringLiteral("CDP (SPS) coordinates of all projects"));
    display->addSeparator();
    addCommand(display, ID_DISPLAY_SPS_SELECTED, QStringLiteral("SPS coordinates of selected projects"));
    display->addSeparator();
    addCommand(display, ID_DISPLAY_ENVELOP_SELECTED, QStringLiteral("SPS envelop of selected 2Dprojects"));
    addCommand(display, ID_DISPLAY_ENVELOP_ALL, QStringLiteral("SPS envelop of all 2D projects"));

    // One handler serves all filter commands. The id is captured by value, because the loop
    // variable is gone when the command runs. A new filter needs its menu item above, an entry in
    // this list and a case in OnFilterCommand; without the entry its case is not reached from
    // here.
    for (const int id : {ID_FILTER_BYCOUNTRY,
                         ID_FILTER_HUNGARY,
                         ID_FILTER_NOTHUNGARY,
                         ID_FILTER_UNFILTERED,
                         ID_FILTER_2D,
                         ID_FILTER_2DREGIONAL,
                         ID_FILTER_3D,
                         ID_FILTER_VSP,
                         ID_FILTER_OTHER,
                         ID_FILTER_BYTYPECODE,
                         ID_FILTER_BYPROJECTION,
                         ID_FILTER_INNAME,
                         ID_FILTER_BYPROJECTTYPE,
                         ID_FILTER_CURRENT,
                         ID_FILTER_THISYEAR,
                         ID_FILTER_STARTED,
                         ID_FILTER_FINISHED,
                         ID_FILTER_ACTIVE,
                         ID_FILTER_BYCLIENT,
                         ID_FILTER_BYPROCESSOR})
        setCommandHandler(id, [this, id] { OnFilterCommand(id); });
    setCommandHandler(ID_LIST_NATURALIA, [this] { ListNaturalia(); });
    // Handlers for the commands not covered above are left to these two calls, which come after
    // all menu items have been added.
    enableEditCommands();
    enableMapCommands();
}

// Opening -----------------------------------------------------------------------------------------

namespace {

// Whether another program's lock kept this process's table_user rows from being removed: they are
// removed at the next opening or edit.
bool g_ownTableUserRowsLeft = false;

// The write was held off by another program's lock, past the usual wait.
bool heldOff(int rc) {
    // SQLite puts the primary result code in the low byte and details above it, so the mask also
    // catches extended codes. For example, SQLITE_BUSY_SNAPSHOT is 517, and 517 & 0xFF gives 5,
    // which is SQLITE_BUSY.
    return (rc & 0xFF) == db::SQLITE_BUSY || (rc & 0xFF) == db::SQLITE_LOCKED;
}

} // namespace

// The flag belongs to the process and not to a window, so it outlives the instance whose opening
// had to leave the rows.
bool CTableProjects::ownTableUserRowsLeft() {
    return g_ownTableUserRowsLeft;
}

// Deletes by process id, so rows of other running copies are not touched. There are three
// outcomes: done clears the flag, held off by a lock sets it and still returns true, and any other
// error is shown together with the statement and returns false.
bool CTableProjects::clearOwnTableUserRows() {
    const QString sql = QStringLiteral("DELETE FROM table_user WHERE pid=?");
    Statement statement(*m_app.m_mainDb, sql);
    // A statement that could not be prepared is given SQLITE_ERROR without being run, so it ends
    // in the message below and is not taken for a lock.
    const int rc = statement.ok() ? statement.bindAll({static_cast<std::int64_t>(m_app.m_processId)}).exec()
                                  : db::SQLITE_ERROR;
    if (rc == db::SQLITE_OK || rc == db::SQLITE_DONE) {
        g_ownTableUserRowsLeft = false;
        return true;
    }
    // Returning true lets the opening go on; the flag records that the delete is still owed.
    if (statement.ok() && heldOff(rc)) {
        g_ownTableUserRowsLeft = true;
        return true;
    }
    ui().messageBox(QStringLiteral("%1\n%2").arg(sql, statement.errorText()));
    return false;
}

// The table_user rows are cleared first, and a real database error there ends the opening before
// the menu is touched. A lock does not, because clearOwnTableUserRows returns true for it.
bool CTableProjects::openingStarts() {
    if (!clearOwnTableUserRows()) return false;
    if (m_app.m_mayEdit == 0) {
        // The whole menu is greyed out for users without the edit right, since creating envelopes
        // is all it offers.
        if (QMenu* envelop = menu(QStringLiteral("Envelop"))) envelop->menuAction()->setEnabled(false);
    }
    return true;
}

// Trims blanks around report numbers in the database, but first tries to prove from the rows
// already in memory that no write is needed. False is returned only after an error message.
bool CTableProjects::firstFillDone() {
    // A complete list shows every report number: when none has a blank at either end there is nothing to
    // trim, and the table is not scanned again.
    const PackedCellTable& listed = rows();
    // The shortcut holds only if every project is in the list. With a filter, or with fewer rows
    // than the total count, a padded number could be hidden, and the statement below has to look
    // for it.
    if (filter().condition.isEmpty() && listed.rowCount() == totalCount()) {
        bool padded = false;
        // The loop stops at the first padded number, since one is enough to require the update. A
        // value such as "123 " sets padded, while "12 3" does not, because blanks inside are left
        // alone by trim as well.
        for (int r = 0; r < listed.rowCount() && !padded; ++r) {
            const QStringView number = listed.cell(r, projects::PC_REPORTNUMBER);
            padded = number.startsWith(u' ') || number.endsWith(u' ');
        }
        if (!padded) return true;
    }
    // Only the rows that change are written: rewriting every row at each opening costs a full table write.
    // A write another program's lock holds off is left for a later opening: the listing stands.
    const QString sql =
        QStringLiteral("UPDATE projects SET reportnumber=trim(reportnumber) WHERE reportnumber!=trim(reportnumber)");
    Statement trim(*m_app.m_mainDb, sql);
    const int rc = trim.ok() ? trim.exec() : db::SQLITE_ERROR;
    // A lock counts as success only for a statement that was prepared; the update is then tried
    // again at a later opening if it is still needed.
    if (rc == db::SQLITE_OK || rc == db::SQLITE_DONE || (trim.ok() && heldOff(rc))) return true;
    ui().messageBox(QStringLiteral("%1\n%2").arg(sql, trim.errorText()));
    return false;
}

// Filters -----------------------------------------------------------------------------------------

bool CTableProjects::pickOne(const QString& caption, const QString& table, const QString& column,
                             QString& rowid, QString& value) {
    CSelectOne dlg(m_app, this);
    dlg.m_caption = caption;
    dlg.m_table = table;
    dlg.m_column = column;
    // On Cancel the two output arguments keep their values, so callers must look at the result
    // before using them.
    if (ui().runModal(dlg) != platform::IDOK) return false;
    rowid = dlg.m_rowid;
    value = dlg.m_value;
    return true;
}

// The column decides which years are offered, so callers pass the date column their filter is
// about.
bool CTableProjects::pickYear(const QString& column, QString& year) {
    CSelectYear dlg(m_app, this);
    dlg.m_table = QStringLiteral("projects");
    dlg.m_column = column;
    dlg.m_mode = CSelectYear::ModeUnixTime;
    if (ui().runModal(dlg) != platform::IDOK) return false;
    year = dlg.m_year;
    return true;
}

void CTableProjects::OnFilterCommand(int id) {
    // These are declared ahead of the switch so that several cases can share them. A case that
    // filled nothing has no use for them, because the picker's result guards each ApplyFilter.
    QString rowid, name, year;
    switch (id) {
    case ID_FILTER_UNFILTERED:
        OnFilterUnfiltered();
        return;
    case ID_FILTER_BYCOUNTRY:
        if (pickOne(QStringLiteral("Select country!"), QStringLiteral("countries"), QStringLiteral("country"),
                    rowid, name))
            ApplyFilter(ProjectsFilter::byCountry(rowid, name));
        return;
    case ID_FILTER_HUNGARY:
        ApplyFilter(ProjectsFilter::hungary());
        return;
    case ID_FILTER_NOTHUNGARY:
        ApplyFilter(ProjectsFilter::notHungary());
        return;
    case ID_FILTER_2D:
        ApplyFilter(ProjectsFilter::projects2D());
        return;
    case ID_FILTER_2DREGIONAL:
        ApplyFilter(ProjectsFilter::regional2D());
        return;
    case ID_FILTER_3D:
        ApplyFilter(ProjectsFilter::projects3D());
        return;
    case ID_FILTER_VSP:
        ApplyFilter(ProjectsFilter::vsp());
        return;
    case ID_FILTER_OTHER:
        ApplyFilter(ProjectsFilter::other());
        return;
    // The braces give the dialog its own scope; without them the later case labels would jump past
    // its initialisation, which C++ does not allow.
    case ID_FILTER_BYTYPECODE: {
        CSelectProjectnumber dlg(m_app, this);
        if (ui().runModal(dlg) == platform::IDOK)
            ApplyFilter(ProjectsFilter::byTypeCode(dlg.m_chosenTypeCode));
        return;
    }
    case ID_FILTER_BYPROJECTION:
        if (pickOne(QStringLiteral("Select projection system!"), QStringLiteral("projections"),
                    QStringLiteral("projection"), rowid, name))
            ApplyFilter(ProjectsFilter::byProjection(rowid, name));
        return;
    case ID_FILTER_INNAME: {
        CGetString dlg(this);
        dlg.m_caption = QStringLiteral("Give a substring in the processing project name!");
        if (ui().runModal(dlg) == platform::IDOK) ApplyFilter(ProjectsFilter::inName(dlg.m_text));
        return;
    }
    case ID_FILTER_BYPROJECTTYPE:
        // For reference tables the filter gets both parts of the choice: the rowid and the name
        // that belongs to it.
        if (pickOne(QStringLiteral("Select type of projects!"), QStringLiteral("projecttypes"),
                    QStringLiteral("projecttype"), rowid, name))
            ApplyFilter(ProjectsFilter::byProjectType(rowid, name));
        return;
    case ID_FILTER_CURRENT:
        ApplyFilter(ProjectsFilter::current());
        return;
    case ID_FILTER_THISYEAR:
        // The current year is asked for at each use, so a window left open over New Year filters
        // by the new year.
        ApplyFilter(ProjectsFilter::thisYear(m_app.GetCurrentYear()));
        return;
    case ID_FILTER_STARTED:
        if (pickYear(QStringLiteral("startdate"), year)) ApplyFilter(ProjectsFilter::startedIn(year));
        return;
    case ID_FILTER_FINISHED:
        if (pickYear(QStringLiteral("enddate"), year)) ApplyFilter(ProjectsFilter::finishedIn(year));
        return;
    case ID_FILTER_ACTIVE:
        if (pickYear(QStringLiteral("startdate"), year)) ApplyFilter(ProjectsFilter::activeIn(year));
        return;
    case ID_FILTER_BYCLIENT:
        if (pickOne(QStringLiteral("Select client!"), QStringLiteral("clients"), QStringLiteral("client"),
                    rowid, name))
            ApplyFilter(ProjectsFilter::byClient(rowid, name));
        return;
    case ID_FILTER_BYPROCESSOR:
        if (pickOne(QStringLiteral("Select processor!"), QStringLiteral("processors"),
                    QStringLiteral("processor"), rowid, name))
            ApplyFilter(ProjectsFilter::byProcessor(rowid, name));
        return;
    default:
        return;
    }
}

// Statistics listing ------------------------------------------------------------------------------

void CTableProjects::ListNaturalia() {
    // The time keeps reports of different seconds apart: at 1700000000 the name is
    // projects_naturalia_1700000000.txt. The same name is needed again for closing and showing the
    // listing.
    const QString fileName = QStringLiteral("projects_naturalia_%1.txt").arg(m_app.GetUnixTimeNow());
    std::unique_ptr<controls::ReportFile> report =
        controls::OpenListing(m_app, fileName, QStringLiteral("Project's naturalia"));
    if (!report) return;

    QString filterText;
    // Without a selection every listed row is taken, and the report gets the text of the filter
    // that chose them. When the user picked rows, filterText stays null, since the filter does not
    // describe that choice.
    if (list()->GetSelectedCount() == 0) {
        list()->selectAll();
        filterText = filter().text.isNull() ? QStringLiteral("") : filter().text;
    }
    std::vector<projects::NaturaliaProject> rows;
    for (const int row : list()->GetSelectedRows()) {
        auto cell = [this, row](int column) { return list()->GetCellText(row, column); };
        // The values fill NaturaliaProject by position, so their order has to follow the order of
        // its fields.
        rows.push_back({cell(projects::PC_ROWID), cell(projects::PC_PROJECT), cell(projects::PC_COUNTRY),
                        cell(projects::PC_PRNUM), cell(projects::PC_TYPECODE), cell(projects::PC_START),
                        cell(projects::PC_FINISHED)});
    }
    QStringList messages;
    projects::ProjectsNaturalia naturalia(*m_app.m_mainDb);
    // Messages are gathered while the report is being made and shown afterwards, so no message box
    // interrupts the calculation.
    report->write(naturalia.ListNaturalia(rows, filterText, messages));
    for (const QString& message : messages)
        ui().messageBox(message);
    controls::CloseAndShowListing(m_app, *report, fileName);
}

// Context menu ------------------------------------------------------------------------------------

void CTableProjects::contextMenu(CListCtrlEx& list, const QPoint& globalPos) {
    (void)list;
    // Without the edit right there is nothing to offer.
    if (m_app.m_mayEdit == 0) return;
    // popup() at the end returns at once while the menu is still open, so the menu cannot be a
    // local object. It lives on the heap and deletes itself when it closes.
    auto* popup = new QMenu(this);
    popup->setObjectName(QString::number(IDR_CONTEXT_MENU));
    popup->setAttribute(Qt::WA_DeleteOnClose);
    // The parameter named list hides the member function of the same name, which is why this-> is
    // needed here and below.
    const std::vector<int> selected = this->list()->GetSelectedRows();
    // Update needs a selected row whose kind has an editor; Delete a selected row.
    const bool editable =
        !selected.empty() && projects::ProjectEditors::forTypeCode(
                                 this->list()->GetCellText(selected.front(), projects::PC_TYPECODE));
    // The text is taken from the menu bar's action, so both menus show the same wording.
    QAction* update = popup->addAction(commandAction(ID_EDIT_UPDATE)->text());
    update->setObjectName(QString::number(ID_EDIT_UPDATE));
    update->setEnabled(editable);
    // The entry runs the command by its id, the same route the menu bar takes, so there is one
    // handler to maintain.
    connect(update, &QAction::triggered, this, [this] { runCommand(ID_EDIT_UPDATE); });
    QAction* remove = popup->addAction(commandAction(ID_EDIT_DELETE)->text());
    remove->setObjectName(QString::number(ID_EDIT_DELETE));
    remove->setEnabled(!selected.empty());
    connect(remove, &QAction::triggered, this, [this] { runCommand(ID_EDIT_DELETE); });
    popup->popup(globalPos);
}

#include "moc_TableProjects.cpp"
