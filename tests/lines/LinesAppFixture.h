#pragma once

#include "LinesTestSupport.h"
#include "app/zelmorApp.h"
#include "support/ScriptedUi.h"

#include <QSettings>

#include <gtest/gtest.h>

#include <memory>

namespace linestest {

// An application object on fresh settings and a scripted Ui, with a main database of the whole layout
// holding the reference rows, and its lookup caches loaded.
class LinesAppFixture : public ::testing::Test {
protected:
    void SetUp() override {
        QSettings settings(QStringLiteral("zelmor"), QStringLiteral("zelmor"));
        settings.clear();
        settings.sync();
        m_app = std::make_unique<CzelmorApp>();
        m_app->m_workingDirectory = m_dir.path();
        m_app->m_seismicDatabase = m_dir.file(QStringLiteral("main.db"));
        m_app->m_mainDb = support::createMainDatabase(m_app->m_seismicDatabase);
        seedReferences(db());
        ASSERT_EQ(m_app->LoadLookupCaches(), 1);
    }

    CzelmorApp& app() { return *m_app; }
    CSqliteDB& db() { return *m_app->m_mainDb; }
    QString file(const char* name, const QByteArray& bytes) {
        const QString path = m_dir.file(QString::fromLatin1(name));
        writeAll(path, bytes);
        return path;
    }
    long long insertLine(const QString& name, const db::SqlValue& projectId, int projectionId = 1) {
        return support::insertRow(db(),
                                  QStringLiteral("INSERT INTO lines (line,project_id,country_id,client_id,"
                                                 "projection_id) VALUES (?,?,1,1,?)"),
                                  {name, projectId, std::int64_t(projectionId)});
    }

    support::TempDir m_dir;
    support::ScriptedUi m_ui;
    std::unique_ptr<CzelmorApp> m_app;
};

} // namespace linestest
