#pragma once

#include "db/SpsBlocks.h"
#include "db/Statement.h"
#include "platform/Result.h"

#include <QString>

#include <cstdint>
#include <vector>

class CSqliteDB;

namespace db {

// Which main database may use an SPS file and write the rows of its lines. The rule:
//   An SPS file belongs to the main database file that made it or wrote it last, known by its inode
//   number, which a rename keeps and a copy does not: while that file lies in the SPS file's folder, under
//   any name, no other main database uses the SPS file.
//   Every write of a line's SPS rows checks, inside its transaction, that the file's mark of the line is
//   the one the writing main database keeps of it (rows without a mark, from an earlier release: that it
//   holds their figures), writes nothing otherwise, and marks the line in both files (a new mark where
//   both commit together).
//   A main database whose mark of a line differs from the file's is refused the file, since another wrote
//   the line since; names, extensions, keys and files that are no main database decide nothing.
namespace spsOwner {

// The marks of an SPS file: ('id' INTEGER PRIMARY KEY, 'aproject_id' INTEGER, 'mark' TEXT, 'main_file'
// TEXT, 'main_inode' INTEGER) - the line (2D) or swath (3D), its 3D project, its mark, and the main
// database file that wrote it last, by path and by inode number. The built-in layout and other programs
// ignore it.
inline constexpr const char* kTable = "sps_marks";
// The main database file that wrote the SPS file last, or made it: ('main_file' TEXT, 'main_inode'
// INTEGER), one row.
inline constexpr const char* kWriterTable = "sps_writer";
// The main database's record of its lines' marks: ('kind' INTEGER, 'id' INTEGER, 'mark' TEXT).
inline constexpr const char* kMainTable = "sps_line_marks";
// The whole-file record of earlier releases: read only to find the main database of unmarked files.
inline constexpr const char* kLegacyTable = "sps_owner";

struct Owner {
    CSqliteDB* mainDb = nullptr; // the main database's connection: its marks are read through it
    QString mainFile;            // absolute, canonical path of the main database file
    std::int64_t inode = 0;      // the main database file's inode number; 0 when it cannot be seen
};

// The kind of SPS rows the file at spsFile holds, from its name ("2DSPS_…", "sps2D.db", "3DSPS_…", …).
SpsKind FileKind(const QString& spsFile);

// The main database on mainDb as a writer of SPS files.
Owner OwnerOf(CSqliteDB& mainDb);

// Records owner as the writer of the SPS file open on spsDb (a file it has just made), and makes the
// file's table of marks, in a transaction of its own. Empty on success, otherwise "%s\n%s".
QString RecordWriter(CSqliteDB& spsDb, const Owner& owner);

// Decides, before anything else is done with the SPS file at spsPath, whether owner may use it: refused,
// saying why and what to do, where the file's writer is another main database file lying in its folder,
// or where a line owner marked was written since by another main database. Nothing is written and nothing
// said where it may (the value is always empty). A missing file, or one that cannot be read here, passes:
// its opening says what is wrong.
platform::Result<QString> Check(const QString& library, const QString& spsPath, const Owner& owner);

// The line of a write: the acquired line (2D) or the swath (3D) whose rows are written.
struct Line {
    SpsKind kind = SpsKind::TwoD;
    std::int64_t id = 0;
    std::int64_t aprojectId = 0; // 3D: the swath's project; 2D: 0
    QString name;                // how the refusal names it; empty: by its id
};

// The check at every write of a line's SPS rows, inside the write's transaction and before any row is
// written: spsDb holds the SPS file as the schema spsSchema, mainDb the main database as mainSchema (one
// connection when both are in one unit). Where the line is owner's, it is marked - with a new mark where
// both files commit together (renew), else with the mark owner holds - and the write may go on;
// otherwise refused naming the file, the line and, where known, the main database that wrote it.
platform::Status MarkLine(CSqliteDB& spsDb, const QString& spsSchema, CSqliteDB& mainDb,
                          const QString& mainSchema, const QString& spsFile, const Line& line,
                          const Owner& owner, bool renew);

// MarkLine for a write on a connection that holds only the SPS file (its schema "main"), inside that
// connection's transaction: every line whose rows of table meet where, bound to each set of values in
// turn; mainDb is the main database that writes. Nothing is checked over a networked connection.
platform::Status MarkLinesOf(CSqliteDB& spsDb, CSqliteDB& mainDb, const QString& table, const QString& where,
                             const std::vector<std::vector<SqlValue>>& values);

// The check of a write over a whole SPS file (a repair), on a connection that holds only the file, inside
// its transaction: refused, nothing written, where the file belongs to another main database file of its
// folder or holds a line marked otherwise than mainDb keeps it; else mainDb is recorded as its writer.
platform::Status MarkFile(CSqliteDB& spsDb, CSqliteDB& mainDb);

// Copies the marks of the lines that meet where (on the columns id and aproject_id, bound to values) from
// the SPS file of the schema from to that of to, on one connection: a line's mark moves with its rows.
// Empty on success, otherwise "%s\n%s".
QString CarryMarks(CSqliteDB& db, const QString& from, const QString& to, const QString& where,
                   const std::vector<SqlValue>& values);

// Whether a new main database may be made at mainPath: refused, with the text why, when an SPS file of
// its folder was written by a main database file that lies in the folder under any name (or, from an
// earlier release without that record, belongs to a plain main database there).
platform::Status MayCreateMainIn(const QString& library, const QString& mainPath);

} // namespace spsOwner
} // namespace db
