#pragma once

#include "platform/Progress.h"
#include "platform/Result.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class CSqliteDB;

// What every user of a database file on disk needs: its journal mode, the switch from a write-ahead log
// back to a rollback journal, the removal of a file with the companions SQLite keeps beside it, and the
// mode and group of a file made beside it.
namespace db {

// How long the program's own work on a file (a rewrite, a read of its encoding, a commit of the browser's
// transaction) waits for a lock another program holds before it gives up, in milliseconds.
inline constexpr int kLockWaitMs = 5000;

// The journal mode of schema on db, lower case; empty when it cannot be read.
QString JournalMode(CSqliteDB& db, const QString& schema = QStringLiteral("main"));

// Whether mode is one of the rollback journals (delete, truncate, persist), the only ones on which two
// attached files commit together.
bool IsRollbackJournal(const QString& mode);

// Puts schema on db on a rollback journal (DELETE) unless it is on one already. Leaving WAL needs the
// file to itself: while another connection holds it open the engine refuses at once (its busy timeout
// does not apply), so the switch is tried again for up to waitMs milliseconds; then the failure says so
// with the engine's message (the caller names the file), which stays the connection's last message.
platform::Status UseRollbackJournal(CSqliteDB& db, const QString& schema = QStringLiteral("main"),
                                    int waitMs = 0);

// The lock wait of every connection opened from now on (sqlite3_busy_timeout), in milliseconds: a write that
// meets another program's lock waits this long for it before it is refused. kLockWaitMs unless set; returns
// the wait it replaces (a test that holds a lock on purpose lowers it for its own run).
int LockWaitMs();
int SetLockWaitMs(int waitMs);

// After how long a wait for another program's lock shows the lock-wait window, in milliseconds.
inline constexpr int kLockWaitShownAfterMs = 500;
// The window a wait for another program's lock shows once it lasts longer than a moment: a progress window
// whose Cancel ends the wait. The program installs the progress window of its Ui; none installed (or a
// wait outside the main thread): the wait shows nothing. Returns the one it replaces.
using LockWaitWindow = std::function<std::unique_ptr<platform::Progress>()>;
LockWaitWindow SetLockWaitWindow(LockWaitWindow window);
std::unique_ptr<platform::Progress> CreateLockWaitWindow();

// Of the database files given, those another process holds a lock on, as the system lists its locks: the
// ones it writes (its write lock or more) first, then, where none is written, the ones it reads (which hold
// back a commit). writing tells which of the two. Empty where the system lists none (a lock held by this
// process, or one on another machine's share).
QStringList FilesLockedElsewhere(const QStringList& files, bool* writing = nullptr);

// The refusal of a statement after the wait for another program's lock on one of files (the connection's
// files, the main one first): names the file another program writes (or reads), and the wait; cancelled
// where the person ended the wait.
QString LockRefusalText(const QStringList& files, int waitMs, bool cancelled);

// Gives the open file fd the permission bits of the database file at database and, as far as this user may,
// its group (and, for the super-user, its owner), as the engine does with its own journal: every user who
// may write the database may write the file too. False, with errno, when the mode could not be given.
bool TakeModeAndGroup(const QString& database, int fd);

// Makes path as a new empty file, exclusively (a file that is there already is refused), before the engine
// opens it: with the permission bits and group of the main database at like (TakeModeAndGroup), or, where
// like is empty or cannot be read, read-write for all less the person's umask (the engine alone makes a
// file 0644 less the umask, which a group that shares the folder cannot write). The failure names path.
platform::Status MakeDatabaseFile(const QString& path, const QString& like = QString());

// Empty when this process may write the file at path (the folder too, where the engine makes its journal
// beside it); else the refusal that names the file and the right that is needed, with its mode, owner and
// group: "<path> is read-only: nothing is written.\n...".
QString NotWritableText(const QString& path);

// Removes the database file at path with its rollback journal, write-ahead log and shared-memory file.
void RemoveDatabaseFile(const QString& path);

// Copies the database file at source into target from one consistent state: a read transaction held on
// the source (waiting up to waitMs for another program's write to end) while the engine's backup copies
// its pages into a new file beside target, opened with the same key (empty: none) on the same library.
// The copy must pass the engine's quick check before it takes target's name, with no journal of an
// earlier file left beside it; it takes the source's mode and group. Refused with the reason otherwise, and
// nothing stays at or beside target.
platform::Status CopyDatabaseFile(const QString& library, const QString& source, const QString& key,
                                  const QString& target, int waitMs = kLockWaitMs);

} // namespace db
