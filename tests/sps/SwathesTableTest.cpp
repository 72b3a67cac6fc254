// The swathes table window: its listing, the swath edit and delete, the statistics check and update
// against the SPS rows, the SPS file run, the walk through the selection and the map requests, on real
// files of both SQLite libraries in separated and united mode.
#include "SpsRowsSupport.h"
#include "SpsTestSupport.h"

#include "app/View.h"
#include "app/Windows.h"
#include "app/zelmorApp.h"
#include "controls/ColumnsList.h"
#include "controls/ListCtrlEx.h"
#include "db/SqliteDB.h"
#include "sps/EditSwath.h"
#include "sps/Envelope3D.h"
#include "sps/Registration.h"
#include "sps/SPSParam1.h"
#include "sps/ShowFiles.h"
#include "sps/SpsImporter.h"
#include "sps/SpsLayout.h"
#include "sps/TablePointRecords.h"
#include "sps/TableRelations.h"
#include "sps/TableSwathes.h"
#include "support/AppFixture.h"
#include "support/DbFixture.h"
#include "support/MenuBarCheck.h"
#include "support/Printers.h"
#include "support/ScriptedUi.h"
#include "support/TempDir.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>

#include <tuple>

using namespace sps;
using namespace spstest;
using platform::IDCANCEL;
using platform::IDNO;
using platform::IDOK;
using platform::IDYES;

namespace {

class RecordingView : public app::View {
public:
    QWidget* widget() override { return &m_widget; }
    app::DisplayRequests& requests() override { return m_requests; }
    bool ReloadDisplayedObjects() override {
        ++reloads;
        return true;
    }
    void ListLineCrossings(const QString&) override {}
    // Answers yes for swathes alone, and only while loadsSwathes is set. The display command of
    // the swathes window depends on this answer, so a case clears the flag before it opens a
    // window to see the command disabled.
    bool canLoad(app::ObjectKind kind) const override {
        return loadsSwathes && kind == app::ObjectKind::Swathes;
    }

    bool loadsSwathes = true;
    int reloads = 0;

private:
    QWidget m_widget;
    app::DisplayRequests m_requests;
};

// Each case runs once per parameter pair: the SQLite library to load and whether SPS rows lie in
// separate block files (true) or in one united file (false). A case that needs separate files
// skips itself in united mode.
class SwathesTable : public support::AppFixtureOn<::testing::TestWithParam<std::tuple<const char*, bool>>> {
protected:
    // The base class must not make the application in its own SetUp, because the library is known
    // only from the test parameter. SetUp below makes it with that library instead.
    SwathesTable() : AppFixtureOn({.appAtSetUp = false, .windows = true}) {}

    void SetUp() override {
        AppFixtureOn::SetUp();
        const QString library = QString::fromLatin1(std::get<0>(GetParam()));
        makeApp(library);
        // The mode is set before a database is opened, since file3D() and the opening of the SPS
        // file both follow it. Root and edit rights are granted here too, so a case that tests a
        // refusal has to take the right away itself.
        m_app->m_separated = separated() ? 1 : 0;
        m_app->m_isRoot = 1;
        m_app->m_mayEdit = 1;
        openMainFile(QStringLiteral("main.db"), library);
        // Projects 7 and 8 exist for every case, and both belong to the block file of projects 1
        // to 10. Cases use ids outside this pair, such as 99 or 11, when they need an unknown
        // project or another block.
        exec(QStringLiteral("INSERT INTO aprojects3D (xid,project) VALUES (7,'P7'),(8,'P8')"));
        // The united file is made at once, as one file serves every project. In separated mode
        // nothing is made here: a block file first appears when an import or sps3D() needs it,
        // which lets a case work with a file that does not exist.
        if (!separated()) {
            ASSERT_EQ(
                m_app->OpenSps3DDatabase(m_dir.file(QStringLiteral("sps3D.db")), db::SpsOpening::Create), 1);
        }
        m_view = std::make_unique<RecordingView>();
        app::Windows::setView(m_view.get());
    }
    void TearDown() override {
        // The view is taken out of app::Windows first, because m_view is destroyed only with the
        // fixture, after this call. Otherwise the registry would be left holding a pointer to a
        // destroyed view.
        app::Windows::setView(nullptr);
        AppFixtureOn::TearDown();
    }

    bool separated() const { return std::get<1>(GetParam()); }
    void exec(const QString& sql) { support::execOrFail(*m_app->m_mainDb, sql); }
    QString mainFile() const { return m_dir.file(QStringLiteral("main.db")); }
    QString file3D() const {
        return m_dir.file(separated() ? QStringLiteral("3DSPS_00001_00010.db") : QStringLiteral("sps3D.db"));
    }
    // Call this anew for each write rather than keeping the reference: it switches the application
    // to the project's SPS file first and then returns whatever connection m_sps3DDb holds. The
    // path is used only after MakeSps3DPath has returned 0.
    CSqliteDB& sps3D(const QString& project = QStringLiteral("7")) {
        // A missing file is made by a full opening by its path: an import's switch makes none anew once the
        // main database counts swaths of it, and the cases store their figures first.
        if (!m_app->TrySwitchSps3DDatabase(project).ok() && m_app->MakeSps3DPath(project.toInt()) == 0)
            m_app->OpenSps3DDatabase(m_app->m_sps3DPath, db::SpsOpening::Create);
        return *m_app->m_sps3DDb;
    }

    // Imports a swath of project 7 from three files named after it; its rowid.
    QString importSwath(const QString& name, const std::string& r, const std::string& s,
                        const std::string& x) {
        // Swath "01" becomes the files sw.R01, sw.S01 and sw.X01. The importer below is given the
        // same three paths, so the two places must build the names alike.
        for (const auto& [letter, bytes] : {std::pair{"R", r}, std::pair{"S", s}, std::pair{"X", x}})
            writeAll(m_dir.file(QStringLiteral("sw.%1%2").arg(QLatin1String(letter), name)),
                     QByteArray::fromStdString(bytes));
        CSpsImporter imp(*m_app);
        imp.m_dimension = QStringLiteral("3D");
        imp.m_aprojectId = QStringLiteral("7");
        imp.m_spsVersion = SPS_VERSION_REV21;
        imp.m_receiverFile = m_dir.file(QStringLiteral("sw.R") + name);
        imp.m_sourceFile = m_dir.file(QStringLiteral("sw.S") + name);
        imp.m_relationFile = m_dir.file(QStringLiteral("sw.X") + name);
        support::RecordingProgress progress;
        // A failed import is reported with the importer's own message but does not stop the case.
        // The returned id is then whatever the importer holds, so look at this failure first when
        // later checks of the same case fail too.
        EXPECT_EQ(imp.InsertFiles(progress), CSpsImporter::Outcome::Loaded) << imp.m_message.toStdString();
        return imp.m_id;
    }
    // A swath of three receivers 25 m apart on line 7.25 (one coded KL, one of index 2), two sources (one
    // KL) and one field record of channels 1-48 and 49-96.
    QString importedSwath(const QString& name) {
        // with() writes over a fixed column range of a ready record: column 47, nine wide, takes
        // the easting, and column 24, one wide, takes the point index. The columns belong to the
        // record format, so a text of another width would shift or spoil the neighbouring fields.
        const std::string r = "H00 swath\r\n" + with(point21('R', "7.25", "2001"), 47, 9, "650000.0") +
                              "\r\n" + with(point21('R', "7.25", "2002"), 47, 9, "650025.0") + "\r\n" +
                              with(with(point21('R', "7.25", "2003"), 47, 9, "650050.0"), 24, 1, "2") +
                              "\r\n" + point21('R', "7.25", "2004", "KL") + "\r\n";
        const std::string s =
            point21('S', "7.25", "2001", "E1") + "\r\n" + point21('S', "7.25", "2002", "KL") + "\r\n";
        const std::string x =
            rel21("1", "48", "1", "2001", "2048") + "\r\n" + rel21("49", "96", "1", "2049", "2096") + "\r\n";
        return importSwath(name, r, s, x);
    }

    std::unique_ptr<CTableSwathes> open() {
        // OnInitDialog is called directly, without running the window modally, and it is what
        // reads the list. Rows a case inserts before open() are therefore listed, and the window
        // can be driven step by step afterwards.
        auto w = std::make_unique<CTableSwathes>(*m_app);
        w->OnInitDialog();
        return w;
    }
    // Reads the cells from top to bottom as they stand in the list, so comparing a column checks
    // the sort order along with the values.
    static QStringList column(const CTableSwathes& w, int c) {
        QStringList out;
        for (int r = 0; r < w.list()->GetItemCount(); ++r)
            out << w.list()->GetCellText(r, c);
        return out;
    }
    // Finds the row by the swath's rowid, as a row number changes with sorting and deleting. It
    // gives -1 when the swath is not listed.
    static int rowOf(const CTableSwathes& w, const QString& rowid) {
        for (int r = 0; r < w.list()->GetItemCount(); ++r)
            if (w.list()->GetCellText(r, SW_ROWID) == rowid) return r;
        return -1;
    }
    static void selectOnly(CTableSwathes& w, std::initializer_list<int> rows) {
        // The old selection is cleared first because a freshly opened window can already have a
        // current row: the editor cases edit a swath without choosing one. Without this the
        // command under test could act on more rows than the case names.
        w.list()->clearSelection();
        for (const int r : rows)
            w.list()->SetItemSelected(r, true);
    }
    // Gives the six figures in the order records, sources, receivers, lines, traces, gap, joined
    // by "|". It reads the database file and not the window's list. A NULL figure prints as
    // nothing, so a swath with only its record count stored reads "5|||||".
    QString stored(const QString& rowid) const {
        return cli(mainFile(),
                   QStringLiteral("SELECT numberofffids,numberofsources,numberofreceivers,numberofrl,"
                                  "tracesperrecord,gfpgap FROM swathes WHERE rowid=%1")
                       .arg(rowid));
    }

    std::unique_ptr<RecordingView> m_view;
};

TEST_P(SwathesTable, ListsEverySwathWithItsProjectAndProcessingProjects) {
    {
        auto w = open();
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Swathes (0/0)"));
        EXPECT_EQ(w->list()->GetItemCount(), 0);
    }
    // Swath B belongs to project 99, which is not in aprojects3D. It must still be listed, with an
    // empty project name, so the listing may not drop swathes whose project is unknown.
    exec(QStringLiteral("INSERT INTO swathes (xid,aproject_id,swath,numberofffids,comment) VALUES "
                        "(1,7,'A',10,'first'),(2,99,'B',20,''),(3,8,'C',30,'it''s')"));
    // The pair (5,3) is stored twice and 5 comes before 2. The cell of swath 3 must read "2,5", so
    // the processing projects are listed once each and in rising order.
    exec(QStringLiteral("INSERT INTO link3Dpps VALUES (5,3),(2,3),(5,3),(4,1)"));
    auto w = open();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Swathes (3/3)"));
    EXPECT_EQ(w->list()->GetColumnCount(), SW_COUNT);
    EXPECT_EQ(w->objectName(), QStringLiteral("413"));
    EXPECT_EQ(w->menuBar()->objectName(), QStringLiteral("414"));
    // Sorted by the hidden project id: 7, 8, 99.
    EXPECT_EQ(column(*w, SW_ROWID), QStringList({"1", "3", "2"}));
    EXPECT_EQ(column(*w, SW_PROJECT), QStringList({"P7", "P8", ""}));
    EXPECT_EQ(column(*w, SW_PROC_ID), QStringList({"4", "2,5", ""}));
    EXPECT_EQ(column(*w, SW_COMMENT), QStringList({"first", "it's", ""}));
    EXPECT_EQ(column(*w, SW_CHECK), QStringList({"", "", ""}));
    EXPECT_EQ(w->sortColumn(), SW_APROJECT_ID);

    // A heading click sorts by that column and makes it the searched one.
    emit w->list()->horizontalHeader()->sectionClicked(SW_SWATH);
    EXPECT_EQ(w->sortColumn(), SW_SWATH);
    // Sorted by name the rows are A, B, C, so the hit has to be row 2. In the order before the
    // click C stood in row 1, so the search must follow both the new column and the new order.
    w->searchEdit()->setText(QStringLiteral("C"));
    EXPECT_EQ(w->list()->GetSelectedRows(), std::vector<int>{2});
}

TEST_P(SwathesTable, TheMenuBarIsShownWholeAboveTheControls) {
    auto w = open();
    // The window has to be shown before its layout is checked, because Qt gives the menu bar and
    // the controls their final places only then.
    w->show();
    support::ExpectMenuBarAboveControls(*w);
}

TEST_P(SwathesTable, TheEditorStoresNameAndComment) {
    exec(QStringLiteral("INSERT INTO swathes (xid,aproject_id,swath,comment) VALUES (1,7,'A','old')"));
    auto w = open();
    // The handler is registered before the command, since the editor runs modally inside
    // runCommand and has to be answered there. It returns d.result() after OnOK, so the window
    // receives the dialog's own outcome and not one chosen by the test.
    m_ui.onModal<CEditSwath>([](CEditSwath& d) {
        EXPECT_EQ(d.m_projectName, QStringLiteral("P7"));
        // The apostrophe checks that the name reaches the database as a value and does not end the
        // SQL text early. The same text must come back both from the file and in the list cell.
        d.swathEdit()->setText(QStringLiteral("it's"));
        d.commentEdit()->setText(QStringLiteral("new"));
        d.OnOK();
        return d.result();
    });
    EXPECT_TRUE(w->runCommand(CTableSwathes::ID_EDIT_SWATH));
    EXPECT_EQ(cli(mainFile(), QStringLiteral("SELECT swath,comment FROM swathes")),
              QStringLiteral("it's|new"));
    EXPECT_EQ(w->list()->GetCellText(0, SW_SWATH), QStringLiteral("it's"));
    EXPECT_EQ(w->list()->GetCellText(0, SW_COMMENT), QStringLiteral("new"));

    m_ui.onModal<CEditSwath>([](CEditSwath& d) {
        d.swathEdit()->setText(QStringLiteral("changed"));
        return int(IDCANCEL);
    });
    w->OnEditSwath();
    EXPECT_EQ(cli(mainFile(), QStringLiteral("SELECT swath FROM swathes")), QStringLiteral("it's"));

    m_ui.onModal<CEditSwath>([](CEditSwath& d) {
        d.swathEdit()->clear();
        d.OnOK();
        return d.result();
    });
    w->OnEditSwath();
    // An empty name must be stored as an empty text and not as NULL. Both would print as nothing,
    // so the query itself tells them apart and answers 1 only for the empty text.
    EXPECT_EQ(cli(mainFile(), QStringLiteral("SELECT swath IS NOT NULL AND swath = '' FROM swathes")),
              QStringLiteral("1"));
    EXPECT_EQ(w->list()->GetCellText(0, SW_SWATH), QString());
}

TEST_P(SwathesTable, AnUntouchedOkLeavesTheRowAsStored) {
    exec(QStringLiteral("INSERT INTO swathes (xid,aproject_id,swath,comment) VALUES (1,7,'A',NULL)"));
    auto w = open();
    // Another program renames the swath after the list was read: an untouched OK writes nothing over it.
    exec(QStringLiteral("UPDATE swathes SET swath='B' WHERE rowid=1"));
    m_ui.onModal<CEditSwath>([](CEditSwath& d) {
        d.OnOK();
        return d.result();
    });
    // Two things must survive the untouched OK: the name B written from outside, and the NULL
    // comment, which may not turn into an empty text just because the edit field was empty. The
    // list must then show B, so the row is read again after the dialog.
    EXPECT_TRUE(w->runCommand(CTableSwathes::ID_EDIT_SWATH));
    EXPECT_EQ(cli(mainFile(), QStringLiteral("SELECT swath, comment IS NULL FROM swathes")),
              QStringLiteral("B|1"));
    EXPECT_EQ(w->list()->GetCellText(0, SW_SWATH), QStringLiteral("B"));
    // A changed comment is written alone.
    m_ui.onModal<CEditSwath>([this](CEditSwath& d) {
        // The rename happens while the dialog is open and has already taken the name B. If OK
        // wrote both fields, B would go back over C; the expected "C|note" holds only when the
        // changed field alone is written.
        exec(QStringLiteral("UPDATE swathes SET swath='C' WHERE rowid=1"));
        d.commentEdit()->setText(QStringLiteral("note"));
        d.OnOK();
        return d.result();
    });
    EXPECT_TRUE(w->runCommand(CTableSwathes::ID_EDIT_SWATH));
    EXPECT_EQ(cli(mainFile(), QStringLiteral("SELECT swath, comment FROM swathes")),
              QStringLiteral("C|note"));
    EXPECT_EQ(w->list()->GetCellText(0, SW_SWATH), QStringLiteral("C"));
}

TEST_P(SwathesTable, DeletingTheNorthernSwathRenewsTheEnvelopeFromTheReceiversLeft) {
    // Swath 1 in the south (northing 100,000-105,000 m), swath 2 in the north (up to 111,000 m); the
    // stored envelope outlines both.
    exec(QStringLiteral("INSERT INTO swathes (xid,aproject_id,swath) VALUES (1,7,'South'),(2,7,'North')"));
    const auto receiver = [this](std::int64_t swath, std::int64_t line, std::int64_t point,
                                 std::int64_t easting, std::int64_t northing) {
        support::insertRow(
            sps3D(),
            QStringLiteral("INSERT INTO receivers (aproject_id,id,line_name,point_number,"
                           "point_index,point_code,easting,northing) VALUES (7,?,?,?,1,'G1',?,?)"),
            {swath, line, point, easting, northing});
    };
    receiver(1, 10, 100, 50000000, 10000000);
    receiver(1, 10, 200, 51000000, 10000000);
    receiver(1, 20, 100, 50000000, 10500000);
    receiver(1, 20, 200, 51000000, 10500000);
    receiver(2, 30, 100, 50000000, 11000000);
    receiver(2, 30, 200, 51000000, 11100000);
    ASSERT_TRUE(sps::BuildEnvelope(*m_app->m_mainDb, sps3D(), 7));
    const QString envelope =
        QStringLiteral("SELECT easting, northing FROM contoures3D WHERE project_id=7 ORDER BY rowid");
    ASSERT_EQ(cli(mainFile(), QStringLiteral("SELECT max(northing) FROM contoures3D")),
              QStringLiteral("11100000"));
    auto w = open();
    // Sorting by rowid makes row numbers predictable: row 0 is swath 1 and row 1 is swath 2. The
    // selection is made only after the click.
    emit w->list()->horizontalHeader()->sectionClicked(SW_ROWID);
    w->list()->clearSelection();
    w->list()->SetItemSelected(1, true);
    ASSERT_EQ(w->list()->GetCellText(1, SW_SWATH), QStringLiteral("North"));
    m_ui.expectMessage(QStringLiteral("Do you really want to delete swath P7-North?"), IDYES);
    EXPECT_TRUE(w->runCommand(CTableSwathes::ID_EDIT_DELETE));
    // What is left is the rectangle of the southern receivers, easting 500,000 to 510,000 m and
    // northing 100,000 to 105,000 m. Its first corner is repeated at the end to close the outline,
    // which gives five rows for four corners.
    EXPECT_EQ(cli(mainFile(), envelope),
              QStringLiteral("50000000|10000000\n50000000|10500000\n51000000|10500000\n51000000|10000000\n"
                             "50000000|10000000"));

    // The last swath deleted leaves no receiver: the envelope goes, and the box says so.
    w->list()->clearSelection();
    w->list()->SetItemSelected(0, true);
    m_ui.expectMessage(QStringLiteral("Do you really want to delete swath P7-South?"), IDYES);
    m_ui.expectMessage(QStringLiteral("its envelope is deleted"));
    EXPECT_TRUE(w->runCommand(CTableSwathes::ID_EDIT_DELETE));
    EXPECT_EQ(cli(mainFile(), QStringLiteral("SELECT count(*) FROM contoures3D")), QStringLiteral("0"));
}

TEST_P(SwathesTable, ADeleteOverAMissingSpsFileIsRefusedAndKeepsTheSwathAndTheEnvelope) {
    if (!separated()) GTEST_SKIP() << "only separated SPS files can be missing one by one";
    exec(QStringLiteral("INSERT INTO swathes (xid,aproject_id,swath) VALUES (1,7,'South'),(2,7,'North')"));
    for (const auto& [swath, line, point, easting, northing] :
         {std::tuple<int, int, int, int, int>{1, 10, 100, 50000000, 10000000},
          {1, 10, 200, 51000000, 10000000},
          {1, 20, 100, 50000000, 10500000},
          {1, 20, 200, 51000000, 10500000},
          {2, 30, 100, 50000000, 11000000},
          {2, 30, 200, 51000000, 11100000}})
        support::insertRow(
            sps3D(),
            QStringLiteral("INSERT INTO receivers (aproject_id,id,line_name,point_number,"
                           "point_index,point_code,easting,northing) VALUES (7,?,?,?,1,'G1',?,?)"),
            {std::int64_t(swath), std::int64_t(line), std::int64_t(point), std::int64_t(easting),
             std::int64_t(northing)});
    ASSERT_TRUE(sps::BuildEnvelope(*m_app->m_mainDb, sps3D(), 7));
    const QString envelope =
        QStringLiteral("SELECT easting, northing FROM contoures3D WHERE project_id=7 ORDER BY rowid");
    const QString before = cli(mainFile(), envelope);
    // All six receivers lie on the outline and the first one is repeated to close it. That makes
    // seven rows and so six line breaks between them.
    ASSERT_EQ(before.count(QLatin1Char('\n')), 6) << before.toStdString();
    // The main database is used without its SPS folder: the block file is not where it belongs.
    const QString blockFile = file3D();
    // The file is renamed and not deleted, so the case can put it back at the end and prove that
    // its rows were never touched.
    ASSERT_TRUE(QFile::rename(blockFile, blockFile + QStringLiteral(".away")));
    auto w = open();
    emit w->list()->horizontalHeader()->sectionClicked(SW_ROWID);
    selectOnly(*w, {1});
    ASSERT_EQ(w->list()->GetCellText(1, SW_SWATH), QStringLiteral("North"));
    m_ui.expectMessage(
        QStringLiteral("P7-North: SPS file missing (3DSPS_00001_00010.db)\nNothing is deleted."));
    EXPECT_TRUE(w->runCommand(CTableSwathes::ID_EDIT_DELETE));
    // The refused delete may not leave a new, empty block file in the place of the missing one.
    // Such a file would hide the loss from the next command and stand in the way when the real
    // file is brought back.
    EXPECT_FALSE(QFile::exists(blockFile));
    EXPECT_EQ(cli(mainFile(), envelope), before);
    EXPECT_EQ(cli(mainFile(), QStringLiteral("SELECT swath FROM swathes ORDER BY rowid")),
              QStringLiteral("South\nNorth"));
    EXPECT_EQ(w->list()->GetItemCount(), 2);
    // The file back in its place holds both swathes' receivers still.
    ASSERT_TRUE(QFile::rename(blockFile + QStringLiteral(".away"), blockFile));
    EXPECT_EQ(cli(blockFile, QStringLiteral("SELECT id, count(*) FROM receivers GROUP BY id")),
              QStringLiteral("1|4\n2|2"));
}

TEST_P(SwathesTable, DeletingASwathTakesItsSpsRowsAndLinks) {
    const QString first = importedSwath(QStringLiteral("01"));
    const QString second = importedSwath(QStringLiteral("02"));
    exec(QStringLiteral("INSERT INTO link3Dpps VALUES (4,%1),(4,%2)").arg(first, second));
    auto w = open();
    ASSERT_EQ(w->list()->GetItemCount(), 2);

    // Without a selection, without the root right, and with No nothing goes.
    w->list()->clearSelection();
    m_ui.expectMessage(QStringLiteral("No swath is selected!"));
    EXPECT_TRUE(w->runCommand(CTableSwathes::ID_EDIT_DELETE));
    // The row is looked up by rowid, as both swathes belong to project 7 and the sort by project
    // does not fix their order. The three attempts up to the count of 2 below are stopped by the
    // empty selection, the missing root right and the answer No.
    selectOnly(*w, {rowOf(*w, second)});
    m_app->m_isRoot = 0;
    m_ui.expectMessage(
        QStringLiteral("It is not adviced to delete SPS files. it can be deleted only by root.\n"
                       "If it is wrong, you can replace it with the corrected SPS files."));
    w->OnDelete();
    m_app->m_isRoot = 1;
    m_ui.expectMessage(QStringLiteral("Do you really want to delete swath P7-02?"), IDNO);
    w->OnDelete();
    EXPECT_EQ(w->list()->GetItemCount(), 2);

    m_ui.expectMessage(QStringLiteral("Do you really want to delete swath P7-02?"), IDYES);
    w->OnDelete();
    EXPECT_EQ(column(*w, SW_ROWID), QStringList{first});
    EXPECT_EQ(cli(mainFile(), QStringLiteral("SELECT swath_id FROM link3Dpps")), first);
    // The delete has to clear all four SPS tables of the swath, not just its points. The check
    // below that the first swath still has receivers guards against the opposite error, a delete
    // by project instead of by swath.
    for (const char* table : {"receivers", "sources", "relations", "headers"})
        EXPECT_EQ(
            cli(file3D(),
                QStringLiteral("SELECT count(*) FROM %1 WHERE id=%2").arg(QLatin1String(table), second)),
            QStringLiteral("0"))
            << table;
    EXPECT_NE(cli(file3D(), QStringLiteral("SELECT count(*) FROM receivers WHERE id=%1").arg(first)),
              QStringLiteral("0"));

    // A later swath may get the same rowid; it counts only its own rows.
    const std::string r = point21('R', "8.00", "3001") + "\r\n";
    const QString third = importSwath(QStringLiteral("03"), r, point21('S', "8.00", "3001") + "\r\n",
                                      rel21("1", "1", "1", "3001", "3001") + "\r\n");
    // SQLite gives a new row the highest rowid plus one unless the table forbids reuse, so
    // deleting the last swath frees its number. SPS rows left under that id would be counted for
    // the new swath.
    EXPECT_EQ(third, second);
    // One record, one source, one receiver and one line; channels 1 to 1 make one trace. A single
    // receiver has no neighbour to measure to, so the gap is 0.
    EXPECT_EQ(stored(third), QStringLiteral("1|1|1|1|1|0"));

    // A main delete that fails keeps the swath listed.
    exec(QStringLiteral(
        "CREATE TRIGGER keep BEFORE DELETE ON swathes BEGIN SELECT RAISE(ABORT, 'kept'); END"));
    auto again = open();
    selectOnly(*again, {0});
    m_ui.expectMessage(QStringLiteral("Do you really want to delete swath"), IDYES);
    // The trigger's own text has to reach the user in a message box. The row may leave the list
    // only once the main database has really dropped the swath, so both counts stay at 2.
    m_ui.expectMessage(QStringLiteral("kept"));
    again->OnDelete();
    EXPECT_EQ(again->list()->GetItemCount(), 2);
    EXPECT_EQ(cli(mainFile(), QStringLiteral("SELECT count(*) FROM swathes")), QStringLiteral("2"));
}

TEST_P(SwathesTable, AnImportedSwathChecksWithoutANote) {
    const QString id = importedSwath(QStringLiteral("01"));
    // The import's rules: receivers of index 1 not KL, every source, traces by the run of one record.
    EXPECT_EQ(stored(id), QStringLiteral("1|2|2|1|96|25"));
    auto w = open();
    selectOnly(*w, {0});
    m_ui.expectMessage(QStringLiteral("All swath naturalia are correct!"));
    EXPECT_TRUE(w->runCommand(CTableSwathes::ID_CHECK_NATURALIA));
    EXPECT_EQ(w->list()->GetCellText(0, SW_CHECK), QString());
    EXPECT_EQ(m_ui.progresses().back()->titles(), QStringList{"Chacking swath naturalia"});
}

// One swath for the recount: the figures put into the main database, a function that writes its
// SPS rows, the note the check must show and the figures the update must store. The cases share
// one project and differ by swath id, so each rows function may write only under the id it is
// given.
struct NoteCase {
    const char* name;
    // Stored figures: records, sources, receivers, lines, traces, gap.
    const char* stored;
    std::function<void(CSqliteDB&, std::int64_t id)> rows;
    // Empty when stored and counted figures agree. Missing receivers replace the list of
    // differences: the last case stores 9 records against 1 counted, yet its note speaks of the
    // receivers only.
    const char* note;
    // The recount as the update stores it.
    const char* updated;
};

std::vector<NoteCase> noteCases() {
    // Every receiver lies at northing 0, so the distance between two of them is simply the
    // difference of their eastings, in hundredths of a metre.
    const auto receiver = [](CSqliteDB& db, std::int64_t id, std::int64_t line, std::int64_t east,
                             std::int64_t index = 1, const char* code = "G1") {
        Point p;
        p.line = line;
        p.easting = east;
        p.northing = std::int64_t(0);
        p.index = index;
        p.code = QString::fromLatin1(code);
        insertPoint(db, QStringLiteral("receivers"), 7, id, p);
    };
    // The second number is the run of receiver points the relation row covers. Runs of rows with
    // the same record number are added up to the traces per record.
    const auto relation = [](CSqliteDB& db, std::int64_t id, std::int64_t record, std::int64_t rpoints) {
        Relation r;
        r.record = record;
        r.rpoints = rpoints;
        insertRelation(db, 7, id, r);
    };
    return {
        {"RunSumsGiveTracesPerRecord", "1|0|2|1|96|3",
         [=](CSqliteDB& db, std::int64_t id) {
             // Both rows carry record 5, so they count as one record with 48 + 48 = 96 traces.
             // Eastings 199 and 401 lie 2.02 m apart and the expected gap is 3; rounding that
             // distance to the nearest metre would give 2.
             relation(db, id, 5, 48);
             relation(db, id, 5, 48);
             receiver(db, id, 100, 199);
             receiver(db, id, 100, 401);
         },
         "", "1|0|2|1|96|3"},
        {"IndexTwoAndKlReceiversStayOut", "1|2|2|1|48|3",
         [=](CSqliteDB& db, std::int64_t id) {
             relation(db, id, 5, 48);
             receiver(db, id, 100, 199);
             receiver(db, id, 100, 401);
             receiver(db, id, 100, 90000, 2);
             receiver(db, id, 200, 90000, 1, "KL");
             Point kl;
             kl.code = QStringLiteral("KL");
             insertPoint(db, QStringLiteral("sources"), 7, id, kl);
             insertPoint(db, QStringLiteral("sources"), 7, id, Point{});
         },
         "", "1|2|2|1|48|3"},
        {"OneReceiverPerLineHasNoGap", "1|0|2|2|48|0",
         [=](CSqliteDB& db, std::int64_t id) {
             relation(db, id, 5, 48);
             receiver(db, id, 100, 10000);
             receiver(db, id, 200, 90000);
         },
         "", "1|0|2|2|48|0"},
        {"EditedValuesAreNoted", "3|4|5|6|7|8",
         [=](CSqliteDB& db, std::int64_t id) {
             // The stored figures 3 to 8 are all different and all wrong, so a figure compared
             // with the wrong count would show in the note. The note names them in its own order:
             // records, traces, receivers, sources, gap, lines.
             relation(db, id, 5, 48);
             receiver(db, id, 100, 199);
             receiver(db, id, 100, 401);
         },
         "#rec:3!=1 trcnt:7!=48 #rp: 5!=2 #sp: 4!=0 gfpgap:8!=3 #rl:6!=1 ", "1|0|2|1|48|3"},
        {"NoRelationRecords", "0|0|1|1|0|0",
         [=](CSqliteDB& db, std::int64_t id) { receiver(db, id, 100, 100); }, "No relation records",
         "0|0|1|1|0|0"},
        {"NoReceiverRecordsReplaceTheNote", "9|0|0|0|48|0",
         [=](CSqliteDB& db, std::int64_t id) { relation(db, id, 5, 48); }, " no receiver records",
         "1|0|0|0|48|0"},
    };
}

TEST_P(SwathesTable, TheRecountNotesEveryDifferenceAndTheUpdateStoresIt) {
    const std::vector<NoteCase> cases = noteCases();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // The figures are split at "|" and joined again with commas, which turns "1|0|2|1|96|3"
        // into the last six values of the INSERT. The case's position plus one serves as the rowid
        // in the main database and as the swath id of its SPS rows.
        const QStringList v = QString::fromLatin1(cases[i].stored).split(QLatin1Char('|'));
        exec(QStringLiteral("INSERT INTO swathes (xid,aproject_id,swath,numberofffids,numberofsources,"
                            "numberofreceivers,numberofrl,tracesperrecord,gfpgap) VALUES (%1,7,'%2',%3)")
                 .arg(i + 1)
                 .arg(QString::fromLatin1(cases[i].name), v.join(QLatin1Char(','))));
        cases[i].rows(sps3D(), std::int64_t(i + 1));
    }
    auto w = open();
    // Sorted by rowid, the list's order is the cases' order.
    emit w->list()->horizontalHeader()->sectionClicked(SW_ROWID);
    std::vector<int> all;
    for (std::size_t i = 0; i < cases.size(); ++i)
        all.push_back(int(i));
    w->list()->selectAll();
    w->OnCheckSelected();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(w->list()->GetCellText(int(i), SW_CHECK), QString::fromLatin1(cases[i].note))
            << cases[i].name;
        // A check only compares: whatever it notes, the figures in the main database must stay as
        // they were. Only the update below may replace them.
        EXPECT_EQ(stored(QString::number(i + 1)), QString::fromLatin1(cases[i].stored)) << cases[i].name;
    }
    m_ui.expectMessage(QStringLiteral("Update is completed"));
    EXPECT_TRUE(w->runCommand(CTableSwathes::ID_UPDATE_ALL));
    EXPECT_EQ(m_ui.progresses().back()->titles(), QStringList{"Updateing swath naturalia"});
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const QString expected = QString::fromLatin1(cases[i].updated);
        EXPECT_EQ(stored(QString::number(i + 1)), expected) << cases[i].name;
        const QStringList v = expected.split(QLatin1Char('|'));
        const int row = int(i);
        // The list must show the new figures without being opened again, so the cells are compared
        // with the same expected values as the database.
        EXPECT_EQ(
            QStringList({w->list()->GetCellText(row, SW_FFIDS), w->list()->GetCellText(row, SW_SOURCES),
                         w->list()->GetCellText(row, SW_RECEIVERS), w->list()->GetCellText(row, SW_LINES),
                         w->list()->GetCellText(row, SW_TRACES), w->list()->GetCellText(row, SW_GAP)}),
            v)
            << cases[i].name;
    }
}

TEST_P(SwathesTable, ARecountOverAMissingSpsFileKeepsTheStoredFiguresAndNamesTheFile) {
    if (!separated()) GTEST_SKIP() << "only separated SPS files can be missing one by one";
    // Project 11's block file is not there; project 7's is.
    exec(QStringLiteral("INSERT INTO aprojects3D (xid,project) VALUES (11,'P11')"));
    exec(QStringLiteral("INSERT INTO swathes (xid,aproject_id,swath,numberofffids,numberofsources,"
                        "numberofreceivers,numberofrl,tracesperrecord,gfpgap) VALUES (1,7,'A',9,9,9,9,9,9),"
                        "(2,11,'B',50,50,200,4,200,25)"));
    Relation r;
    // This one relation row makes the block file of projects 1 to 10 exist and gives swath 1
    // something to count. Project 11 falls into the block of 11 to 20, for which no file is made.
    insertRelation(sps3D(), 7, 1, r);
    const QString missingFile = m_dir.file(QStringLiteral("3DSPS_00011_00020.db"));
    ASSERT_FALSE(QFile::exists(missingFile));
    auto w = open();
    const QString named = QStringLiteral("P11-B: SPS file missing (3DSPS_00011_00020.db)");
    m_ui.expectMessage(QStringLiteral("Not updated, left as they were:\n") + named);
    EXPECT_TRUE(w->runCommand(CTableSwathes::ID_UPDATE_ALL));
    // Swath 2 keeps its figures, because a missing file says nothing about its rows; a recount
    // taken as empty would have replaced them with zeros. Swath 1 is updated all the same, so one
    // missing file does not hold up the others.
    EXPECT_EQ(stored(QStringLiteral("2")), QStringLiteral("50|50|200|4|200|25"));
    EXPECT_NE(stored(QStringLiteral("1")), QStringLiteral("9|9|9|9|9|9"));
    EXPECT_FALSE(QFile::exists(missingFile));
    // The check of the swath reads no rows either.
    w->list()->selectAll();
    m_ui.expectMessage(QStringLiteral("Not checked:\n") + named);
    w->OnCheckSelected();
    EXPECT_FALSE(QFile::exists(missingFile));
}

TEST_P(SwathesTable, ACancelOrAFailureKeepsTheSwathesDoneBeforeIt) {
    for (int i = 1; i <= 3; ++i) {
        // The one number fills both places marked %1, giving swathes S1 to S3. Each stores 5
        // records but has a single relation row and a single receiver, so every one of them has
        // something to note and to update.
        exec(QStringLiteral("INSERT INTO swathes (xid,aproject_id,swath,numberofffids) VALUES (%1,7,'S%1',5)")
                 .arg(i));
        Relation r;
        insertRelation(sps3D(), 7, i, r);
        Point p;
        insertPoint(sps3D(), QStringLiteral("receivers"), 7, i, p);
    }
    auto w = open();
    emit w->list()->horizontalHeader()->sectionClicked(SW_ROWID);
    w->list()->selectAll();
    m_ui.cancelProgressAtStep(1);
    m_ui.expectMessage(QStringLiteral("Checking is cancelled after 1 of 3 swathes"));
    w->OnCheckSelected();
    // Only the record count is stored; the other figures are NULL and read as 0. That is why
    // receivers, lines and traces are noted as differing from 0, while sources and gap, counted as
    // 0, are not mentioned. The two swathes after the cancel have no note.
    EXPECT_EQ(column(*w, SW_CHECK), QStringList({"#rec:5!=1 trcnt:0!=240 #rp: 0!=1 #rl:0!=1 ", "", ""}));

    // The second update fails: the first stays written, the third is not reached.
    exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON swathes WHEN old.rowid = 2 "
                        "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    m_ui.expectMessage(QStringLiteral("refused"));
    w->OnUpdateAll();
    // The first swath's figures survive the refusal of the second, so the updates may not share
    // one transaction that is rolled back as a whole. The third row still shows 5 in the list as
    // well, since the run stopped before it.
    EXPECT_EQ(stored(QStringLiteral("1")), QStringLiteral("1|0|1|1|240|0"));
    EXPECT_EQ(stored(QStringLiteral("2")), QStringLiteral("5|||||"));
    EXPECT_EQ(stored(QStringLiteral("3")), QStringLiteral("5|||||"));
    EXPECT_EQ(w->list()->GetCellText(2, SW_FFIDS), QStringLiteral("5"));

    // "All swathes" cancelled after the first: the box says the Cancel and how many were updated.
    exec(QStringLiteral("DROP TRIGGER refuse"));
    exec(QStringLiteral("UPDATE swathes SET numberofffids=5, numberofreceivers=NULL, numberofsources=NULL, "
                        "numberofrl=NULL, tracesperrecord=NULL, gfpgap=NULL"));
    // The window lists that write of the program's own connection first, so the Cancel meets the update.
    EXPECT_TRUE(w->TakeUpOwnWrites());
    m_ui.cancelProgressAtStep(1);
    m_ui.expectMessage(QStringLiteral("Update is cancelled after 1 of 3 swathes: 1 swath is updated."));
    EXPECT_TRUE(w->runCommand(CTableSwathes::ID_UPDATE_ALL));
    EXPECT_EQ(stored(QStringLiteral("1")), QStringLiteral("1|0|1|1|240|0"));
    EXPECT_EQ(stored(QStringLiteral("2")), QStringLiteral("5|||||"));
    EXPECT_EQ(stored(QStringLiteral("3")), QStringLiteral("5|||||"));
    // No transaction is left open.
    EXPECT_EQ(m_app->m_mainDb->Execute(QStringLiteral("BEGIN")), 0);
    EXPECT_EQ(m_app->m_mainDb->Execute(QStringLiteral("ROLLBACK")), 0);
}

TEST_P(SwathesTable, FilesOfTwoSwathesComeFromOneRun) {
    const QString first = importedSwath(QStringLiteral("12"));
    const QString second = importedSwath(QStringLiteral("13"));
    exec(QStringLiteral("UPDATE swathes SET swath='12' WHERE rowid=%1").arg(first));
    exec(QStringLiteral("UPDATE swathes SET swath='13' WHERE rowid=%1").arg(second));
    auto w = open();
    w->list()->clearSelection();
    m_ui.expectMessage(QStringLiteral("No selected swath!"));
    w->OnCreateFiles();

    const QString out = m_dir.file(QStringLiteral("out"));
    QDir().mkpath(out);
    w->list()->selectAll();
    // The handler only sets the output folder and answers OK; the other parameters stay as the
    // window filled them in. One parameter dialog and one list of files are answered for both
    // swathes together.
    m_ui.onModal<CSPSParam1>([&](CSPSParam1& d) {
        d.m_folder = out;
        return int(IDOK);
    });
    m_ui.onModal<CShowFiles>([](CShowFiles&) { return int(IDOK); });
    EXPECT_TRUE(w->runCommand(CTableSwathes::ID_SPS_CREATE));
    const QStringList made = QDir(out).entryList(QDir::Files, QDir::Name);
    // A file's name is made of the project, the letter of its kind and the swath name, so
    // receivers of swath 12 in project P7 go to P7.R12. Both swathes need their own file from the
    // single run.
    EXPECT_TRUE(made.contains(QStringLiteral("P7.R12"))) << made.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(made.contains(QStringLiteral("P7.R13"))) << made.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(m_ui.progresses().back()->titles(), QStringList{"Creating SPS files..."});
}

TEST_P(SwathesTable, HeadersRecordWindowsAndListingsOfTheSelectedSwath) {
    const QString id = importedSwath(QStringLiteral("01"));
    const QString editor = m_dir.file(QStringLiteral("editor"));
    // An empty file stands for the text editor, and its path is set before SetEditorPaths takes it
    // up. The test interface records the programs that would be started, so what the user would
    // see is read from the recorded arguments.
    writeAll(editor, QByteArray());
    m_app->m_texteditor = editor;
    m_app->SetEditorPaths();
    auto w = open();
    // Gives the text of the file handed to the program started last, or an empty string when there
    // was none. It must be called right after the command under test, since a later start takes
    // its place.
    const auto shownFile = [&] {
        EXPECT_FALSE(m_ui.startedPrograms().empty());
        if (m_ui.startedPrograms().empty()) return QString();
        const QStringList& arguments = m_ui.startedPrograms().back().second;
        return arguments.isEmpty() ? QString() : QString::fromUtf8(readAll(arguments.front()));
    };

    w->list()->clearSelection();
    for (const int command : {int(CTableSwathes::ID_SPS_HEADER), int(CTableSwathes::ID_SPS_RECEIVERS),
                              int(CTableSwathes::ID_SPS_SOURCES), int(CTableSwathes::ID_SPS_RELATIONS)}) {
        m_ui.expectMessage(QStringLiteral("No selected line!"));
        EXPECT_TRUE(w->runCommand(command));
    }

    selectOnly(*w, {0});
    EXPECT_TRUE(w->runCommand(CTableSwathes::ID_SPS_HEADER));
    // The case stops here when no program was started, because the next check takes the last entry
    // of that list without looking whether there is one.
    ASSERT_FALSE(m_ui.startedPrograms().empty());
    EXPECT_TRUE(QFileInfo(m_ui.startedPrograms().back().second.front())
                    .fileName()
                    .startsWith(QStringLiteral("haedertable_")));
    EXPECT_TRUE(shownFile().contains(QStringLiteral("H00 swath")));

    // The table window can be examined only inside its handler, while it is open. It serves more
    // than one kind of point, so m_table tells which rows it shows; the dimension, ids and names
    // must all come from the selected row.
    m_ui.onModal<CTablePointRecords>([&](CTablePointRecords& t) {
        EXPECT_EQ(t.m_table, QStringLiteral("sources"));
        EXPECT_EQ(t.m_dimension, QStringLiteral("3D"));
        EXPECT_EQ(t.m_id, id);
        EXPECT_EQ(t.m_aprojectId, QStringLiteral("7"));
        EXPECT_EQ(t.m_projectName, QStringLiteral("P7"));
        EXPECT_EQ(t.m_swathName, QStringLiteral("01"));
        return int(IDCANCEL);
    });
    EXPECT_TRUE(w->runCommand(CTableSwathes::ID_SPS_SOURCES));
    m_ui.onModal<CTableRelations>([&](CTableRelations& t) {
        EXPECT_EQ(t.m_id, id);
        // The imported relation file has two lines, channels 1-48 and 49-96, and each stays a row
        // of its own here, although the statistics count them as one record.
        EXPECT_EQ(t.cells().rowCount(), 2);
        return int(IDCANCEL);
    });
    EXPECT_TRUE(w->runCommand(CTableSwathes::ID_SPS_RELATIONS));

    m_ui.onModal<CColumnsList>([](CColumnsList& d) {
        // Unlike the editor handlers above, this one initialises the dialog itself before it
        // answers OK. The export then runs with the columns as the dialog offers them.
        d.OnInitDialog();
        d.OnOK();
        return d.result();
    });
    EXPECT_TRUE(w->runCommand(CTableSwathes::ID_EXPORT_ALL));
    const QString all = shownFile();
    EXPECT_TRUE(all.contains(QStringLiteral("Swathes "))) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("P7")));
    EXPECT_TRUE(QFileInfo(m_ui.startedPrograms().back().second.front())
                    .fileName()
                    .startsWith(QStringLiteral("swathes_")));
}

TEST_P(SwathesTable, EnterEditsAndCtrlEnterDisplays) {
    exec(QStringLiteral("INSERT INTO swathes (xid,aproject_id,swath) VALUES (1,7,'A')"));
    auto w = open();
    EXPECT_EQ(w->minimumSize(), QSize(430, 314));
    m_ui.onModal<CEditSwath>([](CEditSwath& d) {
        EXPECT_EQ(d.m_swathName, QStringLiteral("A"));
        return int(IDCANCEL);
    });
    // The key events are built by hand and given straight to OnKey, which returns true when it has
    // dealt with the key. Plain Enter must lead to the editor handler above, and Enter with Ctrl
    // to the map's request list.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    EXPECT_TRUE(w->OnKey(&enter));
    QKeyEvent ctrlEnter(QEvent::KeyPress, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_TRUE(w->OnKey(&ctrlEnter));
    EXPECT_EQ(m_view->requests().m_swathesToDisplay.size(), 1u);
    // Without the edit right the Edit popup is grey.
    m_app->m_mayEdit = 0;
    auto other = open();
    EXPECT_FALSE(other->menu(QStringLiteral("Edit"))->menuAction()->isEnabled());
}

TEST_P(SwathesTable, TheWalkAndFilterSelectedNameSwathesByProject) {
    exec(QStringLiteral(
        "INSERT INTO swathes (xid,aproject_id,swath) VALUES (1,7,'A'),(2,7,'B'),(3,8,'C'),(4,8,'D')"));
    auto w = open();
    emit w->list()->horizontalHeader()->sectionClicked(SW_ROWID);
    selectOnly(*w, {0, 1, 2});
    w->setSelectedCursor(1);
    QPushButton* walk = w->button(CTableWindow::IDC_SHOW_SELECTED);
    // The walk goes through the three selected rows in list order and starts again at the first
    // after the last, which is why the fourth text equals the first. Swath D is not selected and
    // may not appear.
    const QStringList expected = {"P7(A) (1/3)", "P7(B) (2/3)", "P8(C) (3/3)", "P7(A) (1/3)"};
    for (const QString& text : expected) {
        w->OnShowNextSelected();
        EXPECT_EQ(walk->text(), text);
    }
    w->OnFilterSelected();
    // The title counts the rows shown against all swathes, 3 of 4, and the filter text keeps the
    // word "selected". Removing the filter must restore the title, the full count and an empty
    // filter text.
    EXPECT_EQ(w->windowTitle(), QStringLiteral("swathes selected (3/4)"));
    EXPECT_EQ(w->filter().text, QStringLiteral("selected"));
    EXPECT_TRUE(w->runCommand(CTableSwathes::ID_FILTER_UNFILTERED));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Swathes (4/4)"));
    EXPECT_EQ(w->filter().text, QString());
}

TEST_P(SwathesTable, DisplayHandsEverySwathWithItsOwnProjectToTheMap) {
    exec(QStringLiteral("INSERT INTO swathes (xid,aproject_id,swath) VALUES (1,7,'A'),(2,7,'B'),(3,8,'C')"));
    auto w = open();
    emit w->list()->horizontalHeader()->sectionClicked(SW_ROWID);
    w->list()->clearSelection();
    m_ui.expectMessage(QStringLiteral("No swath is selected"));
    EXPECT_TRUE(w->runCommand(CTableSwathes::ID_DISPLAY_SELECTED));

    // A failed query leaves the map's lists alone.
    selectOnly(*w, {0, 1});
    // Renaming the project table makes the query fail in a way that can be undone. The request
    // lists may be filled only once the query has succeeded, or the map would be left with half a
    // request.
    exec(QStringLiteral("ALTER TABLE aprojects3D RENAME TO gone"));
    m_ui.expectMessage(QStringLiteral("no such table"));
    w->OnDisplaySelected();
    EXPECT_TRUE(m_view->requests().m_swathesToDisplay.empty());
    EXPECT_TRUE(m_view->requests().m_spsProjects3D.empty());
    exec(QStringLiteral("ALTER TABLE gone RENAME TO aprojects3D"));

    w->OnDisplaySelected();
    const app::DisplayRequests& requests = m_view->requests();
    // The project list has one entry for each swath, so P7 stands there twice. The second swath's
    // project_index of 1 points to the second entry, which means the two lists must be kept in
    // step and projects may not be merged.
    ASSERT_EQ(requests.m_spsProjects3D.size(), 2u);
    EXPECT_EQ(requests.m_spsProjects3D[0].project, QStringLiteral("P7"));
    EXPECT_EQ(requests.m_spsProjects3D[1].project, QStringLiteral("P7"));
    EXPECT_EQ(requests.m_spsProjects3D[1].project_id, 7);
    ASSERT_EQ(requests.m_swathesToDisplay.size(), 2u);
    EXPECT_EQ(requests.m_swathesToDisplay[1].project_index, 1);
    EXPECT_EQ(requests.m_swathesToDisplay[1].swath_id, QStringLiteral("2"));
    EXPECT_EQ(requests.m_swathesToDisplay[1].swath, QStringLiteral("B"));
    // One reload serves both swathes, and the refused and failed attempts before it asked for
    // none. The window then closes with OK.
    EXPECT_EQ(m_view->reloads, 1);
    EXPECT_EQ(w->result(), IDOK);

    // A map without the swathes loader leaves the command disabled.
    m_view->loadsSwathes = false;
    // The map's answer is asked for when a window opens, so a new one is needed after the flag has
    // changed. A disabled command is also refused by runCommand, which returns false instead of
    // running it.
    auto other = open();
    EXPECT_FALSE(other->commandAction(CTableSwathes::ID_DISPLAY_SELECTED)->isEnabled());
    EXPECT_FALSE(other->runCommand(CTableSwathes::ID_DISPLAY_SELECTED));
}

TEST_P(SwathesTable, TheSwathesCommandOpensTheWindow) {
    // Registration has to come first, as it enters the window under its key in app::Windows;
    // hasModal confirms that before it is run. runModal must then hand back the handler's answer
    // unchanged.
    registerSps();
    ASSERT_TRUE(app::Windows::hasModal(app::ModalWindow::Swathes));
    m_ui.onModal<CTableSwathes>([](CTableSwathes& w) {
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Swathes (0/0)"));
        return int(IDCANCEL);
    });
    EXPECT_EQ(app::Windows::runModal(app::ModalWindow::Swathes, nullptr), IDCANCEL);
}

} // namespace

// Two libraries and two modes make four runs of every case, named for example
// "sqlcipher_separated" and "sqlite3_united". The names are built by hand because GoogleTest
// allows only letters, digits and underscores there, and the library names contain dots.
INSTANTIATE_TEST_SUITE_P(Libraries, SwathesTable,
                         ::testing::Combine(::testing::Values("libsqlcipher.so.0", "libsqlite3.so.0"),
                                            ::testing::Bool()),
                         [](const auto& info) {
                             const std::string library =
                                 std::string(std::get<0>(info.param)).find("cipher") != std::string::npos
                                     ? "sqlcipher"
                                     : "sqlite3";
                             return library + (std::get<1>(info.param) ? "_separated" : "_united");
                         });
