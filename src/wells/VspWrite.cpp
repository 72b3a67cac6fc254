#include "wells/VspWrite.h"

#include "db/ListedRow.h"
#include "db/Statement.h"
#include "platform/StrictNumbers.h"
#include "reference/StoredRow.h"

#include <vector>

namespace wells {

namespace {

// A whole number as an integer, an empty text as it was; a text that is not wholly an integer is NULL (the
// editor refuses it before it closes).
db::SqlValue whole(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return QString();
    const platform::Result<std::int64_t> value = platform::readInteger(trimmed);
    if (!value) return nullptr;
    return *value;
}

std::vector<db::SqlValue> rowValues(const VspValues& v) {
    return {v.name,        v.wellId,      v.countryId,     v.contractorId,      v.typeId,
            v.sourceId,    whole(v.year), whole(v.offset), whole(v.upperDepth), whole(v.lowerDepth),
            whole(v.step), v.comment};
}

} // namespace

bool IsWholeOrEmpty(const QString& text) {
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() || platform::readInteger(trimmed).ok();
}

WellWriteResult InsertVsp(CSqliteDB& db, const VspValues& values) {
    // Offset points and project links left by a deleted VSP keep their id from the new one.
    return InsertLocatedRow(db, QStringLiteral("avsp"), VspColumns(), rowValues(values), QString());
}

QStringList VspColumns() {
    return {QStringLiteral("vsp_name"),      QStringLiteral("well_id"),       QStringLiteral("country_id"),
            QStringLiteral("contractor_id"), QStringLiteral("type_id"),       QStringLiteral("source_id"),
            QStringLiteral("year"),          QStringLiteral("offset"),        QStringLiteral("upperdepth"),
            QStringLiteral("lowerdepth"),    QStringLiteral("depthinterval"), QStringLiteral("comment")};
}

std::vector<db::ColumnEdit> VspEdits(const reference::StoredRow& stored, const VspValues& shown,
                                     const VspValues& given) {
    const QStringList columns = VspColumns();
    const QString VspValues::*const fields[] = {
        &VspValues::name,       &VspValues::wellId,     &VspValues::countryId, &VspValues::contractorId,
        &VspValues::typeId,     &VspValues::sourceId,   &VspValues::year,      &VspValues::offset,
        &VspValues::upperDepth, &VspValues::lowerDepth, &VspValues::step,      &VspValues::comment};
    const std::vector<db::SqlValue> typed = rowValues(given);
    std::vector<db::ColumnEdit> edits;
    for (int c = 0; c < int(columns.size()); ++c) {
        const db::SqlValue& before = stored.values[std::size_t(c)];
        // An id is stored as the integer it names.
        db::SqlValue value = c >= 1 && c <= 5 ? reference::IdValue(given.*fields[c]) : typed[std::size_t(c)];
        // A number field that is not wholly an integer keeps the stored value.
        if (c >= 6 && c <= 10 && std::holds_alternative<std::nullptr_t>(value)) value = before;
        edits.push_back(
            {columns[c], before, reference::EditedValue(shown.*fields[c], given.*fields[c], before, value)});
    }
    return edits;
}

WellWriteResult UpdateVsp(CSqliteDB& db, const QString& rowid, const std::vector<db::ColumnEdit>& edits,
                          const db::ListingMark& readAt) {
    WellWriteResult result;
    result.edit = db::WriteRowEdit(db, QStringLiteral("avsp"), rowid.toLongLong(), edits, readAt);
    result.error = result.edit.message;
    result.ok = result.edit.ok();
    result.rowid = rowid.toLongLong();
    return result;
}

db::ListedRowsOutcome DeleteVsp(CSqliteDB& db, const db::ListedRow& vsp) {
    // Rowids are used again: links and points left behind would belong to the next new VSP.
    return db::DeleteListedRows(db, QStringLiteral("avsp"), {vsp},
                                {QStringLiteral("DELETE FROM ppLinkVSP WHERE avsp_id=?1"),
                                 QStringLiteral("DELETE FROM vspcoords WHERE vsp_id=?1"),
                                 QStringLiteral("DELETE FROM avsp WHERE rowid=?1")});
}

} // namespace wells
