/*
 * Stores upholes and the outcome of checking their layers. Insert and edit turn the editor's texts
 * into column values through one shared routine, and the column names, texts and values are
 * matched by position, so their order must stay the same. Setting one column on many upholes and
 * checking layers each run in a single transaction, begun before the first statement and committed
 * after the last; an early return leaves it uncommitted. These two set ok only once the commit has
 * succeeded.
 */
#include "wells/UpholeWrite.h"

#include "db/SqliteApi.h"
#include "platform/StrictNumbers.h"
#include "reference/StoredRow.h"
#include "wells/UpholeLayers.h"
#include "wells/WellsListing.h"

#include <unordered_map>

namespace wells {

namespace {

// The values to store; a coordinate that is not wholly a number is NULL and refusal says which (the
// editor refuses such a text before it closes, so this is the last guard).
std::vector<db::SqlValue> rowValues(const UpholeValues& v, int factor, QString* refusal = nullptr) {
    // The lambda copies the refusal pointer, not the text, so a message still reaches the caller's
    // string. UpholeEdits passes no pointer and learns of a bad coordinate only by its NULL.
    auto stored = [factor, refusal](const char* caption, const QString& text) {
        return StoredTypedMetres(QString::fromLatin1(caption), text, factor, false, refusal);
    };
    // The order must be that of UpholeColumns(): a swapped pair here would store one column's
    // value in another.
    return {
        v.name,   v.countryId, v.projectionId, stored("easting", v.easting), stored("northing", v.northing),
        v.comment};
}

const char* fieldSql(UpholeField field) {
    switch (field) {
    case UpholeField::Country:
        return "UPDATE upholes SET country_id = ? WHERE rowid = ?";
    case UpholeField::Year:
        return "UPDATE upholes SET year=? WHERE rowid=?";
    case UpholeField::Projection:
        return "UPDATE upholes SET projection_id = ? WHERE rowid = ?";
    case UpholeField::Comment:
        // Comment leaves the switch for the return below it, so the function ends in a statement
        // for any field. Each text takes the value first and the rowid second, the order in which
        // SetUpholesField binds them.
        break;
    }
    return "UPDATE upholes SET comment = ? WHERE rowid = ?";
}

} // namespace

WellWriteResult InsertUphole(CSqliteDB& db, const UpholeValues& values, int factor) {
    QString refusal;
    // Built in a statement of its own, so that refusal is already filled when it is handed to
    // InsertLocatedRow.
    const std::vector<db::SqlValue> row = rowValues(values, factor, &refusal);
    // Layers left by a deleted uphole keep their id from the new one.
    return InsertLocatedRow(db, QStringLiteral("upholes"), UpholeColumns(), row, refusal);
}

QStringList UpholeColumns() {
    return {QStringLiteral("uphole"),  QStringLiteral("country_id"), QStringLiteral("projection_id"),
            QStringLiteral("easting"), QStringLiteral("northing"),   QStringLiteral("comment")};
}

std::vector<db::ColumnEdit> UpholeEdits(const reference::StoredRow& stored, const UpholeValues& shown,
                                        const UpholeValues& given, int factor) {
    // Shown and given texts go through the same lambda, so they line up with each other and with
    // UpholeColumns().
    const auto texts = [](const UpholeValues& v) {
        return QStringList{v.name, v.countryId, v.projectionId, v.easting, v.northing, v.comment};
    };
    return LocatedRowEdits(stored, UpholeColumns(), texts(shown), texts(given), rowValues(given, factor), 4);
}

WellWriteResult UpdateUphole(CSqliteDB& db, const QString& rowid, const std::vector<db::ColumnEdit>& edits,
                             const db::ListingMark& readAt) {
    WellWriteResult result;
    // toLongLong gives 0 for a text that is not a number, so such a rowid addresses row 0 instead
    // of stopping here.
    result.edit = db::WriteRowEdit(db, QStringLiteral("upholes"), rowid.toLongLong(), edits, readAt);
    result.error = result.edit.message;
    result.ok = result.edit.ok();
    result.rowid = rowid.toLongLong();
    return result;
}

db::ListedRowsOutcome DeleteUphole(CSqliteDB& db, const db::ListedRow& uphole) {
    // Rowids are used again: layers left behind would belong to the next new uphole.
    return db::DeleteListedRows(db, QStringLiteral("upholes"), {uphole},
                                {QStringLiteral("DELETE FROM uphole_layers WHERE uphole_id=?1"),
                                 QStringLiteral("DELETE FROM upholes WHERE rowid=?1")});
}

WellWriteResult SetUpholesField(CSqliteDB& db, UpholeField field, const db::SqlValue& value,
                                const std::vector<std::int64_t>& rowids) {
    WellWriteResult result;
    Transaction t(db);
    if (!BeginWrite(t, db, result)) return result;
    // Prepared once and bound anew for each rowid. An empty list runs no update, still commits and
    // reports ok.
    Statement s(db, QString::fromLatin1(fieldSql(field)));
    for (const std::int64_t rowid : rowids) {
        s.bindAll({value, rowid});
        if (!RunWrite(s, result)) return result;
    }
    if (!CommitWrite(t, db, result)) return result;
    result.ok = true;
    return result;
}

bool ParseYear(const QString& text, std::int64_t& year) {
    const platform::Result<std::int64_t> value = platform::readInteger(text);
    // On failure year keeps the value the caller gave it.
    if (!value) return false;
    year = *value;
    return true;
}

LayersCheckResult CheckUpholeLayers(CSqliteDB& db, const std::vector<std::int64_t>& rowids) {
    LayersCheckResult result;
    struct Tally {
        int layers = 0;
        bool wrong = false;
    };
    std::unordered_map<std::int64_t, Tally> tallies;
    tallies.reserve(rowids.size());
    // Every rowid asked about gets a tally up front, which lets the pass below tell wanted layers
    // from the rest. A rowid given twice shares one tally but still receives two verdicts.
    for (const std::int64_t rowid : rowids)
        tallies.emplace(rowid, Tally{});

    WellWriteResult written;
    // Begun before the layers are read, so the counting and the updates that rest on it belong to
    // one transaction.
    Transaction t(db);
    if (!BeginWrite(t, db, written)) {
        result.error = written.error;
        return result;
    }
    // One pass over the layers: the table has no index on uphole_id, so a query per uphole would scan it
    // whole each time.
    Statement layers(db, QStringLiteral("SELECT uphole_id,dh,dt,v FROM uphole_layers"));
    // -1 is neither SQLITE_ROW nor SQLITE_DONE, so a statement that failed to prepare skips the
    // loop and ends in the error branch after it.
    int rc = layers.ok() ? layers.step() : -1;
    while (rc == db::SQLITE_ROW) {
        const auto found = tallies.find(layers.columnInt64(0));
        if (found != tallies.end()) {
            ++found->second.layers;
            // One bad layer marks the whole uphole and later good ones don't clear it; counting
            // goes on regardless. With three layers of which one has dt 0, the uphole gets 3 and
            // "wrong!".
            if (!UpholeLayerIsRight(layers.columnDouble(1), layers.columnDouble(2), layers.columnDouble(3)))
                found->second.wrong = true;
        }
        rc = layers.step();
    }
    if (rc != db::SQLITE_DONE) {
        result.error = WriteFailure(layers);
        return result;
    }

    Statement update(db, QStringLiteral("UPDATE upholes SET numoflayers=?, control=? WHERE rowid =?"));
    result.verdicts.reserve(rowids.size());
    // Walks rowids and not the map, whose order is unspecified, so that verdicts match the
    // caller's list by position.
    for (const std::int64_t rowid : rowids) {
        const Tally& tally = tallies[rowid];
        // An uphole without layers keeps the initial tally and is stored as 0 and "OK".
        LayersVerdict verdict{tally.layers, tally.wrong ? QStringLiteral("wrong!") : QStringLiteral("OK")};
        update.bindAll({std::int64_t(verdict.layers), verdict.control, rowid});
        if (!RunWrite(update, written)) {
            result.error = written.error;
            // Verdicts gathered so far describe updates that are not committed, so none are handed
            // back.
            result.verdicts.clear();
            return result;
        }
        // The move comes after the update, which still needs the control text.
        result.verdicts.push_back(std::move(verdict));
    }
    if (!CommitWrite(t, db, written)) {
        result.error = written.error;
        result.verdicts.clear();
        return result;
    }
    result.ok = true;
    return result;
}

} // namespace wells
