/*
 * Carries a row from the database to an editor and back. ReadStoredRow fetches the columns, text
 * turns a value into what a box shows, and EditedValue and IdValue turn the boxes into values to
 * write.
 */
#include "reference/StoredRow.h"

#include "db/EditedRow.h"
#include "db/ListedRow.h"
#include "db/RowEdit.h"

namespace reference {

QString StoredRow::text(int column) const {
    // values stays empty unless the row was found, so a row that is gone shows empty boxes.
    if (column < 0 || column >= int(values.size())) return QString();
    const db::SqlValue& v = values[std::size_t(column)];
    // A real in full, that the box shows every digit stored; the other kinds as the engine writes them.
    if (const auto* d = std::get_if<double>(&v)) return QString::number(*d, 'g', 17);
    return db::StoredText(v);
}

StoredRow ReadStoredRow(CSqliteDB& db, const QString& table, std::int64_t rowid, const QStringList& columns) {
    StoredRow row;
    db::EditedRow edited;
    const db::EditedRow::Read read = edited.read(db, table, rowid, columns);
    row.readAt = edited.readAt();
    // Found ends with read and found set, Gone with read alone, and Failed with neither but with
    // the error text.
    switch (read) {
    case db::EditedRow::Read::Found:
        row.found = true;
        row.values = edited.values();
        break;
    case db::EditedRow::Read::Gone:
        break;
    case db::EditedRow::Read::Failed:
        row.error = edited.errorText();
        return row;
    }
    row.read = true;
    return row;
}

QString NotReadMessage(const StoredRow& stored, const QString& what) {
    return stored.read ? db::DeletedByAnotherUserMessage(what) : stored.error;
}

QString NotReadMessage(CSqliteDB& db, const db::ListingMark& listedAt, const StoredRow& stored,
                       const QString& what) {
    return stored.read ? db::DeletedSinceListingMessage(db, listedAt, what) : stored.error;
}

db::SqlValue EditedValue(const QString& shown, const QString& now, const db::SqlValue& stored,
                         const db::SqlValue& given) {
    // Texts are compared, not values: a 5 shown as "5" and retyped as "5.0" counts as changed and
    // gives given.
    return now == shown ? stored : given;
}

db::SqlValue IdValue(const QString& text) {
    // "12" becomes the integer 12; an empty text stays an empty text, the same form
    // ClearReferencesSql leaves behind.
    bool ok = false;
    const qlonglong id = text.toLongLong(&ok);
    if (ok) return std::int64_t(id);
    return text;
}

QString NotWrittenMessage(const QString& engineText, const QStringList& given) {
    return QStringLiteral("%1\n\nNothing was written; the list shows what the database holds. The values "
                          "you gave: %2")
        .arg(engineText, given.join(QStringLiteral(", ")));
}

} // namespace reference
