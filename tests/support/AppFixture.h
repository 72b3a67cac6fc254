#pragma once

#include "app/MainFrame.h"
#include "app/Windows.h"
#include "app/zelmorApp.h"
#include "support/DbFixture.h"
#include "support/ScriptedCredentialStore.h"
#include "support/ScriptedUi.h"
#include "support/TempDir.h"

#include <QSettings>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace support {

// How an application fixture sets up before each test.
struct AppFixtureOptions {
    // The application is made by SetUp; without it the test makes it with makeApp when it has
    // prepared files or credentials first.
    bool appAtSetUp = true;
    // A scripted credential store is installed before the application and outlives it.
    bool credentialStore = false;
    // The window registry is emptied before and after each test, for tests that build the main window.
    bool windows = false;
};

// An application object on fresh settings and a scripted Ui, with its working directory in a temporary
// folder. Base is ::testing::Test or a parameterised test.
template <class Base = ::testing::Test> class AppFixtureOn : public Base {
protected:
    explicit AppFixtureOn(AppFixtureOptions options = {}) : m_options(options) {
        if (m_options.credentialStore) m_store = std::make_unique<ScriptedCredentialStore>();
    }

    void SetUp() override {
        QSettings settings(QStringLiteral("zelmor"), QStringLiteral("zelmor"));
        settings.clear();
        settings.sync();
        if (m_options.windows) app::Windows::reset();
        if (m_options.appAtSetUp) makeApp();
    }

    void TearDown() override {
        m_frame.reset();
        if (m_options.windows) app::Windows::reset();
    }

    // The application, its connections loading library (empty: the program's own choice).
    CzelmorApp& makeApp(const QString& library = QString()) {
        if (!library.isEmpty()) setenv("ZELMOR_SQLITE_LIBRARY", library.toLocal8Bit().constData(), 1);
        m_app = std::make_unique<CzelmorApp>();
        unsetenv("ZELMOR_SQLITE_LIBRARY");
        m_app->m_workingDirectory = m_dir.path();
        return *m_app;
    }

    // Opens a fresh main database of the whole layout on the application, on library when given.
    CSqliteDB& openMain(const QString& library = QString(), const QString& name = QStringLiteral("main.db")) {
        m_app->m_seismicDatabase = m_dir.file(name);
        m_app->m_mainDb = createMainDatabase(m_app->m_seismicDatabase, QString(), library);
        return *m_app->m_mainDb;
    }

    // A main database file with the whole layout; the fixture's connection is closed again.
    QString makeMainFile(const QString& name = QStringLiteral("main.db"), const QString& key = QString(),
                         const QString& library = QString()) {
        const QString path = m_dir.file(name);
        auto db = createMainDatabase(path, key, library);
        db->Close();
        return path;
    }

    // Makes a main database file on library and opens it as the program does, the settings pointing
    // at it.
    void openMainFile(const QString& name = QStringLiteral("main.db"), const QString& library = QString()) {
        const QString path = makeMainFile(name, QString(), library);
        m_app->m_seismicDatabase = path;
        m_app->SetDatabasePaths();
        ASSERT_EQ(m_app->OpenMainDatabase(path, QString()), 1);
    }

    // The main window with the views registered so far; the application's main window from now on.
    CMainFrame& makeFrame() {
        m_frame = std::make_unique<CMainFrame>();
        m_app->m_pMainWnd = m_frame.get();
        return *m_frame;
    }

    CzelmorApp& app() { return *m_app; }
    ScriptedCredentialStore& store() { return *m_store; }

    AppFixtureOptions m_options;
    TempDir m_dir;
    ScriptedUi m_ui;
    std::unique_ptr<ScriptedCredentialStore> m_store;
    std::unique_ptr<CzelmorApp> m_app;
    std::unique_ptr<CMainFrame> m_frame;
};

using AppFixture = AppFixtureOn<>;

} // namespace support
