#pragma once

#include "app/zelmorApp.h"
#include "controls/ListCtrlEx.h"
#include "db/SqliteDB.h"
#include "db/SqliteDBRecordSet.h"
#include "platform/Profile.h"
#include "projects/EditProject2D.h"
#include "projects/ProjectEditors.h"
#include "projects/ProjectsListing.h"
#include "projects/TableProjects.h"
#include "support/AppFixture.h"
#include "support/Printers.h"
#include "support/ScopedEnv.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QTime>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace projectstest {

inline constexpr const char* kCipher = "libsqlcipher.so.0";
inline constexpr const char* kPlain = "libsqlite3.so.0";

#define INSTANTIATE_ON_BOTH_LIBRARIES(Suite)                                                                 \
    INSTANTIATE_TEST_SUITE_P(                                                                                \
        Libraries, Suite, ::testing::Values(projectstest::kCipher, projectstest::kPlain),                    \
        [](const ::testing::TestParamInfo<const char*>& info) {                                              \
            return std::string(info.param == projectstest::kCipher ? "sqlcipher" : "sqlite3");               \
        })

// Local midnight of a day in Unix seconds.
inline long long day(int y, int m, int d) {
    return QDateTime(QDate(y, m, d), QTime(0, 0)).toSecsSinceEpoch();
}

// The rows of a query, one a line, cells joined by '|'.
inline QString dump(CSqliteDB& db, const QString& sql) {
    CSqliteDBRecordSet set;
    if (set.Query(sql, db) != CSqliteDBRecordSet::SRS_OK) {
        ADD_FAILURE() << sql.toStdString() << ": " << set.m_errorText.toStdString();
        return QString();
    }
    QStringList rows;
    for (int r = 0; r < set.GetRowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < set.columnCount(); ++c)
            cells.append(set.cell(r, c).toString());
        rows.append(cells.join(QLatin1Char('|')));
    }
    return rows.join(QLatin1Char('\n'));
}

inline QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// An application object on fresh settings and a scripted Ui, local time in Budapest, with a main database
// on the library of the test's parameter holding reference rows and eleven projects: type codes "2", "2R",
// "2r", "2R1", "3", "X3", "V", "A" and empty; other processors in ppLink; 3D projects linked through
// link3Dpps and swathes to acquisition projects; set and unset dates; a report number with blanks around
// it; a name with an apostrophe.
class ProjectsTest : public support::AppFixtureOn<::testing::TestWithParam<const char*>> {
protected:
    void SetUp() override {
        support::AppFixtureOn<::testing::TestWithParam<const char*>>::SetUp();
        // Each test registers the project editors it needs.
        projects::ProjectEditors::reset();
        m_app->m_mayEdit = 1;
        m_app->m_isRoot = 1;
        m_app->m_processId = 4242;
        m_app->m_texteditor = QCoreApplication::applicationFilePath();
        openMain(QString::fromLatin1(GetParam()));
        ASSERT_TRUE(db().IsOpen());
        seed();
        ASSERT_EQ(m_app->LoadLookupCaches(), 1);
    }

    CSqliteDB& db() { return *m_app->m_mainDb; }
    void exec(const QString& sql) { support::execOrFail(db(), sql); }

    void seed() {
        exec(QStringLiteral("INSERT INTO countries (xid,country,country_code) VALUES (1,'Hungary','HU'),"
                            "(2,'Austria','AT')"));
        exec(QStringLiteral(
            "INSERT INTO projections (xid,country_id,projection) VALUES (1,1,'EOV'),(2,2,'GK')"));
        exec(QStringLiteral("INSERT INTO clients (xid,client,shortname,clienttype_id,country_id) VALUES "
                            "(1,'MOL','MOL',1,1),(2,'OMV','OMV',1,2)"));
        exec(QStringLiteral("INSERT INTO processors (xid,processor,initials) VALUES (1,'Geo','G'),"
                            "(2,'Kovács','K'),(3,'Nagy','N')"));
        exec(QStringLiteral(
            "INSERT INTO projecttypes (xid,projecttype) VALUES (1,'exploration'),(2,'survey')"));
        const QString insert = QStringLiteral(
            "INSERT INTO projects "
            "(xid,project,projectnumber1,projectnumber2,year,projecttype_id,reportnumber,"
            "country_id,client_id,processor_id,projection_id,startDate,planDate,endDate,comment,status) "
            "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
        auto project = [&](int xid, const char* name, const char* code, int number,
                           const db::SqlValue& report, int country, int client, int leader, long long start,
                           long long end, const char* comment) {
            support::insertRow(db(), insert,
                               {std::int64_t(xid), QString::fromUtf8(name), QString::fromUtf8(code),
                                std::int64_t(number), std::int64_t(2000 + xid), std::int64_t(1 + xid % 2),
                                report, std::int64_t(country), std::int64_t(client), std::int64_t(leader),
                                std::int64_t(country), std::int64_t(start), std::int64_t(0),
                                std::int64_t(end), QString::fromUtf8(comment), QString()});
        };
        project(1, "Pannon", "2", 101, QStringLiteral(" R-12 "), 1, 1, 1, day(2014, 3, 1), day(2014, 12, 31),
                "first");
        project(2, "Alföld", "2R", 102, std::int64_t(15), 1, 1, 2, day(2013, 5, 1), 0, "unfinished");
        project(3, "Zala", "3", 103, std::int64_t(7), 1, 2, 1, day(2015, 2, 1), day(2015, 9, 30), "");
        project(4, "Hajdú", "X3", 104, std::int64_t(8), 2, 2, 3, 0, day(2015, 1, 1), "new year");
        project(5, "VSP-1", "V", 105, std::int64_t(9), 2, 1, 2, day(2016, 1, 10), day(2016, 2, 10), "");
        project(6, "Misc", "A", 106, std::int64_t(10), 1, 1, 1, 0, 0, "");
        project(7, "Nameless", "", 107, std::int64_t(11), 1, 1, 1, day(2012, 1, 1), 0, "");
        project(8, "Regional small", "2r", 108, std::int64_t(12), 1, 1, 1, day(2015, 6, 1), 0, "");
        project(9, "Long code", "2R1", 109, std::int64_t(13), 1, 1, 1, day(2011, 6, 1), day(2011, 8, 1), "");
        project(10, "O'Brien survey", "2", 110, std::int64_t(14), 2, 2, 1, day(2016, 6, 1), day(2017, 1, 2),
                "");
        project(11, "Somogy 3D", "3", 111, std::int64_t(16), 1, 1, 1, day(2014, 1, 1), day(2015, 12, 31), "");
        exec(QStringLiteral("INSERT INTO ppLink (project_id,projectnumber,processor_id) VALUES "
                            "(1,'101',2),(1,'101',1),(1,'101',3),(3,'103',2),(4,'104',3)"));
        exec(QStringLiteral("INSERT INTO aprojects3D (xid,project) VALUES (5,'Acq A'),(7,'Acq B')"));
        exec(QStringLiteral(
            "INSERT INTO swathes (xid,aproject_id,swath) VALUES (1,5,'S1'),(2,7,'S2'),(3,5,'S3')"));
        exec(QStringLiteral("INSERT INTO link3Dpps (project_id,swath_id) VALUES (3,1),(3,2),(3,3),(4,2)"));
        exec(QStringLiteral("INSERT INTO grids3d (project_id,teruletnev,nkm,numberofrecords,tracesperrecord,"
                            "numberofbins) VALUES (3,'Zala',120,5000,2400,90000)"));
        exec(QStringLiteral(
            "INSERT INTO lines "
            "(line,project_id,numberofrecords,cdpgap,firstcdp,lastcdp,mingfp,maxgfp,gfpgap) "
            "VALUES ('P-1',1,400,12.5,1,2001,100,10100,25),('P-2',1,100,NULL,NULL,NULL,NULL,NULL,NULL),"
            "('A-1',2,50,25,10,110,1000,3000,50)"));
    }

    // A window opened as the "Projects" command opens it.
    std::unique_ptr<CTableProjects> openWindow() {
        auto window = std::make_unique<CTableProjects>(app());
        window->OnInitDialog();
        return window;
    }

    // The 2D project editor opened on a project, as the projects window's Update opens it.
    std::unique_ptr<CEditProject2D> openEditor2D(const QString& projectId) {
        auto dlg = std::make_unique<CEditProject2D>(app());
        dlg->m_projectId = projectId;
        dlg->OnInitDialog();
        return dlg;
    }

    // The display row of a line in the 2D editor's list, -1 when it is not listed.
    static int rowOf(const CEditProject2D& dlg, const QString& rowid) {
        for (int r = 0; r < dlg.list()->GetItemCount(); ++r)
            if (dlg.list()->GetCellText(r, CEditProject2D::LC_ROWID) == rowid) return r;
        return -1;
    }

    // Selects exactly the listed lines of the 2D editor with these rowids.
    static void select(CEditProject2D& dlg, const QStringList& rowids) {
        dlg.list()->clearSelection();
        for (const QString& rowid : rowids) {
            const int row = rowOf(dlg, rowid);
            if (row >= 0) dlg.list()->SetItemSelected(row, true);
        }
    }

    // The cells of a column in display order.
    static QStringList column(const CTableWindow& window, int column) {
        QStringList cells;
        for (int r = 0; r < window.list()->GetItemCount(); ++r)
            cells.append(window.list()->GetCellText(r, column));
        return cells;
    }

    // The cells of the listed row of a project.
    static QStringList rowOf(const CTableWindow& window, const QString& rowid) {
        for (int r = 0; r < window.list()->GetItemCount(); ++r) {
            if (window.list()->GetCellText(r, projects::PC_ROWID) != rowid) continue;
            QStringList cells;
            for (int c = 0; c < projects::PC_COUNT; ++c)
                cells.append(window.list()->GetCellText(r, c));
            return cells;
        }
        return {};
    }

    static int displayRow(const CTableWindow& window, const QString& rowid) {
        for (int r = 0; r < window.list()->GetItemCount(); ++r)
            if (window.list()->GetCellText(r, projects::PC_ROWID) == rowid) return r;
        return -1;
    }

    static QString setting(const char* key) {
        return platform::Profile::settingString(QString::fromLatin1(key));
    }

    // The local time of these tests: Budapest, where a date is stored as local midnight.
    support::ScopedEnv m_zone{"TZ", "Europe/Budapest"};
};

} // namespace projectstest
