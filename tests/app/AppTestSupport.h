#pragma once

#include "app/zelmorApp.h"
#include "db/Schema.h"
#include "db/Statement.h"
#include "platform/Profile.h"
#include "support/DbFixture.h"
#include "support/Printers.h"
#include "support/ScriptedCredentialStore.h"
#include "support/ScriptedUi.h"
#include "support/TempDir.h"

#include <QFile>
#include <QProcess>
#include <QSettings>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace apptest {

inline constexpr const char* kCipher = "libsqlcipher.so.0";
inline constexpr const char* kPlain = "libsqlite3.so.0";

// An application object on fresh settings, with a scripted Ui and credential store, and a temporary
// folder that serves as working directory and database directory.
class AppFixture : public ::testing::Test {
protected:
    void SetUp() override {
        QSettings settings(QStringLiteral("zelmor"), QStringLiteral("zelmor"));
        settings.clear();
        settings.sync();
    }

    // The application, its connections loading library (empty: the program's own choice).
    CzelmorApp& makeApp(const QString& library = QString()) {
        if (!library.isEmpty()) setenv("ZELMOR_SQLITE_LIBRARY", library.toLocal8Bit().constData(), 1);
        m_app = std::make_unique<CzelmorApp>();
        unsetenv("ZELMOR_SQLITE_LIBRARY");
        m_app->m_workingDirectory = m_dir.path();
        return *m_app;
    }

    // A main database file with the whole layout; the fixture's connection is closed again.
    QString makeMainFile(const QString& name = QStringLiteral("main.db"), const QString& key = QString(),
                         const QString& library = QString()) {
        const QString path = m_dir.file(name);
        auto db = support::createMainDatabase(path, key, library);
        db->Close();
        return path;
    }

    // Opens the main database of the whole layout on the app and points the settings at it.
    void openMain(CzelmorApp& app, const QString& name = QStringLiteral("main.db")) {
        const QString path = makeMainFile(name);
        app.m_seismicDatabase = path;
        app.SetDatabasePaths();
        ASSERT_EQ(app.OpenMainDatabase(path, QString()), 1);
    }

    QByteArray settingsFileBytes() const {
        QSettings(QStringLiteral("zelmor"), QStringLiteral("zelmor")).sync();
        QFile f(platform::Profile::fileName());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    support::TempDir m_dir;
    support::ScriptedUi m_ui;
    support::ScriptedCredentialStore m_store;
    std::unique_ptr<CzelmorApp> m_app;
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
