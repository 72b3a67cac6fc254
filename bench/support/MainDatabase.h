// A fresh main database of the program's layout for a benchmark to fill.
#pragma once

#include "db/Schema.h"
#include "db/SqliteDB.h"

#include <QFile>
#include <QString>

#include <cstdio>
#include <cstdlib>

namespace benchsupport {

// Gives the open database db the built-in layout of a main database, with the indexes the opening makes. A layout that cannot be made ends
// the program.
inline void layOutMainDatabase(CSqliteDB& db) {
    QString message;
    if (schema::CheckSchema(db, schema::MainSchema(), message) != 1) {
        std::fprintf(stderr, "cannot lay out the database: %s\n", qPrintable(message));
        std::exit(1);
    }
    for (const char* statement : schema::MainExtraStatements())
        db.Execute(QString::fromLatin1(statement));
    schema::CreateMainIndexes(db);
}

// Replaces file with an empty main database of the built-in layout and opens it in db. A database that
// cannot be made ends the program.
inline void createMainDatabase(CSqliteDB& db, const QString& file) {
    QFile::remove(file);
    if (db.Open(file, QString()) != 0) {
        std::fprintf(stderr, "cannot create %s: %s\n", qPrintable(file), qPrintable(db.m_errorText));
        std::exit(1);
    }
    layOutMainDatabase(db);
}

} // namespace benchsupport
