/*
 * Checks the table and column names of a picker against the open database, runs its query and
 * renders the statement for messages. Names cannot be bound as parameters, so QueryPicker has them
 * checked before it prepares the SQL, while values are only bound. Errors come back as text, and
 * an empty text means success.
 */
#include "controls/PickerSql.h"

#include "db/Schema.h"
#include "db/SqliteDB.h"
#include "db/SqliteDBRecordSet.h"

#include <QRegularExpression>

namespace controls {

bool IsPlainName(const QString& name) {
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return plain.match(name).hasMatch();
}

QString CheckTableColumns(CSqliteDB& db, const QString& table, const QStringList& columns) {
    if (!db.IsOpen()) return QStringLiteral("Database not connected");
    if (!IsPlainName(table) || !schema::hasTable(db, table))
        return QStringLiteral("no such table: %1").arg(table);
    for (const QString& column : columns) {
        // Accepted in any letter case without a look at the schema, since a table need not declare
        // it.
        if (column.compare(QLatin1String("rowid"), Qt::CaseInsensitive) == 0) continue;
        if (!IsPlainName(column) || !schema::hasColumn(db, table, column))
            return QStringLiteral("no such column: %1").arg(column);
    }
    return QString();
}

QString QueryPicker(CSqliteDB& db, CSqliteDBRecordSet& set, const QString& sql, const QString& table,
                    const QStringList& columns, const std::vector<db::SqlValue>& values) {
    // Cleared before the checks, so a refused name leaves no rows of an earlier query.
    set.Clear();
    const QString refused = CheckTableColumns(db, table, columns);
    if (!refused.isEmpty()) return refused;
    Statement statement(db, sql);
    statement.bindAll(values);
    if (set.Query(statement) != CSqliteDBRecordSet::SRS_OK) return set.m_errorText;
    return QString();
}

// For display only. With the value 5, "a=? AND b='?'" becomes "a=5 AND b='?'": a quoted mark is
// plain text. A doubled quote flips inQuote twice and so leaves it right, and marks beyond the
// last value stay.
QString ReadableSql(const QString& sql, const std::vector<db::SqlValue>& values) {
    QString out;
    size_t next = 0;
    bool inQuote = false;
    for (const QChar c : sql) {
        if (c == QLatin1Char('\'')) inQuote = !inQuote;
        if (c == QLatin1Char('?') && !inQuote && next < values.size()) {
            out += db::literal(values[next++]);
            continue;
        }
        out += c;
    }
    return out;
}

} // namespace controls
