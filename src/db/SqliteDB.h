#pragma once

#include "db/SqliteApi.h"
#include "platform/Progress.h"
#include "platform/Result.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

// Text conversions between the program's UTF-16 strings and UTF-8. Null gives the empty text.
QString Utf8ToWide(const char* text);
QByteArray WideToUtf8(const QString& text);

// One connection to one SQLite database file, on the library it loaded at construction.
// Failures are reported by result codes; the text of the last one stays in m_errorText.
class CSqliteDB {
public:
    enum : unsigned { SDB_STATE_OPEN = 1, SDB_STATE_SERVER = 2 };
    // The flags every caller opens with: read-write, create.
    static constexpr int kOpenReadWriteCreate = db::SQLITE_OPEN_READWRITE | db::SQLITE_OPEN_CREATE;

    // Loads the default library (db::SqliteApi::defaultLibrary()).
    CSqliteDB();
    // Loads the named library file.
    explicit CSqliteDB(const QString& library);
    CSqliteDB(const CSqliteDB&) = delete;
    CSqliteDB& operator=(const CSqliteDB&) = delete;
    // Closes the database if it is still open.
    virtual ~CSqliteDB();

    // 0 on success, 1 on failure (text in m_errorText). A key needs a library with encryption.
    int Open(const QString& file, const QString& key, int flags = kOpenReadWriteCreate);
    // Runs one or more statements; the engine's result code, or 1 when no database is open.
    virtual int Execute(const QString& sql);
    virtual int Close();
    // Changes the file's key; 0 on success (a note may stay in m_errorText), else the failure with its text.
    virtual int Rekey(const QString& newKey);
    virtual QString GetLibVersion();
    // Whether statements can be prepared and bound on this connection (the networked one cannot).
    virtual bool CanPrepare() const { return true; }

    const QString& GetErrorText() const { return m_errorText; }
    bool LoadSqliteLibrary();

    bool IsOpen() const { return (m_state & SDB_STATE_OPEN) != 0; }
    const db::SqliteApi* Api() const { return m_api.get(); }
    const QString& LibraryPath() const { return m_libraryPath; }
    // Rows changed by the last statement, and the rowid of the last insert.
    virtual int Changes() const;
    virtual long long LastInsertRowid() const;
    // The engine's message of the failure just met on this connection (ask once per failure). Where a keyed
    // main file that this connection has read with its key no longer reads with it (another program changed
    // the key), the message says so and asks for a restart; it reads the main file again to tell that from
    // another file that is no database (an attached one). Every other failure is the engine's text.
    QString EngineMessage() const;
    static QString KeyChangedElsewhereMessage(const QString& engineText);
    // Said of a main database read without a key whose file another program gave a key since, and of a
    // keyed one whose key another program took off.
    static QString KeyGivenElsewhereMessage(const QString& engineText);
    static QString KeyTakenOffElsewhereMessage(const QString& engineText);

    sqlite3* m_db = nullptr;
    QString m_fileName;
    bool m_libraryLoaded = false;
    unsigned m_state = 0;
    QString m_errorText;
    bool m_encryptionSupported = false;
    // Set while a read-only statement runs on the connection (ReadOnlyAuthorizer): the authorizer and
    // the progress handler it installs are the connection's, so nothing else may use it meanwhile.
    bool m_takenByReadOnly = false;
    static QString TakenMessage() { return QStringLiteral("The database is busy with a stored condition"); }
    // Unique in the process for every successful Open; 0 while closed. Tells a reopened connection
    // from one that stayed on the same file.
    unsigned long long m_openSerial = 0;
    // Every connection the program opens is its own, however it was made (db::CreateConnection or a
    // CSqliteDB of its own): each Open counts what the connection commits as the program's own
    // (db::CountOwnCommits). Cleared before Open only for a connection that stands for another program.
    bool m_countsOwnCommits = true;
    // Opened with a key (on a library that encrypts).
    bool m_keyed = false;
    // The key the file was opened with, or re-keyed to; empty when plain. Kept only in memory, for the
    // checks that read a main database beside this one with the same key (a copy of it).
    const QString& Key() const { return m_key; }
    // Set once the main file's pages were read with the connection's key since Open (or, on a main
    // database opened without a key, read as a file without one), so that a later "file is encrypted or is
    // not a database" of the main file means another program changed, set or took off the key meanwhile.
    // A statement that succeeds proves nothing by itself (a new file's text encoding, a constant, BEGIN
    // read no page): NoteStatementSucceeded() reads the schema table to know.
    bool m_fileReadWithKey = false;
    // Set by the opening of a main database (db::PrepareMainDatabase) until Close: only a main database
    // can have been given a key by another program; an SPS file that stops reading is damaged.
    bool m_mainDatabase = false;
    // Set on an SPS file's connection whose file holds lines of other main databases: their ids are in the
    // connection's TEMP table that db::spsOwner::KeepOtherLines made, and every read leaves them out.
    bool m_spsOtherLines = false;
    // Called after a statement of a caller succeeded on the connection.
    void NoteStatementSucceeded();
    // Exchanges the open file, with everything known of it, between this object and other, so that the
    // object callers hold can take up a connection opened earlier and hand back the one it had. Both must
    // be on the same library and neither may be running a stored condition; false, and nothing changed,
    // otherwise.
    bool SwapConnection(CSqliteDB& other);

    // A connection kept between commands (the main database's) is the file as it was checked: takeUp is
    // run before every statement is prepared and every Execute while no transaction is open on the
    // connection (a write inside a transaction was taken up at its BEGIN), and may open the connection
    // again on the file as it now is. A failure it returns is the statement's failure: nothing is read or
    // written. It stays set through Close and Open; an empty function takes it away.
    using TakeUp = std::function<platform::Status(CSqliteDB&)>;
    void SetTakeUp(TakeUp takeUp) { m_takeUp = std::move(takeUp); }
    // Runs the take-up where one is set, the connection is open, no transaction is open on it and no take-up
    // runs already (its own opening uses the connection); ok otherwise.
    platform::Status TakeUpBeforeUse();

    // How long a statement on this connection waits for a lock another program holds before it is refused,
    // in milliseconds (db::LockWaitMs() when opened); 0 refuses at once. A wait longer than a moment shows
    // the lock-wait window (db::SetLockWaitWindow), whose Cancel ends the wait: the statement is refused then
    // and LockWaitCancelled() tells it.
    int LockWait() const { return m_lockWaitMs; }
    void SetLockWait(int waitMs);
    bool LockWaitCancelled() const { return m_lockWaitCancelled; }
    // Whether a refusal after the wait names the file another program holds (on unless a command tells it
    // in words of its own).
    void SetLockHolderTold(bool told) { m_tellLockHolder = told; }
    // The window of a wait that ended with the lock had goes when the statement that waited returns.
    void LockWaitEnded() {
        if (m_lockWaitWindow) closeLockWaitWindow();
    }

private:
    static int onBusy(void* self, int count);
    int waitForLock(int count);
    void closeLockWaitWindow();

    // The engine's text of a failure with the given result code, told as EngineMessage tells it.
    QString Explained(int code, const QString& engineText) const;
    // The connection's files: the main file as it was opened, then every attached one.
    QStringList Files() const;
    // The files a lock may be waited for on: the main file, then the files the program attaches (an SPS
    // file, the two sides of a move), read without a statement, so that the failure told stays the
    // connection's last one.
    QStringList LockFiles() const;
    // The result code of a read of the main file's schema table, through the pages, not the engine's copy.
    int ReadMainFile() const;
    // Whether the file on disk begins with the header text of a file without a key; empty when it cannot
    // be read.
    std::optional<bool> PlainHeader() const;

    QString m_libraryPath;
    QString m_key;
    std::shared_ptr<const db::SqliteApi> m_api;
    TakeUp m_takeUp;
    bool m_takingUp = false;
    int m_lockWaitMs = 0;
    // Off while the re-key runs: it tells another program's hold on the file in words of its own.
    bool m_tellLockHolder = true;
    bool m_lockWaitCancelled = false;
    QElapsedTimer m_lockWaited;
    std::unique_ptr<platform::Progress> m_lockWaitWindow;
};
