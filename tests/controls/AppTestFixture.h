#pragma once

#include "app/zelmorApp.h"
#include "platform/Profile.h"
#include "support/DbFixture.h"
#include "support/Printers.h"
#include "support/ScriptedUi.h"
#include "support/TempDir.h"

#include <QSettings>

#include <gtest/gtest.h>

#include <memory>

namespace controlstest {

// An application object on fresh settings and a scripted Ui, with a main database of the whole layout
// in a temporary folder.
class AppFixture : public ::testing::Test {
protected:
    void SetUp() override {
        QSettings settings(QStringLiteral("zelmor"), QStringLiteral("zelmor"));
        settings.clear();
        settings.sync();
        m_app = std::make_unique<CzelmorApp>();
        m_app->m_workingDirectory = m_dir.path();
    }

    // Opens a fresh main database on the application.
    CSqliteDB& openMain() {
        m_app->m_seismicDatabase = m_dir.file(QStringLiteral("main.db"));
        m_app->m_mainDb = support::createMainDatabase(m_app->m_seismicDatabase);
        return *m_app->m_mainDb;
    }

    CzelmorApp& app() { return *m_app; }

    support::TempDir m_dir;
    support::ScriptedUi m_ui;
    std::unique_ptr<CzelmorApp> m_app;
};

} // namespace controlstest
