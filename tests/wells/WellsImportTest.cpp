/*
 * Drives the two text imports of wells, three columns through CReadWells and five columns through
 * CTableWells or ImportFiveColumns, and reads the tables back to see what was stored. A fixture
 * test writes its text file, queues the expected messages and dialog answers, and only then calls
 * the dialog's method, because the boxes come up inside that call. Three-column files give metres,
 * which are stored times 100, so 650000 becomes 65000000; five-column files already give whole
 * stored units. The seeded wells take xid 1 to 4, so later checks pick out new rows with xid>4.
 */
#include "wells/WellsImport.h"
#include "wells/ReadWells.h"
#include "wells/TableWells.h"

#include "WellsTestSupport.h"
#include "controls/DisplayTextFile.h"
#include "controls/ListCtrlEx.h"
#include "controls/SelectOne.h"
#include "platform/Progress.h"
#include "db/DatabaseFile.h"
#include "support/HeldDatabase.h"
#include "support/LockWait.h"
#include "support/SqliteTool.h"
#include "wells/CountryProjection.h"

#include <QComboBox>
#include <QPushButton>

using namespace wellstest;

namespace {

class WellsImportTest : public WellsAppTest {
protected:
    // The rows cover the cases of a name lookup: Same is stored once in projection 1, Twin twice
    // in it, and Other only in projection 2. Adding a row here shifts the xids and the count of 4
    // that the tests below rely on.
    void seed() override {
        exec(QStringLiteral(
            "INSERT INTO wells (xid,well,country_id,projection_id,easting,northing,e_bottom,n_bottom) VALUES "
            "(1,'Same',1,1,65000000,25000000,0,0),(2,'Twin',1,1,65000000,25000000,0,0),"
            "(3,'Twin',1,1,65100000,25000000,0,0),(4,'Other',1,2,65000000,25000000,0,0)"));
    }

    // The file is closed when f goes out of scope, so its bytes are on disk before a caller uses
    // the path. Writing the same name again replaces the earlier content.
    QString writeFile(const char* name, const QByteArray& bytes) {
        const QString path = m_dir.file(QString::fromLatin1(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }

    // A CReadWells with Hungary and EOV chosen.
    std::unique_ptr<CReadWells> openReader(int upholeMode = 0) {
        auto dlg = std::make_unique<CReadWells>(app());
        dlg->m_upholeMode = upholeMode;
        dlg->OnInitDialog();
        // The wells reader is reached through the label, the upholes reader through the name.
        CCountryProjection& picker = dlg->countryProjection();
        clickCountry(upholeMode ? picker.countryName() : picker.countryLabel(), "1", "Hungary");
        // Only the country is clicked, and EOV, its projection with xid 1, must be chosen as a
        // result. The tests rely on this when they expect projection_id 1 in the rows they insert.
        EXPECT_EQ(dlg->countryProjection().m_projection, QStringLiteral("EOV"));
        return dlg;
    }

    // Flattens a list row for one comparison. The cells are the row number, the rowid of the
    // stored well it matches (empty for a new one), name, easting, northing, distance in metres
    // from the stored place, and the remark; the tick is appended as an eighth entry.
    static QStringList row(const CReadWells& dlg, int r) {
        QStringList cells;
        for (int c = 0; c < 7; ++c)
            cells.append(dlg.list()->GetCellText(r, c));
        cells.append(dlg.list()->GetCheck(r) ? QStringLiteral("checked") : QStringLiteral("unchecked"));
        return cells;
    }
};

TEST(WellsImportRead, ThreeColumnRowsAsATable) {
    // Semicolons, tabs and blanks all separate fields and may be mixed, empty lines are passed
    // over, and an apostrophe in a name becomes a blank. A line with four fields ends the reading,
    // but the rows before it are kept.
    const struct {
        const char* text;
        int rows;
        bool stopped;
        const char* first;
    } cases[] = {
        {"W-1;650000.1;250000.4\n", 1, false, "W-1|650000.1|250000.4"},
        {"  W-1\t650000.1 ;250000.4  \r\n\r\nW-2 1 2\r\n", 2, false, "W-1|650000.1|250000.4"},
        {"O'Hara 1 2\n", 1, false, "O Hara|1.0|2.0"},
        {"A 1 2\nWell 1 650000 250000\nB 3 4\n", 1, true, "A|1.0|2.0"},
    };
    for (const auto& c : cases) {
        const wells::ThreeColumnRead read = wells::ReadThreeColumns(QString::fromUtf8(c.text), 100);
        ASSERT_EQ(int(read.rows.size()), c.rows) << c.text;
        EXPECT_EQ(read.stopped, c.stopped) << c.text;
        // The ASSERT on the row count has to come first: it keeps front() from being called on an
        // empty vector.
        const wells::ReadRow& r = read.rows.front();
        EXPECT_EQ(QStringList({r.name, r.easting, r.northing}).join(QLatin1Char('|')),
                  QString::fromUtf8(c.first));
    }
    // Because a blank separates fields, the name "Well 1" counts as two, and the line has the four
    // fields Well, 1, 650000 and 250000.
    const auto bad = wells::ReadThreeColumns(QStringLiteral("Well 1 650000 250000"), 100);
    EXPECT_EQ(bad.fieldCount, 4);
    EXPECT_EQ(bad.badLine, QStringLiteral("Well 1 650000 250000"));
}

TEST_P(WellsImportTest, ComparesWithTheStoredRowsOfTheProjection) {
    auto dlg = openReader();
    // The four lines take different paths: Same is already at its stored place, Twin has moved,
    // Other is stored only under another projection and O'Hara is not stored at all.
    dlg->ReadFile(writeFile("w.txt", "Same 650000 250000\nTwin 650003 250004\nOther 650000 250000\n"
                                     "O'Hara 650000.7 250000.4\n"));
    ASSERT_EQ(dlg->list()->GetItemCount(), 4);
    EXPECT_EQ(row(*dlg, 0), QStringList({"1", "1", "Same", "650000.0", "250000.0", "0",
                                         "1 well exists with the same name in the database.", "unchecked"}));
    // Twin is 3 m east and 4 m north of xid 2, hence 5.0. Two stored wells share the name, and the
    // row is tied to the one with the lower xid.
    EXPECT_EQ(row(*dlg, 1), QStringList({"2", "2", "Twin", "650003.0", "250004.0", "5.0",
                                         "2 wells exist with the same name in the database.", "checked"}));
    // Other exists with these very coordinates, but in HD72, so under EOV it counts as a new well
    // with no rowid and no remark.
    EXPECT_EQ(row(*dlg, 2), QStringList({"3", "", "Other", "650000.0", "250000.0", "", "", "checked"}));
    EXPECT_EQ(row(*dlg, 3), QStringList({"4", "", "O Hara", "650000.7", "250000.4", "", "", "checked"}));
    EXPECT_TRUE(dlg->okButton()->isEnabled());

    // The unticked Same is left out; Other and O Hara are inserted and Twin is updated. The odd
    // singulars and plurals are part of the compared text.
    m_ui.expectMessage(QStringLiteral("2 well are inserted, 1 wells are updated"));
    dlg->OnOK();
    EXPECT_EQ(dlg->result(), platform::IDOK);
    // Only xid 2 moves. The second Twin, xid 3, and the HD72 Other, xid 4, keep their values, and
    // the new rows follow in the order of the file.
    EXPECT_EQ(query(QStringLiteral("SELECT xid,well,country_id,projection_id,easting,northing FROM wells "
                                   "ORDER BY xid")),
              QStringLiteral("1|Same|1|1|65000000|25000000\n2|Twin|1|1|65000300|25000400\n"
                             "3|Twin|1|1|65100000|25000000\n4|Other|1|2|65000000|25000000\n"
                             "5|Other|1|1|65000000|25000000\n6|O Hara|1|1|65000070|25000040"));
}

TEST_P(WellsImportTest, AnExcelFileIsRefusedWithItsLineOrReadPastItsHeader) {
    auto dlg = openReader();
    const QString comma = writeFile("comma.csv", "Well;Easting;Northing\r\nW-1;650123,46;250456,78\r\n");
    m_ui.expectMessage(comma +
                       QStringLiteral("\n2. line:\nW-1;650123,46;250456,78\n'650123,46' is not a number"));
    dlg->ReadFile(comma);
    EXPECT_EQ(dlg->list()->GetItemCount(), 0);
    EXPECT_FALSE(dlg->okButton()->isEnabled());

    const QString points = writeFile("points.csv", "Well;Easting;Northing\r\nW-1;650123.46;250456.78\r\n");
    m_ui.expectMessage(
        points + QStringLiteral(": its first line is a header, it was not read:\nWell;Easting;Northing"));
    dlg->ReadFile(points);
    ASSERT_EQ(dlg->list()->GetItemCount(), 1);
    // The list shows one decimal, so 650123.46 appears as 650123.5. The value stored below is
    // still 65012346: the import must not take its coordinates from the displayed text.
    EXPECT_EQ(row(*dlg, 0), QStringList({"1", "", "W-1", "650123.5", "250456.8", "", "", "checked"}));
    m_ui.expectMessage(QStringLiteral("1 wells are inserted"));
    dlg->OnOK();
    EXPECT_EQ(support::sqlite3Tool(app().m_seismicDatabase,
                                   QStringLiteral("SELECT easting, northing FROM wells WHERE well='W-1'")),
              QStringLiteral("65012346|25045678"));
}

TEST_P(WellsImportTest, AReimportThatAgreesChangesNothingAndUpdatesCountTheWellsChanged) {
    // Gives Same a place with hundredths, which the one-decimal display cannot show, so the file
    // agrees with it only if the comparison uses full stored units.
    exec(QStringLiteral("UPDATE wells SET easting=65012346, northing=25045678 WHERE xid=1"));
    auto dlg = openReader();
    const QString path =
        writeFile("w.txt", "Same 650123.46 250456.78\nTwin 650003 250004\nTwin 650003 250004\n");
    // The repeat is announced even though both Twin lines say the same. Line numbers start at 1.
    m_ui.expectMessage(
        path +
        QStringLiteral(": a name given on more than one line is read from its last line:\nTwin: lines 2, 3"));
    dlg->ReadFile(path);
    ASSERT_EQ(dlg->list()->GetItemCount(), 2);
    // Exact agreement is shown as a bare "0", whereas a real distance carries a decimal, such as
    // "5.0". Such a row starts unticked.
    EXPECT_EQ(dlg->list()->GetCellText(0, 5), QStringLiteral("0"));
    EXPECT_FALSE(dlg->list()->GetCheck(0));
    // Ticked anyway, the agreeing row writes nothing; the name given twice is one row and moves its well
    // once.
    dlg->list()->SetCheck(0, true);
    // Two rows are ticked but the count is 1, since Same already has these coordinates. Of the two
    // stored Twins only xid 2 moves.
    m_ui.expectMessage(QStringLiteral("1 wells are updated"));
    dlg->OnOK();
    EXPECT_EQ(query(QStringLiteral("SELECT xid,easting,northing FROM wells WHERE xid<=3 ORDER BY xid")),
              QStringLiteral("1|65012346|25045678\n2|65000300|25000400\n3|65100000|25000000"));
}

TEST_P(WellsImportTest, AFourFieldLineStopsTheReadingAndKeepsTheRowsBefore) {
    auto dlg = openReader();
    m_ui.expectMessage(QStringLiteral("Well 1 650000 250000\nNumber of columns 4 instead of 3."));
    // W-1 was read before the bad line and stays visible; W-3 after it is not read. The OK button
    // stays disabled, so part of a file cannot be imported by clicking it.
    dlg->ReadFile(writeFile("w.txt", "W-1;650000.1;250000.4\nWell 1 650000 250000\nW-3 1 2\n"));
    EXPECT_EQ(dlg->list()->GetItemCount(), 1);
    EXPECT_FALSE(dlg->okButton()->isEnabled());
}

TEST_P(WellsImportTest, AFailingRowWritesNothingAndTheDialogStaysOpen) {
    auto dlg = openReader();
    dlg->ReadFile(writeFile("w.txt", "W-1;650000.1;250000.4\nW-2 1 2\n"));
    // The trigger refuses only W-2, the second row. W-1 is accepted before it, which makes the
    // test show whether an insert that had already succeeded is taken back.
    exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON wells WHEN NEW.well='W-2' BEGIN "
                        "SELECT RAISE(ABORT,'refused'); END"));
    m_ui.expectMessage(QStringLiteral("refused"));
    dlg->OnOK();
    // The result stays 0, not IDOK, because a failed import must not end the dialog.
    EXPECT_EQ(dlg->result(), 0);
    // Still the four seeded wells: the insert of W-1 was undone together with the refused one.
    EXPECT_EQ(query(QStringLiteral("SELECT count() FROM wells")), QStringLiteral("4"));
    // The file is not read again. The second OnOK works from the list left by the failed attempt,
    // so that failure must leave the rows and their ticks as they were.
    exec(QStringLiteral("DROP TRIGGER refuse"));
    m_ui.expectMessage(QStringLiteral("2 wells are inserted"));
    dlg->OnOK();
    EXPECT_EQ(query(QStringLiteral("SELECT easting,northing FROM wells WHERE well='W-1'")),
              QStringLiteral("65000010|25000040"));
}

// Another program's write on the main database: a moment's is waited for and the wells are stored; a
// longer one refuses the import in words that name the file and what was not written.
TEST_P(WellsImportTest, AnImportWaitsForAnotherProgramsShortWriteAndALongerOneIsRefusedInWords) {
    // This must precede the next line, which passes db::LockWaitMs() on to the open connection.
    // The 1500 ms return as the "1.5 s" of the message below.
    const support::LockWait wait(1500);
    db().SetLockWait(db::LockWaitMs());
    auto dlg = openReader();
    dlg->ReadFile(writeFile("w.txt", "W-1;650000.1;250000.4\nW-2 1 2\n"));
    {
        // The lock is held for 300 ms, well within the 1500 ms wait, so OnOK gets through once it
        // ends. An IMMEDIATE transaction in SQLite takes the write lock at its start, without
        // having to write anything.
        support::HeldDatabase other(db().m_fileName, QStringLiteral("IMMEDIATE"), 300);
        ASSERT_TRUE(other.held());
        m_ui.expectMessage(QStringLiteral("2 wells are inserted"));
        dlg->OnOK();
        // Checked inside the block, so the success message is settled before the second half
        // queues its own.
        m_ui.verify();
    }
    EXPECT_EQ(query(QStringLiteral("SELECT count() FROM wells WHERE well IN ('W-1','W-2')")),
              QStringLiteral("2"));

    auto again = openReader();
    again->ReadFile(writeFile("w3.txt", "W-3;650000.1;250000.4\n"));
    // With no duration given, the lock stays until release() below and outlasts the whole wait. It
    // is taken after ReadFile, so only the writing in OnOK meets it.
    support::HeldDatabase other(db().m_fileName, QStringLiteral("IMMEDIATE"));
    ASSERT_TRUE(other.held());
    m_ui.expectMessage(QStringLiteral("Another program is writing to %1 and did not finish within 1.5 s.")
                           .arg(db().m_fileName));
    again->OnOK();
    m_ui.verify();
    other.release();
    // expectMessage accepts a text that continues beyond the expected part, so the closing
    // sentence needs its own check.
    EXPECT_TRUE(m_ui.messageTexts().back().endsWith(
        QStringLiteral("Nothing was written: none of the 1 checked wells is imported.")))
        << m_ui.messageTexts().back().toStdString();
    EXPECT_FALSE(m_ui.messageTexts().back().contains(QStringLiteral("right")));
    EXPECT_EQ(query(QStringLiteral("SELECT count() FROM wells WHERE well='W-3'")), QStringLiteral("0"));
}

TEST_P(WellsImportTest, AnotherCountryOrProjectionEmptiesTheList) {
    auto dlg = openReader();
    dlg->ReadFile(writeFile("w.txt", "W-1 1 2\n"));
    ASSERT_EQ(dlg->list()->GetItemCount(), 1);
    QComboBox& combo = *dlg->countryProjection().combo();
    // The rowids, distances and ticks in the list were worked out against the wells of EOV. They
    // would be wrong for HD72, so the change must empty the list and disable OK.
    combo.setCurrentIndex(combo.findText(QStringLiteral("HD72")));
    EXPECT_EQ(dlg->list()->GetItemCount(), 0);
    EXPECT_FALSE(dlg->okButton()->isEnabled());
}

TEST_P(WellsImportTest, UpholeModeTexts) {
    // Two upholes with one name at 100 m, 200 m. The file puts U-1 at 100.5 m, half a metre away,
    // so its row is ticked without help from the test.
    exec(QStringLiteral("INSERT INTO upholes (xid,uphole,country_id,projection_id,easting,northing) VALUES "
                        "(1,'U-1',1,1,10000,20000),(2,'U-1',1,1,10000,20000)"));
    auto dlg = openReader(1);
    EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Read in uphole files!"));
    dlg->ReadFile(writeFile("u.txt", "U-1 100.5 200\nU-2 1 2\n"));
    EXPECT_EQ(dlg->list()->GetCellText(0, 6),
              QStringLiteral("2 uphole exist with the same name in the database."));
    m_ui.expectMessage(QStringLiteral("1 well are inserted, 1 wells are updated"));
    dlg->OnOK();
    // As with wells, only the first of the same-named rows is updated, 100.5 m becoming 10050, and
    // U-2 is added as xid 3.
    EXPECT_EQ(query(QStringLiteral("SELECT xid,uphole,easting FROM upholes ORDER BY xid")),
              QStringLiteral("1|U-1|10050\n2|U-1|10000\n3|U-2|100"));
}

TEST_P(WellsImportTest, FiveColumnsImportSkipsAndReports) {
    auto table = std::make_unique<CTableWells>(app());
    table->OnInitDialog();
    // Seven lines, one of them empty. New-1 and New-2 go in, Same is skipped, Bad is refused, and
    // Short with its four fields ends the reading, so Later is never reached. That leaves the 4
    // wells of the summary.
    m_ui.queueOpenFileName(
        writeFile("five.txt", "New-1\tHungary\tEOV\t65000000\t25000000\r\n\r\nSame\tHungary\tHD72\t1\t2\r\n"
                              "Bad\tNowhere\tEOV\t1\t2\r\nNew-2 \t Hungary\tEOV\t65000100\t25000100\r\n"
                              "Short\tHungary\tEOV\t1\r\nLater\tHungary\tEOV\t1\t2\r\n"));
    m_ui.expectMessage(QStringLiteral("Number of columns is 4 instead of 5."));
    m_ui.onModal<CDisplayTextFile>([this](CDisplayTextFile& shown) {
        EXPECT_EQ(shown.m_caption, QStringLiteral("Skipped wells"));
        const QString text = QString::fromUtf8(readAll(shown.m_path));
        // Same is stored under EOV while the file gives HD72, yet it counts as existing: this
        // import matches the name whatever the projection, unlike the three-column one.
        EXPECT_TRUE(text.contains(QStringLiteral(
            "The following wells were not inserted into database as they already exist.\r\n\r\nSame\r\n")));
        EXPECT_TRUE(text.contains(
            QStringLiteral("(whole stored units).\r\n\r\nBad\tNowhere\tEOV\t1\t2\r\n    unknown country name "
                           "\"Nowhere\"\r\n")));
        return platform::IDOK;
    });
    m_ui.expectMessage(QStringLiteral("2 wells are inserted into database from 4 wells in the text file."));
    // The box about the column count, the report and the summary all come up during this call, so
    // their answers had to be queued before it.
    table->OnReadFiveColumns();
    // Unlike the three-column dialog, which disables OK after a bad line, this import keeps the
    // rows it stored before the stop. New-2 has blanks around its tab in the file and is stored
    // without them.
    EXPECT_EQ(
        query(QStringLiteral("SELECT well,country_id,projection_id,easting,northing FROM wells WHERE xid>4 "
                             "ORDER BY xid")),
        QStringLiteral("New-1|1|1|65000000|25000000\nNew-2|1|1|65000100|25000100"));
}

TEST_P(WellsImportTest, FiveColumnsRefusedRowsAreReportedWithTheirReasons) {
    // Top and bottom coordinates where the country and projection names belong.
    auto table = std::make_unique<CTableWells>(app());
    table->OnInitDialog();
    m_ui.queueOpenFileName(writeFile("five.txt", "HU-D1\t650500\t200500\t650800\t200300\n"
                                                 "HU-D2\t649100\t201800\t649300\t201600\n"));
    QString shownText;
    // The handler reads the file the dialog was given. The same text is then looked for in the
    // report left in the folder, so what is shown and what is kept are both checked.
    m_ui.onModal<CDisplayTextFile>([&](CDisplayTextFile& shown) {
        shownText = QString::fromUtf8(readAll(shown.m_path));
        return platform::IDOK;
    });
    m_ui.expectMessage(QStringLiteral("0 wells are inserted into database from 2 wells in the text file."));
    table->OnReadFiveColumns();
    // reportPath gives an empty path unless exactly one file matches, so a second report would
    // fail the next check as well.
    const QString report = reportPath(m_dir.path(), QStringLiteral("skipped_"));
    ASSERT_FALSE(report.isEmpty());
    const QString expected = QStringLiteral(
        "The following rows were not inserted: unknown country, projection system or coordinates.\r\n"
        "Fields of a row, TAB separated: well name, country name, projection name, easting, northing "
        "(whole stored units).\r\n\r\n"
        "HU-D1\t650500\t200500\t650800\t200300\r\n"
        "    unknown country name \"650500\"; unknown projection name \"200500\"\r\n"
        "HU-D2\t649100\t201800\t649300\t201600\r\n"
        "    unknown country name \"649100\"; unknown projection name \"201800\"\r\n");
    // body() cuts off the report's header down to the database line, since its date, version and
    // path differ from run to run.
    EXPECT_EQ(body(readAll(report)), expected);
    EXPECT_EQ(body(shownText.toUtf8()), expected);
    // The summary keeps its count and points to the report.
    ASSERT_FALSE(m_ui.messages().empty());
    EXPECT_EQ(m_ui.messages().back().text,
              QStringLiteral("0 wells are inserted into database from 2 wells in the text file.\n"
                             "The rows not inserted, and why, are listed in %1")
                  .arg(report));
    EXPECT_EQ(query(QStringLiteral("SELECT count() FROM wells")), QStringLiteral("4"));
}

TEST_P(WellsImportTest, FiveColumnsReasonsAsATable) {
    // The last case has three faults in one line: they are all listed, in field order and joined
    // by semicolons. 1e5 and 2.0 are whole in value, but a coordinate must be written as a plain
    // whole number.
    const struct {
        const char* line;
        const char* reason;
    } cases[] = {
        {"A\tNowhere\tEOV\t1\t2", "unknown country name \"Nowhere\""},
        {"A\tHungary\tUTM\t1\t2", "unknown projection name \"UTM\""},
        {"A\tHungary\tEOV\t650000.5\t2", "easting \"650000.5\" is not a whole number of stored units"},
        {"A\tHungary\tEOV\t1\tnorth", "northing \"north\" is not a whole number of stored units"},
        {"A\tAtlantis\tEOV\t1e5\t2.0",
         "unknown country name \"Atlantis\"; easting \"1e5\" is not a whole number of stored units; northing "
         "\"2.0\" is not a whole number of stored units"},
    };
    platform::NullProgress progress;
    // Serves as both the country and the projection lookup. An empty result means an unknown name,
    // and the comparison is exact, so a name with a blank still attached would not be found.
    const auto lookup = [](const QString& name) {
        return name == QLatin1String("Hungary") || name == QLatin1String("EOV") ? QStringLiteral("1")
                                                                                : QString();
    };
    for (const auto& c : cases) {
        const auto result =
            wells::ImportFiveColumns(db(), QString::fromUtf8(c.line), lookup, lookup, progress);
        // A refused row is not a failure of the import: ok stays true and the row is returned with
        // its reason.
        EXPECT_TRUE(result.ok) << c.line;
        EXPECT_EQ(result.inserted, 0) << c.line;
        ASSERT_EQ(result.refused.size(), 1u) << c.line;
        EXPECT_EQ(result.refused.front().line, QString::fromUtf8(c.line));
        EXPECT_EQ(result.refused.front().reason, QString::fromUtf8(c.reason));
    }
    // Blanks around a field are not part of it.
    const auto trimmed = wells::ImportFiveColumns(db(), QStringLiteral("B \t Hungary\tEOV \t 1\t2 "), lookup,
                                                  lookup, progress);
    // The lookup knows "Hungary" but not " Hungary", so this insert succeeds only if the fields
    // are trimmed before they are looked up.
    EXPECT_EQ(trimmed.inserted, 1);
    EXPECT_TRUE(trimmed.refused.empty());
}

TEST_P(WellsImportTest, ACancelledFiveColumnsImportIsSaidAsACancelAndReportsTheLinesItDidNotRead) {
    auto table = std::make_unique<CTableWells>(app());
    table->OnInitDialog();
    m_ui.queueOpenFileName(writeFile("five.txt", "A\tHungary\tEOV\t1\t2\nBad\tNowhere\tEOV\t1\t2\n"
                                                 "B\tHungary\tEOV\t1\t2\nC\tHungary\tEOV\t1\t2\n"));
    // Two lines are done when the third step cancels: A is inserted and Bad is refused. B and C
    // are not reached, so the box says 1 of 4 inserted and 2 not reached.
    m_ui.cancelProgressAtStep(3);
    m_ui.onModal<CDisplayTextFile>([](CDisplayTextFile&) { return platform::IDOK; });
    // A went in before the Cancel and stays; the box names the Cancel and the wells it left unread.
    m_ui.expectMessage(QStringLiteral(
        "Cancelled!\n\n1 of 4 wells inserted before the Cancel.\nNot reached (not inserted): 2 wells.\n"
        "The rows not inserted, and why, are listed in "));
    table->OnReadFiveColumns();
    m_ui.verify();
    // The refused row is reported as in a complete run, and the count of unread lines follows it
    // at the end.
    EXPECT_EQ(
        body(readAll(reportPath(m_dir.path(), QStringLiteral("skipped_")))),
        QStringLiteral(
            "The following rows were not inserted: unknown country, projection system or coordinates.\r\n"
            "Fields of a row, TAB separated: well name, country name, projection name, easting, northing "
            "(whole stored units).\r\n\r\n"
            "Bad\tNowhere\tEOV\t1\t2\r\n"
            "    unknown country name \"Nowhere\"\r\n"
            "\r\nThe reading was cancelled: the last 2 lines of the file were not read.\r\n"));
    EXPECT_EQ(query(QStringLiteral("SELECT group_concat(well) FROM wells WHERE xid>4")), QStringLiteral("A"));
}

TEST_P(WellsImportTest, AFiveColumnsImportWithNothingSkippedLeavesNoReport) {
    auto table = std::make_unique<CTableWells>(app());
    table->OnInitDialog();
    // No answer is queued for CDisplayTextFile, so a report dialog opening here would be an
    // unexpected prompt and fail the test.
    m_ui.queueOpenFileName(writeFile("five.txt", "A\tHungary\tEOV\t1\t2\n"));
    m_ui.expectMessage(QStringLiteral("1 wells are inserted into database from 1 wells in the text file."));
    table->OnReadFiveColumns();
    // The whole text is compared, because expectMessage alone would also accept a summary that
    // goes on to name a report.
    EXPECT_EQ(m_ui.messages().back().text,
              QStringLiteral("1 wells are inserted into database from 1 wells in the text file."));
    EXPECT_TRUE(QDir(m_dir.path()).entryList({QStringLiteral("skipped_*")}, QDir::Files).isEmpty());
}

TEST_P(WellsImportTest, AFailingFiveColumnsInsertKeepsNothing) {
    exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON wells WHEN NEW.well='B' BEGIN "
                        "SELECT RAISE(ABORT,'refused'); END"));
    platform::NullProgress progress;
    const auto lookup = [](const QString& name) {
        return name == QLatin1String("Hungary") || name == QLatin1String("EOV") ? QStringLiteral("1")
                                                                                : QString();
    };
    const auto result = wells::ImportFiveColumns(
        db(), QStringLiteral("A\tHungary\tEOV\t1\t2\nB\tHungary\tEOV\t1\t2\n"), lookup, lookup, progress);
    // A failed insert differs from a cancel: a cancel keeps the rows already written, while here
    // A, accepted before B was refused, is undone and the count stays at 4.
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.error.contains(QStringLiteral("refused")));
    EXPECT_EQ(query(QStringLiteral("SELECT count() FROM wells")), QStringLiteral("4"));
    // The transaction is closed: a new one can begin.
    EXPECT_EQ(db().Execute(QStringLiteral("BEGIN")), 0);
    // Ends the transaction that was opened only as a probe. SQLite refuses a BEGIN inside another
    // transaction, so the 0 above shows that the failed import left none open.
    db().Execute(QStringLiteral("ROLLBACK"));
}

TEST_P(WellsImportTest, QuotedNamesAreStoredWithoutTheirQuotesAndMatchTheUnquotedOnes) {
    auto dlg = openReader();
    // A spreadsheet's "quote all text cells": the header, the names and even numbers in quotes.
    const QString quoted = writeFile("quoted.csv", "\"Well\";\"Easting\";\"Northing\"\r\n"
                                                   "\"CSV-C1\";650000.25;230000.75\r\n"
                                                   "\"CSV \"\"Q\"\" 2\";\"650100\";230100\r\n");
    m_ui.expectMessage(quoted + QStringLiteral(": its first line is a header, it was not read:\n"
                                               "\"Well\";\"Easting\";\"Northing\""));
    dlg->ReadFile(quoted);
    ASSERT_EQ(dlg->list()->GetItemCount(), 2);
    // Inside a quoted field a doubled quote stands for one, and blanks do not separate, so "CSV
    // ""Q"" 2" is a single name with its inner quotes kept. The quoted 650100 is still read as a
    // number.
    EXPECT_EQ(row(*dlg, 1), QStringList({"2", "", "CSV \"Q\" 2", "650100.0", "230100.0", "", "", "checked"}));
    m_ui.expectMessage(QStringLiteral("2 wells are inserted"));
    dlg->OnOK();

    // The same wells from an unquoted file are the stored ones, at the same place.
    auto again = openReader();
    again->ReadFile(writeFile("plain.csv", "CSV-C1;650000.25;230000.75\r\n"));
    // Rowid 5 is the well stored from the quoted file. The distance is 0 although the list shows
    // 650000.3 for 650000.25, since rounding affects only the display.
    EXPECT_EQ(row(*again, 0),
              QStringList({"1", "5", "CSV-C1", "650000.3", "230000.8", "0",
                           "1 well exists with the same name in the database.", "unchecked"}));
    // The only row is unticked, so OnOK has nothing to write and says so.
    m_ui.expectMessage(QStringLiteral("No well are inserted or updated"));
    again->OnOK();

    // The five-column import reads quoted fields the same way.
    auto table = std::make_unique<CTableWells>(app());
    table->OnInitDialog();
    m_ui.queueOpenFileName(writeFile("five.txt", "\"CSV-C1\"\t\"Hungary\"\t\"EOV\"\t1\t2\r\n"
                                                 "\"Q5\"\t\"Hungary\"\t\"EOV\"\t65000000\t23000000\r\n"));
    // The quoted CSV-C1 is recognised as the stored well and skipped, which is why a report opens
    // and only Q5 of the two wells goes in.
    m_ui.onModal<CDisplayTextFile>([](CDisplayTextFile&) { return platform::IDOK; });
    m_ui.expectMessage(QStringLiteral("1 wells are inserted into database from 2 wells in the text file."));
    table->OnReadFiveColumns();
    EXPECT_EQ(query(QStringLiteral("SELECT well,count() FROM wells WHERE xid>4 GROUP BY well ORDER BY well")),
              QStringLiteral("CSV \"Q\" 2|1\nCSV-C1|1\nQ5|1"));
    // Looks for a quote left before CSV or after Q5. The inner quotes of CSV "Q" 2 touch neither
    // place and do not count.
    EXPECT_EQ(
        query(QStringLiteral("SELECT count() FROM wells WHERE well LIKE '%\"CSV%' OR well LIKE '%Q5\"%'")),
        QStringLiteral("0"));
}

TEST_P(WellsImportTest, AWellNamedTwiceIsOneRowFromItsLaterLineAndTheCountsAreOfWells) {
    exec(QStringLiteral(
        "INSERT INTO wells (xid,well,country_id,projection_id,easting,northing,e_bottom,n_bottom) "
        "VALUES (5,'W-1',1,1,65000000,25000000,0,0)"));
    auto dlg = openReader();
    // A corrected line appended for W-1, and a new well W-9 given twice.
    const QString path = writeFile("w.txt", "W-1 650000 250000\nW-9 651000 251000\nW-1 650010 250020\n"
                                            "W-9 651000 251000\n");
    m_ui.expectMessage(path + QStringLiteral(": a name given on more than one line is read from its last "
                                             "line:\nW-1: lines 1, 3\nW-9: lines 2, 4"));
    dlg->ReadFile(path);
    ASSERT_EQ(dlg->list()->GetItemCount(), 2);
    EXPECT_EQ(row(*dlg, 0), QStringList({"1", "5", "W-1", "650010.0", "250020.0", "22.4",
                                         "1 well exists with the same name in the database.", "checked"}));
    EXPECT_EQ(row(*dlg, 1), QStringList({"2", "", "W-9", "651000.0", "251000.0", "", "", "checked"}));
    // Four lines give two rows, one well updated and one inserted.
    m_ui.expectMessage(QStringLiteral("1 well are inserted, 1 wells are updated"));
    dlg->OnOK();
    EXPECT_EQ(query(QStringLiteral("SELECT well,easting,northing FROM wells WHERE well IN ('W-1','W-9') "
                                   "ORDER BY well")),
              QStringLiteral("W-1|65001000|25002000\nW-9|65100000|25100000"));
}

TEST_P(WellsImportTest, FiveColumnsPassesTheHeaderOverAndCountsWellsNotLines) {
    const struct {
        const char* text;
        const char* summary;
        const char* stored;
        const char* report; // the report's text after its first lines, or none
    } cases[] = {
        // An Excel tab file: a header and two wells.
        {"Well\tCountry\tProjection\tEasting\tNorthing\r\nA\tHungary\tEOV\t1\t2\r\nB\tHungary\tEOV\t3\t4\r\n",
         "2 wells are inserted into database from 2 wells in the text file.", "A|1|2\nB|3|4", nullptr},
        // A well named twice is written once, from its later line; the earlier line is reported.
        {"A\tHungary\tEOV\t1\t2\r\nB\tHungary\tEOV\t3\t4\r\nA\tHungary\tEOV\t5\t6\r\n",
         "2 wells are inserted into database from 2 wells in the text file.", "A|5|6\nB|3|4",
         "The following lines were not read: a later line of the file gives the same well.\r\n\r\n"
         "A\tHungary\tEOV\t1\t2\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Both cases use the names A and B. Wells left from the first would make the second skip
        // its rows as already existing; the seeded ones stay.
        exec(QStringLiteral("DELETE FROM wells WHERE xid>4"));
        auto table = std::make_unique<CTableWells>(app());
        table->OnInitDialog();
        const QString path = writeFile("five.txt", c.text);
        m_ui.queueOpenFileName(path);
        const bool header = QByteArray(c.text).startsWith("Well");
        if (header) {
            m_ui.expectMessage(path + QStringLiteral(": its first line is a header, it was not read:\n"
                                                     "Well\tCountry\tProjection\tEasting\tNorthing"));
        }
        QString shown;
        // The report dialog is answered only where a report is due, so one opened by the header
        // case fails as an unexpected prompt. A header is announced in a message box, not in a
        // report.
        if (c.report) {
            m_ui.onModal<CDisplayTextFile>([&shown](CDisplayTextFile& dlg) {
                shown = QString::fromUtf8(readAll(dlg.m_path));
                return platform::IDOK;
            });
        }
        // The second case has three lines but only two wells, and both numbers of the summary
        // count wells.
        m_ui.expectMessage(QString::fromUtf8(c.summary));
        table->OnReadFiveColumns();
        EXPECT_EQ(query(QStringLiteral("SELECT well,easting,northing FROM wells WHERE xid>4 ORDER BY well")),
                  QString::fromUtf8(c.stored));
        if (c.report) {
            EXPECT_TRUE(shown.contains(QString::fromUtf8(c.report))) << shown.toStdString();
        }
    }
}

// Supplies the library name that the fixture opens its database with, so the TEST_P bodies run
// once with sqlcipher and once with sqlite3. ThreeColumnRowsAsATable is a plain TEST without a
// database and runs once.
INSTANTIATE_WELLS_ON_BOTH_LIBRARIES(WellsImportTest);

} // namespace
