/*
 * Runs a dialog that moves master rows between an available and a linked list and stores the
 * result as links of one key. The caller sets the table, column and key members before the dialog
 * is shown, since the statements are built from them. OnInitDialog fills the linked list first,
 * because fillAvailable leaves out what is already there. Moving rows changes the two lists alone;
 * the database is written at OK, when rewriteLinks compares the linked list with the snapshot in
 * m_listed and then reads both lists again.
 */
#include "controls/SelectMore.h"

#include "app/zelmorApp.h"
#include "controls/ListCtrlEx.h"
#include "controls/ListSearch.h"
#include "controls/PickerSql.h"
#include "db/Factory.h"
#include "db/SqliteDBRecordSet.h"
#include "db/Statement.h"
#include "platform/Ui.h"

#include <QEvent>
#include <QFocusEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTimer>

namespace {

// Both lists share this layout: column 0 shows the text, and hidden column 1 carries the master
// rowid, which moves with the row and identifies it when the links are written.
void prepareList(CListCtrlEx& list) {
    list.SetSingleSelection(true);
    list.SetHeaderDragDrop(true);
    // No headings; rows take their place by text whatever the insert position.
    list.horizontalHeader()->hide();
    list.SetSortAscendingStyle(true);
    list.AddColumn(0, QString(), LVCFMT_LEFT, 130, -1, LCX_COL_TEXT);
    list.AddColumn(1, QString(), LVCFMT_LEFT, 20, -1, LCX_COL_HIDDEN);
}

int addRow(CListCtrlEx& list, const QString& text, const QString& rowid) {
    const int row = list.InsertItem(list.GetItemCount(), text);
    // The row can land elsewhere than at the end because the list sorts by text, so the rowid goes
    // to the row InsertItem returned; a negative result means there is no row to write to.
    if (row >= 0) list.SetItemText(row, 1, rowid);
    return row;
}

} // namespace

CSelectMore::CSelectMore(CzelmorApp& app, QWidget* parent) : QDialog(parent), m_app(app) {
    setObjectName(QString::number(IDD));
    setFixedSize(400, 380);

    m_search = new QLineEdit(this);
    m_search->setObjectName(QString::number(IDC_SEARCH));
    m_search->setGeometry(10, 10, 160, 24);

    m_available = new CListCtrlEx(this, CListCtrlEx::Mode::OwnItems);
    m_available->setObjectName(QString::number(IDC_AVAILABLE));
    m_available->setGeometry(10, 42, 160, 286);
    prepareList(*m_available);

    m_add = new QPushButton(QStringLiteral("-->"), this);
    m_add->setObjectName(QString::number(IDC_ADD));
    m_add->setGeometry(178, 140, 44, 26);
    m_remove = new QPushButton(QStringLiteral("<--"), this);
    m_remove->setObjectName(QString::number(IDC_REMOVE));
    m_remove->setGeometry(178, 176, 44, 26);

    m_linked = new CListCtrlEx(this, CListCtrlEx::Mode::OwnItems);
    m_linked->setObjectName(QString::number(IDC_LINKED));
    m_linked->setGeometry(230, 42, 160, 286);
    prepareList(*m_linked);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QString::number(IDC_OK));
    ok->setGeometry(200, 342, 90, 26);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QString::number(platform::IDCANCEL));
    cancel->setGeometry(300, 342, 90, 26);

    connect(m_add, &QPushButton::clicked, this, &CSelectMore::OnAdd);
    connect(m_remove, &QPushButton::clicked, this, &CSelectMore::OnRemove);
    connect(ok, &QPushButton::clicked, this, &CSelectMore::OnOK);
    connect(cancel, &QPushButton::clicked, this, &CSelectMore::reject);
    connect(m_search, &QLineEdit::textEdited, this, &CSelectMore::OnSearchChanged);
    // The filter follows the focus: the lists' FocusIn sets which buttons are enabled, and the
    // search field's FocusOut passes the focus on.
    m_available->installEventFilter(this);
    m_linked->installEventFilter(this);
    m_search->installEventFilter(this);
}

CSelectMore::~CSelectMore() = default;

QString CSelectMore::LinkedQuery() const {
    // master.rowid, master.column FROM master, link WHERE link.key = ? AND link.column_id = master.rowid
    return QStringLiteral("SELECT %1.rowid,%1.%2 FROM %1,%3 WHERE %3.%4=? AND %3.%2_id=%1.rowid")
        .arg(m_masterTable, m_masterColumn, m_linkTable, m_keyColumn);
}

QString CSelectMore::AvailableQuery() const {
    return QStringLiteral("SELECT rowid,%1 FROM %2").arg(m_masterColumn, m_masterTable);
}

// rewriteLinks uses this text to head a message when the link table is refused; the links
// themselves are written through Membership().
QString CSelectMore::DeleteStatement() const {
    return QStringLiteral("DELETE FROM %1 WHERE %2=?").arg(m_linkTable, m_keyColumn);
}

QString CSelectMore::InsertStatement() const {
    return QStringLiteral("INSERT INTO %1 (%2,%3_id) VALUES (?,?)")
        .arg(m_linkTable, m_keyColumn, m_masterColumn);
}

controls::PickerMembership CSelectMore::Membership() const {
    controls::PickerMembership m;
    // ?2 is written out because this statement reads the rowid alone; the key stays parameter 1
    // and the rowid parameter 2, as in the member, insert and remove statements.
    m.rowSql = QStringLiteral("SELECT %1 FROM %2 WHERE rowid=?2").arg(m_masterColumn, m_masterTable);
    m.memberSql = QStringLiteral("SELECT count() FROM %1 WHERE %2=? AND %3_id=?")
                      .arg(m_linkTable, m_keyColumn, m_masterColumn);
    // The master row is looked at inside the same transaction first: the insert links only a row there.
    m.addSql = InsertStatement();
    m.removeSql =
        QStringLiteral("DELETE FROM %1 WHERE %2=? AND %3_id=?").arg(m_linkTable, m_keyColumn, m_masterColumn);
    // Links the picker never lists go at OK as they always did: to rows that are gone, and to the excluded
    // text (a project's leader is no other processor of it).
    m.cleanupSql.append(
        QStringLiteral("DELETE FROM %1 WHERE %2=? AND (%3_id NOT IN (SELECT rowid FROM %4) OR %3_id "
                       "IN (SELECT rowid FROM %4 WHERE %3=?))")
            .arg(m_linkTable, m_keyColumn, m_masterColumn, m_masterTable));
    // The cleanup statement has two parameters, the key first and the excluded text second; this
    // list holds the second one only.
    m.cleanupValues = {m_excludedValue};
    m.rowWord = m_masterColumn;
    m.keyWord = m_keyColumn;
    return m;
}

void CSelectMore::fillLinked() {
    const QString sql = LinkedQuery();
    const std::vector<db::SqlValue> key{m_keyValue};
    const std::unique_ptr<CSqliteDBRecordSet> madeSet = db::CreateRecordSet();
    CSqliteDBRecordSet& set = *madeSet;
    // The mark has to precede the query: a write by another connection between the two then counts
    // as later than the listing instead of going unnoticed.
    m_listedAt = db::MarkListing(*m_app.m_mainDb);
    QString error = controls::CheckTableColumns(*m_app.m_mainDb, m_masterTable, {m_masterColumn});
    if (error.isEmpty())
        error = controls::QueryPicker(*m_app.m_mainDb, set, sql, m_linkTable,
                                      {m_keyColumn, m_masterColumn + QStringLiteral("_id")}, key);
    if (!error.isEmpty()) {
        platform::ui().messageBox(error);
        platform::ui().messageBox(controls::ReadableSql(sql, key));
        return;
    }
    for (int r = 0; r < set.GetRowCount(); ++r) {
        const QString text = set.cell(r, 1).toString();
        // Null and empty QStrings compare equal, so when no excluded value is set this passes over
        // rows with an empty text.
        if (text == m_excludedValue) continue;
        addRow(*m_linked, text, set.cell(r, 0).toString());
        // Filled as rowid, texts, label, just as rewriteLinks builds its rows from the list; the
        // two must keep the same form, or rows nobody moved would no longer match.
        m_listed.push_back({set.cell(r, 0).toString(), {text}, text});
    }
}

void CSelectMore::fillAvailable() {
    const QString sql = AvailableQuery();
    const std::unique_ptr<CSqliteDBRecordSet> madeSet = db::CreateRecordSet();
    CSqliteDBRecordSet& set = *madeSet;
    const QString error = controls::QueryPicker(*m_app.m_mainDb, set, sql, m_masterTable, {m_masterColumn});
    if (!error.isEmpty()) {
        platform::ui().messageBox(sql);
        platform::ui().messageBox(error);
        return;
    }
    // Rows are left out by text and not by rowid, so a linked text hides every master row that
    // bears it.
    QSet<QString> linked;
    for (int r = 0; r < m_linked->GetItemCount(); ++r)
        linked.insert(m_linked->GetCellText(r, 0));
    for (int r = 0; r < set.GetRowCount(); ++r) {
        const QString text = set.cell(r, 1).toString();
        if (text == m_excludedValue || linked.contains(text)) continue;
        addRow(*m_available, text, set.cell(r, 0).toString());
    }
    // The first row starts out selected, so "-->" has a row to move at once.
    if (m_available->GetItemCount() > 0) {
        m_available->SetItemSelected(0, true);
        m_available->selectionModel()->setCurrentIndex(m_available->model()->index(0, 0),
                                                       QItemSelectionModel::NoUpdate);
        m_available->EnsureVisible(0);
    }
}

void CSelectMore::OnInitDialog() {
    // Set first, so that showEvent does not fill the lists again when the caller ran this before
    // showing the dialog. Calling it again by hand starts afresh, because both lists and m_listed
    // are emptied below.
    m_initialised = true;
    setWindowTitle(m_caption);
    m_linked->DeleteAllItems();
    m_available->DeleteAllItems();
    m_listed.clear();
    fillLinked();
    fillAvailable();
    m_search->setFocus();
}

void CSelectMore::moveSelectedRow(CListCtrlEx& from, CListCtrlEx& to) {
    const std::vector<int> rows = from.GetSelectedRows();
    if (rows.empty()) return;
    const int row = rows.front();
    // The text and rowid are read before DeleteItem, after which the index would point at another
    // row or at none.
    addRow(to, from.GetCellText(row, 0), from.GetCellText(row, 1));
    from.DeleteItem(row);
}

void CSelectMore::OnAdd() {
    moveSelectedRow(*m_available, *m_linked);
}

void CSelectMore::OnRemove() {
    moveSelectedRow(*m_linked, *m_available);
}

void CSelectMore::OnSearchChanged(const QString& text) {
    m_searchText = text;
    controls::SearchListByPrefix(text, 0, *m_available);
}

// Checks the tables, writes the difference between m_listed and the linked list, then refills both
// lists from the database. Each failure returns before the refill, so the person's moves stay on
// screen for another try. linkedValues is appended to and must come in empty; three linked rows
// give "A,B,C".
QString CSelectMore::rewriteLinks(QString& linkedValues) {
    CSqliteDB& db = *m_app.m_mainDb;
    const QString refused =
        controls::CheckTableColumns(db, m_linkTable, {m_keyColumn, m_masterColumn + QStringLiteral("_id")});
    if (!refused.isEmpty()) return QStringLiteral("%1\n%2").arg(DeleteStatement(), refused);
    const QString masterRefused = controls::CheckTableColumns(db, m_masterTable, {m_masterColumn});
    if (!masterRefused.isEmpty()) return QStringLiteral("%1\n%2").arg(Membership().rowSql, masterRefused);

    std::vector<controls::PickedRow> now;
    for (int r = 0; r < m_linked->GetItemCount(); ++r) {
        const QString text = m_linked->GetCellText(r, 0);
        now.push_back({m_linked->GetCellText(r, 1), {text}, text});
    }
    // With rowids 3 and 5 listed at first and 5 and 8 in the list now, 8 is to be linked and 3
    // unlinked, while 5 was not touched. m_listedAt still belongs to the first listing here;
    // fillLinked below replaces it.
    const controls::PickerWriteOutcome outcome = controls::writePickerDifference(
        db, m_keyValue, Membership(), controls::pickerDifference(m_listed, now), m_listedAt);
    if (!outcome.ok()) return outcome.failure;
    // What is linked now, another program's links with the person's.
    const QString skipped = controls::pickerSkippedMessage(outcome);
    m_linked->DeleteAllItems();
    m_available->DeleteAllItems();
    m_listed.clear();
    fillLinked();
    fillAvailable();
    // Read from the refilled list, so the texts handed back are those stored now, not just those
    // the person had picked.
    for (int r = 0; r < m_linked->GetItemCount(); ++r) {
        if (r > 0) linkedValues += QLatin1Char(',');
        linkedValues += m_linked->GetCellText(r, 0);
    }
    if (!skipped.isEmpty()) platform::ui().messageBox(skipped);
    return QString();
}

void CSelectMore::OnOK() {
    QString linkedValues;
    const QString failure = rewriteLinks(linkedValues);
    if (!failure.isEmpty()) {
        platform::ui().messageBox(failure);
        return;
    }
    // Assigned only after a successful write, so a failed OK leaves the earlier result in place.
    m_linkedValues = linkedValues;
    done(platform::IDOK);
}

// Focus in a list decides the direction: the available list enables "-->" and the search, the
// linked list enables "<--" alone. Focus on a button changes nothing here, so the button stays
// usable while it is clicked. The event always goes on to QDialog.
bool CSelectMore::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        if (watched == m_available) {
            m_add->setEnabled(true);
            m_search->setEnabled(true);
            m_remove->setEnabled(false);
        } else if (watched == m_linked) {
            m_remove->setEnabled(true);
            m_add->setEnabled(false);
            m_search->setEnabled(false);
        }
    } else if (event->type() == QEvent::FocusOut && watched == m_search) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Leaving the search hands the keys to the list it searched, unless the person went on to the
        // linked list or left the window.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            // The zero timer waits until the focus change under way is over, then looks at where
            // the focus ended up. Clicking "-->" from the search field, for example, puts the
            // focus on the button first and then on the available list. Passing this as context
            // drops the call if the dialog is destroyed before it runs.
            QTimer::singleShot(0, this, [this] {
                QWidget* now = focusWidget();
                if (now != m_linked && now != m_available && m_search->isVisible()) m_available->setFocus();
            });
        }
    }
    return QDialog::eventFilter(watched, event);
}

// QDialog also calls this for the Escape key, so that way out gives IDCANCEL just as the Cancel
// button does.
void CSelectMore::reject() {
    done(platform::IDCANCEL);
}

void CSelectMore::showEvent(QShowEvent* event) {
    // Filling happens before the base class handles the event, and only on the first show.
    if (!m_initialised) OnInitDialog();
    QDialog::showEvent(event);
}

#include "moc_SelectMore.cpp"
