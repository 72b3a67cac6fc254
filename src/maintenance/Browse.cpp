/*
 * Lets a person choose a database file and one of its tables, or type SQL, and shows the rows one
 * page at a time. Choosing a file opens its connection and builds the BrowseSql that runs
 * statements on it; choosing a table writes a SELECT into the query field and ends in RunQuery, as
 * the query button does. The list reads its texts through a pointer into m_result, so it is
 * detached before m_result changes. A transaction left open is settled before the connection goes,
 * and the shown page is dropped before both.
 */
#include "maintenance/Browse.h"

#include "app/Windows.h"
#include "app/zelmorApp.h"
#include "controls/ListCtrlEx.h"
#include "controls/ListReport.h"
#include "controls/ListSearch.h"
#include "db/SqliteDB.h"
#include "db/Statement.h"
#include "maintenance/CheckText.h"
#include "platform/Ui.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QVBoxLayout>

#include <limits>
#include <utility>

namespace maintenance {

namespace {

// Widgets are named by their control number in decimal, so the export button is found as "1580".
QString id(int value) {
    return QString::number(value);
}

} // namespace

CBrowse::CBrowse(CzelmorApp& app, QWidget* parent) : QDialog(parent), m_app(app) {
    setObjectName(id(IDD));
    auto* top = new QVBoxLayout(this);
    auto* queryRow = new QHBoxLayout;
    m_queryEdit = new QLineEdit(this);
    m_queryEdit->setObjectName(id(IDC_QUERY_EDIT));
    // A pasted text is taken whole: the line's own limit would cut it without a word.
    m_queryEdit->setMaxLength(std::numeric_limits<int>::max());
    auto* query = new QPushButton(QStringLiteral("query"), this);
    query->setObjectName(id(IDC_QUERY));
    auto* searchLabel = new QLabel(QStringLiteral("search:"), this);
    searchLabel->setObjectName(id(IDC_SEARCH_LABEL));
    m_searchEdit = new QLineEdit(this);
    m_searchEdit->setObjectName(id(IDC_SEARCH));
    queryRow->addWidget(m_queryEdit, 1);
    queryRow->addWidget(query);
    queryRow->addWidget(searchLabel);
    queryRow->addWidget(m_searchEdit);
    top->addLayout(queryRow);
    m_warning = new QLabel(this);
    top->addWidget(m_warning);
    auto* body = new QHBoxLayout;
    auto* lists = new QGridLayout;
    lists->addWidget(new QLabel(QStringLiteral("database files"), this), 0, 0);
    lists->addWidget(new QLabel(QStringLiteral("tables"), this), 0, 1);
    m_fileList = new QListWidget(this);
    m_fileList->setObjectName(id(IDC_FILE_LIST));
    // Sorting makes a row number here differ from the index in m_files, which is why OnSelectFile
    // looks the file up by its name.
    m_fileList->setSortingEnabled(true);
    m_tableList = new QListWidget(this);
    m_tableList->setObjectName(id(IDC_TABLE_LIST));
    m_tableList->setSortingEnabled(true);
    lists->addWidget(m_fileList, 1, 0);
    lists->addWidget(m_tableList, 1, 1);
    body->addLayout(lists);
    auto* right = new QVBoxLayout;
    m_status = new QLabel(this);
    m_status->setObjectName(id(IDC_STATUS));
    // A long status (the settings that stay, an open transaction) wraps under the result instead of
    // widening the window's right side and squeezing the file and table lists.
    m_status->setWordWrap(true);
    m_status->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    right->addWidget(m_status);
    m_list = new CListCtrlEx(this, CListCtrlEx::Mode::OwnerData);
    m_list->setObjectName(id(IDC_RESULT));
    // Makes this window the one asked for column colours and told of a new sort column.
    m_list->setOwner(this);
    right->addWidget(m_list, 1);
    auto* buttons = new QHBoxLayout;
    m_export = new QPushButton(QStringLiteral("Export"), this);
    m_export->setObjectName(id(IDC_EXPORT));
    m_selectAll = new QPushButton(QStringLiteral("Select all"), this);
    m_selectAll->setObjectName(id(IDC_SELECT_ALL));
    m_unselectAll = new QPushButton(QStringLiteral("Unselect all"), this);
    m_unselectAll->setObjectName(id(IDC_UNSELECT_ALL));
    buttons->addWidget(m_export);
    buttons->addWidget(m_selectAll);
    buttons->addWidget(m_unselectAll);
    buttons->addStretch(1);
    right->addLayout(buttons);
    body->addLayout(right, 1);
    top->addLayout(body, 1);
    setSizeGripEnabled(true);
    setMinimumSize(570, 314);
    resize(900, 520);
    // Runs before the signals are connected, so filling the lists cannot start a file or table
    // selection.
    OnInitDialog();
    connect(m_fileList, &QListWidget::currentRowChanged, this, [this] { OnSelectFile(); });
    connect(m_tableList, &QListWidget::currentRowChanged, this, [this] { OnSelectTable(); });
    connect(query, &QPushButton::clicked, this, &CBrowse::OnQuery);
    connect(m_queryEdit, &QLineEdit::textChanged, this, [this](const QString& text) { m_sql = text; });
    connect(m_searchEdit, &QLineEdit::textChanged, this, &CBrowse::OnSearchChange);
    connect(m_export, &QPushButton::clicked, this, &CBrowse::OnExport);
    connect(m_selectAll, &QPushButton::clicked, this, &CBrowse::OnSelectAll);
    connect(m_unselectAll, &QPushButton::clicked, this, &CBrowse::OnUnselectAll);
    connect(m_list->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (value == m_list->verticalScrollBar()->maximum()) OnScrolledToBottom();
    });
    // The program ends at once: the transaction is settled, and cannot stay open.
    m_beforeExit = app::Windows::addBeforeExit([this] { settleTransaction(false); });
}

CBrowse::~CBrowse() {
    // The callback holds this window's pointer, so it is taken off the list before anything else
    // is torn down.
    app::Windows::removeBeforeExit(m_beforeExit);
    // Should the window go without closing, the transaction is still not left to the next writer.
    settleTransaction(false);
    releaseConnection();
    // The list is a child widget, deleted by the QWidget base after this class's members are gone;
    // it must not hold a pointer to their cells by then.
    m_list->DetachCellData();
}

// Accepting, rejecting and closing a dialog all come through here. When the person leaves the
// transaction open, the base is not called and the window stays with its connection.
void CBrowse::done(int code) {
    if (!settleTransaction(true)) return;
    releaseConnection();
    QDialog::done(code);
}

// True means that no transaction is open any more, whether there was none, it was committed or it
// was rolled back. False comes back only where mayStay is set and the person cancels after a
// refused commit. The shown rows are gone even then, as ClearResult runs before the first
// question.
bool CBrowse::settleTransaction(bool mayStay) {
    if (!m_browser || !m_browser->TransactionOpen()) return true;
    const BrowseDone pending = m_browser->Pending();
    const QString file = m_file ? m_file->name : QString();
    // A page still reading from the file goes before the transaction ends.
    ClearResult();
    const auto say = [](const QString& text) { platform::ui().messageBox(text, QString(), platform::MB_OK); };
    // This first question has no Cancel, even where mayStay is set: leaving the transaction open
    // is offered only once a commit has been refused.
    int answer = platform::ui().messageBox(BrowseSql::CommitQuestion(file, pending), QString(),
                                           platform::MB_YESNO | platform::MB_ICONQUESTION);
    // A Yes is rolled back only when the person says so.
    while (answer == platform::IDYES) {
        QString error;
        const BrowseSql::Commit committed = m_browser->CommitOpen(error);
        if (committed == BrowseSql::Commit::Done) {
            say(BrowseSql::CommittedMessage());
            setStatus(QString());
            return true;
        }
        // The engine has already ended the transaction here, so neither another try nor RollBack
        // has anything to work on; the person is told both the error and the loss.
        if (committed == BrowseSql::Commit::RolledBackByEngine) {
            say(BrowseSql::CommitFailedMessage(error) + QLatin1Char('\n') + BrowseSql::RolledBackMessage());
            setStatus(QString());
            return true;
        }
        answer = platform::ui().messageBox(BrowseSql::CommitRefusedQuestion(file, error, mayStay), QString(),
                                           (mayStay ? platform::MB_YESNOCANCEL : platform::MB_YESNO) |
                                               platform::MB_ICONQUESTION);
        // Yes goes round the loop and commits again, No falls out of it to the rollback. Without
        // mayStay there is no Cancel button, so the question is asked until one of these ends the
        // transaction.
        if (mayStay && answer == platform::IDCANCEL) {
            setStatus(QString());
            return false;
        }
    }
    const QString said = m_browser->RollBack();
    if (!said.isEmpty()) say(said);
    setStatus(QString());
    return true;
}

// The order matters: a page may still be reading through a statement on the connection, and the
// browser works on the connection, so both go before it is released. A second call, as from the
// destructor after done, finds m_connection null and releases nothing.
void CBrowse::releaseConnection() {
    ClearResult();
    m_browser.reset();
    // The pointer is kept locally because m_file is cleared at once, while Release still needs the
    // file.
    const DatabaseFile* file = std::exchange(m_file, nullptr);
    if (std::exchange(m_connection, nullptr) && file) DatabaseFiles::Release(m_app, *file);
}

// With an open transaction, "3 rows changed" becomes "3 rows changed. " followed by the
// transaction's message; an empty text leaves that message alone. Setting m_status directly would
// hide an open transaction.
void CBrowse::setStatus(const QString& text) {
    QString status = text;
    if (m_browser && m_browser->TransactionOpen()) {
        if (!status.isEmpty()) status += QStringLiteral(". ");
        status += BrowseSql::OpenTransactionMessage(m_browser->Pending());
    }
    m_status->setText(status);
}

QString CBrowse::status() const {
    return m_status->text();
}

bool CBrowse::OnInitDialog() {
    setWindowTitle(formatText("Browse seismic database in %1", {m_app.m_workingDirectory}));
    // m_file points into this vector, so it must not be refilled or resized while a file is
    // chosen.
    m_files = DatabaseFiles::List(m_app);
    for (const DatabaseFile& file : m_files)
        m_fileList->addItem(file.name);
    m_list->m_sortable = 1;
    m_list->m_keepSorted = 1;
    m_export->setEnabled(false);
    m_selectAll->setEnabled(false);
    m_unselectAll->setEnabled(false);
    m_sortColumn = 0;
    m_warning->setText(QStringLiteral("Choose a database file."));
    return true;
}

// Empties the list, the column kinds and the paging position together. The scroll bar is silenced
// because removing rows moves it, which would otherwise count as scrolling to the bottom.
void CBrowse::ClearResult() {
    const QSignalBlocker quiet(m_list->verticalScrollBar());
    // The status line still says a transaction that is open.
    setStatus(QString());
    m_fieldNames.clear();
    m_fieldTypes.clear();
    // Detached first: assigning the empty result below can free the cells that the list points to.
    m_list->DetachCellData();
    m_list->DeleteAllItems();
    // Columns are taken from the end, so the numbers of those still there do not shift.
    while (m_list->GetColumnCount() > 0)
        m_list->RemoveColumn(m_list->GetColumnCount() - 1);
    m_result = BrowseResult();
    m_firstRow = 0;
    enableRowTools();
}

void CBrowse::OnSelectFile() {
    // A transaction left open on the file shown is settled before another file takes the connection:
    // reopening a connection would end it unasked. Left open, the file stays the chosen one.
    if (!settleTransaction(true)) {
        // Putting the selection back would otherwise signal a new choice of file and ask about the
        // transaction a second time.
        const QSignalBlocker quiet(m_fileList);
        if (m_file)
            m_fileList->setCurrentItem(m_fileList->findItems(m_file->name, Qt::MatchExactly).value(0));
        return;
    }
    // A page still reading from the file shown goes before the file is let go.
    releaseConnection();
    // releaseConnection has set m_file to null, so with no current item it stays null and the
    // window is left without a file, connection or tables.
    QListWidgetItem* item = m_fileList->currentItem();
    if (item)
        for (const DatabaseFile& f : m_files)
            if (f.name == item->text()) m_file = &f;
    // The kind of the file decides its connection, never its name.
    m_connection = m_file ? DatabaseFiles::Open(m_app, *m_file) : nullptr;
    if (m_connection)
        m_browser = std::make_unique<BrowseSql>(*m_connection, m_app.m_isRoot != 0, m_file->kind);
    m_warning->setText(
        m_file ? formatText("Statements run on %1 as typed. Changes cannot be undone; they need the "
                            "root right.",
                            {m_file->name})
               : QString());
    m_tableList->clear();
    if (m_connection) {
        const QString sql = QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'");
        Statement statement(*m_connection, sql);
        // A statement that could not be prepared gets a code other than SQLITE_DONE, so it reaches
        // the same message as a failed step. Names read before a failure are still listed.
        int rc = statement.ok() ? db::SQLITE_ROW : db::SQLITE_MISUSE;
        QStringList names;
        while (statement.ok() && (rc = statement.step()) == db::SQLITE_ROW)
            names.append(statement.columnText(0));
        if (rc != db::SQLITE_DONE)
            platform::ui().messageBox(QStringLiteral("%1\n%2").arg(sql, statement.errorText()), QString(),
                                      platform::MB_OK);
        // Adding the names and resetting the current row must not run OnSelectTable; the person's
        // own click is the first choice of a table.
        const QSignalBlocker quiet(m_tableList);
        m_tableList->addItems(names);
        m_tableList->setCurrentRow(-1);
    }
    ClearResult();
}

// "CREATE TABLE t (a INT, 'b' TEXT)" gives the names rowid, a, b and the types INT, INT, TEXT.
// With "(a INT, b)" the second piece has one word, so stoppedAt is 1, counted from 0 without
// rowid, and the names rowid and a remain. A text without parentheses, the empty one included,
// gives rowid alone and stoppedAt -1.
void CBrowse::ParseColumns(const QString& create, QStringList& names, QStringList& types, int& stoppedAt) {
    stoppedAt = -1;
    // OnSelectTable selects "rowid,*", so this leading entry keeps each type at the index of its
    // result column.
    names = QStringList{QStringLiteral("rowid")};
    types = QStringList{QStringLiteral("INT")};
    const qsizetype open = create.indexOf(QLatin1Char('('));
    const qsizetype close = create.indexOf(QLatin1Char(')'));
    if (open < 0 || close < open) return;
    QString columns = create.mid(open + 1, close - open - 1);
    columns.remove(QLatin1Char('\n'));
    columns.remove(QLatin1Char('\r'));
    // Empty pieces are kept so that k stays the column's position; an empty piece has no words and
    // is reported as unreadable.
    const QStringList pieces = columns.split(QLatin1Char(','), Qt::KeepEmptyParts);
    for (int k = 0; k < pieces.size(); ++k) {
        const QStringList words = pieces[k].split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.size() < 2) {
            stoppedAt = k;
            return;
        }
        QString name = words[0];
        name.remove(QLatin1Char('\''));
        names.append(name);
        types.append(words[1]);
    }
}

void CBrowse::OnSelectTable() {
    ClearResult();
    QListWidgetItem* item = m_tableList->currentItem();
    if (!item || !m_connection) return;
    m_tableName = item->text();
    const QString sql = QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?");
    Statement statement(*m_connection, sql);
    if (statement.ok()) statement.bind(1, m_tableName);
    const int rc = statement.ok() ? statement.step() : db::SQLITE_MISUSE;
    // SQLITE_DONE means that the table has no row in sqlite_master; it is no error, and
    // ParseColumns then gets an empty text.
    if (rc != db::SQLITE_ROW && rc != db::SQLITE_DONE) {
        platform::ui().messageBox(QStringLiteral("%1\n%2").arg(sql, statement.errorText()), QString(),
                                  platform::MB_OK);
        return;
    }
    int stoppedAt = -1;
    ParseColumns(rc == db::SQLITE_ROW ? statement.columnText(0) : QString(), m_fieldNames, m_fieldTypes,
                 stoppedAt);
    // Stops before the query field is touched, so the field keeps its former text and no statement
    // runs.
    if (stoppedAt >= 0) {
        platform::ui().messageBox(
            formatText("Column %1 of %2 cannot be read", {QString::number(stoppedAt), m_tableName}),
            QString(), platform::MB_OK);
        return;
    }
    // A name from the file reaches SQL only as a quoted identifier.
    m_sql = QStringLiteral("SELECT rowid,* FROM %1").arg(db::quoteIdentifier(m_tableName));
    {
        const QSignalBlocker quiet(m_queryEdit);
        m_queryEdit->setText(m_sql);
    }
    RunQuery();
}

void CBrowse::OnQuery() {
    const QStringList names = m_fieldNames;
    const QStringList types = m_fieldTypes;
    // This also sets m_firstRow back to 0, so that scrolling pages the new result from its start.
    ClearResult();
    // The chosen table's column kinds still describe a query on it.
    m_fieldNames = names;
    m_fieldTypes = types;
    RunQuery();
}

// Both callers clear the old result first, so a statement that fails or yields no rows leaves an
// empty list. The text is read from the field, not from m_sql, which is only brought in line with
// it here.
void CBrowse::RunQuery() {
    m_sql = m_queryEdit->text();
    if (!m_connection || !m_browser) {
        platform::ui().messageBox(
            QStringLiteral("%1\nDatabase not connected").arg(BrowseSql::ShownStatement(m_sql.trimmed())),
            QString(), platform::MB_OK);
        return;
    }
    m_status->setText(QStringLiteral("querying table..."));
    const BrowseResult result = m_browser->Run(m_sql);
    if (!result.ok) {
        setStatus(QString());
        platform::ui().messageBox(result.error, QString(), platform::MB_OK);
        return;
    }
    // Whatever the text shows, a transaction that is still open is said, with what it holds, and the
    // settings it gave, which stay.
    if (!result.hasRows) {
        setStatus(withSettings(BrowseSql::Counted(result.changed, "row", "rows") + QStringLiteral(" changed"),
                               result.settings));
        return;
    }
    showResult(result);
}

// With 5 records and 2 rows on the page, a pageable result states the 5 records, while one that
// cannot be paged says that only the first page is shown.
QString CBrowse::recordsText() const {
    const long long shown = m_result.cells ? m_result.cells->rowCount() : 0;
    // The rows of a statement that may write beyond its first page are never fetched: running it again
    // would write again.
    if (!m_result.pageable && m_result.records > shown) return BrowseSql::FirstPageMessage(m_result.records);
    return BrowseSql::Counted(m_result.records, "record", "records");
}

QString CBrowse::withSettings(const QString& text, const QStringList& settings) {
    return settings.isEmpty() ? text : text + QStringLiteral(". ") + BrowseSql::StaysDoneStatus(settings);
}

// Serves the first page and later ones alike. Unlike ClearResult it leaves the column kinds and
// m_firstRow alone, since the next page of the same result still needs them.
void CBrowse::showResult(const BrowseResult& result) {
    // Rebuilding the list moves its scroll bar: that is not the person scrolling to the bottom.
    const QSignalBlocker quiet(m_list->verticalScrollBar());
    m_list->DetachCellData();
    m_list->DeleteAllItems();
    while (m_list->GetColumnCount() > 0)
        m_list->RemoveColumn(m_list->GetColumnCount() - 1);
    m_result = result;
    for (int c = 0; c < result.columns.size(); ++c) {
        // Columns past the known kinds count as text. With the kinds INT and TEXT and three result
        // columns, the first is right-aligned and numeric, the other two left-aligned text.
        const bool known = c < m_fieldTypes.size();
        const bool text = !known || m_fieldTypes[c] == QLatin1String("TEXT");
        m_list->AddColumn(c, result.columns[c], text ? LVCFMT_LEFT : LVCFMT_RIGHT, 100, -1,
                          text ? LCX_COL_TEXT : LCX_COL_NUMERIC);
    }
    // The list gets a bare pointer, so the cells must come from m_result, which outlasts this
    // call, and not from the caller's result.
    m_list->SetCellData(m_result.cells.get());
    setStatus(withSettings(recordsText(), result.settings));
    enableRowTools();
}

void CBrowse::enableRowTools() {
    const bool rows = m_result.hasRows && m_result.cells && m_result.cells->rowCount() > 0;
    m_export->setEnabled(rows);
    m_selectAll->setEnabled(rows);
    m_unselectAll->setEnabled(rows);
}

void CBrowse::OnScrolledToBottom() {
    // With kPageRows + 1 records and m_firstRow 0 there is one more page, holding a single row;
    // with exactly kPageRows records the sum reaches the total and nothing is fetched.
    if (m_paging || !m_browser || !m_result.hasRows || !m_result.pageable ||
        m_firstRow + BrowseSql::kPageRows >= m_result.records)
        return;
    // One page at a time: showing the next page must not start another.
    m_paging = true;
    const auto done = qScopeGuard([this] { m_paging = false; });
    const long long next = m_firstRow + BrowseSql::kPageRows;
    // The new page replaces the shown one instead of being added to it. If it fails, m_firstRow is
    // unchanged and the old page stays, so scrolling down again asks for the same page.
    BrowseResult page = m_browser->Page(m_result.rowsStatement, next);
    if (!page.ok) {
        platform::ui().messageBox(page.error, QString(), platform::MB_OK);
        return;
    }
    m_firstRow = next;
    const long long records = m_result.records;
    showResult(page);
    // showResult took over the page's own count; the total of the first run is put back, as the
    // paging test and the status line rely on it.
    m_result.records = records;
    setStatus(recordsText());
}

void CBrowse::OnExport() {
    // The list holds one page, so a selection, even after "Select all", covers the rows of that
    // page and not the whole result.
    if (m_list->GetSelectedCount() == 0) {
        platform::ui().messageBox(QStringLiteral("No rows are selected!"), QString(), platform::MB_OK);
        return;
    }
    controls::ListSelectedRows(m_app, QStringLiteral("List of projects"),
                               formatText("%1 table", {m_tableName}), *m_list);
}

void CBrowse::OnSelectAll() {
    for (int row = 0; row < m_list->GetItemCount(); ++row)
        m_list->SetItemSelected(row, true);
}

void CBrowse::OnUnselectAll() {
    controls::UnselectAllRows(*m_list);
}

// The prefix is looked for in the column the list is sorted by, the one that getColumnColors marks
// in red.
void CBrowse::OnSearchChange() {
    controls::SearchListByPrefix(m_searchEdit->text(), m_sortColumn, *m_list);
}

void CBrowse::getColumnColors(CListCtrlEx&, int column, CellColors& colors) {
    if (column == m_sortColumn) {
        colors.background = platform::Rgb(250, 250, 250);
        colors.text = platform::Rgb(250, 0, 0);
    }
}

void CBrowse::sortColumnChanged(CListCtrlEx&, int column) {
    m_sortColumn = column;
    // The typed prefix was meant for the former sort column. It is cleared silently, so that no
    // search for an empty text runs.
    const QSignalBlocker quiet(m_searchEdit);
    m_searchEdit->clear();
}

} // namespace maintenance

#include "moc_Browse.cpp"
