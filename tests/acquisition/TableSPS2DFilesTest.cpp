// The acquired-lines window's SPS file commands and listings: the import for acquired lines only, the
// export's offer of a conversion, the row listings and the listing of lines sharing a name.
#include "AcquisitionTestSupport.h"

#include "acquisition/Sps2DFiles.h"
#include "acquisition/Sps2DListing.h"
#include "controls/ColumnsList.h"
#include "controls/SelectTxtFile.h"
#include "controls/SelectYear.h"
#include "sps/ReadSPS2D.h"
#include "sps/SpsImport2D.h"
#include "sps/SpsTestSupport.h"

#include <QAction>
#include <QDir>
#include <QFile>

using namespace acquisition;

namespace {

// The fixture adds nothing to its base; it gives the window cases a suite of their own. The cases
// that need no window stand under TEST with another suite name, because googletest does not let
// plain and parameterized cases share one suite.
class TableSPS2DFilesTest : public acqtest::AcqAppTest {};

// Carriage returns are dropped so that expected texts can be written with "\n" alone. A file that
// does not open is a non-fatal failure: the case goes on and compares against an empty text.
QString readText(const QString& path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return QString::fromUtf8(f.readAll()).remove(QLatin1Char('\r'));
}

} // namespace

TEST(Sps2DFiles, AConversionIsOfferedOnlyForOneSharedProjection) {
    struct Case {
        QStringList projections;
        int offered;
    };
    // An empty name does not count against agreement: {"", "L3"} still gives 1. Names that are all
    // empty, or no names at all, give 0 because there is nothing to agree on. {"L2E", "L3", "L2E"}
    // gives 0, so comparing just the first and the last name would not do.
    const Case cases[] = {
        {{"L2E", "L3"}, 0}, {{"L2E", "L2E", "L2E"}, 1}, {{"", "", ""}, 0}, {{}, 0}, {{"L2E", "L3", "L2E"}, 0},
        {{"", "L3"}, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OfferConversionOf(c.projections), c.offered)
            << c.projections.join(QLatin1Char(',')).toStdString();
}

// Each pair is two adjacent rows with equal names, closed by a blank line. The three B rows make
// the pairs 2-3 and 3-4, so row 3 is printed twice. "b" differs by case, and A and C have no equal
// neighbour. A row without a year ends after the padded country.
TEST(Sps2DFiles, SameNamesArePairedNeighboursOnly) {
    const std::vector<SameNameRow> rows = {{"A", "1", "Hungary", "1998"}, {"B", "2", "Hungary", "1999"},
                                           {"B", "3", "France", ""},      {"B", "4", "Hungary", "2001"},
                                           {"b", "5", "Hungary", "2001"}, {"C", "6", "Hungary", "2001"}};
    EXPECT_EQ(sameLineNamesText(rows), QStringLiteral("B                2 Hungary         1999\n"
                                                      "B                3 France          \n\n"
                                                      "B                3 France          \n"
                                                      "B                4 Hungary         2001\n\n"));
    // Values wider than their column are not cut. The row grows instead, and a space still parts
    // the name from the number.
    EXPECT_EQ(sameNameRowText({"LONGER-THAN-10", "12345678", "Country", "2001"}),
              QStringLiteral("LONGER-THAN-10 12345678 Country         2001\n"));
}

TEST_P(TableSPS2DFilesTest, SameLineNamesListsNeighbouringRowsOfTheSortedList) {
    exec(
        QStringLiteral("INSERT INTO alines (xid,line,country_id,year) VALUES (10,'B',1,1999),(11,'B',2,NULL),"
                       "(12,'B',1,2001),(13,'C',1,2001),(14,'b',1,2001),(15,'A',1,1998)"));
    auto w = openWindow();
    w->ListSameLineNames();
    // The command sorts the window's own list by line name first, since only adjacent rows are
    // compared. Sort columns are counted from 1 while the AC_ values are counted from 0, hence the
    // + 1.
    EXPECT_EQ(w->list()->GetSortColumns(), std::vector<int>{AC_LINE + 1});
    const QStringList files = QDir(m_dir.path()).entryList({QStringLiteral("sameALinesNames_*.txt")});
    ASSERT_EQ(files.size(), 1);
    const QString text = readText(m_dir.file(files.front()));
    EXPECT_TRUE(text.contains(QStringLiteral("Acquired lines with same name")));
    EXPECT_TRUE(text.contains(QStringLiteral("Lines \n\n")));
    // B, B, B: two pairs, the middle row twice; "b" is not a namesake.
    EXPECT_EQ(
        text.count(QRegularExpression(QStringLiteral("^B +1[012] "), QRegularExpression::MultilineOption)),
        4);
    EXPECT_FALSE(
        text.contains(QRegularExpression(QStringLiteral("^b "), QRegularExpression::MultilineOption)));
    // Row 11 was stored with a NULL year, so nothing follows its padded country.
    EXPECT_TRUE(text.contains(QStringLiteral("B               11 France          \n")));
    ASSERT_EQ(m_ui.startedPrograms().size(), 1u);
}

TEST_P(TableSPS2DFilesTest, ExportAllLeavesEveryRowSelected) {
    auto w = openWindow();
    // The answer must be queued before the command runs, because the dialog opens inside
    // runCommand. The answer fills the dialog, accepts its default columns through OnOK and passes
    // back the result that OnOK set.
    m_ui.onModal<CColumnsList>([](CColumnsList& d) {
        d.OnInitDialog();
        d.OnOK();
        return d.result();
    });
    w->runCommand(CTableSPS2D::ID_EXPORT_ALL);
    EXPECT_EQ(w->list()->GetSelectedCount(), 4);
    EXPECT_EQ(QDir(m_dir.path()).entryList({QStringLiteral("alines_*.txt")}).size(), 1);
}

TEST_P(TableSPS2DFilesTest, LinesFromATextFileAreSelectedThenListedOrWritten) {
    auto w = openWindow();
    const QString path = m_dir.file(QStringLiteral("names.txt"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The names end in CR LF. Both must still match their rows, so the carriage return may not
    // stay part of a name.
    f.write("PL-2\r\nX-3\r\n");
    f.close();
    m_ui.onModal<CSelectTxtFile>([&](CSelectTxtFile& dlg) {
        EXPECT_EQ(dlg.m_caption, QStringLiteral("Select text file containing acquired lines!"));
        dlg.m_path = path;
        return platform::IDOK;
    });
    // The export opens two dialogs in turn, the file choice and then the columns, so both answers
    // are queued before the one command.
    m_ui.onModal<CColumnsList>([](CColumnsList& d) {
        d.OnInitDialog();
        d.OnOK();
        return d.result();
    });
    w->runCommand(CTableSPS2D::ID_EXPORT_FROMTEXTFILE);
    EXPECT_EQ(w->list()->GetSelectedCount(), 2);
    const QStringList files = QDir(m_dir.path()).entryList({QStringLiteral("alines_*.txt")});
    ASSERT_EQ(files.size(), 1);
    // The heading counts against the whole list: 2 rows are written, but the text says "selected
    // from 4".
    EXPECT_TRUE(readText(m_dir.file(files.front()))
                    .contains(QStringLiteral("Acquired seismic lines  (selected from 4)")));
    // A cancelled choice writes nothing.
    m_ui.onModal<CSelectTxtFile>([&](CSelectTxtFile& dlg) {
        // The two commands use the same dialog and differ by caption: "lines" for the export,
        // "line" for creating SPS files. After the cancel no further dialog or message is
        // expected.
        EXPECT_EQ(dlg.m_caption, QStringLiteral("Select text file containing acquired line!"));
        return platform::IDCANCEL;
    });
    w->runCommand(CTableSPS2D::ID_SPS_CREATE_FROMTEXTFILE);
}

TEST_P(TableSPS2DFilesTest, CreateWithoutSelectionSaysSo) {
    auto w = openWindow();
    w->list()->clearSelection();
    m_ui.expectMessage(QStringLiteral("No line is selected!"));
    w->runCommand(CTableSPS2D::ID_SPS_CREATE_SELECTED);
}

TEST_P(TableSPS2DFilesTest, TheImportReloadsUnderTheFilterAskingNothing) {
    auto w = openWindow();
    m_ui.onModal<CSelectYear>([](CSelectYear& dlg) {
        dlg.m_year = QStringLiteral("1998");
        return platform::IDOK;
    });
    w->OnFilterByYear();
    ASSERT_EQ(column(*w, AC_LINE), QStringList({"PL-1", "X-3"}));
    // SPS files of PL-1 (a replace) and of a new line.
    const QString folder = m_dir.file(QStringLiteral("in"));
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const char* name : {"PL-1", "NEW"})
        for (const char* ext : {"R", "S", "X"}) {
            const QString to =
                QDir(folder).filePath(QStringLiteral("%1.%2").arg(QLatin1String(name), QLatin1String(ext)));
            // Both names receive the same contents. PL-1 is nevertheless recognised as stored and
            // NEW as new, so the line name has to come from the file name and not from the
            // records.
            ASSERT_TRUE(QFile::copy(QStringLiteral(ZELMOR_SPS_TEST_DATA "/rev21.") + QLatin1String(ext), to));
            // QFile::copy carries the permissions of the source over, so read-only test data would
            // give read-only copies. The copies are made writable so that they can be changed and
            // removed later.
            QFile(to).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        }
    m_ui.onModal<CReadSPS2D>([&](CReadSPS2D& dlg) {
        EXPECT_EQ(dlg.m_spsOnly, 1);
        EXPECT_TRUE(dlg.m_projectId.isEmpty());
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Insert or replace SPS files"));
        dlg.m_countryId = QStringLiteral("1");
        dlg.m_countryName = QStringLiteral("Hungary");
        dlg.m_projectionId = QStringLiteral("1");
        dlg.m_projectionName = QStringLiteral("EOV");
        // The file names must be queued before OnSelectFiles, which asks for them. Only the
        // receiver files are named; the S and X files lie beside them under the same base names.
        m_ui.queueOpenFileNames({QDir(folder).filePath(QStringLiteral("PL-1.R")),
                                 QDir(folder).filePath(QStringLiteral("NEW.R"))});
        dlg.OnSelectFiles();
        EXPECT_EQ(dlg.list()->GetCellText(0, sps::SpsImport2D::COL_SPS_ACTION), QStringLiteral("replace"));
        EXPECT_EQ(dlg.list()->GetCellText(1, sps::SpsImport2D::COL_SPS_ACTION), QStringLiteral("insert"));
        m_ui.expectMessage(QStringLiteral("Completed!"));
        dlg.InsertSpsFiles();
        return platform::IDOK;
    });
    ASSERT_TRUE(w->runCommand(CTableSPS2D::ID_SPS_INSERT));
    // The reload kept the year filter and asked nothing: PL-1 shows its new figures.
    EXPECT_EQ(w->filter().text, QStringLiteral("acquired in 1998."));
    // PL-1 is still listed under the 1998 filter after its files were replaced, so the replacement
    // must leave the stored year alone.
    EXPECT_EQ(column(*w, AC_LINE), QStringList({"PL-1", "X-3"}));
    EXPECT_EQ(w->list()->GetCellText(rowOf(*w, QStringLiteral("1")), AC_MINGFP), QStringLiteral("1001"));
    // The new line is in the table, outside the filter.
    EXPECT_EQ(query(QStringLiteral("SELECT count(*) FROM alines WHERE line='NEW' AND year IS NULL")),
              QStringLiteral("1"));
    // This import is for acquired lines only. If it also added NEW to the lines table, this count
    // would rise above 4.
    EXPECT_EQ(query(QStringLiteral("SELECT count(*) FROM lines")), QStringLiteral("4"));
}

TEST_P(TableSPS2DFilesTest, ACancelWhileTheSecondLineLoadsIsSaidAsACancelAndLeavesThatLineAsItWas) {
    auto w = openWindow();
    // A1, the stored PL-1 and Z9; PL-1's new receiver file is long enough for a Cancel to fall inside its
    // load.
    const QString folder = m_dir.file(QStringLiteral("in"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const auto path = [&folder](const char* name, const char* ext) {
        return QDir(folder).filePath(QStringLiteral("%1.%2").arg(QLatin1String(name), QLatin1String(ext)));
    };
    for (const char* name : {"A1", "PL-1", "Z9"})
        for (const char* ext : {"R", "S", "X"}) {
            ASSERT_TRUE(QFile::copy(spstest::dataFile("rev21.") + QLatin1String(ext), path(name, ext)));
            QFile(path(name, ext)).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        }
    // The copy of PL-1.R is overwritten here, which works only because the loop above made it
    // writable.
    spstest::writeAll(path("PL-1", "R"), spstest::rev21ReceiversWithMore(1200));
    const QString stored = QStringLiteral("SELECT * FROM alines WHERE rowid=1");
    const QString alineBefore = query(stored);
    const QString spsRows = QStringLiteral(
        "SELECT (SELECT count(*) FROM receivers WHERE id=1),(SELECT count(*) FROM sources "
        "WHERE id=1),(SELECT count(*) FROM relations WHERE id=1),(SELECT count(*) FROM headers "
        "WHERE id=1)");
    // This is the state the last check returns to, one row in each of the four SPS tables. It is
    // an ASSERT because a comparison with a wrong starting state would prove nothing.
    ASSERT_EQ(spsQuery(QStringLiteral("1"), spsRows), QStringLiteral("1|1|1|1"));
    m_ui.onModal<CReadSPS2D>([&](CReadSPS2D& dlg) {
        dlg.m_countryId = QStringLiteral("1");
        dlg.m_countryName = QStringLiteral("Hungary");
        dlg.m_projectionId = QStringLiteral("1");
        dlg.m_projectionName = QStringLiteral("EOV");
        // The order matters: it puts PL-1 in row 1, between a line that is finished before the
        // Cancel and one that is never started.
        m_ui.queueOpenFileNames({path("A1", "R"), path("PL-1", "R"), path("Z9", "R")});
        dlg.OnSelectFiles();
        EXPECT_EQ(dlg.list()->GetCellText(1, sps::SpsImport2D::COL_LINE), QStringLiteral("PL-1"));
        EXPECT_EQ(dlg.list()->GetCellText(1, sps::SpsImport2D::COL_SPS_ACTION), QStringLiteral("replace"));
        // The run's own bar and A1's load go on; PL-1's load is cancelled at its first step.
        m_ui.cancelProgressAtStep(-1).cancelProgressAtStep(-1).cancelProgressAtStep(1);
        // The message accounts for each of the 3 chosen lines: A1 imported, PL-1 stopped and Z9
        // not reached, 1 + 1 + 1. The stopped line is named and is not counted among the unreached
        // ones.
        m_ui.expectMessage(
            QStringLiteral("Cancelled!\n\n1 of 3 lines imported before the Cancel.\n"
                           "The Cancel stopped line PL-1: it is as it was before (not imported).\n"
                           "Not reached (not imported): 1 line."));
        dlg.InsertSpsFiles();
        m_ui.verify();
        EXPECT_FALSE(m_ui.messageTexts().back().contains(QStringLiteral("failed")));
        EXPECT_EQ(dlg.list()->GetCellText(1, sps::SpsImport2D::COL_STATUS), QStringLiteral("cancelled"));
        return platform::IDOK;
    });
    ASSERT_TRUE(w->runCommand(CTableSPS2D::ID_SPS_INSERT));
    // A1 came in; PL-1 keeps its row, figures and SPS rows; Z9 was never reached.
    EXPECT_EQ(query(QStringLiteral("SELECT group_concat(line) FROM (SELECT line FROM alines WHERE line IN "
                                   "('A1','PL-1','Z9') ORDER BY line)")),
              QStringLiteral("A1,PL-1"));
    // The complete alines row is compared, so a figure updated before the Cancel and not taken
    // back would show.
    EXPECT_EQ(query(stored), alineBefore);
    EXPECT_EQ(spsQuery(QStringLiteral("1"), spsRows), QStringLiteral("1|1|1|1"));
}

// The TEST_P cases run only through this instantiation. The plain TEST cases above do not depend
// on it.
INSTANTIATE_ACQ_ON_BOTH_LIBRARIES(TableSPS2DFilesTest);
