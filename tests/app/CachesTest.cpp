/*
 * Checks how an application object fills its name/id lookup caches from the main database, answers
 * from them, and reports SQL failures through message boxes. Tests build an application on a
 * temporary database, load the caches explicitly, then compare lookups, row positions and error
 * texts. The later tests turn to the query and execute helpers, which share two result sets and
 * differ in the connection they use. Expected messages are registered with the scripted Ui before
 * the call that triggers them, and the helpers return 1 on success and 0 on failure.
 */
#include "AppTestSupport.h"
#include "app/FillNames.h"

using namespace apptest;

namespace {

class LookupCaches : public AppFixture {
protected:
    // Opens the named file and fills six of the lookup tables, leaving instruments empty on
    // purpose. The caches are not loaded here, so a test can first drop a table or choose which
    // loader to run. The returned reference is to the application that makeApp() created.
    CzelmorApp& appWithData(const QString& name = QStringLiteral("main.db")) {
        CzelmorApp& app = makeApp();
        openMainFile(name);
        CSqliteDB& db = *app.m_mainDb;
        support::insertRow(
            db, QStringLiteral("INSERT INTO countries (xid, country, country_code) VALUES (?, ?, ?)"),
            {std::int64_t(5), QStringLiteral("Hungary"), QStringLiteral("HU")});
        // This row sits between the two Hungary rows, so a match on xid 7 is neither the first nor
        // the last row of the cache.
        support::insertRow(
            db, QStringLiteral("INSERT INTO countries (xid, country, country_code) VALUES (?, ?, ?)"),
            {std::int64_t(7), QStringLiteral("France"), QStringLiteral("FR")});
        // The same name twice: the first row wins.
        support::insertRow(
            db, QStringLiteral("INSERT INTO countries (xid, country, country_code) VALUES (?, ?, ?)"),
            {std::int64_t(9), QStringLiteral("Hungary"), QStringLiteral("HU2")});
        support::insertRow(
            db, QStringLiteral("INSERT INTO projections (xid, country_id, projection) VALUES (?, ?, ?)"),
            {std::int64_t(3), std::int64_t(5), QStringLiteral("EOV")});
        // The values are bound rather than pasted into the SQL, so the apostrophe needs no
        // escaping; the lookups by name must then find it unchanged.
        support::insertRow(db, QStringLiteral("INSERT INTO clients (xid, client) VALUES (?, ?)"),
                           {std::int64_t(11), QStringLiteral("O'Brien Oil")});
        support::insertRow(db, QStringLiteral("INSERT INTO processors (xid, processor) VALUES (?, ?)"),
                           {std::int64_t(2), QStringLiteral("Kovács")});
        support::insertRow(db,
                           QStringLiteral("INSERT INTO processingtypes (xid, processingtype) VALUES (?, ?)"),
                           {std::int64_t(4), QStringLiteral("PSTM")});
        support::insertRow(db, QStringLiteral("INSERT INTO contractors (xid, contractor) VALUES (?, ?)"),
                           {std::int64_t(6), QStringLiteral("Geo Ltd")});
        return app;
    }
    // The order must match tables[] and queries[] in LoadInOrderAndStopAtTheFirstFailure, which
    // uses one index for all three. The pointers are borrowed from the application and must not
    // outlive it.
    std::vector<CSqliteDBRecordSet*> cachesInOrder(CzelmorApp& app) {
        return {app.m_countrySet.get(),   app.m_projectionSet.get(),     app.m_clientSet.get(),
                app.m_processorSet.get(), app.m_processingTypeSet.get(), app.m_contractorSet.get(),
                app.m_instrumentSet.get()};
    }
};

TEST_F(LookupCaches, AllSevenLoadAndLookUpBothWays) {
    CzelmorApp& app = appWithData();
    ASSERT_EQ(app.LoadLookupCaches(), 1);
    EXPECT_TRUE(m_ui.messages().empty());
    EXPECT_EQ(app.m_countrySet->GetRowCount(), 3);
    EXPECT_EQ(app.m_countrySet->columnCount(), 2);
    // An empty instruments table loads as an empty cache.
    EXPECT_EQ(app.m_instrumentSet->GetRowCount(), 0);
    // isEmpty() is not the same as having no rows: a set whose query succeeded with zero rows is
    // not empty. The failure test below relies on this to tell loaded caches from those never
    // loaded.
    EXPECT_FALSE(app.m_instrumentSet->isEmpty());
    EXPECT_EQ(app.GetInstrumentName(QStringLiteral("1")), QString());

    // Pairs a getter with its input and the text expected back. The argument is UTF-8 and is
    // decoded in the loop, which matters for the accented processor name.
    struct Case {
        QString (CzelmorApp::*method)(QString);
        const char* argument;
        QString expected;
    };
    // Ids are matched as text, so "05" does not find row 5, and names are case-sensitive, so
    // "hungary" finds nothing. Ids 5 and 9 both give Hungary, but the reverse lookup gives only 5.
    // A miss, an empty argument or an empty cache yields an empty string.
    const Case cases[] = {
        {&CzelmorApp::GetCountryName, "5", QStringLiteral("Hungary")},
        {&CzelmorApp::GetCountryName, "05", QString()},
        {&CzelmorApp::GetCountryName, "9", QStringLiteral("Hungary")},
        {&CzelmorApp::GetCountryId, "Hungary", QStringLiteral("5")},
        {&CzelmorApp::GetCountryId, "hungary", QString()},
        {&CzelmorApp::GetCountryId, "France", QStringLiteral("7")},
        {&CzelmorApp::GetCountryName, "", QString()},
        {&CzelmorApp::GetProjectionName, "3", QStringLiteral("EOV")},
        {&CzelmorApp::GetProjectionId, "EOV", QStringLiteral("3")},
        {&CzelmorApp::GetClientName, "11", QStringLiteral("O'Brien Oil")},
        {&CzelmorApp::GetClientId, "O'Brien Oil", QStringLiteral("11")},
        {&CzelmorApp::GetProcessorName, "2", QStringLiteral("Kovács")},
        {&CzelmorApp::GetProcessorId, "Kovács", QStringLiteral("2")},
        {&CzelmorApp::GetProcessingTypeName, "4", QStringLiteral("PSTM")},
        {&CzelmorApp::GetProcessingTypeId, "PSTM", QStringLiteral("4")},
        {&CzelmorApp::GetContractorName, "6", QStringLiteral("Geo Ltd")},
        {&CzelmorApp::GetContractorId, "Geo Ltd", QStringLiteral("6")},
        {&CzelmorApp::GetContractorName, "7", QString()},
        {&CzelmorApp::GetInstrumentId, "", QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        EXPECT_EQ((app.*c.method)(QString::fromUtf8(c.argument)), c.expected);
    }
    // The cache's current row is left on the match, or on the last row.
    app.GetCountryName(QStringLiteral("7"));
    // The cached countries have ids 5, 7 and 9 at positions 0, 1 and 2, so finding 7 leaves
    // position 1, while the failed search for 404 below ends on position 2.
    EXPECT_EQ(app.m_countrySet->m_currentRow, 1);
    app.GetCountryName(QStringLiteral("404"));
    EXPECT_EQ(app.m_countrySet->m_currentRow, 2);
}

TEST_F(LookupCaches, AFillsNamesAnswerAsTheCachesDoAlsoTheSecondTime) {
    CzelmorApp& app = appWithData();
    ASSERT_EQ(app.LoadLookupCaches(), 1);
    // One object serves both rounds, so an answer it might keep from the first round is checked
    // again in the second. The caches are loaded before it is used.
    app::FillNames names(app);
    using Getter = app::FillNames::Getter;
    // The id "5" is asked of countries, projections and contractors, but only countries has such a
    // row, so answers must be kept apart by getter as well as by id. "05", " 5" and "-0" check
    // that spellings are not merged by reading them as numbers.
    const std::pair<Getter, const char*> cases[] = {
        {&CzelmorApp::GetCountryName, "5"},    {&CzelmorApp::GetCountryName, "05"},
        {&CzelmorApp::GetCountryName, " 5"},   {&CzelmorApp::GetCountryName, "9"},
        {&CzelmorApp::GetCountryName, ""},     {&CzelmorApp::GetCountryName, "404"},
        {&CzelmorApp::GetProjectionName, "3"}, {&CzelmorApp::GetProjectionName, "5"},
        {&CzelmorApp::GetClientName, "11"},    {&CzelmorApp::GetProcessorName, "2"},
        {&CzelmorApp::GetContractorName, "6"}, {&CzelmorApp::GetContractorName, "5"},
        {&CzelmorApp::GetCountryName, "-0"},   {&CzelmorApp::GetCountryName, "abc"},
    };
    for (int round = 0; round < 2; ++round) {
        for (const auto& [getter, id] : cases) {
            SCOPED_TRACE(id);
            const QString text = QString::fromUtf8(id);
            // The expected value comes from the getter itself instead of a literal, so the two
            // must agree on misses as well as on hits.
            EXPECT_EQ(names.name(getter, text), (app.*getter)(text));
        }
    }
}

TEST_F(LookupCaches, ReloadSeesRenamedRows) {
    CzelmorApp& app = appWithData();
    ASSERT_EQ(app.LoadCountries(), 1);
    EXPECT_EQ(app.GetCountryName(QStringLiteral("7")), QStringLiteral("France"));
    ASSERT_EQ(app.ExecuteMainSql(QStringLiteral("UPDATE countries SET country = ? WHERE xid = ?"),
                                 {QStringLiteral("Frankreich"), std::int64_t(7)}),
              1);
    // The cache holds the rows read by the last load, so the second load is what brings in the
    // update. Afterwards the old name must no longer resolve, while id 7 stays the same.
    ASSERT_EQ(app.LoadCountries(), 1);
    EXPECT_EQ(app.GetCountryName(QStringLiteral("7")), QStringLiteral("Frankreich"));
    EXPECT_EQ(app.GetCountryId(QStringLiteral("France")), QString());
    EXPECT_EQ(app.GetCountryId(QStringLiteral("Frankreich")), QStringLiteral("7"));
}

// Start-up order: countries, projections, clients, processors, processing types, contractors, instruments.
// With one table missing, the caches before it are loaded and none after it.
TEST_F(LookupCaches, LoadInOrderAndStopAtTheFirstFailure) {
    const char* tables[] = {"countries",       "projections", "clients",    "processors",
                            "processingtypes", "contractors", "instruments"};
    // These texts are compared exactly, both in the message box and in m_sql, so a change to a
    // loader's SQL has to be repeated here.
    const char* queries[] = {"SELECT rowid, country FROM countries",
                             "SELECT rowid, projection FROM projections",
                             "SELECT rowid, client FROM clients",
                             "SELECT rowid, processor FROM processors",
                             "SELECT rowid, processingtype FROM processingtypes",
                             "SELECT rowid, contractor FROM contractors",
                             "SELECT rowid, instrument FROM instruments"};
    // Each round uses its own file, main0.db to main6.db, so a table dropped in one round is still
    // present in the next.
    for (int broken = 0; broken < 7; ++broken) {
        SCOPED_TRACE(tables[broken]);
        CzelmorApp& app = appWithData(QStringLiteral("main%1.db").arg(broken));
        ASSERT_EQ(app.ExecuteMainSql(QStringLiteral("DROP TABLE %1").arg(QLatin1String(tables[broken]))), 1);
        m_ui.expectMessage(QStringLiteral("%1\nno such table: %2")
                               .arg(QLatin1String(queries[broken]), QLatin1String(tables[broken])));
        EXPECT_EQ(app.LoadLookupCaches(), 0);
        // m_sql still holds the query that failed, which shows that no later loader replaced it
        // with its own.
        EXPECT_EQ(app.m_sql, QLatin1String(queries[broken]));
        const std::vector<CSqliteDBRecordSet*> caches = cachesInOrder(app);
        // With broken = 2, countries and projections are loaded, while clients and the four after
        // it stay empty. With broken = 0 all seven stay empty.
        for (int k = 0; k < 7; ++k)
            EXPECT_EQ(caches[k]->isEmpty(), k >= broken) << tables[k];
    }
}

// No main file is opened here, so the load fails before any table is read. A lookup on the
// unloaded cache still returns an empty string.
TEST_F(LookupCaches, LoaderOnAClosedDatabaseIsReported) {
    CzelmorApp& app = makeApp();
    m_ui.expectMessage(QStringLiteral("SELECT rowid, country FROM countries\nDatabase not connected"));
    EXPECT_EQ(app.LoadCountries(), 0);
    EXPECT_EQ(app.GetCountryName(QStringLiteral("1")), QString());
}

TEST_F(LookupCaches, QueryHelpersUseTheirConnectionAndSet) {
    CzelmorApp& app = appWithData();
    ASSERT_EQ(app.QueryMainSql(QStringLiteral("SELECT country FROM countries WHERE xid = 5")), 1);
    EXPECT_EQ(app.m_querySet->cell(0, 0), QStringLiteral("Hungary"));
    ASSERT_EQ(
        app.QueryMainSql2(QStringLiteral("SELECT country FROM countries WHERE xid = ?"), {std::int64_t(7)}),
        1);
    EXPECT_EQ(app.m_querySet2->cell(0, 0), QStringLiteral("France"));
    // The second helper writes to m_querySet2, so the result of the first query survives and both
    // can be read side by side.
    EXPECT_EQ(app.m_querySet->cell(0, 0), QStringLiteral("Hungary"));

    // The separated mode and the directory are set before the switches, which create the two SPS
    // databases in the test's temporary folder.
    app.m_separated = 1;
    app.m_dbDirectory = m_dir.path();
    ASSERT_TRUE(app.TrySwitchSps2DDatabase(QStringLiteral("1"), db::SpsOpening::Create).ok());
    ASSERT_TRUE(app.TrySwitchSps3DDatabase(QStringLiteral("1"), db::SpsOpening::Create).ok());
    // The 2D helper fills m_querySet2 and the 3D helper fills m_querySet, so each replaces a
    // result left by the main queries above. The count of 0 also shows that a newly created 2D
    // database already has a receivers table.
    ASSERT_EQ(app.QuerySps2DSql(QStringLiteral("SELECT count(*) FROM receivers")), 1);
    EXPECT_EQ(app.m_querySet2->cell(0, 0), QStringLiteral("0"));
    ASSERT_EQ(app.QuerySps3DSql(QStringLiteral("SELECT 3")), 1);
    EXPECT_EQ(app.m_querySet->cell(0, 0), QStringLiteral("3"));

    // None of these connections is opened in this test, so each helper must return 0 and show its
    // own box; the expectation is therefore registered once per pass.
    for (auto helper :
         {&CzelmorApp::QuerySeparate2DSql, &CzelmorApp::QuerySeparate3DSql, &CzelmorApp::QuerySeparate2DSql2,
          &CzelmorApp::QuerySeparate3DSql2, &CzelmorApp::QueryUniteSourceSql}) {
        m_ui.expectMessage(QStringLiteral("SELECT 1\nDatabase not connected"));
        EXPECT_EQ((app.*helper)(QStringLiteral("SELECT 1")), 0);
    }
    // Here the connection is open, so the text after the SQL is SQLite's own error rather than the
    // not-connected message.
    m_ui.expectMessage(QStringLiteral("SELECT nothing FROM nowhere\nno such table: nowhere"));
    EXPECT_EQ(app.QueryMainSql(QStringLiteral("SELECT nothing FROM nowhere")), 0);
}

TEST_F(LookupCaches, StatementsShowTheirErrorBoxes) {
    CzelmorApp& app = appWithData();
    app.m_separated = 1;
    app.m_dbDirectory = m_dir.path();
    ASSERT_TRUE(app.TrySwitchSps2DDatabase(QStringLiteral("1"), db::SpsOpening::Create).ok());
    ASSERT_TRUE(app.TrySwitchSps3DDatabase(QStringLiteral("1"), db::SpsOpening::Create).ok());
    m_ui.expectMessage(QStringLiteral("BOGUS\nnear \"BOGUS\": syntax error"));
    EXPECT_EQ(app.ExecuteMainSql(QStringLiteral("BOGUS")), 0);
    // Only the 2D execute helper puts a prefix before the SQL; the main, 3D and unite-source boxes
    // start with the statement itself.
    m_ui.expectMessage(QStringLiteral("sps2D: BOGUS\nnear \"BOGUS\": syntax error"));
    EXPECT_EQ(app.ExecuteSps2DSql(QStringLiteral("BOGUS")), 0);
    m_ui.expectMessage(QStringLiteral("BOGUS\nnear \"BOGUS\": syntax error"));
    EXPECT_EQ(app.ExecuteSps3DSql(QStringLiteral("BOGUS")), 0);
    m_ui.expectMessage(QStringLiteral("BOGUS\nDatabase not connected"));
    EXPECT_EQ(app.ExecuteUniteSourceSql(QStringLiteral("BOGUS")), 0);
    // The box shows the statement with its placeholder; the bound value 1 does not appear in it.
    m_ui.expectMessage(QStringLiteral("sps2D: INSERT INTO nowhere VALUES (?)\nno such table: nowhere"));
    EXPECT_EQ(app.ExecuteSps2DSql(QStringLiteral("INSERT INTO nowhere VALUES (?)"), {std::int64_t(1)}), 0);
    EXPECT_EQ(app.ExecuteSps3DSql(QStringLiteral("INSERT INTO headers VALUES (?, ?, ?)"),
                                  {std::int64_t(1), std::int64_t(2), QStringLiteral("it's")}),
              1);
    // Reads the row back with the same bound text, proving that the apostrophe passed unchanged
    // through both the insert and the comparison.
    ASSERT_EQ(app.QuerySps3DSql(QStringLiteral("SELECT line FROM headers WHERE line = ?"),
                                {QStringLiteral("it's")}),
              1);
    EXPECT_EQ(app.m_querySet->GetRowCount(), 1);
}

} // namespace
