#pragma once

#include <QString>
#include <QStringList>

// A recount never creates a missing SPS file: the line, swath or project keeps what it stored. The texts
// that say so, shared by every command that computes stored figures from SPS rows.
namespace app {

// One entry of the closing box: "name: SPS file missing (file)".
QString MissingSpsFileEntry(const QString& name, const QString& file);
// The closing box's text for the entries of a run; empty when there are none.
QString LeftAsTheyWere(const QStringList& entries);

} // namespace app
