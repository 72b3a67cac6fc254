/*
 * Checks how the application object takes its settings from the stored profile, derives paths,
 * command rights and the title from them, and writes them back. A typical test stores values
 * through Profile, builds an application with makeApp(), calls ReadSettings() and compares the
 * members. The database key takes a separate route: it belongs in a credential store, under a name
 * derived from the database path, and the raw settings file is searched for traces of it. Order
 * matters, because the profile and the store must be prepared before ReadSettings() runs.
 */
#include "AppTestSupport.h"

#include "app/EnableRules.h"
#include "app/Title.h"
#include "db/Factory.h"
#include "support/SettingGuard.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

using namespace apptest;
using platform::Profile;

namespace {

// Adds nothing to AppFixture; the separate class gives these tests their own suite name, so they
// can be selected as AppSettings.*.
class AppSettings : public AppFixture {};

TEST_F(AppSettings, ConstructorSetsFixedValuesAndCreatesTheDatabaseObjects) {
    CzelmorApp& app = makeApp();
    // The addresses are compared, not the contents: code that goes through theApp() has to reach
    // the very object makeApp() built.
    EXPECT_EQ(&theApp(), &app);
    EXPECT_EQ(app.m_coordinateFactor, 100);
    EXPECT_EQ(app.m_viewParam10, 10);
    EXPECT_DOUBLE_EQ(app.m_pi, 3.141592653589793);
    EXPECT_EQ(app.m_processId, QCoreApplication::applicationPid());
    EXPECT_EQ(app.m_colorclick, 0xff0000u);
    EXPECT_EQ(app.m_defaultTextEditor, QStringLiteral("/usr/bin/xdg-open"));
    EXPECT_EQ(app.m_listedWells, 100);
    EXPECT_EQ(app.m_mayEdit, 0);
    EXPECT_TRUE(app.m_userName.isEmpty());
    // Construction alone must load the library for each database object without opening a file,
    // since no database has been selected yet. The braced list compiles only while every get() in
    // it returns the same pointer type, so an object of another class needs a check of its own.
    for (const auto* db : {app.m_mainDb.get(), app.m_sps2DDb.get(), app.m_sps3DDb.get(),
                           app.m_separate2DDb.get(), app.m_separate3DDb.get(), app.m_uniteSourceDb.get()}) {
        // ASSERT and not EXPECT, because the next two lines dereference db; a null pointer has to
        // end the test here instead of crashing it.
        ASSERT_NE(db, nullptr);
        EXPECT_TRUE(db->m_libraryLoaded);
        EXPECT_FALSE(db->IsOpen());
    }
    for (const auto* set :
         {app.m_countrySet.get(), app.m_projectionSet.get(), app.m_clientSet.get(), app.m_processorSet.get(),
          app.m_processingTypeSet.get(), app.m_contractorSet.get(), app.m_instrumentSet.get(),
          app.m_masterSet.get(), app.m_querySet.get(), app.m_querySet2.get(), app.m_querySet3.get()})
        EXPECT_NE(set, nullptr);
    EXPECT_FALSE(db::networkMode());
}

TEST_F(AppSettings, EmptySettingsGiveTheDefaults) {
    CzelmorApp& app = makeApp();
    // Nothing is stored in the profile beforehand, so the values compared below are the fallbacks
    // ReadSettings() uses for missing keys.
    app.ReadSettings();
    EXPECT_EQ(app.m_workingDirectory, QString());
    EXPECT_EQ(app.m_segyDirectory, QString());
    EXPECT_EQ(app.m_load_unfiltered, 0);
    // A missing switch must not simply read as zero: separated and modelessLines fall back to 1,
    // load_unfiltered to 0.
    EXPECT_EQ(app.m_separated, 1);
    EXPECT_EQ(app.m_modelessLines, 1);
    EXPECT_EQ(app.m_user_version, 10);
    EXPECT_EQ(app.m_seismicDatabase, QString());
    EXPECT_EQ(app.m_dbPass, QString());
    EXPECT_EQ(app.m_texteditor, QStringLiteral("/usr/bin/xdg-open"));
    EXPECT_EQ(app.m_net_hostname, QString());
    EXPECT_EQ(app.m_net_port, 1278);
    EXPECT_EQ(app.m_colorclick, 0xff0000u);
    // With no database selected and no key anywhere, the empty m_dbPass is a normal state and must
    // not produce a message.
    EXPECT_TRUE(app.m_keyStoreMessage.isEmpty());
}

// Each stored value differs from the fallback checked in EmptySettingsGiveTheDefaults, so a key
// that is skipped or misspelled shows up: separated is 0 against 1, user_version 7 against 10,
// net_port 4000 against 1278.
TEST_F(AppSettings, StoredValuesAreRead) {
    Profile::writeSettingString(QStringLiteral("workingDirectory"), QStringLiteral("/data/work"));
    Profile::writeSettingString(QStringLiteral("segyDirectory"), QStringLiteral("/data/segy"));
    Profile::writeSettingInt(QStringLiteral("load_unfiltered"), 1);
    Profile::writeSettingInt(QStringLiteral("separated"), 0);
    Profile::writeSettingInt(QStringLiteral("modelessLines"), 0);
    Profile::writeSettingInt(QStringLiteral("user_version"), 7);
    Profile::writeSettingString(QStringLiteral("seismicDatabase"), QStringLiteral("/data/main.db"));
    Profile::writeSettingString(QStringLiteral("texteditor"), QStringLiteral("/usr/bin/gedit"));
    Profile::writeSettingString(QStringLiteral("net_hostname"), QStringLiteral("dbhost"));
    Profile::writeSettingInt(QStringLiteral("net_port"), 4000);
    Profile::writeSettingInt(QStringLiteral("colorclick"), 0x0000ff);
    CzelmorApp& app = makeApp();
    app.ReadSettings();
    EXPECT_EQ(app.m_workingDirectory, QStringLiteral("/data/work"));
    EXPECT_EQ(app.m_segyDirectory, QStringLiteral("/data/segy"));
    EXPECT_EQ(app.m_load_unfiltered, 1);
    EXPECT_EQ(app.m_separated, 0);
    EXPECT_EQ(app.m_modelessLines, 0);
    EXPECT_EQ(app.m_user_version, 7);
    EXPECT_EQ(app.m_seismicDatabase, QStringLiteral("/data/main.db"));
    EXPECT_EQ(app.m_texteditor, QStringLiteral("/usr/bin/gedit"));
    EXPECT_EQ(app.m_net_hostname, QStringLiteral("dbhost"));
    EXPECT_EQ(app.m_net_port, 4000);
    EXPECT_EQ(app.m_colorclick, 0x0000ffu);
}

// Settings/userName and Settings/developerUserName as start-up reads them, and the Private rules they
// decide: the names compared whole and case-sensitively, an empty user name never the developer.
TEST_F(AppSettings, UserAndDeveloperNamesComeFromTheSettingsAndDecideThePrivateRules) {
    const support::SettingGuard userName(QString::fromLatin1(Profile::kSettings), QStringLiteral("userName"));
    const support::SettingGuard developerName(QString::fromLatin1(Profile::kSettings),
                                              QStringLiteral("developerUserName"));
    // The name in force lives outside the application object, as developerUserName() takes no
    // application. It would outlast the applications built in this test, which is why the guard
    // gets both the present value and the setter.
    const support::SettingGuard developerInForce(app::developerUserName(), app::setDeveloperUserName);
    const QString builtIn = app::defaultDeveloperUserName();
    // Stands for a key that is not stored at all. An empty QString cannot play that part, since
    // the rows use it for a key stored with an empty value, and for the developer name the two
    // give different results.
    const QString absent = QStringLiteral("<absent>");
    struct Case {
        const char* what;
        QString user;
        QString developer;
        int network;
        bool privateRule;     // the eleven Private commands
        bool privateUserRule; // "Out of memory": the user name alone
    };
    // Each row changes one condition of the rules. The last row must leave both names stored as
    // they are there, because the checks after the loop expect to find exactly those values in the
    // profile.
    const Case cases[] = {
        {"no setting", absent, absent, 0, false, false},
        {"empty user, built-in developer", QString(), absent, 0, false, false},
        {"both empty", QString(), QString(), 0, false, false},
        {"user equal to the built-in name", builtIn, absent, 0, true, true},
        {"both set equal", QStringLiteral("kov\u00e1cs"), QStringLiteral("kov\u00e1cs"), 0, true, true},
        {"different case", QStringLiteral("Kov\u00e1cs"), QStringLiteral("kov\u00e1cs"), 0, false, false},
        {"not whole", QStringLiteral("kov\u00e1cs "), QStringLiteral("kov\u00e1cs"), 0, false, false},
        {"built-in name replaced", builtIn, QStringLiteral("kov\u00e1cs"), 0, false, false},
        {"developer emptied", QStringLiteral("kov\u00e1cs"), QString(), 0, false, false},
        {"network mode on", QStringLiteral("kov\u00e1cs"), QStringLiteral("kov\u00e1cs"), 1, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both keys go before each row, or a value from the row before would survive where this
        // one says absent. The "both empty" row stores an empty developer name; left in place, it
        // would keep the next row from falling back to the built-in name, and that row's rules
        // would fail.
        for (const char* key : {"userName", "developerUserName"})
            Profile::remove(QString::fromLatin1(Profile::kSettings), QString::fromLatin1(key));
        if (c.user != absent) Profile::writeSettingString(QStringLiteral("userName"), c.user);
        if (c.developer != absent)
            Profile::writeSettingString(QStringLiteral("developerUserName"), c.developer);
        CzelmorApp& app = makeApp();
        app.ReadSettings();
        // Set after reading and before the rights are built, since Rights takes the mode from this
        // member.
        app.m_networkMode = c.network;
        EXPECT_EQ(app.m_userName, c.user == absent ? QString() : c.user);
        // The names differ when their key is missing: the user name becomes empty, the developer
        // name falls back to the built-in one. A developer name stored as empty stays empty, so
        // the fallback answers to a missing key and not to an empty value.
        EXPECT_EQ(app::developerUserName(), c.developer == absent ? builtIn : c.developer);
        // The first two values stay at 1 in all rows, so the outcomes depend only on the two names
        // and the network mode.
        const app::Rights rights{1, 1, app.m_userName, app.m_networkMode};
        for (int id : {33650, 33651, 33652, 33703, 33765, 33820, 33852, 33855, 33904, 34056, 34169})
            EXPECT_EQ(app::ruleHolds(app::applicationRule(id), rights), c.privateRule) << id;
        // Same rights, different rule: in the "network mode on" row the names match, yet the
        // eleven commands above are refused while this one still holds, because the network mode
        // does not enter into it.
        EXPECT_EQ(app::ruleHolds(app::applicationRule(34209), rights), c.privateUserRule);
        // The title shows the user name read.
        app.m_groupName = QStringLiteral("root");
        // Only the end of the title is compared. An empty user name is not left out together with
        // its separator: the title then ends in " -  (root)", with two spaces.
        EXPECT_TRUE(app::FormatTitle(app).endsWith(QStringLiteral(" - %1 (root)").arg(app.m_userName)))
            << app::FormatTitle(app).toStdString();
    }
    // The program only reads them: writing the settings leaves what the person set.
    CzelmorApp& app = makeApp();
    // The last row left its own developer name in force. Building a new application brings the
    // built-in one back, even before ReadSettings() is called.
    EXPECT_EQ(app::developerUserName(), builtIn);
    // Both names in memory now differ from the stored ones, so if WriteSettings() wrote either of
    // them, "other" would turn up below.
    app.m_userName = QStringLiteral("other");
    app::setDeveloperUserName(QStringLiteral("other"));
    app.WriteSettings();
    EXPECT_EQ(Profile::settingString(QStringLiteral("userName")), QStringLiteral("kov\u00e1cs"));
    EXPECT_EQ(Profile::settingString(QStringLiteral("developerUserName")), QStringLiteral("kov\u00e1cs"));
}

TEST_F(AppSettings, NetworkSettingsAreWrittenBackAndUserVersionNever) {
    CzelmorApp& app = makeApp();
    app.ReadSettings();
    app.m_net_hostname = QStringLiteral("server");
    app.m_user_version = 12;
    app.WriteNetworkSettings();
    // The port was never assigned here, so 1278 is the fallback picked up by ReadSettings(). The 0
    // is what settingInt() would give for a missing key, so getting 1278 proves that the port was
    // really written.
    EXPECT_EQ(Profile::settingInt(QStringLiteral("net_port"), 0), 1278);
    EXPECT_EQ(Profile::settingString(QStringLiteral("net_hostname")), QStringLiteral("server"));
    // The member was changed to 12, so the key has to be missing altogether; finding it with any
    // value would mean it had been written.
    EXPECT_FALSE(Profile::contains(QString::fromLatin1(Profile::kSettings), QStringLiteral("user_version")));
}

TEST_F(AppSettings, WrittenSettingsReadBackWithoutTheKey) {
    CzelmorApp& app = makeApp();
    app.m_workingDirectory = QStringLiteral("/w");
    app.m_segyDirectory = QStringLiteral("/s");
    app.m_load_unfiltered = 1;
    app.m_separated = 0;
    app.m_modelessLines = 0;
    app.m_seismicDatabase = QStringLiteral("/d/main.db");
    app.m_texteditor = QStringLiteral("/usr/bin/vi");
    app.m_net_hostname = QStringLiteral("h");
    app.m_net_port = 99;
    app.m_dbPass = QStringLiteral("never-written");
    app.m_user_version = 3;
    app.WriteSettings();
    // Searching the raw bytes finds the key under whatever name it might be stored, while the next
    // check covers the dbPass name alone.
    EXPECT_FALSE(settingsFileBytes().contains("never-written"));
    EXPECT_FALSE(Profile::contains(QString::fromLatin1(Profile::kSettings), QStringLiteral("dbPass")));
    EXPECT_FALSE(Profile::contains(QString::fromLatin1(Profile::kSettings), QStringLiteral("user_version")));

    CzelmorApp& again = makeApp();
    again.ReadSettings();
    EXPECT_EQ(again.m_workingDirectory, QStringLiteral("/w"));
    EXPECT_EQ(again.m_segyDirectory, QStringLiteral("/s"));
    EXPECT_EQ(again.m_load_unfiltered, 1);
    EXPECT_EQ(again.m_separated, 0);
    EXPECT_EQ(again.m_modelessLines, 0);
    EXPECT_EQ(again.m_seismicDatabase, QStringLiteral("/d/main.db"));
    EXPECT_EQ(again.m_texteditor, QStringLiteral("/usr/bin/vi"));
    EXPECT_EQ(again.m_net_hostname, QStringLiteral("h"));
    EXPECT_EQ(again.m_net_port, 99);
    // The first application held 3. Since that was not written, the second one gets the fallback
    // of 10.
    EXPECT_EQ(again.m_user_version, 10);
    EXPECT_TRUE(again.m_dbPass.isEmpty());
}

// How a key kept in clear in the settings is treated with each kind of credential store: it belongs to
// the database selected, and moves into that file's own entry.
TEST_F(AppSettings, ClearKeyMovesIntoTheStoreOnlyAfterAConfirmedWrite) {
    enum class Store { Reachable, Unreachable, LosesWrites, WritesFail };
    // One flag drives the checks of a pass. True means the key is in the store entry, gone from
    // the settings, and no message is set; false means the reverse of all three.
    struct Case {
        Store store;
        bool moved;
    };
    const Case cases[] = {{Store::Reachable, true},
                          {Store::Unreachable, false},
                          {Store::LosesWrites, false},
                          {Store::WritesFail, false}};
    const QString key = QStringLiteral("s3cr3t-Key");
    const QString entry = CzelmorApp::DbPassName(QStringLiteral("/data/main.db"));
    Profile::writeSettingString(QStringLiteral("seismicDatabase"), QStringLiteral("/data/main.db"));
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.store));
        // Built and scripted before ReadSettings(), which is not handed a store as an argument.
        // Inside the loop this local name also hides store().
        support::ScriptedCredentialStore store;
        store.setReachable(c.store != Store::Unreachable)
            .setLosesWrites(c.store == Store::LosesWrites)
            .setWritesFail(c.store == Store::WritesFail);
        Profile::writeSettingString(QStringLiteral("dbPass"), key);
        CzelmorApp& app = makeApp();
        app.ReadSettings();
        // Holds in all four cases: a failing store must not keep the program from using the key it
        // found in the settings.
        EXPECT_EQ(app.m_dbPass, key);
        const bool stillInSettings =
            Profile::contains(QString::fromLatin1(Profile::kSettings), QStringLiteral("dbPass"));
        // The clear copy may go only once the store really holds the key, or the sole copy would
        // be lost. That is why LosesWrites counts as not moved, just like WritesFail.
        EXPECT_EQ(stillInSettings, !c.moved);
        EXPECT_EQ(store.value(entry) == key, c.moved);
        EXPECT_EQ(app.m_keyStoreMessage.isEmpty(), c.moved);
        // The message explains what went wrong and must not quote the key while doing so.
        EXPECT_FALSE(app.m_keyStoreMessage.contains(key));
        EXPECT_EQ(settingsFileBytes().contains(key.toUtf8()), !c.moved);
        Profile::remove(QString::fromLatin1(Profile::kSettings), QStringLiteral("dbPass"));
    }
}

TEST_F(AppSettings, KeyComesFromTheSelectedFilesOwnEntry) {
    Profile::writeSettingString(QStringLiteral("seismicDatabase"), QStringLiteral("/data/main.db"));
    // Both files have an entry, so picking the wrong one would show as "other-key" and not just as
    // an empty value.
    store().preset(CzelmorApp::DbPassName(QStringLiteral("/data/other.db")), QStringLiteral("other-key"));
    store().preset(CzelmorApp::DbPassName(QStringLiteral("/data/main.db")), QStringLiteral("from-store"));
    CzelmorApp& app = makeApp();
    app.ReadSettings();
    EXPECT_EQ(app.m_dbPass, QStringLiteral("from-store"));
    EXPECT_TRUE(app.m_keyStoreMessage.isEmpty());
    // The whole log is compared: one read of the selected file's entry, with no write back, no
    // look at the other file and no lookup of the older "dbPass" entry once the file's own entry
    // has answered.
    EXPECT_EQ(store().operations(),
              QStringList{QStringLiteral("read ") + CzelmorApp::DbPassName(QStringLiteral("/data/main.db"))});
    // One file, one entry, however the settings spell its path.
    EXPECT_EQ(CzelmorApp::DbPassName(QStringLiteral("/data/x/../main.db")),
              CzelmorApp::DbPassName(QStringLiteral("/data/main.db")));
    EXPECT_NE(CzelmorApp::DbPassName(QStringLiteral("/data/main.db")),
              CzelmorApp::DbPassName(QStringLiteral("/data/other.db")));
}

// The one entry an older setup kept in the store goes into the selected file's own entry; a file whose
// own entry holds a key keeps it.
TEST_F(AppSettings, TheOlderSingleEntryMovesIntoTheSelectedFilesEntry) {
    const QString entry = CzelmorApp::DbPassName(QStringLiteral("/data/main.db"));
    Profile::writeSettingString(QStringLiteral("seismicDatabase"), QStringLiteral("/data/main.db"));
    store().preset(QStringLiteral("dbPass"), QStringLiteral("older"));
    CzelmorApp& app = makeApp();
    app.ReadSettings();
    EXPECT_EQ(app.m_dbPass, QStringLiteral("older"));
    EXPECT_TRUE(app.m_keyStoreMessage.isEmpty());
    EXPECT_EQ(store().value(entry), QStringLiteral("older"));
    // The older entry is moved, not copied. Left behind, it would be handed in the same way to the
    // next selected file that has no entry of its own.
    EXPECT_FALSE(store().contains(QStringLiteral("dbPass")));

    // The first reading removed the older entry, so it is put back here to compete with the file's
    // own entry.
    store().preset(QStringLiteral("dbPass"), QStringLiteral("older"));
    store().preset(entry, QStringLiteral("newer"));
    CzelmorApp& again = makeApp();
    again.ReadSettings();
    EXPECT_EQ(again.m_dbPass, QStringLiteral("newer"));
    EXPECT_EQ(store().value(entry), QStringLiteral("newer"));
}

TEST_F(AppSettings, UnreachableStoreLeavesTheKeyEmptyWithAReason) {
    Profile::writeSettingString(QStringLiteral("seismicDatabase"), QStringLiteral("/data/main.db"));
    // The entry does exist, so the empty key below comes from the unreachable store and not from a
    // missing entry; that difference is what the message has to tell.
    store().preset(CzelmorApp::DbPassName(QStringLiteral("/data/main.db")), QStringLiteral("from-store"));
    store().setReachable(false);
    CzelmorApp& app = makeApp();
    app.ReadSettings();
    EXPECT_TRUE(app.m_dbPass.isEmpty());
    EXPECT_FALSE(app.m_keyStoreMessage.isEmpty());
}

TEST_F(AppSettings, ANewKeyNeverLandsInTheSettingsFile) {
    const QString oldKey = QStringLiteral("old-clear-key");
    const QString newKey = QStringLiteral("brand-new-key");
    const QString path = QStringLiteral("/data/main.db");
    CzelmorApp& app = makeApp();
    // The selection is set directly, without ReadSettings(). StoreDbPass() treats the clear copy
    // as belonging to this file, so the path passed to it decides whether that copy may be
    // removed.
    app.m_seismicDatabase = path;

    // Without a reachable store the new key is refused and written nowhere; the old clear copy stays.
    Profile::writeSettingString(QStringLiteral("dbPass"), oldKey);
    store().setReachable(false);
    const platform::Status refused = app.StoreDbPass(path, newKey);
    EXPECT_FALSE(refused.ok());
    EXPECT_FALSE(refused.message().contains(newKey));
    EXPECT_FALSE(settingsFileBytes().contains(newKey.toUtf8()));
    EXPECT_TRUE(settingsFileBytes().contains(oldKey.toUtf8()));

    // A store that loses the write does not count either.
    store().setReachable(true).setLosesWrites(true);
    EXPECT_FALSE(app.StoreDbPass(path, newKey).ok());
    EXPECT_TRUE(settingsFileBytes().contains(oldKey.toUtf8()));

    // Another file's key leaves the clear copy, which stands for the selected file.
    store().setLosesWrites(false);
    // The store works again and the write succeeds, so the clear copy can survive only because the
    // path is not the selected one.
    EXPECT_TRUE(app.StoreDbPass(QStringLiteral("/data/other.db"), newKey).ok());
    EXPECT_TRUE(settingsFileBytes().contains(oldKey.toUtf8()));

    // A confirmed write keeps the key in the store, and the stale clear copy goes.
    EXPECT_TRUE(app.StoreDbPass(path, newKey).ok());
    EXPECT_EQ(store().value(CzelmorApp::DbPassName(path)), newKey);
    EXPECT_FALSE(settingsFileBytes().contains(newKey.toUtf8()));
    EXPECT_FALSE(settingsFileBytes().contains(oldKey.toUtf8()));
    // The two refusals above were reported through the returned Status alone; StoreDbPass() shows
    // nothing to the user, which leaves that to its caller.
    EXPECT_TRUE(m_ui.messages().empty());
}

TEST_F(AppSettings, UsersDirectoryBesideTheProgramOrInTheUsersDataFolder) {
    CzelmorApp& app = makeApp();
    const QString program = m_dir.file(QStringLiteral("bin"));
    QDir().mkpath(program);
    app.DeriveProgramDirectories(program);
    EXPECT_EQ(app.m_programFolder, program);
    // The users folder did not exist before the call, so DeriveProgramDirectories() has to create
    // it as well as name it.
    EXPECT_EQ(app.m_usersDirectory, QDir(program).filePath(QStringLiteral("users")));
    EXPECT_TRUE(QFileInfo(app.m_usersDirectory).isDir());

    // A folder where nothing can be created: a regular file stands in for it.
    const QString blocked = m_dir.file(QStringLiteral("not-a-folder"));
    // A regular file makes creating a subfolder fail even for a privileged account, which a
    // read-only folder would not.
    QFile file(blocked);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    app.DeriveProgramDirectories(blocked);
    // Only the users directory falls back to the data folder; the program folder stays as it was
    // given.
    EXPECT_EQ(app.m_programFolder, blocked);
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    EXPECT_EQ(app.m_usersDirectory, QDir(data).filePath(QStringLiteral("users")));
    EXPECT_TRUE(QFileInfo(app.m_usersDirectory).isDir());
}

TEST_F(AppSettings, DatabaseAndEditorPathsAreSplit) {
    CzelmorApp& app = makeApp();
    app.m_seismicDatabase = QStringLiteral("/srv/seis/main.sqlite");
    app.SetDatabasePaths();
    EXPECT_EQ(app.m_dbDirectory, QStringLiteral("/srv/seis"));
    EXPECT_EQ(app.m_dbFileName, QStringLiteral("main.sqlite"));
    // An empty path has to clear both parts; otherwise the directory and file name of the earlier
    // database would linger.
    app.m_seismicDatabase.clear();
    app.SetDatabasePaths();
    EXPECT_TRUE(app.m_dbDirectory.isEmpty());
    EXPECT_TRUE(app.m_dbFileName.isEmpty());
    app.m_texteditor = QStringLiteral("/usr/bin/gedit");
    app.SetEditorPaths();
    EXPECT_EQ(app.m_editorDir, QStringLiteral("/usr/bin"));
    EXPECT_EQ(app.m_editorFile, QStringLiteral("gedit"));
}

TEST_F(AppSettings, ModificationTimeOfTheMainDatabaseFile) {
    CzelmorApp& app = makeApp();
    app.m_seismicDatabase = makeMainFile();
    // Single-digit parts show the zero padding: 4, 5, 6, 7 and 8 must come out as 04.05 06:07:08.
    // The value is local time, and so is the expected text.
    const QDateTime when(QDate(2023, 4, 5), QTime(6, 7, 8));
    {
        // The inner block closes the file before its time is read. setFileTime() needs an open
        // file, and ReadWrite opens it without truncating the contents.
        QFile f(app.m_seismicDatabase);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
    }
    app.RefreshDbModificationTime();
    EXPECT_EQ(app.m_dbModificationTime, QStringLiteral("2023.04.05 06:07:08"));
    // A file that is not there must give an empty text, not the time kept from the previous
    // refresh.
    app.m_seismicDatabase = m_dir.file(QStringLiteral("missing.db"));
    app.RefreshDbModificationTime();
    EXPECT_TRUE(app.m_dbModificationTime.isEmpty());
}

} // namespace
