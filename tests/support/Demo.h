#pragma once

// The demo of the README's run command, made the way build.sh makes it. The including test defines
// ZELMOR_SOURCE_DIR, the checkout whose demo/ folder holds the files.

#include "platform/Profile.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>

namespace support {

// A file of the checkout's demo folder.
inline QString demoFile(const QString& name) {
    return QDir(QStringLiteral(ZELMOR_SOURCE_DIR "/demo")).filePath(name);
}

// Runs the sqlite3 tool on database with a script file as its input, stopping at the first error; its
// error output, with "<failed>" when it did not end well.
inline QString runSqliteScript(const QString& database, const QString& script) {
    QProcess p;
    p.setStandardInputFile(script);
    p.start(QStringLiteral("sqlite3"), {QStringLiteral("-bail"), database});
    if (!p.waitForFinished(30000)) return QStringLiteral("<sqlite3 did not finish>");
    return QString::fromUtf8(p.readAllStandardError()) +
           (p.exitCode() != 0 ? QStringLiteral("<failed>") : QString());
}

// The text editor the run command puts into the settings: xdg-open from the path, else its usual place.
inline QString demoTextEditor() {
    const QString found = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    return found.isEmpty() ? QStringLiteral("/usr/bin/xdg-open") : found;
}

// Where the demo lies.
struct Demo {
    QString database; // seismic.db
    QString work;     // the working directory
    QString editor;   // the text editor of the settings
};

// Makes the demo in folder as the run command does: seismic.db by the sqlite3 tool from starter.sql and
// then seed.sql, the working directory "work" holding the demo's CDP-coordinate file and SPS files, and
// the settings "workingDirectory", "seismicDatabase" and "texteditor" pointing at them. Empty when all
// went well, otherwise what failed.
inline QString makeDemo(const QString& folder, Demo& demo) {
    demo.database = QDir(folder).filePath(QStringLiteral("seismic.db"));
    demo.work = QDir(folder).filePath(QStringLiteral("work"));
    demo.editor = demoTextEditor();
    if (!QDir().mkpath(demo.work)) return QStringLiteral("cannot create ") + demo.work;
    for (const char* name : {"demo_lines_eov.uko", "DEMO-01.R", "DEMO-01.S", "DEMO-01.X"}) {
        const QString target = QDir(demo.work).filePath(QLatin1String(name));
        if (!QFile::copy(demoFile(QLatin1String(name)), target))
            return QStringLiteral("cannot copy ") + target;
        // A checkout may hold the files read-only; the copies belong to the person.
        QFile(target).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }
    for (const char* script : {"starter.sql", "seed.sql"}) {
        const QString errors = runSqliteScript(demo.database, demoFile(QLatin1String(script)));
        if (!errors.isEmpty()) return QLatin1String(script) + QStringLiteral(": ") + errors;
    }
    platform::Profile::writeSettingString(QStringLiteral("workingDirectory"), demo.work);
    platform::Profile::writeSettingString(QStringLiteral("seismicDatabase"), demo.database);
    platform::Profile::writeSettingString(QStringLiteral("texteditor"), demo.editor);
    return QString();
}

} // namespace support
