#pragma once

#include "app/zelmorApp.h"
#include "db/Schema.h"
#include "db/Statement.h"
#include "platform/Profile.h"
#include "support/AppFixture.h"
#include "support/DbFixture.h"
#include "support/Printers.h"

#include <QFile>
#include <QProcess>
#include <QSettings>

#include <gtest/gtest.h>

namespace apptest {

inline constexpr const char* kCipher = "libsqlcipher.so.0";
inline constexpr const char* kPlain = "libsqlite3.so.0";

// An application object on fresh settings, with a scripted Ui and credential store, and a temporary
// folder that serves as working directory and database directory. The test makes the application.
class AppFixture : public support::AppFixture {
protected:
    AppFixture() : support::AppFixture({.appAtSetUp = false, .credentialStore = true}) {}

    QByteArray settingsFileBytes() const {
        QSettings(QStringLiteral("zelmor"), QStringLiteral("zelmor")).sync();
        QFile f(platform::Profile::fileName());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

// Runs the sqlite3 command-line tool on a plain database file; its standard output.
inline QString sqliteCli(const QString& path, const QString& sql) {
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {path, sql});
    if (!p.waitForFinished(30000)) return QStringLiteral("<sqlite3 did not finish>");
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// Table names (type 'table') or index names (type 'index') of a database file, sorted, one a line.
inline QString namesOf(const QString& path, const char* type) {
    return sqliteCli(path, QStringLiteral("SELECT name FROM sqlite_master WHERE type='%1' AND name NOT LIKE "
                                          "'sqlite_%' ORDER BY name")
                               .arg(QLatin1String(type)));
}

} // namespace apptest
