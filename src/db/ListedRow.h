#pragma once

#include "db/SqliteApi.h"
#include "db/Statement.h"
#include "platform/Result.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

class CSqliteDB;

namespace db {

// What the program's own connections committed, per file: a row another connection changed is the
// program's own doing when one of its own connections committed, and another program's only otherwise.
// Starts counting the commits of db's connection, just opened on file (the path it was opened with).
void CountOwnCommits(CSqliteDB& db, sqlite3* handle, const QString& file);
// Stops counting for a connection handle closed.
void StopCountingOwnCommits(sqlite3* handle);
// While file (another database file) is attached to db's connection, the connection's commits count as the
// program's own on that file too: a write through the attachment is never taken for another program's by
// the program's own connections to that file. A commit that wrote only the connection's main file counts
// as well, which never blames another program falsely.
void CountOwnCommitsAlsoOn(CSqliteDB& db, const QString& file);
void StopCountingOwnCommitsOn(CSqliteDB& db, const QString& file);

// Whether the commits of the program's connections are counted (the library can report them).
bool OwnCommitsCounted(const CSqliteDB& db);
// The commits every connection of the program made on the main file of db, and those db's own connection
// made, since the program started.
std::uint64_t OwnCommitsOnFile(const CSqliteDB& db);
std::uint64_t OwnCommitsOnConnection(const CSqliteDB& db);

// Calls listener (on the application's thread, once the commit is done and the event loop runs again) after
// one or more commits of the program's connections; the id to stop it with.
int AddOwnCommitListener(std::function<void()> listener);
void RemoveOwnCommitListener(int id);


// When a window listed its rows: enough to tell, later, whether another connection wrote the file since
// (its data version) and whether the program's own connections did (their commits).
struct ListingMark {
    // Taken on an open local connection whose commits are counted; otherwise every change since counts
    // as another program's.
    bool known = false;
    unsigned long long openSerial = 0;
    std::int64_t dataVersion = 0;
    std::uint64_t ownOnFile = 0;
    std::uint64_t ownOnConnection = 0;
    bool operator==(const ListingMark&) const = default;
};

// A row a window listed by its rowid, with what identifies it besides the id as the window listed it and
// when it was listed.
struct ListedRow {
    std::int64_t rowid = 0;
    // Column and value as listed: the row is still the one listed while each column holds that value (as
    // text: an integer column's 7 is "7", NULL is the empty text).
    std::vector<std::pair<QString, QString>> identity;
    // How a message names the row ("Well W2 (2)").
    QString what;
    // Taken before the listing's query (MarkListing): a row found otherwise since is another program's
    // change only where another connection wrote the file meanwhile. Every listed row carries one: a mark
    // not known counts every change as another program's.
    ListingMark listedAt;
};

// The mark of a listing about to be read on db (before its query, so that nothing written between the two
// goes unseen). db is the program's own connection: from here on its commits are counted as the program's.
ListingMark MarkListing(CSqliteDB& db);

// Who wrote the file of db since mark: nobody, only the program itself (on this connection or on another
// of its own), or another program. A connection opened again since the listing (the file taken up after
// another program replaced it) counts as another program's write; so does a mark not known or a data
// version that cannot be read. Where the program's own other connections committed as well as another
// connection, what changed cannot be told apart: it counts as the program's own, never as a false blame.
enum class WritesSince { Nothing, Own, Other };
WritesSince WrittenSince(CSqliteDB& db, const ListingMark& mark);

// The program closed a connection and opened it again on the same file (not another file put at its path),
// to take up what was written since: closedAt is MarkListing on it just before the close. Marks taken on the
// closed connection then tell, on reopened, who wrote the file across the reopening, instead of counting it
// as another program's write.
void ContinueMarks(const ListingMark& closedAt, CSqliteDB& reopened);

// The wording of what was found of rows read at a mark, by who wrote the file since: byOther where another
// program did (the text two copies of the program expect), byNobody otherwise, which blames nobody (the
// program itself changed them from another window, or nothing wrote the file).
QString SaidBy(WritesSince writers, const QString& byOther, const QString& byNobody);
QString SaidSince(CSqliteDB& db, const ListingMark& mark, const QString& byOther, const QString& byNobody);

// A listed row looked at again: still the one listed, deleted, or another row (or changed) under its id;
// text names the row and what another program did to it. own: the program itself deleted or changed it
// since the listing (no other connection wrote the file meanwhile); text then blames nobody.
struct ListedRowState {
    enum class Kind { Same, Gone, Changed };
    Kind kind = Kind::Same;
    QString text;
    bool own = false;
    bool same() const { return kind == Kind::Same; }
    // Still the row the person chose: as listed, or changed since only by the program itself (renamed in
    // another window). A row the program deleted is gone all the same.
    bool stillChosen() const { return same() || (kind == Kind::Changed && own); }
};

// Looks at rows of one table a window listed, inside the caller's transaction, with one statement prepared
// once for every row of the same identity columns. A row not as listed is the program's own change
// (ListedRowState::own, said without blame) where no other connection wrote the file since the row's
// listedAt.
class ListedRowCheck {
public:
    ListedRowCheck(CSqliteDB& db, const QString& table, const QStringList& identityColumns);
    // Whether the row listed as row is still that row (each identity column holding its listed value), or
    // what was done to it since it was listed (deleted, or its id or its identity given other values), and
    // by whom; a failure with the statement and the engine's text.
    platform::Result<ListedRowState> look(const ListedRow& row);

private:
    Statement m_stored;
    QStringList m_columns;
    CSqliteDB* m_db = nullptr;
    // Who wrote since the mark of the rows looked at, looked at once per mark, at the first row found changed.
    bool m_writersKnown = false;
    ListingMark m_writersMark;
    WritesSince m_writers = WritesSince::Other;
};

// ListedRowCheck for one row.
platform::Result<ListedRowState> LookAtListedRow(CSqliteDB& db, const QString& table, const ListedRow& row);

// What a write over listed rows did.
struct ListedRowsOutcome {
    // The rowids written, in the order listed.
    std::vector<std::int64_t> done;
    // The rows left as stored (no longer the rows listed), never counted in done, and why.
    std::vector<std::int64_t> leftIds;
    std::vector<ListedRowState> left;
    // "statement\nengine text" of a failure: nothing was written.
    QString failure;
    bool ok() const { return failure.isEmpty(); }
};

// Deletes each row of rows from table that is still the row the person chose, in one immediate transaction:
// for each, statements run in order with ?1 bound to its rowid (the rows that hang on it, then the row
// itself), after LookAtListedRow. A row the program itself changed since its listing (another connection
// wrote nothing meanwhile) is still the row chosen, and is deleted; a row another program changed or
// deleted, or one the program deleted itself, is left as stored and named (the program's own change
// without blame). A failure rolls every row back.
ListedRowsOutcome DeleteListedRows(CSqliteDB& db, const QString& table, const std::vector<ListedRow>& rows,
                                   const QStringList& statements);

// The message after a write that left rows: intro and the rows' texts, one a line; empty when none was left.
QString ListedRowsLeftMessage(const QString& intro, const ListedRowsOutcome& outcome);

} // namespace db
