#pragma once

#include "db/SqliteDB.h"
#include "db/SqliteDBRecordSet.h"

#include <QString>

#include <span>

// The built-in layout of the database files: 36 tables of the main database and 4 of every SPS database.
struct SchemaColumn {
    const char* name;
    const char* type;
};

struct SchemaTable {
    const char* name;
    const SchemaColumn* columns;
    int count;

    QString tableName() const { return QString::fromLatin1(name); }
    QString columnName(int k) const { return QString::fromLatin1(columns[k].name); }
};

namespace schema {

// In check order.
std::span<const SchemaTable> MainSchema();
std::span<const SchemaTable> SpsSchema();
const SchemaTable* findMainTable(QStringView name);
const SchemaTable* findSpsTable(QStringView name);

// Run after the main layout is checked, in this order.
std::span<const char* const> MainExtraStatements();
// The indexes that keep look-ups from growing with the file: one on every column that holds ids of another
// table's rows (db::ReferenceIndexStatements), and one on the names lines and acquired lines are looked up
// by (with the country and client an import compares under). Run after MainExtraStatements.
QStringList MainIndexStatements();
// Creates the indexes of MainIndexStatements that the file lacks, in one transaction. A file this
// connection cannot write (read-only, or another program holds its write lock) keeps opening without
// them: every query gives the same answers, only slower, and a later opening makes them.
void CreateMainIndexes(CSqliteDB& db);
// Run after the SPS layout of a 2D or a 3D SPS file is checked.
std::span<const char* const> Sps2DIndexStatements();
std::span<const char* const> Sps3DIndexStatements();

// The listing CheckTable reads: column 2 is the table name, column 5 its CREATE text.
inline constexpr const char* kMasterListing = "SELECT rowid,* FROM sqlite_master WHERE type = 'table'";

// "CREATE TABLE IF NOT EXISTS name ( 'a' TYPE, 'b' TYPE)".
QString CreateStatement(const SchemaTable& table);

enum class TableState { Match, Missing, ColumnCount, FieldMismatch };

struct TableComparison {
    TableState state = TableState::Match;
    QString message; // for ColumnCount and FieldMismatch
};

// Compares one descriptor with the stored CREATE text found in the listing; reads nothing else.
TableComparison CompareTable(const CSqliteDBRecordSet& listing, const SchemaTable& table);

// Checks one table: a missing table is created; 1 when it matches or was created, otherwise 0 with the
// message to show in message.
int CheckTable(CSqliteDB& db, const CSqliteDBRecordSet& listing, const SchemaTable& table, QString& message);

// Checks a whole layout. Every existing table is compared first, without writing; only when all of them
// match are the missing ones created, in one transaction. A file that does not match is left untouched.
// 1 on success, 0 with the message to show.
int CheckSchema(CSqliteDB& db, std::span<const SchemaTable> tables, QString& message);

// Whether a table, or a column of a table, exists in the open database (for names that arrive as text).
bool hasTable(CSqliteDB& db, const QString& table);
bool hasColumn(CSqliteDB& db, const QString& table, const QString& column);

} // namespace schema
