#pragma once

#include <QProcess>
#include <QString>

namespace support {

// Runs sql on path with the sqlite3 tool, as another program reads or fills a file: its output, or
// "error: …" when it fails.
inline QString sqlite3Tool(const QString& path, const QString& sql) {
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {path, sql});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QStringLiteral("error: ") + QString::fromUtf8(p.readAllStandardError()).trimmed();
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

} // namespace support
