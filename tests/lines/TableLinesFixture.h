#pragma once

#include "LinesTestSupport.h"
#include "app/zelmorApp.h"
#include "controls/ListCtrlEx.h"
#include "lines/LinesFilter.h"
#include "lines/LinesListing.h"
#include "lines/TableLines.h"
#include "platform/Profile.h"
#include "support/AppFixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace linestest {

// An application object on fresh settings and a scripted Ui, with a main database on the library of the
// test's parameter holding reference rows and ten processed lines: project ids stored as integer, empty
// text, NULL, a missing project and a non-numeric text; an acquired-line link and a missing one; a name
// with an apostrophe.
class TableLinesTest : public support::AppFixtureOn<::testing::TestWithParam<const char*>> {
protected:
    void SetUp() override {
        support::AppFixtureOn<::testing::TestWithParam<const char*>>::SetUp();
        m_app->m_mayEdit = 1;
        m_app->m_isRoot = 1;
        openMain(QString::fromLatin1(GetParam()));
        ASSERT_TRUE(db().IsOpen());
        seed();
        ASSERT_EQ(m_app->LoadLookupCaches(), 1);
    }

    CSqliteDB& db() { return *m_app->m_mainDb; }

    void exec(const QString& sql) { support::execOrFail(db(), sql); }
    // The statement run by another program on the main database file (its own connection).
    void execElsewhere(const QString& sql) {
        CSqliteDB other(QString::fromLatin1(GetParam()));
        other.m_countsOwnCommits = false; // another program: its commits are not this program's own
        ASSERT_EQ(other.Open(m_app->m_seismicDatabase, QString()), 0);
        support::execOrFail(other, sql);
        other.Close();
    }

    void seed() {
        exec(QStringLiteral("INSERT INTO countries (xid,country,country_code) VALUES (1,'Hungary','HU'),"
                            "(2,'Austria','AT')"));
        exec(QStringLiteral(
            "INSERT INTO projections (xid,country_id,projection) VALUES (1,1,'EOV'),(2,2,'GK')"));
        exec(QStringLiteral("INSERT INTO clients (xid,client,shortname,clienttype_id,country_id) VALUES "
                            "(1,'MOL','MOL',1,1),(2,'Other','OT',1,2)"));
        exec(QStringLiteral("INSERT INTO processors (xid,processor,initials) VALUES (1,'Geo','G')"));
        exec(QStringLiteral(
            "INSERT INTO processingtypes (xid,processingtype) VALUES (1,'stack'),(2,'migration')"));
        exec(QStringLiteral("INSERT INTO projects (xid,project,projectnumber1,projectnumber2,endDate) VALUES "
                            "(1,'Pannon','2D',2019001,1577880000),(2,'Alföld','2D',2020002,0)"));
        exec(QStringLiteral("INSERT INTO alines (xid,line) VALUES (1,'A-100')"));
        const QString insert = QStringLiteral(
            "INSERT INTO lines (xid,line,aline_id,year,project_id,processor_id,country_id,client_id,"
            "projection_id,cdpcoords,numberofrecords,cdpgap,firstcdp,lastcdp,comment,processingtype_id,"
            "mingfp,"
            "maxgfp,gfpgap) VALUES ");
        exec(insert +
             QStringLiteral(
                 "(1,'L-01',1,2019,1,1,1,1,1,401,120,12.5,100,500,'first',1,1234567,2345678,25),"
                 "(2,'L-02',NULL,2018,'',NULL,2,2,2,0,NULL,NULL,NULL,NULL,NULL,2,-1999,NULL,NULL),"
                 "(3,'L-03',NULL,2018,NULL,1,1,1,1,0,10,25,1,11,'no project',1,100,200,50),"
                 "(4,'L-04',NULL,2017,99,1,1,1,1,0,NULL,NULL,NULL,NULL,'lost project',1,NULL,NULL,NULL),"
                 "(5,'L-05',NULL,2020,2,1,1,2,1,12,NULL,NULL,NULL,NULL,NULL,1,10000,34000,25),"
                 "(6,'L-06','',2020,'abc',1,2,1,2,0,NULL,NULL,NULL,NULL,NULL,2,NULL,NULL,NULL),"
                 "(7,'O''Brien-7',NULL,2016,1,1,1,1,1,3,NULL,NULL,NULL,NULL,NULL,1,NULL,NULL,NULL),"
                 "(8,'L-08',2,2016,1,1,1,2,1,0,NULL,NULL,NULL,NULL,NULL,1,NULL,NULL,NULL),"
                 "(9,'L-09',NULL,2015,2,1,2,1,2,0,NULL,NULL,NULL,NULL,NULL,1,NULL,NULL,NULL),"
                 "(10,'L-10',NULL,2015,1,1,1,1,1,7,NULL,NULL,NULL,NULL,'zeta',1,NULL,NULL,NULL)"));
    }

    // A window opened as the "Lines" command opens it.
    std::unique_ptr<CTableLines> openWindow() {
        auto window = std::make_unique<CTableLines>(app());
        window->OnInitDialog();
        return window;
    }

    // The cells of a column in display order.
    static QStringList column(const CTableLines& window, int column) {
        QStringList cells;
        for (int r = 0; r < window.list()->GetItemCount(); ++r)
            cells.append(window.list()->GetCellText(r, column));
        return cells;
    }

    // The cells of the listed row of a line.
    static QStringList rowOf(const CTableLines& window, const QString& rowid) {
        for (int r = 0; r < window.list()->GetItemCount(); ++r) {
            if (window.list()->GetCellText(r, lines::LC_ROWID) != rowid) continue;
            QStringList cells;
            for (int c = 0; c < lines::LC_COUNT; ++c)
                cells.append(window.list()->GetCellText(r, c));
            return cells;
        }
        return {};
    }

    // The display row of a line, or -1.
    static int displayRow(const CTableLines& window, const QString& rowid) {
        for (int r = 0; r < window.list()->GetItemCount(); ++r)
            if (window.list()->GetCellText(r, lines::LC_ROWID) == rowid) return r;
        return -1;
    }

    static lines::LinesFilter savedFilter() { return lines::LinesFilter::saved(); }

    static bool settingsHaveFilter() {
        return platform::Profile::contains(QString::fromLatin1(platform::Profile::kSettings),
                                           QStringLiteral("lines_condition_new"));
    }

    int lineCount() { return dump(db(), QStringLiteral("SELECT count() FROM lines")).toInt(); }
};

} // namespace linestest
