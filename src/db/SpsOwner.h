#pragma once

#include "platform/Result.h"

#include <QString>

class CSqliteDB;

namespace db {

// Which main database an SPS file belongs to. The main database has an identity of its own, a random
// number in its header's application id; every SPS file keeps its owner - the main database file it was
// made beside and that file's identity - in the table "sps_owner" ('main_file' TEXT, 'main_id' TEXT), which
// the built-in layout and other programs ignore. A copy of a main database shares its identity, so the
// owner is told by its file first.
namespace spsOwner {

inline constexpr const char* kTable = "sps_owner";

struct Owner {
    QString mainFile; // absolute, canonical path of the main database file
    QString identity; // empty when the main database has none (a file the program could not write)
};

// Gives the main database an identity when it has none; a file this connection cannot write keeps none.
void EnsureIdentity(CSqliteDB& mainDb);
// The main database on mainDb as an owner of SPS files.
Owner OwnerOf(CSqliteDB& mainDb);

// Records owner in the SPS file open on db (replacing an earlier record), in a transaction of its own.
// Empty on success, otherwise "%s\n%s".
QString Record(CSqliteDB& db, const Owner& owner);

// Decides, before anything else is done with the SPS file at spsPath, whether owner may read and change
// it. A file without a record is claimed (recorded, when it can be written); a file recorded to owner's
// file is owner's; a file recorded to another main database file that is still there in the SPS file's own
// folder is refused with a message naming both files; a file whose recorded main database is gone, or lies
// in another folder (the folder was moved or copied), is taken over and the success holds the text that
// says so. A missing file, or one that cannot be read here, passes: its opening says what is wrong.
platform::Result<QString> Check(const QString& library, const QString& spsPath, const Owner& owner);

// Whether a new main database may be made at mainPath: refused, with the text why, when its folder holds
// SPS files of another main database - recorded to another file still there, or unrecorded while another
// main database lies in the folder.
platform::Status MayCreateMainIn(const QString& library, const QString& mainPath);

} // namespace spsOwner
} // namespace db
