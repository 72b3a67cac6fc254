#include "reference/StoredRow.h"

#include "db/SqliteApi.h"
#include "db/SqliteDB.h"

namespace reference {

QString StoredRow::text(int column) const {
    if (column < 0 || column >= int(values.size())) return QString();
    const db::SqlValue& v = values[std::size_t(column)];
    if (const auto* s = std::get_if<QString>(&v)) return *s;
    if (const auto* i = std::get_if<std::int64_t>(&v)) return QString::number(*i);
    if (const auto* d = std::get_if<double>(&v)) return QString::number(*d, 'g', 17);
    return QString();
}

StoredRow ReadStoredRow(CSqliteDB& db, const QString& table, std::int64_t rowid, const QStringList& columns) {
    StoredRow row;
    QStringList quoted;
    for (const QString& column : columns)
        quoted << db::quoteIdentifier(column);
    const QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE rowid=?")
                            .arg(quoted.join(QStringLiteral(", ")), db::quoteIdentifier(table));
    Statement read(db, sql);
    if (!read.ok()) {
        row.error = QStringLiteral("%1\n%2").arg(sql, read.errorText());
        return row;
    }
    read.bindAll({rowid});
    const int rc = read.step();
    if (rc == db::SQLITE_DONE) {
        row.read = true;
        return row;
    }
    if (rc != db::SQLITE_ROW) {
        row.error = QStringLiteral("%1\n%2").arg(db::StatementWithValues(sql, {rowid}), read.errorText());
        return row;
    }
    for (int c = 0; c < int(columns.size()); ++c) {
        switch (read.columnType(c)) {
        case db::SQLITE_INTEGER:
            row.values.emplace_back(read.columnInt64(c));
            break;
        case db::SQLITE_FLOAT:
            row.values.emplace_back(read.columnDouble(c));
            break;
        case db::SQLITE_NULL:
            row.values.emplace_back(nullptr);
            break;
        default:
            row.values.emplace_back(read.columnText(c));
        }
    }
    row.read = true;
    row.found = true;
    return row;
}

db::SqlValue EditedValue(const QString& shown, const QString& now, const db::SqlValue& stored,
                         const db::SqlValue& given) {
    return now == shown ? stored : given;
}

db::SqlValue IdValue(const QString& text) {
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
