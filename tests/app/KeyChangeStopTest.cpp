// "Change db pass" stopped at each of its steps (the process killed), in each direction and from one key to
// another, then a start: the file opens without a question with every row, the credential store ends
// holding only the key that opens it, the journal a stop left takes the file's mode, and no part file
// stays.
#include "AppTestSupport.h"

#include "app/CommandTable.h"
#include "app/GetPassword.h"
#include "app/KeyBeforeChange.h"
#include "app/MainFrame.h"
#include "app/Windows.h"
#include "db/DatabaseFile.h"
#include "db/EncodingRewrite.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>

#include <csignal>
#include <fstream>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace apptest;
using platform::Profile;

// Named: the test files of the folder are compiled together.
namespace keychangestop {

enum : int { kChangePasswordCommand = 32784 };

// Where the child process dies: after the n-th change of the credential store (a write or a removal), as
// the n-th change begins, or at the n-th step of the change's progress.
struct Stop {
    enum Kind { None, AfterStoreChange, BeforeStoreChange, ProgressStep } kind = None;
    int n = 0;
    std::string name() const {
        static const char* names[] = {"none", "after store change", "before store change", "progress step"};
        return std::string(names[kind]) + " " + std::to_string(n);
    }
};

[[noreturn]] void die() {
    ::kill(::getpid(), SIGKILL);
    for (;;)
        ::pause();
}

// What the child counted in a run that was not stopped.
struct Counts {
    int storeChanges = 0;
    int progressSteps = 0;
};

// The keychain of the child: every change is kept at once in a file (as the desktop's keychain keeps it),
// which the parent reads back after the child died.
class MirroredStore : public support::ScriptedCredentialStore {
public:
    MirroredStore(QString mirror, QStringList names, Stop stop, Counts& counts)
        : m_mirror(std::move(mirror)), m_names(std::move(names)), m_stop(stop), m_counts(counts) {}
    platform::Status write(const QString& name, const QString& value) override {
        begin();
        const platform::Status written = ScriptedCredentialStore::write(name, value);
        end();
        return written;
    }
    platform::Status remove(const QString& name) override {
        begin();
        const platform::Status removed = ScriptedCredentialStore::remove(name);
        end();
        return removed;
    }

private:
    void begin() {
        ++m_counts.storeChanges;
        if (m_stop.kind == Stop::BeforeStoreChange && m_stop.n == m_counts.storeChanges) die();
    }
    void end() {
        std::ofstream out(m_mirror.toStdString(), std::ios::trunc);
        for (const QString& name : m_names)
            if (contains(name)) out << name.toStdString() << '\t' << value(name).toStdString() << '\n';
        out.close();
        if (m_stop.kind == Stop::AfterStoreChange && m_stop.n == m_counts.storeChanges) die();
    }
    QString m_mirror;
    QStringList m_names;
    Stop m_stop;
    Counts& m_counts;
};

// A progress window that kills the process at a step.
class KillingProgress : public platform::Progress {
public:
    KillingProgress(Stop stop, Counts& counts) : m_stop(stop), m_counts(counts) {}
    void start(const QString&, int, int) override {}
    void setPos(int) override {}
    bool step() override {
        ++m_counts.progressSteps;
        if (m_stop.kind == Stop::ProgressStep && m_stop.n == m_counts.progressSteps) die();
        return true;
    }
    void setMessage(const QString&) override {}
    bool cancelled() const override { return false; }
    void finish() override {}

private:
    Stop m_stop;
    Counts& m_counts;
};

class KillingUi : public support::ScriptedUi {
public:
    KillingUi(Stop stop, Counts& counts) : m_stop(stop), m_counts(counts) {}
    std::unique_ptr<platform::Progress> createProgress(QWidget*) override {
        return std::make_unique<KillingProgress>(m_stop, m_counts);
    }

private:
    Stop m_stop;
    Counts& m_counts;
};

class KeyChangeStop : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        app::Windows::reset();
        m_work = m_dir.file(QStringLiteral("work"));
        QDir().mkpath(m_work);
        m_path = m_dir.file(QStringLiteral("main.db"));
        m_mirror = m_dir.file(QStringLiteral("keychain"));
        m_editor = m_dir.file(QStringLiteral("editor"));
        QFile editor(m_editor);
        ASSERT_TRUE(editor.open(QIODevice::WriteOnly));
    }
    void TearDown() override {
        m_frame.reset();
        m_app.reset();
        app::Windows::reset();
    }

    QString entry() const { return CzelmorApp::DbPassName(m_path); }
    QString previousEntry() const { return app::DbPassPreviousName(m_path); }

    // A main database of about a megabyte with key (the same rows each time), readable and writable by
    // its group only besides its owner; the store holds its key.
    void makeFile(const QString& key) {
        db::RemoveDatabaseFile(m_path);
        for (const QString& part : db::EncodingPartFiles(m_path))
            QFile::remove(part);
        const QString made = m_dir.file(QStringLiteral("made-%1.db").arg(key.isEmpty() ? 0 : 1));
        if (!QFileInfo::exists(made)) {
            makeMainFile(QFileInfo(made).fileName(), key, QString::fromLatin1(kCipher));
            CSqliteDB db(QString::fromLatin1(kCipher));
            ASSERT_EQ(db.Open(made, key), 0);
            ASSERT_EQ(
                db.Execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                                          "WHERE i < 10000) INSERT INTO countries (country) SELECT "
                                          "'country ' || i || ' ' || hex(randomblob(24)) FROM n")),
                0)
                << db.m_errorText.toStdString();
        }
        ASSERT_TRUE(QFile::copy(made, m_path));
        ASSERT_EQ(::chmod(QFile::encodeName(m_path).constData(), 0660), 0);
        // Past the largest piece the file layer takes in one write.
        ASSERT_GT(QFileInfo(m_path).size(), 512 << 10);
        std::ofstream out(m_mirror.toStdString(), std::ios::trunc);
        if (!key.isEmpty()) out << entry().toStdString() << '\t' << key.toStdString() << '\n';
    }

    // The rows of countries as a digest, and the integrity check, through a fresh connection with key.
    static QString rows(const QString& path, const QString& key) {
        CSqliteDB db(QString::fromLatin1(kCipher));
        if (db.Open(path, key) != 0) return db.m_errorText;
        Statement all(db, QStringLiteral("SELECT rowid, country FROM countries ORDER BY rowid"));
        QCryptographicHash digest(QCryptographicHash::Sha256);
        int count = 0;
        int rc = db::SQLITE_ERROR;
        while (all.ok() && (rc = all.step()) == db::SQLITE_ROW) {
            ++count;
            digest.addData(all.columnText(0).toUtf8() + '|' + all.columnText(1).toUtf8() + '\n');
        }
        if (rc != db::SQLITE_DONE) return all.errorText();
        Statement check(db, QStringLiteral("PRAGMA integrity_check"));
        if (!check.ok() || check.step() != db::SQLITE_ROW) return check.errorText();
        return QStringLiteral("%1 %2 %3")
            .arg(count)
            .arg(QString::fromLatin1(digest.result().toHex()), check.columnText(0));
    }

    // Runs "Change db pass" from key to newKey in a child process that dies at stop; the counts of a run
    // that was not stopped. The store's entries the child left are in the mirror file.
    Counts runChild(const QString& key, const QString& newKey, Stop stop, bool& killed) {
        int pipeEnds[2];
        EXPECT_EQ(::pipe(pipeEnds), 0);
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(pipeEnds[0]);
            Counts counts;
            MirroredStore store(m_mirror, {entry(), previousEntry()}, stop, counts);
            if (!key.isEmpty()) store.preset(entry(), key);
            KillingUi ui(stop, counts);
            ui.allowUnexpectedMessages();
            ui.onModal<CGetPassword>([newKey](CGetPassword& d) {
                d.keyEdit()->setText(newKey);
                d.keyAgainEdit()->setText(newKey);
                d.accept();
                return d.result();
            });
            CzelmorApp& app = makeApp(QString::fromLatin1(kCipher));
            app.m_seismicDatabase = m_path;
            app.m_dbPass = key;
            app.SetDatabasePaths();
            if (app.OpenMainDatabase(m_path, key) != 1) _exit(3);
            app.m_isRoot = 1;
            app.m_mayEdit = 1;
            CMainFrame frame;
            app.m_pMainWnd = &frame;
            frame.commands().execute(kChangePasswordCommand);
            const int said[2] = {counts.storeChanges, counts.progressSteps};
            if (::write(pipeEnds[1], said, sizeof said) != sizeof said) _exit(4);
            _exit(ui.messageTexts().join(QString()).contains(QStringLiteral("not changed")) ? 5 : 0);
        }
        ::close(pipeEnds[1]);
        int said[2] = {-1, -1};
        const bool told = ::read(pipeEnds[0], said, sizeof said) == sizeof said;
        ::close(pipeEnds[0]);
        int status = 0;
        ::waitpid(pid, &status, 0);
        killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
        EXPECT_TRUE(killed || (told && WIFEXITED(status) && WEXITSTATUS(status) == 0))
            << "the child ended with " << status;
        return {said[0], said[1]};
    }

    // A start on the file, with the store as the child left it: no question, every row, and only the key
    // that opens the file in the store.
    void expectStart(const QString& rowsBefore, const QStringList& keys, const std::string& when) {
        SCOPED_TRACE(when);
        m_app.reset();
        app::Windows::reset();
        support::ScriptedCredentialStore store;
        std::ifstream in(m_mirror.toStdString());
        for (std::string line; std::getline(in, line);) {
            const QString text = QString::fromStdString(line);
            store.preset(text.section(QLatin1Char('\t'), 0, 0), text.section(QLatin1Char('\t'), 1));
        }
        Profile::writeSettingString(QStringLiteral("workingDirectory"), m_work);
        Profile::writeSettingString(QStringLiteral("seismicDatabase"), m_path);
        Profile::writeSettingString(QStringLiteral("texteditor"), m_editor);
        support::ScriptedUi ui;
        CzelmorApp& app = makeApp(QString::fromLatin1(kCipher));
        ASSERT_TRUE(app.InitInstance()) << ui.messageTexts().join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(ui.messages().empty()) << ui.messageTexts().join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(app.m_mainDb->IsOpen());
        EXPECT_TRUE(keys.contains(app.m_dbPass));
        EXPECT_EQ(rows(m_path, app.m_dbPass), rowsBefore);
        EXPECT_EQ(store.value(entry()), app.m_dbPass);
        EXPECT_EQ(store.contains(entry()), !app.m_dbPass.isEmpty());
        EXPECT_FALSE(store.contains(previousEntry()));
        EXPECT_EQ(db::EncodingPartFiles(m_path), QStringList());
        EXPECT_FALSE(QFileInfo::exists(m_path + QStringLiteral("-journal")));
        m_app.reset();
        app::Windows::reset();
    }

    QString m_work;
    QString m_path;
    QString m_mirror;
    QString m_editor;
};

TEST_F(KeyChangeStop, AStartAfterAChangeKilledAtAnyStepOpensTheFileWithEveryRowAndTheStoreRight) {
    const struct {
        const char* name;
        const char* key;
        const char* newKey;
    } cases[] = {
        {"key set", "", "new-Key-8"},
        {"key taken off", "old-Key-8", ""},
        {"key changed", "old-Key-8", "new-Key-8"},
    };
    bool journalSeen = false;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString key = QString::fromLatin1(c.key);
        const QString newKey = QString::fromLatin1(c.newKey);
        // A run to the end tells the steps, and ends with the new key alone.
        makeFile(key);
        const QString before = rows(m_path, key);
        ASSERT_TRUE(before.endsWith(QLatin1String(" ok"))) << before.toStdString();
        bool killed = false;
        const Counts counts = runChild(key, newKey, Stop{}, killed);
        ASSERT_FALSE(killed);
        ASSERT_GE(counts.storeChanges, 3);
        EXPECT_EQ(rows(m_path, newKey), before);
        expectStart(before, {newKey}, "not stopped");

        // After the key in use is kept and after the new key is stored (the file as it was), at the first
        // and the last step of the rewrite (a part file or a journal beside the file), and once the file is
        // written under the new key, before the key in use goes from the store.
        std::vector<Stop> stops = {{Stop::AfterStoreChange, 1}, {Stop::AfterStoreChange, 2}};
        if (counts.progressSteps > 0) stops.push_back({Stop::ProgressStep, 1});
        if (counts.progressSteps > 1) stops.push_back({Stop::ProgressStep, counts.progressSteps});
        stops.push_back({Stop::BeforeStoreChange, counts.storeChanges});
        for (const Stop& stop : stops) {
            makeFile(key);
            runChild(key, newKey, stop, killed);
            EXPECT_TRUE(killed) << stop.name();
            // A journal the stop left takes the file's mode, for every member of its group to roll back.
            struct stat st {};
            if (::stat(QFile::encodeName(m_path + QStringLiteral("-journal")).constData(), &st) == 0) {
                journalSeen = true;
                EXPECT_EQ(st.st_mode & 0777, 0660u) << stop.name();
            }
            // A part file left takes the file's mode; none of a keyed file is in clear.
            for (const QString& part : db::EncodingPartFiles(m_path)) {
                struct stat mode {};
                EXPECT_EQ(::stat(QFile::encodeName(part).constData(), &mode), 0);
                EXPECT_EQ(mode.st_mode & 0777, 0660u) << stop.name();
                if (!key.isEmpty()) {
                    EXPECT_NE(rows(part, QString()).section(QLatin1Char(' '), 2), QStringLiteral("ok"))
                        << stop.name();
                }
            }
            expectStart(before, {key, newKey}, stop.name());
        }
    }
    EXPECT_TRUE(journalSeen) << "no stop fell while the file was written";
}

// A stopped change's journal on a file of mode 0660 has that mode too; a part file left beside a file goes
// with the next opening.
TEST_F(KeyChangeStop, APartFileLeftBesideTheFileGoesWithTheNextStart) {
    makeFile(QString());
    const QString before = rows(m_path, QString());
    const QString part = m_path + QStringLiteral(".encoding-Ab12Cd.part");
    {
        QFile left(part);
        ASSERT_TRUE(left.open(QIODevice::WriteOnly));
        left.write("SQLite format 3");
    }
    ASSERT_EQ(db::EncodingPartFiles(m_path), QStringList{part});
    expectStart(before, {QString()}, "part left");
    EXPECT_FALSE(QFileInfo::exists(part));
}

} // namespace keychangestop
