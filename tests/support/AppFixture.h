#pragma once

#include "app/EditorRequests.h"
#include "app/GlobalMapperFields.h"
#include "app/MainFrame.h"
#include "app/SpsTableCheckFields.h"
#include "app/WellShapeFields.h"
#include "app/Windows.h"
#include "app/zelmorApp.h"
#include "db/Factory.h"
#include "support/DbFixture.h"
#include "support/ProcessState.h"
#include "support/ScopedEnv.h"
#include "support/ScriptedCredentialStore.h"
#include "support/ScriptedUi.h"
#include "support/TempDir.h"

#include <QCoreApplication>
#include <QSettings>
#include <QString>

#include <gtest/gtest.h>

#include <clocale>
#include <memory>
#include <optional>
#include <string>

namespace support {

// What the program's start-up sets for the whole process (the application's names, the C library's
// locale, network mode), held while it lives and put back when it goes, so that a test that starts the
// program leaves the next test the process it found.
class StartupStateGuard {
public:
    StartupStateGuard()
        : m_organization(QCoreApplication::organizationName()),
          m_domain(QCoreApplication::organizationDomain()),
          m_application(QCoreApplication::applicationName()), m_locale(std::setlocale(LC_ALL, nullptr)),
          m_networkMode(db::networkMode()) {}
    ~StartupStateGuard() {
        QCoreApplication::setOrganizationName(m_organization);
        QCoreApplication::setOrganizationDomain(m_domain);
        QCoreApplication::setApplicationName(m_application);
        std::setlocale(LC_ALL, m_locale.c_str());
        db::setNetworkMode(m_networkMode);
    }
    StartupStateGuard(const StartupStateGuard&) = delete;
    StartupStateGuard& operator=(const StartupStateGuard&) = delete;

private:
    QString m_organization;
    QString m_domain;
    QString m_application;
    std::string m_locale;
    bool m_networkMode;
};

// What the window registry holds, as far as its public face tells: the views, tables, modal windows and
// runners registered.
inline std::string windowRegistrations() {
    std::string held;
    const auto add = [&held](const std::string& what) { held += (held.empty() ? "" : ", ") + what; };
    if (app::Windows::view()) add("a view");
    for (const app::GlobalTable table : {app::GlobalTable::Projects, app::GlobalTable::Lines,
                                         app::GlobalTable::Sps2D, app::GlobalTable::Sps3D})
        if (app::Windows::table(table)) add("table " + std::to_string(int(table)));
    for (int kind = 0; kind <= int(app::ModalWindow::CheckSpsFiles); ++kind)
        if (app::Windows::hasModal(app::ModalWindow(kind))) add("modal window " + std::to_string(kind));
    const auto runner = [&add]<class Fields>(const char* name) {
        if (app::Windows::has<Fields>()) add(name);
    };
    runner.operator()<app::CdpImportFields>("CdpImportFields");
    runner.operator()<app::GlobalMapperFields>("GlobalMapperFields");
    runner.operator()<app::LineEditorFields>("LineEditorFields");
    runner.operator()<app::LineImportFields>("LineImportFields");
    runner.operator()<app::LineNameImportFields>("LineNameImportFields");
    runner.operator()<app::MoreAlinesFields>("MoreAlinesFields");
    runner.operator()<app::ProjectionQuestionFields>("ProjectionQuestionFields");
    runner.operator()<app::RegionalLineEditorFields>("RegionalLineEditorFields");
    runner.operator()<app::SpsExportFields>("SpsExportFields");
    runner.operator()<app::SpsImport2DFields>("SpsImport2DFields");
    runner.operator()<app::SpsRecordTableFields>("SpsRecordTableFields");
    runner.operator()<app::SpsTableCheckFields>("SpsTableCheckFields");
    runner.operator()<app::WellShapeFields>("WellShapeFields");
    return held.empty() ? std::string("nothing") : held;
}

// Every test is checked to leave the window registry as it found it: what a test registers (a view, a
// runner) points into the test.
[[maybe_unused]] inline const bool kWindowRegistryChecked =
    addStateProbe("the window registry", windowRegistrations, [] { app::Windows::reset(); });

// Empties the window registry when it goes: the test process starts with nothing registered, and no
// view or runner a test registered may outlive the test.
class WindowRegistryGuard {
public:
    WindowRegistryGuard() = default;
    ~WindowRegistryGuard() { app::Windows::reset(); }
    WindowRegistryGuard(const WindowRegistryGuard&) = delete;
    WindowRegistryGuard& operator=(const WindowRegistryGuard&) = delete;
};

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
        {
            // The library is read while the application is made; the variable is put back at once.
            std::optional<ScopedEnv> chosen;
            if (!library.isEmpty())
                chosen.emplace("ZELMOR_SQLITE_LIBRARY", library.toLocal8Bit().constData());
            m_app = std::make_unique<CzelmorApp>();
        }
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

    // First of the members, so that they go last, after the application and its windows.
    StartupStateGuard m_startupState;
    WindowRegistryGuard m_windowRegistry;
    AppFixtureOptions m_options;
    TempDir m_dir;
    ScriptedUi m_ui;
    std::unique_ptr<ScriptedCredentialStore> m_store;
    std::unique_ptr<CzelmorApp> m_app;
    std::unique_ptr<CMainFrame> m_frame;
};

using AppFixture = AppFixtureOn<>;

} // namespace support
