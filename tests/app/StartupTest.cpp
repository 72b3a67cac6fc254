// Start-up on real database files: the settings dialog when the working directory is missing, the
// database selection when the main database is refused, united SPS files, the user version, the text
// editor, the caches and the title.
#include "AppTestSupport.h"

#include "app/BuildDate.h"
#include "app/CommandTable.h"
#include "app/MainFrame.h"
#include "app/SelectDatabase.h"
#include "app/SetSystemVariables.h"
#include "app/Windows.h"
#include "db/SpsOwner.h"
#include "db/SqliteDB.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>

using namespace apptest;
using platform::IDCANCEL;
using platform::IDOK;
using platform::Profile;

namespace {

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class Startup : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        app::Windows::reset();
        m_work = m_dir.file(QStringLiteral("work"));
        QDir().mkpath(m_work);
    }
    void TearDown() override {
        m_app.reset();
        app::Windows::reset();
    }

    // Settings of a machine that has run the program before: working directory, main database and an
    // editor that exist.
    QString prepareSettings(const QString& mainName = QStringLiteral("main.db")) {
        const QString path = makeMainFile(mainName);
        Profile::writeSettingString(QStringLiteral("workingDirectory"), m_work);
        Profile::writeSettingString(QStringLiteral("seismicDatabase"), path);
        Profile::writeSettingString(QStringLiteral("texteditor"), editor());
        return path;
    }

    QString editor() {
        const QString path = m_dir.file(QStringLiteral("editor"));
        if (!QFileInfo::exists(path)) {
            QFile f(path);
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        }
        return path;
    }

    CMainFrame& frame() { return *static_cast<CMainFrame*>(m_app->m_pMainWnd); }

    QString m_work;
};

TEST_F(Startup, FirstStartShowsTheSettingsDialogAndCancelEndsWithTheDirectoryMessage) {
    CzelmorApp& app = makeApp();
    bool opened = false;
    m_ui.onModal<CSetSystemVariables>([&](CSetSystemVariables& d) {
        opened = true;
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Set system variables!"));
        EXPECT_EQ(d.m_workingDirectory, QString());
        EXPECT_EQ(qobject_cast<QLineEdit*>(d.control(CSetSystemVariables::IDC_TEXT_EDITOR))->text(),
                  QStringLiteral("/usr/bin/xdg-open"));
        d.reject();
        return d.result();
    });
    m_ui.expectMessage(QStringLiteral(" directory does not exists!"));
    EXPECT_FALSE(app.InitInstance());
    EXPECT_TRUE(opened);
    EXPECT_EQ(m_ui.messageTexts(), QStringList{QStringLiteral(" directory does not exists!")});
    EXPECT_TRUE(m_ui.exitCodes().empty());
    EXPECT_FALSE(
        Profile::contains(QString::fromLatin1(Profile::kSettings), QStringLiteral("workingDirectory")));
}

TEST_F(Startup, FirstStartChoosesFolderAndDatabaseThenAsksForARestart) {
    const QString chosen = makeMainFile(QStringLiteral("chosen.db"));
    CzelmorApp& app = makeApp();
    m_ui.queueDirectory(m_work);
    m_ui.onModal<CSetSystemVariables>([&](CSetSystemVariables& d) {
        qobject_cast<QPushButton*>(d.control(CSetSystemVariables::IDC_WORKING_DIRECTORY_LABEL))->click();
        d.accept();
        return d.result();
    });
    // No database is set: it is refused without a message of its own, and the selection opens.
    m_ui.queueSaveFileName(chosen);
    m_ui.onModal<CSelectDatabase>([&](CSelectDatabase& d) {
        EXPECT_EQ(d.windowTitle(),
                  QStringLiteral("Database or key bellow is not correct. Select other database or key!"));
        qobject_cast<QPushButton*>(d.control(CSelectDatabase::IDC_MAIN_DATABASE_LABEL))->click();
        d.accept();
        return d.result();
    });
    const QString saved =
        QStringLiteral("%1 database successfully selected.\nRestart program to use the new database!")
            .arg(chosen);
    m_ui.expectMessage(saved);
    EXPECT_FALSE(app.InitInstance());
    EXPECT_EQ(m_ui.messageTexts(), QStringList{saved});
    EXPECT_EQ(m_ui.exitCodes(), std::vector<int>{0});
    EXPECT_EQ(Profile::settingString(QStringLiteral("workingDirectory")), m_work);
    EXPECT_EQ(Profile::settingString(QStringLiteral("seismicDatabase")), chosen);
    EXPECT_FALSE(app.m_mainDb->IsOpen());
}

// A refused database whose selection brings nothing new ends the program instead of running on it.
TEST_F(Startup, RefusedDatabaseWithoutANewChoiceEndsWithCodeZero) {
    enum class Answer { Cancel, SameValues };
    for (Answer answer : {Answer::Cancel, Answer::SameValues}) {
        SCOPED_TRACE(int(answer));
        support::ScriptedUi ui;
        prepareSettings();
        const QString empty = m_dir.file(QStringLiteral("no-tables.db"));
        QFile(empty).open(QIODevice::WriteOnly);
        Profile::writeSettingString(QStringLiteral("seismicDatabase"), empty);
        CzelmorApp& app = makeApp();
        ui.onModal<CSelectDatabase>([&](CSelectDatabase& d) {
            EXPECT_EQ(d.m_databasePath, empty);
            if (answer == Answer::Cancel) {
                d.reject();
            } else {
                d.accept();
            }
            return d.result();
        });
        const QString ends = QStringLiteral("%1 database was not opened.\nThe program ends!").arg(empty);
        ui.expectMessage(ends);
        EXPECT_FALSE(app.InitInstance());
        EXPECT_EQ(ui.exitCodes(), std::vector<int>{0});
        EXPECT_EQ(Profile::settingString(QStringLiteral("seismicDatabase")), empty);
        m_app.reset();
        app::Windows::reset();
    }
}

TEST_F(Startup, CompleteStartOpensTheWindowWithRightsCachesAndTitle) {
    const QString path = prepareSettings();
    {
        auto db = support::createMainDatabase(path);
        support::execOrFail(
            *db, QStringLiteral("INSERT INTO countries (country, country_code) VALUES ('Hungary','HU')"));
    }
    CzelmorApp& app = makeApp();
    ASSERT_TRUE(app.InitInstance());
    EXPECT_TRUE(m_ui.messages().empty());
    EXPECT_EQ(app.m_isRoot, 1);
    EXPECT_EQ(app.m_mayEdit, 1);
    EXPECT_EQ(app.m_groupName, QStringLiteral("root"));
    EXPECT_EQ(app.m_relationsById, 1);
    EXPECT_EQ(app.m_networkMode, 0);
    EXPECT_EQ(app.m_listedWells, 100);
    EXPECT_EQ(app.m_dbDirectory, m_dir.path());
    EXPECT_EQ(app.m_dbFileName, QStringLiteral("main.db"));
    EXPECT_EQ(app.m_editorFile, QStringLiteral("editor"));
    EXPECT_TRUE(QFileInfo(app.m_usersDirectory).isDir());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}\\.\\d{2}\\.\\d{2} \\d{2}:\\d{2}:\\d{2}$"))
                    .match(app.m_buildDate)
                    .hasMatch())
        << app.m_buildDate.toStdString();
    EXPECT_EQ(app.GetCountryName(QStringLiteral("1")), QStringLiteral("Hungary"));
    // Start-up writes the network settings back every time.
    EXPECT_EQ(Profile::settingInt(QStringLiteral("net_port"), 0), 1278);
    EXPECT_TRUE(Profile::contains(QString::fromLatin1(Profile::kSettings), QStringLiteral("net_hostname")));
    // Separated SPS databases open on demand only.
    EXPECT_FALSE(app.m_sps2DDb->IsOpen());
    EXPECT_FALSE(QFileInfo::exists(m_dir.file(QStringLiteral("sps2D.db"))));

    ASSERT_NE(app.m_pMainWnd, nullptr);
    EXPECT_TRUE(app.m_pMainWnd->isVisible());
    const QString expected =
        QStringLiteral("zelmor v. 6.6.0.29 - Seismic processing database (%1 %2) -  (root)")
            .arg(path, app.m_dbModificationTime);
    EXPECT_EQ(app.m_pMainWnd->windowTitle(), expected);
    EXPECT_FALSE(app.m_dbModificationTime.isEmpty());
    for (int id : {32785, 32784, 33833, 33830}) {
        SCOPED_TRACE(id);
        ASSERT_NE(frame().commands().action(id), nullptr);
        EXPECT_TRUE(frame().commands().action(id)->isEnabled());
    }
}

TEST_F(Startup, UserVersionComesFromTheDatabase) {
    const QString path = prepareSettings();
    {
        auto db = support::createMainDatabase(path);
        support::execOrFail(*db, QStringLiteral("PRAGMA user_version = 7"));
    }
    Profile::writeSettingInt(QStringLiteral("user_version"), 3);
    CzelmorApp& app = makeApp();
    ASSERT_TRUE(app.InitInstance());
    EXPECT_EQ(app.m_user_version, 7);
}

TEST_F(Startup, UnitedModeLeavesAMissingSpsFileUnmadeUntilAnImportWhenTheSelectionIsCancelled) {
    const QString main = prepareSettings();
    // The main database holds figures of 3D SPS rows (a swath of project 2): its united file should be there.
    support::execOrFail(
        *support::createMainDatabase(main),
        QStringLiteral("INSERT INTO swathes (aproject_id, swath, numberofffids) VALUES (2, 'S1', 10)"));
    Profile::writeSettingInt(QStringLiteral("separated"), 0);
    const QString sps2D = m_dir.file(QStringLiteral("sps2D.db"));
    const QString sps3D = m_dir.file(QStringLiteral("sps3D.db"));
    support::createSpsDatabase(sps2D)->Close();
    CzelmorApp& app = makeApp();
    m_ui.onModal<CSelectDatabase>([](CSelectDatabase& d) {
        EXPECT_EQ(d.windowTitle(),
                  QStringLiteral("Database or key bellow is not correct. Select other database or key!"));
        d.reject();
        return d.result();
    });
    ASSERT_TRUE(app.InitInstance());
    EXPECT_TRUE(m_ui.messages().empty());
    EXPECT_EQ(app.m_sps2DName, QStringLiteral("sps2D.db"));
    EXPECT_EQ(app.m_sps2DPath, sps2D);
    EXPECT_EQ(app.m_sps3DName, QStringLiteral("sps3D.db"));
    EXPECT_EQ(app.m_sps3DPath, sps3D);
    EXPECT_TRUE(app.m_sps2DDb->IsOpen());
    EXPECT_FALSE(app.m_sps3DDb->IsOpen());
    EXPECT_FALSE(QFileInfo::exists(sps3D));
    // A command's opening names the file and makes none; only an import's makes it.
    const platform::Status read = app.TrySwitchSps3DDatabase(QStringLiteral("1"));
    EXPECT_EQ(read.message(), QStringLiteral("SPS file missing (sps3D.db)"));
    EXPECT_FALSE(QFileInfo::exists(sps3D));
    EXPECT_EQ(app.MissingSpsFile(db::SpsKind::ThreeD, QStringLiteral("1")), QString());
    EXPECT_TRUE(app.SpsFileNeverMade(db::SpsKind::ThreeD, QStringLiteral("1")));
    // Nor does an import make anew a file whose swaths the main database counts: it names them.
    EXPECT_TRUE(
        app.TrySwitchSps3DDatabase(QStringLiteral("2"), db::SpsOpening::Create)
            .message()
            .startsWith(QStringLiteral("SPS file missing (sps3D.db)\nThe main database holds SPS rows of 1 "
                                       "line in it: swath S1 of 2.")));
    EXPECT_FALSE(QFileInfo::exists(sps3D));
    // Without such figures the first import makes it.
    support::execOrFail(*app.m_mainDb, QStringLiteral("UPDATE swathes SET numberofffids = 0"));
    ASSERT_TRUE(app.TrySwitchSps3DDatabase(QStringLiteral("1"), db::SpsOpening::Create).ok());
    EXPECT_TRUE(app.m_sps3DDb->IsOpen());
    EXPECT_FALSE(app.SpsFileNeverMade(db::SpsKind::ThreeD, QStringLiteral("1")));
    // The four tables and the record of the main database the file belongs to.
    EXPECT_EQ(namesOf(sps3D, "table"),
              QStringLiteral("headers\nreceivers\nrelations\nsources\nsps_marks\nsps_writer"));
    EXPECT_EQ(namesOf(sps3D, "index"),
              QStringLiteral("headers_swath_id\nreceivers_swath_id\nrelations_swath_id\nsources_swath_id"));
    EXPECT_TRUE(app.m_pMainWnd->windowTitle().contains(QStringLiteral("-UNITED-")));
}

TEST_F(Startup, UnitedModeWithAMissingSpsFileAndANewDatabaseAsksForARestart) {
    const QString main = prepareSettings();
    support::execOrFail(*support::createMainDatabase(main),
                        QStringLiteral("INSERT INTO alines (line, numberofrecords) VALUES ('L-1', 12)"));
    const QString other = makeMainFile(QStringLiteral("other.db"));
    Profile::writeSettingInt(QStringLiteral("separated"), 0);
    CzelmorApp& app = makeApp();
    m_ui.queueSaveFileName(other);
    m_ui.onModal<CSelectDatabase>([](CSelectDatabase& d) {
        d.OnBrowseDatabase();
        d.accept();
        return d.result();
    });
    m_ui.expectMessage(QStringLiteral("%1 database successfully selected.").arg(other));
    EXPECT_FALSE(app.InitInstance());
    EXPECT_EQ(m_ui.exitCodes(), std::vector<int>{0});
    EXPECT_FALSE(QFileInfo::exists(m_dir.file(QStringLiteral("sps2D.db"))));
    EXPECT_EQ(Profile::settingString(QStringLiteral("seismicDatabase")), other);
}

// A united file is missing only where the main database holds figures computed from its rows. A database
// that never had 3D SPS imported starts without sps3D.db and without a word, every time; its first 3D
// import makes the file, which the next start opens. A swath with counts or a 3D envelope says that 3D
// rows were loaded: the file is said missing as before, and the selection offered.
TEST_F(Startup, UnitedModeWithoutSpsDataOfAKindStartsWithoutTheSelection) {
    const struct {
        const char* what;
        const char* sql; // what the main database holds of 3D SPS data
        bool missing;
    } cases[] = {
        {"no 3D data", "INSERT INTO aprojects3D (project) VALUES ('P3')", false},
        {"a swath with counts",
         "INSERT INTO swathes (aproject_id, swath, numberofreceivers) VALUES (1,'S',4)", true},
        {"an envelope", "INSERT INTO contoures3D (project_id, easting, northing) VALUES (1, 10, 20)", true},
    };
    const QString sps2D = m_dir.file(QStringLiteral("sps2D.db"));
    const QString sps3D = m_dir.file(QStringLiteral("sps3D.db"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(m_dir.file(QStringLiteral("main.db")));
        QFile::remove(sps2D);
        QFile::remove(sps3D);
        const QString main = prepareSettings();
        {
            auto db = support::createMainDatabase(main);
            support::execOrFail(*db,
                                QStringLiteral("INSERT INTO alines (line, numberofrecords) VALUES ('L', 5)"));
            support::execOrFail(*db, QString::fromLatin1(c.sql));
        }
        support::createSpsDatabase(sps2D)->Close();
        Profile::writeSettingInt(QStringLiteral("separated"), 0);
        for (int start = 1; start <= 3; ++start) {
            SCOPED_TRACE(start);
            support::ScriptedUi ui;
            bool offered = false;
            if (c.missing)
                ui.onModal<CSelectDatabase>([&offered](CSelectDatabase& d) {
                    offered = true;
                    d.reject();
                    return d.result();
                });
            CzelmorApp& app = makeApp();
            ASSERT_TRUE(app.InitInstance()) << ui.messageTexts().join(QLatin1Char('|')).toStdString();
            EXPECT_TRUE(ui.messages().empty()) << ui.messageTexts().join(QLatin1Char('|')).toStdString();
            EXPECT_EQ(offered, c.missing);
            EXPECT_TRUE(app.m_sps2DDb->IsOpen());
            EXPECT_FALSE(app.m_sps3DDb->IsOpen());
            EXPECT_FALSE(QFileInfo::exists(sps3D));
            if (c.missing) {
                m_app.reset();
                app::Windows::reset();
                break;
            }
            // Nothing is missing: a command over project 1 finds no file that was ever made.
            EXPECT_TRUE(app.SpsFileNeverMade(db::SpsKind::ThreeD, QStringLiteral("1")));
            EXPECT_EQ(app.MissingSpsFile(db::SpsKind::ThreeD, QStringLiteral("1")), QString());
            if (start == 3) {
                // The first import's opening makes the file.
                ASSERT_TRUE(app.TrySwitchSps3DDatabase(QStringLiteral("1"), db::SpsOpening::Create).ok());
                EXPECT_TRUE(QFileInfo::exists(sps3D));
            }
            m_app.reset();
            app::Windows::reset();
        }
        if (c.missing) continue;
        // The next start opens the file the import made, without a word.
        support::ScriptedUi ui;
        CzelmorApp& app = makeApp();
        ASSERT_TRUE(app.InitInstance());
        EXPECT_TRUE(ui.messages().empty()) << ui.messageTexts().join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(app.m_sps3DDb->IsOpen());
        m_app.reset();
        app::Windows::reset();
    }
}

// A file manager's copy of the main database beside the original finds united SPS files that belong to the
// original. The start says so and offers the selection, never an end without a way back: a Cancel goes on
// without the files, which stay untouched and are named by every command over them; choosing the original
// asks for the restart that opens it.
TEST_F(Startup, UnitedModeOnACopyBesideTheOriginalOffersTheSelectionInsteadOfEnding) {
    const QString original = prepareSettings(QStringLiteral("seismic.db"));
    Profile::writeSettingInt(QStringLiteral("separated"), 0);
    const QString sps2D = m_dir.file(QStringLiteral("sps2D.db"));
    const QString sps3D = m_dir.file(QStringLiteral("sps3D.db"));
    // Both files as the original made them.
    {
        CSqliteDB main;
        ASSERT_EQ(main.Open(original, QString()), 0);
        for (const QString& path : {sps2D, sps3D})
            ASSERT_EQ(
                db::spsOwner::RecordWriter(*support::createSpsDatabase(path), db::spsOwner::OwnerOf(main)),
                QString());
    }
    {
        CzelmorApp& app = makeApp();
        ASSERT_TRUE(app.InitInstance()) << m_ui.messageTexts().join(QLatin1Char('|')).toStdString();
        ASSERT_TRUE(app.m_sps2DDb->IsOpen());
        ASSERT_TRUE(app.m_sps3DDb->IsOpen());
        m_app.reset();
        app::Windows::reset();
    }
    const QString copy = m_dir.file(QStringLiteral("seismic_copy.db"));
    ASSERT_TRUE(QFile::copy(original, copy));
    const QByteArray bytes2D = fileBytes(sps2D);
    const QByteArray bytes3D = fileBytes(sps3D);
    const auto goesOnWithout = [](const QString& path) {
        return QStringLiteral("%1 stays closed: the program goes on without it").arg(path);
    };

    enum class Answer { Cancel, Original };
    for (const Answer answer : {Answer::Cancel, Answer::Original}) {
        SCOPED_TRACE(int(answer));
        Profile::writeSettingString(QStringLiteral("seismicDatabase"), copy);
        support::ScriptedUi ui;
        CzelmorApp& app = makeApp();
        ui.expectMessage(sps2D);
        if (answer == Answer::Cancel) {
            ui.onModal<CSelectDatabase>([&](CSelectDatabase& d) {
                EXPECT_EQ(d.m_databasePath, copy);
                d.reject();
                return d.result();
            });
            ui.expectMessage(goesOnWithout(sps2D));
            // Offered once: the other united file is said and left closed.
            ui.expectMessage(sps3D);
            ui.expectMessage(goesOnWithout(sps3D));
            ASSERT_TRUE(app.InitInstance()) << ui.messageTexts().join(QLatin1Char('|')).toStdString();
            EXPECT_TRUE(ui.exitCodes().empty());
            EXPECT_TRUE(app.m_pMainWnd->isVisible());
            // Each refusal names the main database the file belongs to.
            const QStringList told = ui.messageTexts();
            ASSERT_EQ(told.size(), 4);
            for (const int i : {0, 2})
                EXPECT_TRUE(told[i].contains(QStringLiteral("seismic.db"))) << told[i].toStdString();
            EXPECT_FALSE(app.m_sps2DDb->IsOpen());
            EXPECT_FALSE(app.m_sps3DDb->IsOpen());
            // A command over a refused file names the refusal and leaves the file closed.
            for (const db::SpsKind kind : {db::SpsKind::TwoD, db::SpsKind::ThreeD}) {
                const bool twoD = kind == db::SpsKind::TwoD;
                const platform::Status read = twoD ? app.TrySwitchSps2DDatabase(QStringLiteral("1"))
                                                   : app.TrySwitchSps3DDatabase(QStringLiteral("1"));
                EXPECT_FALSE(read.ok());
                EXPECT_TRUE(read.message().contains(twoD ? sps2D : sps3D)) << read.message().toStdString();
                EXPECT_FALSE((twoD ? app.m_sps2DDb : app.m_sps3DDb)->IsOpen());
            }
            EXPECT_EQ(Profile::settingString(QStringLiteral("seismicDatabase")), copy);
            m_app.reset();
            app::Windows::reset();
            EXPECT_EQ(fileBytes(sps2D), bytes2D);
            EXPECT_EQ(fileBytes(sps3D), bytes3D);
            continue;
        }
        ui.queueSaveFileName(original);
        ui.onModal<CSelectDatabase>([](CSelectDatabase& d) {
            d.OnBrowseDatabase();
            d.accept();
            return d.result();
        });
        ui.expectMessage(QStringLiteral("%1 database successfully selected.").arg(original));
        EXPECT_FALSE(app.InitInstance());
        EXPECT_EQ(ui.exitCodes(), std::vector<int>{0});
        EXPECT_EQ(Profile::settingString(QStringLiteral("seismicDatabase")), original);
        m_app.reset();
        app::Windows::reset();
        // The next start opens the original with both its files, without a word.
        support::ScriptedUi next;
        CzelmorApp& again = makeApp();
        ASSERT_TRUE(again.InitInstance()) << next.messageTexts().join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(next.messages().empty());
        EXPECT_TRUE(again.m_sps2DDb->IsOpen());
        EXPECT_TRUE(again.m_sps3DDb->IsOpen());
        m_app.reset();
        app::Windows::reset();
    }
}

TEST_F(Startup, MissingEditorIsAskedForOnceAndCancelGoesOnWithoutOne) {
    prepareSettings();
    const QString missing = m_dir.file(QStringLiteral("no-such-editor"));
    Profile::writeSettingString(QStringLiteral("texteditor"), missing);
    CzelmorApp& app = makeApp();
    m_ui.expectMessage(
        QStringLiteral("%1\ntext editor does not exist.\nSelect new texteditor!").arg(missing));
    m_ui.onModal<CSetSystemVariables>([](CSetSystemVariables& d) {
        d.reject();
        return d.result();
    });
    ASSERT_TRUE(app.InitInstance());
    EXPECT_EQ(app.m_texteditor, missing);
    // Showing a report then says that the editor is missing.
    m_ui.expectMessage(QStringLiteral("%1\ntext editor does not exist!").arg(missing));
    EXPECT_EQ(app.CheckTextEditor(), 0);
    EXPECT_EQ(m_ui.messages().size(), 2u);
}

TEST_F(Startup, MissingEditorReplacedInTheDialogIsSaved) {
    prepareSettings();
    const QString chosen = editor();
    Profile::writeSettingString(QStringLiteral("texteditor"), m_dir.file(QStringLiteral("gone")));
    CzelmorApp& app = makeApp();
    m_ui.expectMessage(QStringLiteral("text editor does not exist.\nSelect new texteditor!"));
    m_ui.queueOpenFileName(chosen);
    m_ui.onModal<CSetSystemVariables>([](CSetSystemVariables& d) {
        qobject_cast<QPushButton*>(d.control(CSetSystemVariables::IDC_TEXT_EDITOR_LABEL))->click();
        d.accept();
        return d.result();
    });
    ASSERT_TRUE(app.InitInstance());
    EXPECT_EQ(app.m_texteditor, chosen);
    EXPECT_EQ(app.m_editorDir, m_dir.path());
    EXPECT_EQ(Profile::settingString(QStringLiteral("texteditor")), chosen);
    EXPECT_EQ(app.CheckTextEditor(), 1);
}

TEST_F(Startup, CacheThatFailsToLoadEndsTheStart) {
    const QString path = prepareSettings();
    {
        // The layout check accepts the table, but it has no rowid for the cache to read.
        auto db = support::createMainDatabase(path);
        support::execOrFail(*db,
                            QStringLiteral("DROP TABLE instruments; CREATE TABLE instruments ( 'xid' INTEGER "
                                           "PRIMARY KEY ASC, 'instrument' TEXT) WITHOUT ROWID"));
    }
    CzelmorApp& app = makeApp();
    m_ui.expectMessage(QStringLiteral("SELECT rowid, instrument FROM instruments\n"));
    EXPECT_FALSE(app.InitInstance());
    EXPECT_EQ(m_ui.messages().size(), 1u);
    EXPECT_TRUE(m_ui.exitCodes().empty());
}

// Without a credential store, a key typed for the same database is tried at once and kept for this run
// only.
TEST_F(Startup, KeyTypedWithoutACredentialStoreOpensTheDatabaseForThisRun) {
    const QString key = QStringLiteral("demo-Key-1");
    const QString path = makeMainFile(QStringLiteral("keyed.db"), key, QString::fromLatin1(kCipher));
    Profile::writeSettingString(QStringLiteral("workingDirectory"), m_work);
    Profile::writeSettingString(QStringLiteral("seismicDatabase"), path);
    Profile::writeSettingString(QStringLiteral("texteditor"), editor());
    store().setReachable(false);
    CzelmorApp& app = makeApp();
    m_ui.expectMessage(QStringLiteral("DROP TABLE IF EXISTS temp.receiverlist\n"));
    m_ui.onModal<CSelectDatabase>([&](CSelectDatabase& d) {
        auto* edit = qobject_cast<QLineEdit*>(d.control(CSelectDatabase::IDC_KEY));
        EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
        EXPECT_TRUE(edit->text().isEmpty());
        edit->setText(key);
        d.accept();
        return d.result();
    });
    m_ui.expectMessage(QStringLiteral("The database key was not saved!\n"));
    ASSERT_TRUE(app.InitInstance());
    EXPECT_TRUE(m_ui.exitCodes().empty());
    EXPECT_EQ(app.m_dbPass, key);
    EXPECT_TRUE(app.m_mainDb->IsOpen());
    EXPECT_EQ(Profile::settingString(QStringLiteral("seismicDatabase")), path);
    EXPECT_FALSE(settingsFileBytes().contains(key.toUtf8()));
    for (const auto& message : m_ui.messages())
        EXPECT_FALSE(message.text.contains(key));
}

TEST_F(Startup, KeyTypedWithAStoreIsSavedAndAsksForARestart) {
    const QString key = QStringLiteral("demo-Key-2");
    const QString path = makeMainFile(QStringLiteral("keyed.db"), key, QString::fromLatin1(kCipher));
    Profile::writeSettingString(QStringLiteral("workingDirectory"), m_work);
    Profile::writeSettingString(QStringLiteral("seismicDatabase"), path);
    CzelmorApp& app = makeApp();
    m_ui.expectMessage(QStringLiteral("DROP TABLE IF EXISTS temp.receiverlist\n"));
    m_ui.onModal<CSelectDatabase>([&](CSelectDatabase& d) {
        qobject_cast<QLineEdit*>(d.control(CSelectDatabase::IDC_KEY))->setText(key);
        d.accept();
        return d.result();
    });
    m_ui.expectMessage(QStringLiteral("%1 database successfully selected.").arg(path));
    EXPECT_FALSE(app.InitInstance());
    EXPECT_EQ(m_ui.exitCodes(), std::vector<int>{0});
    EXPECT_EQ(store().value(CzelmorApp::DbPassName(path)), key);
    EXPECT_FALSE(settingsFileBytes().contains(key.toUtf8()));
}

// Each main database keeps its own key: a start on a keyed file, "Select database" of a plain one and back,
// both times with the key field left empty, and the next start opens the keyed file with its key.
TEST_F(Startup, SwitchingToAPlainDatabaseAndBackWithEmptyKeyFieldsKeepsTheKeyedOnesKey) {
    const QString key = QStringLiteral("own-Key-4");
    const QString keyed = makeMainFile(QStringLiteral("keyed.db"), key, QString::fromLatin1(kCipher));
    const QString plain = makeMainFile(QStringLiteral("plain.db"), QString(), QString::fromLatin1(kCipher));
    Profile::writeSettingString(QStringLiteral("workingDirectory"), m_work);
    Profile::writeSettingString(QStringLiteral("seismicDatabase"), keyed);
    Profile::writeSettingString(QStringLiteral("texteditor"), editor());
    const auto selected = [](const QString& path) {
        return QStringLiteral("%1 database successfully selected.\nRestart program to use the new database!")
            .arg(path);
    };

    // The first start has no key for the file: it is typed once, kept, and the program restarts.
    {
        support::ScriptedUi ui;
        CzelmorApp& app = makeApp();
        ui.expectMessage(QStringLiteral("DROP TABLE IF EXISTS temp.receiverlist\n"));
        ui.onModal<CSelectDatabase>([&](CSelectDatabase& d) {
            qobject_cast<QLineEdit*>(d.control(CSelectDatabase::IDC_KEY))->setText(key);
            d.accept();
            return d.result();
        });
        ui.expectMessage(selected(keyed));
        EXPECT_FALSE(app.InitInstance());
        EXPECT_EQ(ui.exitCodes(), std::vector<int>{0});
    }
    // Through the command, the key field as it opens (empty): the plain file, then the keyed one again.
    for (const QString& next : {plain, keyed}) {
        SCOPED_TRACE(next.toStdString());
        m_app.reset();
        app::Windows::reset();
        support::ScriptedUi ui;
        CzelmorApp& app = makeApp();
        ASSERT_TRUE(app.InitInstance()) << ui.messageTexts().join(QLatin1Char('|')).toStdString();
        ui.queueSaveFileName(next);
        ui.onModal<CSelectDatabase>([&](CSelectDatabase& d) {
            qobject_cast<QPushButton*>(d.control(CSelectDatabase::IDC_MAIN_DATABASE_LABEL))->click();
            EXPECT_TRUE(qobject_cast<QLineEdit*>(d.control(CSelectDatabase::IDC_KEY))->text().isEmpty());
            d.accept();
            return d.result();
        });
        ui.expectMessage(selected(next));
        EXPECT_TRUE(frame().commands().execute(32785));
        EXPECT_EQ(ui.exitCodes(), std::vector<int>{0});
    }

    // The restart opens the keyed file without a question; its key is still stored.
    m_app.reset();
    app::Windows::reset();
    support::ScriptedUi ui;
    CzelmorApp& app = makeApp();
    ASSERT_TRUE(app.InitInstance()) << ui.messageTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(ui.messages().empty());
    EXPECT_EQ(app.m_seismicDatabase, keyed);
    EXPECT_TRUE(app.m_mainDb->IsOpen());
    EXPECT_EQ(app.m_dbPass, key);
    EXPECT_EQ(store().value(CzelmorApp::DbPassName(keyed)), key);
    EXPECT_FALSE(settingsFileBytes().contains(key.toUtf8()));
}

// A key typed in the selection of an existing file is tried on that file first. A wrong one is said, naming
// the file and never the key; the stored key stays, the settings stay, and the next start opens the file.
TEST_F(Startup, AWrongKeyTypedInTheSelectionIsRefusedAndTheStoredKeyStillOpensTheFile) {
    const QString key = QStringLiteral("right-Key-5");
    const QString typo = QStringLiteral("right-Kay-5");
    const QString keyed = makeMainFile(QStringLiteral("keyed.db"), key, QString::fromLatin1(kCipher));
    const QString plain = makeMainFile(QStringLiteral("plain.db"), QString(), QString::fromLatin1(kCipher));
    Profile::writeSettingString(QStringLiteral("workingDirectory"), m_work);
    Profile::writeSettingString(QStringLiteral("texteditor"), editor());
    store().preset(CzelmorApp::DbPassName(keyed), key);
    // The keyed file is the one open, or another file is open and the keyed one is chosen.
    for (const QString& open : {keyed, plain}) {
        SCOPED_TRACE(open.toStdString());
        Profile::writeSettingString(QStringLiteral("seismicDatabase"), open);
        support::ScriptedUi ui;
        CzelmorApp& app = makeApp();
        ASSERT_TRUE(app.InitInstance()) << ui.messageTexts().join(QLatin1Char('|')).toStdString();
        const QByteArray settings = settingsFileBytes();
        if (open != keyed) ui.queueSaveFileName(keyed);
        ui.onModal<CSelectDatabase>([&](CSelectDatabase& d) {
            if (open != keyed) d.OnBrowseDatabase();
            qobject_cast<QLineEdit*>(d.control(CSelectDatabase::IDC_KEY))->setText(typo);
            d.accept();
            return d.result();
        });
        ui.expectMessage(QStringLiteral("The key typed does not open %1").arg(keyed));
        // The selection stays open on the chosen file, its key field empty again.
        ui.onModal<CSelectDatabase>([&](CSelectDatabase& d) {
            EXPECT_EQ(d.m_databasePath, keyed);
            EXPECT_TRUE(qobject_cast<QLineEdit*>(d.control(CSelectDatabase::IDC_KEY))->text().isEmpty());
            d.reject();
            return d.result();
        });
        EXPECT_TRUE(frame().commands().execute(32785));
        EXPECT_TRUE(ui.exitCodes().empty());
        for (const QString& text : ui.messageTexts()) {
            EXPECT_FALSE(text.contains(QStringLiteral("successfully selected"))) << text.toStdString();
            EXPECT_FALSE(text.contains(typo) || text.contains(key)) << text.toStdString();
        }
        EXPECT_EQ(store().value(CzelmorApp::DbPassName(keyed)), key);
        EXPECT_FALSE(store().contains(CzelmorApp::DbPassName(plain)));
        EXPECT_EQ(settingsFileBytes(), settings);
        EXPECT_EQ(app.m_seismicDatabase, open);
        EXPECT_TRUE(app.m_mainDb->IsOpen());
        m_app.reset();
        app::Windows::reset();
    }
    // The next start on the keyed file opens it with its stored key, without a question.
    Profile::writeSettingString(QStringLiteral("seismicDatabase"), keyed);
    support::ScriptedUi ui;
    CzelmorApp& app = makeApp();
    ASSERT_TRUE(app.InitInstance()) << ui.messageTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(ui.messages().empty());
    EXPECT_EQ(app.m_dbPass, key);
}

// A database of another program: the start-up asks before adding the program's tables to it.
TEST_F(Startup, AForeignDatabaseIsAskedAboutAndNoLeavesItByteIdentical) {
    prepareSettings();
    const QString foreign = m_dir.file(QStringLiteral("foreign.db"));
    {
        auto db = std::make_unique<CSqliteDB>();
        ASSERT_EQ(db->Open(foreign, QString()), 0);
        support::execOrFail(*db, QStringLiteral("CREATE TABLE invoices (id INTEGER, amount REAL)"));
        support::execOrFail(*db, QStringLiteral("INSERT INTO invoices VALUES (1, 2.5)"));
        db->Close();
    }
    const QString question =
        foreign + QStringLiteral(" holds no table of this program.\nAdd the program's tables to it?");
    {
        Profile::writeSettingString(QStringLiteral("seismicDatabase"), foreign);
        const QByteArray before = fileBytes(foreign);
        CzelmorApp& app = makeApp();
        m_ui.expectMessage(question, platform::IDNO);
        // No is a refused database: the selection follows.
        m_ui.onModal<CSelectDatabase>([&](CSelectDatabase& d) {
            EXPECT_EQ(d.m_databasePath, foreign);
            d.reject();
            return d.result();
        });
        m_ui.expectMessage(QStringLiteral("%1 database was not opened.\nThe program ends!").arg(foreign));
        EXPECT_FALSE(app.InitInstance());
        app.m_mainDb->Close();
        EXPECT_EQ(fileBytes(foreign), before);
        m_ui.verify();
        m_app.reset();
        app::Windows::reset();
    }
    CzelmorApp& app = makeApp();
    m_ui.expectMessage(question, platform::IDYES);
    ASSERT_TRUE(app.InitInstance());
    EXPECT_TRUE(app.m_mainDb->IsOpen());
    CSqliteDBRecordSet rs;
    ASSERT_EQ(
        rs.Query(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name IN ('invoices','lines')"),
                 *app.m_mainDb),
        0);
    EXPECT_EQ(rs.GetItem(0), QStringLiteral("2"));
}

// A first start without any database: a new name in the selection makes one and the start goes on with it.
TEST_F(Startup, ANewNameInTheSelectionCreatesTheDatabaseAndStartsOnIt) {
    for (const QString& key : {QString(), QStringLiteral("new-Key-3")}) {
        SCOPED_TRACE(key.toStdString());
        support::ScriptedUi ui;
        Profile::writeSettingString(QStringLiteral("workingDirectory"), m_work);
        Profile::writeSettingString(QStringLiteral("texteditor"), editor());
        Profile::remove(QString::fromLatin1(Profile::kSettings), QStringLiteral("seismicDatabase"));
        const QString fresh =
            m_dir.file(key.isEmpty() ? QStringLiteral("fresh.db") : QStringLiteral("keyed.db"));
        CzelmorApp& app = makeApp();
        if (!key.isEmpty()) store().setReachable(true);
        ui.allowUnexpectedMessages(); // the refusal of the missing file says what the engine said
        ui.queueSaveFileName(fresh);
        ui.onModal<CSelectDatabase>([&](CSelectDatabase& d) {
            qobject_cast<QPushButton*>(d.control(CSelectDatabase::IDC_MAIN_DATABASE_LABEL))->click();
            qobject_cast<QLineEdit*>(d.control(CSelectDatabase::IDC_KEY))->setText(key);
            d.accept();
            return d.result();
        });
        ASSERT_TRUE(app.InitInstance());
        EXPECT_TRUE(ui.exitCodes().empty());
        EXPECT_TRUE(app.m_mainDb->IsOpen());
        EXPECT_EQ(app.m_seismicDatabase, fresh);
        EXPECT_EQ(Profile::settingString(QStringLiteral("seismicDatabase")), fresh);
        CSqliteDBRecordSet rs;
        ASSERT_EQ(rs.Query(QStringLiteral("SELECT count(*) FROM lines"), *app.m_mainDb), 0);
        EXPECT_EQ(rs.GetItem(0), QStringLiteral("0"));
        for (const auto& message : ui.messages())
            EXPECT_FALSE(message.text.contains(QStringLiteral("successfully selected")))
                << message.text.toStdString();
        m_app.reset();
        app::Windows::reset();
        if (!key.isEmpty()) {
            // Keyed with the typed key: without it the file does not read.
            CSqliteDB plain(QString::fromLatin1(kPlain));
            ASSERT_EQ(plain.Open(fresh, QString()), 0);
            CSqliteDBRecordSet none;
            EXPECT_NE(none.Query(QStringLiteral("SELECT count(*) FROM sqlite_master"), plain), 0);
            EXPECT_EQ(store().value(CzelmorApp::DbPassName(fresh)), key);
        }
    }
}

TEST(BuildDate, CompilerDateAndTimeBecomeYearMonthDayAndTime) {
    struct Case {
        const char* date;
        const char* time;
        const char* expected;
    };
    const Case cases[] = {{"Apr  6 2022", "06:37:14", "2022.04.06 06:37:14"},
                          {"Dec 25 2023", "23:59:59", "2023.12.25 23:59:59"},
                          {"Jan 1 2000", "00:00:00", "2000.01.01 00:00:00"}};
    for (const Case& c : cases)
        EXPECT_EQ(app::FormatBuildDate(QString::fromLatin1(c.date), QString::fromLatin1(c.time)),
                  QString::fromLatin1(c.expected));
}

class Title : public AppFixture {};

TEST_F(Title, ShowsDatabaseTimeUserGroupAndRegionalProject) {
    const QString path = makeMainFile();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const QDateTime when(QDate(2021, 3, 5), QTime(14, 7, 9));
    ASSERT_TRUE(file.setFileTime(when, QFileDevice::FileModificationTime));
    file.close();

    struct Case {
        int separated;
        const char* user;
        const char* regional;
        const char* expected;
    };
    const Case cases[] = {
        {1, "", "", "zelmor v. 6.6.0.29 - Seismic processing database (%1 2021.03.05 14:07:09) -  (root)"},
        {0, "", "",
         "zelmor v. 6.6.0.29 - Seismic processing database (%1-UNITED-2021.03.05 14:07:09) -  (root)"},
        {1, "kovacs", "",
         "zelmor v. 6.6.0.29 - Seismic processing database (%1 2021.03.05 14:07:09) - kovacs (root)"},
        {0, "", "R-12",
         "zelmor v. 6.6.0.29 - Seismic processing database (%1-UNITED-2021.03.05 14:07:09) -  (root) - "
         "regional "
         "project: R-12"},
    };
    CzelmorApp& app = makeApp();
    QWidget window;
    app.m_pMainWnd = &window;
    app.m_seismicDatabase = path;
    app.m_groupName = QStringLiteral("root");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        app.m_separated = c.separated;
        app.m_userName = QString::fromLatin1(c.user);
        app.m_regionalProject = QString::fromLatin1(c.regional);
        app.UpdateTitle();
        EXPECT_EQ(window.windowTitle(), QString::fromLatin1(c.expected).arg(path));
        EXPECT_EQ(app.m_message, window.windowTitle());
    }
    app.m_pMainWnd = nullptr;
}

} // namespace
