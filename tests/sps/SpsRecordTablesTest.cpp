// The receivers, sources and relations windows of one line or swath: opening the right SPS file, the cell
// formats, the record editors, deleting, exchanging coordinates, column modification with its dialogs and
// transactions, the stepping button and the swath editor, on real files of both SQLite libraries in
// separated and united mode.
#include "SpsRowsSupport.h"
#include "SpsTestSupport.h"
#include "support/AppFixture.h"

#include "app/EditorRequests.h"
#include "app/Windows.h"
#include "app/zelmorApp.h"
#include "controls/ListCtrlEx.h"
#include "db/SpsUnit.h"
#include "db/SqliteDB.h"
#include "db/Statement.h"
#include "sps/EditPointrecord.h"
#include "sps/EditRelation.h"
#include "sps/EditSwath.h"
#include "sps/Registration.h"
#include "sps/SelectRS.h"
#include "sps/SelectRelationsColumn.h"
#include "sps/SpsImporter.h"
#include "sps/SpsLayout.h"
#include "sps/SpsRecordCells.h"
#include "sps/SpsRecordEdits.h"
#include "sps/TablePointRecords.h"
#include "sps/TableRelations.h"
#include "db/DatabaseFile.h"
#include "support/DbFixture.h"
#include "support/HeldDatabase.h"
#include "support/LockWait.h"
#include "support/MenuBarCheck.h"
#include "support/Printers.h"
#include "support/RealModalLoop.h"
#include "support/ScriptedUi.h"
#include "support/TempDir.h"

#include <QApplication>
#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <cstdint>
#include <cstdio>
#include <limits>
#include <tuple>
#include <utility>
#include <vector>

using namespace sps;
using namespace spstest;
using platform::IDCANCEL;
using platform::IDNO;
using platform::IDOK;
using platform::IDYES;

namespace {

// Each test runs with a parameter pair: the name of the SQLite library to load and whether the SPS
// records lie in separate files by block or in one united file for 2D and one for 3D.
class SpsRecordTables
    : public support::AppFixtureOn<::testing::TestWithParam<std::tuple<const char*, bool>>> {
protected:
    // The base must not create the application by itself, because the library it has to load is a
    // test parameter. SetUp creates it once the parameter is read.
    SpsRecordTables() : AppFixtureOn({.appAtSetUp = false, .windows = true}) {}

    void SetUp() override {
        AppFixtureOn::SetUp();
        const QString library = QString::fromLatin1(std::get<0>(GetParam()));
        makeApp(library);
        // Set before any SPS file is opened, because the mode decides which file a line's records
        // are looked for in.
        m_app->m_separated = separated() ? 1 : 0;
        openMainFile(QStringLiteral("main.db"), library);
        exec(QStringLiteral("INSERT INTO alines (xid,line) VALUES (5,'L5'),(6,'L6')"));
        exec(QStringLiteral("INSERT INTO aprojects3D (xid,project) VALUES (7,'P7')"));
        exec(QStringLiteral("INSERT INTO swathes (xid,aproject_id,swath) VALUES (3,7,'S3')"));
        // In united mode the two SPS files are created once, under names chosen here. In separated
        // mode none is opened yet; sps2D() and sps3D() create the file of the block they need.
        if (!separated()) {
            ASSERT_EQ(
                m_app->OpenSps2DDatabase(m_dir.file(QStringLiteral("sps2D.db")), db::SpsOpening::Create), 1);
            ASSERT_EQ(
                m_app->OpenSps3DDatabase(m_dir.file(QStringLiteral("sps3D.db")), db::SpsOpening::Create), 1);
        }
    }

    bool separated() const { return std::get<1>(GetParam()); }
    void exec(const QString& sql) { support::execOrFail(*m_app->m_mainDb, sql); }

    // The SPS file of line 5 and of project 7.
    QString file2D() const {
        return m_dir.file(separated() ? QStringLiteral("2DSPS_00001_01000.db") : QStringLiteral("sps2D.db"));
    }
    QString file3D() const {
        return m_dir.file(separated() ? QStringLiteral("3DSPS_00001_00010.db") : QStringLiteral("sps3D.db"));
    }
    CSqliteDB& sps2D() {
        m_app->TrySwitchSps2DDatabase(QStringLiteral("5"), db::SpsOpening::Create);
        return *m_app->m_sps2DDb;
    }
    CSqliteDB& sps3D() {
        m_app->TrySwitchSps3DDatabase(QStringLiteral("7"), db::SpsOpening::Create);
        return *m_app->m_sps3DDb;
    }

    // Three receivers of line 5 (points 101, 102, 103) and one of line 6.
    void threeReceivers() {
        // Points and coordinates are stored in hundredths: 10100 is point 101.00, and the easting
        // 12345678 shows with one decimal as 123456.8. In an empty table the three rows get rowids
        // 1 to 3, which the tests use to find them.
        for (int i = 0; i < 3; ++i) {
            Point p;
            p.point = std::int64_t(10100 + 100 * i);
            p.easting = std::int64_t(12345678 + i);
            insertPoint(sps2D(), QStringLiteral("receivers"), 0, 5, p);
        }
        insertPoint(sps2D(), QStringLiteral("receivers"), 0, 6, Point{});
    }

    // The fields say which rows to show and have to be set before OnInitDialog, which opens the
    // SPS file and fills the list. A 2D line has no project, so the project id is "0".
    std::unique_ptr<CTablePointRecords> points2D(const QString& table = QStringLiteral("receivers")) {
        auto w = std::make_unique<CTablePointRecords>(*m_app);
        w->m_dimension = QStringLiteral("2D");
        w->m_table = table;
        w->m_id = QStringLiteral("5");
        w->m_aprojectId = QStringLiteral("0");
        w->m_lineName = QStringLiteral("L5");
        w->OnInitDialog();
        return w;
    }
    std::unique_ptr<CTableRelations> relations2D() {
        auto w = std::make_unique<CTableRelations>(*m_app);
        w->m_dimension = QStringLiteral("2D");
        w->m_id = QStringLiteral("5");
        w->m_aprojectId = QStringLiteral("0");
        w->m_lineName = QStringLiteral("L5");
        w->OnInitDialog();
        return w;
    }

    // Reads the cells in the order the list shows them, which differs from the rowid order once
    // the list is sorted.
    static QStringList column(const CSpsRecordWindow& w, int c) {
        QStringList out;
        for (int r = 0; r < w.list()->GetItemCount(); ++r)
            out << w.list()->GetCellText(r, c);
        return out;
    }
    // Clears first, so that exactly the given rows are selected. The numbers are list positions
    // counted from 0, not rowids: row 2 is rowid 3 after threeReceivers().
    static void select(CSpsRecordWindow& w, std::initializer_list<int> rows) {
        w.list()->clearSelection();
        for (const int r : rows)
            w.list()->SetItemSelected(r, true);
    }
    // Chooses a column, an operation and a value in a column dialog and presses OK.
    template <class Dialog> void chooseColumn(int index, int operation, const QString& value) {
        // Must be called before the command that opens the dialog. The handler runs after this
        // function has returned, so it keeps copies of the arguments. The index counts the
        // dialog's columns, which start two later in the list: easting is 9 here and list column
        // 11.
        m_ui.onModal<Dialog>([=](Dialog& d) {
            d.columnButton(index)->setChecked(true);
            d.operationList()->setCurrentIndex(operation);
            d.valueEdit()->setText(value);
            d.OnOK();
            return d.result();
        });
    }
    // Goes by the file's path and not through the window's connection, so a value is seen once it
    // has been stored in the file.
    QString stored2D(const QString& sql) { return cli(file2D(), sql); }
};

TEST_P(SpsRecordTables, A2DLineAndA3DSwathOpenTheirOwnSpsFile) {
    threeReceivers();
    Point swathPoint;
    swathPoint.point = std::int64_t(777700);
    insertPoint(sps3D(), QStringLiteral("sources"), 7, 3, swathPoint);
    // A source of another swath in the same project. Only swath 3 may be listed, so the window has
    // to filter by both ids.
    insertPoint(sps3D(), QStringLiteral("sources"), 7, 4, Point{});
    // Another block is current before each window opens.
    m_app->TrySwitchSps2DDatabase(QStringLiteral("1001"), db::SpsOpening::Create);
    auto w = points2D();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("receivers table of line L5"));
    EXPECT_EQ(w->connection(), m_app->m_sps2DDb.get());
    EXPECT_EQ(column(*w, PC_POINT), QStringList({"101.00", "102.00", "103.00"}));
    EXPECT_EQ(column(*w, PC_ONUMBER), QStringList({"1", "2", "3"}));
    EXPECT_TRUE(QFileInfo::exists(file2D()));

    // Project 11 lies in the second block of ten, so in separated mode the window has to switch
    // the 3D connection too.
    m_app->TrySwitchSps3DDatabase(QStringLiteral("11"), db::SpsOpening::Create);
    CTablePointRecords s(*m_app);
    s.m_dimension = QStringLiteral("3D");
    s.m_table = QStringLiteral("sources");
    s.m_id = QStringLiteral("3");
    s.m_aprojectId = QStringLiteral("7");
    s.m_projectName = QStringLiteral("P7");
    s.m_swathName = QStringLiteral("S3");
    s.OnInitDialog();
    EXPECT_EQ(s.windowTitle(), QStringLiteral("sources table of swath S3 of P7 project"));
    EXPECT_EQ(s.connection(), m_app->m_sps3DDb.get());
    EXPECT_EQ(column(s, PC_POINT), QStringList({"7777.00"}));
    EXPECT_EQ(cli(file3D(), QStringLiteral("SELECT count() FROM sources WHERE id = 3")), QStringLiteral("1"));
}

// A backup put back by a rename while the program runs: the receivers window shows the file now on disk,
// in united mode (whose file is kept open for the whole run) as in separated mode.
TEST_P(SpsRecordTables, TheReceiversWindowShowsAFilePutBackByARenameAsItNowIs) {
    threeReceivers();
    // Opens the file through the program before it is replaced. Without this first window there
    // would be no older connection that could go on showing the old contents.
    EXPECT_EQ(column(*points2D(), PC_POINT), QStringList({"101.00", "102.00", "103.00"}));
    const QString backup = m_dir.file(QStringLiteral("backup.db"));
    ASSERT_TRUE(QFile::copy(file2D(), backup));
    {
        // Adds the fourth receiver to the copy alone. The block closes this connection before the
        // copy is renamed.
        CSqliteDB other(QString::fromLatin1(std::get<0>(GetParam())));
        ASSERT_EQ(other.Open(backup, QString()), 0);
        Point fourth;
        fourth.point = std::int64_t(10400);
        insertPoint(other, QStringLiteral("receivers"), 0, 5, fourth);
    }
    // The C function replaces an existing target, whereas QFile::rename refuses to. The path then
    // leads to a new file, while a connection opened earlier still holds the old one.
    ASSERT_EQ(std::rename(QFile::encodeName(backup).constData(), QFile::encodeName(file2D()).constData()), 0);
    EXPECT_EQ(column(*points2D(), PC_POINT), QStringList({"101.00", "102.00", "103.00", "104.00"}));
}

TEST_P(SpsRecordTables, UnderTheRealLoopTheReceiversWindowRunsOnAfterItsEditorAndItsSetFields) {
    threeReceivers();
    auto w = points2D();
    const QStringList before = column(*w, PC_EASTING);
    support::RealModalLoop loop;
    using Loop = support::RealModalLoop;
    // The record editor and "Set fields" each opened, closed and opened again.
    for (int time = 1; time <= 2; ++time) {
        // The steps are only queued here; loop.run() at the end carries them out. OnEdit and
        // OnSetFields do not return until their dialog closes, so the Cancel step after each of
        // them has to run inside the nested loop it started.
        loop.step(QStringLiteral("edit the first record"), Loop::is(w.get()),
                  [&](QWidget*) {
                      w->list()->clearSelection();
                      w->list()->SetItemSelected(0, true);
                      w->OnEdit();
                  })
            .step(QStringLiteral("Cancel in the record editor"), Loop::ofClass<CEditPointrecord>(),
                  [](QWidget* editor) { qobject_cast<QDialog*>(editor)->done(platform::IDCANCEL); })
            .step(QStringLiteral("Set fields"), Loop::is(w.get()), [&](QWidget*) { w->OnSetFields(); })
            .step(QStringLiteral("Cancel in Set fields"), Loop::ofClass<CSelectRS>(),
                  [](QWidget* dialog) { qobject_cast<QDialog*>(dialog)->done(platform::IDCANCEL); });
    }
    // By now both dialogs have been opened and closed twice. The window must still be visible,
    // since cancelling a nested dialog may not end the loop of the window below it.
    loop.step(QStringLiteral("close the window"), Loop::is(w.get()), [&](QWidget*) {
        EXPECT_TRUE(w->isVisible());
        w->done(platform::IDCANCEL);
    });
    EXPECT_EQ(loop.run(*w), int(platform::IDCANCEL));
    // No modal widget may be left over, and after four cancelled dialogs the cells are unchanged.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(column(*w, PC_EASTING), before);
}

TEST_P(SpsRecordTables, ThePointWindowShowsItsMenuBarWholeAboveItsOwnButtons) {
    threeReceivers();
    auto w = points2D();
    // The window has to be shown so that the menu bar and the buttons have been laid out before
    // their positions are compared.
    w->show();
    support::ExpectMenuBarAboveControls(*w);
}

TEST_P(SpsRecordTables, PointCellsFollowTheirColumnsRules) {
    // The first record holds zeros and padded texts, the second ordinary values and a null. The
    // same columns are read from both, so each rule for a blank cell is seen next to the ordinary
    // format.
    Point zero;
    zero.easting = std::int64_t(0);
    // -4 hundredths are -0.04, which one decimal shows as "-0.0". The cell is blank for a stored
    // 0, not for a value that merely rounds to 0.
    zero.northing = std::int64_t(-4);
    zero.depth = std::int64_t(0);
    zero.water = std::int64_t(0);
    zero.elevation = std::int64_t(0);
    zero.statics = QStringLiteral(" 0 ");
    zero.uphole = std::int64_t(0);
    zero.day = std::int64_t(0);
    zero.time = std::int64_t(0);
    zero.datum = QStringLiteral(" A ");
    zero.code = QStringLiteral(" KL ");
    zero.index = QStringLiteral(" 2 ");
    insertPoint(sps2D(), QStringLiteral("receivers"), 0, 5, zero);
    Point full;
    full.line = std::int64_t(123456);
    full.easting = std::int64_t(12345678);
    full.statics = QStringLiteral(" 12 ");
    full.water = nullptr;
    insertPoint(sps2D(), QStringLiteral("receivers"), 0, 5, full);
    auto w = points2D();
    struct Case {
        int column;
        const char* zero;
        const char* full;
    };
    // Zero is blank in most of the numeric columns, but a depth of 0 shows "0.0". The index, the
    // code and the static correction are trimmed, the datum keeps its blanks. A null water depth
    // shows the same blank cell as a zero one.
    const Case cases[] = {
        {PC_LINE, "1.00", "1234.56"},
        {PC_POINT, "101.00", "101.00"},
        {PC_INDEX, "2", "1"},
        {PC_CODE, "KL", "G1"},
        {PC_STATIC, "", "12"},
        {PC_DEPTH, "0.0", "12.5"},
        {PC_DATUM, " A ", "100"},
        {PC_UPHOLE, "", "15"},
        {PC_WATER, "", ""},
        {PC_EASTING, "", "123456.8"},
        {PC_NORTHING, "-0.0", "5200000.2"},
        {PC_ELEVATION, "", "123.4"},
        {PC_DAY, "", "123"},
        {PC_TIME, "", "101500"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(w->list()->GetCellText(0, c.column), QString::fromLatin1(c.zero)) << c.column;
        EXPECT_EQ(w->list()->GetCellText(1, c.column), QString::fromLatin1(c.full)) << c.column;
    }
    EXPECT_EQ(w->list()->GetColumnCount(), PC_COUNT);
    // The list's own Delete key is off, so records are deleted through the menu command, which
    // asks first.
    EXPECT_EQ(w->list()->m_deleteKeyEnabled, 0);
}

TEST_P(SpsRecordTables, RelationCellsAreUntrimmedAndShowZero) {
    Relation r;
    r.tape = QStringLiteral(" T1 ");
    r.fromChannel = std::int64_t(0);
    r.sourceLine = std::int64_t(0);
    r.receiverLine = std::int64_t(150);
    r.instrument = QStringLiteral("0");
    insertRelation(sps2D(), 0, 5, r);
    insertRelation(sps2D(), 0, 6, Relation{});
    auto w = relations2D();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Relation records of line L5"));
    ASSERT_EQ(w->list()->GetItemCount(), 1);
    const QStringList expected = {"1", "1",   " T1 ", "101",  "1",       "0",       "0.00", "2001.00", "1",
                                  "0", "240", "1",    "1.50", "1001.00", "1240.00", "1",    "240"};
    for (int c = 0; c < RC_COUNT; ++c) {
        if (c != RC_ROWID) {
            EXPECT_EQ(w->list()->GetCellText(0, c), expected[c]) << c;
        }
    }
}

TEST_P(SpsRecordTables, WithoutRowsThePointWindowSaysSoAndStaysUsable) {
    // The line's SPS file is there, without a row of it.
    sps2D();
    // Expected before the window is created, because the message appears while OnInitDialog fills
    // the list.
    m_ui.expectMessage(QStringLiteral("No records in receivers table"));
    auto w = points2D();
    EXPECT_EQ(w->list()->GetItemCount(), 0);
    // The empty list still runs its commands.
    w->OnShowNextSelected();
    // The exchange is reported as done even when the line has no records, while "Set fields" stops
    // at the empty selection.
    m_ui.expectMessage(QStringLiteral("Easting and northing coordinates are exchanged!"));
    w->OnExchangeEN();
    m_ui.expectMessage(QStringLiteral("Nincs kijelölve egy sor sem!"));
    w->OnSetFields();

    // Relations say nothing.
    auto r = relations2D();
    EXPECT_EQ(r->list()->GetItemCount(), 0);
    // Three messages in all: no records, the exchange, and no row selected. The relations window
    // added none, which is how its silence is checked.
    EXPECT_EQ(m_ui.messages().size(), 3u);
}

// A line another main database of the folder marked in the same SPS file is not this one's: the window of
// this main database's line under that id shows no rows, while its own line beside it shows every row.
TEST_P(SpsRecordTables, ALineAnotherMainDatabaseMarkedShowsNoRows) {
    threeReceivers();
    exec(QStringLiteral("UPDATE alines SET numberofrecords = 3 WHERE rowid = 5"));
    // The other main database lies in the folder.
    support::createMainDatabaseOf(m_dir.file(QStringLiteral("seismic_2025.db")),
                                  QStringLiteral("0123456789abcdef"), QString::fromLatin1(std::get<0>(GetParam())));
    // Both the parked connections and the current one are closed, so the window opens the file
    // afresh and reads the mark written below.
    m_app->CloseParkedSps();
    m_app->m_sps2DDb->Close();
    ASSERT_EQ(
        runTool(QStringLiteral("sqlite3"),
                {file2D(), QStringLiteral("INSERT INTO sps_marks (id, aproject_id, mark, main_file) VALUES "
                                          "(6, 0, '0123456789abcdef 00000000000000aa 2025-03-01T10:00:00Z', "
                                          "'%1')")
                               .arg(m_dir.file(QStringLiteral("seismic_2025.db")))}),
        0);
    auto own = points2D();
    EXPECT_EQ(column(*own, PC_POINT), QStringList({"101.00", "102.00", "103.00"}));
    EXPECT_TRUE(m_app->m_sps2DDb->m_spsOtherLines);

    m_ui.expectMessage(QStringLiteral("No records in receivers table"));
    auto w = std::make_unique<CTablePointRecords>(*m_app);
    w->m_dimension = QStringLiteral("2D");
    w->m_table = QStringLiteral("receivers");
    w->m_id = QStringLiteral("6");
    w->m_aprojectId = QStringLiteral("0");
    w->m_lineName = QStringLiteral("L6");
    w->OnInitDialog();
    // The row is hidden, not removed: the count below still finds it in the file under id 6.
    EXPECT_EQ(w->list()->GetItemCount(), 0);
    // The other's row is still in the file.
    EXPECT_EQ(stored2D(QStringLiteral("SELECT count() FROM receivers WHERE id = 6")), QStringLiteral("1"));
}

TEST_P(SpsRecordTables, LoadingThroughTheImportEngineAndCancellingKeepsTheRowsRead) {
    // Five receiver records with CR LF line ends, points 2001 to 2005. One source and one relation
    // complete the set of three files that the importer takes.
    std::string r;
    for (int i = 0; i < 5; ++i)
        r += point21('R', "1001", std::to_string(2001 + i)) + "\r\n";
    writeAll(m_dir.file(QStringLiteral("a.R")), QByteArray::fromStdString(r));
    writeAll(m_dir.file(QStringLiteral("a.S")), QByteArray::fromStdString(point21('S') + "\r\n"));
    writeAll(m_dir.file(QStringLiteral("a.X")), QByteArray::fromStdString(rel21() + "\r\n"));
    // The importer gets the same line and project ids as points2D(), so the window opened
    // afterwards must find its rows under them.
    CSpsImporter imp(*m_app);
    imp.m_dimension = QStringLiteral("2D");
    imp.m_lineId = QStringLiteral("5");
    imp.m_aprojectId = QStringLiteral("0");
    imp.m_spsVersion = SPS_VERSION_REV21;
    imp.m_receiverFile = m_dir.file(QStringLiteral("a.R"));
    imp.m_sourceFile = m_dir.file(QStringLiteral("a.S"));
    imp.m_relationFile = m_dir.file(QStringLiteral("a.X"));
    support::RecordingProgress progress;
    ASSERT_EQ(imp.InsertFiles(progress), CSpsImporter::Outcome::Loaded) << imp.m_message.toStdString();

    auto all = points2D();
    EXPECT_EQ(column(*all, PC_POINT), QStringList({"2001.00", "2002.00", "2003.00", "2004.00", "2005.00"}));
    EXPECT_EQ(column(*all, PC_EASTING).value(0), QStringLiteral("650000.5"));
    const auto& progresses = m_ui.progresses();
    ASSERT_FALSE(progresses.empty());
    EXPECT_TRUE(
        progresses.back()->titles().contains(QStringLiteral("Creating points table from database...")));
    // The progress range is the number of records, not a fixed scale.
    EXPECT_EQ(progresses.back()->upper(), 5);

    // Cancelling at step 2 ends the loading but not the window: it opens with the two rows read so
    // far, and the list is then only a part of the line.
    m_ui.cancelProgressAtStep(2);
    auto cut = points2D();
    EXPECT_EQ(column(*cut, PC_ONUMBER), QStringList({"1", "2"}));
}

TEST_P(SpsRecordTables, ThePointEditorWritesOnlyTheFieldsTyped) {
    threeReceivers();
    auto w = points2D();
    select(*w, {1});
    m_ui.onModal<CEditPointrecord>([](CEditPointrecord& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Edit 2 line of receivers table"));
        // The stored easting is 12345679 but the editor shows 123456.8. Writing the shown text
        // back would store 12345680, so a field the user did not change must be left out of the
        // update; the query below still finds 12345679.
        EXPECT_EQ(d.edit(9)->text(), QStringLiteral("123456.8"));
        // The apostrophe checks that a typed text reaches the statement as a value and cannot end
        // an SQL string.
        d.edit(3)->setText(QStringLiteral("O'K"));
        d.OnOK();
        return d.result();
    });
    w->OnEdit();
    EXPECT_EQ(stored2D(QStringLiteral("SELECT point_code, easting, northing FROM receivers WHERE rowid = 2")),
              QStringLiteral("O'K|12345679|520000020"));
    EXPECT_EQ(w->list()->GetCellText(1, PC_CODE), QStringLiteral("O'K"));

    // A typed line number is scaled and rounded; an emptied point index is stored empty.
    m_ui.onModal<CEditPointrecord>([](CEditPointrecord& d) {
        // 1234.5 is stored in hundredths as 123450. The elevation is kept in tenths, so 0.29
        // becomes 2.9 and is rounded to 3.
        d.edit(0)->setText(QStringLiteral("1234.5"));
        // quote() in the query below tells an empty text, shown as '', from a null. Emptying the
        // field has to store the empty text.
        d.edit(2)->setText(QString());
        d.edit(11)->setText(QStringLiteral("0.29"));
        d.OnOK();
        return d.result();
    });
    w->OnEdit();
    EXPECT_EQ(stored2D(QStringLiteral(
                  "SELECT line_name, quote(point_index), elevation FROM receivers WHERE rowid = 2")),
              QStringLiteral("123450|''|3"));
    // After an edit the cell shows the text as typed, without the second decimal that a freshly
    // loaded line number has.
    EXPECT_EQ(w->list()->GetCellText(1, PC_LINE), QStringLiteral("1234.5"));

    // Cancel writes nothing.
    m_ui.onModal<CEditPointrecord>([](CEditPointrecord& d) {
        // The field is changed and the dialog then cancelled, so a window that read the fields
        // without looking at the dialog's result would store 1 here.
        d.edit(0)->setText(QStringLiteral("1"));
        return IDCANCEL;
    });
    w->OnEdit();
    EXPECT_EQ(stored2D(QStringLiteral("SELECT line_name FROM receivers WHERE rowid = 2")),
              QStringLiteral("123450"));
}

TEST_P(SpsRecordTables, TheRelationEditorScalesLinesAndKeepsTheReceiverCount) {
    insertRelation(sps2D(), 0, 5, Relation{});
    insertRelation(sps2D(), 0, 5, Relation{});
    auto w = relations2D();
    // Shown in reverse load order, the editor still names the load order and writes by rowid.
    w->list()->SetSortColumns({-1});
    // List row 0 now shows the second record. The title must say 2 and the update must reach rowid
    // 2; using the list position for either would hit the first record.
    select(*w, {0});
    m_ui.onModal<CEditRelation>([](CEditRelation& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Edit 2 relation line"));
        EXPECT_EQ(d.receiversLabel()->text(), QStringLiteral("240"));
        d.edit(10)->setText(QStringLiteral("1234.5"));
        d.edit(3)->setText(QStringLiteral("a'b"));
        d.OnOK();
        return d.result();
    });
    w->OnEdit();
    // The first row is unchanged, and rpoints stays 240 in both, as the editor shows the receiver
    // count without changing it.
    EXPECT_EQ(
        stored2D(QStringLiteral("SELECT rowid, receiver_line_name, instrument_code, rpoints FROM relations "
                                "ORDER BY rowid")),
        QStringLiteral("1|100|1|240\n2|123450|a'b|240"));
    // The edited cell keeps the typed text. A window opened later formats the stored 123450 itself
    // and shows "1234.50".
    EXPECT_EQ(w->list()->GetCellText(0, RC_RECEIVER_LINE), QStringLiteral("1234.5"));
    // Opened again, the stored value shows with two decimals.
    auto again = relations2D();
    EXPECT_EQ(again->list()->GetCellText(1, RC_RECEIVER_LINE), QStringLiteral("1234.50"));
}

TEST_P(SpsRecordTables, ExchangingTwiceRestoresEveryStoredValue) {
    threeReceivers();
    const QString before = stored2D(QStringLiteral("SELECT easting, northing FROM receivers ORDER BY rowid"));
    auto w = points2D();
    m_ui.expectMessage(QStringLiteral("Easting and northing coordinates are exchanged!"));
    w->OnExchangeEN();
    EXPECT_EQ(stored2D(QStringLiteral("SELECT easting, northing FROM receivers WHERE rowid = 1")),
              QStringLiteral("520000020|12345678"));
    EXPECT_EQ(stored2D(QStringLiteral("SELECT easting, northing FROM receivers WHERE rowid = 4")),
              QStringLiteral("65000050|520000020"));
    EXPECT_EQ(w->list()->GetCellText(0, PC_EASTING), QStringLiteral("5200000.2"));
    EXPECT_EQ(w->list()->GetCellText(0, PC_NORTHING), QStringLiteral("123456.8"));
    m_ui.expectMessage(QStringLiteral("Easting and northing coordinates are exchanged!"));
    w->OnExchangeEN();
    EXPECT_EQ(stored2D(QStringLiteral("SELECT easting, northing FROM receivers ORDER BY rowid")), before);
    EXPECT_EQ(w->list()->GetCellText(0, PC_EASTING), QStringLiteral("123456.8"));
    // A cell "Set fields" wrote moves with its column, as a loaded one does.
    select(*w, {0});
    // Adds 50 hundredths: 12345678 becomes 12345728, shown as 123457.3. The next exchange has to
    // move this new value to the northing, both in the cell and in the file.
    chooseColumn<CSelectRS>(9, SPS_OP_ADD, QStringLiteral("0.5"));
    w->OnSetFields();
    EXPECT_EQ(w->list()->GetCellText(0, PC_EASTING), QStringLiteral("123457.3"));
    m_ui.expectMessage(QStringLiteral("Easting and northing coordinates are exchanged!"));
    w->OnExchangeEN();
    EXPECT_EQ(w->list()->GetCellText(0, PC_EASTING), QStringLiteral("5200000.2"));
    EXPECT_EQ(w->list()->GetCellText(0, PC_NORTHING), QStringLiteral("123457.3"));
    EXPECT_EQ(stored2D(QStringLiteral("SELECT easting, northing FROM receivers WHERE rowid = 1")),
              QStringLiteral("520000020|12345728"));
}

// An edit of a line whose SPS file was put back from a copy taken before the line was written again (the two
// files' marks differ) asks, saying what each file holds: No changes no byte of either file and says so as a
// choice; Yes writes it and gives the line one new mark in both files; the next edit goes ahead unasked.
TEST_P(SpsRecordTables, AnEditOfALineWhoseSpsFileWasPutBackAsksWhetherToReplaceIt) {
    threeReceivers();
    const QString mainPath = m_dir.file(QStringLiteral("main.db"));
    const auto markLine5 = [this] {
        db::SpsUnit unit(*m_app->m_mainDb, file2D());
        ASSERT_TRUE(unit.ok()) << unit.errorText().toStdString();
        ASSERT_TRUE(unit.mark({db::SpsKind::TwoD, 5, 0, {}}));
        ASSERT_TRUE(unit.commit());
    };
    markLine5();
    const QString backup = m_dir.file(QStringLiteral("backup.db"));
    // The order makes the case: the copy is taken between the two marks, so once it is put back
    // the SPS file holds the first mark and the main database the second.
    ASSERT_TRUE(QFile::copy(file2D(), backup));
    markLine5();
    // The program's connection is closed before the file's bytes are overwritten beneath it.
    m_app->m_sps2DDb->Close();
    writeAll(file2D(), readAll(backup));
    const auto marks = [&] {
        Statement held(*m_app->m_mainDb,
                       QStringLiteral("SELECT mark FROM sps_line_marks WHERE kind = 2 AND id = 5"));
        const QString inMain = held.step() == db::SQLITE_ROW ? held.columnText(0) : QString();
        return QStringList{cli(file2D(), QStringLiteral("SELECT mark FROM sps_marks WHERE id = 5")), inMain};
    };
    const QStringList before = marks();
    // Makes sure the test really starts from two different marks; with equal marks there would be
    // no question to test.
    ASSERT_NE(before[0], before[1]);
    auto w = points2D();
    // The bytes are read after the window has opened, so whatever opening the file does is not
    // counted against the answer No.
    const QByteArray spsBytes = readAll(file2D());
    const QByteArray mainBytes = readAll(mainPath);
    m_ui.expectMessage(QStringLiteral("holds line L5 (id 5) as written on "), IDNO);
    m_ui.expectMessage(QStringLiteral("The line was kept as it is; nothing was written."));
    w->OnExchangeEN();
    m_ui.verify();
    EXPECT_TRUE(m_ui.messageTexts().front().contains(QStringLiteral("(3 receivers); the main database")))
        << m_ui.messageTexts().front().toStdString();
    EXPECT_TRUE(m_ui.messageTexts().front().contains(QStringLiteral("Replace it with this change?")));
    // Comparing whole files catches more than a changed coordinate: a new mark or any other write
    // would differ too.
    EXPECT_EQ(readAll(file2D()), spsBytes);
    EXPECT_EQ(readAll(mainPath), mainBytes);
    EXPECT_EQ(w->list()->GetCellText(0, PC_EASTING), QStringLiteral("123456.8"));

    m_ui.expectMessage(QStringLiteral("Replace it with this change?"), IDYES);
    m_ui.expectMessage(QStringLiteral("Easting and northing coordinates are exchanged!"));
    w->OnExchangeEN();
    EXPECT_EQ(stored2D(QStringLiteral("SELECT easting FROM receivers WHERE rowid = 1")),
              QStringLiteral("520000020"));
    const QStringList after = marks();
    // Both files now hold one mark, and it is neither the old one of the copy nor the newer one of
    // the main database. Taking over one of those two would not tell this write from the earlier
    // ones.
    EXPECT_EQ(after[0], after[1]);
    EXPECT_NE(after[0], before[0]);
    EXPECT_NE(after[0], before[1]);

    m_ui.expectMessage(QStringLiteral("Easting and northing coordinates are exchanged!"));
    w->OnExchangeEN();
    // With equal marks the exchange goes ahead at once, and the marks stay as they were after the
    // replacement.
    EXPECT_EQ(marks(), after);
}

TEST_P(SpsRecordTables, DeletingSelectedRowsAsksAndReloads) {
    threeReceivers();
    auto w = points2D();
    select(*w, {0, 2});
    // The answer No leaves the list at three rows. The selection survives it, since the same two
    // rows are deleted next without selecting them again.
    m_ui.expectMessage(QStringLiteral("Are you sure you wat to delete 2 row from receivers table?"), IDNO);
    ASSERT_TRUE(w->runCommand(CTablePointRecords::ID_DELETE_SELECTED));
    EXPECT_EQ(w->list()->GetItemCount(), 3);
    m_ui.expectMessage(QStringLiteral("Are you sure you wat to delete 2 row from receivers table?"), IDYES);
    m_ui.expectMessage(QStringLiteral(
        "The figures stored for acquired line L5 (numbers of records, receivers and sources, first and last "
        "points) no longer agree with its SPS records. Renew them with Update naturalia -> Selected lines in "
        "the acquired lines window."));
    ASSERT_TRUE(w->runCommand(CTablePointRecords::ID_DELETE_SELECTED));
    EXPECT_EQ(column(*w, PC_ROWID), QStringList({"2"}));
    EXPECT_EQ(stored2D(QStringLiteral("SELECT group_concat(rowid) FROM receivers")), QStringLiteral("2,4"));
    select(*w, {0});
    // Deleting the last row brings three messages in order: the question, the note on the stored
    // figures, and, from reloading the list, that there are no records.
    m_ui.expectMessage(QStringLiteral("Are you sure you wat to delete 1 row from receivers table?"), IDYES);
    m_ui.expectMessage(QStringLiteral("no longer agree with its SPS records"));
    m_ui.expectMessage(QStringLiteral("No records in receivers table"));
    ASSERT_TRUE(w->runCommand(CTablePointRecords::ID_DELETE_SELECTED));
    EXPECT_EQ(w->list()->GetItemCount(), 0);
}

TEST_P(SpsRecordTables, DeleteSelectedDeletesOnlyTheRecordsChosenWhateverAnotherCopyStoredMeanwhile) {
    // The other copy's step between the listing and the delete, on its own connection to the SPS file; or the
    // same step by this program from another window, said without blame.
    const struct {
        const char* name;
        QStringList other;
        // The points are in hundredths, as stored, and sorted. The number of entries is also the
        // number of rows the list must show afterwards.
        const char* stored;  // the points of line 5 afterwards
        const char* message; // besides the stale figures
    } cases[] = {
        {"the line replaced: new records under the old rowids",
         {QStringLiteral("DELETE FROM receivers WHERE id=5"),
          QStringLiteral(
              "INSERT INTO receivers (rowid,aproject_id,id,line_name,point_number,point_index) VALUES "
              "(1,0,5,100,10200,1),(2,0,5,100,10300,1),(3,0,5,100,10400,1)")},
         "10200,10300,10400",
         "2 of the 2 chosen records were not deleted"},
        {"one record renumbered",
         {QStringLiteral("UPDATE receivers SET point_number=10150 WHERE rowid=1")},
         "10150,10200",
         "1 of the 2 chosen records were not deleted"},
        {"one record deleted",
         {QStringLiteral("DELETE FROM receivers WHERE rowid=3")},
         "10200",
         "1 of the 2 chosen records were not deleted"},
    };
    // The chosen records are rowids 1 and 3, points 101 and 103. In the first case these rowids
    // hold points 102 and 104 by then, so nothing matches and nothing is deleted. In the second
    // rowid 1 has become 101.50 and survives while 103 goes. In the third 103 is already gone and
    // 101 is deleted.
    for (const auto& c : cases) {
        for (const bool byOther : {true, false}) {
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(byOther ? "another copy" : "this program from another window");
            // Emptying the table makes the new rows start at rowid 1 again, which the statements
            // of the cases depend on.
            support::execOrFail(sps2D(), QStringLiteral("DELETE FROM receivers"));
            threeReceivers();
            auto w = points2D();
            {
                CSqliteDB other(QString::fromLatin1(std::get<0>(GetParam())));
                // Decides whether the commits of this connection count as the program's own. It
                // changes just the wording of the message: another program is named when the
                // change came from outside.
                other.m_countsOwnCommits = !byOther;
                ASSERT_EQ(other.Open(file2D(), QString()), 0);
                for (const QString& sql : c.other)
                    support::execOrFail(other, sql);
            }
            // The person chose 101 and 103.
            select(*w, {0, 2});
            m_ui.expectMessage(QStringLiteral("Are you sure you wat to delete 2 row"), IDYES);
            // Each message starts with the number of records not deleted. A 1 means that the other
            // of the two was deleted, so the line's stored figures are out of date and that
            // message comes first.
            const bool someDeleted = QString::fromLatin1(c.message).startsWith(QLatin1Char('1'));
            if (someDeleted) m_ui.expectMessage(QStringLiteral("no longer agree with its SPS records"));
            m_ui.expectMessage(
                QString::fromLatin1(c.message) +
                (byOther ? QStringLiteral(": another program deleted or replaced them since the list "
                                          "was read.")
                         : QStringLiteral(": they were deleted or replaced since the list was read.")));
            ASSERT_TRUE(w->runCommand(CTablePointRecords::ID_DELETE_SELECTED));
            m_ui.verify();
            EXPECT_EQ(
                stored2D(QStringLiteral("SELECT group_concat(point_number) FROM (SELECT point_number FROM "
                                        "receivers WHERE id=5 ORDER BY point_number)")),
                QString::fromLatin1(c.stored));
            // The list shows what is stored now.
            EXPECT_EQ(w->list()->GetItemCount(),
                      QString::fromLatin1(c.stored).split(QLatin1Char(',')).size());
        }
    }
}

TEST_P(SpsRecordTables, AFailingRowRollsBackDeleteAndSetFields) {
    threeReceivers();
    // Two triggers make one row of each command fail: deleting point 102 (rowid 2) and updating
    // point 103 (rowid 3). Rows handled before the failure have then already been changed inside
    // the transaction.
    support::execOrFail(sps2D(),
                        QStringLiteral("CREATE TRIGGER no_delete BEFORE DELETE ON receivers WHEN "
                                       "old.point_number = 10200 BEGIN SELECT RAISE(ABORT, 'kept'); END"));
    support::execOrFail(sps2D(),
                        QStringLiteral("CREATE TRIGGER no_update BEFORE UPDATE ON receivers WHEN "
                                       "old.point_number = 10300 BEGIN SELECT RAISE(ABORT, 'fixed'); END"));
    auto w = points2D();
    const QStringList cellsBefore = column(*w, PC_LINE);
    select(*w, {0, 1, 2});
    m_ui.expectMessage(QStringLiteral("Are you sure you wat to delete 3 row"), IDYES);
    // The statement finds the row by rowid and also by the line, point and index that were listed.
    // coalesce() turns a listed null into the stored value itself, so a null matches whatever is
    // there. Rowid 1 was deleted before this failure, and the count of 4 shows that it came back.
    m_ui.expectMessage(QStringLiteral(
        "TablePointRecords: DELETE FROM receivers WHERE rowid = 2 AND aproject_id = 0 AND id = 5 AND "
        "ifnull(line_name,'') IS coalesce(100, ifnull(line_name,'')) AND ifnull(point_number,'') IS "
        "coalesce(10200, "
        "ifnull(point_number,'')) AND ifnull(point_index,'') IS coalesce(1, ifnull(point_index,''))\nkept"));
    ASSERT_TRUE(w->runCommand(CTablePointRecords::ID_DELETE_SELECTED));
    EXPECT_EQ(stored2D(QStringLiteral("SELECT count() FROM receivers")), QStringLiteral("4"));
    EXPECT_EQ(w->list()->GetItemCount(), 3);

    // Adding 1 to the line name is 100 in stored units, hence 200 in the failing statement. Rowids
    // 1 and 2 have been updated by then and have to return to 100.
    chooseColumn<CSelectRS>(0, SPS_OP_ADD, QStringLiteral("1"));
    m_ui.expectMessage(
        QStringLiteral("TablePointRecords: UPDATE receivers SET line_name = 200 WHERE rowid = 3\nfixed"));
    w->OnSetFields();
    EXPECT_EQ(stored2D(QStringLiteral("SELECT group_concat(line_name) FROM receivers")),
              QStringLiteral("100,100,100,100"));
    // The cells must not run ahead of the file: after a rollback the list shows the old values.
    EXPECT_EQ(column(*w, PC_LINE), cellsBefore);
    // No transaction is left open.
    EXPECT_EQ(w->connection()->Execute(QStringLiteral("BEGIN")), 0);
    EXPECT_EQ(w->connection()->Execute(QStringLiteral("ROLLBACK")), 0);
}

// Another program's write on the line's SPS file: a moment's is waited for and the change is stored; a longer
// one refuses it naming the file and the field not written; a Cancel of the write writes nothing.
TEST_P(SpsRecordTables, SetFieldsWaitsForAnotherProgramsShortWriteAndALongerOneIsRefusedInWords) {
    threeReceivers();
    auto w = points2D();
    // Limits the wait for a lock to 1.5 s, the figure quoted in the message below. The window's
    // connection was opened before this, so the new limit is passed to it by hand.
    const support::LockWait wait(1500);
    w->connection()->SetLockWait(db::LockWaitMs());
    const QString file = w->connection()->m_fileName;
    const QString before = stored2D(QStringLiteral("SELECT group_concat(elevation, '/') FROM receivers"));
    {
        // Holds the file's write lock for 300 ms, well within the 1.5 s. The change is therefore
        // delayed but stored, and no message is expected.
        support::HeldDatabase other(file, QStringLiteral("IMMEDIATE"), 300);
        ASSERT_TRUE(other.held());
        select(*w, {0, 2});
        chooseColumn<CSelectRS>(11, SPS_OP_ADD, QStringLiteral("1"));
        w->OnSetFields();
        m_ui.verify();
    }
    const QString added = stored2D(QStringLiteral("SELECT group_concat(elevation, '/') FROM receivers"));
    EXPECT_NE(added, before);

    // Held without a time of its own until release(), so the window's wait has to run out.
    support::HeldDatabase other(file, QStringLiteral("IMMEDIATE"));
    ASSERT_TRUE(other.held());
    select(*w, {0, 2});
    chooseColumn<CSelectRS>(11, SPS_OP_ADD, QStringLiteral("1"));
    m_ui.expectMessage(
        QStringLiteral("Another program is writing to %1 and did not finish within 1.5 s.").arg(file));
    w->OnSetFields();
    m_ui.verify();
    // Released before the file is read again and before the Cancel part, which needs to fail for
    // its own reason and not because of the lock.
    other.release();
    // The end of the message names the field and the number of records, so the user knows what was
    // left undone.
    EXPECT_TRUE(m_ui.messageTexts().back().endsWith(
        QStringLiteral("Not written: elevation of the 2 selected records.")))
        << m_ui.messageTexts().back().toStdString();
    EXPECT_EQ(stored2D(QStringLiteral("SELECT group_concat(elevation, '/') FROM receivers")), added);

    // The write's own progress window: its Cancel writes nothing and is said as a Cancel.
    select(*w, {0, 2});
    chooseColumn<CSelectRS>(11, SPS_OP_ADD, QStringLiteral("1"));
    m_ui.expectMessage(QStringLiteral("Cancelled: none of the 2 records was written."));
    // Cancels at the first step. The stored values must equal those before the command, so a
    // cancelled write leaves no row changed, not even one handled before the Cancel.
    m_ui.cancelProgressAtStep(1);
    w->OnSetFields();
    m_ui.verify();
    EXPECT_EQ(stored2D(QStringLiteral("SELECT group_concat(elevation, '/') FROM receivers")), added);
}

TEST_P(SpsRecordTables, SetFieldsComputesOnTheStoredUnitsAndStoresRounded) {
    struct Case {
        int column;
        int operation;
        const char* value;
        const char* stored;
        const char* shown;
        const char* sqlColumn;
    };
    const Case cases[] = {
        {9, SPS_OP_REPLACE, "12.34", "1234", "12.3", "easting"},
        {0, SPS_OP_ADD, "0.5", "150", "1.50", "line_name"},
        {4, SPS_OP_REPLACE, "12.7", "12", "12", "static_correction"},
        {3, SPS_OP_REPLACE, "KL", "KL", "KL", "point_code"},
        {13, SPS_OP_REPLACE, "120558", "120558", "120558", "hhmmss"},
        {11, SPS_OP_MULTIPLY, "2", "2468", "246.8", "elevation"},
        {5, SPS_OP_DIVIDE, "0.5", "250", "25.0", "point_depth"},
        {1, SPS_OP_REPLACE, "3.75", "375", "3.75", "point_number"},
        {10, SPS_OP_REPLACE, "0.29", "29", "0.3", "northing"},
    };
    threeReceivers();
    auto w = points2D();
    for (const Case& c : cases) {
        select(*w, {0, 2});
        chooseColumn<CSelectRS>(c.column, c.operation, QString::fromLatin1(c.value));
        w->OnSetFields();
        // The four stored values are joined in row order. Rows 1 and 3 must hold the new value,
        // and rows 2 and 4 are compared with what they hold themselves, which the check at the end
        // of the test ties to their first values.
        EXPECT_EQ(
            stored2D(QStringLiteral("SELECT group_concat(%1, '/') FROM receivers").arg(c.sqlColumn)),
            QStringLiteral("%1/%2/%1/%3")
                .arg(QString::fromLatin1(c.stored),
                     stored2D(QStringLiteral("SELECT %1 FROM receivers WHERE rowid = 2").arg(c.sqlColumn)),
                     stored2D(QStringLiteral("SELECT %1 FROM receivers WHERE rowid = 4").arg(c.sqlColumn))))
            << c.sqlColumn;
        // The dialog's columns begin after two leading columns of the list, hence the 2.
        EXPECT_EQ(w->list()->GetCellText(0, c.column + 2), QString::fromLatin1(c.shown)) << c.sqlColumn;
        EXPECT_EQ(w->list()->GetCellText(2, c.column + 2), QString::fromLatin1(c.shown)) << c.sqlColumn;
    }
    EXPECT_EQ(stored2D(QStringLiteral(
                  "SELECT typeof(point_code), length(point_code) FROM receivers WHERE rowid = 1")),
              QStringLiteral("text|2"));
    // Rows 2 and 4 (line 6) kept their values.
    EXPECT_EQ(stored2D(QStringLiteral("SELECT easting, line_name FROM receivers WHERE rowid = 2")),
              QStringLiteral("12345679|100"));
}

// A chosen record deleted after the listing: whether the chosen rows are read together (close, increasing
// rowids) or one by one, the deleted one is named and nothing is written. Deleted by another program (its own
// connection to the file) it is another user's doing; deleted by this program, on another of its connections
// or through the main database's unit with the file attached, it is said without blame.
TEST_P(SpsRecordTables, SetFieldsOnARecordDeletedSinceTheListingWritesNothingAndNamesIt) {
    const struct {
        const char* name;
        std::initializer_list<int> rows;
        int deleted; // rowid
    } cases[] = {
        {"a record between others", {0, 1, 2}, 2},
        {"the last record", {0, 1, 2}, 3},
        {"a record chosen alone", {0}, 1},
        {"a record far from the other", {0, 3}, 100},
    };
    // OwnAfterSwitch: this program's connection, while the program's SPS connection had gone on to another
    // line's file (in separated mode another block, the listed one kept aside).
    enum class Deleter { AnotherProgram, OwnConnection, OwnUnit, OwnAfterSwitch };
    // Four ways of deleting the same record. The first comes from outside the program and is
    // called another user's doing; the other three are the program's own commits and must be
    // recognised as such whichever connection made them.
    const struct {
        Deleter deleter;
        const char* said;
    } deleters[] = {
        {Deleter::AnotherProgram, "another user deleted it"},
        {Deleter::OwnConnection, "it was deleted since the list was read"},
        {Deleter::OwnUnit, "it was deleted since the list was read"},
        {Deleter::OwnAfterSwitch, "it was deleted since the list was read"},
    };
    for (const auto& c : cases) {
        for (const auto& d : deleters) {
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(d.said);
            support::execOrFail(sps2D(), QStringLiteral("DELETE FROM receivers"));
            threeReceivers();
            support::execOrFail(sps2D(),
                                QStringLiteral("INSERT INTO receivers (rowid,aproject_id,id,line_name,"
                                               "point_number,point_index,elevation) VALUES "
                                               "(100,0,5,100,10400,1,7)"));
            auto w = points2D();
            const QStringList cellsBefore = column(*w, PC_ELEVATION);
            // Leaves out the deleted record, so the text is the same before and after if nothing
            // else in the table has changed.
            const QString others =
                QStringLiteral(
                    "SELECT group_concat(rowid || ':' || elevation) FROM (SELECT rowid, elevation FROM "
                    "receivers WHERE rowid <> %1 ORDER BY rowid)")
                    .arg(c.deleted);
            const QString before = stored2D(others);
            const QString deleteIt = QStringLiteral("DELETE FROM %1receivers WHERE rowid=%2");
            // The main database's connection does the deleting, with the SPS file attached to it
            // as "sps"; that is why the table name gets a prefix here and none in the other cases.
            if (d.deleter == Deleter::OwnUnit) {
                db::SpsUnit unit(*m_app->m_mainDb, file2D());
                ASSERT_TRUE(unit.ok()) << unit.errorText().toStdString();
                support::execOrFail(*m_app->m_mainDb, deleteIt.arg(QStringLiteral("sps.")).arg(c.deleted));
                ASSERT_TRUE(unit.commit());
            } else {
                if (d.deleter == Deleter::OwnAfterSwitch) {
                    ASSERT_TRUE(
                        m_app->TrySwitchSps2DDatabase(QStringLiteral("1001"), db::SpsOpening::Create));
                }
                CSqliteDB other(QString::fromLatin1(std::get<0>(GetParam())));
                other.m_countsOwnCommits = d.deleter != Deleter::AnotherProgram;
                ASSERT_EQ(other.Open(file2D(), QString()), 0);
                support::execOrFail(other, deleteIt.arg(QString()).arg(c.deleted));
            }
            w->list()->clearSelection();
            for (const int r : c.rows)
                w->list()->SetItemSelected(r, true);
            chooseColumn<CSelectRS>(11, SPS_OP_ADD, QStringLiteral("1"));
            // The read of the missing row is what stops the command, so the message quotes that
            // SELECT and its rowid. It also gives the number of chosen records, as none of them is
            // written.
            m_ui.expectMessage(
                QStringLiteral(
                    "TablePointRecords: SELECT elevation, id, aproject_id FROM receivers WHERE rowid = "
                    "%1\nThe row is no longer in the file: %2. Nothing is written.\n"
                    "Not written: elevation of the %3 selected records.")
                    .arg(c.deleted)
                    .arg(QString::fromLatin1(d.said))
                    .arg(c.rows.size()));
            w->OnSetFields();
            m_ui.verify();
            EXPECT_EQ(stored2D(others), before);
            EXPECT_EQ(column(*w, PC_ELEVATION), cellsBefore);
            // No transaction is left open.
            EXPECT_EQ(w->connection()->Execute(QStringLiteral("BEGIN")), 0);
            EXPECT_EQ(w->connection()->Execute(QStringLiteral("ROLLBACK")), 0);
        }
    }
}

// A swath-sized run of records written together: every row ends with the value its own stored value gives,
// whether the run changes by one amount, by amounts that differ from row to row, or holds a text or an empty
// value among its numbers, across more records than are read at once.
TEST_P(SpsRecordTables, SetFieldsOverALongRunStoresEachRecordsOwnValue) {
    constexpr int kRows = 2500;
    {
        CSqliteDB& db = sps2D();
        // One transaction for all 2500 inserts; otherwise SQLite would commit each row by itself,
        // which is slow on a real file.
        Transaction transaction(db);
        Statement insert(db, QStringLiteral("INSERT INTO receivers (rowid,aproject_id,id,line_name,point_number,"
                                            "point_index,elevation) VALUES (?,0,5,100,?,1,?)"));
        for (int i = 1; i <= kRows; ++i) {
            // Gives each row a value of its own and runs through zero: rowid 1 holds -2993, rowid
            // 428 holds -4 and rowid 429 holds 3. Rowid 1500 gets a text and rowid 2000 a null in
            // place of the number.
            db::SqlValue elevation = std::int64_t(7 * i - 3000);
            if (i == 1500) elevation = QStringLiteral("12.5");
            if (i == 2000) elevation = nullptr;
            insert.bindAll({std::int64_t(i), std::int64_t(100 * i), elevation});
            ASSERT_EQ(insert.exec(), 0);
        }
        ASSERT_EQ(transaction.commit(), 0);
    }
    const auto storedValues = [this] {
        std::vector<db::SqlValue> values;
        Statement read(sps2D(), QStringLiteral("SELECT elevation FROM receivers WHERE id = 5 ORDER BY rowid"));
        while (read.step() == db::SQLITE_ROW)
            values.push_back(read.columnValue(0));
        return values;
    };
    auto w = points2D();
    ASSERT_EQ(w->list()->GetItemCount(), kRows);
    // The steps build on each other, each starting from what the one before it stored. Adding
    // changes a numeric row by a fixed amount, multiplying by an amount that depends on the row,
    // and replacing makes all rows equal.
    const std::pair<int, const char*> steps[] = {
        {SPS_OP_ADD, "0.1"}, {SPS_OP_MULTIPLY, "3"}, {SPS_OP_ADD, "-2.5"}, {SPS_OP_REPLACE, "4"}};
    for (const auto& [operation, typed] : steps) {
        SCOPED_TRACE(typed);
        std::vector<db::SqlValue> expected;
        std::vector<QString> shown;
        {
            // The expected values are worked out row by row from the stored texts before the
            // window writes. The block ends this reading, so the statement is closed when the
            // write starts.
            Statement read(sps2D(),
                           QStringLiteral("SELECT elevation FROM receivers WHERE id = 5 ORDER BY rowid"));
            while (read.step() == db::SQLITE_ROW) {
                const platform::Result<SpsCellChange> change =
                    PointColumnChange(11, operation, QString::fromLatin1(typed), read.columnTextView(0));
                ASSERT_TRUE(change) << qPrintable(change.message());
                expected.push_back(change->value);
                shown.push_back(change->shownText());
            }
        }
        w->OnSelectAll();
        chooseColumn<CSelectRS>(11, operation, QString::fromLatin1(typed));
        w->OnSetFields();
        m_ui.verify();
        // Compares the values with their types, so a number stored as text would not pass as
        // equal.
        EXPECT_EQ(storedValues(), expected);
        // A sample of the cells: the first and last row, those on either side of position 1024,
        // and positions 1498, 1499 and 1999 around the text (rowid 1500) and the null (rowid
        // 2000).
        for (const int row : {0, 1023, 1024, 1498, 1499, 1999, kRows - 1})
            EXPECT_EQ(w->list()->GetCellText(row, PC_ELEVATION), shown[std::size_t(row)]) << row;
    }
}

// Another tool may have stored any 64-bit whole number: replacing a run that holds the smallest one beside
// small ones stores the typed value in each, the run's differences never taken as one amount.
TEST_P(SpsRecordTables, SetFieldsReplacesARunHoldingTheLargestStoredNumbers) {
    {
        CSqliteDB& db = sps2D();
        Statement insert(db, QStringLiteral("INSERT INTO receivers (rowid,aproject_id,id,line_name,point_number,"
                                            "point_index,elevation) VALUES (?,0,5,100,?,1,?)"));
        // The difference from the smallest 64-bit number to the new value lies beyond the 64-bit
        // range, so a run written as "add one amount to each" would overflow. The small numbers
        // beside it make the run look ordinary at its start.
        const std::int64_t stored[] = {0, std::numeric_limits<std::int64_t>::min(), 5,
                                       std::numeric_limits<std::int64_t>::max()};
        for (std::int64_t i = 0; i < 4; ++i) {
            insert.bindAll({i + 1, 100 * (i + 1), stored[i]});
            ASSERT_EQ(insert.exec(), 0);
        }
    }
    auto w = points2D();
    ASSERT_EQ(w->list()->GetItemCount(), 4);
    w->OnSelectAll();
    chooseColumn<CSelectRS>(11, SPS_OP_REPLACE, QStringLiteral("4"));
    w->OnSetFields();
    m_ui.verify();
    // The stored value passed here is arbitrary, as Replace does not depend on it. The same result
    // is therefore expected in all four rows.
    const platform::Result<SpsCellChange> four = PointColumnChange(11, SPS_OP_REPLACE, QStringLiteral("4"), u"0");
    ASSERT_TRUE(four) << qPrintable(four.message());
    Statement read(sps2D(), QStringLiteral("SELECT elevation FROM receivers WHERE id = 5 ORDER BY rowid"));
    std::vector<db::SqlValue> values;
    while (read.step() == db::SQLITE_ROW)
        values.push_back(read.columnValue(0));
    EXPECT_EQ(values, std::vector<db::SqlValue>(4, four->value));
}

TEST_P(SpsRecordTables, SetFieldsComputesFromTheStoredValueNotFromTheShownCell) {
    threeReceivers();
    auto w = points2D();
    ASSERT_EQ(w->list()->GetCellText(0, PC_EASTING), QStringLiteral("123456.8"));
    // In hundredths: 12345678 + 1000 = 12346678, doubled 24693356, a quarter of that 6173339, less
    // 1 is 6173338. Starting from the shown 123456.8 the first step would give 12346680 instead.
    const std::tuple<int, const char*, const char*> steps[] = {
        {SPS_OP_ADD, "10", "12346678"},
        {SPS_OP_MULTIPLY, "2", "24693356"},
        {SPS_OP_DIVIDE, "4", "6173339"},
        {SPS_OP_ADD, "-0.01", "6173338"},
    };
    for (const auto& [operation, value, stored] : steps) {
        select(*w, {0});
        chooseColumn<CSelectRS>(9, operation, QString::fromLatin1(value));
        w->OnSetFields();
        EXPECT_EQ(stored2D(QStringLiteral("SELECT easting FROM receivers WHERE rowid = 1")),
                  QString::fromLatin1(stored))
            << value;
    }
    EXPECT_EQ(w->list()->GetCellText(0, PC_EASTING), QStringLiteral("61733.4"));
    // The other rows kept theirs.
    EXPECT_EQ(stored2D(QStringLiteral("SELECT group_concat(easting) FROM receivers WHERE rowid > 1")),
              QStringLiteral("12345679,12345680,65000050"));
}

TEST_P(SpsRecordTables, TypedValuesThatAreNotWhollyANumberAreRefusedNamingTheField) {
    threeReceivers();
    insertRelation(sps2D(), 0, 5, Relation{});
    // Whole tables are compared before and after, so a refused value may not change any column of
    // any row.
    const QString pointsBefore = stored2D(QStringLiteral("SELECT * FROM receivers ORDER BY rowid"));
    const QString relationsBefore = stored2D(QStringLiteral("SELECT * FROM relations ORDER BY rowid"));
    auto w = points2D();
    auto r = relations2D();
    struct Case {
        bool relations;
        int column;
        int operation;
        const char* value;
        const char* message;
    };
    // Commas and a letter O for a zero are the likely slips. Reading up to the first stray
    // character would turn "123456,78" into 123456 and "2,400" into 2 without a word, so the whole
    // text has to be refused.
    const Case cases[] = {
        {false, 9, SPS_OP_REPLACE, "123456,78", "easting: '123456,78' is not a number"},
        {false, 9, SPS_OP_REPLACE, "52OOOO.2", "easting: '52OOOO.2' is not a number"},
        {false, 9, SPS_OP_ADD, "1O", "easting: '1O' is not a number"},
        {false, 1, SPS_OP_REPLACE, "101,5", "point number: '101,5' is not a number"},
        {false, 4, SPS_OP_MULTIPLY, "2x", "static correction: '2x' is not a number"},
        {true, 8, SPS_OP_REPLACE, "2,400", "to channel: '2,400' is not a number"},
        {true, 11, SPS_OP_ADD, "1,5", "from receiver: '1,5' is not a number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // Written for either dialog, as both offer the same controls. The message is expected
        // before OnOK because OnOK shows it; the dialog must then stay open, so the handler leaves
        // it with Cancel.
        const auto refused = [&](auto& d) {
            d.columnButton(c.column)->setChecked(true);
            d.operationList()->setCurrentIndex(c.operation);
            d.valueEdit()->setText(QString::fromLatin1(c.value));
            m_ui.expectMessage(QString::fromUtf8(c.message));
            d.OnOK();
            EXPECT_NE(d.result(), IDOK);
            return IDCANCEL;
        };
        if (c.relations) {
            select(*r, {0});
            m_ui.onModal<CSelectRelationsColumn>(refused);
            r->OnModifyFields();
        } else {
            select(*w, {0, 1});
            m_ui.onModal<CSelectRS>(refused);
            w->OnSetFields();
        }
    }
    EXPECT_EQ(stored2D(QStringLiteral("SELECT * FROM receivers ORDER BY rowid")), pointsBefore);
    EXPECT_EQ(stored2D(QStringLiteral("SELECT * FROM relations ORDER BY rowid")), relationsBefore);
}

TEST_P(SpsRecordTables, SetFieldsRefusesWhatItCannotCompute) {
    threeReceivers();
    auto w = points2D();
    select(*w, {0});
    // Columns 3, 12 and 13 are the point code, the day and the time. Arithmetic is refused for
    // them, although replacing the code and the time works in the test above.
    for (const int column : {3, 12, 13}) {
        chooseColumn<CSelectRS>(column, SPS_OP_ADD, QStringLiteral("1"));
        m_ui.expectMessage(QStringLiteral("Erre az oszlopra nincs értelmezve ez a művelet"));
        w->OnSetFields();
    }
    // A zero divisor stays in the dialog.
    m_ui.onModal<CSelectRS>([&](CSelectRS& d) {
        d.columnButton(9)->setChecked(true);
        d.operationList()->setCurrentIndex(SPS_OP_DIVIDE);
        d.valueEdit()->setText(QStringLiteral("0"));
        m_ui.expectMessage(QStringLiteral("Nullával nem lehet osztani!"));
        d.OnOK();
        EXPECT_NE(d.result(), IDOK);
        d.operationList()->setCurrentIndex(SPS_OP_ADD);
        // An empty value is handled by operation: Add asks for a value, while Replace takes it as
        // clearing the field and asks for confirmation. No keeps the dialog open and Yes accepts
        // it.
        d.valueEdit()->clear();
        m_ui.expectMessage(QStringLiteral("Add meg az oszlop értékét!"));
        d.OnOK();
        EXPECT_NE(d.result(), IDOK);
        d.operationList()->setCurrentIndex(SPS_OP_REPLACE);
        m_ui.expectMessage(QStringLiteral("Tényleg törölni akarod a easting mezőt?"), IDNO);
        d.OnOK();
        EXPECT_NE(d.result(), IDOK);
        m_ui.expectMessage(QStringLiteral("Tényleg törölni akarod a easting mezőt?"), IDYES);
        d.OnOK();
        EXPECT_EQ(d.m_columnName, QStringLiteral("easting"));
        return d.result();
    });
    w->OnSetFields();
    // Clearing a numeric field stores 0, not a null. The cell then shows "0.0", while a window
    // that loads the row afresh leaves a zero easting blank.
    EXPECT_EQ(stored2D(QStringLiteral("SELECT easting FROM receivers WHERE rowid = 1")), QStringLiteral("0"));
    EXPECT_EQ(w->list()->GetCellText(0, PC_EASTING), QStringLiteral("0.0"));
    m_ui.onModal<CSelectRS>([](CSelectRS&) { return IDCANCEL; });
    w->OnSetFields();
}

TEST_P(SpsRecordTables, ModifyFieldsWorksInWholeNumbersAndStoredHundredths) {
    struct Case {
        int column;
        int operation;
        const char* value;
        const char* stored;
        const char* shown;
        const char* sqlColumn;
    };
    const Case cases[] = {
        {7, SPS_OP_ADD, "2.5", "102", "102", "from_channel"},
        {11, SPS_OP_ADD, "2.5", "100350", "1003.50", "from_receiver"},
        {10, SPS_OP_REPLACE, "1.50", "150", "1.50", "receiver_line_name"},
        {10, SPS_OP_MULTIPLY, "2", "300", "3.00", "receiver_line_name"},
        {4, SPS_OP_DIVIDE, "0.5", "200", "2.00", "source_line_name"},
        {0, SPS_OP_REPLACE, "77", "77", "77", "field_tape_number"},
        {8, SPS_OP_DIVIDE, "2", "120", "120", "to_channel"},
    };
    insertRelation(sps2D(), 0, 5, Relation{});
    insertRelation(sps2D(), 0, 5, Relation{});
    auto w = relations2D();
    for (const Case& c : cases) {
        select(*w, {1});
        chooseColumn<CSelectRelationsColumn>(c.column, c.operation, QString::fromLatin1(c.value));
        w->OnModifyFields();
        EXPECT_EQ(stored2D(QStringLiteral("SELECT %1 FROM relations WHERE rowid = 2").arg(c.sqlColumn)),
                  QString::fromLatin1(c.stored))
            << c.sqlColumn;
        EXPECT_EQ(w->list()->GetCellText(1, c.column + 2), QString::fromLatin1(c.shown)) << c.sqlColumn;
    }
    // The tape number stays a text even when digits are typed. The first relation was not selected
    // and still has channel 100.
    EXPECT_EQ(stored2D(QStringLiteral(
                  "SELECT typeof(field_tape_number), from_channel FROM relations WHERE rowid = 1")),
              QStringLiteral("text|100"));
    // Whole-number columns refuse a divisor whose whole part is 0.
    select(*w, {0});
    // For a channel 0.5 is cut to 0 before dividing, so it is refused like a typed zero. The
    // source line above accepted the same divisor, since it counts in hundredths.
    m_ui.onModal<CSelectRelationsColumn>([&](CSelectRelationsColumn& d) {
        d.columnButton(7)->setChecked(true);
        d.operationList()->setCurrentIndex(SPS_OP_DIVIDE);
        d.valueEdit()->setText(QStringLiteral("0.5"));
        m_ui.expectMessage(QStringLiteral("Nullával nem lehet osztani!"));
        d.OnOK();
        return d.result() == IDOK ? IDOK : IDCANCEL;
    });
    w->OnModifyFields();
    w->list()->clearSelection();
    m_ui.expectMessage(QStringLiteral("Nincs kijelölve egy sor sem!"));
    w->OnModifyFields();
}

TEST_P(SpsRecordTables, TheSteppingButtonWalksTheSelectedRows) {
    for (int i = 0; i < 5; ++i)
        insertPoint(sps2D(), QStringLiteral("receivers"), 0, 5, Point{});
    auto w = points2D();
    QPushButton* step = w->button(CTableWindow::IDC_SHOW_SELECTED);
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(step->text(), QStringLiteral("Click for selected rows!"));
    EXPECT_TRUE(w->button(CTableWindow::IDC_FILTER_SELECTED)->isHidden());
    // The caption names the list row counted from 1 and then its place among the selected rows.
    // Rows 0, 2 and 4 thus give 1, 3 and 5, and the fourth step starts again from the first.
    select(*w, {0, 2, 4});
    QStringList captions;
    for (int i = 0; i < 4; ++i) {
        w->OnShowNextSelected();
        captions << step->text();
    }
    EXPECT_EQ(captions, QStringList({"Selected row (1): 1/3", "Selected row (3): 2/3",
                                     "Selected row (5): 3/3", "Selected row (1): 1/3"}));
    w->OnShowNextSelected();
    // The counter holds the place to be shown next. Five steps over three rows end on the second,
    // so it stands at 3.
    EXPECT_EQ(w->m_selectedPosition, 3);
    // The selection shrinks to two rows while the counter is still 3. The step then goes to the
    // last selected row and the counter begins again at 1.
    select(*w, {0, 2});
    w->OnShowNextSelected();
    EXPECT_EQ(step->text(), QStringLiteral("Selected row (3): 3/2"));
    EXPECT_EQ(w->m_selectedPosition, 1);
    // A click names the clicked row; a row outside the selection counts as the last.
    w->OnListClick(2);
    EXPECT_EQ(step->text(), QStringLiteral("Selected row (3): 2/2"));
    w->OnListClick(3);
    EXPECT_EQ(step->text(), QStringLiteral("Selected row (3): 2/2"));
    // A click on a column header sets the button back to the first selected row.
    w->OnColumnClick(0);
    EXPECT_EQ(step->text(), QStringLiteral("Selected row (1): 1/2"));
}

TEST_P(SpsRecordTables, SearchFindsOnTheMarkedColumnAndSelectAllWorks) {
    threeReceivers();
    auto w = points2D();
    EXPECT_EQ(w->sortColumn(), 0);
    select(*w, {0, 1});
    w->searchEdit()->setText(QStringLiteral("3"));
    EXPECT_EQ(w->list()->GetSelectedRows(), (std::vector<int>{1, 2}));
    // Moves the mark to the point column. The text typed next is looked for there, where "102" is
    // a point number, and no longer in column 0, where "3" was found.
    w->sortColumnChanged(*w->list(), PC_POINT);
    w->searchEdit()->setText(QStringLiteral("102"));
    EXPECT_EQ(w->list()->GetSelectedRows(), (std::vector<int>{1, 2}));
    w->OnUnselectAll();
    EXPECT_EQ(w->list()->GetSelectedCount(), 0);
    w->OnSelectAll();
    EXPECT_EQ(w->list()->GetSelectedCount(), 3);
}

TEST_P(SpsRecordTables, StatementsRunOnTheWindowsConnectionWithItsPrefix) {
    threeReceivers();
    auto w = points2D();
    // The values are bound in the order of the question marks, here elevation 5 for rowid 1.
    EXPECT_TRUE(w->ExecuteSql(QStringLiteral("UPDATE receivers SET elevation = ? WHERE rowid = ?"),
                              {std::int64_t(5), std::int64_t(1)}));
    EXPECT_EQ(stored2D(QStringLiteral("SELECT elevation FROM receivers WHERE rowid = 1")),
              QStringLiteral("5"));
    // A failed statement is reported with the window's prefix, the SQL and SQLite's own text, and
    // ExecuteSql returns false. The prefix differs between the two windows, which is how a message
    // can be traced to its source.
    m_ui.expectMessage(QStringLiteral("TablePointRecords: UPDATE nowhere SET x = 1\nno such table: nowhere"));
    EXPECT_FALSE(w->ExecuteSql(QStringLiteral("UPDATE nowhere SET x = 1")));
    auto r = relations2D();
    m_ui.expectMessage(QStringLiteral("sps2DNew: UPDATE nowhere SET x = 1\nno such table: nowhere"));
    EXPECT_FALSE(r->ExecuteSql(QStringLiteral("UPDATE nowhere SET x = 1")));
}

TEST_P(SpsRecordTables, TheRegistryRunsTheRelationsWindowOnTheGivenLine) {
    insertRelation(sps2D(), 0, 5, Relation{});
    // Has to come first: it enters the SPS windows in the registry, and running by the fields type
    // finds nothing to run without it.
    sps::registerSps();
    ASSERT_TRUE(app::Windows::has<app::SpsRecordTableFields>());
    app::SpsRecordTableFields fields;
    // The fields choose the window. The line id is a number here, while the window itself keeps it
    // as a text.
    fields.kind = app::SpsRecordTableFields::Kind::Relations;
    fields.dimension = QStringLiteral("2D");
    fields.id = 5;
    fields.aprojectId = QStringLiteral("0");
    fields.lineName = QStringLiteral("L5");
    // Looks at the window while it is open: the title and the single row show that the fields
    // arrived. Its IDOK must come back through the registry's run call.
    m_ui.onModal<CTableRelations>([](CTableRelations& w) {
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Relation records of line L5"));
        EXPECT_EQ(w.list()->GetItemCount(), 1);
        return IDOK;
    });
    EXPECT_EQ(app::Windows::run<app::SpsRecordTableFields>(nullptr, fields), IDOK);
}

// Two libraries times two modes: each test of the fixture runs four times, under names such as
// sqlcipher_separated or sqlite3_united.
INSTANTIATE_TEST_SUITE_P(Libraries, SpsRecordTables,
                         ::testing::Combine(::testing::Values("libsqlcipher.so.0", "libsqlite3.so.0"),
                                            ::testing::Bool()),
                         [](const auto& info) {
                             // The library's file name cannot be used as it is, since GoogleTest
                             // does not allow dots in test names. The search for "cipher" picks
                             // the short name.
                             const std::string library =
                                 std::string(std::get<0>(info.param)).find("cipher") != std::string::npos
                                     ? "sqlcipher"
                                     : "sqlite3";
                             return library + (std::get<1>(info.param) ? "_separated" : "_united");
                         });

// The swath editor keeps the title of the swath passed in and returns what was typed.
TEST(EditSwath, TitleShowsTheSwathPassedInAndAnEmptyNameComesBack) {
    support::ScriptedUi ui;
    CEditSwath dlg;
    dlg.m_projectName = QStringLiteral("P7");
    dlg.m_swathName = QStringLiteral("S3");
    dlg.m_comment = QStringLiteral("old");
    dlg.OnInitDialog();
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Edit P7 acquisition project swath S3"));
    EXPECT_EQ(dlg.swathEdit()->text(), QStringLiteral("S3"));
    // An emptied name is accepted by OK and comes back empty, so a caller that needs a name has to
    // check for it. The title was set when the dialog opened and goes on showing S3.
    dlg.swathEdit()->clear();
    dlg.commentEdit()->setText(QStringLiteral("new"));
    dlg.OnOK();
    EXPECT_EQ(dlg.result(), IDOK);
    EXPECT_EQ(dlg.m_swathName, QString());
    EXPECT_EQ(dlg.m_comment, QStringLiteral("new"));
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Edit P7 acquisition project swath S3"));

    CEditSwath cancelled;
    cancelled.m_swathName = QStringLiteral("S4");
    cancelled.OnInitDialog();
    cancelled.swathEdit()->setText(QStringLiteral("changed"));
    // Typed text is copied to the members on OK alone, so after a reject m_swathName still holds
    // the name passed in.
    cancelled.reject();
    EXPECT_EQ(cancelled.result(), IDCANCEL);
    EXPECT_EQ(cancelled.m_swathName, QStringLiteral("S4"));
}

// Reading a typed value as the column runs do: the whole text is the number, or it is refused.
TEST(SpsColumnValues, ATypedValueIsReadWhollyOrRefusedNamingTheField) {
    // Blanks around a number and an exponent are accepted, and an empty text passes for Replace. A
    // comma is refused wherever it stands, so "1,500" is neither 1.5 nor 1500.
    const std::tuple<const char*, int, const char*> cases[] = {
        {"650000.25", SPS_OP_REPLACE, ""},
        {" -0.5 ", SPS_OP_ADD, ""},
        {"1e2", SPS_OP_MULTIPLY, ""},
        {"", SPS_OP_REPLACE, ""},
        {"3,75", SPS_OP_REPLACE, "easting: '3,75' is not a number"},
        {"12.5x", SPS_OP_ADD, "easting: '12.5x' is not a number"},
        {"1,500", SPS_OP_DIVIDE, "easting: '1,500' is not a number"},
        {"abc", SPS_OP_MULTIPLY, "easting: 'abc' is not a number"},
    };
    for (const auto& [text, operation, message] : cases) {
        // The first argument says whether the column belongs to the relations; false with column 9
        // is the easting of the point records, which the messages name.
        const platform::Status status = CheckSpsTypedValue(false, 9, operation, QString::fromLatin1(text));
        EXPECT_EQ(status.message(), QString::fromLatin1(message)) << text;
        EXPECT_EQ(bool(status), *message == 0) << text;
    }
    // A text column takes any text.
    EXPECT_TRUE(CheckSpsTypedValue(false, 3, SPS_OP_REPLACE, QStringLiteral("K,L")));
}

// Row after row, as a run over a swath computes them: each row's change is made from that row's stored value
// and from the typed value of its own call, whatever the rows before it were given.
TEST(SpsColumnValues, EachRowsChangeReadsItsStoredAndTypedValue) {
    // The stored value is given as UTF-16 text, the way the functions take it, and the result is
    // expected as a 64-bit number in stored units. A row with a refusal text expects no value.
    struct Case {
        bool relations;
        int column;
        int operation;
        const char* typed;
        const char16_t* stored;
        std::int64_t value;
        const char* shown;
        const char* refusal;
    };
    // The typed value changes between calls on the same column and operation, so a converted value
    // kept from an earlier call would show. In tenths 0.2 adds 2: the text 12.5 gives 14.5,
    // rounded to 15, and an empty value counts as 0. On the northing the same 0.2 adds 20
    // hundredths. The relation's 9 / 2 is cut to 4.
    const Case cases[] = {
        {false, 11, SPS_OP_ADD, "0.1", u"1200", 1201, "120.1", ""},
        {false, 11, SPS_OP_ADD, "0.1", u"-15", -14, "-1.4", ""},
        {false, 11, SPS_OP_ADD, "0.2", u"1200", 1202, "120.2", ""},
        {false, 11, SPS_OP_ADD, "0.2", u"12.5", 15, "1.5", ""},
        {false, 11, SPS_OP_ADD, "0.2", u"", 2, "0.2", ""},
        {false, 11, SPS_OP_ADD, "0.2", u" 40 ", 42, "4.2", ""},
        {false, 11, SPS_OP_ADD, "0.2", u"abc", 0, "", "The stored value 'abc' is not a number"},
        {false, 11, SPS_OP_ADD, "x", u"1200", 0, "", "elevation: 'x' is not a number"},
        {false, 10, SPS_OP_ADD, "0.2", u"1200", 1220, "12.2", ""},
        {false, 0, SPS_OP_MULTIPLY, "2", u"100100", 200200, "2002.00", ""},
        {false, 4, SPS_OP_ADD, "2", u"-7", -5, "-5", ""},
        {false, 4, SPS_OP_ADD, "2", u"-0", 2, "2", ""},
        {false, 4, SPS_OP_ADD, "2", u"9999999999", 0, "", "10000000001.00 does not fit into a 32-bit integer!"},
        {true, 1, SPS_OP_ADD, "2", u"-7", -5, "-5", ""},
        {true, 4, SPS_OP_ADD, "0.5", u"100100", 100150, "1001.50", ""},
        {true, 1, SPS_OP_DIVIDE, "2", u"9", 4, "4", ""},
    };
    for (const Case& c : cases) {
        const QString typed = QString::fromLatin1(c.typed);
        const QStringView stored(c.stored);
        const platform::Result<SpsCellChange> change =
            c.relations ? RelationColumnChange(c.column, c.operation, typed, stored)
                        : PointColumnChange(c.column, c.operation, typed, stored);
        const QString label = QStringLiteral("%1 %2 %3").arg(c.column).arg(typed, stored.toString());
        // A result must be present exactly when no refusal is expected. ASSERT stops here because
        // the lines below read the value or the message.
        ASSERT_EQ(bool(change), *c.refusal == 0) << qPrintable(label);
        if (!change) {
            EXPECT_EQ(change.message(), QString::fromLatin1(c.refusal)) << qPrintable(label);
            continue;
        }
        // Checks the stored number and the shown text separately, since 1220 hundredths are shown
        // as "12.2" while 100150 in a line column is shown as "1001.50".
        EXPECT_EQ(change->value, db::SqlValue(c.value)) << qPrintable(label);
        EXPECT_EQ(change->shownText(), QString::fromLatin1(c.shown)) << qPrintable(label);
    }
}

} // namespace
