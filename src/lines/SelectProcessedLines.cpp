/*
 * Edits which processed lines make up a regional line, by moving rows between a list of available
 * lines and a list of current components. OnInitDialog fills the component list first, because the
 * available list leaves out what stands there. FillSelectedList also records the starting
 * components in m_listed and a mark in m_listedAt. The arrow buttons change only the two lists;
 * OnOK compares the component list with m_listed and writes the difference to the database, so
 * Cancel needs nothing undone.
 */
#include "lines/SelectProcessedLines.h"

#include "app/Numbers.h"
#include "app/zelmorApp.h"
#include "controls/ChildControl.h"
#include "controls/ColorStatic.h"
#include "controls/ListCtrlEx.h"
#include "controls/ListSearch.h"
#include "db/Statement.h"
#include "lines/RegionalLine.h"
#include "platform/Progress.h"
#include "platform/Ui.h"

#include <QLineEdit>
#include <QPushButton>

#include <array>

using controls::child;
using platform::ui;

CSelectProcessedLines::CSelectProcessedLines(CzelmorApp& app, QWidget* parent) : QDialog(parent), m_app(app) {
    setObjectName(QString::number(IDD));
    resize(680, 500);
    m_availableList = child(this, IDC_AVAILABLE, new CListCtrlEx(nullptr, CListCtrlEx::Mode::OwnItems));
    m_availableList->setGeometry(10, 10, 300, 400);
    m_availableList->SetSingleSelection(true);
    m_selectedList = child(this, IDC_SELECTED, new CListCtrlEx(nullptr, CListCtrlEx::Mode::OwnItems));
    m_selectedList->setGeometry(370, 10, 300, 400);
    m_selectedList->SetSingleSelection(true);
    auto* add = child(this, IDC_ADD, new QPushButton(QStringLiteral("->")));
    add->setGeometry(320, 170, 40, 28);
    // Kept from being auto-default, so that Enter after a click on an arrow goes to OK and does
    // not move another row.
    add->setAutoDefault(false);
    auto* remove = child(this, IDC_REMOVE, new QPushButton(QStringLiteral("<-")));
    remove->setGeometry(320, 210, 40, 28);
    remove->setAutoDefault(false);
    m_searchLabel = child(this, IDC_SEARCH_LABEL, new CColorStatic(QStringLiteral("search:")));
    m_searchLabel->setGeometry(10, 420, 50, 20);
    m_search = child(this, IDC_SEARCH, new QLineEdit);
    m_search->setGeometry(65, 418, 245, 24);
    auto* ok = child(this, platform::IDOK, new QPushButton(QStringLiteral("OK")));
    ok->setGeometry(480, 460, 90, 28);
    ok->setDefault(true);
    auto* cancel = child(this, platform::IDCANCEL, new QPushButton(QStringLiteral("Cancel")));
    cancel->setGeometry(580, 460, 90, 28);
    cancel->setAutoDefault(false);
    connect(add, &QPushButton::clicked, this, &CSelectProcessedLines::OnAdd);
    connect(remove, &QPushButton::clicked, this, &CSelectProcessedLines::OnRemove);
    connect(m_search, &QLineEdit::textEdited, this, &CSelectProcessedLines::OnSearchChange);
    connect(m_searchLabel, &CColorStatic::clicked, this, &CSelectProcessedLines::OnSearchLabel);
    connect(ok, &QPushButton::clicked, this, &CSelectProcessedLines::OnOK);
    connect(cancel, &QPushButton::clicked, this, &CSelectProcessedLines::reject);
}

CSelectProcessedLines::~CSelectProcessedLines() = default;

// Both lists get the same five columns in the same order, which move relies on when it copies
// cells by index. The count check lets OnInitDialog run again without adding them twice.
void CSelectProcessedLines::addColumns(CListCtrlEx& list) {
    list.SetHeaderDragDrop(true);
    if (list.GetColumnCount() > 0) return;
    list.AddColumn(0, QString(), LVCFMT_RIGHT, 40, -1, LCX_COL_TEXT);
    list.AddColumn(1, QStringLiteral("line"), LVCFMT_LEFT, 90, -1, LCX_COL_TEXT);
    list.AddColumn(2, QStringLiteral("client"), LVCFMT_LEFT, 90, -1, LCX_COL_TEXT);
    list.AddColumn(3, QStringLiteral("CDP"), LVCFMT_RIGHT, 40, -1, LCX_COL_NUMERIC);
    list.AddColumn(4, QStringLiteral("year"), LVCFMT_RIGHT, 40, -1, LCX_COL_NUMERIC);
}

void CSelectProcessedLines::OnInitDialog() {
    m_initialised = true;
    setWindowTitle(m_caption);
    addColumns(*m_selectedList);
    // Must come before FillAvailableList, which reads the components from this list, and before
    // the sorting below.
    FillSelectedList();
    addColumns(*m_availableList);
    FillAvailableList();
    m_selectedList->SetSortColumns({m_sortColumn + 1});
    m_availableList->SetSortColumns({m_sortColumn + 1});
    // Preselects the available line that bears the regional line's own name. It follows the
    // sorting, since that changes the row numbers.
    for (int r = 0; r < m_availableList->GetItemCount(); ++r) {
        if (m_availableList->GetCellText(r, 1) == m_rlineName) {
            m_availableList->SetItemSelected(r, true);
            m_availableList->EnsureVisible(r);
            break;
        }
    }
}

// Gives "X" if the line has at least one row in cdpcoords and an empty mark if it has none: a
// count of 0 gives nothing, 1 or 250 give "X". On false the error has been shown and mark is
// unchanged, so callers only need to stop.
bool CSelectProcessedLines::coordinateMark(const QString& rowid, QString& mark) {
    const QString sql = QStringLiteral("SELECT count() FROM cdpcoords WHERE line_id = ?");
    Statement count(*m_app.m_mainDb, sql);
    // 1 is SQLite's general error code, so a statement that could not be prepared takes the
    // failure branch without being stepped. A count without grouping yields exactly one row, so
    // anything but SQLITE_ROW is an error.
    const int rc = count.ok() ? count.bindAll({std::int64_t(app::IntegerValue(rowid))}).step() : 1;
    if (rc != db::SQLITE_ROW) {
        ui().messageBox(QStringLiteral("%1\n%2").arg(sql, count.errorText()));
        return false;
    }
    mark = count.columnInt64(0) != 0 ? QStringLiteral("X") : QString();
    return true;
}

void CSelectProcessedLines::FillSelectedList() {
    const QString sql =
        QStringLiteral("SELECT lines.rowid, lines.line, lines.client_id, lines.year FROM "
                       "lines,rlLink2D WHERE lines.rowid=rlLink2D.line_id AND rlLink2D.rline_id=?");
    // The mark is taken before the rows are read, so a change made by someone else in between
    // counts as later than the listing. OnOK passes it on with the difference.
    m_listedAt = db::MarkListing(*m_app.m_mainDb);
    Statement query(*m_app.m_mainDb, sql);
    // The rows are collected first and shown only after SQLITE_DONE, so an error halfway through
    // the reading does not leave a half-filled list.
    std::vector<std::array<QString, 4>> rows;
    int rc = query.ok() ? query.bindAll({m_rlineId}).step() : 1;
    while (rc == db::SQLITE_ROW) {
        rows.push_back({query.columnText(0), query.columnText(1), query.columnText(2), query.columnText(3)});
        rc = query.step();
    }
    // Both are reset before the error check, so a failed read does not leave the figures of an
    // earlier listing behind.
    m_selectedRows = 0;
    m_listed.clear();
    if (rc != db::SQLITE_DONE) {
        ui().messageBox(query.errorText());
        ui().messageBox(sql);
        return;
    }
    m_selectedRows = int(rows.size());
    m_selectedList->DeleteAllItems();
    for (const auto& r : rows) {
        QString mark;
        if (!coordinateMark(r[0], mark)) return;
        const int item = m_selectedList->InsertItem(m_selectedList->GetItemCount(), r[0]);
        m_selectedList->SetItemText(item, 1, r[1]);
        m_selectedList->SetItemText(item, 2, m_app.GetClientName(r[2]));
        m_selectedList->SetItemText(item, 3, mark);
        m_selectedList->SetItemText(item, 4, r[3]);
        // Recorded only once the row is in the list, so m_listed holds just what the user was
        // shown. The fields are laid out as in OnOK, so that an untouched row compares equal.
        m_listed.push_back({r[0], {r[1]}, r[1]});
    }
}

void CSelectProcessedLines::FillAvailableList() {
    std::unique_ptr<platform::Progress> progress = ui().createProgress(this);
    const QString title = QStringLiteral("Creating table of processed lines...");
    progress->start(title, 0, 10);
    // Type 5 is PROCESSING_TYPE_REGIONAL, so regional lines are not offered as components. A line
    // whose type is NULL is not listed either, since SQL does not count that comparison as true.
    const QString sql = QStringLiteral(
        "SELECT DISTINCT rowid, line, year FROM lines WHERE project_id=? AND processingtype_id!='5'");
    Statement query(*m_app.m_mainDb, sql);
    std::vector<std::array<QString, 3>> rows;
    int rc = query.ok() ? query.bindAll({m_projectId}).step() : 1;
    while (rc == db::SQLITE_ROW) {
        rows.push_back({query.columnText(0), query.columnText(1), query.columnText(2)});
        rc = query.step();
    }
    if (rc != db::SQLITE_DONE) {
        ui().messageBox(sql);
        ui().messageBox(query.errorText());
        progress->finish();
        return;
    }
    progress->start(title, 0, int(rows.size()));
    m_availableList->DeleteAllItems();
    // The current components, as the right list received them.
    QStringList components;
    // Bounded by both numbers because m_selectedRows is the count read from the database, while
    // the list holds fewer if a coordinate query failed. With 5 rows read and a failure at the
    // third, the list has 2 and the loop stops there.
    for (int r = 0; r < m_selectedRows && r < m_selectedList->GetItemCount(); ++r)
        components.append(m_selectedList->GetCellText(r, 0));
    // Looked up once and shown in each row; the query does not read a client of its own.
    const QString client = m_app.GetClientName(m_clientId);
    for (const auto& r : rows) {
        if (!components.contains(r[0])) {
            QString mark;
            // Leaves the loop instead of the method, so that the progress window is still finished
            // below.
            if (!coordinateMark(r[0], mark)) break;
            const int item = m_availableList->InsertItem(m_availableList->GetItemCount(), r[0]);
            m_availableList->SetItemText(item, 1, r[1]);
            m_availableList->SetItemText(item, 2, client);
            m_availableList->SetItemText(item, 3, mark);
            m_availableList->SetItemText(item, 4, r[2]);
        }
        // Cancel keeps the rows listed so far.
        if (!progress->step()) break;
    }
    progress->finish();
}

// Moves the first selected row of one list to the other; without a selection nothing happens. Only
// the receiving list is sorted again, as taking a row out does not disturb the order of the other.
void CSelectProcessedLines::move(CListCtrlEx& from, CListCtrlEx& to) {
    const std::vector<int> selected = from.GetSelectedRows();
    if (selected.empty()) return;
    const int row = selected.front();
    const int item = to.InsertItem(to.GetItemCount(), from.GetCellText(row, 0));
    for (int c = 1; c < 5; ++c)
        to.SetItemText(item, c, from.GetCellText(row, c));
    // The row goes only after its five cells are copied, because they are read from it by row
    // number.
    from.DeleteItem(row);
    to.SetSortColumns({m_sortColumn + 1});
}

void CSelectProcessedLines::OnAdd() {
    move(*m_availableList, *m_selectedList);
}

void CSelectProcessedLines::OnRemove() {
    move(*m_selectedList, *m_availableList);
}

void CSelectProcessedLines::OnSearchChange(const QString& text) {
    m_searchText = text;
    // The search covers only the line names (column 1) of the available list, whichever column the
    // lists are sorted by.
    controls::SearchListByPrefix(text, 1, *m_availableList);
}

void CSelectProcessedLines::OnSearchLabel() {
    m_availableList->setFocus();
}

void CSelectProcessedLines::OnOK() {
    std::vector<controls::PickedRow> now;
    for (int r = 0; r < m_selectedList->GetItemCount(); ++r) {
        const QString line = m_selectedList->GetCellText(r, 1);
        // The name goes in beside the rowid because componentLinksMembership identifies a line by
        // both.
        now.push_back({m_selectedList->GetCellText(r, 0), {line}, line});
    }
    const controls::PickerWriteOutcome outcome =
        controls::writePickerDifference(*m_app.m_mainDb, m_rlineId, lines::componentLinksMembership(),
                                        controls::pickerDifference(m_listed, now), m_listedAt);
    // The dialog stays open after a failed write, so the user's arrangement is kept and OK can be
    // tried again.
    if (!outcome.ok()) {
        ui().messageBox(outcome.failure);
        return;
    }
    // Skipped changes are reported but do not hold the dialog open; the result is still IDOK.
    const QString skipped = controls::pickerSkippedMessage(outcome);
    if (!skipped.isEmpty()) ui().messageBox(skipped);
    done(platform::IDOK);
}

void CSelectProcessedLines::reject() {
    // Escape and closing the window come through here as well and give IDCANCEL, with nothing
    // written.
    done(platform::IDCANCEL);
}

void CSelectProcessedLines::showEvent(QShowEvent* event) {
    if (!m_initialised) OnInitDialog();
    QDialog::showEvent(event);
}

#include "moc_SelectProcessedLines.cpp"
