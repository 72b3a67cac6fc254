#include "sps/SpsRecordEdits.h"

#include "db/ListedRow.h"
#include "db/SpsOwner.h"
#include "db/SqliteApi.h"
#include "db/SqliteDB.h"
#include "platform/StrictNumbers.h"

#include <QStringList>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

namespace sps {

namespace {

constexpr SpsModColumn kPointModColumns[] = {
    {"Line number", "line_name", 100, false},
    {"point number", "point_number", 100, false},
    {"point index", "point_index", 1, false},
    {"point code", "point_code", 1, true},
    {"static correction", "static_correction", 1, false},
    {"point depth", "point_depth", 10, false},
    {"seismic datum", "seismic_datum", 1, false},
    {"uphole time", "uphole_time", 1, false},
    {"water depth", "water_depth", 10, false},
    {"easting", "easting", 100, false},
    {"northing", "northing", 100, false},
    {"elevation", "elevation", 10, false},
    {"day of year", "dayofyear", 1, false},
    {"hhmmss", "hhmmss", 1, false},
};

constexpr SpsModColumn kRelationModColumns[] = {
    {"field tape number", "field_tape_number", 1, true},
    {"field record number", "field_record_number", 1, false},
    {"field record increment", "field_record_increment", 1, false},
    {"instrument code", "instrument_code", 1, true},
    {"source line number", "source_line_name", 100, false},
    {"source point number", "source_point_number", 100, false},
    {"source point index", "source_point_index", 1, false},
    {"from channel", "from_channel", 1, false},
    {"to channel", "to_channel", 1, false},
    {"channel increment", "channel_increment", 1, false},
    {"receiver line number", "receiver_line_name", 100, false},
    {"from receiver", "from_receiver", 100, false},
    {"to receiver", "to_receiver", 100, false},
    {"receiver index", "receiver_index", 1, false},
};

constexpr int kPointCode = 3;
constexpr int kDayOfYear = 12;
constexpr int kTime = 13;

QString outOfRange(double value) {
    return QStringLiteral("%1 does not fit into a 32-bit integer!").arg(value, 0, 'f', 2);
}

// A computed value as the 32-bit integer a column stores, rounded to the nearest.
platform::Result<std::int64_t> storedValue(double value) {
    if (!std::isfinite(value)) return platform::Result<std::int64_t>::failure(outOfRange(value));
    const double r = std::round(value);
    if (r < double(std::numeric_limits<std::int32_t>::min()) ||
        r > double(std::numeric_limits<std::int32_t>::max()))
        return platform::Result<std::int64_t>::failure(outOfRange(value));
    return std::int64_t(r);
}

platform::Result<std::int64_t> storedInteger(long long value) {
    if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
        return platform::Result<std::int64_t>::failure(outOfRange(double(value)));
    return std::int64_t(value);
}

// The typed value an operation works with: for a scaled column the value to store or to add, scaled to the
// stored units exactly as the text reads; otherwise the number itself. The whole text must be a number,
// but for a column that stores the text as typed (asText).
platform::Result<double> typedOperand(const SpsModColumn& column, bool asText, int operation,
                                      const QString& typed) {
    const QString text = typed.trimmed();
    if (asText || (text.isEmpty() && operation == SPS_OP_REPLACE)) return 0.0;
    QString message;
    if (column.scale > 1 && (operation == SPS_OP_REPLACE || operation == SPS_OP_ADD)) {
        const platform::Result<std::int32_t> scaled =
            platform::readScaledValue(QStringView(text), column.scale);
        if (scaled) return double(*scaled);
        message = scaled.message();
    } else {
        const platform::Result<double> number = platform::readNumber(text);
        if (number) return *number;
        message = number.message();
    }
    return platform::Result<double>::failure(
        QStringLiteral("%1: %2").arg(QString::fromUtf8(column.label), message));
}

// The typed operand of the last call: a change over a whole swath reads the same typed value for each row.
platform::Result<double> sameTypedOperand(const SpsModColumn& column, bool asText, int operation,
                                          const QString& typed) {
    struct Last {
        const SpsModColumn* column = nullptr;
        bool asText = false;
        int operation = -1;
        QString typed;
        platform::Result<double> operand = 0.0;
    };
    thread_local Last last;
    if (last.column != &column || last.asText != asText || last.operation != operation ||
        last.typed.isNull() != typed.isNull() || last.typed != typed)
        last = Last{&column, asText, operation, typed, typedOperand(column, asText, operation, typed)};
    return last.operand;
}

// A value as the file holds it: an empty or NULL cell counts as 0.
platform::Result<double> storedNumber(QStringView stored) {
    // A whole number as the engine writes it, read without the general reader.
    if (!stored.isEmpty() && stored.size() <= 16) {
        const bool negative = stored[0] == u'-';
        std::int64_t value = 0;
        const qsizetype first = negative ? 1 : 0;
        qsizetype i = first;
        // A leading zero before other digits is left to the general reader.
        if (stored.size() > first + 1 && stored[first] == u'0') i = stored.size() + 1;
        for (; i < stored.size() && stored[i] >= u'0' && stored[i] <= u'9'; ++i)
            value = value * 10 + (stored[i].unicode() - u'0');
        if (i == stored.size() && i > first) return double(negative ? -value : value);
    }
    if (stored.trimmed().isEmpty()) return 0.0;
    const platform::Result<double> number = platform::readNumber(stored);
    if (number) return *number;
    return platform::Result<double>::failure(
        QStringLiteral("The stored value '%1' is not a number").arg(stored.toString()));
}

QString fixed(double value, int decimals) {
    char buffer[64];
    const std::to_chars_result r =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    return QString::fromLatin1(buffer, r.ptr - buffer);
}

} // namespace

QString SpsShownNumber::text() const {
    if (!isSet()) return QString();
    return scale > 1 ? fixed(double(value) / scale, decimals) : QString::number(value);
}

QString SpsColumnRun::shownText(std::size_t i) const {
    if (i < shown.size()) return shown[i];
    if (i < numbers.size()) return SpsShownNumber{numbers[i], numberScale, numberDecimals}.text();
    return QString();
}

QString spsRenderedSql(const QString& sql, const std::vector<db::SqlValue>& values) {
    QString out;
    std::size_t next = 0;
    for (const QChar c : sql) {
        if (c == u'?' && next < values.size())
            out += db::literal(values[next++]);
        else
            out += c;
    }
    return out;
}

std::span<const SpsModColumn> pointModColumns() {
    return kPointModColumns;
}

std::span<const SpsModColumn> relationModColumns() {
    return kRelationModColumns;
}

const std::vector<QString>& spsOperationTexts() {
    static const std::vector<QString> texts = {QStringLiteral("replace by"), QStringLiteral("add"),
                                               QStringLiteral("multiply by"), QStringLiteral("devide by")};
    return texts;
}

bool PointOperationRefused(int columnIndex, int operation) {
    if (operation == SPS_OP_REPLACE) return false;
    return columnIndex == kPointCode || columnIndex == kDayOfYear || columnIndex == kTime;
}

bool DivisorRefused(bool relations, int columnIndex, const QString& newValue) {
    const std::span<const SpsModColumn> columns = relations ? relationModColumns() : pointModColumns();
    if (columnIndex < 0 || columnIndex >= int(columns.size())) return false;
    // A value that is no number is refused as such, before it is looked at as a divisor.
    const platform::Result<double> v = platform::readNumber(newValue);
    if (!v) return false;
    if (relations && columns[std::size_t(columnIndex)].scale == 1) return std::trunc(*v) == 0.0;
    return *v == 0.0;
}

platform::Status CheckSpsTypedValue(bool relations, int columnIndex, int operation, const QString& typed) {
    const std::span<const SpsModColumn> columns = relations ? relationModColumns() : pointModColumns();
    if (columnIndex < 0 || columnIndex >= int(columns.size()))
        return platform::Status::failure(QStringLiteral("No such column"));
    // The point code is stored as typed; the relations' text columns take whole numbers.
    const SpsModColumn& column = columns[std::size_t(columnIndex)];
    const platform::Result<double> operand =
        typedOperand(column, column.text && !relations, operation, typed);
    if (!operand) return platform::Status::failure(operand.message());
    return {};
}

platform::Result<SpsCellChange> PointColumnChange(int columnIndex, int operation, const QString& newValue,
                                                  QStringView stored) {
    using R = platform::Result<SpsCellChange>;
    if (columnIndex < 0 || columnIndex >= int(std::size(kPointModColumns)))
        return R::failure(QStringLiteral("No such column"));
    const SpsModColumn& column = kPointModColumns[columnIndex];
    if (PointOperationRefused(columnIndex, operation))
        return R::failure(QStringLiteral("Erre az oszlopra nincs értelmezve ez a művelet"));
    SpsCellChange change;
    if (column.text) {
        // Stored as typed, without the blank a quoted literal used to put in front of it.
        change.value = newValue;
        change.shown = newValue;
        return change;
    }
    const platform::Result<double> v = sameTypedOperand(column, false, operation, newValue);
    if (!v) return R::failure(v.message());
    const platform::Result<double> n = storedNumber(stored);
    if (!n) return R::failure(n.message());
    if (column.scale > 1) {
        // On the stored units: the typed value to add or store is already scaled.
        double value = *v;
        switch (operation) {
        case SPS_OP_ADD:
            value = *n + *v;
            break;
        case SPS_OP_MULTIPLY:
            value = *n * *v;
            break;
        case SPS_OP_DIVIDE:
            value = *n / *v;
            break;
        default:
            break;
        }
        const platform::Result<std::int64_t> r = storedValue(value);
        if (!r) return R::failure(r.message());
        change.value = *r;
        change.number = {*r, column.scale, column.scale == 100 && columnIndex < 2 ? 2 : 1};
        return change;
    }
    double value = *v;
    switch (operation) {
    case SPS_OP_ADD:
        value = *n + *v;
        break;
    case SPS_OP_MULTIPLY:
        value = *n * *v;
        break;
    case SPS_OP_DIVIDE:
        value = *n / *v;
        break;
    default:
        break;
    }
    const platform::Result<std::int64_t> r = storedValue(std::trunc(value));
    if (!r) return R::failure(r.message());
    if (columnIndex == kTime) {
        // The time of day: six digits, hhmmss.
        change.value = QString::asprintf("%06lld", static_cast<long long>(*r));
    } else {
        change.value = *r;
    }
    change.number = {*r, 1, 0};
    return change;
}

platform::Result<SpsCellChange> RelationColumnChange(int columnIndex, int operation, const QString& newValue,
                                                     QStringView stored) {
    using R = platform::Result<SpsCellChange>;
    if (columnIndex < 0 || columnIndex >= int(std::size(kRelationModColumns)))
        return R::failure(QStringLiteral("No such column"));
    const SpsModColumn& column = kRelationModColumns[columnIndex];
    const platform::Result<double> v = sameTypedOperand(column, false, operation, newValue);
    if (!v) return R::failure(v.message());
    const platform::Result<double> n = storedNumber(stored);
    if (!n) return R::failure(n.message());
    SpsCellChange change;
    platform::Result<std::int64_t> r = std::int64_t(0);
    if (column.scale > 1) {
        // On the stored hundredths: the typed value to add or store is already scaled.
        switch (operation) {
        case SPS_OP_ADD:
            r = storedValue(*n + *v);
            break;
        case SPS_OP_MULTIPLY:
            r = storedValue(*n * *v);
            break;
        case SPS_OP_DIVIDE:
            r = storedValue(*n / *v);
            break;
        default:
            r = storedValue(*v);
            break;
        }
        if (!r) return R::failure(r.message());
        change.value = *r;
        change.number = {*r, column.scale, 2};
        return change;
    }
    // Whole numbers: the whole parts of the typed and the stored value.
    const platform::Result<std::int64_t> whole = storedValue(std::trunc(*v));
    if (!whole) return R::failure(whole.message());
    const platform::Result<std::int64_t> held = storedValue(std::trunc(*n));
    if (!held) return R::failure(held.message());
    switch (operation) {
    case SPS_OP_ADD:
        r = storedInteger(*held + *whole);
        break;
    case SPS_OP_MULTIPLY:
        r = storedValue(double(*held) * double(*whole));
        break;
    case SPS_OP_DIVIDE:
        if (*whole == 0) return R::failure(QStringLiteral("Nullával nem lehet osztani!"));
        r = storedInteger(*held / *whole);
        break;
    default:
        r = *whole;
        break;
    }
    if (!r) return R::failure(r.message());
    if (column.text)
        change.value = QString::number(*r);
    else
        change.value = *r;
    change.number = {*r, 1, 0};
    return change;
}

namespace {

// The lines a write changes, marked as the main database's own before anything is written: a line whose two
// files hold different marks is asked about where the person started the write, else refused.
platform::Result<db::spsOwner::LinesMarked> markLines(CSqliteDB& db, const SpsLinesWritten& lines) {
    if (lines.askReplace)
        return db::spsOwner::MarkLinesOf(db, lines.mainDb, lines.table, lines.where, lines.keys,
                                         lines.askReplace);
    if (const platform::Status owned =
            db::spsOwner::MarkLinesOf(db, lines.mainDb, lines.table, lines.where, lines.keys);
        !owned)
        return platform::Result<db::spsOwner::LinesMarked>::failure(owned.message());
    return db::spsOwner::LinesMarked{};
}

// A line the person chose to replace is marked anew in the main database too, in a transaction there that
// commits only once the SPS file's has: a write refused, failed or rolled back leaves the main database's
// mark as it was. That transaction begins only when the person chose to replace a line, so that the main
// database's write lock is not held while the rows are written for nothing: other programs write it
// meanwhile.
class MainSide {
public:
    MainSide(CSqliteDB& mainDb, const db::spsOwner::AskReplace& ask) : m_mainDb(mainDb), m_ask(ask) {}

    // The question, asked through the person's answer; a Yes takes the main database's write lock first.
    db::spsOwner::AskReplace asking() {
        if (!m_ask) return {};
        return [this](const QString& question) {
            if (!m_ask(question)) return false;
            if (m_transaction) return true;
            m_transaction.emplace(m_mainDb, Transaction::Begin::Immediate);
            if (m_transaction->ok()) return true;
            m_failure = m_transaction->errorText();
            m_transaction.reset();
            return false;
        };
    }
    // The main database's BEGIN failed after a Yes: the answer was taken back, and this says why.
    const QString& failure() const { return m_failure; }
    // Empty once committed, or where nothing was opened.
    QString commit() {
        if (!m_transaction || m_transaction->commit() == db::SQLITE_OK) return QString();
        return QStringLiteral("%1\nThe change is written in the SPS file; the main database's record of the "
                              "line's new mark is not, so the line is asked about again at its next write.")
            .arg(m_transaction->errorText());
    }

private:
    CSqliteDB& m_mainDb;
    const db::spsOwner::AskReplace& m_ask;
    std::optional<Transaction> m_transaction;
    QString m_failure;
};

// Row i's cell as the run keeps it: numbers of one form as numbers, else every row's text.
void keepShown(SpsColumnRun& run, std::size_t i, const SpsCellChange& change) {
    const bool asNumber = change.number.isSet() && run.shown.empty() &&
                          (i == 0 || (run.numberScale == change.number.scale &&
                                      run.numberDecimals == change.number.decimals));
    if (asNumber) {
        if (i == 0) {
            run.numberScale = change.number.scale;
            run.numberDecimals = change.number.decimals;
        }
        run.numbers.push_back(change.number.value);
        return;
    }
    if (run.shown.empty() && !run.numbers.empty()) {
        // A row of another form: the rows before it are kept as texts too.
        run.shown.reserve(run.numbers.capacity());
        for (std::size_t k = 0; k < run.numbers.size(); ++k)
            run.shown.push_back(run.shownText(k));
        run.numbers.clear();
    }
    run.shown.push_back(change.shownText());
}

// Rows between two looks at the progress window's Cancel.
constexpr std::size_t kRowsPerLook = 2048;

} // namespace

QString spsWriteCancelledText(std::size_t rows) {
    return QStringLiteral("Cancelled: none of the %1 records was written.").arg(rows);
}

namespace {

// A row's value as the file holds it, with the line the row is of.
struct StoredRow {
    bool integer = false;
    std::int64_t number = 0;
    QString text;
    std::pair<std::int64_t, std::int64_t> line;
};

// Rows read together before they are written: a run of increasing rowids is read in one pass over the
// table instead of one look-up each.
constexpr std::size_t kRowsPerRead = 1024;

std::optional<std::int64_t> wholeRowid(const db::SqlValue& rowid) {
    if (const auto* number = std::get_if<std::int64_t>(&rowid)) return *number;
    return std::nullopt;
}
std::optional<std::int64_t> wholeRowid(std::int64_t rowid) {
    return rowid;
}

// The change of one column, over rowids given as values or as whole numbers.
template <class Rowids>
SpsColumnRun changeColumn(CSqliteDB& db, CSqliteDB& mainDb, const QString& table, const QString& column,
                          const Rowids& rowids,
                          const std::function<platform::Result<SpsCellChange>(QStringView stored)>& change,
                          const db::spsOwner::AskReplace& askReplace, platform::Progress* progress,
                          const db::ListingMark& listedAt) {
    SpsColumnRun run;
    const auto fail = [&run](const QString& statement, const QString& error) {
        run.outcome = SpsWriteOutcome{false, statement, error, {}, false, {}, false};
        run.shown.clear();
        run.numbers.clear();
        return run;
    };
    // Immediate: the values read are the ones the updates replace.
    Transaction transaction(db, Transaction::Begin::Immediate);
    if (!transaction.ok()) return fail(QStringLiteral("BEGIN"), transaction.errorText());
    MainSide mainSide(mainDb, askReplace);
    const db::spsOwner::AskReplace asking = mainSide.asking();
    // The row's line comes with its value: each line is marked once, when its first row is met, before
    // that row is written.
    const QString readSql =
        QStringLiteral("SELECT %2, id, aproject_id FROM %1 WHERE rowid = ?").arg(table, column);
    const QString passSql =
        QStringLiteral("SELECT rowid, %2, id, aproject_id FROM %1 WHERE rowid BETWEEN ? AND ? ORDER BY rowid")
            .arg(table, column);
    const QString updateSql = QStringLiteral("UPDATE %1 SET %2 = ? WHERE rowid = ?").arg(table, column);
    const QString rangeSql =
        QStringLiteral("UPDATE %1 SET %2 = %2 + ? WHERE rowid BETWEEN ? AND ?").arg(table, column);
    Statement read(db, readSql);
    if (!read.ok()) return fail(readSql, read.errorText());
    Statement pass(db, passSql);
    if (!pass.ok()) return fail(passSql, pass.errorText());
    Statement update(db, updateSql);
    if (!update.ok()) return fail(updateSql, update.errorText());
    Statement rangeUpdate(db, rangeSql);
    if (!rangeUpdate.ok()) return fail(rangeSql, rangeUpdate.errorText());
    std::vector<std::int64_t> held;
    const auto gone = [&](const db::SqlValue& rowid) {
        return fail(spsRenderedSql(readSql, {rowid}),
                    db::SaidSince(db, listedAt,
                                  QStringLiteral("The row is no longer in the file: another user deleted it. "
                                                 "Nothing is written."),
                                  QStringLiteral("The row is no longer in the file: it was deleted since the "
                                                 "list was read. Nothing is written.")));
    };
    // The stored value and line of the current row of a statement whose columns start at first.
    const auto take = [](const Statement& statement, int first, StoredRow& row) {
        row.integer = statement.columnType(first) == db::SQLITE_INTEGER;
        if (row.integer)
            row.number = statement.columnInt64(first);
        else
            row.text = statement.columnTextView(first).toString();
        row.line = {statement.columnInt64(first + 1), statement.columnInt64(first + 2)};
    };
    std::vector<StoredRow> stored(std::min(rowids.size(), kRowsPerRead));
    std::vector<std::pair<std::int64_t, std::int64_t>> marked;
    run.numbers.reserve(rowids.size());
    if (progress) progress->setRange(0, int(std::min<std::size_t>(rowids.size(), INT_MAX)));
    for (std::size_t first = 0; first < rowids.size(); first += kRowsPerRead) {
        const std::size_t count = std::min(kRowsPerRead, rowids.size() - first);
        // A run of whole, increasing rowids that lie close together is read in one pass; any other run one
        // row at a time. Nothing is written while the pass reads.
        bool together = true;
        std::optional<std::int64_t> low = wholeRowid(rowids[first]);
        std::optional<std::int64_t> high = low;
        for (std::size_t k = first + 1; together && k < first + count; ++k) {
            const std::optional<std::int64_t> next = wholeRowid(rowids[k]);
            together = next && high && *next > *high;
            high = next;
        }
        together = together && low && high && std::uint64_t(*high) - std::uint64_t(*low) < 2 * std::uint64_t(count);
        if (together) {
            pass.bindAll({*low, *high});
            std::size_t k = 0;
            int rc = db::SQLITE_ROW;
            while (k < count && (rc = pass.step()) == db::SQLITE_ROW) {
                const std::int64_t at = pass.columnInt64(0);
                const std::int64_t wanted = *wholeRowid(rowids[first + k]);
                if (at < wanted) continue;
                if (at > wanted) {
                    pass.reset();
                    return gone(rowids[first + k]);
                }
                take(pass, 1, stored[k++]);
            }
            const QString error = pass.errorText();
            pass.reset();
            if (k < count) {
                if (rc == db::SQLITE_DONE) return gone(rowids[first + k]);
                return fail(spsRenderedSql(passSql, {*low, *high}), error);
            }
        } else {
            for (std::size_t k = 0; k < count; ++k) {
                const db::SqlValue rowid(rowids[first + k]);
                read.bindAll({rowid});
                const int rc = read.step();
                if (rc != db::SQLITE_ROW) {
                    if (rc == db::SQLITE_DONE) return gone(rowid);
                    return fail(spsRenderedSql(readSql, {rowid}), read.errorText());
                }
                take(read, 0, stored[k]);
                read.reset();
            }
        }
        // A run that holds every rowid from its first to its last, each row's whole number changed by the
        // same amount, is written by one statement over that range: the values row by row would write. Its
        // new values are held until the run's end, to be written row by row where it turns out otherwise.
        bool byRange = together && std::uint64_t(*high) - std::uint64_t(*low) + 1 == std::uint64_t(count);
        std::int64_t delta = 0;
        held.clear();
        const auto writeHeld = [&](std::size_t from, std::size_t to) -> std::optional<SpsColumnRun> {
            for (std::size_t m = 0; m < held.size() && m < to - from; ++m) {
                const db::SqlValue rowid(rowids[from + m]);
                update.bindAll({held[m], rowid});
                if (update.exec() != db::SQLITE_OK)
                    return fail(spsRenderedSql(updateSql, {held[m], rowid}),
                                update.errorText().isEmpty() ? db.m_errorText : update.errorText());
            }
            held.clear();
            return std::nullopt;
        };
        for (std::size_t k = 0; k < count; ++k) {
            const std::size_t i = first + k;
            const db::SqlValue rowid(rowids[i]);
            if (progress && i % kRowsPerLook == 0) {
                progress->setPos(int(std::min<std::size_t>(i, INT_MAX)));
                if (!progress->step() || progress->cancelled()) {
                    run = fail(QString(), spsWriteCancelledText(rowids.size()));
                    run.outcome.cancelled = true;
                    return run;
                }
            }
            const StoredRow& row = stored[k];
            if (marked.empty() || marked.back() != row.line) {
                if (std::find(marked.begin(), marked.end(), row.line) == marked.end()) {
                    SpsLinesWritten lines{mainDb, table, QStringLiteral("rowid = ?"), {{rowid}}, asking};
                    const platform::Result<db::spsOwner::LinesMarked> owned = markLines(db, lines);
                    if (!mainSide.failure().isEmpty()) return fail(QStringLiteral("BEGIN"), mainSide.failure());
                    if (!owned) return fail(QStringLiteral("BEGIN"), owned.message());
                    if (owned->kept) {
                        // The guard ends the transaction: nothing was written.
                        run.outcome.kept = true;
                        run.outcome.keptText = owned->keptText;
                        run.shown.clear();
                        run.numbers.clear();
                        return run;
                    }
                } else {
                    std::erase(marked, row.line);
                }
                marked.push_back(row.line);
            }
            // A whole number is handed on as the engine writes it, without the engine's own conversion.
            char16_t digits[24];
            QStringView value;
            if (row.integer) {
                char buffer[24];
                const std::to_chars_result r = std::to_chars(buffer, buffer + sizeof buffer, row.number);
                std::copy(buffer, r.ptr, digits);
                value = QStringView(digits, r.ptr - buffer);
            } else {
                value = row.text;
            }
            const platform::Result<SpsCellChange> changed = change(value);
            if (!changed) {
                if (const auto failed = writeHeld(first, k)) return *failed;
                return fail(updateSql, changed.message());
            }
            if (byRange) {
                const auto* number = std::get_if<std::int64_t>(&changed->value);
                // A stored number another tool wrote may lie anywhere in 64 bits: a difference that does
                // not fit is not one amount.
                std::int64_t difference = 0;
                if (row.integer && number && !__builtin_sub_overflow(*number, row.number, &difference) &&
                    (k == 0 || difference == delta)) {
                    delta = difference;
                    held.push_back(*number);
                } else {
                    // Not one amount over the run: the rows before go row by row, as this one does.
                    byRange = false;
                    if (const auto failed = writeHeld(first, k)) return *failed;
                }
            }
            if (!byRange) {
                update.bindAll({changed->value, rowid});
                if (update.exec() != db::SQLITE_OK)
                    return fail(spsRenderedSql(updateSql, {changed->value, rowid}),
                                update.errorText().isEmpty() ? db.m_errorText : update.errorText());
            }
            keepShown(run, i, *changed);
        }
        if (byRange) {
            rangeUpdate.bindAll({delta, *low, *high});
            if (rangeUpdate.exec() != db::SQLITE_OK) {
                const QString error =
                    rangeUpdate.errorText().isEmpty() ? db.m_errorText : rangeUpdate.errorText();
                // The statement's failure undid what it wrote; row by row, the row that fails is named. A
                // failure that ended the whole transaction is said as it is.
                const auto* api = db.Api();
                if (api && api->get_autocommit && db.m_db && api->get_autocommit(db.m_db) != 0)
                    return fail(spsRenderedSql(rangeSql, {delta, *low, *high}), error);
                if (const auto failed = writeHeld(first, count)) return *failed;
            }
        }
    }
    if (progress) progress->setPos(int(std::min<std::size_t>(rowids.size(), INT_MAX)));
    if (transaction.commit() != db::SQLITE_OK) return fail(QStringLiteral("COMMIT"), transaction.errorText());
    if (const QString error = mainSide.commit(); !error.isEmpty()) return fail(QStringLiteral("COMMIT"), error);
    return run;
}

} // namespace

SpsColumnRun ChangeSpsColumn(CSqliteDB& db, CSqliteDB& mainDb, const QString& table, const QString& column,
                             const std::vector<db::SqlValue>& rowids,
                             const std::function<platform::Result<SpsCellChange>(QStringView stored)>& change,
                             const db::spsOwner::AskReplace& askReplace, platform::Progress* progress,
                             const db::ListingMark& listedAt) {
    return changeColumn(db, mainDb, table, column, rowids, change, askReplace, progress, listedAt);
}

SpsColumnRun ChangeSpsColumn(CSqliteDB& db, CSqliteDB& mainDb, const QString& table, const QString& column,
                             std::span<const std::int64_t> rowids,
                             const std::function<platform::Result<SpsCellChange>(QStringView stored)>& change,
                             const db::spsOwner::AskReplace& askReplace, platform::Progress* progress,
                             const db::ListingMark& listedAt) {
    return changeColumn(db, mainDb, table, column, rowids, change, askReplace, progress, listedAt);
}

SpsWriteOutcome RunSpsRows(CSqliteDB& db, const QString& sql,
                           const std::vector<std::vector<db::SqlValue>>& rows, const SpsLinesWritten& lines,
                           platform::Progress* progress) {
    return RunSpsRows(
        db, sql, rows.size(), [&rows](std::size_t i, Statement& statement) { statement.bindAll(rows[i]); },
        lines, progress);
}

SpsWriteOutcome RunSpsRows(CSqliteDB& db, const QString& sql, std::size_t rowCount,
                           const std::function<void(std::size_t row, Statement& statement)>& bindRow,
                           const SpsLinesWritten& lines, platform::Progress* progress) {
    SpsWriteOutcome outcome;
    const auto fail = [&outcome](const QString& statement, const QString& error) {
        outcome.ok = false;
        outcome.statement = statement;
        outcome.error = error;
        outcome.changed.clear();
        return outcome;
    };
    Transaction transaction(db, Transaction::Begin::Immediate);
    if (!transaction.ok()) return fail(QStringLiteral("BEGIN"), transaction.errorText());
    MainSide mainSide(lines.mainDb, lines.askReplace);
    SpsLinesWritten asked{lines.mainDb, lines.table, lines.where, lines.keys, mainSide.asking()};
    const platform::Result<db::spsOwner::LinesMarked> owned = markLines(db, asked);
    if (!mainSide.failure().isEmpty()) return fail(QStringLiteral("BEGIN"), mainSide.failure());
    if (!owned) return fail(sql, owned.message());
    if (owned->kept) {
        // The guard ends the transaction: nothing was written.
        outcome.kept = true;
        outcome.keptText = owned->keptText;
        return outcome;
    }
    Statement statement(db, sql);
    if (!statement.ok()) return fail(sql, statement.errorText());
    outcome.changed.reserve(rowCount);
    if (progress) progress->setRange(0, int(std::min<std::size_t>(rowCount, INT_MAX)));
    for (std::size_t i = 0; i < rowCount; ++i) {
        if (progress && i % kRowsPerLook == 0) {
            progress->setPos(int(std::min<std::size_t>(i, INT_MAX)));
            if (!progress->step() || progress->cancelled()) {
                fail(QString(), spsWriteCancelledText(rowCount));
                outcome.cancelled = true;
                return outcome;
            }
        }
        bindRow(i, statement);
        if (statement.exec() != db::SQLITE_OK)
            return fail(statement.renderedSql(),
                        statement.errorText().isEmpty() ? db.m_errorText : statement.errorText());
        outcome.changed.push_back(db.Changes());
    }
    if (progress) progress->setPos(int(std::min<std::size_t>(rowCount, INT_MAX)));
    if (transaction.commit() != db::SQLITE_OK) return fail(QStringLiteral("COMMIT"), transaction.errorText());
    if (const QString error = mainSide.commit(); !error.isEmpty()) return fail(QStringLiteral("COMMIT"), error);
    return outcome;
}

db::SqlValue spsKeyValue(const QString& text) {
    bool ok = false;
    const qlonglong value = text.trimmed().toLongLong(&ok);
    if (ok) return std::int64_t(value);
    return text;
}

QString spsUpdateSql(const QString& table, const std::vector<std::pair<QString, db::SqlValue>>& columns) {
    if (columns.empty()) return QString();
    QStringList assignments;
    for (const auto& [column, value] : columns) {
        (void)value;
        assignments << QStringLiteral("%1 = ?").arg(column);
    }
    return QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?")
        .arg(table, assignments.join(QStringLiteral(", ")));
}

} // namespace sps
