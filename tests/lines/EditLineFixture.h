#pragma once

#include "LinesTestSupport.h"
#include "app/zelmorApp.h"
#include "support/AppFixture.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace linestest {

// An application object with the edit right and a main database on the library of the test's parameter:
// Hungary (EOV 1, HD72 2), Austria (GK 3, and an EOV 4 of its own), Slovakia without projections and
// Croatia with one; processors, processing types, the 2D project Pannon, and three lines: L1 in Pannon with
// figures and three CDP points, L2 of Austria on its EOV, L3 of Hungary on Austria's GK.
class EditLineTest : public support::AppFixtureOn<::testing::TestWithParam<const char*>> {
protected:
    void SetUp() override {
        support::AppFixtureOn<::testing::TestWithParam<const char*>>::SetUp();
        m_app->m_mayEdit = 1;
        openMain(QString::fromLatin1(GetParam()));
        ASSERT_TRUE(db().IsOpen());
        exec(QStringLiteral("INSERT INTO countries (xid,country,country_code) VALUES (1,'Hungary','HU'),"
                            "(2,'Austria','AT'),(3,'Slovakia','SK'),(4,'Croatia','HR')"));
        exec(QStringLiteral("INSERT INTO projections (xid,country_id,projection) VALUES (1,1,'EOV'),"
                            "(2,1,'HD72'),(3,2,'GK'),(4,2,'EOV'),(5,4,'HTRS')"));
        exec(QStringLiteral("INSERT INTO clients (xid,client,shortname,clienttype_id,country_id) VALUES "
                            "(1,'MOL','MOL',1,1),(2,'Other','OT',1,2)"));
        exec(QStringLiteral(
            "INSERT INTO processors (xid,processor,initials) VALUES (1,'Geo','G'),(2,'Seis','S')"));
        exec(QStringLiteral(
            "INSERT INTO processingtypes (xid,processingtype) VALUES (1,'stack'),(2,'migration')"));
        exec(QStringLiteral("INSERT INTO contractors (xid,contractor) VALUES (1,'Crew')"));
        exec(QStringLiteral(
            "INSERT INTO projects (xid,project,projectnumber1,projectnumber2,country_id) VALUES "
            "(1,'Pannon','2D',2019001,1),(2,'Alfold','2D',2020002,1)"));
        exec(QStringLiteral(
            "INSERT INTO lines (xid,line,year,project_id,processor_id,country_id,client_id,projection_id,"
            "numberofrecords,cdpgap,firstcdp,lastcdp,comment,processingtype_id,mingfp,maxgfp,gfpgap,"
            "stacked_segy,migrated_segy) VALUES "
            "(1,'L1',2019,1,1,1,1,1,120,12.5,101,1101,'first',1,100150,130000,25,'L1.segy',''),"
            "(2,'L2',2018,'',1,2,2,4,NULL,NULL,NULL,NULL,NULL,2,NULL,NULL,NULL,NULL,NULL),"
            "(3,'L3',2017,NULL,1,1,1,3,NULL,NULL,NULL,NULL,NULL,1,NULL,NULL,NULL,NULL,NULL)"));
        exec(QStringLiteral("INSERT INTO cdpcoords (line_id,cdpnumber,easting,northing) VALUES "
                            "(1,101,123,456),(1,102,2623,456),(1,103,5123,456)"));
        ASSERT_EQ(m_app->LoadLookupCaches(), 1);
    }

    CSqliteDB& db() { return *m_app->m_mainDb; }
    void exec(const QString& sql) { support::execOrFail(db(), sql); }
    QString query(const QString& sql) { return dump(db(), sql); }

    // The whole database as the sqlite3 shell writes it out.
    QString cliDump() {
        QProcess p;
        p.start(QStringLiteral("sqlite3"), {m_app->m_seismicDatabase, QStringLiteral(".dump")});
        if (!p.waitForStarted(10000) || !p.waitForFinished(30000)) {
            ADD_FAILURE() << "sqlite3 did not run";
            return QString();
        }
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        return QString::fromUtf8(p.readAllStandardOutput());
    }
};

} // namespace linestest
