#pragma once

#include "platform/Result.h"

#include <QString>

class CSqliteDB;

namespace db {

// Which main database an SPS file belongs to. The main database has an identity of its own, a random
// number in its header's application id; every SPS file keeps its owner - the main database file it was
// made beside and that file's identity - in the table "sps_owner" ('main_file' TEXT, 'main_id' TEXT), which
// the built-in layout and other programs ignore. A copy of a main database shares its identity, so the
// owner is told by its file first, and by its identity where that file is not the one carrying it.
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

// Whether Check records a file's new owner: a copy that only reads the files decides without writing.
enum class Claim { Write, No };

// Decides, before anything else is done with the SPS file at spsPath, whether owner may read and change
// it. The recorded main database is known by the file itself, not by the path it was reached through: the
// recorded path where it is visible here, else the file of the recorded name in the SPS file's own folder
// (the folder reached through another mount or bind path). That file owns the SPS file while it carries
// the recorded identity; a copy beside it carries the identity too and is refused. Where the file of the
// recorded name no longer carries it (a new database made under the old name) or none lies there, the
// main database of the folder that carries the recorded identity owns the file, under any name: renamed in
// its folder it takes the file back, said once, and any other main database is refused naming it. A file
// recorded to owner's file whose identity changed was replaced, and is taken over only where no main
// database of the folder carries the recorded identity. A file whose recorded main database lies in
// another folder (the folder was copied) is taken over, said. A file whose recorded main database is not
// visible here at all is owner's without a new record when the identities agree (a path this machine does
// not have, a folder moved whole). Every refusal names the main database the file belongs to. A file
// without a record belongs to the main database the folder's recorded SPS files belong to, when that one
// lies in the folder (a folder upgraded from a release without records); otherwise it is claimed
// (recorded, when it can be written). A keyed main database in the folder hides its identity: it is taken
// for one that may carry the recorded identity, so nothing is taken over past it. With Claim::No nothing
// is written and nothing taken over is said. A missing file, or one that cannot be read here, passes: its
// opening says what is wrong.
platform::Result<QString> Check(const QString& library, const QString& spsPath, const Owner& owner,
                                Claim claiming = Claim::Write);

// Whether a new main database may be made at mainPath: refused, with the text why, when its folder holds
// SPS files of another main database - recorded to a main database that lies in the folder (under the
// recorded path, under the recorded name when the folder is reached through another path, or renamed,
// under any name that carries the recorded identity; a keyed file that may carry it refuses too), or
// unrecorded while another main database lies in the folder.
platform::Status MayCreateMainIn(const QString& library, const QString& mainPath);

} // namespace spsOwner
} // namespace db
