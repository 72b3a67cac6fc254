/*
 * Checks the reports written from the processed lines window. The plain tests call the rules for
 * length sections, percentages and name groups on fixed input, while the fixture tests go the
 * whole way: insert lines, open the window, script any dialog, run the command and take the
 * written file. takeReport normalises and removes that file, after which it is compared whole with
 * a golden file or in part by its text. Lines must be inserted before the window opens, or be
 * followed by a refresh, and dialogs scripted before the command runs.
 */
#include "TableLinesFixture.h"

#include "controls/ColumnsList.h"
#include "controls/SelectTxtFile.h"
#include "lines/LinesReports.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QMenu>
#include <QRegularExpression>

#include <algorithm>
#include <limits>
#include <tuple>

using lines::LengthCheckRow;

namespace {

// Geophone and CDP lengths and the sections that list them.
struct LengthCase {
    // Lengths are held as text because the rule receives them as list cells, and one of its
    // comparisons depends on the spelling.
    const char* g;
    const char* c;
    std::vector<int> sections;
};

// A pair can fall into two sections or none: -50 against 0 is a length without a CDP length (3)
// and also the smaller of the two (4), while equal lengths of 700 are in no section. The report
// test below pairs these entries with its names by position, so a new entry needs a name there and
// a new golden file.
const LengthCase kLengthCases[] = {
    {"0", "0", {1}},      {"0", "1200", {2}},    {"1200", "0", {3}},
    {"-50", "0", {3, 4}}, {"1000", "1250", {4}}, {"1250", "1000", {5}},
    {"250", "100", {5}},  {"50", "10", {5}},     {"700", "700", {}},
};

} // namespace

TEST(LinesReports, ProcessingLengthSectionsFollowTheLengths) {
    for (const LengthCase& k : kLengthCases) {
        // Only the last two members vary here; the id, name and line type are the same for all
        // pairs.
        const LengthCheckRow row{QStringLiteral("1"), QStringLiteral("L"), QStringLiteral("stack"),
                                 QString::fromLatin1(k.g), QString::fromLatin1(k.c)};
        EXPECT_EQ(lines::ProcessingLengthSections(row), k.sections) << k.g << " " << k.c;
    }
    // The cells are read as the C library reads an integer.
    EXPECT_EQ(lines::ProcessingLengthSections(
                  {QString(), QString(), QString(), QStringLiteral(" 12x"), QStringLiteral("abc")}),
              std::vector<int>{3});
    // Section 2 compares the texts: "00" is not "0".
    EXPECT_EQ(lines::ProcessingLengthSections(
                  {QString(), QString(), QString(), QStringLiteral("00"), QStringLiteral("5")}),
              std::vector<int>{});
}

// The expected values fit the CDP length divided by the whole hundreds of the geophone length:
// 1250 gives 12, and 1000 / 12 is 83. Lengths of 50 and -99 give 0 hundreds, so a dash stands in
// for the division. -150 gives -1, and the smallest long long divided by -1 does not fit its type,
// so that is a dash too. Results are right-aligned in five characters.
TEST(LinesReports, PercentCountsWholeHundredsAndNeverDividesByZero) {
    const std::tuple<long long, long long, const char*> cases[] = {
        {1250, 1000, "   83"},
        {250, 100, "   50"},
        {50, 10, "    -"},
        {-99, -200, "    -"},
        {-150, std::numeric_limits<long long>::min(), "    -"},
        {-250, -1000, "  500"},
        {100000000, 1, "    0"},
    };
    for (const auto& [g, c, expected] : cases)
        EXPECT_EQ(lines::ProcessingPercent(g, c), QString::fromLatin1(expected)) << g << " " << c;
}

// The result holds positions in the input, not names. Equal names join even when another stands
// between them, as 0 and 2 do in L1, l1, L1; a name that occurs once gives no group.
TEST(LinesReports, SameNameGroupsJoinOnlyExactlyEqualNames) {
    const auto groups = [](std::initializer_list<const char*> names) {
        std::vector<QString> texts;
        for (const char* n : names)
            texts.push_back(QString::fromUtf8(n));
        return lines::SameNameGroups(texts);
    };
    using G = std::vector<std::vector<int>>;
    // The expected value needs its own parentheses, because the macro would take the commas inside
    // the braces as separators between arguments.
    EXPECT_EQ(groups({"A", "B", "B", "B", "C"}), (G{{1, 2, 3}}));
    EXPECT_EQ(groups({"L1", "l1"}), G{});
    EXPECT_EQ(groups({"L1", "l1", "L1"}), (G{{0, 2}}));
    EXPECT_EQ(groups({"A", "A", "b", "C", "C"}), (G{{0, 1}, {3, 4}}));
    EXPECT_EQ(groups({"A"}), G{});
    EXPECT_EQ(groups({}), G{});
}

// The name is padded to ten characters but never cut: the twelve of the first row push the rest
// two places to the right. The project number is right-aligned, and an empty project still takes
// up its padding, which keeps the client column in place.
TEST(LinesReports, SameNameRowKeepsLongNamesWhole) {
    EXPECT_EQ(lines::FormatSameNameRow({QStringLiteral("ABCDEFGHIJKL"), QStringLiteral("2019001"),
                                        QStringLiteral("Pannon"), QStringLiteral("MOL")}),
              QStringLiteral("ABCDEFGHIJKL 2019001 Pannon                         MOL\n"));
    EXPECT_EQ(lines::FormatSameNameRow({QStringLiteral("L1"), QStringLiteral("7"), QString(), QString()}),
              QStringLiteral("L1               7                                \n"));
}

namespace linestest {

// The lines table over lines of chosen names and lengths, with the report header fixed and a text
// editor that only needs to exist.
class TableLinesReportsTest : public TableLinesTest {
protected:
    // The base comes first, as it opens and seeds the database. Only the lines are deleted; the
    // projects, clients and other reference rows stay for insertLine to point at. The database
    // path and time are replaced by fixed values so that report headers do not vary between runs.
    // From then on execElsewhere, which opens the file at that path, is of no use in these tests.
    // The running program serves as the editor because it is sure to exist.
    void SetUp() override {
        TableLinesTest::SetUp();
        exec(QStringLiteral("DELETE FROM lines"));
        app().m_seismicDatabase = QStringLiteral("/data/seismic/main.db");
        app().m_dbModificationTime = QStringLiteral("2024.05.06 07:08:09");
        app().m_texteditor = QCoreApplication::applicationFilePath();
    }

    // A line in project Pannon for MOL whose gfplength is g and cdplength c (one geophone and one CDP
    // step of those gaps); NULL ranges where a length is empty.
    void insertLine(long long rowid, const QString& name, const char* g = nullptr, const char* c = nullptr,
                    long long projectId = 1, long long clientId = 1) {
        const db::SqlValue none;
        // Geophone points 0 to 100 make one step and CDPs 0 to 1 make one step, so each length
        // equals its gap: a g of "1200" gives a geophone length of 1200. A null g or c leaves all
        // three columns of its range NULL, which is different from a length of "0".
        support::insertRow(
            db(),
            QStringLiteral("INSERT INTO lines (rowid,line,project_id,client_id,country_id,projection_id,"
                           "processingtype_id,mingfp,maxgfp,gfpgap,firstcdp,lastcdp,cdpgap) "
                           "VALUES (?,?,?,?,1,1,1,?,?,?,?,?,?)"),
            {std::int64_t(rowid), name, std::int64_t(projectId), std::int64_t(clientId),
             g ? db::SqlValue(std::int64_t(0)) : none, g ? db::SqlValue(std::int64_t(100)) : none,
             g ? db::SqlValue(QString::fromLatin1(g)) : none, c ? db::SqlValue(std::int64_t(0)) : none,
             c ? db::SqlValue(std::int64_t(1)) : none, c ? db::SqlValue(QString::fromLatin1(c)) : none});
    }

    // Reads the directory anew on each call, so it also sees reports written or removed since the
    // last one.
    QStringList reports(const QString& pattern) const {
        return QDir(m_dir.path()).entryList({pattern}, QDir::Files, QDir::Name);
    }

    // The one report matching pattern, its CR LF turned to LF and the listing date masked; the report
    // is removed and was shown in the text editor.
    QString takeReport(const QString& pattern) {
        // Exactly one file may match, so a test that runs the same command twice has to take the
        // first report before the second is written.
        const QStringList names = reports(pattern);
        EXPECT_EQ(names.size(), 1) << pattern.toStdString();
        if (names.isEmpty()) return QString();
        const QString path = QDir(m_dir.path()).filePath(names.front());
        // Read as raw bytes and before the removal, so that the line ends can be checked as they
        // were written.
        const QByteArray bytes = fileBytes(path);
        QFile::remove(path);
        EXPECT_FALSE(m_ui.startedPrograms().empty());
        // The check above does not stop the test, and back() on an empty list is undefined, hence
        // the second look.
        if (!m_ui.startedPrograms().empty()) {
            EXPECT_EQ(m_ui.startedPrograms().back().second, QStringList{path});
        }
        // Verifies each line end before the conversion below, which would otherwise hide a lone
        // LF.
        for (qsizetype i = 0; i < bytes.size(); ++i) {
            if (bytes[i] == '\n') {
                EXPECT_TRUE(i > 0 && bytes[i - 1] == '\r') << "bare LF at " << i;
            }
        }
        QString text = QString::fromUtf8(bytes);
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        static const QRegularExpression date(
            QStringLiteral("Listing date: \\d{4}\\.\\d{2}\\.\\d{2} \\d{2}:\\d{2}:\\d{2}"));
        // Masks the only part of the header that SetUp cannot fix, since the listing date is the
        // time of the run. Without it no golden file could match.
        text.replace(date, QStringLiteral("Listing date: YYYY.MM.DD hh:mm:ss"));
        return text;
    }

    // The body of a report: what follows its "Lines %s" line.
    static QString body(const QString& report) {
        // Takes the text after the first blank line that follows the heading. In "\nLines \n\nL1"
        // the heading is found at 0, the blank line at 7, and the body starts at 9. The search
        // begins one past the match, so the line end in front of the heading is not considered.
        const qsizetype at = report.indexOf(QStringLiteral("\nLines "));
        if (at < 0) return QString();
        return report.mid(report.indexOf(QStringLiteral("\n\n"), at + 1) + 2);
    }

    // With the environment variable set, the golden file is rewritten and nothing is compared, so
    // such a run passes whatever the report holds. The report should come from takeReport,
    // otherwise its date and line ends would differ.
    void expectGolden(const QString& report, const char* name) {
        const QString path = goldenPath(name);
        if (qEnvironmentVariableIsSet("ZELMOR_UPDATE_GOLDEN")) {
            writeAll(path, report.toUtf8());
            return;
        }
        EXPECT_EQ(report, QString::fromUtf8(readAll(path))) << name;
    }

    // Stands in for the person ticking columns. OnInitDialog has to come first, as it prepares the
    // list that is ticked. Every row is set one way or the other, so columns ticked by default do
    // not slip into the report. The row in the dialog is taken to be the LC_ number of the column.
    void chooseColumns(std::vector<int> keep) {
        m_ui.onModal<CColumnsList>([keep](CColumnsList& d) {
            d.OnInitDialog();
            for (int r = 0; r < d.m_columnList->GetItemCount(); ++r)
                d.m_columnList->SetCheck(r, std::find(keep.begin(), keep.end(), r) != keep.end());
            d.OnOK();
            return d.result();
        });
    }

    // The file goes into the test directory under a name that matches none of the report patterns,
    // so reports does not count it.
    void pickNames(const QByteArray& names) {
        const QString path = m_dir.file(QStringLiteral("line names.txt"));
        writeAll(path, names);
        m_ui.onModal<CSelectTxtFile>([path](CSelectTxtFile& dlg) {
            EXPECT_EQ(dlg.m_caption, QStringLiteral("Select text file containing processed line!"));
            dlg.m_path = path;
            return platform::IDOK;
        });
    }
};

// An enabled action could still be wired to nothing, so two of the commands are also triggered
// through their actions and recognised by the prefix of the file they write.
TEST_P(TableLinesReportsTest, TheFiveCommandsAreEnabledAndRunFromTheMenuBar) {
    insertLine(1, QStringLiteral("L1"));
    auto window = openWindow();
    const int ids[] = {CTableLines::ID_EXPORT_ALL, CTableLines::ID_EXPORT_SELECTED,
                       CTableLines::ID_EXPORT_FROMTEXTFILE, CTableLines::ID_LIST_SAMENAMES,
                       CTableLines::ID_LIST_CHECKLENGTH};
    for (const int id : ids) {
        ASSERT_NE(window->commandAction(id), nullptr) << id;
        EXPECT_TRUE(window->commandAction(id)->isEnabled()) << id;
    }
    // Triggered from the menu bar as the person would.
    window->menu(QStringLiteral("List"))->actions().front()->trigger();
    EXPECT_EQ(reports(QStringLiteral("sameLineNames_*.txt")).size(), 1);
    window->commandAction(CTableLines::ID_LIST_CHECKLENGTH)->trigger();
    EXPECT_EQ(reports(QStringLiteral("processinglength_*.txt")).size(), 1);
}

TEST_P(TableLinesReportsTest, SameNamesAreGroupedOnceAndTheListStaysSortedByName) {
    insertLine(1, QStringLiteral("K-2"), nullptr, nullptr, 2, 2);
    insertLine(2, QStringLiteral("B-7"));
    insertLine(3, QStringLiteral("B-7"), nullptr, nullptr, 2, 2);
    insertLine(4, QStringLiteral("ABCDEFGHIJKL"));
    insertLine(5, QStringLiteral("B-7"));
    insertLine(6, QStringLiteral("ABCDEFGHIJKL"), nullptr, nullptr, 2, 1);
    insertLine(7, QStringLiteral("L1"));
    insertLine(8, QStringLiteral("l1"));
    auto window = openWindow();
    // Listed by rowid first: the report sorts the list itself.
    window->list()->SetSortColumns({lines::LC_ROWID + 1});
    window->runCommand(CTableLines::ID_LIST_SAMENAMES);
    expectGolden(takeReport(QStringLiteral("sameLineNames_*.txt")), "same_line_names.txt");
    // Sort columns are counted from one, hence the + 1. The command leaves its own order in the
    // window instead of restoring the one by rowid.
    EXPECT_EQ(window->list()->GetSortColumns(), std::vector<int>{lines::LC_LINE + 1});
    EXPECT_EQ(column(*window, lines::LC_LINE).mid(0, 5),
              (QStringList{QStringLiteral("ABCDEFGHIJKL"), QStringLiteral("ABCDEFGHIJKL"),
                           QStringLiteral("B-7"), QStringLiteral("B-7"), QStringLiteral("B-7")}));
}

// Grouping must not rely on equal names being neighbours. When the list treats L1 and l1 as equal,
// l1 can stay between the two L1 rows, and a comparison of adjacent rows alone would miss the
// group.
TEST_P(TableLinesReportsTest, NamesTiedOnlyByACaseInsensitiveSortStillFormOneGroup) {
    insertLine(1, QStringLiteral("L1"));
    insertLine(2, QStringLiteral("l1"));
    insertLine(3, QStringLiteral("L1"), nullptr, nullptr, 2, 2);
    auto window = openWindow();
    window->list()->m_collate = false;
    // Sets the starting order L1, l1, L1, which the later sort by name keeps for names it
    // considers equal.
    window->list()->SetSortColumns({lines::LC_ROWID + 1});
    window->runCommand(CTableLines::ID_LIST_SAMENAMES);
    // The stable sort keeps L1, l1, L1: the two L1 are still written as one group, l1 is not.
    EXPECT_EQ(column(*window, lines::LC_LINE),
              (QStringList{QStringLiteral("L1"), QStringLiteral("l1"), QStringLiteral("L1")}));
    EXPECT_EQ(body(takeReport(QStringLiteral("sameLineNames_*.txt"))),
              QStringLiteral("L1         2019001 Pannon                         MOL\n"
                             "L1         2020002 Alföld                         Other\n\n"));
}

TEST_P(TableLinesReportsTest, NamesDifferingInCaseAndASingleRowMakeNoGroup) {
    insertLine(1, QStringLiteral("L1"));
    insertLine(2, QStringLiteral("l1"));
    auto window = openWindow();
    window->runCommand(CTableLines::ID_LIST_SAMENAMES);
    EXPECT_EQ(body(takeReport(QStringLiteral("sameLineNames_*.txt"))), QString());

    // Changes the database behind the window, which goes on showing the old rows until
    // RefreshTable.
    exec(QStringLiteral("DELETE FROM lines WHERE rowid=2"));
    window->RefreshTable();
    window->runCommand(CTableLines::ID_LIST_SAMENAMES);
    const QString report = takeReport(QStringLiteral("sameLineNames_*.txt"));
    // A report without groups is still written: its heading line has an empty filter text after
    // "Lines ", then a blank line and nothing more.
    EXPECT_TRUE(report.endsWith(QStringLiteral("\n\n\nLines \n\n"))) << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("Processed lines with same name")));
}

TEST_P(TableLinesReportsTest, ProcessingLengthReportListsEachLineInItsSections) {
    // One name per entry of kLengthCases, in the same order. The names also sort in that order, so
    // the rowids run from 1 to 9 in the sorted report.
    const char* names[] = {"A-00", "B-02", "C-30", "D-34", "E-40", "F-50", "G-51", "H-5x", "I-eq"};
    long long rowid = 0;
    for (const LengthCase& k : kLengthCases) {
        insertLine(rowid + 1, QString::fromLatin1(names[rowid]), k.g, k.c);
        ++rowid;
    }
    auto window = openWindow();
    // The negated entry gives the list another order than the one the report needs, so the sort
    // checked at the end must come from the command.
    window->list()->SetSortColumns({-(lines::LC_LINE + 1)});
    for (int r = 0; r < window->list()->GetItemCount(); ++r)
        window->list()->SetItemSelected(r, true);
    window->runCommand(CTableLines::ID_LIST_CHECKLENGTH);
    const QString report = takeReport(QStringLiteral("processinglength_*.txt"));
    expectGolden(report, "processing_length.txt");
    // A geophone length of 50 has no whole hundred, so the percentage is a dash; for 250 it is 100
    // / 2 = 50.
    EXPECT_TRUE(report.contains(
        QStringLiteral("    8 H-5x                            50            10     - stack\n")));
    EXPECT_TRUE(report.contains(
        QStringLiteral("    7 G-51                           250           100    50 stack\n")));
    EXPECT_EQ(window->list()->GetSortColumns(), std::vector<int>{lines::LC_LINE + 1});
    EXPECT_EQ(column(*window, lines::LC_LINE).front(), QStringLiteral("A-00"));
}

// No column dialog is scripted: with an empty selection the command has to stop at the message,
// before asking for columns and before creating a file.
TEST_P(TableLinesReportsTest, ExportSelectedWithoutSelectionSaysSo) {
    insertLine(1, QStringLiteral("L1"));
    auto window = openWindow();
    window->list()->clearSelection();
    m_ui.expectMessage(QStringLiteral("No selected lines to list!"));
    window->runCommand(CTableLines::ID_EXPORT_SELECTED);
    EXPECT_TRUE(reports(QStringLiteral("processed_lines_*.txt")).isEmpty());
}

TEST_P(TableLinesReportsTest, ExportOfTwoRowsWritesTheChosenColumns) {
    insertLine(1, QStringLiteral("L-1"), "1200", "1000");
    insertLine(2, QStringLiteral("L-2"), nullptr, "250", 2, 2);
    insertLine(3, QStringLiteral("L-3"));
    auto window = openWindow();
    window->list()->clearSelection();
    // Rows are looked up by rowid, because the position of a line in the list depends on the sort
    // order.
    window->list()->SetItemSelected(displayRow(*window, QStringLiteral("1")), true);
    window->list()->SetItemSelected(displayRow(*window, QStringLiteral("2")), true);
    chooseColumns({lines::LC_ROWID, lines::LC_LINE, lines::LC_PROJECT, lines::LC_CLIENT, lines::LC_GFPLENGTH,
                   lines::LC_CDPLENGTH});
    window->runCommand(CTableLines::ID_EXPORT_SELECTED);
    const QString report = takeReport(QStringLiteral("processed_lines_*.txt"));
    expectGolden(report, "processed_lines_export.txt");
    EXPECT_TRUE(report.contains(QStringLiteral("Processed lines  (selected from 3 lines)")));
}

TEST_P(TableLinesReportsTest, ExportAllLeavesEveryRowSelected) {
    insertLine(1, QStringLiteral("L-1"));
    insertLine(2, QStringLiteral("L-2"));
    insertLine(3, QStringLiteral("L-3"));
    auto window = openWindow();
    // Starts from no selection, so the three selected rows found later can only come from the
    // command.
    window->list()->clearSelection();
    chooseColumns({lines::LC_LINE});
    window->runCommand(CTableLines::ID_EXPORT_ALL);
    EXPECT_EQ(window->list()->GetSelectedCount(), 3);
    const QString report = takeReport(QStringLiteral("processed_lines_*.txt"));
    EXPECT_TRUE(report.contains(QStringLiteral("Processed lines \n")));
    // With all rows exported, the heading must not speak of a selection, although the rows are in
    // fact selected.
    EXPECT_FALSE(report.contains(QStringLiteral("selected from")));
    EXPECT_TRUE(report.contains(QStringLiteral("---- \nL-1  \nL-2  \nL-3  \n---- "))) << report.toStdString();
}

TEST_P(TableLinesReportsTest, ExportFromTextFileSelectsAndListsTheNamedRows) {
    insertLine(1, QStringLiteral("L-1"));
    insertLine(2, QStringLiteral("L-2"));
    insertLine(3, QStringLiteral("L-3"));
    auto window = openWindow();
    window->list()->clearSelection();
    // A known selection to compare with after the cancelled dialog.
    window->list()->SetItemSelected(0, true);

    // Cancelled: nothing changes, nothing is written.
    m_ui.onModal<CSelectTxtFile>([](CSelectTxtFile&) { return platform::IDCANCEL; });
    window->runCommand(CTableLines::ID_EXPORT_FROMTEXTFILE);
    EXPECT_EQ(window->list()->GetSelectedRows(), std::vector<int>{0});
    EXPECT_TRUE(reports(QStringLiteral("processed_lines_*.txt")).isEmpty());

    // The names are given in reverse and with CR LF line ends. The selection and the report must
    // still come in list order, L-1 before L-3, and the line ends must not become part of the
    // names.
    pickNames("L-3\r\nL-1\r\n");
    chooseColumns({lines::LC_LINE});
    window->runCommand(CTableLines::ID_EXPORT_FROMTEXTFILE);
    QStringList selected;
    for (const int r : window->list()->GetSelectedRows())
        selected.append(window->list()->GetCellText(r, lines::LC_LINE));
    EXPECT_EQ(selected, (QStringList{QStringLiteral("L-1"), QStringLiteral("L-3")}));
    const QString report = takeReport(QStringLiteral("processed_lines_*.txt"));
    EXPECT_TRUE(report.contains(QStringLiteral("All 2 requested items are found.\n\n")));
    EXPECT_TRUE(report.contains(QStringLiteral("---- \nL-1  \nL-3  \n---- "))) << report.toStdString();
}

// Applies to the fixture tests only. The plain LinesReports tests use no database and run once.
INSTANTIATE_ON_BOTH_LIBRARIES(TableLinesReportsTest);

} // namespace linestest
