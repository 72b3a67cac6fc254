/*
 * Gives the line tests their common ground: reference rows with fixed keys, helpers that turn
 * query results and files into comparable values, and a fixture that runs a test on either SQLite
 * library. LinesDbTest creates a database in a temporary directory, seeds it, and offers inserts
 * whose returned row id serves as the line id for coordinates. The helpers report failures to the
 * running test themselves, so callers can compare results directly.
 */
#pragma once

#include "db/SqliteDB.h"
#include "db/SqliteDBRecordSet.h"
#include "db/Statement.h"
#include "support/DbFixture.h"
#include "support/Printers.h"
#include "support/TempDir.h"

#include <QFile>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

namespace linestest {

// Reference rows every import test starts from: Hungary with EOV (1) and HD72 (2), Austria without
// projection, clients MOL (1) and Other (2), and the 2D project Pannon (1) in Hungary for MOL on EOV.
inline void seedReferences(CSqliteDB& db) {
    // The keys are written out instead of left to the database, because tests refer to these rows
    // by literal ids such as "1" for Hungary or EOV.
    support::execOrFail(db, QStringLiteral("INSERT INTO countries (xid,country,country_code) VALUES "
                                           "(1,'Hungary','HU'),(2,'Austria','AT')"));
    support::execOrFail(db, QStringLiteral("INSERT INTO projections (xid,country_id,projection) VALUES "
                                           "(1,1,'EOV'),(2,1,'HD72')"));
    support::execOrFail(db,
                        QStringLiteral("INSERT INTO clients (xid,client,shortname,clienttype_id,country_id) "
                                       "VALUES (1,'MOL','MOL',1,1),(2,'Other','OT',1,1)"));
    support::execOrFail(db, QStringLiteral("INSERT INTO projects (xid,project,projectnumber1,projectnumber2,"
                                           "country_id,client_id,projection_id) VALUES "
                                           "(1,'Pannon','2D',2019001,1,1,1)"));
}

// The rows of a query, one a line, cells joined by '|'.
// The bytes of a file, empty when it cannot be read.
inline QByteArray fileBytes(const QString& path) {
    QFile file(path);
    // A file that cannot be opened gives the same empty result as an empty file and does not fail
    // the test; readAll is the variant that does.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline QString dump(CSqliteDB& db, const QString& sql) {
    CSqliteDBRecordSet set;
    if (set.Query(sql, db) != CSqliteDBRecordSet::SRS_OK) {
        // The empty text returned after an error looks like a query without rows, so the failure
        // is recorded here.
        ADD_FAILURE() << sql.toStdString() << ": " << set.m_errorText.toStdString();
        return QString();
    }
    QStringList rows;
    for (int r = 0; r < set.GetRowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < set.columnCount(); ++c)
            cells.append(set.cell(r, c).toString());
        rows.append(cells.join(QLatin1Char('|')));
    }
    return rows.join(QLatin1Char('\n'));
}

inline QByteArray readAll(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read " << path.toStdString();
        return QByteArray();
    }
    return f.readAll();
}

// The return type has to be void for the ASSERT macros. A failed one leaves this function only,
// and the calling test goes on.
inline void writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size());
}

inline QString goldenPath(const char* name) {
    // The macro must expand to a string literal, since it is joined with "/" at compile time.
    return QStringLiteral(ZELMOR_LINES_TEST_DATA "/") + QLatin1String(name);
}

// Being inline, these constants have one address across the program, which the pointer comparison
// in INSTANTIATE_ON_BOTH_LIBRARIES relies on.
inline constexpr const char* kCipher = "libsqlcipher.so.0";
inline constexpr const char* kPlain = "libsqlite3.so.0";

// A main database file with the built-in layout and the reference rows, on the library of the test's
// parameter.
class LinesDbTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        m_db = support::createMainDatabase(m_dir.file(QStringLiteral("main.db")), QString(),
                                           QString::fromLatin1(GetParam()));
        ASSERT_TRUE(m_db->IsOpen());
        seedReferences(*m_db);
    }
    CSqliteDB& db() { return *m_db; }
    long long insertLine(const QString& name, const db::SqlValue& projectId, int countryId, int clientId,
                         int projectionId) {
        return support::insertRow(
            *m_db,
            QStringLiteral("INSERT INTO lines (line,project_id,country_id,client_id,"
                           "projection_id) VALUES (?,?,?,?,?)"),
            {name, projectId, std::int64_t(countryId), std::int64_t(clientId), std::int64_t(projectionId)});
    }
    // Each array holds the CDP number, the easting and the northing, in that order, and they go to
    // the table as integers.
    void insertCoords(long long lineId, std::initializer_list<std::array<long long, 3>> rows) {
        for (const auto& r : rows)
            support::insertRow(
                *m_db,
                QStringLiteral("INSERT INTO cdpcoords (line_id,cdpnumber,easting,northing) "
                               "VALUES (?,?,?,?)"),
                {std::int64_t(lineId), std::int64_t(r[0]), std::int64_t(r[1]), std::int64_t(r[2])});
    }

    // Declared before m_db so that it is destroyed after it: the database is closed before its
    // directory goes.
    support::TempDir m_dir;
    std::unique_ptr<CSqliteDB> m_db;
};

// The names are spelled out because a parameterised test name may not contain the dots of a
// library file name. The suite's parameter type must be const char*.
#define INSTANTIATE_ON_BOTH_LIBRARIES(Suite)                                                                 \
    INSTANTIATE_TEST_SUITE_P(Libraries, Suite, ::testing::Values(linestest::kCipher, linestest::kPlain),     \
                             [](const ::testing::TestParamInfo<const char*>& info) {                         \
                                 return std::string(info.param == linestest::kCipher ? "sqlcipher"           \
                                                                                     : "sqlite3");           \
                             })

} // namespace linestest
