#pragma once

#include "db/SpsBlocks.h"
#include "db/Statement.h"
#include "platform/Result.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

class CSqliteDB;

namespace db {

// Which main database may read and write the lines of an SPS file. The rule:
//   Each main database has an identity of its own, made at its first SPS write and kept by its copies,
//   backups and restores; each SPS write marks its line in both files with that identity and a new mark,
//   in one transaction, and the SPS file keeps the file name of the main database that wrote it last (an
//   earlier release's owner record counts as that name; an earlier file with no record belongs to the
//   main database that holds the figures of its lines).
//   A main database reads and writes only the lines of its own identity (and earlier releases' lines whose
//   figures it holds): a line another identity marked is not its line, and a file holding only such lines
//   is refused at its opening, naming that database as last recorded; where the file named as last writer
//   lies in the folder and opens as another main database of the same identity (or, both from an earlier
//   release, of none), this one is a copy beside it and only reads.
//   Of its own lines, a write goes ahead without a word where both files hold the same mark; where the
//   marks differ (a backup put back on either side, an emptied copy), a write the person starts on that
//   line says what each file holds and asks whether to replace it, while bulk commands and repairs leave
//   the line as it is and name it; nothing else decides - no inode number, extension, empty, stray or
//   unreadable file, or the folder's path.
//   A refusal needs that other main database: a file lying in the folder that is not this one (the same
//   file under another spelling, another case or a link is this one) and holds the line's mark, the
//   identity that marked it, or its figures; where none does, the line is the only main database's, and
//   its differing marks are asked about and left as for a backup put back. A mark is written only with
//   the write it marks (where the two files commit apart, the main database's only for a line the person
//   chose to replace, committed after the SPS file), and belongs to its line in its own SPS file: a swath
//   id taken again in another block file is another line there. Every question and refusal names the line,
//   the file and what to do, never the open database as another one.
namespace spsOwner {

// The marks of an SPS file: ('id' INTEGER PRIMARY KEY, 'aproject_id' INTEGER, 'mark' TEXT, 'main_file'
// TEXT) - the line (2D) or swath (3D), its 3D project, its mark ("identity serial time") and the main
// database file that wrote it last. Files of an earlier release may carry one more column, left empty. The
// built-in layout and other programs ignore it.
inline constexpr const char* kTable = "sps_marks";
// The main database that wrote the SPS file last, or made it: ('main_file' TEXT, 'identity' TEXT), one row.
inline constexpr const char* kWriterTable = "sps_writer";
// The main database's record of its lines' marks: ('kind' INTEGER, 'id' INTEGER, 'mark' TEXT).
inline constexpr const char* kMainTable = "sps_line_marks";
// The main database's identity as a writer of SPS files: ('identity' TEXT), one row, made at its first
// SPS write.
inline constexpr const char* kIdentityTable = "sps_identity";
// The whole-file record of earlier releases: read only as the name of the main database that wrote last.
inline constexpr const char* kLegacyTable = "sps_owner";

struct Owner {
    CSqliteDB* mainDb = nullptr; // the main database's connection: its marks are read through it
    QString mainFile;            // absolute, canonical path of the main database file
    QString identity;            // its identity; empty until its first SPS write
    QString key;                 // its key, to read a keyed main database beside it; empty when plain
};

// The kind of SPS rows the file at spsFile holds, from its name ("2DSPS_…", "sps2D.db", "3DSPS_…", …).
SpsKind FileKind(const QString& spsFile);

// The main database on mainDb as a writer of SPS files.
Owner OwnerOf(CSqliteDB& mainDb, const QString& key = QString());

// Records owner as the writer of the SPS file open on spsDb (a file it has just made), and makes the
// file's table of marks, in a transaction of its own. Empty on success, otherwise "%s\n%s".
QString RecordWriter(CSqliteDB& spsDb, const Owner& owner);

// Decides, before anything else is done with the SPS file at spsPath, whether owner may use it: refused,
// saying why and what to do, where the file holds lines of other main databases only, or where owner and
// the main database it names, beside it, never wrote a line (the two cannot be told apart). A copy beside
// the main database that wrote it last reads it; its writes are refused (MayWrite, MarkLine,
// MarkFileLeaving, OrphanLeft). Nothing is written and nothing said where it may (the value is always empty).
// A missing file, or one that cannot be read here, passes: its opening says what is wrong.
platform::Result<QString> Check(const QString& library, const QString& spsPath, const Owner& owner);

// The line of a write: the acquired line (2D) or the swath (3D) whose rows are written.
struct Line {
    SpsKind kind = SpsKind::TwoD;
    std::int64_t id = 0;
    std::int64_t aprojectId = 0; // 3D: the swath's project; 2D: 0
    QString name;                // how texts name it; empty: by the name the main database holds
};

// What a write does with a line of owner's whose two files hold different marks.
enum class Differing {
    Refuse,  // leave it as it is; the failure says what each file holds
    Replace, // the person was asked and chose to replace it
};

// The check at every write of a line's SPS rows, inside the write's transaction and before any row is
// written: spsDb holds the SPS file as the schema spsSchema, mainDb the main database as mainSchema (one
// connection when both are in one unit). Where the line is owner's, it is marked - with a new mark where
// both files commit together (renew), else with the mark owner holds - and the write may go on;
// otherwise refused naming the file, the line and what to do. Where the line is owner's but the two files'
// marks differ, differs is set and the line is written only with Differing::Replace.
platform::Status MarkLine(CSqliteDB& spsDb, const QString& spsSchema, CSqliteDB& mainDb,
                          const QString& mainSchema, const QString& spsFile, const Line& line,
                          const Owner& owner, bool renew, Differing differing = Differing::Refuse,
                          bool* differs = nullptr);

// MarkLine for a write on a connection that holds only the SPS file (its schema "main"), inside that
// connection's transaction: every line whose rows of table meet where, bound to each set of values in
// turn; mainDb is the main database that writes. Nothing is checked over a networked connection.
platform::Status MarkLinesOf(CSqliteDB& spsDb, CSqliteDB& mainDb, const QString& table, const QString& where,
                             const std::vector<std::vector<SqlValue>>& values);

// Whether a repair on mainDb may delete the rows of the SPS file open on spsDb whose column ("id" or
// "aproject_id") holds value, rows no line or project of mainDb refers to: empty where they are its own,
// else the text why they are left (another main database's lines, or marks that differ).
QString OrphanLeft(CSqliteDB& spsDb, CSqliteDB& mainDb, const QString& column, const SqlValue& value);

// Copies the marks of the lines that meet where (on the columns id and aproject_id, bound to values) from
// the SPS file of the schema from to that of to, on one connection: a line's mark moves with its rows.
// Empty on success, otherwise "%s\n%s".
QString CarryMarks(CSqliteDB& db, const QString& from, const QString& to, const QString& where,
                   const std::vector<SqlValue>& values);

// Whether a new main database may be made at mainPath: refused, with the text why, when an SPS file of
// its folder was written last by a main database that lies in the folder (named by the file, or holding
// an identity that marked its lines; key opens a keyed one), or, from an earlier release without marks,
// belongs to a plain main database there.
platform::Status MayCreateMainIn(const QString& library, const QString& mainPath,
                                 const QString& key = QString());

// ----- writes over several lines: what is asked, and what is left

// A line a bulk command or a repair left as it is, with the text that names it: the line by its name, the
// file, what each file holds and what to do.
struct LeftLine {
    Line line;
    QString text;
};

// Asks the person whether to replace a line whose two files hold different marks; question says what each
// file holds and when it was written. True replaces it.
using AskReplace = std::function<bool(const QString& question)>;

// How the lines of a write over several lines were marked.
struct LinesMarked {
    // The person chose to keep a line as it is: nothing is to be written, and nothing was (keptText says
    // what was kept, as a choice).
    bool kept = false;
    QString keptText;
    // Bulk: the lines left as they are; the write leaves their rows.
    std::vector<LeftLine> left;
};

// MarkLinesOf for a write the person started on those lines (ask set) or a bulk command (ask empty). A line
// of mainDb's own whose two files hold different marks is, with ask, asked about - yes: written, with one
// new mark in both files; no: kept, and no line is marked - and, without ask, left as it is and listed in
// left, as is a line another main database marked; the other lines are marked. With ask, another main
// database's line is refused as MarkLinesOf refuses it.
platform::Result<LinesMarked> MarkLinesOf(CSqliteDB& spsDb, CSqliteDB& mainDb, const QString& table,
                                          const QString& where,
                                          const std::vector<std::vector<SqlValue>>& values,
                                          const AskReplace& ask);

// The question asked before a person's write replaces a line whose marks differ, from the text that says
// what each file holds.
QString ReplaceQuestion(const QString& whatEachHolds);

// The TEMP table, on an SPS file's connection, of the lines a repair leaves as they are: ('id' INTEGER
// PRIMARY KEY). TEMP triggers on the connection make every UPDATE, DELETE and INSERT of their rows in the
// four SPS tables leave them as they are, so that every repair's statements pass the same exclusion.
inline constexpr const char* kLeftTable = "sps_left_lines";

// The check of a write over a whole SPS file (a repair), which goes on past the lines it may not touch, on
// a connection that holds only the SPS file, inside its transaction: the lines the file marks as another main
// database's (or, with an earlier release's mark, whose figures mainDb does not hold) and mainDb's own lines
// whose two files hold different marks are left - their ids put in kLeftTable with its triggers, and each
// named in left - and every other line is mainDb's to repair; mainDb is recorded as the file's writer unless
// it holds another main database's lines. Refused, nothing written, where mainDb is a copy beside the main
// database that wrote the file.
platform::Status MarkFileLeaving(CSqliteDB& spsDb, CSqliteDB& mainDb, std::vector<LeftLine>& left);

// Drops what MarkFileLeaving put on the connection (kLeftTable and its triggers), once the repair's
// transaction has ended, for a connection the program keeps using.
void ForgetLeft(CSqliteDB& spsDb);

// ----- reads: a main database reads only its own lines (see KeepOtherLines in SpsOwner.cpp)

// The TEMP table, on an SPS file's connection, of the ids of the file's lines that are not its main
// database's: ('id' INTEGER PRIMARY KEY). Made only where there are such lines (CSqliteDB::m_spsOtherLines).
inline constexpr const char* kOtherLinesTable = "sps_other_lines";

// Works out, once at the opening of the SPS file on spsDb (a connection holding only that file), which of
// its lines are not owner's - another identity's, or an earlier release's whose figures owner does not
// hold - and keeps them for every read on that connection. Nothing is kept where every line is owner's.
platform::Status KeepOtherLines(CSqliteDB& spsDb, const Owner& owner);

// The condition every read of an SPS file's rows (receivers, sources, relations, headers, marks) adds to
// its WHERE, on the column that holds the line's id: " AND column NOT IN (…)" where spsDb holds lines of
// other main databases, else empty (the statement stays as it was).
QString OwnLinesOnly(const CSqliteDB& spsDb, const QString& column = QStringLiteral("id"));
// The same for a read of the whole file without a WHERE of its own: " WHERE column NOT IN (…)" or empty.
QString WhereOwnLines(const CSqliteDB& spsDb, const QString& column = QStringLiteral("id"));
// Whether the line id of the file on spsDb is another main database's: its rows are not read.
bool IsOtherLine(CSqliteDB& spsDb, std::int64_t id);

// Whether owner may write the SPS file at spsPath as a whole (make it, convert it, unite or separate it):
// refused, naming the file, the main database it belongs to and what to do, where owner is a copy beside
// the main database that wrote it last. For a file not made yet the other SPS files of its folder tell: a
// copy beside makes no new file in its original's folder. Nothing is written either way.
platform::Status MayWrite(const QString& library, const QString& spsPath, const Owner& owner);

} // namespace spsOwner
} // namespace db
