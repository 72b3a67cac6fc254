#pragma once

#include "db/SpsBlocks.h"
#include "platform/Result.h"

#include <QString>
#include <QStringList>

class CSqliteDB;
class CzelmorApp;

// A command never reads a missing SPS file as an empty one: a recount or a conversion leaves the line,
// swath or project as it was, and a delete is refused, since the owner's SPS rows live in that file. The
// texts that say so, shared by every command that stores something computed from SPS rows.
namespace app {

// What an opening over a missing SPS file says: "SPS file missing (file)".
QString SpsFileMissing(const QString& file);
// One entry of the closing box: "name: SPS file missing (file)".
QString MissingSpsFileEntry(const QString& name, const QString& file);
// The closing box's text for the entries of a run; empty when there are none.
QString LeftAsTheyWere(const QStringList& entries);
// The refusal of a delete whose SPS file is missing: "entry\nNothing is deleted.".
QString NothingDeleted(const QString& entry);

// Makes the SPS file of an owner (an acquired line's id for 2D, a 3D project's id for 3D) current for a
// command that reads or writes its rows (CzelmorApp::TakeUpSps: a file that is no longer the one checked
// is opened afresh): a missing file is not made, and nothing is read. The connection, or the
// failure naming the owner ("name: SPS file missing (file)" when the file is not there).
platform::Result<CSqliteDB*> OwnerSps(CzelmorApp& app, db::SpsKind kind, const QString& id,
                                      const QString& name);
// The SPS file a delete of the owner's rows goes through: empty when none was ever made for it
// (neverMade: nothing is opened or made), else the owner's file made current. The failure is the refusal
// to show: "name: SPS file missing (file)\nNothing is deleted." for one that is not there.
platform::Result<QString> SpsFileToDeleteFrom(CzelmorApp& app, db::SpsKind kind, const QString& id,
                                              const QString& name, bool neverMade);

// Whether the main database holds figures of SPS rows of the kind (record counts of an acquired line, a
// swath's counts, a 3D envelope): whether the united file of the kind ever had rows loaded. A look-up that
// fails counts as rows there.
bool SpsDataRecorded(CzelmorApp& app, db::SpsKind kind);

// United mode: why the united SPS file of the kind cannot be read now, naming the file. Empty when it is
// open and taken up (CzelmorApp::TakeUpSps) or opens now (one refused at the start, or since, is tried
// again), in separated mode, and when it is not there (MissingSpsFile and SpsFileNeverMade tell the owners
// of such a file apart). A command over many owners asks once and names each owner as not read, never as
// one without SPS rows.
QString UnitedSpsNotRead(CzelmorApp& app, db::SpsKind kind);

} // namespace app
