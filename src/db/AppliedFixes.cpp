#include "db/AppliedFixes.h"

#include "db/SqliteDB.h"

namespace db::appliedFixes {

namespace {

QString failed(const Statement& statement) {
    return QStringLiteral("%1\n%2").arg(statement.renderedSql(), statement.errorText());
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
        Statement create(db,
                         QStringLiteral("CREATE TABLE IF NOT EXISTS applied_fixes ( 'fix' TEXT, 'id' INT, "
                                        "'data' TEXT)"));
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

} // namespace db::appliedFixes
