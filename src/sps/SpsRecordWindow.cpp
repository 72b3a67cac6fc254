/*
 * Keeps the SPS records of one line or swath in a table and writes edits back to the SPS database.
 * switchDatabase picks the connection, and loadRows reads the records into m_cells, from which the
 * list draws; without a connection it only empties the list. The write methods take the connection
 * up again, write to the database first and change the held cells only once the write succeeded.
 * Rows passed between the methods are display rows, which GetDataRow turns into rows of m_cells.
 * The selection tools share m_selectedPosition, the place of the next row to step to.
 */
#include "sps/SpsRecordWindow.h"

#include "app/MissingSpsFiles.h"
#include "app/zelmorApp.h"
#include "controls/ListCtrlEx.h"
#include "controls/ListCtrlModel.h"
#include "controls/ListSearch.h"
#include "db/ListedRow.h"
#include "db/SpsOwner.h"
#include "db/SqliteApi.h"
#include "db/SqliteDB.h"
#include "db/Statement.h"
#include "platform/Ui.h"
#include "sps/SpsLayout.h"

#include <QAction>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <memory>
#include <span>
#include <variant>

using platform::ui;

CSpsRecordWindow::CSpsRecordWindow(CzelmorApp& app, controls::TableSpec spec,
                                   std::span<const sps::SpsRecordColumn> columns, QWidget* parent)
    : CTableWindow(app, std::move(spec), parent), m_cells(columns, app.m_coordinateFactor) {
    // These windows have no filters: the filter buttons give their place to the window's own.
    for (const int id : {int(IDC_SELECT_FROM_TEXTFILE), int(IDC_FILTER_SELECTED)})
        if (QPushButton* b = button(id)) b->hide();
    setStepCaption(QStringLiteral("Click for selected rows!"));
    addCommand(nullptr, ID_EDIT_RECORD, QStringLiteral("Edit"));
    // The lambda puts off the call of the pure virtual editRecord until the command runs; calling
    // it in this constructor would come before the derived part exists.
    setCommandHandler(ID_EDIT_RECORD, [this] { editRecord(); });
}

// C++ destroys m_cells after this body but before the base class part, so the list has to let go
// of the cell data here.
CSpsRecordWindow::~CSpsRecordWindow() {
    // The list must not show rows that go before it.
    if (list()) list()->DetachCellData();
}

controls::TableSpec CSpsRecordWindow::recordSpec(int idd, std::span<const sps::SpsRecordColumn> columns,
                                                 bool menuBar) {
    controls::TableSpec spec;
    spec.objectName = QString::number(idd);
    // The headings serve as column titles and, in loadRows and writeChangedFields, as the column
    // names in the SQL, so a heading cannot be reworded for display alone.
    for (const sps::SpsRecordColumn& column : columns)
        spec.columns.push_back(
            {QString::fromLatin1(column.heading), LVCFMT_RIGHT, column.width, LCX_COL_NUMERIC});
    spec.rowidColumn = 1;
    spec.nameColumn = 1;
    spec.sortColumn = 0;
    spec.saved.kept = false;
    spec.filters = false;
    spec.menuBar = menuBar;
    spec.enterCommand = ID_EDIT_RECORD;
    spec.doubleClickCommand = ID_EDIT_RECORD;
    return spec;
}

// The new button takes the exact place of the button besideId; when there is no such button it
// keeps Qt's default geometry.
QPushButton* CSpsRecordWindow::addButton(int id, const QString& text, int besideId) {
    auto* b = new QPushButton(text, clientArea());
    b->setObjectName(QString::number(id));
    if (QPushButton* place = button(besideId)) b->setGeometry(place->geometry());
    // In a dialog Qt lets an auto-default button take the Enter key, which here belongs to the
    // edit command.
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

void CSpsRecordWindow::switchDatabase() {
    // A file that could not be opened (a missing one is not made) is told; the window holds no connection
    // then and reads nothing.
    const platform::Result<CSqliteDB*> sps =
        is2D() ? app::OwnerSps(m_app, db::SpsKind::TwoD, m_id, m_lineName)
               : app::OwnerSps(m_app, db::SpsKind::ThreeD, m_aprojectId,
                               QStringLiteral("%1-%2").arg(m_projectName, m_swathName));
    // A failed opening also clears the earlier pointer, so nothing goes on using the connection of
    // a previous call.
    m_connection = sps ? *sps : nullptr;
    if (!sps) ui().messageBox(sps.message());
}

// The message about a failure has been shown by switchDatabase, so callers just return on false.
bool CSpsRecordWindow::takeUpConnection() {
    switchDatabase();
    return m_connection != nullptr;
}

bool CSpsRecordWindow::loadRows(const QString& table, const QString& progressTitle,
                                const QString& emptyMessage) {
    // Emptying and showing the cells comes before anything that can fail: after an early return
    // the list is empty instead of still holding the rows of an earlier load.
    m_cells.clear();
    showCells(&m_cells);
    if (!m_connection) return false;
    const std::vector<db::SqlValue> key = {sps::spsKeyValue(m_aprojectId), sps::spsKeyValue(m_id)};
    // The mark is taken before the first read, so a change that another connection makes during
    // the loading counts as later than the listing.
    m_recordsListedAt = db::MarkListing(*m_connection);

    // The count and the query below share the same condition and key. The count settles the empty
    // case before a progress window opens and gives the bar its range.
    Statement count(*m_connection, QStringLiteral("SELECT count() FROM %1 WHERE aproject_id = ? AND id = ?%2")
                                       .arg(table, db::spsOwner::OwnLinesOnly(*m_connection)));
    count.bindAll(key);
    if (!count.ok() || count.step() != db::SQLITE_ROW) {
        ui().messageBox(
            QStringLiteral("%1\n%2").arg(sps::spsRenderedSql(count.sql(), key), count.errorText()));
        return false;
    }
    const std::int64_t rows = count.columnInt64(0);
    if (rows == 0) {
        if (!emptyMessage.isEmpty()) ui().messageBox(emptyMessage);
        return false;
    }

    QStringList names;
    // Display column 0 is not read from the table, so the SELECT list starts with the heading of
    // column 1. The headings go into the SQL unquoted and must be plain column names.
    for (int c = 1; c < m_cells.columnCount(); ++c)
        names << spec().columns[std::size_t(c)].title;
    // A line another main database wrote into the file has no rows here (counted as none above).
    Statement query(*m_connection, QStringLiteral("SELECT %1 FROM %2 WHERE aproject_id = ? AND id = ?%3")
                                       .arg(names.join(QStringLiteral(", ")), table,
                                            db::spsOwner::OwnLinesOnly(*m_connection)));
    query.bindAll(key);
    if (!query.ok()) {
        ui().messageBox(
            QStringLiteral("%1\n%2").arg(sps::spsRenderedSql(query.sql(), key), query.errorText()));
        return false;
    }
    std::unique_ptr<platform::Progress> progress = ui().createProgress(this);
    // The bar counts in int, so a row count above INT_MAX is cut to it; this limits the bar, not
    // the rows read.
    progress->start(progressTitle, 0, int(std::min<std::int64_t>(rows, INT_MAX)));
    const sps::SpsRecordCells::Load loaded = m_cells.load(query, progress.get());
    progress->finish();
    showCells(&m_cells);
    list()->SetSortColumns({1});
    if (loaded == sps::SpsRecordCells::Load::Failed)
        ui().messageBox(
            QStringLiteral("%1\n%2").arg(sps::spsRenderedSql(query.sql(), key), m_cells.errorText()));
    // The result tells whether rows are held, not whether the load was complete: after a failed
    // load it is still true if m_cells kept some rows.
    return m_cells.rowCount() > 0;
}

std::vector<int> CSpsRecordWindow::selectedRows() const {
    return list()->GetSelectedRows();
}

// Sorting makes display rows differ from data rows, hence the lookup; a negative data row is
// skipped. Only the held cell changes here: the caller ends with showCellChanges, so a loop over
// many cells asks for one repaint.
void CSpsRecordWindow::putCell(int row, int column, const QString& text) {
    const int data = list()->GetDataRow(row);
    if (data >= 0) m_cells.setCell(data, column, text);
}

void CSpsRecordWindow::showCellChanges() {
    list()->viewport()->update();
}

void CSpsRecordWindow::showWriteError(const sps::SpsWriteOutcome& outcome) const {
    // A Cancel is said as a Cancel, not as a failure of a statement.
    if (outcome.cancelled) {
        ui().messageBox(outcome.error, windowTitle(), platform::MB_OK | platform::MB_ICONINFORMATION);
        return;
    }
    ui().messageBox(errorPrefix() + QStringLiteral("%1\n%2").arg(outcome.statement, outcome.error));
}

// The returned function captures this window and must not outlive it. Any answer other than Yes
// counts as a refusal.
db::spsOwner::AskReplace CSpsRecordWindow::askReplace() const {
    return [this](const QString& question) {
        return ui().messageBox(question, windowTitle(), platform::MB_YESNO | platform::MB_ICONQUESTION) ==
               platform::IDYES;
    };
}

// Callers ask this after a write that reports ok: true means the file kept its old values, so the
// cells must stay unchanged too.
bool CSpsRecordWindow::shownKept(const sps::SpsWriteOutcome& outcome) const {
    if (!outcome.kept) return false;
    ui().messageBox(outcome.keptText, windowTitle(), platform::MB_OK | platform::MB_ICONINFORMATION);
    return true;
}

bool CSpsRecordWindow::ExecuteSql(const QString& sql, const std::vector<db::SqlValue>& values) {
    if (!takeUpConnection()) return false;
    Statement statement(*m_connection, sql);
    statement.bindAll(values);
    // When the statement has no error text of its own, the message falls back to the text of the
    // connection.
    if (statement.ok() && statement.exec() == 0) return true;
    ui().messageBox(errorPrefix() + QStringLiteral("%1\n%2").arg(sps::spsRenderedSql(sql, values),
                                                                 statement.errorText().isEmpty()
                                                                     ? m_connection->m_errorText
                                                                     : statement.errorText()));
    return false;
}

std::vector<int> CSpsRecordWindow::selectedOrTold() const {
    std::vector<int> selected = selectedRows();
    if (selected.empty()) ui().messageBox(QStringLiteral("Nincs kijelölve egy sor sem!"));
    return selected;
}

void CSpsRecordWindow::changeColumnOfRows(
    const std::vector<int>& selected, int column, int rowidColumn, const QString& table,
    const QString& dbColumn, const std::function<platform::Result<sps::SpsCellChange>(QStringView)>& change) {
    if (!takeUpConnection()) return;
    // The rowids as loaded, without making their texts; a cell the window wrote is read as shown. Whole
    // numbers as they are, which a swath's rowids all are; any other rowid makes every one a value.
    std::vector<std::int64_t> numbers;
    // Either rowids is empty and numbers holds all rowids so far, or rowids holds them all and
    // numbers is no longer read. With 10, 11, a text and 12, numbers gets 10 and 11; the text
    // moves both into rowids and follows them, and 12 is then added there. Both keep the order of
    // selected, by which the results are matched to rows below.
    std::vector<db::SqlValue> rowids;
    numbers.reserve(selected.size());
    for (const int row : selected) {
        const auto loaded = m_cells.loadedValue(list()->GetDataRow(row), rowidColumn);
        const std::int64_t* number = loaded ? std::get_if<std::int64_t>(&*loaded) : nullptr;
        if (number && rowids.empty()) {
            numbers.push_back(*number);
            continue;
        }
        if (rowids.empty()) rowids.assign(numbers.begin(), numbers.end());
        rowids.push_back(number ? db::SqlValue(*number) : sps::spsKeyValue(list()->GetCellText(row, rowidColumn)));
    }
    const std::size_t count = selected.size();
    // A whole swath takes a while: the write runs under the progress window, whose Cancel writes nothing.
    std::unique_ptr<platform::Progress> progress = ui().createProgress(this);
    progress->start(QStringLiteral("Writing %1 records...").arg(count), 0,
                    int(std::min<std::size_t>(count, INT_MAX)));
    const sps::SpsColumnRun run =
        rowids.empty() ? sps::ChangeSpsColumn(*m_connection, *m_app.m_mainDb, table, dbColumn,
                                              std::span<const std::int64_t>(numbers), change, askReplace(),
                                              progress.get(), m_recordsListedAt)
                       : sps::ChangeSpsColumn(*m_connection, *m_app.m_mainDb, table, dbColumn, rowids, change,
                                              askReplace(), progress.get(), m_recordsListedAt);
    // The progress window is closed before any message box about the outcome can open.
    progress->finish();
    if (!run.outcome.ok) {
        // What was not written is named, not only the statement that failed.
        sps::SpsWriteOutcome failed = run.outcome;
        if (!failed.cancelled)
            failed.error += QStringLiteral("\nNot written: %1 of the %2 selected records.")
                                .arg(dbColumn)
                                .arg(count);
        showWriteError(failed);
        return;
    }
    if (shownKept(run.outcome)) return;
    // Numbers are used only when there is one for each selected row; otherwise the run's texts are
    // put cell by cell.
    if (run.shown.empty() && run.numbers.size() == selected.size()) {
        // Numbers are put as numbers: their texts are made only for the cells drawn.
        for (std::size_t i = 0; i < selected.size(); ++i) {
            const int data = list()->GetDataRow(selected[i]);
            if (data >= 0)
                m_cells.setCellNumber(data, column, run.numbers[i], run.numberScale, run.numberDecimals);
        }
    } else {
        for (std::size_t i = 0; i < selected.size(); ++i)
            putCell(selected[i], column, run.shownText(i));
    }
    showCellChanges();
}

void CSpsRecordWindow::writeChangedFields(int row, const QString& table, const QString& rowid,
                                          std::span<const QString> before, std::span<const QString> after,
                                          std::span<const sps::SpsRecordColumn> columns,
                                          const std::function<int(int field, const QString& text)>& scaleOf) {
    if (!takeUpConnection()) return;
    // Only the fields the person changed are written, so the stored values of the others keep every
    // digit the list does not show.
    std::vector<std::pair<QString, db::SqlValue>> changed;
    std::vector<int> fields;
    // Field i belongs to columns[i + 2], so field 0 is display column 2. before must be at least
    // as long as after, and columns at least two longer.
    for (int i = 0; i < int(after.size()); ++i) {
        const QString& text = after[std::size_t(i)];
        // The texts are compared, not their values: changing 1 to 1.0 counts as a change and is
        // written.
        if (text == before[std::size_t(i)]) continue;
        const QString column = QString::fromLatin1(columns[std::size_t(i + 2)].heading);
        db::SqlValue value = text;
        // The factor is asked for with the new text, so it may depend on what was typed. With a
        // factor of 100, 12.5 stands for the stored whole number 1250.
        const int factor = scaleOf(i, text);
        if (factor > 1) {
            const QByteArray bytes = text.toUtf8();
            const platform::Result<std::int32_t> scaled = sps::ReadSpsScaledValue(
                std::string_view(bytes.constData(), std::size_t(bytes.size())), factor);
            // One unreadable field stops the whole edit before any statement has run, so the
            // fields accepted earlier in the loop are not written either.
            if (!scaled) {
                showWriteError(
                    {false, column + QStringLiteral(" = ") + text, scaled.message(), {}, false, {}, false});
                return;
            }
            value = std::int64_t(*scaled);
        }
        changed.emplace_back(column, value);
        fields.push_back(i);
    }
    if (changed.empty()) return;
    std::vector<db::SqlValue> values;
    for (const auto& [column, value] : changed) {
        (void)column;
        values.push_back(value);
    }
    // The rowid goes last, after the new values in the order of changed; values.back() below
    // reuses it as the key for the condition on rowid.
    values.push_back(sps::spsKeyValue(rowid));
    const sps::SpsWriteOutcome outcome =
        sps::RunSpsRows(*m_connection, sps::spsUpdateSql(table, changed), {values},
                        {*m_app.m_mainDb, table, QStringLiteral("rowid = ?"), {{values.back()}}, askReplace()});
    if (!outcome.ok) {
        sps::SpsWriteOutcome failed = outcome;
        QStringList named;
        for (const auto& [column, value] : changed)
            named.append(QStringLiteral("%1 %2").arg(column, db::literal(value)));
        failed.error += QStringLiteral("\nNot written: %1").arg(named.join(QStringLiteral(", ")));
        showWriteError(failed);
        return;
    }
    if (shownKept(outcome)) return;
    // The cells are given the text as typed, not a value read back from the file.
    for (const int i : fields)
        putCell(row, i + 2, after[std::size_t(i)]);
    showCellChanges();
}

// Selection tools ---------------------------------------------------------------------------------

void CSpsRecordWindow::setStepCaption(const QString& text) {
    if (QPushButton* b = button(IDC_SHOW_SELECTED)) b->setText(text);
}

void CSpsRecordWindow::OnShowNextSelected() {
    const std::vector<int> selected = selectedRows();
    if (selected.empty()) return;
    const int count = int(selected.size());
    int shown = selected.back();
    if (m_selectedPosition >= 1 && m_selectedPosition <= count) {
        shown = selected[std::size_t(m_selectedPosition - 1)];
        list()->EnsureVisible(shown);
    }
    setStepCaption(
        QStringLiteral("Selected row (%1): %2/%3")
            .arg(list()->GetCellText(shown, 1), QString::number(m_selectedPosition), QString::number(count)));
    // The position moves on after the row was shown and wraps at the end: with rows 4, 9 and 12
    // selected and position 3, row 12 is shown as 3/3 and the next call starts at row 4.
    ++m_selectedPosition;
    if (m_selectedPosition > count) m_selectedPosition = 1;
}

void CSpsRecordWindow::OnListClick(int row) {
    const std::vector<int> selected = selectedRows();
    const auto it = std::find(selected.begin(), selected.end(), row);
    // A click on 9 among selected rows 4, 9 and 12 gives position 2. A clicked row that is not
    // selected, as after a click that took its selection away, leads to the last selected row.
    m_selectedPosition = it == selected.end() ? int(selected.size()) : int(it - selected.begin()) + 1;
    OnShowNextSelected();
}

void CSpsRecordWindow::OnColumnClick(int column) {
    (void)column;
    const std::vector<int> selected = selectedRows();
    if (!selected.empty()) list()->EnsureVisible(selected.front());
    // A new sort order gives the display rows other records, so the stepping starts again at the
    // first selected row.
    m_selectedPosition = 1;
    OnShowNextSelected();
}

void CSpsRecordWindow::OnSelectAll() {
    list()->selectAll();
    // NoUpdate moves the current cell to the first row without touching the selection just made;
    // an empty list has no such cell.
    if (list()->GetItemCount() > 0)
        list()->selectionModel()->setCurrentIndex(list()->model()->index(0, 0),
                                                  QItemSelectionModel::NoUpdate);
    list()->setFocus(Qt::OtherFocusReason);
}

void CSpsRecordWindow::OnUnselectAll() {
    controls::UnselectAllRows(*list());
}

void CSpsRecordWindow::OnSearchChange(const QString& text) {
    CListCtrlEx& l = *list();
    // Only the first selected row gives up its selection; the others keep theirs.
    const std::vector<int> selected = selectedRows();
    // This happens before the search, so a text that matches nothing still costs the first
    // selected row its selection.
    if (!selected.empty()) l.SetItemSelected(selected.front(), false);
    const auto* model = qobject_cast<const controls::ListCtrlModel*>(l.model());
    if (!model) return;
    const int n = l.GetItemCount();
    const int column = sortColumn();
    const int rowHeight = l.verticalHeader()->defaultSectionSize();
    const int perPage = rowHeight > 0 ? std::max(1, l.viewport()->height() / rowHeight) : 1;
    for (int i = 0; i < n; ++i) {
        // The first cell of the sorted column that begins with the text wins, upper and lower case
        // being told apart. An empty text matches the first row.
        const QStringView cell = model->cellView(i, column);
        if (cell.left(text.size()) != text) continue;
        l.SetItemSelected(i, true);
        l.selectionModel()->setCurrentIndex(l.model()->index(i, std::max(0, column)),
                                            QItemSelectionModel::NoUpdate);
        // The found row stands at the top of the page.
        l.scrollToTop();
        // Scrolling down from the top stops as soon as the asked row is visible at the bottom.
        // With 20 rows to a page and a match at row 50, row 69 is asked for, which leaves 50 at
        // the top; near the end of the list the last row is the limit.
        l.EnsureVisible(std::min(i + perPage - 1, n - 1));
        return;
    }
}

#include "moc_SpsRecordWindow.cpp"
