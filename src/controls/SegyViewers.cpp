/*
 * Starts an external viewer on a file of the SEG-Y folder after checking that both the file and
 * the program exist. The SeiSee program comes from a setting and goes through ResolveProgram,
 * while ysee is looked for in the program's folder alone.
 */
#include "controls/SegyViewers.h"

#include "app/zelmorApp.h"
#include "platform/Profile.h"
#include "platform/Ui.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace controls {

namespace {

void notFound(const QString& path) {
    platform::ui().messageBox(QStringLiteral("%1 file not found!").arg(path));
}

bool isFile(const QString& path) {
    return !path.isEmpty() && QFileInfo(path).isFile();
}

} // namespace

QString ResolveProgram(const QString& program) {
    if (program.isEmpty()) return QString();
    // A slash makes it a path, which must be an existing file and is not searched for on PATH; a
    // bare name such as "seisee" goes to findExecutable, which gives an empty text when it finds
    // nothing.
    if (program.contains(QLatin1Char('/'))) return isFile(program) ? program : QString();
    return QStandardPaths::findExecutable(program);
}

bool OpenSegyInSeiSee(CzelmorApp& app, const QString& lineName) {
    return OpenSegyFileInSeiSee(app, lineName + QStringLiteral(".segy"));
}

bool OpenSegyFileInSeiSee(CzelmorApp& app, const QString& fileName) {
    const QString path = QDir(app.m_segyDirectory).filePath(fileName);
    if (!isFile(path)) {
        notFound(path);
        return false;
    }
    const QString configured = platform::Profile::settingString(QString::fromLatin1(kSeiseeProgramKey),
                                                                QString::fromLatin1(kSeiseeProgramDefault));
    const QString program = ResolveProgram(configured);
    if (program.isEmpty()) {
        // The resolved program is empty here, so the message names the configured text.
        notFound(configured);
        return false;
    }
    platform::ui().startProgram(program, {path});
    return true;
}

bool OpenSegyInYsee(CzelmorApp& app, const QString& fileName) {
    const QString program = QDir(app.m_programFolder).filePath(QString::fromLatin1(kYseeProgram));
    // The program is checked before the data file, so when both are missing the message names the
    // program.
    if (!isFile(program)) {
        notFound(program);
        return false;
    }
    const QString path = QDir(app.m_segyDirectory).filePath(fileName);
    if (!isFile(path)) {
        notFound(path);
        return false;
    }
    platform::ui().startProgram(program, {path});
    return true;
}

} // namespace controls
