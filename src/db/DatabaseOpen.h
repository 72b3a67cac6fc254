#pragma once

#include "db/SpsBlocks.h"
#include "db/SqliteDB.h"
#include "db/SqliteDBRecordSet.h"
#include "platform/Result.h"

#include <QString>

#include <functional>

// Opening and checking the main database and the SPS databases. Each operation returns success, or
// the text the caller shows; a failure with an empty text is a refusal that shows nothing.
namespace db {

// The main database is opened read-write without creating it: a missing file fails in the engine.
inline constexpr int kMainOpenFlags = SQLITE_OPEN_READWRITE;

// A key as messages show it: "********" for any non-empty key.
QString MaskedKey(const QString& key);

// Opens path with key on connection (closing what it held), probes the key, lists the tables into
// listing, puts the engine's temporary files into tempDirectory, checks the main layout (creating
// missing tables) and creates the temporary table and the indexes. A file whose tables are all foreign
// (none of the main layout) is refused without a message unless addToForeign(path) agrees; it is asked
// before anything is added. The connection stays open after a failure that came after the open itself.
platform::Status OpenMainDatabase(CSqliteDB& connection, CSqliteDBRecordSet& listing, const QString& path,
                                  const QString& key, const QString& tempDirectory,
                                  const std::function<bool(const QString& path)>& addToForeign = {});

// Whether a listing of sqlite_master holds at least one table of the main layout.
bool HoldsMainTable(const CSqliteDBRecordSet& listing);

// Creates a new main database file at path (keyed with key when one is given) holding every table of the
// main layout, and closes it. Refuses a path that exists; removes the new file when creating fails.
platform::Status CreateMainDatabase(CSqliteDB& connection, const QString& path, const QString& key);

// The opening of a main database after its connection is open: everything OpenMainDatabase does
// after the open itself. A file holding tables but none of the layout gets them only when
// addToForeign(path) agrees.
platform::Status PrepareMainDatabase(CSqliteDB& connection, CSqliteDBRecordSet& listing,
                                     const QString& tempDirectory, const QString& path = QString(),
                                     const std::function<bool(const QString& path)>& addToForeign = {});

// Opens an SPS database file on connection without a key (a missing one is made only with
// SpsOpening::Create, else the engine refuses it), lists its tables into listing and checks the SPS
// layout, creating missing tables; with createIndexes, also creates the two point indexes of its kind. A
// new file is made in encoding (the main database's) when one is given; a file in WAL mode is put on a
// rollback journal.
platform::Status OpenSpsDatabase(CSqliteDB& connection, CSqliteDBRecordSet& listing, const QString& path,
                                 SpsKind kind, bool createIndexes, const QString& encoding = QString(),
                                 SpsOpening opening = SpsOpening::Existing);
// The same after the connection is open: the encoding, the journal, the listing, the check and the indexes.
platform::Status PrepareSpsDatabase(CSqliteDB& connection, CSqliteDBRecordSet& listing, SpsKind kind,
                                    bool createIndexes, const QString& encoding = QString());

} // namespace db
