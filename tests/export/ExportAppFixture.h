#pragma once

#include "ExportTestSupport.h"
#include "support/AppFixture.h"

#include <QDir>
#include <QFile>

namespace exporttest {

// Reference rows of the tests: the three projections the conversions know at their fixed rowids, and
// one that has none; two clients and processing projects of both.
inline void seedReferences(CSqliteDB& db) {
    support::execOrFail(db, QStringLiteral("INSERT INTO countries (xid,country,country_code) VALUES "
                                           "(1,'Hungary','HU'),(2,'France','FR'),(3,'United Kingdom','GB')"));
    support::execOrFail(
        db, QStringLiteral("INSERT INTO projections (xid,country_id,projection) VALUES "
                           "(1,1,'EOV'),(2,1,'HD72'),(13,2,'L2E'),(21,3,'British National Grid')"));
    support::execOrFail(db,
                        QStringLiteral("INSERT INTO clients (xid,client,shortname,clienttype_id,country_id) "
                                       "VALUES (1,'MOL','MOL',1,1),(2,'Total','TOT',1,2)"));
    support::execOrFail(db,
                        QStringLiteral("INSERT INTO projects (xid,project,projectnumber1,projectnumber2,"
                                       "country_id,client_id,projection_id) VALUES "
                                       "(1,'Pannon','2D',2019001,1,1,1),(2,'Bassin','3D',2020001,2,2,13)"));
}

// An application object on fresh settings and a scripted Ui, with a main database of the whole layout
// holding the reference rows, its caches loaded and the working directory in a temporary folder.
class ExportAppFixture : public support::AppFixture {
protected:
    void SetUp() override {
        support::AppFixture::SetUp();
        seedReferences(openMain());
        ASSERT_EQ(m_app->LoadLookupCaches(), 1);
        m_app->m_currentProjectionId = QStringLiteral("1");
    }

    // The .kml files of the working directory, sorted.
    QStringList kmlFiles() const {
        return QDir(m_dir.path()).entryList({QStringLiteral("*.kml")}, QDir::Files, QDir::Name);
    }
    QByteArray readFile(const QString& path) const {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

} // namespace exporttest
