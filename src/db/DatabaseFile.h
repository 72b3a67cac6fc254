#pragma once

#include "platform/Result.h"

#include <QString>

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

// Removes the database file at path with its rollback journal, write-ahead log and shared-memory file.
void RemoveDatabaseFile(const QString& path);

// Gives the open file fd the mode of the database file at database (its permission bits) and, as far as
// this user may, its group (and, for the super-user, its owner), as the engine does with its own journal:
// every user who may write the database can then use, or undo, what the program made beside it. False when
// the mode could not be given (errno tells why).
bool TakeModeAndGroup(const QString& database, int fd);

// Copies the database file at source into target from one consistent state: a read transaction held on
// the source (waiting up to waitMs for another program's write to end) while the engine's backup copies
// its pages into a new file beside target, opened with the same key (empty: none) on the same library.
// The copy must pass the engine's quick check before it takes target's name, with no journal of an
// earlier file left beside it; it takes the source's mode and group. Refused with the reason otherwise, and
// nothing stays at or beside target.
platform::Status CopyDatabaseFile(const QString& library, const QString& source, const QString& key,
                                  const QString& target, int waitMs = kLockWaitMs);

} // namespace db
