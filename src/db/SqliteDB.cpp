#include "db/SqliteDB.h"

QString Utf8ToWide(const char* text) { return text ? QString::fromUtf8(text) : QString(); }

QByteArray WideToUtf8(const QString& text) { return text.toUtf8(); }

namespace {
unsigned long long g_lastOpenSerial = 0;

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
    if (IsOpen() && m_api)
        m_api->close(m_db);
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
    if (message)
        m_api->free(message);
    return rc;
}

int CSqliteDB::Close() {
    if (IsOpen()) {
        const int rc = m_api->close(m_db);
        if (rc != db::SQLITE_OK)
            return rc;
        m_db = nullptr;
    }
    m_state &= ~unsigned(SDB_STATE_OPEN);
    m_openSerial = 0;
    return 0;
}

int CSqliteDB::Rekey(const QString& newKey) {
    if (!IsOpen())
        return 1;
    if (!m_encryptionSupported) {
        m_errorText = QStringLiteral("Database Encryption Not Supported !");
        return 1;
    }
    const QByteArray utf8 = WideToUtf8(newKey);
    return m_api->rekey(m_db, utf8.constData(), int(utf8.size()));
}

QString CSqliteDB::GetLibVersion() {
    if (!m_libraryLoaded)
        return QString();
    return Utf8ToWide(m_api->libversion());
}

int CSqliteDB::Changes() const {
    return IsOpen() && m_db ? m_api->changes(m_db) : 0;
}

long long CSqliteDB::LastInsertRowid() const {
    return IsOpen() && m_db ? m_api->last_insert_rowid(m_db) : 0;
}

QString CSqliteDB::EngineMessage() const {
    if (!m_api || !m_db)
        return QString();
    return fromUtf16(m_api->errmsg16(m_db));
}
