#pragma once

#include "acquisition/TableSPS2D.h"
#include "app/EditorRequests.h"
#include "app/Windows.h"
#include "app/zelmorApp.h"
#include "controls/ListCtrlEx.h"
#include "controls/SelectOne.h"
#include "db/SqliteDB.h"
#include "db/SqliteDBRecordSet.h"
#include "db/Statement.h"
#include "platform/Progress.h"
#include "sps/SpsImporter.h"
#include "sps/SpsLayout.h"
#include "support/AppFixture.h"
#include "support/DbFixture.h"
#include "support/Printers.h"
#include "support/SqliteTool.h"

#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <tuple>

namespace acqtest {

inline constexpr const char* kCipher = "libsqlcipher.so.0";
inline constexpr const char* kPlain = "libsqlite3.so.0";

// What the sqlite3 tool answers to sql on path, as another program reads the file; "error: …" when it fails.
inline QString sqliteTool(const QString& path, const QString& sql) {
    return support::sqlite3Tool(path, sql);
}

// The program on the main database at mainPath, its SPS files separated beside it; 1 when it opened.
inline int openSeparated(CzelmorApp& app, const QString& mainPath) {
    app.m_separated = 1;
    app.m_seismicDatabase = mainPath;
    app.SetDatabasePaths();
    return app.OpenMainDatabase(mainPath, QString());
}

// The demo line's SPS files copied as "<stem>.R<suffix>", "<stem>.S<suffix>" and "<stem>.X<suffix>".
inline bool copyDemoLine(const QString& stem, const QString& suffix = QString()) {
    for (const char* ext : {"R", "S", "X"})
        if (!QFile::copy(QStringLiteral(ZELMOR_SOURCE_DIR "/demo/DEMO-01.") + QLatin1String(ext),
                         stem + QLatin1Char('.') + QLatin1String(ext) + suffix))
            return false;
    return true;
}

// The revision 2.1 SPS files "<stem>.R", ".S" and ".X" loaded by the SPS import engine as a swath of 3D
// project projectId; message takes the engine's message.
inline sps::CSpsImporter::Outcome importSwath(CzelmorApp& app, const QString& stem, const QString& projectId,
                                              QString& message) {
    sps::CSpsImporter importer(app);
    importer.m_dimension = QStringLiteral("3D");
    importer.m_aprojectId = projectId;
    importer.m_spsVersion = sps::SPS_VERSION_REV21;
    importer.m_receiverFile = stem + QStringLiteral(".R");
    importer.m_sourceFile = stem + QStringLiteral(".S");
    importer.m_relationFile = stem + QStringLiteral(".X");
    platform::NullProgress progress;
    const sps::CSpsImporter::Outcome outcome = importer.InsertFiles(progress);
    message = importer.m_message;
    return outcome;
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

// A view that loads every kind (or none) and records its reloads; the requests are its own.
struct RecordingView : app::View {
    explicit RecordingView(bool loads = true) : m_loads(loads) {}
    QWidget* widget() override { return nullptr; }
    app::DisplayRequests& requests() override { return m_requests; }
    bool ReloadDisplayedObjects() override {
        ++reloads;
        reloaded = m_requests.m_spsLinesToDisplay;
        m_requests.ClearRequests();
        return true;
    }
    void ListLineCrossings(const QString&) override {}
    bool canLoad(app::ObjectKind) const override { return m_loads; }
    bool DisplayElevations(std::int64_t alineId) override {
        profiles.push_back({false, alineId});
        return true;
    }
    bool DisplaySpread(std::int64_t alineId) override {
        profiles.push_back({true, alineId});
        return true;
    }

    bool m_loads;
    // (spread, alines rowid) of each profile shown.
    std::vector<std::pair<bool, std::int64_t>> profiles;
    app::DisplayRequests m_requests;
    std::vector<app::SpsLineRequest> reloaded;
    int reloads = 0;
};

// An application on a main database and the 2D SPS database(s) of the library of the test's parameter, in
// separated or united mode. Countries Hungary (1), France (2), Austria (3); projection systems EOV (1) and
// HD72 (2) of Hungary, L2 (3), L2E (4), L1 (5) and L3 (6) of France; contractors CGG (1) and Geo (2);
// instruments SN (1) and 408 (2). Acquired lines 1 "PL-1", 2 "PL-2", 3 "X-3" (in L2, with SPS points) and
// 4 "O'Neil"; processed lines P-1 and P-2 refer to line 1, P-3 to line 3.
class AcqAppTest : public support::AppFixtureOn<::testing::TestWithParam<std::tuple<const char*, bool>>> {
protected:
    AcqAppTest() : AppFixtureOn({.appAtSetUp = false, .windows = true}) {}

    void SetUp() override {
        AppFixtureOn::SetUp();
        const QString library = QString::fromLatin1(std::get<0>(GetParam()));
        makeApp(library);
        m_app->m_separated = separated() ? 1 : 0;
        m_app->m_mayEdit = 1;
        m_app->m_isRoot = 1;
        openMainFile(QStringLiteral("main.db"), library);
        if (!separated()) {
            ASSERT_EQ(
                m_app->OpenSps2DDatabase(m_dir.file(QStringLiteral("sps2D.db")), db::SpsOpening::Create), 1);
        }
        exec(QStringLiteral("INSERT INTO countries (xid,country,country_code) VALUES (1,'Hungary','HU'),"
                            "(2,'France','FR'),(3,'Austria','AT')"));
        exec(QStringLiteral("INSERT INTO projections (xid,country_id,projection) VALUES (1,1,'EOV'),"
                            "(2,1,'HD72'),(3,2,'L2'),(4,2,'L2E'),(5,2,'L1'),(6,2,'L3')"));
        exec(QStringLiteral("INSERT INTO contractors (xid,contractor) VALUES (1,'CGG'),(2,'Geo')"));
        exec(QStringLiteral("INSERT INTO instruments (xid,instrument) VALUES (1,'SN'),(2,'408')"));
        exec(QStringLiteral(
            "INSERT INTO alines (xid,line,country_id,instrument_id,contractor_id,projection_id,year,"
            "numberofrecords,tracesperrecord,gfpgap,numberofgfps,comment,mingfp,maxgfp,numberofsources,"
            "minsrp,"
            "maxsrp,gfplength,srplength) VALUES "
            "(1,'PL-1',1,1,1,1,1998,120,240,12.5,300,'first',10150,-250,121,10150,20000,3000,2990),"
            "(2,'PL-2',1,2,2,2,1997,NULL,NULL,12.49,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL),"
            "(3,'X-3',2,1,1,3,1998,10,20,25,30,'',100,200,5,100,200,100,100),"
            "(4,'O''Neil',3,1,2,1,2001,1,1,1,1,'',1,1,1,1,1,1,1)"));
        exec(
            QStringLiteral("INSERT INTO lines (xid,line,aline_id) VALUES (1,'P-1',1),(2,'P-2',1),(3,'P-3',3),"
                           "(4,'P-4','')"));
        ASSERT_EQ(m_app->LoadLookupCaches(), 1);
        seedSps();
    }

    bool separated() const { return std::get<1>(GetParam()); }
    CSqliteDB& db() { return *m_app->m_mainDb; }
    void exec(const QString& sql) { support::execOrFail(db(), sql); }
    QString query(const QString& sql) { return dump(db(), sql); }
    CSqliteDB& sps(const QString& alineId) {
        // A missing file is made by a full opening by its path: an import's switch makes none anew once the
        // main database counts lines of it, and the cases store their figures first.
        if (!m_app->TrySwitchSps2DDatabase(alineId).ok() && m_app->MakeSps2DPath(alineId.toInt()) == 0)
            m_app->OpenSps2DDatabase(m_app->m_sps2DPath, db::SpsOpening::Create);
        return *m_app->m_sps2DDb;
    }
    QString spsQuery(const QString& alineId, const QString& sql) { return dump(sps(alineId), sql); }

    void insertPoint(CSqliteDB& spsDb, const QString& table, std::int64_t id, std::int64_t point,
                     std::int64_t easting, std::int64_t northing) {
        support::insertRow(
            spsDb,
            QStringLiteral("INSERT INTO %1 VALUES (0,?,100,?,1,'G1',0,0,0,0,0,?,?,1234,1,1)").arg(table),
            {id, point, easting, northing});
    }
    // Line 3 has two receivers, one source, a relation and two header records; line 1 one of each.
    void seedSps() {
        CSqliteDB& s3 = sps(QStringLiteral("3"));
        insertPoint(s3, QStringLiteral("receivers"), 3, 10100, 60000000, 240000000);
        insertPoint(s3, QStringLiteral("receivers"), 3, 10200, 60002500, 240001000);
        insertPoint(s3, QStringLiteral("sources"), 3, 10150, 60001250, 240000500);
        support::execOrFail(s3, QStringLiteral("INSERT INTO relations (aproject_id,id) VALUES (0,3)"));
        support::execOrFail(
            s3, QStringLiteral("INSERT INTO headers VALUES (0,3,'H00 first'),(0,3,'H01 second')"));
        CSqliteDB& s1 = sps(QStringLiteral("1"));
        insertPoint(s1, QStringLiteral("receivers"), 1, 10100, 65000000, 52000000);
        insertPoint(s1, QStringLiteral("sources"), 1, 10100, 65000000, 52000000);
        support::execOrFail(s1, QStringLiteral("INSERT INTO relations (aproject_id,id) VALUES (0,1)"));
        support::execOrFail(s1, QStringLiteral("INSERT INTO headers VALUES (0,1,'H00 one')"));
    }

    std::unique_ptr<CTableSPS2D> openWindow() {
        auto window = std::make_unique<CTableSPS2D>(app());
        window->OnInitDialog();
        return window;
    }
    static QStringList column(const CTableSPS2D& w, int c) {
        QStringList cells;
        for (int r = 0; r < w.list()->GetItemCount(); ++r)
            cells.append(w.list()->GetCellText(r, c));
        return cells;
    }
    static int rowOf(const CTableSPS2D& w, const QString& rowid) {
        for (int r = 0; r < w.list()->GetItemCount(); ++r)
            if (w.list()->GetCellText(r, 0) == rowid) return r;
        return -1;
    }
    static void selectOnly(CTableSPS2D& w, std::initializer_list<const char*> rowids) {
        w.list()->clearSelection();
        for (const char* id : rowids)
            w.list()->SetItemSelected(rowOf(w, QString::fromLatin1(id)), true);
    }
    void pick(const char* table, const char* rowid, const char* value) {
        m_ui.onModal<CSelectOne>([=](CSelectOne& dlg) {
            EXPECT_EQ(dlg.m_table, QString::fromLatin1(table));
            dlg.m_rowid = QString::fromLatin1(rowid);
            dlg.m_value = QString::fromLatin1(value);
            return platform::IDOK;
        });
    }
};

#define INSTANTIATE_ACQ_ON_BOTH_LIBRARIES(Suite)                                                             \
    INSTANTIATE_TEST_SUITE_P(                                                                                \
        Libraries, Suite,                                                                                    \
        ::testing::Combine(::testing::Values(acqtest::kCipher, acqtest::kPlain), ::testing::Bool()),         \
        [](const ::testing::TestParamInfo<std::tuple<const char*, bool>>& info) {                            \
            return std::string(std::get<0>(info.param) == acqtest::kCipher ? "sqlcipher" : "sqlite3") +      \
                   (std::get<1>(info.param) ? "_separated" : "_united");                                     \
        })

} // namespace acqtest
