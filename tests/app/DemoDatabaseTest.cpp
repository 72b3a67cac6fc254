// The demo files of the README's run command: the starter database they make with the sqlite3 tool is
// completed by the program's start-up and serves the reference rows the demo needs.
#include "AppTestSupport.h"

#include "app/Windows.h"
#include "support/Demo.h"

#include <QDir>
#include <QRegularExpression>

using namespace apptest;
using platform::Profile;

namespace {

class DemoDatabase : public AppFixture {
protected:
    void TearDown() override {
        m_app.reset();
        app::Windows::reset();
    }

    // The demo as the README's run command makes it, and the program started on it.
    void startOnTheDemo() {
        support::Demo demo;
        ASSERT_EQ(support::makeDemo(m_dir.path(), demo), QString());
        m_database = demo.database;
        app::Windows::reset();
        ASSERT_TRUE(makeApp().InitInstance());
    }

    QString m_database;
};

TEST_F(DemoDatabase, StarterTablesUseTheProgramsOwnLayout) {
    const QRegularExpression create(QStringLiteral("^CREATE TABLE IF NOT EXISTS (\\w+) \\(.*\\);$"),
                                    QRegularExpression::MultilineOption);
    int tables = 0;
    for (const char* name : {"starter.sql", "seed.sql"}) {
        QFile file(support::demoFile(QLatin1String(name)));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        const QString text = QString::fromUtf8(file.readAll());
        for (auto it = create.globalMatch(text); it.hasNext();) {
            const auto match = it.next();
            const SchemaTable* table = schema::findMainTable(match.captured(1));
            ASSERT_NE(table, nullptr) << match.captured(1).toStdString();
            EXPECT_EQ(match.captured(0), schema::CreateStatement(*table) + QLatin1Char(';'));
            ++tables;
        }
    }
    EXPECT_EQ(tables, 12);
    // The starter file alone makes only the countries; the program's start-up makes the rest.
    const QString starter = m_dir.file(QStringLiteral("starter.db"));
    ASSERT_EQ(support::runSqliteScript(starter, support::demoFile(QStringLiteral("starter.sql"))), QString());
    EXPECT_EQ(namesOf(starter, "table"), QStringLiteral("countries"));
}

TEST_F(DemoDatabase, StartUpCompletesTheStarterDatabaseAndLoadsTheDemoRows) {
    startOnTheDemo();
    ASSERT_FALSE(HasFatalFailure());
    CzelmorApp& app = *m_app;
    const QString& database = m_database;
    EXPECT_TRUE(m_ui.messages().empty());
    EXPECT_EQ(namesOf(database, "table").split(QLatin1Char('\n')).size(), 36);
    EXPECT_EQ(app.GetCountryName(QStringLiteral("1")), QStringLiteral("Hungary"));
    EXPECT_EQ(app.GetProjectionName(QStringLiteral("1")), QStringLiteral("EOV"));
    EXPECT_EQ(app.GetProjectionName(QStringLiteral("13")), QStringLiteral("L2E"));
    EXPECT_EQ(app.GetProjectionName(QStringLiteral("21")), QStringLiteral("British National Grid"));
    EXPECT_FALSE(app.GetClientName(QStringLiteral("1")).isEmpty());
    EXPECT_FALSE(app.GetProcessorName(QStringLiteral("1")).isEmpty());
    EXPECT_EQ(
        sqliteCli(database, QStringLiteral("SELECT projectnumber1, country_id, projection_id FROM projects")),
        QStringLiteral("2D-DEMO|1|1"));
    EXPECT_TRUE(app.m_pMainWnd->windowTitle().contains(database));
}

TEST_F(DemoDatabase, EveryPickerOfTheFirstHourOffersARow) {
    startOnTheDemo();
    ASSERT_FALSE(HasFatalFailure());
    // The one-column pickers list "SELECT rowid,<column> FROM <table>"; the project-code picker lists
    // code and description.
    const struct {
        const char* table;
        const char* column;
        const char* where;
    } pickers[] = {
        {"countries", "country", "the projects, line imports and SPS import"},
        {"clients", "client", "the project editors and the line imports"},
        {"processors", "processor", "the project leader and the lines' processor"},
        {"projections", "projection", "the project editors, line imports and SPS import"},
        {"projecttypes", "projecttype", "the type of a project"},
        {"projectcodes", "projectcode", "the code that chooses a project's editor"},
        {"processingtypes", "processingtype", "the 2D project editor's lines"},
        {"contractors", "contractor", "the SPS import and the acquired lines"},
        {"instruments", "instrument", "the acquired lines"},
        {"groups", "csoport", "the users window"},
        {"users", "username", "the users window"},
    };
    for (const auto& p : pickers) {
        const QString rows = sqliteCli(m_database, QStringLiteral("SELECT count(%1) FROM %2 WHERE %1 <> ''")
                                                       .arg(QLatin1String(p.column), QLatin1String(p.table)));
        EXPECT_GE(rows.toInt(), 1) << p.table << ": " << p.where;
    }
    // Each editor the projects window chooses by the first character of the code has a code, and every
    // code names a project type.
    EXPECT_EQ(sqliteCli(m_database, QStringLiteral("SELECT group_concat(projectcode, ' ') FROM projectcodes "
                                                   "WHERE projecttype_id IN (SELECT xid FROM projecttypes)")),
              QStringLiteral("2D 3D VSP OT"));
    // The demo project opens in the 2D project editor with its type shown.
    EXPECT_EQ(m_app->SelectValue(QStringLiteral("projecttype"), QStringLiteral("projecttypes"),
                                 QStringLiteral("rowid"), QStringLiteral("1")),
              QStringLiteral("2D seismic"));
    EXPECT_EQ(sqliteCli(m_database,
                        QStringLiteral("SELECT substr(projectnumber1,1,1), projecttype_id FROM projects")),
              QStringLiteral("2|1"));
    // The groups the user editor offers exist, so a user's group is shown.
    for (const char* group : {"root", "editor", "query"})
        EXPECT_FALSE(m_app
                         ->SelectValue(QStringLiteral("rowid"), QStringLiteral("groups"),
                                       QStringLiteral("csoport"), QString::fromLatin1(group))
                         .isEmpty())
            << group;
    EXPECT_EQ(sqliteCli(m_database, QStringLiteral("SELECT username, (SELECT csoport FROM groups WHERE "
                                                   "groups.rowid=users.group_id) FROM users")),
              QStringLiteral("demo|editor"));
}

} // namespace
