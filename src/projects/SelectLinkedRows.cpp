/*
 * Runs a two-list picker whose queries, columns and sort orders come from a Kind given by the
 * derived class. The linked list is filled first and copied as the baseline; the available list is
 * then filled without the rows already linked. Moving rows changes the lists alone, and OK writes
 * the difference between the linked list and the baseline. The caption and the project's rowid
 * must be set before the dialog is first shown. Keyboard focus decides which arrow button is
 * enabled.
 */
#include "projects/SelectLinkedRows.h"

#include "app/zelmorApp.h"
#include "controls/ChildControl.h"
#include "controls/ColorStatic.h"
#include "controls/ListCtrlEx.h"
#include "controls/ListSearch.h"
#include "db/Factory.h"
#include "db/SqliteDBRecordSet.h"
#include "db/Statement.h"
#include "platform/Ui.h"

#include <QEvent>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

using controls::child;
using platform::ui;

// Adds no columns: addColumns is pure virtual here and the derived part does not exist yet during
// this constructor. OnInitDialog calls it later, when the object is complete.
CSelectLinkedRows::CSelectLinkedRows(CzelmorApp& app, Kind kind, QWidget* parent)
    : QDialog(parent), m_app(app), m_kind(std::move(kind)), m_set(db::CreateRecordSet()) {
    setObjectName(QString::number(IDD));
    resize(760, 500);
    m_availableList = child(this, IDC_AVAILABLE, new CListCtrlEx(nullptr, CListCtrlEx::Mode::OwnItems));
    m_availableList->setGeometry(10, 40, 320, 400);
    m_linkedList = child(this, IDC_LINKED, new CListCtrlEx(nullptr, CListCtrlEx::Mode::OwnItems));
    m_linkedList->setGeometry(430, 40, 320, 400);
    for (CListCtrlEx* list : {m_availableList, m_linkedList}) {
        list->SetHeaderDragDrop(true);
        list->installEventFilter(this);
    }
    m_toLinked = child(this, IDC_TO_LINKED, new QPushButton(QStringLiteral("-->")));
    m_toLinked->setGeometry(350, 190, 60, 28);
    m_toAvailable = child(this, IDC_TO_AVAILABLE, new QPushButton(QStringLiteral("<--")));
    m_toAvailable->setGeometry(350, 230, 60, 28);
    m_searchLabel = child(this, IDC_SEARCH_LABEL, new CColorStatic(QStringLiteral("Search:")));
    m_searchLabel->setGeometry(10, 10, 60, 22);
    m_search = child(this, IDC_SEARCH, new QLineEdit);
    m_search->setGeometry(75, 10, 200, 22);
    // The search field is watched for losing the focus, the two lists for gaining it; eventFilter
    // tells them apart.
    m_search->installEventFilter(this);
    auto* ok = child(this, IDC_OK, new QPushButton(QStringLiteral("OK")));
    ok->setGeometry(560, 455, 90, 28);
    auto* cancel = child(this, IDC_CANCEL, new QPushButton(QStringLiteral("Cancel")));
    cancel->setGeometry(660, 455, 90, 28);

    connect(m_toLinked, &QPushButton::clicked, this, &CSelectLinkedRows::MoveToLinked);
    connect(m_toAvailable, &QPushButton::clicked, this, &CSelectLinkedRows::MoveToAvailable);
    connect(ok, &QPushButton::clicked, this, &CSelectLinkedRows::OnOkButton);
    connect(cancel, &QPushButton::clicked, this, &CSelectLinkedRows::reject);
    connect(m_search, &QLineEdit::textChanged, this, &CSelectLinkedRows::OnSearchChanged);
}

CSelectLinkedRows::~CSelectLinkedRows() = default;

// A caller that ran OnInitDialog before showing the dialog keeps its lists, including rows it has
// already moved.
void CSelectLinkedRows::showEvent(QShowEvent* event) {
    if (!m_initialised) OnInitDialog();
    QDialog::showEvent(event);
}

// Replaces the result code of QDialog with IDCANCEL, also for Escape and the window's close
// button.
void CSelectLinkedRows::reject() {
    done(platform::IDCANCEL);
}

// The order matters: FillAvailable reads the rowids to leave out from the linked list, so that
// list needs its columns and rows first. Run the other way round, linked rows would appear on both
// sides.
void CSelectLinkedRows::OnInitDialog() {
    if (m_initialised) return;
    m_initialised = true;
    setWindowTitle(m_caption);
    addColumns(*m_linkedList);
    FillLinked();
    addColumns(*m_availableList);
    FillAvailable();
}

// Runs a query and lists its rows except those whose rowid is in skipRowids. Unlike a successful
// run, a failure leaves the list empty, because the old rows are deleted before the result is
// checked.
bool CSelectLinkedRows::fill(CListCtrlEx& list, const QString& sql, const std::vector<QString>& values,
                             const std::vector<QString>& skipRowids) {
    Statement statement(*m_app.m_mainDb, sql);
    int rc = -1;
    if (statement.ok()) {
        // SQL parameters count from 1 and the vector from 0, so value 0 goes to parameter 1.
        for (size_t i = 0; i < values.size(); ++i)
            statement.bind(int(i) + 1, values[i]);
        rc = m_set->Query(statement);
    } else {
        m_set->m_errorText = statement.errorText();
    }
    list.DeleteAllItems();
    if (rc != CSqliteDBRecordSet::SRS_OK) {
        ui().messageBox(sql + QLatin1Char('\n') + m_set->m_errorText);
        return false;
    }
    const CSqliteDBRecordSet& set = *m_set;
    // The smaller count keeps the loop within both the result and the list when their widths
    // differ.
    const int columns = std::min(set.columnCount(), list.GetColumnCount());
    for (int r = 0; r < set.GetRowCount(); ++r) {
        // A row counts as linked by its rowid: rows of one name are told apart.
        const QString rowid = set.cell(r, m_kind.rowidColumn).toString();
        // The rowids are compared as text. With 4 to be skipped, a result of 3, 4, 5 lists 3 and
        // 5.
        if (std::find(skipRowids.begin(), skipRowids.end(), rowid) != skipRowids.end()) continue;
        // Appends at the list's own count, not at r, which runs ahead once a row is skipped: in
        // that example 5 is result row 2 but list row 1.
        const int row = list.InsertItem(list.GetItemCount(), set.cell(r, 0).toString());
        for (int c = 1; c < columns; ++c)
            list.SetItemText(row, c, set.cell(r, c).toString());
    }
    return true;
}

// Splits a list row into its rowid, its identity (the other cells in column order, matching the
// membership's rowSql) and a name for messages. For the VSP columns, a row 12, A1, 1990 gives
// rowid 12, identity A1 and 1990, and name A1.
controls::PickedRow CSelectLinkedRows::picked(const CListCtrlEx& list, int row) const {
    controls::PickedRow p;
    p.rowid = list.GetCellText(row, m_kind.rowidColumn);
    for (int c = 0; c < list.GetColumnCount(); ++c)
        if (c != m_kind.rowidColumn) p.identity.append(list.GetCellText(row, c));
    QStringList name;
    // Empty cells are left out so that the joined name has no stray spaces.
    for (const int c : m_kind.nameColumns)
        if (!list.GetCellText(row, c).isEmpty()) name.append(list.GetCellText(row, c));
    p.name = name.join(QLatin1Char(' '));
    return p;
}

// Baseline and mark are renewed together, since OK uses them as a pair. When the query fails the
// baseline stays empty, like the list.
void CSelectLinkedRows::FillLinked() {
    m_listed.clear();
    m_listedAt = db::MarkListing(*m_app.m_mainDb);
    if (!fill(*m_linkedList, m_kind.linkedSql, {m_projectId}, {})) return;
    m_linkedList->SetSortColumns(m_kind.fillOrder);
    for (int r = 0; r < m_linkedList->GetItemCount(); ++r)
        m_listed.push_back(picked(*m_linkedList, r));
}

// Takes the rows to leave out from the linked list on screen, not from the database, so rows moved
// but not yet written are left out too.
void CSelectLinkedRows::FillAvailable() {
    std::vector<QString> linked;
    for (int r = 0; r < m_linkedList->GetItemCount(); ++r)
        linked.push_back(m_linkedList->GetCellText(r, m_kind.rowidColumn));
    if (!fill(*m_availableList, m_kind.availableSql, {}, linked)) return;
    m_availableList->SetSortColumns(m_kind.fillOrder);
    // Focus here enables "-->" and the search through eventFilter.
    m_availableList->setFocus();
}

// Appends the selected rows to the other list and sorts that list by the kind's moveOrder, which
// may differ from the order used when filling. The two arguments of InsertRows may be evaluated in
// either order; this is harmless because they concern different lists.
void CSelectLinkedRows::move(CListCtrlEx& from, CListCtrlEx& to) {
    // Taken out and put in at once: a row at a time, each deletion shifted the whole list and its
    // selection.
    to.InsertRows(to.GetItemCount(), from.TakeRows(from.GetSelectedRows()));
    to.SetSortColumns(m_kind.moveOrder);
}

void CSelectLinkedRows::MoveToLinked() {
    move(*m_availableList, *m_linkedList);
}

void CSelectLinkedRows::MoveToAvailable() {
    move(*m_linkedList, *m_availableList);
}

// The kind fixes the column searched, whatever column the list is sorted by.
void CSelectLinkedRows::OnSearchChanged(const QString& text) {
    m_searchText = text;
    controls::SearchListByPrefix(text, m_kind.searchColumn, *m_availableList);
}

// Goes through the write even when no row was moved, because the membership can also carry cleanup
// statements for links to rows that are gone.
void CSelectLinkedRows::OnOkButton() {
    std::vector<controls::PickedRow> now;
    for (int r = 0; r < m_linkedList->GetItemCount(); ++r)
        now.push_back(picked(*m_linkedList, r));
    const controls::PickerWriteOutcome outcome =
        controls::writePickerDifference(*m_app.m_mainDb, m_projectId, m_kind.membership,
                                        controls::pickerDifference(m_listed, now), m_listedAt);
    // The dialog stays open with its lists and baseline intact, so the same change can be tried
    // again or cancelled.
    if (!outcome.ok()) {
        ui().messageBox(outcome.failure);
        return;
    }
    const QString skipped = controls::pickerSkippedMessage(outcome);
    if (!skipped.isEmpty()) ui().messageBox(skipped);
    done(platform::IDOK);
}

// Disables the arrow that has no source: rows leave the list that had the focus last.
void CSelectLinkedRows::focusChanged(bool available) {
    m_toLinked->setEnabled(available);
    m_search->setEnabled(available);
    m_toAvailable->setEnabled(!available);
}

bool CSelectLinkedRows::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        // Focus on an arrow button matches neither list, so the button stays enabled while it is
        // being clicked.
        if (watched == m_availableList) focusChanged(true);
        if (watched == m_linkedList) focusChanged(false);
    } else if (event->type() == QEvent::FocusOut && watched == m_search) {
        // Leaving the search by the keyboard goes on in the list searched; a click goes where it points.
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // The cast above holds because a FocusOut event is a QFocusEvent. A mouse click has
        // another reason and is not redirected.
        if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) m_availableList->setFocus();
    }
    return QDialog::eventFilter(watched, event);
}

#include "moc_SelectLinkedRows.cpp"
