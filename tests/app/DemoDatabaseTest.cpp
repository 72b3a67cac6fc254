// The demo files of the README's run command: the starter database they make with the sqlite3 tool is
// completed by the program's start-up and serves the reference rows the demo needs.
#include "AppTestSupport.h"

#include "app/Windows.h"

#include <QDir>
#include <QRegularExpression>

using namespace apptest;
using platform::Profile;

namespace {

QString demoFile(const char* name) {
    return QDir(QStringLiteral(ZELMOR_SOURCE_DIR))
        .filePath(QStringLiteral("demo/%1").arg(QLatin1String(name)));
}

// Runs the sqlite3 tool on database with a script file as input; its error output.
QString runScript(const QString& database, const QString& script) {
    QProcess p;
    p.setStandardInputFile(script);
    p.start(QStringLiteral("sqlite3"), {QStringLiteral("-bail"), database});
    if (!p.waitForFinished(30000)) return QStringLiteral("<sqlite3 did not finish>");
    return QString::fromUtf8(p.readAllStandardError()) +
           (p.exitCode() != 0 ? QStringLiteral("<failed>") : QString());
}

class DemoDatabase : public AppFixture {
protected:
    void TearDown() override {
        m_app.reset();
        app::Windows::reset();
    }
};

TEST_F(DemoDatabase, StarterTablesUseTheProgramsOwnLayout) {
    const QRegularExpression create(QStringLiteral("^CREATE TABLE IF NOT EXISTS (\\w+) \\(.*\\);$"),
                                    QRegularExpression::MultilineOption);
    int tables = 0;
    for (const char* name : {"starter.sql", "seed.sql"}) {
        QFile file(demoFile(name));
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
    EXPECT_EQ(tables, 5);
}

TEST_F(DemoDatabase, StartUpCompletesTheStarterDatabaseAndLoadsTheDemoRows) {
    const QString database = m_dir.file(QStringLiteral("seismic.db"));
    ASSERT_EQ(runScript(database, demoFile("starter.sql")), QString());
    EXPECT_EQ(namesOf(database, "table"), QStringLiteral("countries"));
    ASSERT_EQ(runScript(database, demoFile("seed.sql")), QString());

    const QString work = m_dir.file(QStringLiteral("work"));
    QDir().mkpath(work);
    Profile::writeSettingString(QStringLiteral("workingDirectory"), work);
    Profile::writeSettingString(QStringLiteral("seismicDatabase"), database);
    Profile::writeSettingString(QStringLiteral("texteditor"), database);
    app::Windows::reset();
    CzelmorApp& app = makeApp();
    ASSERT_TRUE(app.InitInstance());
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

} // namespace
