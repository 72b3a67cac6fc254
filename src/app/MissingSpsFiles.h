#pragma once

#include <QString>
#include <QStringList>

// A command never reads a missing SPS file as an empty one: a recount or a conversion leaves the line,
// swath or project as it was, and a delete is refused, since the owner's SPS rows live in that file. The
// texts that say so, shared by every command that stores something computed from SPS rows.
namespace app {

// One entry of the closing box: "name: SPS file missing (file)".
QString MissingSpsFileEntry(const QString& name, const QString& file);
// The closing box's text for the entries of a run; empty when there are none.
QString LeftAsTheyWere(const QStringList& entries);
// The refusal of a delete whose SPS file is missing: "entry\nNothing is deleted.".
QString NothingDeleted(const QString& entry);

} // namespace app
