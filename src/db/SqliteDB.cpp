#include "db/SqliteDB.h"

#include "db/DatabaseFile.h"
#include "db/ListedRow.h"
#include "db/Statement.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QScopedValueRollback>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <utility>

QString Utf8ToWide(const char* text) {
    return text ? QString::fromUtf8(text) : QString();
}

QByteArray WideToUtf8(const QString& text) {
    return text.toUtf8();
}

namespace {
unsigned long long g_lastOpenSerial = 0;

// Said when the re-key could not take the file: nothing was re-keyed.
QString anotherProgramHolds(const QString& engineText) {
    return QStringLiteral("Another program has the database file open: %1").arg(engineText);
}

QString fromUtf16(const void* text) {
    return text ? QString::fromUtf16(static_cast<const char16_t*>(text)) : QString();
}
} // namespace

CSqliteDB::CSqliteDB() : CSqliteDB(db::SqliteApi::defaultLibrary()) {}

CSqliteDB::CSqliteDB(const QString& library) : m_libraryPath(library) {
    m_libraryLoaded = LoadSqliteLibrary();
    m_encryptionSupported = m_api && m_api->encryptionSupported();
}

CSqliteDB::~CSqliteDB() {
    if (IsOpen() && m_api && m_api->close(m_db) == db::SQLITE_OK) db::StopCountingOwnCommits(m_db);
    m_db = nullptr;
    m_api.reset();
    m_libraryLoaded = false;
    m_state = 0;
}

bool CSqliteDB::LoadSqliteLibrary() {
    m_api = db::SqliteApi::load(m_libraryPath);
    return m_api != nullptr;
}

int CSqliteDB::Open(const QString& file, const QString& key, int flags) {
    if (!m_libraryLoaded) {
        m_errorText = QStringLiteral("Can't load sqlite library");
        return 1;
    }
    int rc;
    m_db = nullptr;
    if (flags == kOpenReadWriteCreate)
        rc = m_api->open16(file.utf16(), &m_db);
    else
        rc = m_api->open_v2(WideToUtf8(file).constData(), &m_db, flags, nullptr);
    if (rc != db::SQLITE_OK) {
        m_errorText = m_db ? fromUtf16(m_api->errmsg16(m_db)) : QStringLiteral("out of memory");
        m_api->close(m_db);
        m_db = nullptr;
        return 1;
    }
    if (!key.isEmpty()) {
        if (!m_encryptionSupported) {
            m_errorText = QStringLiteral("Database Encryption Not Supported !");
            m_api->close(m_db);
            m_db = nullptr;
            return 1;
        }
        const QByteArray utf8 = WideToUtf8(key);
        // A wrong key is not detected here: the first statement fails.
        m_api->key(m_db, utf8.constData(), int(utf8.size()));
    }
    // A tokenizer installed from a pointer that SQL gives would make the engine call any address, also from
    // a trigger stored in the file: no connection of the program allows it, whatever the library's build.
    if (m_api->db_config) m_api->db_config(m_db, db::SQLITE_DBCONFIG_ENABLE_FTS3_TOKENIZER, 0, nullptr);
    // Several programs share the files: a lock another one holds is waited for a few seconds before a
    // statement is refused as busy.
    SetLockWait(db::LockWaitMs());
    m_state |= SDB_STATE_OPEN;
    m_keyed = !key.isEmpty();
    m_key = key;
    m_fileReadWithKey = false;
    m_mainDatabase = false;
    m_spsOtherLines = false;
    m_fileName = file;
    m_openSerial = ++g_lastOpenSerial;
    if (m_countsOwnCommits) db::CountOwnCommits(*this, m_db, file);
    return 0;
}

platform::Status CSqliteDB::TakeUpBeforeUse() {
    if (!m_takeUp || m_takingUp || !IsOpen() || !m_api || !m_db) return {};
    // Inside a transaction the file was taken up at its BEGIN, and closing would roll it back.
    if (!m_api->get_autocommit || m_api->get_autocommit(m_db) == 0) return {};
    m_takingUp = true;
    const TakeUp takeUp = m_takeUp; // the take-up may replace itself
    const platform::Status taken = takeUp(*this);
    m_takingUp = false;
    return taken;
}

int CSqliteDB::Execute(const QString& sql) {
    if (!IsOpen()) {
        m_errorText = QStringLiteral("Database not connected");
        return 1;
    }
    if (const platform::Status taken = TakeUpBeforeUse(); !taken) {
        m_errorText = taken.message();
        return db::SQLITE_ERROR;
    }
    if (!IsOpen()) {
        m_errorText = QStringLiteral("Database not connected");
        return 1;
    }
    if (m_takenByReadOnly) {
        m_errorText = TakenMessage();
        return db::SQLITE_BUSY;
    }
    char* message = nullptr;
    const int rc = m_api->exec(m_db, WideToUtf8(sql).constData(), nullptr, nullptr, &message);
    LockWaitEnded();
    m_errorText = rc == db::SQLITE_OK ? Utf8ToWide(message) : Explained(rc, Utf8ToWide(message));
    if (message) m_api->free(message);
    if (rc == db::SQLITE_OK) NoteStatementSucceeded();
    return rc;
}

void CSqliteDB::SetLockWait(int waitMs) {
    m_lockWaitMs = std::max(0, waitMs);
    m_lockWaitCancelled = false;
    if (!m_api || !m_db) return;
    if (m_api->busy_handler)
        m_api->busy_handler(m_db, m_lockWaitMs > 0 ? &CSqliteDB::onBusy : nullptr, this);
    else
        m_api->busy_timeout(m_db, m_lockWaitMs);
}

int CSqliteDB::onBusy(void* self, int count) {
    return static_cast<CSqliteDB*>(self)->waitForLock(count);
}

// The engine asks again and again while another program holds the lock it needs: each time this sleeps a
// little, as the engine's own busy wait does, until the lock is had or the wait is over. After a moment the
// wait shows its window, whose Cancel ends it at once.
int CSqliteDB::waitForLock(int count) {
    if (count == 0 || !m_lockWaited.isValid()) {
        m_lockWaited.start();
        m_lockWaitCancelled = false;
    }
    const qint64 waited = m_lockWaited.elapsed();
    if (waited >= m_lockWaitMs) {
        closeLockWaitWindow();
        m_lockWaited.invalidate();
        return 0;
    }
    const QCoreApplication* application = QCoreApplication::instance();
    const bool mainThread = application && QThread::currentThread() == application->thread();
    if (!m_lockWaitWindow && mainThread && waited >= db::kLockWaitShownAfterMs) {
        m_lockWaitWindow = db::CreateLockWaitWindow();
        if (m_lockWaitWindow) {
            bool writing = true;
            QStringList held = db::FilesLockedElsewhere(LockFiles(), &writing);
            const QString doing = held.isEmpty() ? QStringLiteral("holding")
                                  : writing      ? QStringLiteral("writing to")
                                                 : QStringLiteral("reading");
            if (held.isEmpty()) held = LockFiles();
            m_lockWaitWindow->start(QStringLiteral("Waiting for another program"), 0, m_lockWaitMs);
            m_lockWaitWindow->setMessage(
                QStringLiteral("Another program is %1 %2: waiting up to %3 s for it to finish. Cancel stops "
                               "waiting, and what was to be written is not written.")
                    .arg(doing,
                         held.join(QStringLiteral(" or ")),
                         QString::number(double(m_lockWaitMs) / 1000.0, 'g', 3)));
        }
    }
    if (m_lockWaitWindow) {
        m_lockWaitWindow->setPos(int(waited));
        if (!m_lockWaitWindow->step() || m_lockWaitWindow->cancelled()) {
            m_lockWaitCancelled = true;
            closeLockWaitWindow();
            m_lockWaited.invalidate();
            return 0;
        }
    }
    // The engine's own steps: quick at first, then every 25 ms (often enough for the window's Cancel).
    static constexpr int kDelays[] = {1, 2, 5, 10, 15, 20, 25};
    const int delay = count < int(std::size(kDelays)) ? kDelays[count] : 25;
    QThread::msleep(unsigned(std::max<qint64>(1, std::min<qint64>(delay, m_lockWaitMs - waited))));
    return 1;
}

void CSqliteDB::closeLockWaitWindow() {
    if (!m_lockWaitWindow) return;
    std::unique_ptr<platform::Progress> window = std::move(m_lockWaitWindow);
    window->finish();
}

int CSqliteDB::Close() {
    if (IsOpen()) {
        const int rc = m_api->close(m_db);
        if (rc != db::SQLITE_OK) return rc;
        db::StopCountingOwnCommits(m_db);
        m_db = nullptr;
    }
    m_state &= ~unsigned(SDB_STATE_OPEN);
    closeLockWaitWindow();
    m_openSerial = 0;
    m_keyed = false;
    m_key.clear();
    m_fileReadWithKey = false;
    m_mainDatabase = false;
    m_spsOtherLines = false;
    return 0;
}

// Re-keys the file with the file taken for this connection alone, waiting up to db::kLockWaitMs for other
// programs to let go; no lock is left when it returns, and the file keeps its journal mode. SQLITE_BUSY, with
// the reason in m_errorText, when the file could not be had: then nothing was re-keyed.
int CSqliteDB::Rekey(const QString& newKey) {
    if (!IsOpen()) return 1;
    if (!m_encryptionSupported) {
        m_errorText = QStringLiteral("Database Encryption Not Supported !");
        return 1;
    }
    const QByteArray utf8 = WideToUtf8(newKey);
    // The engine refuses an empty key before it touches anything.
    if (utf8.isEmpty()) return m_api->rekey(m_db, utf8.constData(), 0);
    if (m_takenByReadOnly) {
        m_errorText = TakenMessage();
        return db::SQLITE_BUSY;
    }

    // The re-key rewrites every page in a write transaction of its own and reports success whether that
    // transaction could be had or not; a refused one leaves the connection writing with the new key over
    // a file that keeps the old one. In WAL mode it writes the new pages into the log, where the file
    // keeps its old key and the next write leaves it unreadable with either key. So a file in WAL leaves
    // it first, which needs the file to itself (while another program has it open, nothing is done). Then
    // the file is taken and kept: an exclusive transaction (waiting for other programs to let go) committed
    // in exclusive locking mode keeps its lock after the commit, and the re-key runs under it on the
    // rollback journal, where no other program can hold, read or change the file. A file that was in WAL
    // goes back into it before the lock is let go.
    const int waitBefore = m_lockWaitMs;
    SetLockWait(db::kLockWaitMs);
    const QScopedValueRollback<bool> ownWords(m_tellLockHolder, false);
    const auto refuse = [this, waitBefore](int rc, const QString& text) {
        SetLockWait(waitBefore);
        m_errorText = text;
        return rc;
    };
    const auto held = [this](int rc, const QString& engine) {
        return rc == db::SQLITE_BUSY || rc == db::SQLITE_LOCKED ? anotherProgramHolds(engine) : engine;
    };

    // The journal mode is known only once the file was read.
    if (const int rc = Execute(QStringLiteral("SELECT count(*) FROM sqlite_master")); rc != db::SQLITE_OK)
        return refuse(rc, held(rc, m_errorText));
    const bool wal = db::JournalMode(*this) == QLatin1String("wal");
    // Back into WAL while this connection still holds the file (or once it can be had again after a
    // refusal); empty, or what could not be done.
    const auto backToWal = [this, wal]() -> QString {
        if (!wal) return QString();
        if (Execute(QStringLiteral("PRAGMA main.journal_mode = WAL")) == db::SQLITE_OK &&
            db::JournalMode(*this) == QLatin1String("wal"))
            return QString();
        const QString engine = m_errorText.isEmpty() ? EngineMessage() : m_errorText;
        return QStringLiteral("The file could not be put back into WAL mode and stays on a rollback journal: %1")
            .arg(engine);
    };
    const auto withNote = [](const QString& text, const QString& note) {
        return note.isEmpty() ? text : text.isEmpty() ? note : text + QLatin1Char('\n') + note;
    };
    if (wal) {
        if (const platform::Status left = db::UseRollbackJournal(*this, QStringLiteral("main"), db::kLockWaitMs);
            !left) {
            const int code = m_api->errcode ? m_api->errcode(m_db) & 0xff : db::SQLITE_BUSY;
            const QString engine = EngineMessage();
            if (code != db::SQLITE_BUSY && code != db::SQLITE_LOCKED)
                return refuse(db::SQLITE_ERROR,
                              QStringLiteral("The file cannot be taken out of WAL mode: %1").arg(engine));
            return refuse(db::SQLITE_BUSY,
                          anotherProgramHolds(engine) +
                              QStringLiteral("\nA file in WAL mode is re-keyed only while no other program has "
                                             "it open; close it there and try again."));
        }
    }

    if (const int rc = Execute(Transaction::beginSql(Transaction::Begin::Exclusive)); rc != db::SQLITE_OK) {
        const QString engine = m_errorText.isEmpty() ? EngineMessage() : m_errorText;
        return refuse(db::SQLITE_BUSY, withNote(held(rc, engine), backToWal()));
    }
    // Another program may have put the file back into WAL before the lock was had: the page rewrite is
    // sound only on a rollback journal.
    if (!db::IsRollbackJournal(db::JournalMode(*this))) {
        Execute(QStringLiteral("ROLLBACK"));
        return refuse(db::SQLITE_BUSY,
                      anotherProgramHolds(QStringLiteral("it was put into WAL mode meanwhile")) +
                          QStringLiteral("\nA file in WAL mode is re-keyed only while no other program has it "
                                         "open; close it there and try again."));
    }
    const auto giveBack = [this, waitBefore, &backToWal] {
        // Back to normal locking: the lock goes at the end of the next transaction, which is the return
        // into WAL where the file was in it.
        Execute(QStringLiteral("PRAGMA locking_mode=NORMAL"));
        const QString note = backToWal();
        Execute(QStringLiteral("SELECT count(*) FROM sqlite_master"));
        SetLockWait(waitBefore);
        return note;
    };
    if (Execute(QStringLiteral("PRAGMA locking_mode=EXCLUSIVE")) != db::SQLITE_OK ||
        Execute(QStringLiteral("COMMIT")) != db::SQLITE_OK) {
        const QString engine = m_errorText;
        Execute(QStringLiteral("ROLLBACK"));
        const QString note = giveBack();
        m_errorText = withNote(engine, note);
        return db::SQLITE_ERROR;
    }
    const int rc = m_api->rekey(m_db, utf8.constData(), int(utf8.size()));
    if (rc == db::SQLITE_OK) m_key = newKey;
    const QString engine = rc != db::SQLITE_OK ? EngineMessage() : QString();
    const QString note = giveBack();
    m_errorText = withNote(engine, note);
    return rc;
}

bool CSqliteDB::SwapConnection(CSqliteDB& other) {
    if (&other == this) return true;
    if (m_api != other.m_api || m_libraryPath != other.m_libraryPath || m_takenByReadOnly ||
        other.m_takenByReadOnly)
        return false;
    std::swap(m_db, other.m_db);
    std::swap(m_fileName, other.m_fileName);
    std::swap(m_state, other.m_state);
    std::swap(m_errorText, other.m_errorText);
    std::swap(m_openSerial, other.m_openSerial);
    std::swap(m_keyed, other.m_keyed);
    std::swap(m_key, other.m_key);
    std::swap(m_fileReadWithKey, other.m_fileReadWithKey);
    std::swap(m_mainDatabase, other.m_mainDatabase);
    std::swap(m_spsOtherLines, other.m_spsOtherLines);
    // The engine's lock wait calls back the object that holds the connection.
    std::swap(m_lockWaitMs, other.m_lockWaitMs);
    closeLockWaitWindow();
    other.closeLockWaitWindow();
    SetLockWait(m_lockWaitMs);
    other.SetLockWait(other.m_lockWaitMs);
    return true;
}

QString CSqliteDB::GetLibVersion() {
    if (!m_libraryLoaded) return QString();
    return Utf8ToWide(m_api->libversion());
}

int CSqliteDB::Changes() const {
    return IsOpen() && m_db ? m_api->changes(m_db) : 0;
}

long long CSqliteDB::LastInsertRowid() const {
    return IsOpen() && m_db ? m_api->last_insert_rowid(m_db) : 0;
}

QString CSqliteDB::EngineMessage() const {
    if (!m_api || !m_db) return QString();
    const int code = m_api->errcode ? m_api->errcode(m_db) : db::SQLITE_ERROR;
    return Explained(code, fromUtf16(m_api->errmsg16(m_db)));
}

QString CSqliteDB::KeyChangedElsewhereMessage(const QString& engineText) {
    return QStringLiteral("The database key was changed by another program. Start the program again with the "
                          "new key.\n%1")
        .arg(engineText);
}

QString CSqliteDB::KeyGivenElsewhereMessage(const QString& engineText) {
    return QStringLiteral("The database was given a key by another program. Start the program again with the "
                          "key.\n%1")
        .arg(engineText);
}

QString CSqliteDB::KeyTakenOffElsewhereMessage(const QString& engineText) {
    return QStringLiteral(
               "The database key was taken off by another program. Start the program again without "
               "a key.\n%1")
        .arg(engineText);
}

void CSqliteDB::NoteStatementSucceeded() {
    if ((!m_keyed && !m_mainDatabase) || m_fileReadWithKey || !m_api || !m_db) return;
    m_fileReadWithKey = ReadMainFile() == db::SQLITE_OK;
}

std::optional<bool> CSqliteDB::PlainHeader() const {
    QFile file(m_fileName);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray first = file.read(16);
    if (first.size() != 16) return std::nullopt;
    return first == QByteArray("SQLite format 3", 16);
}

int CSqliteDB::ReadMainFile() const {
    // count(*) walks the table's pages; a read-only or a browsing guard lets it run.
    return m_api->exec(m_db, "SELECT count(*) FROM main.sqlite_master", nullptr, nullptr, nullptr) & 0xff;
}

QString CSqliteDB::Explained(int code, const QString& engineText) const {
    // A keyed main file this connection has read refuses its key only when another program re-keyed it:
    // every statement fails from now on, and only a start with the new key helps. The same text comes of
    // any other file that is no database (one attached): the main file is read again to tell which. SPS
    // files carry no key, and a file never read with the key is damaged or has another key from the start.
    // The file's first bytes tell a key set or taken off: only a file without a key begins with the
    // engine's header text.
    if ((code & 0xff) == db::SQLITE_NOTADB && m_fileReadWithKey && m_api && m_db &&
        ReadMainFile() == db::SQLITE_NOTADB) {
        const std::optional<bool> plain = PlainHeader();
        if (m_keyed)
            return plain == true ? KeyTakenOffElsewhereMessage(engineText)
                                 : KeyChangedElsewhereMessage(engineText);
        if (plain == false) return KeyGivenElsewhereMessage(engineText);
    }
    // The engine says "readonly" also of a connection that opened the file when it could not be written and
    // of one whose journal cannot be made: the file is named read-only only where it is.
    // Of the files on the connection (the main one and those attached), the one this user may not write is
    // named, with the right needed.
    // SQLCipher answers "unable to open database file" where the journal cannot be made in a folder this
    // user may not write: the same file and right are named.
    if ((code & 0xff) == db::SQLITE_READONLY || (code & 0xff) == db::SQLITE_CANTOPEN)
        for (const QString& file : Files())
            if (const QString named = db::NotWritableText(file); !named.isEmpty())
                return QStringLiteral("%1\n%2").arg(named, engineText);
    // Another program's lock, waited for in vain (or the wait cancelled): the file and the wait are named.
    if ((code & 0xff) == db::SQLITE_BUSY && m_tellLockHolder)
        return QStringLiteral("%1\n%2").arg(db::LockRefusalText(LockFiles(), m_lockWaitMs, m_lockWaitCancelled),
                                            engineText);
    return engineText;
}

QStringList CSqliteDB::LockFiles() const {
    QStringList files;
    if (!m_fileName.isEmpty()) files.append(m_fileName);
    if (!m_api || !m_db || !m_api->db_filename) return files;
    for (const char* schema : {"sps", "src", "tgt"})
        if (const char* name = m_api->db_filename(m_db, schema); name && *name) {
            const QString file = QString::fromUtf8(name);
            if (!files.contains(file)) files.append(file);
        }
    return files;
}

QStringList CSqliteDB::Files() const {
    QStringList files;
    if (!m_fileName.isEmpty()) files.append(m_fileName);
    if (!m_api || !m_db) return files;
    // The engine's list of the connection's files: the main one under the name it opened, attached ones.
    m_api->exec(
        m_db, "PRAGMA database_list",
        [](void* out, int columns, char** values, char**) {
            if (columns > 2 && values[1] && values[2] && values[2][0] &&
                QByteArray(values[1]) != QByteArrayLiteral("main") &&
                QByteArray(values[1]) != QByteArrayLiteral("temp"))
                static_cast<QStringList*>(out)->append(QString::fromUtf8(values[2]));
            return 0;
        },
        &files, nullptr);
    return files;
}
