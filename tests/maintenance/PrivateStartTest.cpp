// The Private commands for the user the settings name as the developer: from a real start-up on a main
// database and an SPS block file, "Reindexing" is enabled on the ribbon, asks, and rebuilds the indexes.
#include "MaintenanceTestSupport.h"

#include "app/CommandTable.h"
#include "app/EnableRules.h"
#include "app/MainFrame.h"
#include "db/SqliteDB.h"
#include "db/Statement.h"
#include "maintenance/MaintenanceCommands.h"
#include "platform/Profile.h"
#include "support/ScopedEnv.h"
#include "support/SettingGuard.h"

#include <QAction>
#include <QDir>
#include <QFile>

#include <utility>

using namespace maintenancetest;
using platform::Profile;

namespace {

QString s(const char* text) {
    return QString::fromUtf8(text);
}

class PrivateStartTest : public support::AppFixtureOn<::testing::TestWithParam<const char*>> {
protected:
    PrivateStartTest() : AppFixtureOn({.appAtSetUp = false, .credentialStore = true, .windows = true}) {}

    QString library() const { return QString::fromLatin1(GetParam()); }
    // SQLCipher files are keyed, plain ones cannot be.
    QString key() const {
        return library().startsWith(QLatin1String("libsqlcipher")) ? s("k3y-of-the-start") : QString();
    }
    // The index names of a database file, sorted.
    QStringList indexes(const QString& path, const QString& fileKey) {
        CSqliteDB db(library());
        EXPECT_EQ(db.Open(path, fileKey), 0) << path.toStdString();
        Statement names(db, s("SELECT name FROM sqlite_master WHERE type = 'index' AND name NOT LIKE "
                              "'sqlite_%' ORDER BY name"));
        QStringList out;
        while (names.ok() && names.step() == db::SQLITE_ROW)
            out.append(names.columnText(0));
        return out;
    }
    // Start-up as the program runs it, on the main database and the library of the test, the key in the
    // credential store and the maintenance commands on the ribbon.
    bool start(const QString& mainDb) {
        const QString editor = m_dir.file(s("editor"));
        QFile file(editor);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        for (const auto& [name, value] :
             {std::pair{"workingDirectory", m_dir.path()}, std::pair{"seismicDatabase", mainDb},
              std::pair{"texteditor", editor}})
            Profile::writeSettingString(QString::fromLatin1(name), value);
        if (!key().isEmpty()) store().preset(CzelmorApp::DbPassName(mainDb), key());
        maintenance::MaintenanceCommands::install();
        makeApp(library());
        // The connections start-up makes anew load the same library.
        const support::ScopedEnv chosen("ZELMOR_SQLITE_LIBRARY", GetParam());
        return m_app->InitInstance();
    }
    void TearDown() override {
        // The main window goes with the application, before the window registry is emptied.
        m_app.reset();
        AppFixtureOn::TearDown();
    }
    app::CommandTable& commands() { return static_cast<CMainFrame*>(m_app->m_pMainWnd)->commands(); }
};

TEST_P(PrivateStartTest, ReindexingRunsFromTheRibbonForTheDeveloperNamedInTheSettings) {
    // The main database with an index of the drop list that opening does not lay out again, and a 2D
    // block file with one of its own.
    const QString mainDb = m_dir.file(s("main.db"));
    {
        auto db = support::createMainDatabase(mainDb, key(), library());
        support::execOrFail(*db, s("CREATE INDEX ppLink2D_line_id ON ppLink (project_id)"));
    }
    const QString block = m_dir.file(s("2DSPS_00001_01000.db"));
    support::execOrFail(*support::createSpsDatabase(block, library()),
                        s("CREATE INDEX receivers_line_id ON receivers (line_name)"));
    const support::SettingGuard userName(QString::fromLatin1(Profile::kSettings), s("userName"));
    const support::SettingGuard developerName(QString::fromLatin1(Profile::kSettings),
                                              s("developerUserName"));
    const support::SettingGuard developerInForce(app::developerUserName(), app::setDeveloperUserName);
    Profile::writeSettingString(s("userName"), s("kov\u00e1cs"));
    Profile::writeSettingString(s("developerUserName"), s("kov\u00e1cs"));

    ASSERT_TRUE(start(mainDb));
    EXPECT_TRUE(m_app->m_pMainWnd->windowTitle().endsWith(s(" - kov\u00e1cs (root)")))
        << m_app->m_pMainWnd->windowTitle().toStdString();
    commands().updateEnabled();
    ASSERT_NE(commands().action(33650), nullptr);
    EXPECT_TRUE(commands().action(33650)->isEnabled());
    const QString question =
        s("Drop the indexes of %1 and of its separated SPS database files and create them again?")
            .arg(mainDb);

    // No: nothing is dropped.
    m_ui.expectMessage(question, platform::IDNO);
    EXPECT_TRUE(commands().execute(33650));
    EXPECT_TRUE(indexes(mainDb, key()).contains(s("ppLink2D_line_id")));
    EXPECT_TRUE(indexes(block, QString()).contains(s("receivers_line_id")));

    // Yes: the drop list goes, and the reopened files hold the indexes that opening lays out.
    m_ui.expectMessage(question, platform::IDYES);
    EXPECT_TRUE(commands().execute(33650));
    const QStringList mainIndexes = indexes(mainDb, key());
    EXPECT_FALSE(mainIndexes.contains(s("ppLink2D_line_id")));
    for (const char* name : {"alines_xid", "cdpcoords_line_id", "contoures2D_project_id", "lines_country_id"})
        EXPECT_TRUE(mainIndexes.contains(s(name))) << name;
    const QStringList blockIndexes = indexes(block, QString());
    EXPECT_FALSE(blockIndexes.contains(s("receivers_line_id")));
    EXPECT_TRUE(blockIndexes.contains(s("receivers_id")));
    EXPECT_TRUE(blockIndexes.contains(s("sources_id")));
    EXPECT_TRUE(m_app->m_mainDb->IsOpen());
    EXPECT_EQ(m_ui.messages().size(), 2u);
}

TEST_P(PrivateStartTest, WithoutTheSettingsTheRibbonKeepsThePrivateCommandsDisabled) {
    const QString mainDb = m_dir.file(s("main.db"));
    support::createMainDatabase(mainDb, key(), library())->Close();

    ASSERT_TRUE(start(mainDb));
    commands().updateEnabled();
    for (int id : {33650, 33651, 33652, 33703, 33765, 33820, 33852, 33855, 33904, 34056, 34169, 34209}) {
        ASSERT_NE(commands().action(id), nullptr) << id;
        EXPECT_FALSE(commands().action(id)->isEnabled()) << id;
        EXPECT_FALSE(commands().execute(id)) << id;
    }
    EXPECT_TRUE(m_ui.messages().empty());
}

INSTANTIATE_TEST_SUITE_P(Libraries, PrivateStartTest, ::testing::Values(kCipher, kPlain), libraryName);

} // namespace
