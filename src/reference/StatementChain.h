#pragma once

#include "db/Statement.h"

#include <QString>
#include <QStringList>

#include <vector>

class CSqliteDB;

namespace reference {

// What a chain of statements did: on failure the statement that failed and the engine's text.
struct ChainResult {
    bool ok = false;
    QString failedSql;
    QString errorText;
};

// Runs the statements one after the other, each with the same bound values, inside one transaction:
// a failure rolls back every statement before it.
ChainResult RunStatementChain(CSqliteDB& db, const QStringList& statements,
                              const std::vector<db::SqlValue>& values);

// The statements that clear every column referring to a row of table (db::ReferencesTo), each binding
// the row's id once: "UPDATE <table> SET <column>='' WHERE <column>=?".
QStringList ClearReferencesSql(const QString& table);

} // namespace reference
