#include "db/AppliedFixes.h"

#include "db/SqliteDB.h"

#include <vector>

namespace db::appliedFixes {

namespace {

QString failed(const Statement& statement) {
    return QStringLiteral("%1\n%2").arg(statement.renderedSql(), statement.errorText());
}

// The table of records as every file gets it; schema is "" for the connection's main file.
QString createTable(const QString& schema) {
    return QStringLiteral("CREATE TABLE IF NOT EXISTS %1applied_fixes ( 'fix' TEXT, 'id' INT, 'data' TEXT)")
        .arg(schema.isEmpty() ? QString() : quoteIdentifier(schema) + QLatin1Char('.'));
}

// Copies the records of from that the condition carried selects into to, each with the id that the
// expression id gives it, after dropping the records of to that they replace. Both are SQL with %1 for the
// id column of the record read and their own bound values.
QString carry(CSqliteDB& db, const QString& from, const QString& to, const QString& id,
              const std::vector<SqlValue>& idValues, const QString& carried,
              const std::vector<SqlValue>& carriedValues) {
    const QString source = quoteIdentifier(from) + QStringLiteral(".applied_fixes");
    const QString target = quoteIdentifier(to) + QStringLiteral(".applied_fixes");
    const auto on = [](QString sql, const char* column) {
        return sql.replace(QLatin1String("%1"), QLatin1String(column));
    };
    // A file no fix was recorded in has no table of records, and the target gets none for it.
    {
        Statement table(db, QStringLiteral("SELECT EXISTS (SELECT 1 FROM %1.sqlite_master WHERE type = "
                                           "'table' AND name = 'applied_fixes')")
                                .arg(quoteIdentifier(from)));
        const int rc = table.ok() ? table.step() : SQLITE_MISUSE;
        if (rc != SQLITE_ROW) return failed(table);
        if (table.columnInt64(0) == 0) return QString();
    }
    {
        Statement any(
            db, QStringLiteral("SELECT EXISTS (SELECT 1 FROM %1 WHERE %2)").arg(source, on(carried, "id")));
        if (any.ok()) any.bindAll(carriedValues);
        const int rc = any.ok() ? any.step() : SQLITE_MISUSE;
        if (rc != SQLITE_ROW) return failed(any);
        if (any.columnInt64(0) == 0) return QString();
    }
    {
        Statement create(db, createTable(to));
        if (!create.ok() || create.exec() != 0) return failed(create);
    }
    std::vector<SqlValue> values = carriedValues;
    values.insert(values.end(), idValues.begin(), idValues.end());
    {
        Statement drop(db, QStringLiteral("DELETE FROM %1 WHERE EXISTS (SELECT 1 FROM %2 AS f WHERE %3 AND "
                                          "f.fix = applied_fixes.fix AND %4 = applied_fixes.id)")
                               .arg(target, source, on(carried, "f.id"), on(id, "f.id")));
        if (drop.ok()) drop.bindAll(values);
        if (!drop.ok() || drop.exec() != 0) return failed(drop);
    }
    // The id expression comes before the condition in the text, so its values go first here.
    std::vector<SqlValue> inserted = idValues;
    inserted.insert(inserted.end(), carriedValues.begin(), carriedValues.end());
    Statement insert(db,
                     QStringLiteral("INSERT INTO %1 (fix, id, data) SELECT fix, %3, data FROM %2 WHERE %4 "
                                    "ORDER BY rowid")
                         .arg(target, source, on(id, "id"), on(carried, "id")));
    if (insert.ok()) insert.bindAll(inserted);
    if (!insert.ok() || insert.exec() != 0) return failed(insert);
    return QString();
}

} // namespace

platform::Result<std::optional<QString>> Recorded(CSqliteDB& db, const QString& fix, std::int64_t id) {
    using R = platform::Result<std::optional<QString>>;
    // A file no fix was recorded in has no table of records.
    {
        Statement table(db, QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND "
                                           "name = 'applied_fixes'"));
        const int rc = table.ok() ? table.step() : SQLITE_MISUSE;
        if (rc != SQLITE_ROW) return R::failure(failed(table));
        if (table.columnInt64(0) == 0) return std::optional<QString>();
    }
    Statement read(db,
                   QStringLiteral("SELECT data FROM applied_fixes WHERE fix = ? AND id = ? ORDER BY rowid "
                                  "DESC LIMIT 1"));
    if (read.ok()) read.bindAll({fix, id});
    const int rc = read.ok() ? read.step() : SQLITE_MISUSE;
    if (rc == SQLITE_DONE) return std::optional<QString>();
    if (rc != SQLITE_ROW) return R::failure(failed(read));
    const QString data = read.columnText(0);
    return std::optional<QString>(data.isNull() ? QString(QLatin1String("")) : data);
}

QString Record(CSqliteDB& db, const QString& fix, std::int64_t id, const QString& data) {
    {
        Statement create(db, createTable(QString()));
        if (!create.ok() || create.exec() != 0) return failed(create);
    }
    {
        Statement drop(db, QStringLiteral("DELETE FROM applied_fixes WHERE fix = ? AND id = ?"));
        if (drop.ok()) drop.bindAll({fix, id});
        if (!drop.ok() || drop.exec() != 0) return failed(drop);
    }
    Statement insert(db, QStringLiteral("INSERT INTO applied_fixes (fix, id, data) VALUES (?, ?, ?)"));
    if (insert.ok()) insert.bindAll({fix, id, data});
    if (!insert.ok() || insert.exec() != 0) return failed(insert);
    return QString();
}

QString CarryIntoUnited(CSqliteDB& db, const QString& from, const QString& to, std::int64_t first) {
    // Every record of the block file; its whole-file record becomes the record of its block.
    return carry(db, from, to, QStringLiteral("CASE WHEN %1 = 0 THEN ? ELSE %1 END"), {SqlValue(-first)},
                 QStringLiteral("1"), {});
}

QString CarryIntoBlock(CSqliteDB& db, const QString& from, const QString& to, std::int64_t first,
                       std::int64_t last) {
    // The records of the block's keys, and the record of the block or of the whole united file as the
    // block file's whole-file record.
    return carry(db, from, to, QStringLiteral("CASE WHEN %1 > 0 THEN %1 ELSE 0 END"), {},
                 QStringLiteral("(%1 BETWEEN ? AND ? OR %1 = ? OR %1 = 0)"),
                 {SqlValue(first), SqlValue(last), SqlValue(-first)});
}

} // namespace db::appliedFixes
