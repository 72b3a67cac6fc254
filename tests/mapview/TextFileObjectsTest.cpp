// Objects named in text files: processed lines, acquired-line ranges, wells and upholes.
#include "mapview/TextFileObjects.h"

#include "EveryKindFixture.h"
#include "controls/ListCtrlEx.h"
#include "lines/SelectLine.h"
#include "mapview/DisplayedObjects.h"
#include "mapview/DisplayedObjectsLists.h"
#include "reference/SelectCountry.h"
#include "support/TextFileChoice.h"

#include <QComboBox>
#include <QDir>
#include <QFile>

using namespace mapview;

namespace {

TEST(TextFileRows, ColumnsSplitAtBlanksTabsCommasAndSemicolons) {
    // Runs of separators count as one: the two commas between 100 and 250 give no empty column,
    // and the blank before the semicolon adds none either. That makes four columns, not six.
    EXPECT_EQ(textfile::Columns(QStringLiteral("L12\t100,,250 ;x")), (QStringList{"L12", "100", "250", "x"}));
    // A row of nothing but separators has no columns at all, rather than one empty column. The
    // wells test relies on this for its " ,;" line.
    EXPECT_TRUE(textfile::Columns(QStringLiteral(" ,;\t")).isEmpty());
    // A spreadsheet's quoted text cell is its text, separators inside it included.
    EXPECT_EQ(textfile::Columns(QStringLiteral("\"U 7\",\"650000.25\",240000.5")),
              (QStringList{"U 7", "650000.25", "240000.5"}));
}

TEST(TextFileRows, UpholeCoordinatesAreRoundedStoredUnits) {
    // The factor 100 turns file units into stored integers: 650000.25 becomes 65000025. The second
    // row guards the rounding, because 0.29 * 100 is a little below 29 in a double and plain
    // truncation would store 28.
    const textfile::NumberRows read = textfile::ReadNumberRows(
        {QStringLiteral("U-7 650000.25 240000.5"), QStringLiteral("U-8 0.29 1")}, {1, 2}, 100, QString());
    EXPECT_TRUE(read.refusal.isEmpty());
    EXPECT_TRUE(read.header.isEmpty());
    ASSERT_EQ(read.rows.size(), 2u);
    const MapUphole u = textfile::UpholeOf(read.rows[0]);
    EXPECT_EQ(u.uphole, QStringLiteral("U-7"));
    EXPECT_EQ(u.easting, 65000025);
    EXPECT_EQ(u.northing, 24000050);
    // The row supplies only a name and two numbers, so draw and uphole_id get fixed values from
    // UpholeOf: 1 and 0.
    EXPECT_EQ(u.draw, 1);
    EXPECT_EQ(u.uphole_id, 0);
    EXPECT_EQ(read.rows[1].first, 29);
    // The message takes the count that was found as its argument; the expected count of 3 is part
    // of the text. The row is quoted as it stood in the file.
    EXPECT_EQ(textfile::ColumnCountMessage(QStringLiteral("U-9 1 2 3"), 4),
              QStringLiteral("U-9 1 2 3\nNumber of columns 4 instead of 3."));
}

// What the reader of "name number number" files keeps and refuses.
struct NumberRowsCase {
    // Also becomes the suffix of the test's name, so it must be unique and made of letters and
    // digits only.
    const char* what;
    QStringList rows;
    // Runs parallel to rows and gives each row its number in the file. The two differ once blank
    // lines have been dropped: in laterWords the second row carries 4, and the refusal says "4.
    // line:".
    QList<int> lineNumbers;
    // First number of each kept row after scaling by 100, so "A 1 2" appears as 100. Rows before a
    // refused one are still expected here.
    std::vector<int> firsts; // of the rows read
    // The header row's text unchanged, quotes included; empty when the first row is data.
    QString header;
    // The whole message, or empty when every row was accepted. A field that is not a number is
    // reported with file and line, a wrong column count only with the row itself.
    QString refusal;
};

// googletest finds this through the parameter's namespace and prints the case name in a failure.
// Without it the struct would be dumped as raw bytes.
void PrintTo(const NumberRowsCase& c, std::ostream* os) {
    *os << c.what;
}

class NumberRowsRead : public ::testing::TestWithParam<NumberRowsCase> {};

TEST_P(NumberRowsRead, FirstRowOfWordsIsAHeaderAndAnyOtherFaultStopsTheReading) {
    const NumberRowsCase& c = GetParam();
    // The factor and the file name are the same for every case, so the expected texts can spell
    // out "f.txt" and the expected firsts are hundredfold the numbers in the rows.
    const textfile::NumberRows read =
        textfile::ReadNumberRows(c.rows, c.lineNumbers, 100, QStringLiteral("f.txt"));
    std::vector<int> firsts;
    for (const textfile::NumberRow& row : read.rows)
        firsts.push_back(row.first);
    EXPECT_EQ(firsts, c.firsts);
    EXPECT_EQ(read.header, c.header);
    EXPECT_EQ(read.refusal, c.refusal);
}

// The header cases and halfHeader mark the border: a first row counts as a header when both number
// fields are words, while a single number in it makes it a bad row. In decimalComma "650000,25"
// falls into 650000 and 25, which with the name and 240000 gives 4 columns.
INSTANTIATE_TEST_SUITE_P(
    Cases, NumberRowsRead,
    ::testing::Values(
        NumberRowsCase{"plain", {"A 1 2", "B 3 4"}, {1, 2}, {100, 300}, {}, {}},
        NumberRowsCase{
            "header", {"line;firstgfp;lastgfp", "A;1;2"}, {1, 2}, {100}, "line;firstgfp;lastgfp", {}},
        NumberRowsCase{"quotedHeader",
                       {"\"name\",\"X(m)\",\"Y(m)\"", "A,1,2"},
                       {1, 3},
                       {100},
                       "\"name\",\"X(m)\",\"Y(m)\"",
                       {}},
        // A word where a number belongs, anywhere but in the first row, names the file, line and field.
        NumberRowsCase{"laterWords",
                       {"A 1 2", "line firstgfp lastgfp"},
                       {1, 4},
                       {100},
                       {},
                       "f.txt\n4. line:\nline firstgfp lastgfp\n'firstgfp' is not a number"},
        NumberRowsCase{"wordAfterHeader",
                       {"name easting northing", "U-1 1 2", "U-2 1 north"},
                       {1, 2, 3},
                       {100},
                       "name easting northing",
                       "f.txt\n3. line:\nU-2 1 north\n'north' is not a number"},
        // A first row with a word and a number is no header but a bad row.
        NumberRowsCase{"halfHeader",
                       {"U-1 easting 2"},
                       {1},
                       {},
                       {},
                       "f.txt\n1. line:\nU-1 easting 2\n'easting' is not a number"},
        // A decimal comma splits the number: the row has too many columns.
        NumberRowsCase{"decimalComma",
                       {"U-1 650000,25 240000"},
                       {1},
                       {},
                       {},
                       "U-1 650000,25 240000\nNumber of columns 4 instead of 3."},
        NumberRowsCase{"columns",
                       {"A 1 2", "B 1 2 3"},
                       {1, 2},
                       {100},
                       {},
                       "B 1 2 3\nNumber of columns 4 instead of 3."}),
    [](const ::testing::TestParamInfo<NumberRowsCase>& info) { return std::string(info.param.what); });

// Each test starts with one processed line on display, and drives a command by queuing the file
// choice and the expected dialogs or messages first, since those are answered while the command
// runs.
class FromFile : public mapviewtest::EveryKindFixture {
protected:
    // googletest calls only this override, so the base set-up has to be called from here, and
    // before anything that uses the view. A failed ASSERT here keeps the test body from running.
    void SetUp() override {
        EveryKindFixture::SetUp();
        showFrame();
        ASSERT_TRUE(display({10}));
        // Renders the view once off screen, so painting has taken place before a test acts on it.
        m_view->grab();
    }
    // The next text file picker answers a file with these rows.
    void chooseFile(const char* name, const QByteArray& content) {
        // The file ends up in m_dir under this name, which is how tests rebuild its path for
        // expected messages.
        support::chooseTextFile(m_ui, m_dir, QString::fromLatin1(name), content);
    }
    // The entries of a ribbon list.
    QStringList entries(int comboId) {
        QStringList texts;
        QComboBox* combo = m_view->DisplayedCombo(comboId);
        // A missing combo box gives an empty list, so the comparison in the test fails instead of
        // crashing.
        for (int i = 0; combo && i < combo->count(); ++i)
            texts << combo->itemText(i);
        return texts;
    }
    // The heading and the rows of a list of the displayed-objects dialog.
    QStringList dialogList(int id) {
        // The dialog must be open, otherwise the result is empty. Element 0 is the heading with
        // its count, such as "upholes (3)", and the rows follow.
        CListCtrlEx* list = m_view->displayedObjects() ? m_view->displayedObjects()->list(id) : nullptr;
        if (!list) return {};
        QStringList texts{list->GetColumnHeading(1)};
        for (int r = 0; r < list->GetItemCount(); ++r)
            texts << list->GetCellText(r, 1);
        return texts;
    }
    // Prefix of a ribbon entry whose object is drawn: the mark and one blank.
    const QString m_on = DrawnMark(true) + QLatin1Char(' ');
};

TEST_F(FromFile, ProcessedLinesByNameWithMissingAndRepeatedNames) {
    exec(QStringLiteral("INSERT INTO lines (xid, line, project_id, projection_id, cdpcoords) VALUES "
                        "(40, 'Twin', 3, 1, 1), (41, 'Twin', 3, 1, 1)"));
    addCdps(40, {{1, 65001000, 24501000}});
    addCdps(41, {{1, 65002000, 24502000}});
    // One name of each sort: a unique one, an unknown one, an empty line and one shared by two
    // database lines. The CR LF endings must not become part of a name.
    chooseFile("lines.txt", "L-12\r\nNOPE\r\n\r\nTwin\r\n");
    m_ui.expectMessage(QStringLiteral("NOPE processed line does not exists!"));
    // Only the repeated name opens the picker. Choosing row id 41, the second Twin, shows that the
    // choice decides and not simply the first match.
    m_ui.onModal<CSelectLine>([](CSelectLine& d) {
        EXPECT_EQ(d.m_line, QStringLiteral("Twin"));
        d.m_rowid = QStringLiteral("41");
        return platform::IDOK;
    });
    ASSERT_TRUE(run(CzelmorView::ID_ADD_2DCDP_FROMFILE));
    QStringList names;
    for (const MapLine2D& l : m_view->state().vL)
        names << l.linename;
    // L-10 comes from SetUp; the file's lines are appended after it in file order, and NOPE leaves
    // no gap.
    EXPECT_EQ(names, (QStringList{"L-10", "L-12", "Twin"}));
    EXPECT_EQ(m_view->state().vL[2].line_id, 41);

    // Cancel in the picker: no request left, no reload.
    chooseFile("lines2.txt", "L-11\nTwin\n");
    m_ui.onModal<CSelectLine>([](CSelectLine&) { return platform::IDCANCEL; });
    ASSERT_TRUE(run(CzelmorView::ID_ADD_2DCDP_FROMFILE));
    EXPECT_TRUE(m_view->requests().m_lineIdsToDisplay.empty());
    EXPECT_EQ(m_view->state().vL.size(), 3u);
}

TEST_F(FromFile, AcquiredLineRowRequestsItsGfpRange) {
    united();
    exec(QStringLiteral("INSERT INTO alines (xid, line) VALUES (12, 'L12')"));
    // The file's 100 to 250 means stored points 10000 to 25000. Both ends are included, and 9900
    // and 25100 lie just outside them.
    for (const int point : {9900, 10000, 20000, 25000, 25100})
        addPoint(*m_app->m_sps2DDb, "receivers", 12, point, "G1", 65000000 + point, 24500000);
    // GONE is not in alines; its row must not keep L12 from being displayed.
    chooseFile("sps.txt", "L12 100 250\nGONE 1 2\n");
    ASSERT_TRUE(run(CzelmorView::ID_ADD_2DSPS));
    std::vector<int> points;
    for (const MapSpsPoint& p : m_view->state().vR2D)
        points.push_back(p.pointNumber);
    EXPECT_EQ(points, (std::vector<int>{10000, 20000, 25000}));
    EXPECT_TRUE(m_view->requests().m_spsLinesToDisplay.empty());

    // A row of two columns stops the reading; nothing is reloaded and no request is left.
    chooseFile("sps2.txt", "L12 100 250\nL12 100\n");
    m_ui.expectMessage(QStringLiteral("L12 100\nNumber of columns 2 instead of 3."));
    // Called directly because the handler's return value is what tells of the refusal. The valid
    // first row is dropped as well: lines are requested for the whole file or not at all, unlike
    // upholes.
    EXPECT_FALSE(m_view->OnAdd2DSpsLinesFromFile());
    EXPECT_TRUE(m_view->requests().m_spsLinesToDisplay.empty());
    EXPECT_EQ(m_view->state().vR2D.size(), 3u);
}

TEST_F(FromFile, AcquiredLinesFileWithAHeaderRowShowsItsRowsAndSaysTheHeader) {
    united();
    exec(QStringLiteral("INSERT INTO alines (xid, line) VALUES (12, 'L12')"));
    for (const int point : {9900, 10000, 20000, 25000, 25100})
        addPoint(*m_app->m_sps2DDb, "receivers", 12, point, "G1", 65000000 + point, 24500000);
    chooseFile("sps.txt", "line;firstgfp;lastgfp\r\nL12;100;250\r\n");
    const QString path = m_dir.file(QStringLiteral("sps.txt"));
    m_ui.expectMessage(path + QStringLiteral(": its first line is a header, it was not read:\n"
                                             "line;firstgfp;lastgfp"));
    ASSERT_TRUE(run(CzelmorView::ID_ADD_2DSPS));
    std::vector<int> points;
    for (const MapSpsPoint& p : m_view->state().vR2D)
        points.push_back(p.pointNumber);
    EXPECT_EQ(points, (std::vector<int>{10000, 20000, 25000}));

    // Only the first row can be a header: a word further down refuses the file, naming line and field,
    // before any line is looked up; a decimal comma splits a number and is refused naming the row.
    struct Refused {
        const char* content;
        QString message;
    };
    // Each case writes the same file name anew, so one path serves all the messages.
    const QString later = m_dir.file(QStringLiteral("later.txt"));
    const Refused cases[] = {
        {"line first last\nL12 100 250\n\nL12 first 250\n",
         later + QStringLiteral("\n4. line:\nL12 first 250\n'first' is not a number")},
        {"L12 100 250\nline firstgfp lastgfp\n",
         later + QStringLiteral("\n2. line:\nline firstgfp lastgfp\n'firstgfp' is not a number")},
        {"line first last\nL12 100,5 250\n",
         QStringLiteral("L12 100,5 250\nNumber of columns 4 instead of 3.")},
    };
    // Just the refusal is expected, also where the first row is a header. In the first case the
    // blank line still counts, which makes the bad row number 4.
    for (const Refused& c : cases) {
        chooseFile("later.txt", c.content);
        m_ui.expectMessage(c.message);
        EXPECT_FALSE(m_view->OnAdd2DSpsLinesFromFile()) << c.content;
        EXPECT_TRUE(m_view->requests().m_spsLinesToDisplay.empty());
        // Still the three points loaded by the good file above.
        EXPECT_EQ(m_view->state().vR2D.size(), 3u);
    }
}

TEST_F(FromFile, UpholesFileWithAHeaderRowShowsItsRowsAndSaysTheHeader) {
    chooseFile("upholes.txt",
               "\"name\",\"easting\",\"northing\"\nU-1,650000.25,240000.5\nU-2,650001,240001\n");
    const QString path = m_dir.file(QStringLiteral("upholes.txt"));
    m_ui.expectMessage(path + QStringLiteral(": its first line is a header, it was not read:\n"
                                             "\"name\",\"easting\",\"northing\""));
    ASSERT_TRUE(run(CzelmorView::ID_BUTTON_UPHOLE));
    // A reference to the live state, so the checks after the second file see its changes too.
    const ViewState& s = m_view->state();
    ASSERT_EQ(s.m_upholes.size(), 2u);
    EXPECT_EQ(s.m_upholes[0].uphole, QStringLiteral("U-1"));
    EXPECT_EQ(s.m_upholes[0].easting, 65000025);
    EXPECT_EQ(s.m_upholes[0].northing, 24000050);
    EXPECT_EQ(s.m_showUpholes, 1);

    // A word in a later row stops the reading there, naming the file, the line and the field.
    chooseFile("upholes2.txt", "name easting northing\nU-3 650002 240002\nU-4 650003 north\n");
    const QString second = m_dir.file(QStringLiteral("upholes2.txt"));
    m_ui.expectMessage(second + QStringLiteral("\n3. line:\nU-4 650003 north\n'north' is not a number"));
    EXPECT_FALSE(m_view->OnAddUpholesFromFile());
    // U-3 stands before the bad row and stays, which makes 2 + 1 upholes.
    ASSERT_EQ(s.m_upholes.size(), 3u);
    EXPECT_EQ(s.m_upholes[2].uphole, QStringLiteral("U-3"));
}

TEST_F(FromFile, WellsListTheMissingNames) {
    exec(QStringLiteral("INSERT INTO wells (xid, well, country_id, projection_id, easting, northing) VALUES "
                        "(1, 'W-1', 1, 1, 65006000, 24506000), (2, 'W-2', 1, 1, 65007000, 24507000)"));
    // Queues the answer for one country dialog, so it is called again before each run of the
    // command.
    const auto pickCountry = [this] {
        m_ui.onModal<CSelectCountry>([](CSelectCountry& d) {
            d.m_countryId = QStringLiteral("1");
            d.m_projectionId = QStringLiteral("1");
            return platform::IDOK;
        });
    };
    pickCountry();
    // The middle line has no columns and is passed over; of "W-2 extra" only the first column is
    // used as the name.
    chooseFile("wells.txt", "W-1\n ,;\nW-2 extra\n");
    ASSERT_TRUE(run(CzelmorView::ID_ADD_WELLS_FROMFILE));
    EXPECT_EQ(m_view->state().m_wells.size(), 2u);
    EXPECT_EQ(m_view->state().m_annWellNames, 1);
    EXPECT_EQ(entries(ID_COMBO_WELLS), (QStringList{"switch off 2 wells", m_on + "W-1", m_on + "W-2"}));
    // With no name missing nothing is opened, though a listing file is still written.
    EXPECT_TRUE(m_ui.openedDocuments().isEmpty());
    EXPECT_EQ(QDir(m_dir.path()).entryList({QStringLiteral("addwell_fromfile_*.txt")}, QDir::Files).size(),
              1);

    pickCountry();
    chooseFile("wells2.txt", "W-1\nW-404\n");
    ASSERT_TRUE(run(CzelmorView::ID_ADD_WELLS_FROMFILE));
    // The listing may be shown as a document or through a started program; either way exactly
    // once.
    ASSERT_EQ(m_ui.openedDocuments().size() + m_ui.startedPrograms().size(), 1u);
    // Sorted by time with the newest first, so element 0 is the listing of the second run.
    const QStringList listings =
        QDir(m_dir.path()).entryList({QStringLiteral("addwell_fromfile_*.txt")}, QDir::Files, QDir::Time);
    ASSERT_FALSE(listings.isEmpty());
    QFile listing(QDir(m_dir.path()).filePath(listings[0]));
    ASSERT_TRUE(listing.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(listing.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("The following wells does not exist in database:")));
    EXPECT_TRUE(text.contains(QStringLiteral("W-404")));
}

TEST_F(FromFile, UpholesGoStraightIntoTheListAndABadRowStops) {
    // U-4 is a valid row, but it comes after the bad one and is never reached.
    chooseFile("upholes.txt", "U-1 650000.25 240000.5\nU-2 650001 240001\nU-3 1 2 3\nU-4 1 1\n");
    m_ui.expectMessage(QStringLiteral("U-3 1 2 3\nNumber of columns 4 instead of 3."));
    // The command counts as run even though the file was refused part way.
    ASSERT_TRUE(run(CzelmorView::ID_BUTTON_UPHOLE));
    const ViewState& s = m_view->state();
    ASSERT_EQ(s.m_upholes.size(), 2u);
    EXPECT_EQ(s.m_upholes[0].easting, 65000025);
    EXPECT_EQ(s.m_upholes[0].northing, 24000050);
    EXPECT_EQ(s.m_showUpholes, 0); // reading stopped before the switch

    chooseFile("upholes2.txt", "U-5\t650002;240002\n");
    ASSERT_TRUE(run(CzelmorView::ID_BUTTON_UPHOLE));
    // A complete file adds to the two upholes already kept, and only then is the display switched
    // on.
    EXPECT_EQ(s.m_upholes.size(), 3u);
    EXPECT_EQ(s.m_showUpholes, 1);
}

TEST_F(FromFile, UpholesFromAFileAreCountedWithThoseFromTheDatabase) {
    // The dialog is opened first because dialogList reads from it; with no upholes yet the ribbon
    // list is disabled.
    ASSERT_TRUE(run(CzelmorView::ID_DISPLAYEDOBJECTS));
    EXPECT_FALSE(enabled(ID_COMBO_UPHOLES));
    chooseFile("upholes.txt", "U-1 650000 240000\nU-2 650001 240001\nU-3 650002 240002\n");
    ASSERT_TRUE(run(CzelmorView::ID_BUTTON_UPHOLE));
    EXPECT_EQ(m_view->state().m_upholeCount, 3);
    EXPECT_EQ(dialogList(CDisplayedObjects::IDC_UPHOLES), (QStringList{"upholes (3)", "U-1", "U-2", "U-3"}));
    EXPECT_TRUE(enabled(ID_COMBO_UPHOLES));
    EXPECT_EQ(entries(ID_COMBO_UPHOLES),
              (QStringList{"switch off 3 upholes", m_on + "U-1", m_on + "U-2", m_on + "U-3"}));

    // One from the database counts on from them.
    exec(QStringLiteral(
        "INSERT INTO upholes (xid, uphole, easting, northing) VALUES (1, 'U-DB', 65007000, 24507000)"));
    // Puts the database uphole in as a request and reloads. The three from the file have to
    // survive that reload and stay ahead of it in the list.
    m_view->requests().m_upholeIdsToDisplay = {1};
    ASSERT_TRUE(m_view->ReloadDisplayedObjects());
    EXPECT_EQ(dialogList(CDisplayedObjects::IDC_UPHOLES),
              (QStringList{"upholes (4)", "U-1", "U-2", "U-3", "U-DB"}));
    EXPECT_EQ(entries(ID_COMBO_UPHOLES).value(0), QStringLiteral("switch off 4 upholes"));

    // A refused row keeps the rows before it, and they are counted too.
    chooseFile("upholes2.txt", "U-5 650005 240005\nU-6 1\n");
    m_ui.expectMessage(QStringLiteral("U-6 1\nNumber of columns 2 instead of 3."));
    EXPECT_FALSE(m_view->OnAddUpholesFromFile());
    // U-5 was kept, so 4 + 1. The dialog and the ribbon must both be refreshed even though the
    // handler returned false.
    EXPECT_EQ(dialogList(CDisplayedObjects::IDC_UPHOLES).value(0), QStringLiteral("upholes (5)"));
    EXPECT_EQ(entries(ID_COMBO_UPHOLES).value(0), QStringLiteral("switch off 5 upholes"));
}

} // namespace
