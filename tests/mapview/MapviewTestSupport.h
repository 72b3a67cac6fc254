/*
 * Gives tests a fresh main database file with the built-in tables, and lets a suite built on it
 * run once for each of two SQLite libraries. The library's file name is the test parameter: SetUp
 * opens the database through it, and the macro at the end supplies both names. The helpers insert
 * rows under ids the caller picks, so a test can refer to them without reading them back.
 */
#pragma once

#include "db/Schema.h"
#include "db/SqliteDB.h"
#include "db/Statement.h"
#include "mapview/MapRecords.h"
#include "support/DbFixture.h"
#include "support/Printers.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace mapviewtest {

inline constexpr const char* kCipher = "libsqlcipher.so.0";
inline constexpr const char* kPlain = "libsqlite3.so.0";

// googletest accepts only letters, digits and underscores in these names, so the file name with
// its dots cannot serve. Any other library would be called sqlite3 too, and two equal names are
// refused.
inline std::string libraryName(const ::testing::TestParamInfo<const char*>& info) {
    return QString::fromLatin1(info.param).startsWith(QLatin1String("libsqlcipher")) ? "sqlcipher"
                                                                                     : "sqlite3";
}

struct Cdp {
    int cdp;
    int easting;
    int northing;
};

// A main database file with the built-in layout and its indexes, run once on each SQLite build.
class MainDatabase : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        m_db = support::createMainDatabase(m_dir.file(QStringLiteral("main.db")), QString(),
                                           QString::fromLatin1(GetParam()));
        ASSERT_TRUE(m_db->IsOpen());
        for (const char* sql : schema::MainExtraStatements())
            support::execOrFail(*m_db, QString::fromLatin1(sql));
    }

    mapview::RowId addProject(mapview::RowId rowid, const QString& name, int number) {
        return support::insertRow(
            *m_db,
            QStringLiteral("INSERT INTO projects (xid, project, projectnumber1, projectnumber2) "
                           "VALUES (?, ?, '2D', ?)"),
            {std::int64_t(rowid), name, std::int64_t(number)});
    }

    mapview::RowId addLine(mapview::RowId rowid, const QString& name, mapview::RowId projectId,
                           int processingType = 1) {
        return support::insertRow(
            *m_db,
            QStringLiteral(
                "INSERT INTO lines (xid, line, project_id, processingtype_id) VALUES (?, ?, ?, ?)"),
            {std::int64_t(rowid), name, std::int64_t(projectId), std::int64_t(processingType)});
    }

    void addCdps(mapview::RowId lineId, const std::vector<Cdp>& cdps) {
        Transaction tr(*m_db);
        // The four values follow the table's column order, since no columns are named. A failed
        // row leaves the function before the commit, but only this function: the calling test runs
        // on.
        Statement st(*m_db, QStringLiteral("INSERT INTO cdpcoords VALUES (?, ?, ?, ?)"));
        for (const Cdp& c : cdps) {
            st.bindAll({std::int64_t(lineId), std::int64_t(c.cdp), std::int64_t(c.easting),
                        std::int64_t(c.northing)});
            ASSERT_EQ(st.exec(), 0) << st.errorText().toStdString();
        }
        ASSERT_EQ(tr.commit(), 0);
    }

    // Declared before m_db so that it is destroyed after it: the database object is gone before
    // the folder that holds its file.
    support::TempDir m_dir;
    std::unique_ptr<CSqliteDB> m_db;
};

#define INSTANTIATE_ON_BOTH_LIBRARIES(Suite)                                                                 \
    INSTANTIATE_TEST_SUITE_P(Libraries, Suite, ::testing::Values(mapviewtest::kCipher, mapviewtest::kPlain), \
                             mapviewtest::libraryName)

} // namespace mapviewtest
