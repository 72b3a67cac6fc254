#pragma once

#include "app/zelmorApp.h"
#include "support/DbFixture.h"
#include "support/ScriptedUi.h"
#include "support/TempDir.h"

#include <QSettings>

#include <gtest/gtest.h>

#include <memory>

namespace support {

// An application object on fresh settings and a scripted Ui, with its working directory in a temporary
// folder. Base is ::testing::Test or a parameterised test.
template <class Base = ::testing::Test> class AppFixtureOn : public Base {
protected:
    void SetUp() override {
        QSettings settings(QStringLiteral("zelmor"), QStringLiteral("zelmor"));
        settings.clear();
        settings.sync();
        m_app = std::make_unique<CzelmorApp>();
        m_app->m_workingDirectory = m_dir.path();
    }

    // Opens a fresh main database of the whole layout on the application, on library when given.
    CSqliteDB& openMain(const QString& library = QString()) {
        m_app->m_seismicDatabase = m_dir.file(QStringLiteral("main.db"));
        m_app->m_mainDb = createMainDatabase(m_app->m_seismicDatabase, QString(), library);
        return *m_app->m_mainDb;
    }

    CzelmorApp& app() { return *m_app; }

    TempDir m_dir;
    ScriptedUi m_ui;
    std::unique_ptr<CzelmorApp> m_app;
};

using AppFixture = AppFixtureOn<>;

} // namespace support
