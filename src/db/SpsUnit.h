#pragma once

#include "db/SpsOwner.h"
#include "db/Statement.h"
#include "platform/Result.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

// Work that changes the main database and an SPS database file together, as one unit.
namespace db {

// The main database and one SPS database file in one transaction. The SPS file is attached to the main
// connection as the schema "sps" (with an empty key when the library encrypts, so the SPS file stays
// plain whatever the main file's key), so that SQLite's multi-file commit - a rollback journal on each
// file and a super-journal naming both - changes both files or neither, also when the process is killed
// or the disk fills. Work inside the unit runs on the main connection and names the SPS tables
// "sps.<table>". A transaction not committed is rolled back, and the file detached, when the unit goes.
class SpsUnit {
public:
    // The schema the SPS file has on the main connection.
    static QString schema() { return QStringLiteral("sps"); }

    explicit SpsUnit(CSqliteDB& mainDb);
    // Attaches spsFile and begins; ok() and errorText() tell how that went.
    SpsUnit(CSqliteDB& mainDb, const QString& spsFile);
    SpsUnit(const SpsUnit&) = delete;
    SpsUnit& operator=(const SpsUnit&) = delete;
    ~SpsUnit();

    // Attached and inside a transaction.
    bool ok() const { return m_transaction.has_value(); }
    // The text of the last failure: "statement\nengine text\nfiles".
    const QString& errorText() const { return m_errorText; }
    CSqliteDB& db() const { return m_db; }
    // The SPS file attached, empty when none is.
    const QString& file() const { return m_file; }

    // Attaches spsFile in place of the file attached before; only between transactions. A file that
    // belongs to another main database is refused (db::spsOwner::Check). The file must exist, in the main
    // file's text encoding: the unit never creates or rewrites an SPS file. On a networked connection a bare
    // file name is the server's file beside its main database. Both files are put on a rollback journal when
    // one of them is not (WAL or none would commit each file on its own).
    platform::Status attach(const QString& spsFile);
    platform::Status begin();
    // Before the unit writes any SPS row of a line: refused, nothing written, where the line is not the
    // main database's own (db::spsOwner::MarkLine); else the line is given a new mark in both files. A line
    // of its own whose two files hold different marks is written only with Differing::Replace; differs()
    // tells such a refusal.
    platform::Status mark(const spsOwner::Line& line,
                          spsOwner::Differing differing = spsOwner::Differing::Refuse);
    // The last mark() was refused since the two files hold different marks of the main database's own line.
    bool differs() const { return m_differs; }
    // mark() for every line whose SPS rows or mark meet the condition where (on the columns id and
    // aproject_id), bound to values.
    platform::Status markWhere(const QString& where, const std::vector<SqlValue>& values);
    // markWhere for a write the person started on those lines: a line of the main database's own whose two
    // files hold different marks is asked about through ask (what each file holds, and whether to replace
    // it). Yes: it is marked anew in both files. No: kept says what was kept, as a choice, and the caller
    // writes nothing (rolling the unit back leaves both files as they were).
    platform::Status markWhere(const QString& where, const std::vector<SqlValue>& values,
                               const spsOwner::AskReplace& ask, QString& kept);
    // Commits both files together. A failure names the engine's own text and the files, and leaves both
    // as they were before begin().
    platform::Status commit();
    // Undoes everything since begin().
    void rollback();
    // The engine ended the transaction on its own after a failed statement (a full disk, an I/O error):
    // everything since begin() is undone already.
    bool lost() const;
    // "statement\nengine text\nmain file\nSPS file" for a failure of the unit's own statements.
    QString failure(const QString& statement, const QString& engineText) const;

private:
    void detach();
    // The lines whose SPS rows or mark meet where, bound to values.
    platform::Result<std::vector<std::pair<std::int64_t, std::int64_t>>>
    linesWhere(const QString& where, const std::vector<SqlValue>& values);
    // The name the connection's engine opens spsFile by.
    QString serverName(const QString& spsFile) const;

    CSqliteDB& m_db;
    QString m_file;
    bool m_attached = false;
    bool m_differs = false;
    std::optional<Transaction> m_transaction;
    QString m_errorText;
};

// A savepoint inside the transaction on a connection: undone when it goes without release(), so that one
// item of a batch can fail alone.
class Savepoint {
public:
    Savepoint(CSqliteDB& db, const QString& name);
    Savepoint(const Savepoint&) = delete;
    Savepoint& operator=(const Savepoint&) = delete;
    ~Savepoint();

    bool ok() const { return m_active; }
    const QString& errorText() const { return m_errorText; }
    // Keeps the changes for the enclosing transaction.
    platform::Status release();
    // Undoes the changes since the savepoint.
    void rollback();

private:
    CSqliteDB& m_db;
    QString m_name;
    bool m_active = false;
    QString m_errorText;
};

} // namespace db
