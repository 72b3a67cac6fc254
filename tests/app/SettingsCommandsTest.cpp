// The settings commands through the main window's command table: system variables, database selection,
// database key and network settings, on real database files and settings.
#include "AppTestSupport.h"

#include "app/CommandTable.h"
#include "app/GetPassword.h"
#include "app/KeyBeforeChange.h"
#include "app/MainFrame.h"
#include "app/Net.h"
#include "app/SelectDatabase.h"
#include "app/SetSystemVariables.h"
#include "app/Windows.h"
#include "db/DatabaseFile.h"
#include "db/EncodingRewrite.h"
#include "support/HeldDatabase.h"
#include "support/ScopedEnv.h"

#include <QAction>
#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QLibrary>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>

#include <optional>

using namespace apptest;
using platform::IDCANCEL;
using platform::IDOK;
using platform::Profile;

namespace {

enum : int { kSelectDatabase = 32785, kChangePassword = 32784, kSetSystemVariables = 33833, kServer = 33830 };

class SettingsCommands : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        app::Windows::reset();
    }
    void TearDown() override {
        m_frame.reset();
        m_app.reset();
        app::Windows::reset();
    }

    // The application with its main window, rights on, on a main database of the whole layout.
    CzelmorApp& start(const QString& library = QString(), const QString& key = QString()) {
        CzelmorApp& app = makeApp(library);
        app.m_seismicDatabase = makeMainFile(QStringLiteral("main.db"), key, library);
        app.m_dbPass = key;
        app.SetDatabasePaths();
        EXPECT_EQ(app.OpenMainDatabase(app.m_seismicDatabase, key), 1);
        app.m_isRoot = 1;
        app.m_mayEdit = 1;
        m_frame = std::make_unique<CMainFrame>();
        app.m_pMainWnd = m_frame.get();
        return app;
    }

    bool run(int id) { return m_frame->commands().execute(id); }

    // The credential store's entry of the main database start() opens.
    QString entry() const { return CzelmorApp::DbPassName(m_dir.file(QStringLiteral("main.db"))); }

    // The key dialog answered by typing key into its first field and again into its second, then OK.
    static void answerKey(support::ScriptedUi& ui, const QString& key, const QString& again) {
        ui.onModal<CGetPassword>([key, again](CGetPassword& d) {
            d.keyEdit()->setText(key);
            d.keyAgainEdit()->setText(again);
            d.accept();
            return d.result();
        });
    }

    template <typename T> static T* child(QDialog& d, int id) { return d.findChild<T*>(QString::number(id)); }

    bool settingWritten(const char* key) const {
        return Profile::contains(QString::fromLatin1(Profile::kSettings), QString::fromLatin1(key));
    }

    QString editorFile() {
        const QString path = m_dir.file(QStringLiteral("editor"));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        return path;
    }

    // Another program changes the key of the file at path from key to newKey.
    static void rekeyElsewhere(const QString& path, const QString& key, const QString& newKey) {
        CSqliteDB changer(QString::fromLatin1(kCipher));
        ASSERT_EQ(changer.Open(path, key), 0);
        ASSERT_EQ(changer.Rekey(newKey), 0) << changer.m_errorText.toStdString();
    }

    std::unique_ptr<CMainFrame> m_frame;
};

TEST_F(SettingsCommands, CommandsAreRegisteredAndKeyChangeNeedsTheRootRight) {
    CzelmorApp& app = start();
    m_frame->UpdateCommandStates();
    for (int id : {kSelectDatabase, kChangePassword, kSetSystemVariables, kServer}) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(m_frame->commands().hasHandler(id));
        EXPECT_TRUE(m_frame->commands().isEnabled(id));
    }
    EXPECT_EQ(m_frame->commands().action(kChangePassword)->statusTip(),
              QStringLiteral("Change database key"));
    app.m_isRoot = 0;
    m_frame->UpdateCommandStates();
    EXPECT_FALSE(m_frame->commands().isEnabled(kChangePassword));
    EXPECT_FALSE(run(kChangePassword));
    EXPECT_TRUE(m_frame->commands().isEnabled(kSelectDatabase));
}

// ----- system variables

TEST_F(SettingsCommands, SystemVariablesOkTakesEveryValueAndWritesSixOfThem) {
    CzelmorApp& app = start();
    const QString work = m_dir.file(QStringLiteral("work"));
    const QString segy = m_dir.file(QStringLiteral("segy"));
    const QString editor = editorFile();
    app.m_texteditor = editor;
    app.m_workingDirectory = m_dir.path();
    m_ui.queueDirectory(work).queueDirectory(segy);
    m_ui.onModal<CSetSystemVariables>([&](CSetSystemVariables& d) {
        EXPECT_EQ(child<QLabel>(d, CSetSystemVariables::IDC_WORKING_DIRECTORY)->text(), m_dir.path());
        EXPECT_EQ(child<QLineEdit>(d, CSetSystemVariables::IDC_TEXT_EDITOR)->text(), editor);
        EXPECT_TRUE(child<QRadioButton>(d, CSetSystemVariables::IDC_SEPARATED)->isChecked());
        EXPECT_TRUE(child<QRadioButton>(d, CSetSystemVariables::IDC_MODELESS_LINES)->isChecked());
        child<QPushButton>(d, CSetSystemVariables::IDC_WORKING_DIRECTORY_LABEL)->click();
        child<QPushButton>(d, CSetSystemVariables::IDC_SEGY_DIRECTORY_LABEL)->click();
        EXPECT_EQ(child<QLabel>(d, CSetSystemVariables::IDC_WORKING_DIRECTORY)->text(), work);
        child<QCheckBox>(d, CSetSystemVariables::IDC_LOAD_UNFILTERED)->setChecked(true);
        child<QLineEdit>(d, CSetSystemVariables::IDC_LISTED_WELLS)->setText(QStringLiteral("250"));
        child<QLineEdit>(d, CSetSystemVariables::IDC_LISTED_WELLS_IN_FRAME)->setText(QStringLiteral(" 40 "));
        child<QLineEdit>(d, CSetSystemVariables::IDC_LISTED_UPHOLES)->setText(QStringLiteral("7"));
        child<QRadioButton>(d, CSetSystemVariables::IDC_MODAL_LINES)->click();
        d.accept();
        return d.result();
    });
    EXPECT_TRUE(run(kSetSystemVariables));
    EXPECT_TRUE(m_ui.exitCodes().empty());
    EXPECT_EQ(app.m_workingDirectory, work);
    EXPECT_EQ(app.m_segyDirectory, segy);
    EXPECT_EQ(app.m_load_unfiltered, 1);
    EXPECT_EQ(app.m_listedWells, 250);
    EXPECT_EQ(app.m_listedWellsInFrame, 40);
    EXPECT_EQ(app.m_listedUpholes, 7);
    EXPECT_EQ(app.m_modelessLines, 0);
    EXPECT_EQ(app.m_separated, 1);
    EXPECT_EQ(app.m_editorFile, QStringLiteral("editor"));
    EXPECT_EQ(Profile::settingString(QStringLiteral("workingDirectory")), work);
    EXPECT_EQ(Profile::settingString(QStringLiteral("segyDirectory")), segy);
    EXPECT_EQ(Profile::settingInt(QStringLiteral("load_unfiltered"), 0), 1);
    EXPECT_EQ(Profile::settingInt(QStringLiteral("separated"), 9), 1);
    EXPECT_EQ(Profile::settingInt(QStringLiteral("modelessLines"), 9), 0);
    EXPECT_EQ(Profile::settingString(QStringLiteral("texteditor")), editor);
    // The listing limits last for this run only.
    for (const char* key :
         {"listedWells", "listedWellsInFrame", "listedUpholes", "seismicDatabase", "dbPass"})
        EXPECT_FALSE(settingWritten(key)) << key;
}

TEST_F(SettingsCommands, SystemVariablesCancelChangesNothing) {
    CzelmorApp& app = start();
    app.m_workingDirectory = m_dir.path();
    m_ui.queueDirectory(m_dir.file(QStringLiteral("elsewhere")));
    m_ui.onModal<CSetSystemVariables>([&](CSetSystemVariables& d) {
        child<QPushButton>(d, CSetSystemVariables::IDC_WORKING_DIRECTORY_LABEL)->click();
        child<QLineEdit>(d, CSetSystemVariables::IDC_LISTED_WELLS)->setText(QStringLiteral("5"));
        d.reject();
        return d.result();
    });
    EXPECT_TRUE(run(kSetSystemVariables));
    EXPECT_EQ(app.m_workingDirectory, m_dir.path());
    EXPECT_EQ(app.m_listedWells, 100);
    EXPECT_FALSE(settingWritten("workingDirectory"));
}

// A missing editor is refused on OK, once, instead of closing the dialog at every keystroke.
TEST_F(SettingsCommands, SystemVariablesRefuseAMissingEditorOnOkOnly) {
    CzelmorApp& app = start();
    app.m_texteditor = editorFile();
    const QString missing = m_dir.file(QStringLiteral("nothing-here"));
    m_ui.onModal<CSetSystemVariables>([&](CSetSystemVariables& d) {
        auto* edit = child<QLineEdit>(d, CSetSystemVariables::IDC_TEXT_EDITOR);
        edit->clear();
        for (QChar c : missing)
            edit->insert(QString(c));
        EXPECT_TRUE(m_ui.messages().empty());
        EXPECT_EQ(d.m_textEditor, missing);
        m_ui.expectMessage(QStringLiteral("%1\ntext editor does not exist!").arg(missing));
        EXPECT_FALSE(d.OnOK());
        EXPECT_EQ(d.result(), 0);
        EXPECT_EQ(d.m_message, QStringLiteral("%1\ntext editor does not exist!").arg(missing));
        // The Default button puts the program's default editor back.
        child<QPushButton>(d, CSetSystemVariables::IDC_DEFAULT_TEXT_EDITOR)->click();
        EXPECT_EQ(edit->text(), app.m_defaultTextEditor);
        edit->setText(app.m_texteditor);
        d.accept();
        return d.result();
    });
    EXPECT_TRUE(run(kSetSystemVariables));
    EXPECT_EQ(m_ui.messages().size(), 1u);
}

TEST_F(SettingsCommands, SystemVariablesRefuseACountThatIsNoInteger) {
    CzelmorApp& app = start();
    app.m_texteditor = editorFile();
    for (int id : {CSetSystemVariables::IDC_LISTED_WELLS, CSetSystemVariables::IDC_LISTED_WELLS_IN_FRAME,
                   CSetSystemVariables::IDC_LISTED_UPHOLES}) {
        SCOPED_TRACE(id);
        m_ui.onModal<CSetSystemVariables>([&](CSetSystemVariables& d) {
            child<QLineEdit>(d, id)->setText(QStringLiteral("12a"));
            m_ui.expectMessage(QStringLiteral("Please enter an integer."));
            EXPECT_FALSE(d.OnOK());
            d.reject();
            return d.result();
        });
        EXPECT_TRUE(run(kSetSystemVariables));
    }
    EXPECT_EQ(app.m_listedWells, 100);
}

// Each radio sets its own value; a click never reverts what was typed elsewhere.
TEST_F(SettingsCommands, SystemVariablesRadiosSetTheirOwnValue) {
    CzelmorApp& app = start();
    app.m_texteditor = editorFile();
    m_ui.onModal<CSetSystemVariables>([&](CSetSystemVariables& d) {
        auto* wells = child<QLineEdit>(d, CSetSystemVariables::IDC_LISTED_WELLS);
        wells->setText(QStringLiteral("321"));
        auto* modal = child<QRadioButton>(d, CSetSystemVariables::IDC_MODAL_LINES);
        modal->click();
        modal->click();
        EXPECT_EQ(d.m_modelessLines, 0);
        EXPECT_TRUE(modal->isChecked());
        EXPECT_EQ(wells->text(), QStringLiteral("321"));
        child<QRadioButton>(d, CSetSystemVariables::IDC_MODELESS_LINES)->click();
        EXPECT_EQ(d.m_modelessLines, 1);
        child<QRadioButton>(d, CSetSystemVariables::IDC_UNITED)->click();
        child<QRadioButton>(d, CSetSystemVariables::IDC_UNITED)->click();
        EXPECT_EQ(d.m_separated, 0);
        d.reject();
        return d.result();
    });
    EXPECT_TRUE(run(kSetSystemVariables));
}

// From the command, a new SPS arrangement needs a new start; nothing else does.
TEST_F(SettingsCommands, SystemVariablesAskForARestartOnlyWhenTheSpsArrangementChanged) {
    struct Case {
        int before;
        int radio;
        bool restart;
    };
    const Case cases[] = {{1, CSetSystemVariables::IDC_UNITED, true},
                          {0, CSetSystemVariables::IDC_SEPARATED, true},
                          {1, CSetSystemVariables::IDC_SEPARATED, false},
                          {0, CSetSystemVariables::IDC_UNITED, false}};
    CzelmorApp& app = start();
    app.m_texteditor = editorFile();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.radio);
        support::ScriptedUi ui;
        app.m_separated = c.before;
        ui.onModal<CSetSystemVariables>([&](CSetSystemVariables& d) {
            child<QRadioButton>(d, c.radio)->click();
            d.accept();
            return d.result();
        });
        if (c.restart) ui.expectMessage(QStringLiteral("New settings will take effect next program start!"));
        EXPECT_TRUE(run(kSetSystemVariables));
        EXPECT_EQ(ui.exitCodes(), c.restart ? std::vector<int>{0} : std::vector<int>{});
        EXPECT_EQ(Profile::settingInt(QStringLiteral("separated"), 9),
                  c.before == 1 ? 1 - int(c.restart) : int(c.restart));
    }
}

// ----- database selection

TEST_F(SettingsCommands, SelectionConfirmedUnchangedWritesNothing) {
    CzelmorApp& app = start();
    m_ui.onModal<CSelectDatabase>([&](CSelectDatabase& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Select another database!"));
        EXPECT_EQ(child<QLabel>(d, CSelectDatabase::IDC_DATABASE_PATH)->text(), app.m_seismicDatabase);
        d.accept();
        return d.result();
    });
    EXPECT_TRUE(run(kSelectDatabase));
    EXPECT_TRUE(m_ui.exitCodes().empty());
    EXPECT_TRUE(app.m_mainDb->IsOpen());
    EXPECT_FALSE(settingWritten("seismicDatabase"));
    EXPECT_TRUE(store().operations().isEmpty() ||
                !store().operations().contains(QStringLiteral("write ") + entry()));
}

TEST_F(SettingsCommands, SelectionOfAnotherFileSavesItAndEndsTheProgram) {
    CzelmorApp& app = start();
    const QString other = makeMainFile(QStringLiteral("other.db"));
    m_ui.queueSaveFileName(other);
    m_ui.onModal<CSelectDatabase>([&](CSelectDatabase& d) {
        child<QPushButton>(d, CSelectDatabase::IDC_MAIN_DATABASE_LABEL)->click();
        EXPECT_EQ(child<QLabel>(d, CSelectDatabase::IDC_DATABASE_PATH)->text(), other);
        d.accept();
        return d.result();
    });
    m_ui.expectMessage(
        QStringLiteral("%1 database successfully selected.\nRestart program to use the new database!")
            .arg(other));
    EXPECT_TRUE(run(kSelectDatabase));
    EXPECT_EQ(m_ui.exitCodes(), std::vector<int>{0});
    EXPECT_EQ(app.m_seismicDatabase, other);
    EXPECT_FALSE(app.m_mainDb->IsOpen());
    EXPECT_EQ(Profile::settingString(QStringLiteral("seismicDatabase")), other);
}

// The key of the file in use was changed elsewhere: typed in the selection, the key that opens the file now
// is kept.
TEST_F(SettingsCommands, SelectionWithOnlyANewKeyKeepsItInTheStoreAndEndsTheProgram) {
    CzelmorApp& app = start(QString::fromLatin1(kCipher), QStringLiteral("old-key"));
    const QString key = QStringLiteral("only-the-key");
    rekeyElsewhere(app.m_seismicDatabase, QStringLiteral("old-key"), key);
    m_ui.onModal<CSelectDatabase>([&](CSelectDatabase& d) {
        child<QLineEdit>(d, CSelectDatabase::IDC_KEY)->setText(key);
        d.accept();
        return d.result();
    });
    m_ui.expectMessage(QStringLiteral("database successfully selected."));
    EXPECT_TRUE(run(kSelectDatabase));
    EXPECT_EQ(m_ui.exitCodes(), std::vector<int>{0});
    EXPECT_EQ(store().value(entry()), key);
    EXPECT_EQ(app.m_dbPass, key);
    EXPECT_FALSE(app.m_mainDb->IsOpen());
    EXPECT_EQ(Profile::settingString(QStringLiteral("seismicDatabase")), app.m_seismicDatabase);
    EXPECT_FALSE(settingsFileBytes().contains(key.toUtf8()));
}

TEST_F(SettingsCommands, SelectionWithANewKeyButNoStoreSavesNothingAndGoesOn) {
    CzelmorApp& app = start(QString::fromLatin1(kCipher), QStringLiteral("old-key"));
    store().setReachable(false);
    const QString key = QStringLiteral("cannot-be-kept");
    rekeyElsewhere(app.m_seismicDatabase, QStringLiteral("old-key"), key);
    m_ui.onModal<CSelectDatabase>([&](CSelectDatabase& d) {
        child<QLineEdit>(d, CSelectDatabase::IDC_KEY)->setText(key);
        d.accept();
        return d.result();
    });
    m_ui.expectMessage(QStringLiteral("The database key was not saved!\n"));
    EXPECT_TRUE(run(kSelectDatabase));
    EXPECT_TRUE(m_ui.exitCodes().empty());
    EXPECT_EQ(app.m_dbPass, QStringLiteral("old-key"));
    EXPECT_TRUE(app.m_unsavedKey.isEmpty());
    EXPECT_TRUE(app.m_mainDb->IsOpen());
    EXPECT_FALSE(settingWritten("seismicDatabase"));
    EXPECT_FALSE(settingsFileBytes().contains(key.toUtf8()));
    EXPECT_FALSE(m_ui.messageTexts().join(QString()).contains(key));
}

TEST_F(SettingsCommands, SelectionOfTheSameKeyedFileWithAnEmptyKeyFieldKeepsTheKey) {
    const QString key = QStringLiteral("kept-key");
    CzelmorApp& app = start(QStringLiteral("libsqlcipher.so.0"), key);
    m_ui.onModal<CSelectDatabase>([&](CSelectDatabase& d) {
        EXPECT_TRUE(child<QLineEdit>(d, CSelectDatabase::IDC_KEY)->text().isEmpty());
        d.accept();
        return d.result();
    });
    EXPECT_TRUE(run(kSelectDatabase));
    EXPECT_TRUE(m_ui.exitCodes().empty());
    EXPECT_EQ(app.m_dbPass, key);
    EXPECT_TRUE(app.m_mainDb->IsOpen());
    EXPECT_FALSE(settingWritten("seismicDatabase"));
    EXPECT_FALSE(store().operations().contains(QStringLiteral("write ") + entry()));
}

// Choosing another file never touches the first one's entry: the chosen file keeps its stored key when
// the field is left empty, takes a typed key into its own entry, and loses a stale key it does not open with.
TEST_F(SettingsCommands, SelectionOfAnotherFileKeepsEachFilesOwnKey) {
    struct Case {
        const char* what;
        const char* fileKey;  // the other file's key ("" for a plain file)
        const char* stored;   // its entry before (nullptr: none)
        const char* typed;    // typed into the key field
        const char* expected; // its entry afterwards (nullptr: none)
    };
    const Case cases[] = {
        {"plain, nothing stored, empty field", "", nullptr, "", nullptr},
        {"keyed, its key stored, empty field", "other-key", "other-key", "", "other-key"},
        {"keyed, nothing stored, key typed", "other-key", nullptr, "other-key", "other-key"},
        {"plain, a stale key stored, empty field", "", "stale-key", "", ""},
    };
    const QString key = QStringLiteral("first-key");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        support::ScriptedUi ui;
        support::ScriptedCredentialStore store;
        m_frame.reset();
        for (const char* name : {"main.db", "other.db"})
            QFile::remove(m_dir.file(QString::fromLatin1(name)));
        CzelmorApp& app = start(QString::fromLatin1(kCipher), key);
        store.preset(entry(), key);
        const QString other = makeMainFile(QStringLiteral("other.db"), QString::fromLatin1(c.fileKey),
                                           QString::fromLatin1(kCipher));
        const QString otherEntry = CzelmorApp::DbPassName(other);
        if (c.stored) store.preset(otherEntry, QString::fromLatin1(c.stored));
        ui.queueSaveFileName(other);
        ui.onModal<CSelectDatabase>([&](CSelectDatabase& d) {
            child<QPushButton>(d, CSelectDatabase::IDC_MAIN_DATABASE_LABEL)->click();
            child<QLineEdit>(d, CSelectDatabase::IDC_KEY)->setText(QString::fromLatin1(c.typed));
            d.accept();
            return d.result();
        });
        ui.expectMessage(QStringLiteral("%1 database successfully selected.").arg(other));
        EXPECT_TRUE(run(kSelectDatabase));
        EXPECT_EQ(ui.exitCodes(), std::vector<int>{0});
        EXPECT_EQ(store.value(entry()), key);
        EXPECT_EQ(store.contains(otherEntry), c.expected != nullptr);
        if (c.expected) {
            EXPECT_EQ(store.value(otherEntry), QString::fromLatin1(c.expected));
        }
        EXPECT_EQ(app.m_dbPass, QString::fromLatin1(c.fileKey));
        EXPECT_EQ(Profile::settingString(QStringLiteral("seismicDatabase")), other);
        EXPECT_FALSE(settingsFileBytes().contains(key.toUtf8()));
    }
}

// A key an older setup kept in clear stands for the file in use: leaving that file gives it the key in its
// own entry, never to the file chosen.
TEST_F(SettingsCommands, SelectionOfAnotherFileGivesAnOlderClearKeyToTheFileLeft) {
    const QString key = QStringLiteral("older-clear-key");
    start(QString::fromLatin1(kCipher), key);
    Profile::writeSettingString(QStringLiteral("dbPass"), key);
    const QString other = makeMainFile(QStringLiteral("other.db"), QString(), QString::fromLatin1(kCipher));
    m_ui.queueSaveFileName(other);
    m_ui.onModal<CSelectDatabase>([&](CSelectDatabase& d) {
        child<QPushButton>(d, CSelectDatabase::IDC_MAIN_DATABASE_LABEL)->click();
        d.accept();
        return d.result();
    });
    m_ui.expectMessage(QStringLiteral("%1 database successfully selected.").arg(other));
    EXPECT_TRUE(run(kSelectDatabase));
    EXPECT_EQ(store().value(entry()), key);
    EXPECT_FALSE(store().contains(CzelmorApp::DbPassName(other)));
    EXPECT_FALSE(settingsFileBytes().contains(key.toUtf8()));
    // The next start on the chosen file finds no key for it.
    CzelmorApp& next = makeApp(QString::fromLatin1(kCipher));
    next.ReadSettings();
    EXPECT_EQ(next.m_seismicDatabase, other);
    EXPECT_TRUE(next.m_dbPass.isEmpty());
}

// ----- database key

QString sqlcipherCount(const QString& path, const QString& key) {
    QProcess p;
    p.start(QStringLiteral("sqlcipher"), {path});
    p.write(QStringLiteral("PRAGMA key = %1;\nSELECT count(*) FROM sqlite_master WHERE type='table';\n")
                .arg(db::quoteLiteral(key))
                .toUtf8());
    p.closeWriteChannel();
    if (!p.waitForFinished(30000)) return QStringLiteral("<sqlcipher did not finish>");
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// What the sqlcipher tool prints for sql on the file at path opened with key.
QString runSqlcipher(const QString& path, const QString& key, const QString& sql) {
    QProcess p;
    p.start(QStringLiteral("sqlcipher"), {path});
    p.write((QStringLiteral("PRAGMA key = %1;\n").arg(db::quoteLiteral(key)) + sql).toUtf8());
    p.closeWriteChannel();
    if (!p.waitForFinished(30000)) return QStringLiteral("<sqlcipher did not finish>");
    return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError()).trimmed();
}

// SQLCipher, with its command-line tool, re-keys files; without it the key tests have nothing to check.
bool sqlcipherMissing() {
    QLibrary library(QString::fromLatin1(kCipher));
    return !library.load() || QStandardPaths::findExecutable(QStringLiteral("sqlcipher")).isEmpty();
}

// A credential store that refuses the changes (writes and removals, counted together from 1) whose numbers
// it is given, as a keychain service that times out now and then.
class StoreWithFailingChanges : public support::ScriptedCredentialStore {
public:
    explicit StoreWithFailingChanges(QList<int> failing) : m_failing(std::move(failing)) {}
    platform::Status write(const QString& name, const QString& value) override {
        if (m_failing.contains(++attempts))
            return platform::Status::failure(QStringLiteral("the keychain timed out"));
        return ScriptedCredentialStore::write(name, value);
    }
    platform::Status remove(const QString& name) override {
        if (m_failing.contains(++attempts))
            return platform::Status::failure(QStringLiteral("the keychain timed out"));
        return ScriptedCredentialStore::remove(name);
    }
    int attempts = 0;

private:
    QList<int> m_failing;
};

// The rows of countries through a fresh connection on the encrypting library, or the failure.
QString countriesThrough(const QString& path, const QString& key) {
    CSqliteDB fresh(QString::fromLatin1(kCipher));
    if (fresh.Open(path, key) != 0) return fresh.m_errorText;
    CSqliteDBRecordSet rows;
    if (rows.Query(QStringLiteral("SELECT group_concat(country, ',') FROM (SELECT country FROM countries "
                                  "ORDER BY rowid)"),
                   fresh) != CSqliteDBRecordSet::SRS_OK)
        return rows.m_errorText;
    const QString names = rows.GetItem(0);
    if (rows.Query(QStringLiteral("PRAGMA integrity_check"), fresh) != CSqliteDBRecordSet::SRS_OK)
        return rows.m_errorText;
    return names + QLatin1Char('|') + rows.GetItem(0);
}

TEST_F(SettingsCommands, KeyChangeWithSqlcipherReKeysTheFileAndKeepsTheNewKey) {
    const QString oldKey = QStringLiteral("old-key");
    const QString newKey = QStringLiteral("new-Key-2");
    CzelmorApp& app = start(QString::fromLatin1(kCipher), oldKey);
    m_ui.onModal<CGetPassword>([&](CGetPassword& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Give the new db key!"));
        EXPECT_EQ(d.keyEdit()->echoMode(), QLineEdit::Password);
        EXPECT_EQ(d.keyAgainEdit()->echoMode(), QLineEdit::Password);
        d.keyEdit()->setText(newKey);
        d.keyAgainEdit()->setText(newKey);
        d.accept();
        return d.result();
    });
    m_ui.expectMessage(QStringLiteral("The database key is changed."));
    EXPECT_TRUE(run(kChangePassword));
    EXPECT_EQ(m_ui.messageTexts(), QStringList{QStringLiteral("The database key is changed.")});
    EXPECT_EQ(app.m_dbPass, newKey);
    EXPECT_EQ(store().value(entry()), newKey);
    EXPECT_FALSE(settingsFileBytes().contains(newKey.toUtf8()));
    EXPECT_EQ(sqlcipherCount(app.m_seismicDatabase, newKey), QStringLiteral("36"));
    EXPECT_NE(sqlcipherCount(app.m_seismicDatabase, oldKey), QStringLiteral("36"));
    // The running connection goes on with the new key, and a fresh one reads what it wrote.
    EXPECT_EQ(app.ExecuteMainSql(QStringLiteral("INSERT INTO countries (country) VALUES ('x')")), 1);
    EXPECT_EQ(countriesThrough(app.m_seismicDatabase, newKey), QStringLiteral("x|ok"));
}

TEST_F(SettingsCommands, KeyChangeWithAnotherProgramOnTheFileNeverCorruptsItInEitherJournalMode) {
    if (sqlcipherMissing()) GTEST_SKIP() << "SQLCipher is needed to re-key a file";
    const QString oldKey = QStringLiteral("old-key");
    const QString newKey = QStringLiteral("new-key");
    enum class Other { None, Idle, Reads, Writes };
    struct Case {
        const char* journal;
        Other other;
        // The one message the command shows.
        const QString& told;
    };
    const QString changed = QStringLiteral("The database key is changed.");
    // A file in WAL mode leaves it only while no other program has it open.
    const QString held =
        QStringLiteral("The database key was not changed!\nThe conversion of %1 to a file with a new key "
                       "failed; the file is unchanged.\nIt cannot be converted while another program holds "
                       "the file open: database is locked\nClose the file in that program and try "
                       "again.\nThe database still opens with its old key.")
            .arg(m_dir.file(QStringLiteral("main.db")));
    const Case cases[] = {
        {"delete", Other::None, changed},
        // Holding no lock, the other program is not seen: the file is re-keyed under it.
        {"delete", Other::Idle, changed},
        {"delete", Other::Reads, held},
        {"delete", Other::Writes, held},
        {"wal", Other::None, changed},
        {"wal", Other::Idle, held},
        {"wal", Other::Reads, held},
        {"wal", Other::Writes, held},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.journal) + " " + std::to_string(int(c.other)));
        support::ScriptedUi ui;
        support::ScriptedCredentialStore store;
        m_frame.reset();
        db::RemoveDatabaseFile(m_dir.file(QStringLiteral("main.db")));
        CzelmorApp& app = start(QString::fromLatin1(kCipher), oldKey);
        store.preset(entry(), oldKey);
        const QString journal = QString::fromLatin1(c.journal);
        ASSERT_EQ(app.ExecuteMainSql(QStringLiteral("PRAGMA main.journal_mode = %1").arg(journal)), 1);
        ASSERT_EQ(db::JournalMode(*app.m_mainDb), journal);
        ASSERT_EQ(app.ExecuteMainSql(QStringLiteral("INSERT INTO countries (country) VALUES ('a'), ('b')")),
                  1);

        std::optional<CSqliteDB> other;
        std::optional<Statement> reading;
        if (c.other != Other::None) {
            other.emplace(QString::fromLatin1(kCipher));
            ASSERT_EQ(other->Open(app.m_seismicDatabase, oldKey), 0);
            ASSERT_EQ(other->Execute(QStringLiteral("SELECT count(*) FROM countries")), 0);
        }
        if (c.other == Other::Writes) {
            ASSERT_EQ(other->Execute(QStringLiteral("BEGIN IMMEDIATE")), 0)
                << other->m_errorText.toStdString();
        } else if (c.other == Other::Reads) {
            reading.emplace(*other, QStringLiteral("SELECT country FROM countries"));
            ASSERT_EQ(reading->step(), db::SQLITE_ROW) << reading->errorText().toStdString();
        }
        answerKey(ui, newKey, newKey);
        ui.expectMessage(c.told);
        EXPECT_TRUE(run(kChangePassword));
        EXPECT_EQ(ui.messageTexts(), QStringList{c.told});
        const bool rekeyed = c.told == changed;
        const QString key = rekeyed ? newKey : oldKey;
        EXPECT_EQ(app.m_dbPass, key);
        EXPECT_EQ(store.value(entry()), key) << "the store holds the key the file opens with";

        reading.reset();
        if (c.other == Other::Writes) {
            EXPECT_EQ(other->Execute(QStringLiteral("ROLLBACK")), 0);
        }
        if (other) {
            const int wrote = other->Execute(QStringLiteral("INSERT INTO countries (country) VALUES ('c')"));
            if (rekeyed) {
                // The other copy is told why its statements fail from now on.
                EXPECT_NE(wrote, 0);
                EXPECT_EQ(other->m_errorText, CSqliteDB::KeyChangedElsewhereMessage(
                                                  QStringLiteral("file is encrypted or is not a database")));
            } else {
                // No lock of the command is left: the other program writes at once.
                EXPECT_EQ(wrote, 0) << other->m_errorText.toStdString();
            }
            other.reset();
        }
        // The program goes on writing what the file's key reads, in the journal mode the file had.
        ASSERT_EQ(app.ExecuteMainSql(QStringLiteral("INSERT INTO countries (country) VALUES ('d')")), 1);
        EXPECT_EQ(db::JournalMode(*app.m_mainDb), journal);
        const bool otherWrote = c.other != Other::None && !rekeyed;
        EXPECT_EQ(countriesThrough(app.m_seismicDatabase, store.value(entry())),
                  QLatin1String(otherWrote ? "a,b,c,d|ok" : "a,b,d|ok"));
        EXPECT_EQ(sqlcipherCount(app.m_seismicDatabase, key), QStringLiteral("36"));
        EXPECT_NE(sqlcipherCount(app.m_seismicDatabase, rekeyed ? oldKey : newKey), QStringLiteral("36"));
    }
}

// Another program changes the key of the open main database, sets one on it or takes it off: the next
// statement says so, with the start it needs, rather than calling the file damaged.
TEST_F(SettingsCommands, AKeyChangedByAnotherProgramIsSaidWithTheRestartItNeeds) {
    if (sqlcipherMissing()) GTEST_SKIP() << "SQLCipher is needed to re-key a file";
    const QString changed = QStringLiteral(
        "The database key was changed by another program. Start the program again with the new key.");
    const QString given = QStringLiteral(
        "The database was given a key by another program. Start the program again with the key.");
    const QString takenOff = QStringLiteral(
        "The database key was taken off by another program. Start the program again without a key.");
    const struct {
        const char* name;
        const char* key;
        const char* newKey;
        const QString& told;
    } cases[] = {
        {"key changed", "old-key", "new-key", changed},
        {"key set", "", "new-key", given},
        {"key taken off", "old-key", "", takenOff},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        support::ScriptedUi ui;
        m_frame.reset();
        db::RemoveDatabaseFile(m_dir.file(QStringLiteral("main.db")));
        const QString key = QString::fromLatin1(c.key);
        const QString newKey = QString::fromLatin1(c.newKey);
        CzelmorApp& app = start(QString::fromLatin1(kCipher), key);
        ASSERT_EQ(app.ExecuteMainSql(QStringLiteral("INSERT INTO countries (country) VALUES ('a')")), 1);
        {
            support::RecordingProgress progress;
            const platform::Status rekeyed = db::RewriteWithKey(QString::fromLatin1(kCipher),
                                                                app.m_seismicDatabase, key, newKey, progress);
            ASSERT_TRUE(rekeyed.ok()) << rekeyed.message().toStdString();
        }
        const QString insert = QStringLiteral("INSERT INTO countries (country) VALUES ('x')");
        ui.expectMessage(c.told);
        EXPECT_EQ(app.ExecuteMainSql(insert), 0);
        EXPECT_EQ(ui.messageTexts(), QStringList{insert + QLatin1Char('\n') + c.told +
                                                 QStringLiteral("\nfile is encrypted or is not a database")});
        EXPECT_EQ(countriesThrough(app.m_seismicDatabase, newKey), QStringLiteral("a|ok"));
    }
}

TEST_F(SettingsCommands, KeyChangeThatCannotBeVerifiedSavesNothing) {
    struct Case {
        const char* library;
        const char* oldKey;
        const char* newKey;
        const char* reason;
    };
    const Case cases[] = {
        // A library without encryption sets no key.
        {kPlain, "", "fresh-key", "Database Encryption Not Supported !"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.library) + " '" + c.newKey + "'");
        support::ScriptedUi ui;
        support::ScriptedCredentialStore store;
        m_frame.reset();
        QFile::remove(m_dir.file(QStringLiteral("main.db")));
        CzelmorApp& app = start(QString::fromLatin1(c.library), QString::fromLatin1(c.oldKey));
        // The key in use came from the store, which keeps it.
        if (*c.oldKey) store.preset(entry(), QString::fromLatin1(c.oldKey));
        const QString newKey = QString::fromLatin1(c.newKey);
        answerKey(ui, newKey, newKey);
        ui.expectMessage(
            QStringLiteral("The database key was not changed!\n%1").arg(QLatin1String(c.reason)));
        EXPECT_TRUE(run(kChangePassword));
        EXPECT_EQ(app.m_dbPass, QString::fromLatin1(c.oldKey));
        // The store holds the key the file opens with again (nothing for a file without a key).
        if (*c.oldKey)
            EXPECT_EQ(store.value(entry()), QString::fromLatin1(c.oldKey));
        else
            EXPECT_FALSE(store.contains(entry()));
        if (QLatin1String(c.oldKey).isEmpty()) {
            // The file is still readable without a key.
            EXPECT_EQ(namesOf(app.m_seismicDatabase, "table").count(QLatin1Char('\n')), 35);
        } else {
            EXPECT_EQ(sqlcipherCount(app.m_seismicDatabase, QString::fromLatin1(c.oldKey)),
                      QStringLiteral("36"));
        }
    }
}

TEST_F(SettingsCommands, KeyChangeWithTwoDifferentEntriesChangesNothing) {
    CzelmorApp& app = start(QString::fromLatin1(kCipher), QStringLiteral("old-key"));
    answerKey(m_ui, QStringLiteral("one"), QStringLiteral("two"));
    m_ui.expectMessage(QStringLiteral("The two keys are not the same!"));
    EXPECT_TRUE(run(kChangePassword));
    EXPECT_EQ(app.m_dbPass, QStringLiteral("old-key"));
    EXPECT_FALSE(store().contains(entry()));
    EXPECT_EQ(sqlcipherCount(app.m_seismicDatabase, QStringLiteral("old-key")), QStringLiteral("36"));
}

TEST_F(SettingsCommands, KeyChangeThatTheStoreCannotKeepLeavesTheFileOnTheKeyInUse) {
    if (sqlcipherMissing()) GTEST_SKIP() << "SQLCipher and its sqlcipher tool are needed to re-key a file";
    enum class Refusal { Unreachable, WritesFail, LosesWrites, NewKeyRefused, ReadBackFailsThenWritesFail };
    struct Case {
        const char* name;
        Refusal refusal;
        // The key in use was read from the store at start; an unreachable store held none and the key was
        // typed at start.
        bool storeHeldTheKey;
        // Where the file's key and the store's key are told apart, or the one line when both agree.
        const char* told;
    };
    const Case cases[] = {
        // A store that cannot be read is not written to: nothing of the key changes.
        {"unreachable", Refusal::Unreachable, false,
         "Nothing was written: the database and its entry in the credential store are as they were."},
        // The key in use is kept under the file's second entry first: a store that cannot keep it gets no
        // new key.
        {"writes fail", Refusal::WritesFail, true, "The database still opens with its old key."},
        {"loses writes", Refusal::LosesWrites, true, "The database still opens with its old key."},
        {"the new key is refused", Refusal::NewKeyRefused, true,
         "The database still opens with its old key."},
        // The store took the new key, did not answer the read-back and refused the old key back.
        {"read-back fails, then writes fail", Refusal::ReadBackFailsThenWritesFail, true,
         "The database still opens with its old key, but the credential store keeps the new key and could "
         "not take back the old one: The credential store refused the write\nIf the next start asks for the "
         "database, choose it again and type the old key."},
    };
    const QString oldKey = QStringLiteral("old-key");
    const QString newKey = QStringLiteral("only-in-memory");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        support::ScriptedUi ui;
        support::ScriptedCredentialStore store;
        m_frame.reset();
        QFile::remove(m_dir.file(QStringLiteral("main.db")));
        CzelmorApp& app = start(QString::fromLatin1(kCipher), oldKey);
        if (c.storeHeldTheKey) store.preset(entry(), oldKey);
        store.setReachable(c.refusal != Refusal::Unreachable);
        store.setWritesFail(c.refusal == Refusal::WritesFail);
        store.setLosesWrites(c.refusal == Refusal::LosesWrites);
        const bool keepsNewKey = c.refusal == Refusal::ReadBackFailsThenWritesFail;
        // The key in use is kept first, then the new key is written.
        if (c.refusal == Refusal::NewKeyRefused) store.setWritesLeft(1);
        if (keepsNewKey) {
            store.setWritesLeft(2);
            // The entry is read before the change, the kept key is read back; the read-back of the new key
            // is the one that fails.
            store.failNextReads(1, 2);
        }
        answerKey(ui, newKey, newKey);
        ui.expectMessage(
            c.refusal == Refusal::Unreachable
                ? QStringLiteral("The database key was not changed!\nThe credential store could not "
                                 "say which key it holds for the database: The credential store is "
                                 "not available: no service")
            : c.refusal == Refusal::WritesFail || c.refusal == Refusal::LosesWrites
                ? QStringLiteral("The database key was not changed!\nThe key in use could not be kept in the "
                                 "credential store during the change: ")
                : QStringLiteral("The database key was not changed!\nThe new key could not be saved: "));
        EXPECT_TRUE(run(kChangePassword));
        const QString told = ui.messageTexts().join(QString());
        EXPECT_TRUE(told.endsWith(QLatin1Char('\n') + QString::fromLatin1(c.told))) << told.toStdString();
        EXPECT_FALSE(told.contains(newKey));
        EXPECT_FALSE(told.contains(oldKey));
        EXPECT_EQ(app.m_dbPass, oldKey);
        EXPECT_FALSE(settingsFileBytes().contains(newKey.toUtf8()));
        // Reopened with the stored key, or with the key the person was told the file still needs.
        store.setReachable(true);
        if (keepsNewKey) {
            EXPECT_EQ(store.value(entry()), newKey);
        }
        const QString reopenKey = c.storeHeldTheKey && !keepsNewKey ? store.value(entry()) : oldKey;
        EXPECT_EQ(reopenKey, oldKey);
        EXPECT_EQ(sqlcipherCount(app.m_seismicDatabase, reopenKey), QStringLiteral("36"));
        EXPECT_NE(sqlcipherCount(app.m_seismicDatabase, newKey), QStringLiteral("36"));
        // The running connection goes on with the key in use.
        EXPECT_EQ(app.ExecuteMainSql(QStringLiteral("INSERT INTO countries (country) VALUES ('x')")), 1);
    }
}

// A key change that another program's write lock refuses, on a keyed file and on one without a key, after
// the store took the new key: the store gets back what it held, asked once more where the first write back
// is refused (a keychain that timed out once). Where it still refuses, the text says which key the entry
// keeps and what to type at the next start.
TEST_F(SettingsCommands, AKeyChangeRefusedWithTheRestoringWriteFailingLeavesTheEntryOpeningTheFile) {
    if (sqlcipherMissing()) GTEST_SKIP() << "SQLCipher and its sqlcipher tool are needed to re-key a file";
    struct Case {
        const char* oldKey;
        QList<int> failing;
        // What the text ends with; empty where the store holds what opens the file and says nothing of it.
        const char* told;
    };
    // The changes are counted from the key in use kept under the file's second entry (1), the new key (2),
    // the key in use put back (3, again 4), the second entry removed (last).
    const Case cases[] = {
        {"old-key", {}, ""},
        {"old-key", {3}, ""},
        {"old-key",
         {3, 4},
         "The database still opens with its old key, but the credential store keeps the new key and could "
         "not take back the old one: the keychain timed out\nIf the next start asks for the database, "
         "choose it again and type the old key."},
        {"", {}, ""},
        {"", {3}, ""},
        {"",
         {3, 4},
         "The database still opens without a key, but the credential store keeps the new key and could not "
         "remove it: the keychain timed out\nIf the next start asks for the database, choose it again with "
         "the key field left empty."},
    };
    const QString newKey = QStringLiteral("new-key");
    for (const Case& c : cases) {
        const QString oldKey = QString::fromLatin1(c.oldKey);
        SCOPED_TRACE(oldKey.toStdString() + " " + std::to_string(c.failing.size()));
        support::ScriptedUi ui;
        StoreWithFailingChanges store(c.failing);
        m_frame.reset();
        db::RemoveDatabaseFile(m_dir.file(QStringLiteral("main.db")));
        CzelmorApp& app = start(QString::fromLatin1(kCipher), oldKey);
        if (!oldKey.isEmpty()) store.preset(entry(), oldKey);
        CSqliteDB other(QString::fromLatin1(kCipher));
        ASSERT_EQ(other.Open(app.m_seismicDatabase, oldKey), 0);
        ASSERT_EQ(other.Execute(QStringLiteral("BEGIN IMMEDIATE")), 0) << other.m_errorText.toStdString();
        const QByteArray bytes = [&] {
            QFile f(app.m_seismicDatabase);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        answerKey(ui, newKey, newKey);
        ui.expectMessage(QStringLiteral("The database key was not changed!\n"));
        EXPECT_TRUE(run(kChangePassword));
        EXPECT_EQ(other.Execute(QStringLiteral("ROLLBACK")), 0);
        other.Close();
        const QString told = ui.messageTexts().join(QString());
        EXPECT_FALSE(told.contains(newKey));
        EXPECT_TRUE(oldKey.isEmpty() || !told.contains(oldKey));
        // The second entry goes once the file's entry opens the file, and stays while it does not.
        const bool entryOpens = QLatin1String(c.told).isEmpty();
        EXPECT_EQ(store.attempts, 3 + int(c.failing.size()) - (entryOpens ? 0 : 1) + (entryOpens ? 1 : 0));
        EXPECT_EQ(store.contains(app::DbPassPreviousName(app.m_seismicDatabase)), !entryOpens);
        EXPECT_EQ(app.m_dbPass, oldKey);
        QFile file(app.m_seismicDatabase);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), bytes) << "the refused change leaves every byte";
        EXPECT_EQ(sqlcipherCount(app.m_seismicDatabase, oldKey), QStringLiteral("36"));
        if (QLatin1String(c.told).isEmpty()) {
            EXPECT_FALSE(told.contains(QStringLiteral("credential store"))) << told.toStdString();
            // The entry opens the file: the old key, or none for a file without a key.
            EXPECT_EQ(store.value(entry()), oldKey);
            EXPECT_EQ(store.contains(entry()), !oldKey.isEmpty());
        } else {
            EXPECT_TRUE(told.endsWith(QString::fromLatin1(c.told))) << told.toStdString();
            EXPECT_EQ(store.value(entry()), newKey);
        }
        // The program goes on with the file as it is.
        EXPECT_EQ(app.ExecuteMainSql(QStringLiteral("INSERT INTO countries (country) VALUES ('x')")), 1);
    }
}

// "Change db pass" on a database without a key sets the key: the file is converted in place, every row,
// table and setting kept, and opens with the new key only; the credential store keeps it. An empty key then
// takes it off the same way, and the entry goes. A file another program holds is refused, every byte kept.
TEST_F(SettingsCommands, KeyChangeSetsAKeyOnADatabaseWithoutOneAndTakesItOff) {
    if (sqlcipherMissing()) GTEST_SKIP() << "SQLCipher and its sqlcipher tool are needed to key a file";
    const QString newKey = QStringLiteral("new-Key-3");
    CzelmorApp& app = start(QString::fromLatin1(kCipher));
    ASSERT_EQ(app.ExecuteMainSql(
                  QStringLiteral("INSERT INTO countries (country) VALUES ('a'), ('b'); "
                                 "DELETE FROM countries WHERE country = 'a'; PRAGMA user_version = 5")),
              1);
    const QString path = app.m_seismicDatabase;
    const auto everything = [&path](const QString& key) {
        return runSqlcipher(path, key,
                            QStringLiteral(".schema\nSELECT rowid, * FROM countries;\nPRAGMA user_version;\n"
                                           "PRAGMA integrity_check;\n"));
    };
    const QString before = everything(QString());
    ASSERT_TRUE(before.contains(QStringLiteral("CREATE TABLE")) && before.endsWith(QLatin1String("ok")))
        << before.toStdString();

    // Nothing to do without a key on either side.
    answerKey(m_ui, QString(), QString());
    m_ui.expectMessage(QStringLiteral("The database has no key, and no key was given: nothing was changed."));
    EXPECT_TRUE(run(kChangePassword));
    m_ui.verify();

    {
        // Another program holds the file: refused, nothing changed.
        support::HeldDatabase held(path, QStringLiteral("IMMEDIATE"));
        ASSERT_TRUE(held.held());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        file.close();
        support::ScriptedUi ui;
        answerKey(ui, newKey, newKey);
        ui.expectMessage(
            QStringLiteral(
                "The database key was not changed!\nThe conversion of %1 to a file with a new key failed; "
                "the file is "
                "unchanged.\nIt cannot be converted while another program holds the file open: database is "
                "locked\n"
                "Close the file in that program and try again.\nThe database still opens without a key.")
                .arg(path));
        EXPECT_TRUE(run(kChangePassword));
        ui.verify();
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), bytes);
        EXPECT_FALSE(store().contains(entry()));
        EXPECT_TRUE(app.m_dbPass.isEmpty());
    }

    m_ui.expectMessage(QStringLiteral("The database key is changed."));
    answerKey(m_ui, newKey, newKey);
    EXPECT_TRUE(run(kChangePassword));
    m_ui.verify();
    EXPECT_EQ(app.m_dbPass, newKey);
    EXPECT_EQ(store().value(entry()), newKey);
    EXPECT_FALSE(settingsFileBytes().contains(newKey.toUtf8()));
    EXPECT_EQ(everything(newKey), before);
    EXPECT_NE(sqlcipherCount(path, QString()), QStringLiteral("36"));
    // The program goes on with the keyed file.
    EXPECT_EQ(app.ExecuteMainSql(QStringLiteral("INSERT INTO countries (country) VALUES ('c')")), 1);
    EXPECT_EQ(countriesThrough(path, newKey).section(QLatin1Char('|'), 1), QStringLiteral("ok"));
    EXPECT_TRUE(countriesThrough(path, newKey).contains(QStringLiteral("b,c")));

    const QString keyed = everything(newKey);
    m_ui.expectMessage(QStringLiteral("The database key is removed: the database opens without a key."));
    answerKey(m_ui, QString(), QString());
    EXPECT_TRUE(run(kChangePassword));
    m_ui.verify();
    EXPECT_TRUE(app.m_dbPass.isEmpty());
    EXPECT_FALSE(store().contains(entry()));
    EXPECT_EQ(everything(QString()), keyed);
    EXPECT_NE(sqlcipherCount(path, newKey), QStringLiteral("36"));
    EXPECT_EQ(app.ExecuteMainSql(QStringLiteral("INSERT INTO countries (country) VALUES ('d')")), 1);
}

// Two copies of the program on one keyed file: the second changes the key, then the first, open since before,
// changes it too. Its change is refused, and the file's entry still holds the key that opens the file; the
// first copy goes on with that key. The same when the store also refuses the first copy's new key. A key
// changed by a tool that stores nothing is found nowhere: the entry keeps the key it held, never the refused
// one.
TEST_F(SettingsCommands, AKeyChangeRefusedAfterAnotherCopyChangedTheKeyLeavesTheEntryOpeningTheFile) {
    if (sqlcipherMissing()) GTEST_SKIP() << "SQLCipher and its sqlcipher tool are needed to re-key a file";
    const QString k0 = QStringLiteral("first-key");
    const QString kTwo = QStringLiteral("k-two");
    const QString kOne = QStringLiteral("k-one");
    struct Case {
        const char* what;
        bool secondIsTheProgram; // else a tool that re-keys the file and stores nothing
        bool storeRefuses;       // the store refuses the first copy's writes
        int readsFail = 0;       // the first copy's first reads of the entry that fail (a timed-out keychain)
    };
    const Case cases[] = {{"second copy", true, false},
                          {"second copy, store refuses the first one's key", true, true},
                          {"a tool that stores nothing", false, false},
                          {"second copy, the store's first read fails", true, false, 1},
                          {"second copy, the store cannot be read", true, false, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        support::ScriptedUi ui;
        support::ScriptedCredentialStore store;
        m_frame.reset();
        db::RemoveDatabaseFile(m_dir.file(QStringLiteral("main.db")));
        CzelmorApp& first = start(QString::fromLatin1(kCipher), k0);
        store.preset(entry(), k0);
        ASSERT_EQ(first.ExecuteMainSql(QStringLiteral("INSERT INTO countries (country) VALUES ('a')")), 1);

        // The second copy opens the file with the stored key and changes it.
        std::optional<support::ScopedEnv> library(std::in_place, "ZELMOR_SQLITE_LIBRARY", kCipher);
        CzelmorApp second;
        library.reset();
        if (c.secondIsTheProgram) {
            second.m_seismicDatabase = first.m_seismicDatabase;
            second.m_dbPass = store.value(entry());
            second.SetDatabasePaths();
            ASSERT_EQ(second.OpenMainDatabase(second.m_seismicDatabase, second.m_dbPass), 1);
            answerKey(ui, kTwo, kTwo);
            ui.expectMessage(QStringLiteral("The database key is changed."));
            second.OnChangePassword();
            ASSERT_EQ(store.value(entry()), kTwo);
            ui.verify();
        } else {
            rekeyElsewhere(first.m_seismicDatabase, k0, kTwo);
        }

        // The first copy's change is refused.
        store.setWritesFail(c.storeRefuses);
        store.failNextReads(c.readsFail);
        answerKey(ui, kOne, kOne);
        ui.expectMessage(QStringLiteral("The database key was not changed!\n"));
        first.OnChangePassword();
        const QString told = ui.messageTexts().last();
        for (const QString& key : {k0, kOne, kTwo})
            EXPECT_FALSE(told.contains(key)) << told.toStdString();
        if (!c.secondIsTheProgram) {
            EXPECT_EQ(store.value(entry()), k0) << told.toStdString();
            EXPECT_TRUE(told.contains(QStringLiteral("The credential store keeps the key it held.")))
                << told.toStdString();
            EXPECT_EQ(sqlcipherCount(first.m_seismicDatabase, kTwo), QStringLiteral("36"));
            continue;
        }
        EXPECT_EQ(store.value(entry()), kTwo) << told.toStdString();
        EXPECT_EQ(sqlcipherCount(first.m_seismicDatabase, store.value(entry())), QStringLiteral("36"));
        if (c.readsFail > 1) {
            // What the entry held could not be read: nothing was written, and the text says so.
            EXPECT_TRUE(told.contains(QStringLiteral("Nothing was written: the database and its entry in the "
                                                     "credential store are as they were.")))
                << told.toStdString();
            EXPECT_EQ(first.m_dbPass, k0);
        } else {
            // The first copy goes on with the key that opens the file.
            EXPECT_EQ(first.m_dbPass, kTwo);
            EXPECT_EQ(first.ExecuteMainSql(QStringLiteral("INSERT INTO countries (country) VALUES ('b')")),
                      1);
            EXPECT_EQ(countriesThrough(first.m_seismicDatabase, store.value(entry())),
                      QStringLiteral("a,b|ok"));
        }
        // The next start reads the entry and opens the file.
        store.setWritesFail(false);
        second.m_mainDb->Close();
        m_frame.reset();
        CzelmorApp& next = makeApp(QString::fromLatin1(kCipher));
        Profile::writeSettingString(QStringLiteral("seismicDatabase"), m_dir.file(QStringLiteral("main.db")));
        next.ReadSettings();
        next.m_workingDirectory = m_dir.path();
        EXPECT_EQ(next.OpenMainDatabase(next.m_seismicDatabase, next.m_dbPass), 1);
        m_app.reset();
    }
}

// ----- network settings

TEST_F(SettingsCommands, NetworkSettingsUnchangedWriteNothing) {
    CzelmorApp& app = start();
    app.m_net_hostname = QStringLiteral("dbserver");
    app.m_net_port = 1278;
    m_ui.onModal<CNet>([&](CNet& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Network connection "));
        EXPECT_EQ(d.hostNameEdit()->text(), QStringLiteral("dbserver"));
        EXPECT_EQ(d.portEdit()->text(), QStringLiteral("1278"));
        d.accept();
        return d.result();
    });
    EXPECT_TRUE(run(kServer));
    EXPECT_TRUE(m_ui.exitCodes().empty());
    EXPECT_FALSE(settingWritten("net_port"));
    EXPECT_FALSE(settingWritten("net_hostname"));
}

TEST_F(SettingsCommands, NetworkSettingsChangedAreWrittenAndEndTheProgram) {
    struct Case {
        const char* host;
        const char* port;
    };
    const Case cases[] = {{"otherhost", "1278"}, {"dbserver", "4000"}};
    CzelmorApp& app = start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host);
        support::ScriptedUi ui;
        app.m_net_hostname = QStringLiteral("dbserver");
        app.m_net_port = 1278;
        ui.onModal<CNet>([&](CNet& d) {
            d.hostNameEdit()->setText(QString::fromLatin1(c.host));
            d.portEdit()->setText(QString::fromLatin1(c.port));
            d.accept();
            return d.result();
        });
        ui.expectMessage(QStringLiteral("New settings will take effect next program start!"));
        EXPECT_TRUE(run(kServer));
        EXPECT_EQ(ui.exitCodes(), std::vector<int>{0});
        EXPECT_EQ(Profile::settingString(QStringLiteral("net_hostname")), QString::fromLatin1(c.host));
        EXPECT_EQ(Profile::settingInt(QStringLiteral("net_port"), 0), QString::fromLatin1(c.port).toInt());
    }
}

TEST_F(SettingsCommands, NetworkPortThatIsNoIntegerKeepsTheDialogOpen) {
    start();
    m_ui.onModal<CNet>([&](CNet& d) {
        d.portEdit()->setText(QStringLiteral("port"));
        m_ui.expectMessage(QStringLiteral("Please enter an integer."));
        EXPECT_FALSE(d.OnOK());
        d.reject();
        return d.result();
    });
    EXPECT_TRUE(run(kServer));
    EXPECT_FALSE(settingWritten("net_port"));
}

} // namespace
