// "Change db pass" stopped at each of its steps (the process killed), in each direction and from one key to
// another, then a start: the file opens without a question with every row, the credential store ends
// holding only the key that opens it, the journal a stop left takes the file's mode, and no part file
// stays. A start while a change runs in another process, and a change refused for want of room.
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

#include <QMap>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <functional>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace apptest;
using platform::Profile;

// Named: the test files of the folder are compiled together.
namespace keychangestop {

enum : int { kChangePasswordCommand = 32784 };

// Where the child process dies: after the n-th change of the credential store (a write or a removal), as
// the n-th change begins, or at the n-th step of the change's progress. Paused (after the n-th change of
// the store or at the n-th step), it says so on pausedFd and goes on once a byte comes on goFd.
struct Stop {
    enum Kind {
        None,
        AfterStoreChange,
        BeforeStoreChange,
        ProgressStep,
        PauseAfterStoreChange,
        PauseAtProgressStep
    } kind = None;
    int n = 0;
    int pausedFd = -1;
    int goFd = -1;
    std::string name() const {
        static const char* names[] = {"none",          "after store change",       "before store change",
                                      "progress step", "pause after store change", "pause at progress step"};
        return std::string(names[kind]) + " " + std::to_string(n);
    }
};

[[noreturn]] void die() {
    ::kill(::getpid(), SIGKILL);
    for (;;)
        ::pause();
}

void pauseAt(const Stop& stop) {
    char byte = 'p';
    if (::write(stop.pausedFd, &byte, 1) != 1 || ::read(stop.goFd, &byte, 1) != 1) _exit(6);
}

// What the child counted in a run that was not stopped.
struct Counts {
    int storeChanges = 0;
    int progressSteps = 0;
};

// The keychain every process of a test shares, as the desktop's keychain is one for every copy of the
// program: each read, write and removal goes to one file of "name<TAB>value" lines, replaced whole.
class SharedStore : public support::ScriptedCredentialStore {
public:
    explicit SharedStore(QString file) : m_file(std::move(file)) {}
    platform::Result<QString> read(const QString& name) override { return load(m_file).value(name); }
    platform::Status write(const QString& name, const QString& value) override {
        QMap<QString, QString> all = load(m_file);
        all.insert(name, value);
        return save(all);
    }
    platform::Status remove(const QString& name) override {
        QMap<QString, QString> all = load(m_file);
        all.remove(name);
        return save(all);
    }

    static QMap<QString, QString> load(const QString& file) {
        QMap<QString, QString> all;
        std::ifstream in(file.toStdString());
        for (std::string line; std::getline(in, line);) {
            const QString text = QString::fromStdString(line);
            all.insert(text.section(QLatin1Char('\t'), 0, 0), text.section(QLatin1Char('\t'), 1));
        }
        return all;
    }

private:
    platform::Status save(const QMap<QString, QString>& all) const {
        const QString next = m_file + QStringLiteral(".%1").arg(::getpid());
        {
            std::ofstream out(next.toStdString(), std::ios::trunc);
            for (auto it = all.begin(); it != all.end(); ++it)
                out << it.key().toStdString() << '\t' << it.value().toStdString() << '\n';
            if (!out.flush())
                return platform::Status::failure(QStringLiteral("the keychain file was not written"));
        }
        if (std::rename(next.toLocal8Bit().constData(), m_file.toLocal8Bit().constData()) != 0)
            return platform::Status::failure(QStringLiteral("the keychain file was not replaced"));
        return {};
    }
    QString m_file;
};

// The keychain of the child, which dies or pauses at a change of it.
class MirroredStore : public SharedStore {
public:
    MirroredStore(QString file, Stop stop, Counts& counts)
        : SharedStore(std::move(file)), m_stop(stop), m_counts(counts) {}
    platform::Status write(const QString& name, const QString& value) override {
        begin();
        const platform::Status written = SharedStore::write(name, value);
        end();
        return written;
    }
    platform::Status remove(const QString& name) override {
        begin();
        const platform::Status removed = SharedStore::remove(name);
        end();
        return removed;
    }

private:
    void begin() {
        ++m_counts.storeChanges;
        if (m_stop.kind == Stop::BeforeStoreChange && m_stop.n == m_counts.storeChanges) die();
    }
    void end() {
        if (m_stop.n != m_counts.storeChanges) return;
        if (m_stop.kind == Stop::AfterStoreChange) die();
        if (m_stop.kind == Stop::PauseAfterStoreChange) pauseAt(m_stop);
    }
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
        if (m_stop.n == m_counts.progressSteps) {
            if (m_stop.kind == Stop::ProgressStep) die();
            if (m_stop.kind == Stop::PauseAtProgressStep) pauseAt(m_stop);
        }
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
        m_said = m_dir.file(QStringLiteral("said"));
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
    // its group only besides its owner; the store holds its key. Its rows as rows() gives them.
    QString makeFile(const QString& key) {
        makeFileWith(key);
        return rows(m_path, key);
    }
    void makeFileWith(const QString& key) {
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

    // What a child runs besides the command: before it, once the program opened the file (where a test
    // limits the process), and after it, on the program as the command left it (false: the child ends
    // with 7).
    struct Around {
        std::function<void()> before;
        std::function<bool(CzelmorApp&)> after;
    };
    struct Child {
        pid_t pid = -1;
        int told = -1;
    };

    // A child that paused at its stop: told is the end it said so on (closed by the caller), go the end
    // that lets it go on (a byte written, then closed); paused is false when it ended without pausing.
    struct Paused {
        Child child;
        int told = -1;
        int go = -1;
        bool paused = false;
    };

    // Starts the change from key to newKey in a child that pauses at the nth step of kind, and waits for it.
    Paused startPaused(const QString& key, const QString& newKey, Stop::Kind kind, int n) {
        int told[2];
        int go[2];
        Paused out;
        if (::pipe(told) != 0 || ::pipe(go) != 0) return out;
        out.child = startChild(key, newKey, {kind, n, told[1], go[0]});
        // A child that ends without pausing closes the pipe: the read ends.
        ::close(told[1]);
        ::close(go[0]);
        out.told = told[0];
        out.go = go[1];
        char byte = 0;
        out.paused = ::read(told[0], &byte, 1) == 1;
        return out;
    }

    // Starts "Change db pass" from key to newKey in a child process that dies or pauses at stop. The
    // store's entries the child leaves are in the keychain file, and every text it was shown in m_said.
    Child startChild(const QString& key, const QString& newKey, Stop stop, const Around& around = {}) {
        QFile::remove(m_said);
        int pipeEnds[2];
        EXPECT_EQ(::pipe(pipeEnds), 0);
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(pipeEnds[0]);
            Counts counts;
            MirroredStore store(m_mirror, stop, counts);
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
            if (around.before) around.before();
            frame.commands().execute(kChangePasswordCommand);
            const bool afterWent = !around.after || around.after(app);
            std::ofstream(m_said.toStdString(), std::ios::trunc)
                << ui.messageTexts().join(QChar(0x1e)).toStdString();
            const int said[2] = {counts.storeChanges, counts.progressSteps};
            if (::write(pipeEnds[1], said, sizeof said) != sizeof said) _exit(4);
            if (!afterWent) _exit(7);
            _exit(ui.messageTexts().join(QString()).contains(QStringLiteral("not changed")) ? 5 : 0);
        }
        ::close(pipeEnds[1]);
        return {pid, pipeEnds[0]};
    }

    // Waits for the child to end: the counts of a run that was not stopped, and whether it was killed. One
    // that was not ends with exitCode (5: the change was refused).
    Counts waitChild(const Child& child, bool& killed, int exitCode = 0) {
        int said[2] = {-1, -1};
        const bool told = ::read(child.told, said, sizeof said) == sizeof said;
        ::close(child.told);
        int status = 0;
        ::waitpid(child.pid, &status, 0);
        killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
        EXPECT_TRUE(killed || (told && WIFEXITED(status) && WEXITSTATUS(status) == exitCode))
            << "the child ended with " << status;
        return {said[0], said[1]};
    }

    Counts runChild(const QString& key, const QString& newKey, Stop stop, bool& killed) {
        return waitChild(startChild(key, newKey, stop), killed);
    }

    // The texts the last child was shown.
    QStringList said() const {
        QFile file(m_said);
        if (!file.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(file.readAll()).split(QChar(0x1e), Qt::SkipEmptyParts);
    }

    // A start on the file, with the store as the child left it: no question, every row, and only the key
    // that opens the file in the store.
    void expectStart(const QString& rowsBefore, const QStringList& keys, const std::string& when) {
        SCOPED_TRACE(when);
        m_app.reset();
        app::Windows::reset();
        support::ScriptedCredentialStore store;
        const QMap<QString, QString> kept = SharedStore::load(m_mirror);
        for (auto it = kept.begin(); it != kept.end(); ++it)
            store.preset(it.key(), it.value());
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
        EXPECT_FALSE(QFileInfo::exists(m_path + QStringLiteral(".keychange-lock")));
        m_app.reset();
        app::Windows::reset();
    }

    QString m_work;
    QString m_path;
    QString m_mirror;
    QString m_said;
    QString m_editor;
};

// Every direction of a change.
struct Direction {
    const char* name;
    const char* key;
    const char* newKey;
};
constexpr Direction kDirections[] = {
    {"key set", "", "new-Key-8"},
    {"key taken off", "old-Key-8", ""},
    {"key changed", "old-Key-8", "new-Key-8"},
};

TEST_F(KeyChangeStop, AStartAfterAChangeKilledAtAnyStepOpensTheFileWithEveryRowAndTheStoreRight) {
    bool journalSeen = false;
    for (const Direction& c : kDirections) {
        SCOPED_TRACE(c.name);
        const QString key = QString::fromLatin1(c.key);
        const QString newKey = QString::fromLatin1(c.newKey);
        // A run to the end tells the steps, and ends with the new key alone.
        const QString before = makeFile(key);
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
            makeFileWith(key);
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
    const QString before = makeFile(QString());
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

// The Ui of a start beside a change that runs: the first step of a progress window lets the change go on
// (a byte on goFd), as the person's wait does.
class ReleasingUi : public support::ScriptedUi {
public:
    explicit ReleasingUi(int goFd) : m_goFd(goFd) {}
    std::unique_ptr<platform::Progress> createProgress(QWidget*) override {
        ++m_progresses;
        return std::make_unique<Releasing>(*this);
    }
    // Lets the change go on once.
    void release() {
        if (m_released) return;
        m_released = true;
        const char byte = 'g';
        EXPECT_EQ(::write(m_goFd, &byte, 1), 1);
    }
    int progresses() const { return m_progresses; }

private:
    class Releasing : public platform::Progress {
    public:
        explicit Releasing(ReleasingUi& ui) : m_ui(ui) {}
        void start(const QString&, int, int) override {}
        void setPos(int) override {}
        bool step() override {
            m_ui.release();
            return true;
        }
        void setMessage(const QString&) override {}
        bool cancelled() const override { return false; }
        void finish() override {}

    private:
        ReleasingUi& m_ui;
    };
    int m_goFd;
    bool m_released = false;
    int m_progresses = 0;
};

// The same user starts the program while a change of the key runs in another process, with the key in use
// kept and the new key stored but the file not yet written: the start leaves the credential store alone and
// waits for the change, which ends with the key that opens the file stored, and the start goes on with it.
TEST_F(KeyChangeStop, AStartWhileAChangeRunsLeavesItsKeysAloneAndGoesOnWithTheKeyThatOpensTheFile) {
    for (const Direction& c : kDirections) {
        SCOPED_TRACE(c.name);
        const QString key = QString::fromLatin1(c.key);
        const QString newKey = QString::fromLatin1(c.newKey);
        const QString before = makeFile(key);
        const Paused running = startPaused(key, newKey, Stop::PauseAfterStoreChange, 2);
        ASSERT_TRUE(running.paused);
        const Child& child = running.child;
        EXPECT_EQ(SharedStore::load(m_mirror).value(previousEntry()), QLatin1Char('=') + key);

        {
            m_app.reset();
            app::Windows::reset();
            SharedStore store(m_mirror);
            Profile::writeSettingString(QStringLiteral("workingDirectory"), m_work);
            Profile::writeSettingString(QStringLiteral("seismicDatabase"), m_path);
            Profile::writeSettingString(QStringLiteral("texteditor"), m_editor);
            ReleasingUi ui(running.go);
            CzelmorApp& app = makeApp(QString::fromLatin1(kCipher));
            const bool started = app.InitInstance();
            // A start that did not wait lets the change go on now.
            ui.release();
            bool killed = false;
            waitChild(child, killed);
            EXPECT_EQ(said(),
                      QStringList{newKey.isEmpty() ? QStringLiteral("The database key is removed: the "
                                                                    "database opens without a key.")
                                                   : QStringLiteral("The database key is changed.")});
            EXPECT_TRUE(started) << ui.messageTexts().join(QLatin1Char('|')).toStdString();
            EXPECT_TRUE(ui.messages().empty()) << ui.messageTexts().join(QLatin1Char('|')).toStdString();
            EXPECT_GE(ui.progresses(), 1) << "the start did not wait for the change";
            EXPECT_EQ(app.m_dbPass, newKey);
            EXPECT_EQ(app.ExecuteMainSql(QStringLiteral("INSERT INTO countries (country) VALUES ('after')")),
                      1)
                << ui.messageTexts().join(QLatin1Char('|')).toStdString();
            const QMap<QString, QString> kept = SharedStore::load(m_mirror);
            EXPECT_EQ(kept.value(entry()), newKey);
            EXPECT_EQ(kept.contains(entry()), !newKey.isEmpty());
            EXPECT_FALSE(kept.contains(previousEntry()));
            m_app.reset();
            app::Windows::reset();
        }
        ::close(running.told);
        ::close(running.go);
        EXPECT_EQ(rows(m_path, newKey).section(QLatin1Char(' '), 2), QStringLiteral("ok"));
        EXPECT_EQ(rows(m_path, newKey).section(QLatin1Char(' '), 0, 0),
                  QString::number(before.section(QLatin1Char(' '), 0, 0).toInt() + 1));
        expectStart(rows(m_path, newKey), {newKey}, "the next start");
    }
}

// Another writer of the file's entry while the change runs (the person choosing the database again with a
// key, a start of an earlier release that settled the change as a stopped one): the change ends by storing
// the key that opens the file all the same.
TEST_F(KeyChangeStop, AChangeEndsWithTheKeyThatOpensTheFileStoredWhateverWasWrittenMeanwhile) {
    for (const Direction& c : kDirections) {
        SCOPED_TRACE(c.name);
        const QString key = QString::fromLatin1(c.key);
        const QString newKey = QString::fromLatin1(c.newKey);
        const QString before = makeFile(key);
        const Paused running = startPaused(key, newKey, Stop::PauseAtProgressStep, 1);
        ASSERT_TRUE(running.paused);
        const Child& child = running.child;
        {
            SharedStore store(m_mirror);
            EXPECT_TRUE(key.isEmpty() ? store.remove(entry()).ok() : store.write(entry(), key).ok());
            EXPECT_TRUE(store.remove(previousEntry()).ok());
        }
        const char byte = 'g';
        ASSERT_EQ(::write(running.go, &byte, 1), 1);
        bool killed = false;
        waitChild(child, killed);
        ::close(running.told);
        ::close(running.go);
        EXPECT_EQ(rows(m_path, newKey), before);
        const QMap<QString, QString> kept = SharedStore::load(m_mirror);
        EXPECT_EQ(kept.value(entry()), newKey);
        EXPECT_EQ(kept.contains(entry()), !newKey.isEmpty());
        EXPECT_FALSE(kept.contains(previousEntry()));
        expectStart(before, {newKey}, "the next start");
    }
}

// A change on a disk without room for what it writes beside the file (a file size limit stands in for the
// full disk: the journal of the file's pages is larger than the limit, on which the engine's own re-key
// failed) is refused naming the room, and the program goes on reading and writing the file with the key in
// use: the next edit is kept.
TEST_F(KeyChangeStop, AChangeWithoutRoomIsSaidAndTheNextEditIsKeptUnderTheKeyInUse) {
    for (const Direction& c : kDirections) {
        SCOPED_TRACE(c.name);
        const QString key = QString::fromLatin1(c.key);
        const QString newKey = QString::fromLatin1(c.newKey);
        const QString before = makeFile(key);
        const qint64 size = QFileInfo(m_path).size();
        const Around around{[size] {
                                // A little past the file's size: less than a journal of its pages or
                                // a keyed copy of it takes.
                                const rlimit limit{rlim_t(size + size / 256), rlim_t(size + size / 256)};
                                std::signal(SIGXFSZ, SIG_IGN);
                                if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(8);
                            },
                            [](CzelmorApp& app) {
                                return app.ExecuteMainSql(QStringLiteral(
                                           "INSERT INTO countries (country) VALUES ('edited after')")) == 1;
                            }};
        bool killed = false;
        waitChild(startChild(key, newKey, Stop{}, around), killed, 5);
        const QStringList told = said();
        ASSERT_EQ(told.size(), 1) << told.join(QLatin1Char('|')).toStdString();
        const QString& text = told.front();
        EXPECT_TRUE(text.startsWith(QStringLiteral("The database key was not changed!\n")))
            << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("file size limit"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral(" MB"))) << text.toStdString();
        for (const char* untrue : {"locked", "opens neither", "encrypted"})
            EXPECT_FALSE(text.contains(QLatin1String(untrue))) << text.toStdString();
        EXPECT_TRUE(text.endsWith(key.isEmpty()
                                      ? QStringLiteral("The database still opens without a key.")
                                      : QStringLiteral("The database still opens with its old key.")))
            << text.toStdString();
        // The edit made after the refusal is in the file, which opens with the key in use.
        const QString after = rows(m_path, key);
        EXPECT_EQ(after.section(QLatin1Char(' '), 2), QStringLiteral("ok")) << after.toStdString();
        EXPECT_EQ(after.section(QLatin1Char(' '), 0, 0),
                  QString::number(before.section(QLatin1Char(' '), 0, 0).toInt() + 1));
        const QMap<QString, QString> kept = SharedStore::load(m_mirror);
        EXPECT_EQ(kept.value(entry()), key);
        EXPECT_FALSE(kept.contains(previousEntry()));
        expectStart(after, {key}, "the next start");
    }
}

} // namespace keychangestop
