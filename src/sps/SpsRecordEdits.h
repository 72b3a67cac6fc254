#pragma once

#include "db/ListedRow.h"
#include "db/SpsOwner.h"
#include "db/Statement.h"
#include "platform/Progress.h"
#include "platform/Result.h"

#include <QString>
#include <QStringView>

#include <cstddef>
#include <cstdint>

#include <functional>
#include <span>
#include <utility>
#include <vector>

class CSqliteDB;

namespace sps {

// The operations of a column modification.
enum : int { SPS_OP_REPLACE = 0, SPS_OP_ADD = 1, SPS_OP_MULTIPLY = 2, SPS_OP_DIVIDE = 3 };

// A column a modification may change: its label in the dialog, its database column, the factor its values
// are stored with (1 unscaled) and whether the column holds text.
struct SpsModColumn {
    const char* label;
    const char* column;
    int scale;
    bool text;
};
// The fourteen columns of the point dialog and of the relation dialog; list column = index + 2.
std::span<const SpsModColumn> pointModColumns();
std::span<const SpsModColumn> relationModColumns();
// The operation texts of the dialogs' drop-down list, in operation order.
const std::vector<QString>& spsOperationTexts();

// Whether the value typed for an operation on a column can be read: the whole text must be a number (no
// decimal comma: the record windows take what the point editor takes), and a value to store or add to a
// scaled column must fit once scaled. The refusal names the field: "easting: '52OOOO.2' is not a number".
// An empty value to replace with is read as 0; a text column takes any text.
platform::Status CheckSpsTypedValue(bool relations, int columnIndex, int operation, const QString& typed);

// A number a cell shows as value / scale with decimals (scale 1: the whole number); unset while decimals
// is negative.
struct SpsShownNumber {
    std::int64_t value = 0;
    int scale = 1;
    int decimals = -1;
    bool isSet() const { return decimals >= 0; }
    QString text() const;
};

// What one selected row gets: the value bound to its column and the text its cell shows afterwards, or,
// where number is set, the number whose text it shows (made only when the cell is drawn).
struct SpsCellChange {
    db::SqlValue value;
    QString shown;
    SpsShownNumber number = {};
    QString shownText() const { return number.isSet() ? number.text() : shown; }
};

// The new value of a point column for an operation with the typed value on the value the file holds
// (stored, as its text), or the reason it cannot be stored. Scaled columns are computed on the stored
// units, so "add" keeps every stored digit; a result is stored rounded.
platform::Result<SpsCellChange> PointColumnChange(int columnIndex, int operation, const QString& newValue,
                                                  QStringView stored);
// The same for a relation column: whole numbers on the unscaled columns, the stored hundredths on the
// scaled ones.
platform::Result<SpsCellChange> RelationColumnChange(int columnIndex, int operation, const QString& newValue,
                                                     QStringView stored);
// Whether the point window refuses an operation on a column before it writes anything.
bool PointOperationRefused(int columnIndex, int operation);
// Whether a value cannot divide: 0, or a whole part of 0 where the column divides by whole numbers.
bool DivisorRefused(bool relations, int columnIndex, const QString& newValue);

// How a multi-row write ended: on failure the statement (with its values written in) and the error text;
// nothing of the write is left in the database then.
struct SpsWriteOutcome {
    bool ok = true;
    QString statement;
    QString error;
    // RunSpsRows: the rows each set of values changed, in their order.
    std::vector<int> changed;
    // The person chose to keep a line whose two files hold different marks as it is: nothing was written
    // (ok is true, and changed empty); keptText says so, as a choice.
    bool kept = false;
    QString keptText = {};
    // The person cancelled the write in its progress window: nothing was written (ok is false, and error
    // says so, as a Cancel).
    bool cancelled = false;
};

// What a column change did: the outcome and, when it succeeded, the text each row's cell shows now; where
// every row's change gave a number of one scale and decimals, shown is empty and numbers hold them.
struct SpsColumnRun {
    SpsWriteOutcome outcome;
    std::vector<QString> shown;
    std::vector<std::int64_t> numbers;
    int numberScale = 1;
    int numberDecimals = -1;
    // The text of row i's cell, either way.
    QString shownText(std::size_t i) const;
};

// Changes one column of the rows of rowids in one transaction, each row's new value made by change from
// the value the file holds, read inside the transaction (never from a cell as the list shows it). A row no
// longer in the file, a value that cannot be computed or a failing row rolls every row back. Table and
// column come from the built-in layout.
// mainDb is the main database that writes: only its own lines are changed (db::spsOwner::MarkLinesOf), and
// a line of its own whose two files hold different marks is asked about through askReplace (unset: refused).
// The line of each row is found with the row's own read, and each line is marked once, as it is first met.
// The main database is written (and its write lock taken) only for a line the person chose to replace. With
// progress, the rows are counted in it, and its Cancel rolls every row back. listedAt is when the rows were
// listed (db::MarkListing on db before the read): a row deleted since is said as another user's only where
// another connection wrote the file meanwhile (not known: always).
SpsColumnRun ChangeSpsColumn(CSqliteDB& db, CSqliteDB& mainDb, const QString& table, const QString& column,
                             const std::vector<db::SqlValue>& rowids,
                             const std::function<platform::Result<SpsCellChange>(QStringView stored)>& change,
                             const db::spsOwner::AskReplace& askReplace = {},
                             platform::Progress* progress = nullptr, const db::ListingMark& listedAt = {});
// The same on rowids that are all whole numbers, as a record window holds them.
SpsColumnRun ChangeSpsColumn(CSqliteDB& db, CSqliteDB& mainDb, const QString& table, const QString& column,
                             std::span<const std::int64_t> rowids,
                             const std::function<platform::Result<SpsCellChange>(QStringView stored)>& change,
                             const db::spsOwner::AskReplace& askReplace = {},
                             platform::Progress* progress = nullptr, const db::ListingMark& listedAt = {});

// The statement with its values written in, for the person to read.
QString spsRenderedSql(const QString& sql, const std::vector<db::SqlValue>& values);

// The lines a write on an SPS connection changes: the rows of table that meet where, bound to each set of
// keys in turn; mainDb is the main database that writes, which changes only its own lines
// (db::spsOwner::MarkLinesOf). A line of its own whose two files hold different marks is asked about
// through askReplace, the person having started the write; unset, it is refused.
struct SpsLinesWritten {
    CSqliteDB& mainDb;
    QString table;
    QString where;
    std::vector<std::vector<db::SqlValue>> keys;
    db::spsOwner::AskReplace askReplace = {};
};

// Runs sql once per row of values inside one transaction, once the lines it changes are found to be the
// main database's own; the first failure rolls every row back.
// With progress, the rows are counted in it, and its Cancel rolls every row back.
SpsWriteOutcome RunSpsRows(CSqliteDB& db, const QString& sql,
                           const std::vector<std::vector<db::SqlValue>>& rows, const SpsLinesWritten& lines,
                           platform::Progress* progress = nullptr);
// The same over rowCount rows whose values bindRow binds to the statement as each row's turn comes, so that
// a swath's values are never all made at once.
SpsWriteOutcome RunSpsRows(CSqliteDB& db, const QString& sql, std::size_t rowCount,
                           const std::function<void(std::size_t row, Statement& statement)>& bindRow,
                           const SpsLinesWritten& lines, platform::Progress* progress = nullptr);

// What a Cancel of a write of rows says.
QString spsWriteCancelledText(std::size_t rows);

// A rowid or id text bound as an integer when it is one (the stored keys are integers), else as text.
db::SqlValue spsKeyValue(const QString& text);

// One record's update of the changed columns: (column, value) pairs; no statement when none changed.
QString spsUpdateSql(const QString& table, const std::vector<std::pair<QString, db::SqlValue>>& columns);

} // namespace sps
