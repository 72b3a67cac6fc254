#include "lines/TableLines.h"

#include "app/zelmorApp.h"
#include "controls/ColorStatic.h"
#include "controls/CombineFilter.h"
#include "controls/DialogLayout.h"
#include "controls/Filter.h"
#include "controls/GetString.h"
#include "controls/ListCtrlEx.h"
#include "controls/ListSearch.h"
#include "controls/SearchByList.h"
#include "controls/SelectOne.h"
#include "controls/SelectProject.h"
#include "controls/SelectYear.h"
#include "controls/SelectedFromTextfile.h"
#include "db/Factory.h"
#include "db/SqliteDBRecordSet.h"
#include "lines/LinesListing.h"
#include "platform/Ui.h"

#include <QAction>
#include <QApplication>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QSet>

#include <cmath>

using controls::CTRLMAP_EDGE;
using controls::CTRLMAP_KEEPSIZE;
using lines::LineReferenceNames;
using lines::LineRows;
using lines::LinesFilter;
using platform::ui;

namespace {

// Dialog units in pixels, from the average character width and the height of the window's font, as
// dialog templates are laid out.
struct DialogUnits {
    double x = 1.5;
    double y = 1.625;
    explicit DialogUnits(const QFont& font) {
        const QFontMetricsF metrics(font);
        const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
        const double average = metrics.horizontalAdvance(letters) / letters.size();
        if (average > 0) x = average / 4.0;
        if (metrics.height() > 0) y = metrics.height() / 8.0;
    }
    int h(int units) const { return int(std::lround(units * x)); }
    int v(int units) const { return int(std::lround(units * y)); }
};

const QString kClickToSee = QStringLiteral("Click to see selected items!");

} // namespace

CTableLines::CTableLines(CzelmorApp& app, QWidget* parent) : QDialog(parent), m_app(app) {
    setObjectName(QString::number(IDD));
    setWindowTitle(QStringLiteral("Dialog"));
    // A resizable window of its own with minimise and maximise boxes, also when it has an owner.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    buildMenus();
    buildControls();

    m_layout = new controls::DialogLayout(this);
    m_layout->setParent(this);
    m_layout->AddCtrlMapEntry(IDC_UNSELECT_ALL, CTRLMAP_KEEPSIZE, CTRLMAP_EDGE, CTRLMAP_EDGE,
                              CTRLMAP_KEEPSIZE);
    m_layout->AddCtrlMapEntry(IDC_SELECT_ALL, CTRLMAP_KEEPSIZE, CTRLMAP_EDGE, CTRLMAP_EDGE, CTRLMAP_KEEPSIZE);
    m_layout->AddCtrlMapEntry(IDC_SELECT_FROM_TEXTFILE, CTRLMAP_KEEPSIZE, CTRLMAP_EDGE, CTRLMAP_EDGE,
                              CTRLMAP_KEEPSIZE);
    m_layout->AddCtrlMapEntry(IDC_FILTER_SELECTED, CTRLMAP_KEEPSIZE, CTRLMAP_EDGE, CTRLMAP_EDGE,
                              CTRLMAP_KEEPSIZE);
    m_layout->AddCtrlMapEntry(IDC_SHOW_SELECTED, CTRLMAP_KEEPSIZE, CTRLMAP_EDGE, CTRLMAP_EDGE,
                              CTRLMAP_KEEPSIZE);
    m_layout->AddCtrlMapEntry(IDC_LIST, CTRLMAP_EDGE, CTRLMAP_EDGE, CTRLMAP_EDGE, CTRLMAP_EDGE);

    // The keyboard table sees the keys of every control of the window before the control does.
    qApp->installEventFilter(this);
}

CTableLines::~CTableLines() {
    qApp->removeEventFilter(this);
    // The list goes with the dialog; it must not show rows that are already gone.
    if (m_list) m_list->DetachCellData();
}

// Construction ------------------------------------------------------------------------------------

QAction* CTableLines::addCommand(QMenu* menu, int id, const QString& label) {
    auto* action = menu->addAction(label);
    action->setObjectName(QString::number(id));
    action->setEnabled(false);
    connect(action, &QAction::triggered, this, [this, id] { runCommand(id); });
    m_actions[id] = action;
    return action;
}

void CTableLines::buildMenus() {
    m_menuBar = new QMenuBar(this);
    m_menuBar->setObjectName(QString::number(IDR_MENU));
    m_menuBar->setNativeMenuBar(false);

    QMenu* filter = m_menuBar->addMenu(QStringLiteral("Filter"));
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

    m_editMenu = m_menuBar->addMenu(QStringLiteral("Edit"));
    addCommand(m_editMenu, ID_EDIT_UPDATE, QStringLiteral("Update"));
    addCommand(m_editMenu, ID_EDIT_DELETE, QStringLiteral("Delete"));
    m_editMenu->addSeparator();
    addCommand(m_editMenu, ID_EDIT_INSERTFROMTEXTFILE, QStringLiteral("Insert lines form text fille"));
    addCommand(m_editMenu, ID_EDIT_UPDATEYEARFROMTEXTFILE, QStringLiteral("Update year from text file"));
    addCommand(m_editMenu, ID_EDIT_SETCOUNTRYCLIENT, QStringLiteral("Set country,client"));
    m_editMenu->addSeparator();
    addCommand(m_editMenu, ID_EDIT_LINKACQUIREDLINES, QStringLiteral("Link acq. lines of same name"));

    QMenu* sps = m_menuBar->addMenu(QStringLiteral("SPS"));
    addCommand(sps, ID_SPS_INSERT, QStringLiteral("Insert SPS files"));
    addCommand(sps, ID_SPS_CREATE, QStringLiteral("Create SPS files of selected line"));

    QMenu* ukooa = m_menuBar->addMenu(QStringLiteral("UKOOA"));
    addCommand(ukooa, ID_UKOOA_INSERT, QStringLiteral("Insert CDP from more UKOOA files"));
    addCommand(ukooa, ID_UKOOA_CREATE, QStringLiteral("Create UKOOA file from selected lines"));

    QMenu* crossings = m_menuBar->addMenu(QStringLiteral("Crossings"));
    crossings->addSeparator();
    addCommand(crossings, ID_CROSSINGS_ALL, QStringLiteral("Crossings of all listed lines"));
    addCommand(crossings, ID_CROSSINGS_SELECTED, QStringLiteral("Crossings of selected lines"));

    QMenu* list = m_menuBar->addMenu(QStringLiteral("List"));
    addCommand(list, ID_LIST_SAMENAMES, QStringLiteral("Same line names"));
    addCommand(list, ID_LIST_CHECKLENGTH, QStringLiteral("Check processing length"));

    QMenu* exportMenu = m_menuBar->addMenu(QStringLiteral("Export"));
    addCommand(exportMenu, ID_EXPORT_ALL, QStringLiteral("All"));
    addCommand(exportMenu, ID_EXPORT_SELECTED, QStringLiteral("Selected"));
    addCommand(exportMenu, ID_EXPORT_FROMTEXTFILE, QStringLiteral("From text file"));

    QMenu* setSelected = m_menuBar->addMenu(QStringLiteral("Set selected"));
    addCommand(setSelected, ID_SET_PROJECTION, QStringLiteral("Projection"));
    addCommand(setSelected, ID_SET_YEAR, QStringLiteral("Year"));
    addCommand(setSelected, ID_SET_PROCESSINGTYPE, QStringLiteral("Processing type"));
    addCommand(setSelected, ID_SET_COUNTRY, QStringLiteral("Country"));
    addCommand(setSelected, ID_SET_CLIENT, QStringLiteral("Client"));

    QMenu* display = m_menuBar->addMenu(QStringLiteral("Display"));
    addCommand(display, ID_DISPLAY_SELECTED, QStringLiteral("Selected lines"));
    addCommand(display, ID_DISPLAY_ALL, QStringLiteral("All listed lines"));

    setCommandHandler(ID_FILTER_BYCOUNTRY, [this] { OnFilterByCountry(); });
    setCommandHandler(ID_FILTER_BYPROJECTION, [this] { OnFilterByProjection(); });
    setCommandHandler(ID_FILTER_UNFILTERED, [this] { OnFilterUnfiltered(); });
    setCommandHandler(ID_FILTER_INLINENAME, [this] { OnFilterInLineName(); });
    setCommandHandler(ID_FILTER_BYLINETYPE, [this] { OnFilterByLineType(); });
    setCommandHandler(ID_FILTER_BYPROCESSOR, [this] { OnFilterByProcessor(); });
    setCommandHandler(ID_FILTER_BYPROJECT, [this] { OnFilterByProject(); });
    setCommandHandler(ID_FILTER_BYCLIENT, [this] { OnFilterByClient(); });
    setCommandHandler(ID_FILTER_BYYEAR, [this] { OnFilterByYear(); });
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
    setCommandHandler(ID_UKOOA_INSERT, [this] { OnInsertCdpFromUkooaFiles(); });
    setCommandHandler(ID_UKOOA_CREATE, [this] { OnCreateUkooaFile(); });
}

void CTableLines::buildControls() {
    const DialogUnits du(font());
    const int top = m_menuBar->sizeHint().height();
    resize(du.h(545), du.v(377) + top);
    m_menuBar->setGeometry(0, 0, width(), top);

    m_list = new CListCtrlEx(this, CListCtrlEx::Mode::OwnerData);
    m_list->setObjectName(QString::number(IDC_LIST));
    m_list->setGeometry(du.h(7), top + du.v(33), du.h(531), du.v(337));
    m_list->setOwner(this);

    m_searchEdit = new QLineEdit(this);
    m_searchEdit->setObjectName(QString::number(IDC_SEARCH));
    m_searchEdit->setGeometry(du.h(49), top + du.v(7), du.h(114), du.v(12));

    m_searchLabel = new CColorStatic(QStringLiteral("Search:"), this);
    m_searchLabel->setObjectName(QString::number(IDC_SEARCH_LABEL));
    m_searchLabel->setGeometry(du.h(12), top + du.v(7), du.h(26), du.v(12));

    struct ButtonSpec {
        int id;
        const char* text;
        int x;
        int width;
    };
    const ButtonSpec buttons[] = {
        {IDC_UNSELECT_ALL, "Unselect all", 165, 54},
        {IDC_SELECT_ALL, "Select all", 220, 59},
        {IDC_SELECT_FROM_TEXTFILE, "Select from Textfile", 281, 66},
        {IDC_FILTER_SELECTED, "Filter selected", 345, 68},
        {IDC_SHOW_SELECTED, "Click for selected items!", 411, 127},
    };
    for (const ButtonSpec& spec : buttons) {
        auto* button = new QPushButton(QString::fromLatin1(spec.text), this);
        button->setObjectName(QString::number(spec.id));
        button->setGeometry(du.h(spec.x), top + du.v(7), du.h(spec.width), du.v(17));
        // Enter belongs to the keyboard table, never to a default button.
        button->setAutoDefault(false);
        button->setDefault(false);
        m_buttons[spec.id] = button;
    }

    connect(m_searchEdit, &QLineEdit::textChanged, this, &CTableLines::OnSearchChange);
    connect(m_searchLabel, &CColorStatic::clicked, this, [this] { m_list->setFocus(Qt::OtherFocusReason); });
    connect(m_buttons[IDC_UNSELECT_ALL], &QPushButton::clicked, this, &CTableLines::OnUnselectAll);
    connect(m_buttons[IDC_SELECT_ALL], &QPushButton::clicked, this, &CTableLines::OnSelectAll);
    connect(m_buttons[IDC_SELECT_FROM_TEXTFILE], &QPushButton::clicked, this,
            &CTableLines::OnSelectFromTextFile);
    connect(m_buttons[IDC_FILTER_SELECTED], &QPushButton::clicked, this, &CTableLines::OnFilterSelected);
    connect(m_buttons[IDC_SHOW_SELECTED], &QPushButton::clicked, this, &CTableLines::OnShowNextSelected);
    // Connected after the list's own heading handler, so it runs once the list has sorted.
    connect(m_list->horizontalHeader(), &QHeaderView::sectionClicked, this, &CTableLines::OnColumnClick);
    connect(m_list, &QAbstractItemView::clicked, this,
            [this](const QModelIndex& index) { OnListClick(index.row()); });
    connect(m_list, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex&) { OnDblClick(); });
    // A click below the rows reaches no cell, so the viewport reports it.
    m_list->viewport()->installEventFilter(this);
}

QPushButton* CTableLines::button(int id) const {
    const auto it = m_buttons.find(id);
    return it == m_buttons.end() ? nullptr : it->second;
}

QMenu* CTableLines::menu(const QString& title) const {
    for (QAction* action : m_menuBar->actions())
        if (action->menu() && action->text() == title) return action->menu();
    return nullptr;
}

// Commands ----------------------------------------------------------------------------------------

QAction* CTableLines::commandAction(int id) const {
    const auto it = m_actions.find(id);
    return it == m_actions.end() ? nullptr : it->second;
}

void CTableLines::setCommandHandler(int id, std::function<void()> handler) {
    QAction* action = commandAction(id);
    if (!action) return;
    action->setEnabled(static_cast<bool>(handler));
    if (handler)
        m_handlers[id] = std::move(handler);
    else
        m_handlers.erase(id);
}

bool CTableLines::runCommand(int id) {
    QAction* action = commandAction(id);
    if (!action || !action->isEnabled()) return false;
    // The Edit popup is greyed as a whole without the edit right.
    if (m_editMenu && m_editMenu->actions().contains(action) && !m_editMenu->menuAction()->isEnabled())
        return false;
    const auto it = m_handlers.find(id);
    if (it == m_handlers.end()) return false;
    const std::function<void()> handler = it->second;
    handler();
    return true;
}

void CTableLines::updateEditPopup() {
    m_editMenu->menuAction()->setEnabled(m_app.m_mayEdit != 0);
}

// Queries -----------------------------------------------------------------------------------------

int CTableLines::RunQuery(const QString& sql) {
    // Conditions stored as text reach this set, so it runs nothing but one read-only SELECT.
    if (m_linesSet->QueryReadOnly(sql, *m_app.m_mainDb) == CSqliteDBRecordSet::SRS_OK) return 1;
    ui().messageBox(QStringLiteral("%1\n%2").arg(sql, m_linesSet->m_errorText));
    return 0;
}

int CTableLines::RunQuery(const QString& sql, const std::vector<db::SqlValue>& values) {
    Statement statement(*m_app.m_mainDb, sql);
    statement.bindAll(values);
    if (m_linesSet->Query(statement) == CSqliteDBRecordSet::SRS_OK) return 1;
    ui().messageBox(QStringLiteral("%1\n%2").arg(statement.renderedSql(), m_linesSet->m_errorText));
    return 0;
}

int CTableLines::RunProjectQuery(const QString& sql) {
    if (m_projectSet->Query(sql, *m_app.m_mainDb) == CSqliteDBRecordSet::SRS_OK) return 1;
    ui().messageBox(QStringLiteral("%1\n%2").arg(sql, m_projectSet->m_errorText));
    return 0;
}

int CTableLines::runListingQuery(const QString& sql) {
    std::unique_ptr<platform::Progress> progress = ui().createProgress(this);
    progress->start(QStringLiteral("Querying database ..."), 0, 100);
    const int rc = m_linesSet->QueryReadOnly(sql, *m_app.m_mainDb, progress.get());
    progress->finish();
    if (rc == CSqliteDBRecordSet::SRS_OK) return 1;
    // Cancelled in the progress window: the person knows, and the condition is dropped like a refused one.
    if (rc == CSqliteDBRecordSet::SRS_CANCELLED) return 0;
    ui().messageBox(QStringLiteral("%1\n%2").arg(sql, m_linesSet->m_errorText));
    return 0;
}

bool CTableLines::loadReferenceNames(LineReferenceNames& names) {
    if (!RunProjectQuery(QStringLiteral("SELECT rowid,project,projectnumber2 FROM projects"))) return false;
    names.setProjects(*m_projectSet);
    if (RunProjectQuery(QStringLiteral("SELECT rowid,line FROM alines")))
        names.setAlines(*m_projectSet);
    else
        names.setAlinesUnavailable();
    return true;
}

// Opening and refreshing --------------------------------------------------------------------------

int CTableLines::OnInitDialog() {
    if (m_initialised) return 0;
    m_initialised = true;
    m_layout->LayoutControls(true);
    m_layout->LayoutControls(false);

    m_linesSet = db::CreateRecordSet();
    m_projectSet = db::CreateRecordSet();
    m_mainWnd = parentWidget() ? parentWidget()->window() : nullptr;
    m_list->m_sortable = 1;
    m_list->m_keepSorted = 1;
    m_list->SetHeaderDragDrop(true);

    for (int c = 0; c < lines::LC_COUNT; ++c) {
        const lines::LinesColumnSpec& spec = lines::kLinesColumns[std::size_t(c)];
        m_list->AddColumn(c, QString::fromLatin1(spec.heading), spec.format, spec.width, -1, spec.flags);
    }
    m_columnCount = m_list->GetColumnCount();
    m_rows.setColumns(m_columnCount);
    updateEditPopup();

    m_sql = QStringLiteral("SELECT count() FROM lines");
    if (!RunQuery(m_sql)) return 0;
    m_totalCount = m_linesSet->GetItem(0).toInt();
    m_condition.clear();
    m_filterIndex = 0;
    applyStartFilter();

    m_ctrlDown = 0;
    m_sortColumn = lines::LC_LINE;
    m_list->SetSortColumns({lines::LC_LINE + 1});
    selectFirstRow();
    return 0;
}

void CTableLines::applyStartFilter() {
    if (m_app.m_load_unfiltered) {
        OnFilterUnfiltered();
        return;
    }
    const LinesFilter saved = LinesFilter::saved();
    m_newCondition = saved.condition;
    m_newConditionText = saved.text;
    m_filterIndex = saved.index;
    const bool hasCondition = saved.index != 0 && !saved.condition.isEmpty();
    // A saved condition the database refuses would fail at every opening: it is dropped for the full list.
    if (ApplyFilter() == FILTER_FAILED && hasCondition) OnFilterUnfiltered();
}

void CTableLines::RefreshTable() {
    if (!m_initialised) return;
    m_sql = QStringLiteral("SELECT count() FROM lines");
    if (!RunQuery(m_sql)) return;
    m_totalCount = m_linesSet->GetItem(0).toInt();
    m_condition.clear();
    applyStartFilter();
}

void CTableLines::ReloadRows() {
    if (!m_initialised) return;
    m_sql = QStringLiteral("SELECT count() FROM lines");
    if (!RunQuery(m_sql)) return;
    m_totalCount = m_linesSet->GetItem(0).toInt();
    m_sql = lines::listingSql(m_condition);
    if (runListingQuery(m_sql)) fillList();
}

void CTableLines::UpdateRows(const QStringList& rowids) {
    if (!m_initialised) return;
    LineReferenceNames names(m_app);
    std::vector<QString> cells;
    for (const QString& rowid : rowids) {
        int found = -1;
        for (int r = 0; r < m_rows.rowCount(); ++r) {
            if (m_rows.cell(r, lines::LC_ROWID) == rowid) {
                found = r;
                break;
            }
        }
        if (found < 0) continue;
        m_sql = QStringLiteral("SELECT rowid,* FROM lines WHERE rowid=?");
        if (!RunQuery(m_sql, {rowid})) return;
        if (m_linesSet->GetRowCount() == 0) continue;
        cells.clear();
        lines::appendLineCells(*m_linesSet, 0, names, m_app, cells);
        cells[lines::LC_ROWID] = rowid;
        for (int c = 0; c < m_columnCount && c < int(cells.size()); ++c)
            m_rows.at(found, c) = std::move(cells[std::size_t(c)]);
    }

    // The same lines stay selected and focused wherever the new sort puts them.
    std::vector<int> selectedData;
    for (const int row : m_list->GetSelectedRows())
        selectedData.push_back(m_list->GetDataRow(row));
    const QModelIndex current = m_list->currentIndex();
    const int currentData = current.isValid() ? m_list->GetDataRow(current.row()) : -1;
    m_list->SetCellData(&m_rows);
    m_list->ReapplySort();
    controls::UnselectAllRows(*m_list);
    const int n = m_list->GetItemCount();
    std::vector<int> position(std::size_t(n), -1);
    for (int row = 0; row < n; ++row) {
        const int data = m_list->GetDataRow(row);
        if (data >= 0 && data < n) position[std::size_t(data)] = row;
    }
    for (const int data : selectedData)
        if (data >= 0 && data < n) m_list->SetItemSelected(position[std::size_t(data)], true);
    if (currentData >= 0 && currentData < n)
        m_list->selectionModel()->setCurrentIndex(
            m_list->model()->index(position[std::size_t(currentData)], std::max(0, current.column())),
            QItemSelectionModel::NoUpdate);
}

// Filters -----------------------------------------------------------------------------------------

int CTableLines::ApplyFilter() {
    QString condition = m_condition;
    QString text = m_conditionText;
    int answer = controls::FILTER_ONLY_NEW;
    if (!condition.isEmpty() && m_filterIndex != 0) {
        if (condition.contains(QLatin1String("country_id")) &&
            m_newCondition.contains(QLatin1String("country_id"))) {
            // A new country filter replaces the old one without a question.
            condition.clear();
        } else {
            answer = askFilterJoin();
            if (answer == controls::FILTER_ONLY_NEW)
                condition.clear();
            else if (answer != controls::FILTER_AND && answer != controls::FILTER_OR)
                return FILTER_CANCELLED;
        }
    }
    if (m_filterIndex == 0 || condition.contains(QLatin1String("projects."))) {
        condition.clear();
        text.clear();
    } else {
        const controls::CombinedFilter joined =
            controls::CombineFilter(condition, text, m_newCondition, m_newConditionText, answer);
        condition = joined.condition;
        text = joined.text;
    }

    m_sql = lines::listingSql(condition);
    // The joined filter becomes current, and is saved, only once the database has accepted it.
    if (!runListingQuery(m_sql)) return FILTER_FAILED;
    m_condition = condition;
    m_conditionText = text;
    LinesFilter::save({m_condition, m_conditionText, m_filterIndex});
    fillList();
    return FILTER_LISTED;
}

int CTableLines::askFilterJoin() {
    CFilter dlg(this);
    dlg.m_condition = m_conditionText;
    dlg.m_newCondition = m_newConditionText;
    return ui().runModal(dlg);
}

void CTableLines::runPickedFilter(const LinesFilter& filter) {
    m_newCondition = filter.condition;
    m_newConditionText = filter.text;
    m_filterIndex = filter.index;
    ApplyFilter();
}

void CTableLines::ApplyFixedFilter(const LinesFilter& filter) {
    runPickedFilter(filter);
}

bool CTableLines::pickOne(const QString& caption, const QString& table, const QString& column, QString& rowid,
                          QString& value) {
    CSelectOne dlg(m_app, this);
    dlg.m_caption = caption;
    dlg.m_table = table;
    dlg.m_column = column;
    if (ui().runModal(dlg) != platform::IDOK) return false;
    rowid = dlg.m_rowid;
    value = dlg.m_value;
    return true;
}

void CTableLines::OnFilterByCountry() {
    QString rowid, name;
    if (pickOne(QStringLiteral("Select country!"), QStringLiteral("countries"), QStringLiteral("country"),
                rowid, name))
        runPickedFilter(LinesFilter::byCountry(rowid, name));
}

void CTableLines::OnFilterByProjection() {
    QString rowid, name;
    if (pickOne(QStringLiteral("Select projection system!"), QStringLiteral("projections"),
                QStringLiteral("projection"), rowid, name))
        runPickedFilter(LinesFilter::byProjection(rowid, name));
}

void CTableLines::OnFilterByLineType() {
    QString rowid, name;
    if (pickOne(QStringLiteral("Select line type!"), QStringLiteral("processingtypes"),
                QStringLiteral("processingtype"), rowid, name))
        runPickedFilter(LinesFilter::byLineType(rowid, name));
}

void CTableLines::OnFilterByProcessor() {
    QString rowid, name;
    if (pickOne(QStringLiteral("Select processor!"), QStringLiteral("processors"),
                QStringLiteral("processor"), rowid, name))
        runPickedFilter(LinesFilter::byProcessor(rowid, name));
}

void CTableLines::OnFilterByClient() {
    QString rowid, name;
    if (pickOne(QStringLiteral("Select client!"), QStringLiteral("clients"), QStringLiteral("client"), rowid,
                name))
        runPickedFilter(LinesFilter::byClient(rowid, name));
}

void CTableLines::OnFilterInLineName() {
    CGetString dlg(this);
    dlg.m_caption = QStringLiteral("Give a substring in the line name!");
    if (ui().runModal(dlg) != platform::IDOK) return;
    runPickedFilter(LinesFilter::inLineName(dlg.m_text));
}

void CTableLines::OnFilterByProject() {
    CSelectProject dlg(m_app, this);
    dlg.m_mode = CSelectProject::Mode2D;
    if (ui().runModal(dlg) != platform::IDOK) return;
    runPickedFilter(LinesFilter::byProject(dlg.m_rowid, dlg.m_project));
}

void CTableLines::OnFilterByYear() {
    CSelectYear dlg(m_app, this);
    dlg.m_table = QStringLiteral("projects");
    dlg.m_column = QStringLiteral("enddate");
    dlg.m_mode = CSelectYear::ModeUnixTime;
    if (ui().runModal(dlg) != platform::IDOK) return;
    runPickedFilter(LinesFilter::byYear(dlg.m_year));
}

void CTableLines::OnFilterUnfiltered() {
    m_condition.clear();
    m_conditionText.clear();
    m_newCondition.clear();
    m_newConditionText.clear();
    m_filterIndex = 0;
    ApplyFilter();
}

// Filling -----------------------------------------------------------------------------------------

void CTableLines::InsertRow(LineReferenceNames& names, LineRows& rows) {
    lines::appendLineCells(*m_linesSet, m_linesSet->m_currentRow, names, m_app, rows.cells());
}

void CTableLines::fillList() {
    const int n = m_linesSet->GetRowCount();
    m_message = QStringLiteral("Creating table of %1 processed lines...").arg(n);
    std::unique_ptr<platform::Progress> progress = ui().createProgress(this);
    progress->start(m_message, 0, n);

    LineRows fresh(m_columnCount);
    fresh.reserveRows(n);
    m_listedCount = 0;
    m_linesSet->m_currentRow = 0;
    LineReferenceNames names(m_app);
    // Without the projects no row is built; the list then shows the empty result, as after a cancel.
    if (loadReferenceNames(names)) {
        for (int r = 0; r < n; ++r) {
            if (!progress->step()) break;
            InsertRow(names, fresh);
            ++m_listedCount;
            m_linesSet->MoveNext();
        }
    }
    showRows(std::move(fresh));
    progress->finish();
    setCaption();
    selectFirstRow();
    m_list->setFocus(Qt::OtherFocusReason);
}

void CTableLines::showRows(LineRows&& rows) {
    // Nothing paints between the swap and the new attachment.
    m_rows = std::move(rows);
    m_list->SetCellData(&m_rows);
    m_list->ReapplySort();
}

void CTableLines::setCaption() {
    setWindowTitle(QStringLiteral("Processed lines %1 (%2/%3)")
                       .arg(m_conditionText, QString::number(m_listedCount), QString::number(m_totalCount)));
}

void CTableLines::selectFirstRow() {
    controls::UnselectAllRows(*m_list);
    if (m_list->GetItemCount() == 0 || m_list->GetColumnCount() == 0) return;
    m_list->SetItemSelected(0, true);
    m_list->selectionModel()->setCurrentIndex(m_list->model()->index(0, 0), QItemSelectionModel::NoUpdate);
    m_list->EnsureVisible(0);
}

// Selection tools ---------------------------------------------------------------------------------

void CTableLines::setShowSelectedText(const QString& text) {
    m_buttons[IDC_SHOW_SELECTED]->setText(text);
}

void CTableLines::OnListClick(int row) {
    m_selectedCursor = 0;
    for (const int selected : m_list->GetSelectedRows()) {
        ++m_selectedCursor;
        if (selected == row) break;
    }
    setShowSelectedText(kClickToSee);
}

void CTableLines::OnShowNextSelected() {
    const std::vector<int> selected = m_list->GetSelectedRows();
    if (selected.empty()) return;
    const int count = int(selected.size());
    int shown = selected.back();
    for (int i = 0; i < count; ++i) {
        if (i + 1 == m_selectedCursor) {
            shown = selected[std::size_t(i)];
            m_list->EnsureVisible(shown);
            break;
        }
    }
    setShowSelectedText(QStringLiteral("%1 (%2/%3)")
                            .arg(m_list->GetCellText(shown, lines::LC_LINE),
                                 QString::number(m_selectedCursor), QString::number(count)));
    ++m_selectedCursor;
    if (m_selectedCursor > count) m_selectedCursor = 1;
}

void CTableLines::OnSelectAll() {
    m_list->selectAll();
    m_selectedCursor = 1;
    setShowSelectedText(QStringLiteral("All items are selected!"));
}

void CTableLines::OnUnselectAll() {
    controls::UnselectAllRows(*m_list);
    setShowSelectedText(QStringLiteral("No selected items!"));
}

void CTableLines::OnFilterSelected() {
    const std::vector<int> selected = m_list->GetSelectedRows();
    if (selected.empty()) {
        ui().messageBox(QStringLiteral("No lines are selected!"), QString(), platform::MB_OK);
        return;
    }
    m_app.m_sharedStrings.clear();
    for (const int row : selected)
        m_app.m_sharedStrings.append(m_list->GetCellText(row, lines::LC_ROWID));
    m_sql = QStringLiteral("SELECT rowid, * FROM lines");
    if (!RunQuery(m_sql)) return;

    const QSet<QString> kept(m_app.m_sharedStrings.cbegin(), m_app.m_sharedStrings.cend());
    LineReferenceNames names(m_app);
    if (!loadReferenceNames(names)) return;
    LineRows fresh(m_columnCount);
    int count = 0;
    for (int r = 0; r < m_linesSet->GetRowCount(); ++r) {
        if (!kept.contains(m_linesSet->cell(r, lines::LQ_ROWID).toString())) continue;
        m_linesSet->m_currentRow = r;
        InsertRow(names, fresh);
        ++count;
    }
    showRows(std::move(fresh));
    controls::UnselectAllRows(*m_list);
    m_listedCount = count;
    setShowSelectedText(QStringLiteral("No selected items"));
    m_conditionText = QStringLiteral("selected");
    setWindowTitle(QStringLiteral("Processed lines selected (%1/%2)")
                       .arg(QString::number(count), QString::number(m_totalCount)));
}

void CTableLines::OnSelectFromTextFile() {
    const int requested =
        controls::SelectRowsFromTextFile(m_app, *m_list, lines::LC_LINE, QStringLiteral("processed line"));
    if (requested == 0) return;
    CSelectedFromTextfile dlg(m_app, m_list, this);
    dlg.m_requestedCount = requested;
    dlg.m_selectedCount = m_list->GetSelectedCount();
    ui().runModal(dlg);
}

// List and search box ----------------------------------------------------------------------------

void CTableLines::OnColumnClick(int column) {
    (void)column;
    const std::vector<int> selected = m_list->GetSelectedRows();
    if (!selected.empty()) m_list->EnsureVisible(selected.front());
    m_selectedCursor = 1;
}

void CTableLines::OnSearchChange(const QString& text) {
    m_searchText = text;
    controls::SearchListByPrefix(text, m_sortColumn, *m_list);
}

void CTableLines::OnDblClick() {
    if (m_app.m_mayEdit) runCommand(ID_EDIT_UPDATE);
}

void CTableLines::getColumnColors(CListCtrlEx& list, int column, CellColors& colors) {
    (void)list;
    if (column == m_sortColumn) {
        colors.background = controls::kMarkedColumnBackground;
        colors.text = controls::kMarkedColumnText;
    }
}

void CTableLines::sortColumnChanged(CListCtrlEx& list, int column) {
    (void)list;
    m_sortColumn = column;
}

void CTableLines::contextMenu(CListCtrlEx& list, const QPoint& globalPos) {
    (void)list;
    auto* popup = new QMenu(this);
    popup->setObjectName(QString::number(IDR_CONTEXT_MENU));
    popup->setAttribute(Qt::WA_DeleteOnClose);
    QMenu* edit = popup->addMenu(QStringLiteral("Edit"));
    edit->addAction(commandAction(ID_EDIT_UPDATE));
    edit->addAction(commandAction(ID_EDIT_DELETE));
    edit->menuAction()->setEnabled(m_editMenu->menuAction()->isEnabled());
    popup->popup(globalPos);
}

// Keyboard ----------------------------------------------------------------------------------------

bool CTableLines::PreTranslateMessage(QKeyEvent* event) {
    if (event->type() == QEvent::KeyRelease) {
        if (event->key() == Qt::Key_Control) {
            m_ctrlDown = 0;
            setShowSelectedText(kClickToSee);
        }
        return false;
    }
    if (event->type() != QEvent::KeyPress) return false;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        runCommand(m_ctrlDown ? ID_DISPLAY_SELECTED : ID_EDIT_UPDATE);
        return true;
    case Qt::Key_Control:
        m_ctrlDown = 1;
        return true;
    case Qt::Key_C:
        if (m_ctrlDown) OnShowNextSelected();
        return false;
    case Qt::Key_F:
        if (m_ctrlDown) OnFilterSelected();
        return false;
    case Qt::Key_S:
        if (m_ctrlDown) OnSelectAll();
        return false;
    case Qt::Key_T:
        if (m_ctrlDown) OnSelectFromTextFile();
        return false;
    case Qt::Key_U:
        if (m_ctrlDown) OnUnselectAll();
        return false;
    default:
        return false;
    }
}

bool CTableLines::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::KeyPress || type == QEvent::KeyRelease) {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || widget->window() != this) return false;
        // An unhandled key travels on to the parents of its control: it is seen only once.
        if (event == m_handledKey && m_handledKeyReceiver && widget != m_handledKeyReceiver) {
            auto* first = qobject_cast<QWidget*>(m_handledKeyReceiver.data());
            if (first && widget->isAncestorOf(first)) return false;
        }
        m_handledKey = event;
        m_handledKeyReceiver = widget;
        return PreTranslateMessage(static_cast<QKeyEvent*>(event));
    }
    if (m_list && watched == m_list->viewport() && type == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // The list applies such a click to the selection only after this point: counted once it has.
        if (mouse->button() == Qt::LeftButton && !m_list->indexAt(mouse->position().toPoint()).isValid())
            QMetaObject::invokeMethod(
                this, [this] { OnListClick(-1); }, Qt::QueuedConnection);
    }
    return QDialog::eventFilter(watched, event);
}

// Window ------------------------------------------------------------------------------------------

void CTableLines::reject() {
    // Esc and the close box: the modal window ends with IDCANCEL; the modeless one only hides.
    done(platform::IDCANCEL);
}

void CTableLines::showEvent(QShowEvent* event) {
    if (!m_initialised) OnInitDialog();
    QDialog::showEvent(event);
}

void CTableLines::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    m_menuBar->setGeometry(0, 0, width(), m_menuBar->sizeHint().height());
}
