#include "controls/TableWindow.h"

#include "app/WindowPlacement.h"
#include "app/zelmorApp.h"
#include "controls/ColorStatic.h"
#include "controls/DialogLayout.h"
#include "controls/Filter.h"
#include "controls/ListCtrlEx.h"
#include "controls/ListSearch.h"
#include "controls/MarkedColumn.h"
#include "controls/RowSorter.h"
#include "controls/SearchByList.h"
#include "controls/SelectedFromTextfile.h"
#include "db/Factory.h"
#include "db/ListedRow.h"
#include "db/RowEdit.h"
#include "db/SqliteDBRecordSet.h"
#include "platform/Ui.h"

#include <QAction>
#include <QApplication>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSet>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

using controls::CTRLMAP_EDGE;
using controls::CTRLMAP_KEEPSIZE;
using controls::TableFilter;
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

// The height of a one-row menu bar, known before the window has added its menus.
int oneRowHeight(QMenuBar& bar) {
    QAction probe(QStringLiteral("Menu"));
    bar.addAction(&probe);
    const int height = bar.sizeHint().height();
    bar.removeAction(&probe);
    return height;
}

const QString kClickToSee = QStringLiteral("Click to see selected items!");

} // namespace

CTableWindow::CTableWindow(CzelmorApp& app, controls::TableSpec spec, QWidget* parent)
    : QDialog(parent), m_app(app), m_spec(std::move(spec)) {
    setObjectName(m_spec.objectName);
    setWindowTitle(QStringLiteral("Dialog"));
    // A resizable window with minimise and maximise boxes. It keeps the dialog type, so a window
    // manager holds a table window that has an owner above that owner (a plain window type gets no
    // transient hint and falls behind the main window at its first click).
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    // The controls live in a client area below the menu bar, as a window's client area lies below its
    // menu: the menu bar is as high as its menus need only once the window has added them, so the
    // window's layout places the bar and gives the client area the rest.
    m_client = new QWidget(this);
    auto* frame = new QVBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->setSpacing(0);
    if (m_spec.menuBar) {
        m_menuBar = new QMenuBar(this);
        m_menuBar->setNativeMenuBar(false);
        frame->setMenuBar(m_menuBar);
    }
    frame->addWidget(m_client);
    buildControls();

    m_layout = new controls::DialogLayout(m_client);
    m_layout->setParent(this);
    if (m_spec.selectionButtons) {
        for (const int id : {int(IDC_UNSELECT_ALL), int(IDC_SELECT_ALL), int(IDC_SELECT_FROM_TEXTFILE),
                             int(IDC_FILTER_SELECTED), int(IDC_SHOW_SELECTED)})
            m_layout->AddCtrlMapEntry(id, CTRLMAP_KEEPSIZE, CTRLMAP_EDGE, CTRLMAP_EDGE, CTRLMAP_KEEPSIZE);
    }
    m_layout->AddCtrlMapEntry(IDC_LIST, CTRLMAP_EDGE, CTRLMAP_EDGE, CTRLMAP_EDGE, CTRLMAP_EDGE);
    const QPointer<CTableWindow> window(this);
    m_ownCommitListener = db::AddOwnCommitListener([window] {
        if (window) window->ownCommitsMade();
    });
}

CTableWindow::~CTableWindow() {
    db::RemoveOwnCommitListener(m_ownCommitListener);
    // The list goes with the dialog; it must not show rows that are already gone.
    if (m_list) m_list->DetachCellData();
}

// Construction ------------------------------------------------------------------------------------

void CTableWindow::buildControls() {
    const DialogUnits du(font());
    // The client area has the size the units give; the menu bar is above it.
    const QSize client(du.h(m_spec.widthUnits), du.v(m_spec.heightUnits));
    m_client->setGeometry(0, 0, client.width(), client.height());
    resize(client.width(), client.height() + (m_menuBar ? oneRowHeight(*m_menuBar) : 0));

    // Without the search row the list takes its place.
    const int listTop = (m_spec.searchBox || m_spec.selectionButtons) ? 33 : 7;
    m_list = new CListCtrlEx(m_client, CListCtrlEx::Mode::OwnerData);
    m_list->setObjectName(QString::number(IDC_LIST));
    m_list->setGeometry(du.h(7), du.v(listTop), du.h(m_spec.widthUnits - 14),
                        du.v(m_spec.heightUnits - listTop - 7));
    m_list->setOwner(this);
    watchKeys(m_list);

    if (m_spec.searchBox) {
        m_searchEdit = new QLineEdit(m_client);
        m_searchEdit->setObjectName(QString::number(IDC_SEARCH));
        m_searchEdit->setGeometry(du.h(49), du.v(7), du.h(114), du.v(12));
        watchKeys(m_searchEdit);

        m_searchLabel = new CColorStatic(QStringLiteral("Search:"), m_client);
        m_searchLabel->setObjectName(QString::number(IDC_SEARCH_LABEL));
        m_searchLabel->setGeometry(du.h(12), du.v(7), du.h(26), du.v(12));
        connect(m_searchEdit, &QLineEdit::textChanged, this, &CTableWindow::OnSearchChange);
        connect(m_searchLabel, &CColorStatic::clicked, this,
                [this] { m_list->setFocus(Qt::OtherFocusReason); });
    }

    if (m_spec.selectionButtons) {
        struct ButtonSpec {
            int id;
            const char* text;
            int x;
            int width;
            void (CTableWindow::*handler)();
        };
        const ButtonSpec buttons[] = {
            {IDC_UNSELECT_ALL, "Unselect all", 165, 54, &CTableWindow::OnUnselectAll},
            {IDC_SELECT_ALL, "Select all", 220, 59, &CTableWindow::OnSelectAll},
            {IDC_SELECT_FROM_TEXTFILE, "Select from Textfile", 281, 66, &CTableWindow::OnSelectFromTextFile},
            {IDC_FILTER_SELECTED, "Filter selected", 345, 68, &CTableWindow::OnFilterSelected},
            {IDC_SHOW_SELECTED, "Click for selected items!", 411, 127, &CTableWindow::OnShowNextSelected},
        };
        for (const ButtonSpec& spec : buttons) {
            auto* button = new QPushButton(QString::fromLatin1(spec.text), m_client);
            button->setObjectName(QString::number(spec.id));
            button->setGeometry(du.h(spec.x), du.v(7), du.h(spec.width), du.v(17));
            // Enter belongs to the keyboard table, never to a default button.
            button->setAutoDefault(false);
            button->setDefault(false);
            m_buttons[spec.id] = button;
            watchKeys(button);
            connect(button, &QPushButton::clicked, this, spec.handler);
        }
    }

    // Connected after the list's own heading handler, so it runs once the list has sorted.
    connect(m_list->horizontalHeader(), &QHeaderView::sectionClicked, this, &CTableWindow::OnColumnClick);
    connect(m_list, &QAbstractItemView::clicked, this,
            [this](const QModelIndex& index) { OnListClick(index.row()); });
    connect(m_list, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex&) { OnDblClick(); });
    // A click below the rows reaches no cell, so the viewport reports it.
    m_list->viewport()->installEventFilter(this);
}

void CTableWindow::watchKeys(QWidget* widget) {
    // The keyboard table sees the keys of the window's own controls before they do; other windows'
    // keys never reach it.
    widget->installEventFilter(this);
}

QPushButton* CTableWindow::button(int id) const {
    const auto it = m_buttons.find(id);
    return it == m_buttons.end() ? nullptr : it->second;
}

QMenu* CTableWindow::menu(const QString& title) const {
    if (!m_menuBar) return nullptr;
    for (QAction* action : m_menuBar->actions())
        if (action->menu() && action->text() == title) return action->menu();
    return nullptr;
}

// Commands ----------------------------------------------------------------------------------------

QMenu* CTableWindow::addMenu(const QString& title) {
    if (!m_menuBar) return nullptr;
    return m_menuBar->addMenu(title);
}

QAction* CTableWindow::addCommand(QMenu* menu, int id, const QString& label) {
    auto* action = menu ? menu->addAction(label) : new QAction(label, this);
    action->setObjectName(QString::number(id));
    action->setEnabled(false);
    connect(action, &QAction::triggered, this, [this, id] { runCommand(id); });
    m_actions[id] = action;
    return action;
}

QAction* CTableWindow::commandAction(int id) const {
    const auto it = m_actions.find(id);
    return it == m_actions.end() ? nullptr : it->second;
}

void CTableWindow::setCommandHandler(int id, std::function<void()> handler) {
    QAction* action = commandAction(id);
    if (!action) return;
    action->setEnabled(static_cast<bool>(handler));
    if (handler)
        m_handlers[id] = std::move(handler);
    else
        m_handlers.erase(id);
}

bool CTableWindow::needsEditRight(QAction* action, int id) const {
    if (m_spec.editCommands.count(id)) return true;
    QMenu* edit = m_spec.editMenuTitle.isEmpty() ? nullptr : menu(m_spec.editMenuTitle);
    return edit && edit->actions().contains(action);
}

bool CTableWindow::runCommand(int id) {
    QAction* action = commandAction(id);
    if (!action || !action->isEnabled()) return false;
    if (needsEditRight(action, id) && m_app.m_mayEdit == 0) return false;
    const auto it = m_handlers.find(id);
    if (it == m_handlers.end()) return false;
    const std::function<void()> handler = it->second;
    // Rows the program changed from elsewhere since they were listed are listed as stored before the
    // command looks at them (a selected row gone since stays unselected, so nothing acts on another row).
    TakeUpOwnWrites();
    ++m_commandDepth;
    handler();
    // What the command wrote it has shown itself.
    if (--m_commandDepth == 0) m_ownSeen = ownCommitsNow();
    return true;
}

void CTableWindow::updateEditPopup() {
    // The edit popup is greyed as a whole without the edit right.
    if (QMenu* edit = m_spec.editMenuTitle.isEmpty() ? nullptr : menu(m_spec.editMenuTitle))
        edit->menuAction()->setEnabled(m_app.m_mayEdit != 0);
}

// Queries -----------------------------------------------------------------------------------------

void CTableWindow::showMessages(const QStringList& messages) {
    for (const QString& message : messages)
        ui().messageBox(message);
}

int CTableWindow::RunQuery(const QString& sql) {
    // Conditions stored as text reach this set, so it runs nothing but one read-only SELECT.
    if (m_set->QueryReadOnly(sql, *m_app.m_mainDb) == CSqliteDBRecordSet::SRS_OK) return 1;
    ui().messageBox(QStringLiteral("%1\n%2").arg(sql, m_set->m_errorText));
    return 0;
}

int CTableWindow::RunQuery(const QString& sql, const std::vector<db::SqlValue>& values) {
    Statement statement(*m_app.m_mainDb, sql);
    statement.bindAll(values);
    if (m_set->Query(statement) == CSqliteDBRecordSet::SRS_OK) return 1;
    ui().messageBox(QStringLiteral("%1\n%2").arg(statement.renderedSql(), m_set->m_errorText));
    return 0;
}

int CTableWindow::countRows() {
    // A window without a count statement counts only what it lists.
    if (m_spec.countSql.isEmpty()) return 1;
    if (!RunQuery(m_spec.countSql)) return 0;
    m_totalCount = m_set->GetItem(0).toInt();
    return 1;
}

int CTableWindow::runListingQuery(const QString& sql) {
    // Every listing counts the table as well, so that the caption's total is true also after rows were added
    // or removed since (an import, another program); the opening and a refresh have counted just before.
    if (!std::exchange(m_countedForListing, false) && !countRows()) return 0;
    // Marked before the query: whatever is committed after the mark is seen as written since the listing.
    m_listedAt = db::MarkListing(*m_app.m_mainDb);
    m_ownSeen = ownCommitsNow();
    std::unique_ptr<platform::Progress> progress = ui().createProgress(this);
    progress->start(m_spec.queryText, 0, 100);
    const int rc = m_set->QueryReadOnly(sql, *m_app.m_mainDb, progress.get());
    progress->finish();
    if (rc == CSqliteDBRecordSet::SRS_OK) return 1;
    // Cancelled in the progress window: the person knows, and the condition is dropped like a refused one.
    if (rc == CSqliteDBRecordSet::SRS_CANCELLED) return 0;
    ui().messageBox(QStringLiteral("%1\n%2").arg(sql, m_set->m_errorText));
    return 0;
}

// Opening and refreshing --------------------------------------------------------------------------

int CTableWindow::OnInitDialog() {
    if (m_initialised) return 0;
    m_initialised = true;
    m_layout->LayoutControls(true);
    m_layout->LayoutControls(false);

    m_set = db::CreateRecordSet();
    if (!openingStarts()) {
        m_openingFailed = true;
        return 0;
    }
    m_list->m_sortable = 1;
    m_list->m_keepSorted = 1;
    m_list->SetHeaderDragDrop(true);
    for (std::size_t c = 0; c < m_spec.columns.size(); ++c) {
        const controls::TableColumn& column = m_spec.columns[c];
        m_list->AddColumn(int(c), column.title, column.format, column.width, -1, column.flags);
    }
    m_columnCount = m_list->GetColumnCount();
    m_rows.reset(m_columnCount);
    updateEditPopup();

    m_sortColumn = m_spec.sortColumn;
    if (fillOwnRows()) {
        m_ownRows = true;
        return 0;
    }
    if (!countRows()) {
        m_openingFailed = true;
        return 0;
    }
    m_countedForListing = true;
    m_filter = {};
    applyStartFilter();
    if (!firstFillDone()) return 0;

    // A window without a sort column keeps the order its fill gave.
    if (m_spec.sortColumn < 0) return 0;
    m_sortColumn = m_spec.sortColumn;
    m_list->SetSortColumns({m_spec.sortColumn + 1});
    selectFirstRow();
    return 0;
}

bool CTableWindow::openingStarts() {
    return true;
}

bool CTableWindow::firstFillDone() {
    return true;
}

void CTableWindow::applyStartFilter(bool refreshing) {
    if (!m_spec.filters) {
        // A window without filters lists every row and keeps nothing in Settings.
        m_filter = {};
        if (runListingQuery(controls::ListingSql(m_spec, {}))) fillList();
        return;
    }
    if (m_app.m_load_unfiltered) {
        OnFilterUnfiltered();
        return;
    }
    const TableFilter saved = m_spec.saved.load(refreshing);
    const bool hasCondition = saved.index != 0 && !saved.condition.isEmpty();
    // A saved condition the database refuses would fail at every opening: it is dropped for the full list.
    if (ApplyFilter(saved) == FILTER_FAILED && hasCondition) OnFilterUnfiltered();
}

void CTableWindow::RefreshTable() {
    if (!m_initialised) return;
    if (!countRows()) return;
    m_countedForListing = true;
    m_filter.condition.clear();
    applyStartFilter(true);
}

void CTableWindow::ReloadRows() {
    if (!m_initialised) return;
    if (runListingQuery(controls::ListingSql(m_spec, m_filter))) fillList();
}

void CTableWindow::UpdateRows(const QStringList& rowids) {
    if (!m_initialised || !m_spec.rowBuilder) return;
    std::unique_ptr<controls::TableRowBuilder> builder = m_spec.rowBuilder(*m_app.m_mainDb);
    // The builder loads what its rows look up (other processors, counts) as for a fill.
    QStringList messages;
    const bool prepared = builder->prepare(messages);
    showMessages(messages);
    if (!prepared) return;
    std::vector<QString> cells;
    for (const QString& rowid : rowids) {
        int found = -1;
        for (int r = 0; r < m_rows.rowCount(); ++r) {
            if (m_rows.cell(r, m_spec.rowidColumn) == rowid) {
                found = r;
                break;
            }
        }
        if (found < 0) continue;
        if (!RunQuery(m_spec.rowSql, {rowid})) return;
        if (m_set->GetRowCount() == 0) continue;
        cells.clear();
        builder->appendRow(*m_set, 0, cells);
        if (m_spec.rowidColumn < int(cells.size())) cells[std::size_t(m_spec.rowidColumn)] = rowid;
        for (int c = 0; c < m_columnCount && c < int(cells.size()); ++c)
            m_rows.setCell(found, c, cells[std::size_t(c)]);
    }

    // The same rows stay selected and focused wherever the new sort puts them.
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

void CTableWindow::RemoveListedRow(int row) {
    const int data = m_list->GetDataRow(row);
    if (data < 0 || data >= m_rows.rowCount()) return;
    m_rows.removeRow(data);
    m_list->SetCellData(&m_rows);
    m_list->ReapplySort();
    controls::UnselectAllRows(*m_list);
    const int next = std::min(std::max(row - 1, 0), m_list->GetItemCount() - 1);
    if (next < 0) return;
    m_list->SetItemSelected(next, true);
    m_list->selectionModel()->setCurrentIndex(m_list->model()->index(next, 0), QItemSelectionModel::NoUpdate);
    m_list->EnsureVisible(next);
}

// Filters -----------------------------------------------------------------------------------------

int CTableWindow::ApplyFilter(const TableFilter& added) {
    m_pending = added;
    int answer = controls::FILTER_ONLY_NEW;
    if (controls::NeedsJoinQuestion(m_spec, m_filter, added)) {
        answer = askFilterJoin(added);
        if (answer != controls::FILTER_ONLY_NEW && answer != controls::FILTER_AND &&
            answer != controls::FILTER_OR)
            return FILTER_CANCELLED;
    }
    const controls::JoinedFilter joined = controls::JoinFilters(m_spec, m_filter, added, answer);
    // The joined filter becomes current, and is saved, only once the database has accepted it.
    if (!runListingQuery(controls::ListingSql(m_spec, joined.current))) return FILTER_FAILED;
    m_filter = joined.current;
    if (m_spec.filters) m_spec.saved.save(joined.saved);
    fillList();
    return FILTER_LISTED;
}

int CTableWindow::askFilterJoin(const TableFilter& added) {
    CFilter dlg(this);
    dlg.m_condition = m_filter.text + m_spec.joinTextSuffix;
    dlg.m_newCondition = added.text + m_spec.joinTextSuffix;
    return ui().runModal(dlg);
}

void CTableWindow::OnFilterUnfiltered() {
    m_filter = {};
    ApplyFilter({QString(), m_spec.unfilteredText, 0});
}

// Filling -----------------------------------------------------------------------------------------

void CTableWindow::fillList() {
    m_selectedListing = false;
    const int n = m_set->GetRowCount();
    std::unique_ptr<platform::Progress> progress = ui().createProgress(this);
    progress->start(controls::FormatCaption(m_spec.fillText, {QString::number(n)}), 0, n);

    PackedCellTable fresh(m_columnCount);
    fresh.reserveRows(n);
    // Cells that show a result's text as it stands refer to the result's block; the table takes it over
    // after the fill. The names looked up for ids go after it: the result's size is room enough for them
    // without moving the block, and pages never written cost nothing.
    fresh.shareText(m_set->textData(), m_set->textSize());
    fresh.reserveText(m_set->textSize());
    m_listedCount = 0;
    if (m_spec.unfilteredFillCounts && m_filter.condition.isEmpty()) m_totalCount = n;
    bool cancelled = false;
    std::unique_ptr<controls::TableRowBuilder> builder =
        m_spec.rowBuilder ? m_spec.rowBuilder(*m_app.m_mainDb) : nullptr;
    QStringList messages;
    // Without what its rows look up no row is built; the list then shows the empty result, as after a
    // cancel.
    const bool prepared = builder && builder->prepare(messages);
    showMessages(messages);
    if (prepared) {
        for (int r = 0; r < n; ++r) {
            if (!progress->step()) {
                cancelled = true;
                break;
            }
            builder->appendRowTo(*m_set, r, fresh);
            ++m_listedCount;
        }
    }
    // From here the result is empty: its text belongs to the rows.
    fresh.keepSharedText(m_set->takeText());
    showRows(std::move(fresh));
    progress->finish();
    setCaption();
    if (cancelled && !m_spec.interruptedCaption.isEmpty()) setWindowTitle(m_spec.interruptedCaption);
    selectFirstRow();
    m_list->setFocus(Qt::OtherFocusReason);
    if (cancelled && m_spec.closeWhenFillCancelled) {
        done(m_spec.fillCancelledEndCode);
        return;
    }
    OnListFilled();
}

void CTableWindow::takeDisplayOrder() {
    const int n = m_list->GetItemCount();
    PackedCellTable ordered(m_columnCount);
    ordered.reserveRows(n);
    std::vector<QString> cells(static_cast<std::size_t>(m_columnCount));
    for (int row = 0; row < n; ++row) {
        const int data = m_list->GetDataRow(row);
        for (int c = 0; c < m_columnCount; ++c)
            cells[std::size_t(c)] = m_rows.cell(data, c).toString();
        ordered.appendRow(cells);
    }
    m_rows = std::move(ordered);
    m_list->SetCellData(&m_rows);
}

void CTableWindow::setListedCell(int row, int column, const QString& text) {
    if (row < 0 || row >= m_list->GetItemCount() || column < 0 || column >= m_columnCount) return;
    takeDisplayOrder();
    m_rows.setCell(row, column, text);
    m_list->SetCellData(&m_rows);
}

void CTableWindow::removeListedRow(int row) {
    if (row < 0 || row >= m_list->GetItemCount()) return;
    takeDisplayOrder();
    m_rows.removeRow(row);
    m_list->SetCellData(&m_rows);
    m_listedCount = m_rows.rowCount();
}

void CTableWindow::orderRowsByText(int column) {
    if (column < 0 || column >= m_columnCount) return;
    const int n = m_rows.rowCount();
    std::vector<int> order(static_cast<std::size_t>(n));
    for (int r = 0; r < n; ++r)
        order[std::size_t(r)] = r;
    const QCollator collator = controls::listCollator(false);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return collator.compare(m_rows.cell(a, column), m_rows.cell(b, column)) < 0;
    });
    PackedCellTable ordered(m_columnCount);
    ordered.reserveRows(n);
    std::vector<QString> cells(static_cast<std::size_t>(m_columnCount));
    for (const int data : order) {
        for (int c = 0; c < m_columnCount; ++c)
            cells[std::size_t(c)] = m_rows.cell(data, c).toString();
        ordered.appendRow(cells);
    }
    m_rows = std::move(ordered);
    m_list->SetCellData(&m_rows);
    m_list->ReapplySort();
}

void CTableWindow::showRows(PackedCellTable&& rows) {
    // Nothing paints between the swap and the new attachment.
    m_rows = std::move(rows);
    m_list->SetCellData(&m_rows);
    m_list->ReapplySort();
}

void CTableWindow::showCells(CellTable* cells) {
    m_list->SetCellData(cells);
    m_list->ReapplySort();
}

void CTableWindow::reattachRows() {
    // Attaching lays the rows out in data order and keeps the selection by place, which the sort would
    // then carry to other rows: the selection is taken by rowid before and given back by rowid after.
    // While no row was taken out, the list's data rows still name the rows they showed.
    const int stored = m_rows.rowCount();
    const bool sameRows = stored >= m_list->GetItemCount();
    const int idColumn = m_spec.rowidColumn;
    const auto rowidAt = [&](int row) {
        const int data = m_list->GetDataRow(row);
        return data >= 0 && data < stored ? m_rows.cell(data, idColumn).toString() : QString();
    };
    QSet<QString> selected;
    QString current;
    if (sameRows) {
        for (const int row : m_list->GetSelectedRows())
            if (const QString rowid = rowidAt(row); !rowid.isEmpty()) selected.insert(rowid);
        const QModelIndex index = m_list->currentIndex();
        if (index.isValid()) current = rowidAt(index.row());
    }
    const int currentColumn = std::max(m_list->currentIndex().column(), 0);
    m_list->SetCellData(&m_rows);
    controls::UnselectAllRows(*m_list);
    if (!selected.isEmpty() || !current.isEmpty()) {
        // Just attached: display rows are data rows.
        std::vector<int> rows;
        int currentRow = -1;
        for (int row = 0; row < m_list->GetItemCount(); ++row) {
            const QStringView rowid = m_rows.cell(row, idColumn);
            if (selected.contains(rowid.toString())) rows.push_back(row);
            if (currentRow < 0 && !current.isEmpty() && rowid == current) currentRow = row;
        }
        m_list->SelectRows(std::move(rows));
        if (currentRow >= 0)
            m_list->selectionModel()->setCurrentIndex(m_list->model()->index(currentRow, currentColumn),
                                                      QItemSelectionModel::NoUpdate);
    }
    m_list->ReapplySort();
}

void CTableWindow::setCounts(int listed, int total) {
    m_listedCount = listed;
    m_totalCount = total;
    setCaption();
}

void CTableWindow::setCaption() {
    setWindowTitle(m_spec.caption(m_filter.text, m_listedCount, m_totalCount));
}

void CTableWindow::selectFirstRow() {
    controls::UnselectAllRows(*m_list);
    if (m_list->GetItemCount() == 0 || m_list->GetColumnCount() == 0) return;
    m_list->SetItemSelected(0, true);
    m_list->selectionModel()->setCurrentIndex(m_list->model()->index(0, 0), QItemSelectionModel::NoUpdate);
    m_list->EnsureVisible(0);
}

// Selection tools ---------------------------------------------------------------------------------

void CTableWindow::setShowSelectedText(const QString& text) {
    if (QPushButton* show = button(IDC_SHOW_SELECTED)) show->setText(text);
}

void CTableWindow::OnListClick(int row) {
    m_selectedCursor = 0;
    for (const int selected : m_list->GetSelectedRows()) {
        ++m_selectedCursor;
        if (selected == row) break;
    }
    setShowSelectedText(kClickToSee);
}

void CTableWindow::OnShowNextSelected() {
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
                            .arg(m_list->GetCellText(shown, m_spec.nameColumn),
                                 QString::number(m_selectedCursor), QString::number(count)));
    ++m_selectedCursor;
    if (m_selectedCursor > count) m_selectedCursor = 1;
}

void CTableWindow::OnSelectAll() {
    m_list->selectAll();
    m_selectedCursor = 1;
    setShowSelectedText(QStringLiteral("All items are selected!"));
}

void CTableWindow::OnUnselectAll() {
    controls::UnselectAllRows(*m_list);
    setShowSelectedText(QStringLiteral("No selected items!"));
}

void CTableWindow::OnFilterSelected() {
    const std::vector<int> selected = m_list->GetSelectedRows();
    if (selected.empty()) {
        ui().messageBox(m_spec.noSelectionText, QString(), platform::MB_OK);
        return;
    }
    QSet<QString> kept;
    for (const int row : selected)
        kept.insert(m_list->GetCellText(row, m_spec.rowidColumn));
    if (!RunQuery(m_spec.allRowsSql)) return;

    std::unique_ptr<controls::TableRowBuilder> builder = m_spec.rowBuilder(*m_app.m_mainDb);
    QStringList messages;
    const bool prepared = builder->prepare(messages);
    showMessages(messages);
    if (!prepared) return;
    PackedCellTable fresh(m_columnCount);
    std::vector<QString> cells;
    int count = 0;
    for (int r = 0; r < m_set->GetRowCount(); ++r) {
        if (!kept.contains(m_set->cell(r, m_spec.rowidResultColumn).toString())) continue;
        cells.clear();
        builder->appendRow(*m_set, r, cells);
        fresh.appendRow(cells);
        ++count;
    }
    if (m_spec.filterSelectedKeepsOrder) {
        m_rows = std::move(fresh);
        m_list->SetCellData(&m_rows);
    } else {
        showRows(std::move(fresh));
    }
    controls::UnselectAllRows(*m_list);
    if (m_spec.filterSelectedSelectsFirst) selectFirstRow();
    m_listedCount = count;
    setShowSelectedText(QStringLiteral("No selected items"));
    m_filter.text = QStringLiteral("selected");
    m_selectedListing = true;
    setWindowTitle(m_spec.selectedCaption(count, m_totalCount));
}

void CTableWindow::OnSelectFromTextFile() {
    const int requested = controls::SelectRowsFromTextFile(m_app, *m_list, m_spec.nameColumn, m_spec.rowKind);
    if (requested == 0) return;
    CSelectedFromTextfile dlg(m_app, m_list, this);
    dlg.m_requestedCount = requested;
    dlg.m_selectedCount = m_list->GetSelectedCount();
    ui().runModal(dlg);
}

// List and search box ----------------------------------------------------------------------------

void CTableWindow::OnColumnClick(int column) {
    (void)column;
    const std::vector<int> selected = m_list->GetSelectedRows();
    if (!selected.empty()) m_list->EnsureVisible(selected.front());
    m_selectedCursor = 1;
}

void CTableWindow::OnSearchChange(const QString& text) {
    m_searchText = text;
    controls::SearchListByPrefix(text, m_sortColumn, *m_list);
}

void CTableWindow::OnDblClick() {
    if (m_spec.doubleClickCommand) runCommand(m_spec.doubleClickCommand);
}

void CTableWindow::getColumnColors(CListCtrlEx& list, int column, CellColors& colors) {
    (void)list;
    if (column == m_sortColumn) {
        colors.background = controls::kMarkedColumnBackground;
        colors.text = controls::kMarkedColumnText;
    }
}

void CTableWindow::sortColumnChanged(CListCtrlEx& list, int column) {
    (void)list;
    m_sortColumn = column;
}

void CTableWindow::contextMenu(CListCtrlEx& list, const QPoint& globalPos) {
    (void)list;
    (void)globalPos;
}

// Keyboard ----------------------------------------------------------------------------------------

bool CTableWindow::OnKey(QKeyEvent* event) {
    if (event->type() == QEvent::KeyRelease) {
        if (event->key() == Qt::Key_Control) setShowSelectedText(kClickToSee);
        return false;
    }
    if (event->type() != QEvent::KeyPress) return false;
    const bool ctrl = event->modifiers().testFlag(Qt::ControlModifier);
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        const int command = ctrl ? m_spec.ctrlEnterCommand : m_spec.enterCommand;
        if (command == 0) return m_spec.enterSwallowed;
        runCommand(command);
        return true;
    }
    default:
        break;
    }
    if (!ctrl || !m_spec.selectionButtons) return false;
    switch (event->key()) {
    case Qt::Key_C:
        OnShowNextSelected();
        break;
    case Qt::Key_F:
        OnFilterSelected();
        break;
    case Qt::Key_S:
        OnSelectAll();
        break;
    case Qt::Key_T:
        OnSelectFromTextFile();
        break;
    case Qt::Key_U:
        OnUnselectAll();
        break;
    default:
        break;
    }
    return false;
}

bool CTableWindow::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::KeyPress || type == QEvent::KeyRelease) return OnKey(static_cast<QKeyEvent*>(event));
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

void CTableWindow::reject() {
    // Esc and the close box: the modal window ends with IDCANCEL; the modeless one only hides.
    done(platform::IDCANCEL);
}

void CTableWindow::showEvent(QShowEvent* event) {
    if (!m_initialised)
        OnInitDialog();
    else
        TakeUpOwnWrites();
    if (!m_placed) {
        m_placed = true;
        placeAtOpening();
    }
    QDialog::showEvent(event);
}

void CTableWindow::hideEvent(QHideEvent* event) {
    // A window the person closed keeps its place for the next opening of its kind; one hidden with the
    // main window (minimised) does not count.
    if (!event->spontaneous() && !placementKey().isEmpty()) app::SaveWindowRect(placementKey(), *this);
    QDialog::hideEvent(event);
}

void CTableWindow::changeEvent(QEvent* event) {
    // A window the person turns to shows what the program stored meanwhile.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) TakeUpOwnWrites();
    QDialog::changeEvent(event);
}

// The program's own writes ------------------------------------------------------------------------

std::uint64_t CTableWindow::ownCommitsNow() const {
    return m_app.m_mainDb ? db::OwnCommitsOnFile(*m_app.m_mainDb) : 0;
}

void CTableWindow::ownCommitsMade() {
    if (!isVisible()) return;
    const QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal != this) return;
    TakeUpOwnWrites();
}

bool CTableWindow::TakeUpOwnWrites() {
    if (!m_initialised || m_ownRows || m_commandDepth > 0) return false;
    const std::uint64_t own = ownCommitsNow();
    if (own == m_ownSeen) return false;
    m_ownSeen = own;
    ListAgain();
    return true;
}

void CTableWindow::SayListedRowGone(const QString& what) {
    ui().messageBox(m_app.m_mainDb ? db::DeletedSinceListingMessage(*m_app.m_mainDb, m_listedAt, what)
                                   : db::DeletedByAnotherUserMessage(what));
    ListAgain();
}

db::ListedRow CTableWindow::listedRow(std::int64_t rowid, std::vector<std::pair<QString, QString>> identity,
                                      const QString& what) const {
    return db::ListedRow{rowid, std::move(identity), what, m_listedAt};
}

void CTableWindow::ListAgain() {
    if (!m_initialised || m_ownRows) return;
    QSet<QString> selected;
    for (const int row : m_list->GetSelectedRows())
        selected.insert(m_list->GetCellText(row, m_spec.rowidColumn));
    const QModelIndex current = m_list->currentIndex();
    const QString currentRowid = current.isValid() ? m_list->GetCellText(current.row(), m_spec.rowidColumn)
                                                   : QString();
    const int scroll = m_list->verticalScrollBar()->value();
    if (m_selectedListing) {
        // "Filter selected" lists the rows it kept: those still stored are read again, the others leave.
        QStringList listed;
        for (int r = 0; r < m_rows.rowCount(); ++r)
            listed.append(m_rows.cell(r, m_spec.rowidColumn).toString());
        QStringList gone;
        for (const QString& rowid : listed) {
            if (!RunQuery(m_spec.rowSql, {rowid.toLongLong()})) return;
            if (m_set->GetRowCount() == 0) gone.append(rowid);
        }
        for (const QString& rowid : gone)
            RemoveRow(rowid);
        UpdateRows(listed);
    } else {
        ReloadRows();
    }
    controls::UnselectAllRows(*m_list);
    for (int row = 0; row < m_list->GetItemCount(); ++row) {
        const QString rowid = m_list->GetCellText(row, m_spec.rowidColumn);
        if (selected.contains(rowid)) m_list->SetItemSelected(row, true);
        if (!currentRowid.isEmpty() && rowid == currentRowid)
            m_list->selectionModel()->setCurrentIndex(m_list->model()->index(row, std::max(0, current.column())),
                                                      QItemSelectionModel::NoUpdate);
    }
    m_list->verticalScrollBar()->setValue(scroll);
}

QString CTableWindow::placementKey() const {
    return m_spec.objectName.isEmpty() ? QString() : QStringLiteral("Table%1").arg(m_spec.objectName);
}

namespace {

// The table window shown last, the one a first opening cascades from while it is on the screen.
QPointer<CTableWindow> g_lastPlaced;

} // namespace

void CTableWindow::placeAtOpening() {
    const std::optional<QRect> kept =
        placementKey().isEmpty() ? std::nullopt : app::KeptWindowRect(placementKey(), QSize(100, 80));
    if (kept)
        setGeometry(*kept);
    else
        move(cascadedPosition(size()));
    g_lastPlaced = this;
}

QPoint CTableWindow::cascadedPosition(QSize size) const {
    // Below the ribbon of the main window, so that its commands stay in sight; else the top of the screen.
    QRect area;
    QPoint start;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* main = qobject_cast<QMainWindow*>(widget);
        if (!main || !main->isVisible()) continue;
        const QWidget* ribbon = main->menuWidget();
        start = ribbon ? ribbon->mapToGlobal(QPoint(0, ribbon->height())) : main->geometry().topLeft();
        area = main->screen()->availableGeometry();
        break;
    }
    if (area.isNull()) {
        if (const QScreen* screen = QGuiApplication::primaryScreen()) area = screen->availableGeometry();
        start = area.topLeft();
    }
    // A step right and down from the table window shown before while it is on the screen, back to the
    // start where that would leave the screen or no longer be below the ribbon.
    const int step = 24;
    QPoint next = start;
    if (g_lastPlaced && g_lastPlaced != this && g_lastPlaced->isVisible())
        next = g_lastPlaced->pos() + QPoint(step, step);
    if (next.x() < start.x() || next.y() < start.y() || next.x() + size.width() > area.right() ||
        next.y() + size.height() > area.bottom())
        next = start;
    return next;
}

// Rows inserted and deleted by the window ------------------------------------------------------------

int CTableWindow::AppendRow(const QString& rowid) {
    if (!m_initialised || !m_spec.rowBuilder) return -1;
    if (!RunQuery(m_spec.rowSql, {rowid.toLongLong()})) return -1;
    if (m_set->GetRowCount() == 0) return -1;
    std::unique_ptr<controls::TableRowBuilder> builder = m_spec.rowBuilder(*m_app.m_mainDb);
    QStringList messages;
    const bool prepared = builder->prepare(messages);
    showMessages(messages);
    if (!prepared) return -1;
    std::vector<QString> cells;
    builder->appendRow(*m_set, 0, cells);
    m_rows.appendRow(cells);
    ++m_listedCount;
    ++m_totalCount;
    m_list->SetCellData(&m_rows);
    m_list->ReapplySort();
    setCaption();
    const int data = m_rows.rowCount() - 1;
    for (int row = 0; row < m_list->GetItemCount(); ++row)
        if (m_list->GetDataRow(row) == data) return row;
    return -1;
}

void CTableWindow::ShowRowsLeft(const db::ListedRowsOutcome& outcome, const QString& intro) {
    if (outcome.left.empty()) return;
    ui().messageBox(db::ListedRowsLeftMessage(intro, outcome));
    QStringList changed;
    for (std::size_t i = 0; i < outcome.left.size(); ++i) {
        const QString rowid = QString::number(outcome.leftIds[i]);
        if (outcome.left[i].kind == db::ListedRowState::Kind::Gone)
            RemoveRow(rowid);
        else
            changed.append(rowid);
    }
    if (!changed.isEmpty()) UpdateRows(changed);
}

bool CTableWindow::SayListedDelete(const db::ListedRowsOutcome& deleted, const QString& intro) {
    if (!deleted.ok()) {
        ui().messageBox(deleted.failure);
        return false;
    }
    ShowRowsLeft(deleted, intro);
    return !deleted.done.empty();
}

bool CTableWindow::RemoveRow(const QString& rowid) {
    int data = -1;
    for (int r = 0; r < m_rows.rowCount(); ++r) {
        if (m_rows.cell(r, m_spec.rowidColumn) == rowid) {
            data = r;
            break;
        }
    }
    if (data < 0) return false;
    int shown = -1;
    for (int row = 0; row < m_list->GetItemCount(); ++row)
        if (m_list->GetDataRow(row) == data) shown = row;
    m_list->DetachCellData();
    m_rows.removeRow(data);
    m_list->SetCellData(&m_rows);
    m_list->ReapplySort();
    m_listedCount = std::max(0, m_listedCount - 1);
    m_totalCount = std::max(0, m_totalCount - 1);
    setCaption();
    controls::UnselectAllRows(*m_list);
    const int n = m_list->GetItemCount();
    if (n > 0) {
        const int row = std::min(std::max(shown, 0), n - 1);
        m_list->SetItemSelected(row, true);
        m_list->selectionModel()->setCurrentIndex(m_list->model()->index(row, 0),
                                                  QItemSelectionModel::NoUpdate);
        m_list->EnsureVisible(row);
    }
    return true;
}

#include "moc_TableWindow.cpp"
