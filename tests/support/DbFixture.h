#pragma once

#include "db/Schema.h"
#include "db/SqliteDB.h"
#include "db/Statement.h"

#include <gtest/gtest.h>

#include <memory>

namespace support {

// Creates (or opens) a database file with the whole main layout and returns its open connection.
inline std::unique_ptr<CSqliteDB> createMainDatabase(const QString& path, const QString& key = QString(),
                                                     const QString& library = QString()) {
    auto db = library.isEmpty() ? std::make_unique<CSqliteDB>() : std::make_unique<CSqliteDB>(library);
    if (db->Open(path, key) != 0) {
        ADD_FAILURE() << "cannot open " << path.toStdString() << ": " << db->m_errorText.toStdString();
        return db;
    }
    QString message;
    if (schema::CheckSchema(*db, schema::MainSchema(), message) != 1)
        ADD_FAILURE() << "cannot lay out " << path.toStdString() << ": " << message.toStdString();
    return db;
}

// Opens path as another copy of the program does, from a process of its own: what this connection commits
// is another program's write, never the program's own.
inline std::unique_ptr<CSqliteDB> openAsAnotherProgram(const QString& path, const QString& key = QString(),
                                                       const QString& library = QString()) {
    auto db = library.isEmpty() ? std::make_unique<CSqliteDB>() : std::make_unique<CSqliteDB>(library);
    db->m_countsOwnCommits = false;
    if (db->Open(path, key) != 0)
        ADD_FAILURE() << "cannot open " << path.toStdString() << ": " << db->m_errorText.toStdString();
    return db;
}

// Creates a main database file that has written SPS files as identity (the identity a main database makes at
// its first SPS write): another main database lying in a folder, whose marked lines are not the working
// one's.
inline void createMainDatabaseOf(const QString& path, const QString& identity,
                                 const QString& library = QString()) {
    auto db = createMainDatabase(path, QString(), library);
    if (ExecuteBound(*db, QStringLiteral("CREATE TABLE IF NOT EXISTS sps_identity ('identity' TEXT)"), {}) !=
            0 ||
        ExecuteBound(*db, QStringLiteral("INSERT INTO sps_identity (identity) VALUES (?)"), {identity}) != 0)
        ADD_FAILURE() << path.toStdString() << ": " << db->m_errorText.toStdString();
}

// Creates an SPS database file with its four tables.
inline std::unique_ptr<CSqliteDB> createSpsDatabase(const QString& path, const QString& library = QString()) {
    auto db = library.isEmpty() ? std::make_unique<CSqliteDB>() : std::make_unique<CSqliteDB>(library);
    if (db->Open(path, QString()) != 0) {
        ADD_FAILURE() << "cannot open " << path.toStdString() << ": " << db->m_errorText.toStdString();
        return db;
    }
    QString message;
    if (schema::CheckSchema(*db, schema::SpsSchema(), message) != 1)
        ADD_FAILURE() << "cannot lay out " << path.toStdString() << ": " << message.toStdString();
    return db;
}

// Runs SQL that must succeed.
inline void execOrFail(CSqliteDB& db, const QString& sql) {
    if (db.Execute(sql) != 0) ADD_FAILURE() << sql.toStdString() << ": " << db.m_errorText.toStdString();
}

// Inserts one row with bound values into a table of the built-in layout.
inline long long insertRow(CSqliteDB& db, const QString& sql, std::initializer_list<db::SqlValue> values) {
    if (ExecuteBound(db, sql, values) != 0) {
        ADD_FAILURE() << sql.toStdString() << ": " << db.m_errorText.toStdString();
        return 0;
    }
    return db.LastInsertRowid();
}

} // namespace support
