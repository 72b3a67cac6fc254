#pragma once

#include "LinesTestSupport.h"
#include "support/AppFixture.h"

namespace linestest {

// An application object on fresh settings and a scripted Ui, with a main database of the whole layout
// holding the reference rows, and its lookup caches loaded.
class LinesAppFixture : public support::AppFixture {
protected:
    void SetUp() override {
        support::AppFixture::SetUp();
        openMain();
        seedReferences(db());
        ASSERT_EQ(m_app->LoadLookupCaches(), 1);
    }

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
};

} // namespace linestest
