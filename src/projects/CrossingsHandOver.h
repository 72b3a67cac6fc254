#pragma once

#include "platform/Result.h"

#include <QString>
#include <QStringList>

namespace projects {

// The crossing hand-over file of the working directory, which the map view's crossing listing reads.
QString CrossingsHandOverPath(const QString& workingDirectory);

// Replaces the hand-over file with one processed-line rowid a line. The failure's message is
// "%s file open error!\n%s" (path, the system's reason) or "%s file write error!".
platform::Status WriteCrossingsHandOver(const QString& path, const QStringList& lineIds);

} // namespace projects
