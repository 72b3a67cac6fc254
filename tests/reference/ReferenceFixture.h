/*
 * Gives each reference window test an application with an open, seeded main database, and runs a
 * suite once for each of two SQLite libraries. SetUp hands the library named by the parameter to
 * openMain, fills the tables with SQL and then loads the lookup caches, so a row inserted later is
 * unknown to them until they are loaded again. The helpers share that one connection: some read
 * the file back, some plant triggers that count or refuse writes, and the others open windows and
 * work on their lists.
 */
#pragma once

#include "app/Windows.h"
#include "app/zelmorApp.h"
#include "controls/ListCtrlEx.h"
#include "db/Factory.h"
#include "db/SqliteDBRecordSet.h"
#include "reference/ReferenceTable.h"
#include "support/AppFixture.h"
#include "support/Printers.h"

#include <QMenu>
#include <QMenuBar>

#include <gtest/gtest.h>

#include <memory>

namespace referencetest {

inline constexpr const char* kCipher = "libsqlcipher.so.0";
inline constexpr const char* kPlain = "libsqlite3.so.0";

// An application object on fresh settings and a scripted Ui with the edit and root rights, and a main
// database on the library of the test's parameter holding a few rows of every reference table.
class ReferenceTest : public support::AppFixtureOn<::testing::TestWithParam<const char*>> {
protected:
    // The base class comes first because the lines after it use m_app. A failed ASSERT leaves
    // SetUp at once, and googletest then skips the test body but still calls TearDown.
    void SetUp() override {
        support::AppFixtureOn<::testing::TestWithParam<const char*>>::SetUp();
        app::Windows::reset();
        m_app->m_mayEdit = 1;
        m_app->m_isRoot = 1;
        openMain(QString::fromLatin1(GetParam()));
        ASSERT_TRUE(db().IsOpen());
        seed();
        ASSERT_EQ(m_app->LoadLookupCaches(), 1);
    }

    void TearDown() override {
        app::Windows::destroyCreatedTables();
        m_app->m_linesCreated = 0;
        app::Windows::reset();
        support::AppFixtureOn<::testing::TestWithParam<const char*>>::TearDown();
    }

    // Dereferences m_mainDb without a check, so it may be called only once openMain has set it.
    CSqliteDB& db() { return *m_app->m_mainDb; }
    void exec(const QString& sql) { support::execOrFail(db(), sql); }

    void seed() {
        exec(QStringLiteral(
            "INSERT INTO processors (xid,processor,initials) VALUES (1,'Geo','G'),(2,'Alpha','A'),"
            "(3,'Zeta','Z')"));
        exec(QStringLiteral("INSERT INTO projects (xid,project,projectnumber1,processor_id) VALUES "
                            "(1,'Pannon','2D',1),(2,'Alföld','2D',1)"));
        exec(QStringLiteral("INSERT INTO contractors (xid,contractor) VALUES (1,'Western'),(2,'CGG')"));
        exec(QStringLiteral(
            "INSERT INTO processingtypes (xid,processingtype) VALUES (1,'stack'),(2,'migration'),"
            "(3,'DMO')"));
        // Ten rows give ids of one and two digits, which tells text order (1, 10, 2) from number
        // order (1, 2, 10).
        for (int i = 1; i <= 10; ++i)
            support::insertRow(db(), QStringLiteral("INSERT INTO instruments (xid,instrument) VALUES (?,?)"),
                               {std::int64_t(i), QStringLiteral("I%1").arg(i)});
        exec(QStringLiteral("INSERT INTO projectcodes (projectcode,description) VALUES ('3D','three'),"
                            "('2D','two'),('V','vsp')"));
        exec(QStringLiteral("INSERT INTO groups (xid,csoport,description) VALUES (1,'root','all'),"
                            "(2,'editor','edits'),(3,'query','reads')"));
        // No rowid is given, so SQLite numbers the users 1, 2 and 3 in the empty table. The third
        // has a NULL password and group 9, which has no row in groups.
        exec(QStringLiteral("INSERT INTO users (fullname,username,password,group_id) VALUES "
                            "('Zoe Z','zoe','oldclear',1),('Bob B','bob','',3),('Cy C','cy',NULL,9)"));
    }

    // A one-column query's cells, in order.
    QStringList values(const QString& sql) {
        QStringList out;
        auto set = db::CreateRecordSet();
        if (set->Query(sql, db()) != CSqliteDBRecordSet::SRS_OK) {
            ADD_FAILURE() << sql.toStdString() << ": " << set->m_errorText.toStdString();
            return out;
        }
        for (int r = 0; r < set->GetRowCount(); ++r)
            out.append(set->cell(r, 0).toString());
        return out;
    }
    // QStringList::value gives an empty string when there is no first row, so an empty result and
    // a failed query look alike here; only the failure also marks the test as failed.
    QString value(const QString& sql) { return values(sql).value(0); }

    // Counts every write to table in the table "writes".
    void countWrites(const QString& table) {
        // The table is shared, so counting can be switched on for several tables and writes()
        // returns their sum. SQLite triggers fire for each row: an UPDATE that touches three rows
        // adds 3, and one that matches none adds nothing.
        exec(QStringLiteral("CREATE TABLE IF NOT EXISTS writes (what TEXT)"));
        for (const char* kind : {"INSERT", "UPDATE", "DELETE"})
            exec(QStringLiteral(
                     "CREATE TRIGGER count_%1_%2 AFTER %2 ON %1 BEGIN INSERT INTO writes VALUES ('%2'); "
                     "END")
                     .arg(table, QString::fromLatin1(kind)));
    }
    int writes() { return value(QStringLiteral("SELECT count() FROM writes")).toInt(); }

    // Makes every statement of kind on table fail with "refused".
    void refuse(const QString& kind, const QString& table) {
        // ABORT undoes the refused statement but leaves an open transaction open. The trigger
        // fires for a row, so a statement that matches no row still succeeds.
        exec(QStringLiteral(
                 "CREATE TRIGGER refuse_%1_%2 BEFORE %2 ON %1 BEGIN SELECT RAISE(ABORT,'refused'); END")
                 .arg(table, kind));
    }

    // Calls OnInitDialog by hand, since the window is not run modally here. The caller owns the
    // window.
    template <class T> std::unique_ptr<T> openWindow() {
        auto window = std::make_unique<T>(app());
        window->OnInitDialog();
        return window;
    }

    static QStringList column(const CReferenceTable& window, int column) {
        QStringList cells;
        for (int r = 0; r < window.list()->GetItemCount(); ++r)
            cells.append(window.list()->GetCellText(r, column));
        return cells;
    }

    // Clears the selection first, so exactly the given rows end up selected; an empty list leaves
    // none.
    static void selectRows(CReferenceTable& window, std::initializer_list<int> rows) {
        window.selectOnly(-1);
        for (const int row : rows)
            window.list()->SetItemSelected(row, true);
    }
};

// The test name is chosen by comparing pointers, not text. That works because the inline constants
// have one address in the whole program and Values passes on the same pointers.
#define INSTANTIATE_ON_BOTH_LIBRARIES(Suite)                                                                 \
    INSTANTIATE_TEST_SUITE_P(                                                                                \
        Libraries, Suite, ::testing::Values(referencetest::kCipher, referencetest::kPlain),                  \
        [](const ::testing::TestParamInfo<const char*>& info) {                                              \
            return std::string(info.param == referencetest::kCipher ? "sqlcipher" : "sqlite3");              \
        })

} // namespace referencetest
