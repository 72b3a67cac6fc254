/*
 * Passes the chosen line ids on through a text file in the working directory, one id a line, and
 * reports failure to open or to finish it as a Status.
 */
#include "projects/CrossingsHandOver.h"

#include "app/View.h"
#include "controls/Listing.h"
#include "controls/ReportFile.h"

#include <QDir>

namespace projects {

QString CrossingsHandOverPath(const QString& workingDirectory) {
    return QDir(workingDirectory).filePath(QString::fromLatin1(app::kCrossingsHandOverFile));
}

platform::Status WriteCrossingsHandOver(const QString& path, const QStringList& lineIds) {
    controls::ReportFile file(path);
    if (!file.open())
        return platform::Status::failure(
            QStringLiteral("%1 file open error!\n%2").arg(path, file.errorString()));
    // Single writes are not checked here; the result of close() decides.
    for (const QString& id : lineIds)
        file.write(id + QLatin1Char('\n'));
    // A hand-over cut short would name fewer lines than were chosen.
    if (!file.close()) return platform::Status::failure(controls::ReportWriteError(file));
    return {};
}

} // namespace projects
