#pragma once

#include <QString>

class CzelmorApp;

// The key a main database had before a change of its key began, kept in the credential store beside the
// file's own entry until the file is written under the new key: a change that stops at any moment leaves
// a stored key that opens the file.
namespace app {

// The credential store's second entry of the main database at path. Its value is kPreviousKeyMark and the
// key ("=" alone for a file without a key), so that a kept empty key differs from no entry.
QString DbPassPreviousName(const QString& path);
inline constexpr char kPreviousKeyMark = '=';

// After a change of key that stopped (the second entry is there): the stored key and the key from before
// the change are tried on app.m_seismicDatabase; the one that opens it becomes m_dbPass and the store's
// only entry of the file. Nothing changes when neither opens it. A change that still runs in another
// process (it holds the file's KeyChangeLock) is waited for, with a Cancel, and then the store is read
// again; after a Cancel the start goes on with whichever key opens the file, and the store is left alone.
void SettleStoppedKeyChange(CzelmorApp& app);

// The lock of a change of a main database's key: the file "<database>.keychange-lock" beside it, locked
// (flock) for the whole change and by a start while it settles a change that stopped, so that a start
// never takes a change that runs for one that stopped. A stop lets the lock go with the process; the file
// goes with the holder that lets it go, and a file left by a stop goes with the next holder. It takes the
// database's mode and group, for every user who may change the database.
class KeyChangeLock {
public:
    enum class Taken { Yes, ElsewhereHeld, Failed };
    explicit KeyChangeLock(QString database);
    ~KeyChangeLock();
    KeyChangeLock(const KeyChangeLock&) = delete;
    KeyChangeLock& operator=(const KeyChangeLock&) = delete;

    // Takes the lock unless another process holds it; Failed, with the reason in error(), when its file
    // cannot be made or locked.
    Taken tryTake();
    // The same, trying again for up to waitMs milliseconds while another process holds it.
    Taken take(int waitMs);
    // Removes the file and lets the lock go; nothing when it is not held.
    void release();
    const QString& error() const { return m_error; }
    const QString& path() const { return m_path; }

private:
    QString m_database;
    QString m_path;
    QString m_error;
    int m_fd = -1;
};

} // namespace app
