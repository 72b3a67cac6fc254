/*
 * Two lists exchange rows in memory, and the database is written only when OK is pressed. The
 * caller sets the project's id, name and projection id before the dialog is first shown, because
 * the title and both queries use them. Initialisation marks the state of the database, fills the
 * lists and keeps the project's rows as a baseline; the arrow buttons then move rows between the
 * lists. OK compares the project list with that baseline and passes the difference, with the mark,
 * to the shared picker write. The list that last took the focus decides which arrow is enabled and
 * whether the search can be used.
 */
#include "projects/SelectLinesToProject.h"

#include "app/zelmorApp.h"
#include "controls/ChildControl.h"
#include "controls/ListCtrlEx.h"
#include "controls/ListSearch.h"
#include "db/Factory.h"
#include "db/SqliteDBRecordSet.h"
#include "db/Statement.h"
#include "platform/Ui.h"
#include "projects/ProjectLines.h"

#include <QEvent>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <cstddef>
#include <numeric>
#include <vector>

using controls::child;
using platform::ui;

// Builds the controls but reads nothing: the project's ids are public fields that the caller sets
// after construction, so columns and rows wait for OnInitDialog.
CSelectLinesToProject::CSelectLinesToProject(CzelmorApp& app, QWidget* parent)
    : QDialog(parent), m_app(app), m_set(db::CreateRecordSet()) {
    setObjectName(QString::number(IDD));
    setWindowTitle(
        QStringLiteral("Select lines to project! Available lines do not belong to any project and have "
                       "the same projection system as the project has."));
    resize(900, 520);
    m_availableList = child(this, IDC_AVAILABLE, new CListCtrlEx(nullptr, CListCtrlEx::Mode::OwnItems));
    m_availableList->setGeometry(10, 40, 400, 420);
    m_projectList = child(this, IDC_PROJECT, new CListCtrlEx(nullptr, CListCtrlEx::Mode::OwnItems));
    m_projectList->setGeometry(490, 40, 400, 420);
    for (CListCtrlEx* list : {m_availableList, m_projectList}) {
        list->setShowGrid(true);
        // As owner the dialog gets the colour and sort callbacks of both lists; the event filter
        // adds their focus changes, which drive focusChanged.
        list->setOwner(this);
        list->installEventFilter(this);
    }
    m_toProject = child(this, IDC_TO_PROJECT, new QPushButton(QStringLiteral("-->")));
    m_toProject->setGeometry(420, 200, 60, 28);
    m_toAvailable = child(this, IDC_TO_AVAILABLE, new QPushButton(QStringLiteral("<--")));
    m_toAvailable->setGeometry(420, 240, 60, 28);
    m_searchLabel = child(this, IDC_SEARCH_LABEL, new QLabel(QStringLiteral("Search:")));
    m_searchLabel->setGeometry(10, 10, 60, 22);
    m_search = child(this, IDC_SEARCH, new QLineEdit);
    m_search->setGeometry(75, 10, 200, 22);
    auto* ok = child(this, IDC_OK, new QPushButton(QStringLiteral("OK")));
    ok->setGeometry(700, 475, 90, 28);
    auto* cancel = child(this, IDC_CANCEL, new QPushButton(QStringLiteral("Cancel")));
    cancel->setGeometry(800, 475, 90, 28);

    connect(m_toProject, &QPushButton::clicked, this, &CSelectLinesToProject::MoveToProject);
    connect(m_toAvailable, &QPushButton::clicked, this, &CSelectLinesToProject::MoveToAvailable);
    connect(ok, &QPushButton::clicked, this, &CSelectLinesToProject::OnOkButton);
    connect(cancel, &QPushButton::clicked, this, &CSelectLinesToProject::reject);
    connect(m_search, &QLineEdit::textChanged, this, &CSelectLinesToProject::OnSearchChanged);
}

CSelectLinesToProject::~CSelectLinesToProject() = default;

// The lists are filled before the base class handles the event, so the dialog appears with its
// rows in place.
void CSelectLinesToProject::showEvent(QShowEvent* event) {
    if (!m_initialised) OnInitDialog();
    QDialog::showEvent(event);
}

// Escape and the window's close button also end here through QDialog, so each way of cancelling
// gives the same result code.
void CSelectLinesToProject::reject() {
    done(platform::IDCANCEL);
}

// The column numbers are fixed by use: fill writes the cells by these indexes, and
// FillProjectLines and OnOkButton read the line from column 0 and the rowid from column 1.
void CSelectLinesToProject::addColumns(CListCtrlEx& list, const QString& firstHeading) {
    list.AddColumn(0, firstHeading, LVCFMT_LEFT, 130, -1, LCX_COL_TEXT);
    list.AddColumn(1, QStringLiteral("rowid"), LVCFMT_RIGHT, 50, -1, LCX_COL_NUMERIC);
    list.AddColumn(2, QStringLiteral("year"), LVCFMT_RIGHT, 50, -1, LCX_COL_NUMERIC);
    list.AddColumn(3, QStringLiteral("client"), LVCFMT_LEFT, 100, -1, LCX_COL_TEXT);
    list.AddColumn(4, QStringLiteral("processor"), LVCFMT_LEFT, 100, -1, LCX_COL_TEXT);
}

// The flag is set before the work, so a later call returns at once and neither adds the columns
// twice nor discards rows already moved. It stays set when a query fails.
void CSelectLinesToProject::OnInitDialog() {
    if (m_initialised) return;
    m_initialised = true;
    setWindowTitle(
        QStringLiteral("Select lines to project %1! The available lines do not belong to any project and "
                       "have the same projection system as the project.")
            .arg(m_projectName));
    addColumns(*m_availableList, QStringLiteral("lines available"));
    addColumns(*m_projectList, QStringLiteral("lines in project"));
    m_availableList->m_sortable = 1;
    m_availableList->m_keepSorted = 1;
    // The mark has to come before both queries: taken after them, it would miss a write by another
    // connection that fell between reading and marking.
    m_listedAt = db::MarkListing(*m_app.m_mainDb);
    FillAvailableLines();
    FillProjectLines();
    // Until a header click reports another column, the line names are the column that is coloured
    // and searched.
    m_sortColumn = 0;
}

// Runs a query with one bound value and replaces the rows of the list. The old rows are deleted
// only after the query has worked, so a failure leaves the list as it was. Both lists share m_set,
// which holds just the latest result; the cells are copied out as text before the next call.
bool CSelectLinesToProject::fill(CListCtrlEx& list, const QString& sql, const QString& value) {
    Statement statement(*m_app.m_mainDb, sql);
    int rc = -1;
    if (statement.ok()) {
        statement.bindAll({value});
        rc = m_set->Query(statement);
    } else {
        // A statement that could not be prepared puts its error where a failed query leaves its
        // own, so one message below serves both cases.
        m_set->m_errorText = statement.errorText();
    }
    if (rc != CSqliteDBRecordSet::SRS_OK) {
        ui().messageBox(sql + QLatin1Char('\n') + m_set->m_errorText);
        return false;
    }
    list.DeleteAllItems();
    const CSqliteDBRecordSet& set = *m_set;
    for (int r = 0; r < set.GetRowCount(); ++r) {
        // The query gives the rowid first but the list shows the line first, so cells 0 and 1
        // change places. A result row 57, L12, 1998 becomes L12 in column 0, 57 in column 1 and
        // 1998 in column 2.
        const int row = list.InsertItem(list.GetItemCount(), set.cell(r, 1).toString());
        list.SetItemText(row, 1, set.cell(r, 0).toString());
        list.SetItemText(row, 2, set.cell(r, 2).toString());
        // The query gives ids here; the list shows the names the application has for them, so
        // these columns sort and search by name.
        list.SetItemText(row, 3, m_app.GetClientName(set.cell(r, 3).toString()));
        list.SetItemText(row, 4, m_app.GetProcessorName(set.cell(r, 4).toString()));
    }
    return true;
}

void CSelectLinesToProject::FillAvailableLines() {
    // A line without a project may hold NULL or the empty text.
    if (!fill(*m_availableList,
              QStringLiteral(
                  "SELECT rowid,line,year,client_id,processor_id  FROM lines WHERE (project_id IS NULL OR "
                  "project_id = '') AND projection_id = ? ORDER BY line"),
              m_projectionId))
        return;
    // Sort columns are counted from 1, cell columns from 0: the 1 here means column 0, the line
    // name.
    m_availableList->SetSortColumns({1});
}

// Fills the right-hand list and takes the baseline for OnOkButton. The baseline is emptied first
// and built from the rows just listed, so it must be taken before any row is moved.
void CSelectLinesToProject::FillProjectLines() {
    m_listed.clear();
    if (!fill(
            *m_projectList,
            QStringLiteral(
                "SELECT rowid,line,year,client_id,processor_id FROM lines WHERE project_id=? ORDER BY line"),
            m_projectId))
        return;
    for (int r = 0; r < m_projectList->GetItemCount(); ++r) {
        const QString line = m_projectList->GetCellText(r, 0);
        // The identity is the line name alone, since this query does not ask for the projection
        // and a line already in the project may have another one.
        m_listed.push_back({m_projectList->GetCellText(r, 1), {line}, line});
    }
    // Every row at once: one range, not a selection per row.
    std::vector<int> all(m_listed.size());
    // Numbers the rows from 0: three lines give 0, 1, 2. An empty project gives an empty range.
    std::iota(all.begin(), all.end(), 0);
    m_projectList->SelectRows(std::move(all));
    if (m_projectList->GetItemCount() > 0) {
        // NoUpdate makes the first row current without touching the selection, which would
        // otherwise shrink from all rows.
        m_projectList->selectionModel()->setCurrentIndex(m_projectList->model()->index(0, 0),
                                                         QItemSelectionModel::NoUpdate);
        m_projectList->EnsureVisible(m_projectList->GetItemCount() - 1);
        m_projectList->EnsureVisible(0);
    }
    // The focus reaches eventFilter, which enables "<--" and disables "-->" and the search.
    m_projectList->setFocus();
}

// Moves the selected rows to the top of the other list and selects them there, so that the
// opposite arrow can take them back once that list has the focus. The old selection of the target
// is cleared first, otherwise a move back would take those rows too. With nothing selected, that
// clearing is the sole effect.
void CSelectLinesToProject::move(CListCtrlEx& from, CListCtrlEx& to) {
    to.clearSelection();
    // Taken out and put in at once: a row at a time, each search and shift went over the whole list.
    std::vector<QStringList> rows = from.TakeRows(from.GetSelectedRows());
    if (rows.empty()) return;
    // Counted before the rows are handed over, because a vector that was moved from no longer has
    // a dependable size.
    const int count = int(rows.size());
    to.InsertRows(0, std::move(rows));
    std::vector<int> moved(static_cast<std::size_t>(count));
    // The rows went in at index 0, so they take the first places: two rows taken from 2 and 5 are
    // selected as 0 and 1.
    std::iota(moved.begin(), moved.end(), 0);
    to.SelectRows(std::move(moved));
    to.EnsureVisible(0);
    to.EnsureVisible(count - 1);
}

void CSelectLinesToProject::MoveToProject() {
    move(*m_availableList, *m_projectList);
}

void CSelectLinesToProject::MoveToAvailable() {
    move(*m_projectList, *m_availableList);
}

void CSelectLinesToProject::OnSearchChanged(const QString& text) {
    m_searchText = text;
    // The search follows the sort column. After a sort by year, typing 19 looks for a year that
    // begins with 19, not for a line name.
    controls::SearchListByPrefix(text, m_sortColumn, *m_availableList);
}

// Collects the project list as it stands and writes just its difference from the baseline. With
// rowids 5 and 7 listed at first and 7 and 9 now, 9 is to be added, 5 removed, and 7 is left
// alone.
void CSelectLinesToProject::OnOkButton() {
    // A line moved in was listed as available in the project's projection.
    std::vector<controls::PickedRow> now;
    for (int r = 0; r < m_projectList->GetItemCount(); ++r) {
        const QString line = m_projectList->GetCellText(r, 0);
        // The lists have no projection column, so the project's own projection completes the
        // identity.
        now.push_back({m_projectList->GetCellText(r, 1), {line, m_projectionId}, line});
    }
    const controls::PickerWriteOutcome outcome =
        controls::writePickerDifference(*m_app.m_mainDb, m_projectId, projects::projectLinesMembership(),
                                        controls::pickerDifference(m_listed, now), m_listedAt);
    // After a failure the lists and the baseline are unchanged, so OK can be pressed again with
    // the same difference.
    if (!outcome.ok()) {
        ui().messageBox(outcome.failure);
        return;
    }
    const QString skipped = controls::pickerSkippedMessage(outcome);
    // Skipped lines do not count as a failure: they are reported and the dialog still closes with
    // IDOK.
    if (!skipped.isEmpty()) ui().messageBox(skipped);
    done(platform::IDOK);
}

void CSelectLinesToProject::focusChanged(bool available) {
    m_toProject->setEnabled(available);
    m_searchLabel->setEnabled(available);
    m_search->setEnabled(available);
    m_toAvailable->setEnabled(!available);
}

// Reacts to the lists alone. When the focus goes on to an arrow button or the search field, the
// enabled state stays, which is what lets the arrow be clicked. The event is then passed on, so
// the lists still handle their focus themselves.
bool CSelectLinesToProject::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        if (watched == m_availableList) focusChanged(true);
        if (watched == m_projectList) focusChanged(false);
    }
    return QDialog::eventFilter(watched, event);
}

// Does not ask which list is drawn, so the same column is marked in both.
void CSelectLinesToProject::getColumnColors(CListCtrlEx& list, int column, CellColors& colors) {
    (void)list;
    if (column == m_sortColumn) {
        colors.background = controls::kMarkedColumnBackground;
        colors.text = controls::kMarkedColumnText;
    }
}

// Keeps one sort column for both lists; getColumnColors and OnSearchChanged read it later.
void CSelectLinesToProject::sortColumnChanged(CListCtrlEx& list, int column) {
    (void)list;
    m_sortColumn = column;
}

#include "moc_SelectLinesToProject.cpp"
