#include "db/SqliteDB.h"

#include "db/DatabaseFile.h"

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
    if (IsOpen() && m_api) m_api->close(m_db);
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
    m_state |= SDB_STATE_OPEN;
    m_fileName = file;
    m_openSerial = ++g_lastOpenSerial;
    return 0;
}

int CSqliteDB::Execute(const QString& sql) {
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
    m_errorText = Utf8ToWide(message);
    if (message) m_api->free(message);
    return rc;
}

int CSqliteDB::Close() {
    if (IsOpen()) {
        const int rc = m_api->close(m_db);
        if (rc != db::SQLITE_OK) return rc;
        m_db = nullptr;
    }
    m_state &= ~unsigned(SDB_STATE_OPEN);
    m_openSerial = 0;
    return 0;
}

// Re-keys the file with the file taken for this connection alone, waiting up to db::kLockWaitMs for other
// programs to let go; no lock is left when it returns. SQLITE_BUSY, with the reason in m_errorText, when the
// file could not be had: then nothing was re-keyed.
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
    // a file that keeps the old one. So the file is taken first, and kept: an exclusive transaction (waiting
    // for other programs to let go) committed in exclusive locking mode keeps its lock after the commit, and
    // the re-key runs under it, where no other program can hold, read or change the file.
    int waitBefore = 0;
    m_api->exec(
        m_db, "PRAGMA busy_timeout",
        [](void* out, int columns, char** values, char**) {
            if (columns > 0 && values[0]) *static_cast<int*>(out) = QByteArray(values[0]).toInt();
            return 0;
        },
        &waitBefore, nullptr);
    m_api->busy_timeout(m_db, db::kLockWaitMs);
    const auto giveBack = [this, waitBefore] {
        // Back to normal locking: the lock goes at the end of the next read.
        const QString kept = m_errorText;
        Execute(QStringLiteral("PRAGMA locking_mode=NORMAL"));
        Execute(QStringLiteral("SELECT count(*) FROM sqlite_master"));
        m_api->busy_timeout(m_db, waitBefore);
        m_errorText = kept;
    };
    if (Execute(QStringLiteral("BEGIN EXCLUSIVE")) != db::SQLITE_OK) {
        const QString engine = m_errorText.isEmpty() ? EngineMessage() : m_errorText;
        m_api->busy_timeout(m_db, waitBefore);
        m_errorText = anotherProgramHolds(engine);
        return db::SQLITE_BUSY;
    }
    if (Execute(QStringLiteral("PRAGMA locking_mode=EXCLUSIVE")) != db::SQLITE_OK ||
        Execute(QStringLiteral("COMMIT")) != db::SQLITE_OK) {
        const QString engine = m_errorText;
        Execute(QStringLiteral("ROLLBACK"));
        m_errorText = engine;
        giveBack();
        return db::SQLITE_ERROR;
    }
    const int rc = m_api->rekey(m_db, utf8.constData(), int(utf8.size()));
    if (rc != db::SQLITE_OK) m_errorText = EngineMessage();
    giveBack();
    return rc;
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
    return fromUtf16(m_api->errmsg16(m_db));
}
