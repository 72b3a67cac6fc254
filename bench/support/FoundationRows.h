// The foundation rows the storage benchmarks measure against: 16 columns shaped like an SPS point record
// (mostly integers, columns 5 and 9 the text "G1"), inserted through the raw SQLite calls.
#pragma once

#include "db/SqliteApi.h"
#include "db/SqliteDB.h"
#include "db/Statement.h"

#include <QString>

#include <cstdint>

namespace benchsupport {

constexpr int kFoundationColumns = 16;

inline bool foundationTextColumn(int c) {
    return c == 5 || c == 9;
}

inline QString foundationCreateSql(const QString& table) {
    QString sql = QStringLiteral("CREATE TABLE %1 (").arg(table);
    for (int c = 0; c < kFoundationColumns; ++c)
        sql += QStringLiteral("%1c%2 %3")
                   .arg(c ? QStringLiteral(", ") : QString())
                   .arg(c)
                   .arg(foundationTextColumn(c) ? QStringLiteral("TEXT") : QStringLiteral("INT"));
    return sql + QLatin1Char(')');
}

inline QString foundationInsertSql(const QString& table) {
    QString sql = QStringLiteral("INSERT INTO %1 VALUES (").arg(table);
    for (int c = 0; c < kFoundationColumns; ++c)
        sql += c ? QStringLiteral(", ?") : QStringLiteral("?");
    return sql + QLatin1Char(')');
}

// Row r's value in column c of an integer column.
inline std::int64_t foundationValue(int r, int c) {
    return std::int64_t(r) * 100 + c * 7919;
}

// Binds row r's values to st, an INSERT of foundationInsertSql().
inline void foundationBind(Statement& st, int r) {
    static const QString code = QStringLiteral("G1");
    for (int c = 0; c < kFoundationColumns; ++c) {
        if (foundationTextColumn(c))
            st.bind(c + 1, code);
        else
            st.bind(c + 1, foundationValue(r, c));
    }
}

// Inserts rows foundation rows into table through the raw calls: one prepared statement, every value
// bound, one transaction.
inline void foundationRawInsert(CSqliteDB& db, const QString& table, int rows) {
    static const QString code = QStringLiteral("G1");
    const db::SqliteApi* api = db.Api();
    const QString sql = foundationInsertSql(table);
    db.Execute(QStringLiteral("BEGIN"));
    sqlite3_stmt* stmt = nullptr;
    api->prepare16_v2(db.m_db, sql.utf16(), -1, &stmt, nullptr);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < kFoundationColumns; ++c) {
            if (foundationTextColumn(c))
                api->bind_text16(stmt, c + 1, code.utf16(), int(code.size() * 2), db::SQLITE_TRANSIENT);
            else
                api->bind_int64(stmt, c + 1, foundationValue(r, c));
        }
        api->step(stmt);
        api->reset(stmt);
    }
    api->finalize(stmt);
    db.Execute(QStringLiteral("COMMIT"));
}

} // namespace benchsupport
