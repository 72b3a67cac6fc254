/*
 * Checks the text report written from a list's rows, and the search that selects rows by the names
 * in a text file, against one list of four known rows. A test first queues answers for the
 * dialogs, messages and file picker it expects and only then makes the call, because the dialogs
 * open and are answered inside it. The report is then read back from the file. A search leaves a
 * summary tied to its list, and later reports of that list print it.
 */
#include "controls/ListReport.h"
#include "controls/ColumnsList.h"
#include "controls/ListCtrlEx.h"
#include "controls/SearchByList.h"
#include "controls/SelectTxtFile.h"

#include "ReportTestSupport.h"
#include "platform/TextCodec.h"

#include <QDialog>
#include <QLabel>

namespace {

using namespace controls;
using namespace controlstest;
using platform::IDCANCEL;
using platform::IDOK;

// A table window's list: a left-aligned name, a left, a right and a centred column, and a hidden rowid.
class ReportList : public QDialog {
public:
    // Column 4 is hidden and has an empty heading, yet the column chooser still counts and ticks
    // it, so a test unticks row 4 there to keep the rowid out of the report.
    ReportList() {
        resize(500, 300);
        list = new CListCtrlEx(this, CListCtrlEx::Mode::OwnItems);
        list->setGeometry(0, 0, 500, 300);
        list->AddColumn(0, QStringLiteral("line"), LVCFMT_LEFT, 60, -1, LCX_COL_TEXT);
        list->AddColumn(1, QStringLiteral("line name"), LVCFMT_LEFT, 100, -1, LCX_COL_TEXT);
        list->AddColumn(2, QStringLiteral("cdps"), LVCFMT_RIGHT, 60, -1, LCX_COL_NUMERIC);
        list->AddColumn(3, QStringLiteral("centred"), LVCFMT_CENTER, 60, -1, LCX_COL_TEXT);
        list->AddColumn(4, QString(), LVCFMT_LEFT, 20, -1, LCX_COL_HIDDEN);
    }
    // Fills the other cells in the row that InsertItem returned. cells needs at least one text,
    // since the first one creates the row.
    void addRow(const QStringList& cells) {
        const int row = list->InsertItem(list->GetItemCount(), cells[0]);
        for (int c = 1; c < cells.size(); ++c)
            list->SetItemText(row, c, cells[c]);
    }
    void select(std::initializer_list<int> rows) {
        list->clearSelection();
        for (const int r : rows)
            list->SetItemSelected(r, true);
    }
    CListCtrlEx* list;
};

class ListReport : public ReportFixture {
protected:
    void SetUp() override {
        ReportFixture::SetUp();
        // The cells cover edge cases: blanks around the name here, a blank before the 5 in the
        // next row, then a letter outside ASCII beside an empty centred cell.
        lines.addRow({QStringLiteral("L1"), QStringLiteral("  Line 12 A  "), QStringLiteral("120"),
                      QStringLiteral("c1"), QStringLiteral("11")});
        lines.addRow({QStringLiteral("L22"), QStringLiteral("North"), QStringLiteral(" 5"),
                      QStringLiteral("ctr 2"), QStringLiteral("12")});
        lines.addRow({QStringLiteral("L3"), QStringLiteral("Győr ring"), QStringLiteral("1200"), QString(),
                      QStringLiteral("13")});
        lines.addRow({QStringLiteral("L4"), QStringLiteral("x"), QStringLiteral("7"), QStringLiteral("z"),
                      QStringLiteral("14")});
    }

    // The column chooser answers OK after unticking the given rows and setting "replace spaces".
    void chooseColumns(std::vector<int> untick, bool replaceSpaces, int expectedSelected) {
        // The handler runs later, inside the report call, so the parameters are captured by value.
        // Chooser row r stands for list column r: unticking 2 leaves out "cdps".
        m_ui.onModal<CColumnsList>([=](CColumnsList& d) {
            d.OnInitDialog();
            EXPECT_EQ(d.windowTitle(), QStringLiteral("List %1 selected lines").arg(expectedSelected));
            EXPECT_EQ(d.m_columnCount, 5);
            for (int r = 0; r < d.m_columnList->GetItemCount(); ++r)
                EXPECT_TRUE(d.m_columnList->GetCheck(r));
            for (const int r : untick)
                d.m_columnList->SetCheck(r, false);
            if (replaceSpaces) d.OnReplaceSpaces();
            d.OnOK();
            return d.result();
        });
    }

    // The search by list picks this file through its file dialog.
    void pickFile(const QByteArray& content, const QString& kind = QStringLiteral("processed line")) {
        const QString path = m_dir.file(QStringLiteral("names %1.txt").arg(++m_files));
        QFile file(path);
        // ASSERT_TRUE leaves the function with a plain return, so this helper has to return void.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        // OnFileClicked below takes this queued name when it asks for a file, so it must be in
        // place before the handler runs.
        m_ui.queueOpenFileName(path);
        m_ui.onModal<CSelectTxtFile>([kind](CSelectTxtFile& d) {
            d.OnInitDialog();
            EXPECT_EQ(d.windowTitle(), QStringLiteral("Select text file containing %1!").arg(kind));
            EXPECT_EQ(d.descriptionLabel()->text(),
                      QStringLiteral("The text file should contain 1 column containing %1 names!").arg(kind));
            d.OnFileClicked();
            d.OnOK();
            return d.result();
        });
    }

    // Gives an empty string when no report was shown, so a caller can assert on it without reading
    // the back of an empty list.
    QString lastShown() {
        const QStringList shown = shownFiles();
        return shown.isEmpty() ? QString() : shown.back();
    }

    std::vector<int> selectedRows() const { return lines.list->GetSelectedRows(); }

    ReportList lines;
    int m_files = 0;
};

TEST_F(ListReport, SelectedRowsMatchGoldenFile) {
    lines.select({0, 1, 2});
    chooseColumns({4}, false, 3);
    ListSelectedRows(app(), QStringLiteral("processed_lines"), QStringLiteral("Processed lines: year=2001"),
                     *lines.list);
    const QString shown = lastShown();
    ASSERT_FALSE(shown.isEmpty());
    static const QRegularExpression name(QStringLiteral("/processed_lines_\\d+\\.txt$"));
    EXPECT_TRUE(name.match(shown).hasMatch()) << shown.toStdString();
    expectGolden(shown, QStringLiteral("list_report_plain.txt"));
    // No elapsed time in a list report.
    EXPECT_FALSE(maskedReport(readBytes(shown)).contains(QStringLiteral("Elapsed")));
}

// Blanks inside cells turn into underscores, while those around a cell are cut off and the heading
// "line name" keeps its own.
TEST_F(ListReport, ReplaceSpacesTouchesCellsOnly) {
    lines.select({0, 2});
    chooseColumns({2, 4}, true, 2);
    ListSelectedRows(app(), QStringLiteral("processed_lines"), QStringLiteral("Lines"), *lines.list);
    const QString text = maskedReport(readBytes(lastShown()));
    // The first column is as wide as its heading, 4, so L1 gets two blanks in front. "centred"
    // gives width 7, so c1 gets five. One more blank follows each cell.
    EXPECT_TRUE(text.contains(QStringLiteral("  L1 Line_12_A      c1 \n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("  L3 Győr_ring         \n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("line line name centred \n"))) << text.toStdString();
}

// With nothing selected the call ends in a message: no chooser answer is queued, no file is
// created and no program is started.
TEST_F(ListReport, NoSelectedRowMeansNoReport) {
    m_ui.expectMessage(QStringLiteral("No selected lines to list!"));
    ListSelectedRows(app(), QStringLiteral("processed_lines"), QStringLiteral("Lines"), *lines.list);
    EXPECT_TRUE(QDir(m_dir.path()).entryList({QStringLiteral("processed_lines_*")}).isEmpty());
    EXPECT_TRUE(m_ui.startedPrograms().empty());
}

// A cancelled chooser still leaves a report file with the header in it, but the file is not shown,
// so the test finds it by its prefix.
TEST_F(ListReport, CancelledChooserLeavesHeaderOnlyAndShowsNothing) {
    lines.select({1});
    m_ui.onModal<CColumnsList>([](CColumnsList& d) {
        d.OnInitDialog();
        d.reject();
        return d.result();
    });
    ListSelectedRows(app(), QStringLiteral("alines"), QStringLiteral("Acquired lines"), *lines.list);
    EXPECT_TRUE(m_ui.startedPrograms().empty());
    const QStringList files = QDir(m_dir.path()).entryList({QStringLiteral("alines_*.txt")});
    ASSERT_EQ(files.size(), 1);
    const QString text = maskedReport(readBytes(m_dir.file(files.front())));
    EXPECT_TRUE(text.endsWith(QStringLiteral("07:08:09\n\n\n"))) << text.toStdString();
}

// Only row 1 is selected at the start. The call selects all four, the count the chooser title must
// show, and does not put the old selection back.
TEST_F(ListReport, AllRowsAreListedAndStaySelected) {
    lines.select({1});
    chooseColumns({1, 2, 3, 4}, false, 4);
    ListAllRows(app(), QStringLiteral("alines"), QStringLiteral("All"), *lines.list);
    EXPECT_EQ(selectedRows(), (std::vector<int>{0, 1, 2, 3}));
    const QString text = maskedReport(readBytes(lastShown()));
    EXPECT_TRUE(text.endsWith(QStringLiteral("line \n---- \n  L1 \n L22 \n  L3 \n  L4 \n---- \nline \n")))
        << text.toStdString();
}

// Of the three lines in the file only L1 is a name to look for: "L2 L3" holds a blank and goes
// into the message, and the empty line is passed over.
TEST_F(ListReport, SearchByListCountsOnlyOneWordLines) {
    pickFile("L1\nL2 L3\n\n");
    m_ui.expectMessage(
        QStringLiteral("hold a blank: no name is taken from them, they were not looked for:\nL2 L3"));
    EXPECT_EQ(SelectRowsFromTextFile(app(), *lines.list, 0, QStringLiteral("processed line")), 1);
    EXPECT_EQ(selectedRows(), std::vector<int>{0});
    EXPECT_EQ(lines.list->currentIndex().row(), 0);
    const SearchSummary* summary = FindSearchSummary(*lines.list);
    ASSERT_NE(summary, nullptr);
    EXPECT_EQ(summary->requestedCount, 1);
    EXPECT_TRUE(summary->notFound.isEmpty());
    ASSERT_EQ(m_ui.progresses().size(), 1u);
    EXPECT_EQ(m_ui.progresses()[0]->titles(), QStringList{QStringLiteral("Searching for selected lines...")});
    // The range covers all three lines of the file, the empty one included, but only the one name
    // looked for makes a step.
    EXPECT_EQ(m_ui.progresses()[0]->upper(), 3);
    EXPECT_EQ(m_ui.progresses()[0]->steps(), 1);
    EXPECT_TRUE(m_ui.progresses()[0]->finished());
}

TEST_F(ListReport, SearchSummaryIsPrintedThenRepeatedWithoutNames) {
    // The file does not name this row, so its absence from the result shows that a search replaces
    // the earlier selection.
    lines.select({3});
    // Seven lines ended by CR LF: five names (L1, L3, L9, L8, L22), one line with a blank and one
    // empty line. The call returns 5, the names looked for, although only three are on the list;
    // L9 and L8 are kept as not found, in file order.
    pickFile("L1\r\nL3\r\nL9\r\nL2 L3\r\n\r\nL8\r\nL22\r\n");
    m_ui.expectMessage(
        QStringLiteral("hold a blank: no name is taken from them, they were not looked for:\nL2 L3"));
    EXPECT_EQ(SelectRowsFromTextFile(app(), *lines.list, 0, QStringLiteral("processed line")), 5);
    EXPECT_EQ(selectedRows(), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(lines.list->currentIndex().row(), 1); // the last name found
    EXPECT_EQ(FindSearchSummary(*lines.list)->notFound,
              (QStringList{QStringLiteral("L9"), QStringLiteral("L8")}));

    chooseColumns({4}, true, 3);
    ListSelectedRows(app(), QStringLiteral("processed_lines"), QStringLiteral("Processed lines"),
                     *lines.list);
    expectGolden(lastShown(), QStringLiteral("list_report_search.txt"));

    // The names not found are printed once; the counts stay until the next search.
    chooseColumns({1, 2, 3, 4}, false, 3);
    ListSelectedRows(app(), QStringLiteral("processed_lines"), QStringLiteral("Again"), *lines.list);
    QString text = maskedReport(readBytes(lastShown()));
    EXPECT_TRUE(text.contains(QStringLiteral("\n\n\n3 items are found from 5 requested items.\n\nline \n")))
        << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("L9")));

    // Another list was never searched: its report has no summary.
    ReportList other;
    other.addRow({QStringLiteral("X1"), QString(), QString(), QString(), QString()});
    other.select({0});
    chooseColumns({1, 2, 3, 4}, false, 1);
    ListSelectedRows(app(), QStringLiteral("other"), QStringLiteral("Other"), *other.list);
    text = maskedReport(readBytes(lastShown()));
    EXPECT_TRUE(text.endsWith(QStringLiteral("07:08:09\n\n\nline \n---- \n  X1 \n---- \nline \n")))
        << text.toStdString();
}

// L1 now stands on rows 0 and 4, and the search selects both, so two requested names give three
// found items.
TEST_F(ListReport, AllFoundAndNameOnTwoRows) {
    lines.addRow({QStringLiteral("L1"), QStringLiteral("again"), QString(), QString(), QStringLiteral("15")});
    pickFile("L1\nL4\n");
    EXPECT_EQ(SelectRowsFromTextFile(app(), *lines.list, 0, QStringLiteral("processed line")), 2);
    EXPECT_EQ(selectedRows(), (std::vector<int>{0, 3, 4}));
    chooseColumns({1, 2, 3, 4}, false, 3);
    ListSelectedRows(app(), QStringLiteral("processed_lines"), QStringLiteral("Lines"), *lines.list);
    EXPECT_TRUE(maskedReport(readBytes(lastShown()))
                    .contains(QStringLiteral("\n3 items are found from 2 requested items.\n\n")));

    // The first number of the summary follows the rows selected when the report is made. With two
    // of the three found rows selected, 2 equals the 2 requested and the wording changes to "All".
    lines.select({0, 3});
    chooseColumns({1, 2, 3, 4}, false, 2);
    ListSelectedRows(app(), QStringLiteral("processed_lines"), QStringLiteral("Lines"), *lines.list);
    EXPECT_TRUE(maskedReport(readBytes(lastShown()))
                    .contains(QStringLiteral("\nAll 2 requested items are found.\n\n")));
}

// The arguments are the found count, the requested count and the names not found. Equal counts
// give the "All" wording; 6 from 4 prints both numbers, as when a name stands on several rows.
TEST_F(ListReport, SummaryVariants) {
    EXPECT_EQ(
        FormatSearchSummary(3, 5, {QStringLiteral("a"), QStringLiteral("b")}),
        QStringLiteral(
            "3 items are found from 5 requested items. The following 2 items are not found:\na\nb\n\n"));
    EXPECT_EQ(FormatSearchSummary(4, 4, {}), QStringLiteral("All 4 requested items are found.\n\n"));
    EXPECT_EQ(FormatSearchSummary(6, 4, {}), QStringLiteral("6 items are found from 4 requested items.\n\n"));
}

// A cancelled file choice returns 0 and leaves the selection and the earlier summary as they were.
// No second progress window opens either.
TEST_F(ListReport, CancelledFileChoiceKeepsSelectionAndCounts) {
    pickFile("L1\nL9\n");
    ASSERT_EQ(SelectRowsFromTextFile(app(), *lines.list, 0, QStringLiteral("processed line")), 2);
    m_ui.onModal<CSelectTxtFile>([](CSelectTxtFile& d) {
        d.OnInitDialog();
        d.reject();
        return d.result();
    });
    EXPECT_EQ(SelectRowsFromTextFile(app(), *lines.list, 0, QStringLiteral("processed line")), 0);
    EXPECT_EQ(selectedRows(), std::vector<int>{0});
    EXPECT_EQ(FindSearchSummary(*lines.list)->requestedCount, 2);
    EXPECT_EQ(FindSearchSummary(*lines.list)->notFound, QStringList{QStringLiteral("L9")});
    EXPECT_EQ(m_ui.progresses().size(), 1u);
}

// The cancel comes at the second step, when L1 and L3 have been handled. Both stay selected and
// count as requested; L22 and L4 do not count.
TEST_F(ListReport, CancelledProgressKeepsWhatWasRead) {
    pickFile("L1\nL3\nL22\nL4\n");
    m_ui.cancelProgressAtStep(2);
    EXPECT_EQ(SelectRowsFromTextFile(app(), *lines.list, 0, QStringLiteral("processed line")), 2);
    EXPECT_EQ(selectedRows(), (std::vector<int>{0, 2}));
    EXPECT_EQ(FindSearchSummary(*lines.list)->requestedCount, 2);
}

TEST_F(ListReport, SearchReadsWindows1250AndSearchesTheGivenColumn) {
    pickFile(platform::toWindows1250(QStringLiteral("Győr_ring\nNorth\n")), QStringLiteral("line"));
    EXPECT_EQ(SelectRowsFromTextFile(app(), *lines.list, 1, QStringLiteral("line")), 2);
    // Cells are compared as they stand, so "Győr ring" with its blank is not "Győr_ring".
    EXPECT_EQ(selectedRows(), std::vector<int>{1});
    EXPECT_EQ(FindSearchSummary(*lines.list)->notFound, QStringList{QStringLiteral("Győr_ring")});
}

TEST_F(ListReport, FormatTableTrimsAndAligns) {
    // The flags after the heading are right alignment and whether the column is printed. The third
    // column is left out, so its wide heading has no effect on the table.
    const std::vector<ReportColumn> columns{{QStringLiteral("n"), true, true},
                                            {QStringLiteral("text"), false, true},
                                            {QStringLiteral("skipped but wide"), true, false}};
    const QString table =
        FormatListTable(columns,
                        {{QStringLiteral("  L1  "), QStringLiteral("a b"), QStringLiteral("x")},
                         {QStringLiteral("100"), QStringLiteral(""), QStringLiteral("y")}},
                        true);
    // Column n is 3 wide because of "100", and text is 4 wide because of its heading. So "  L1  "
    // is trimmed and padded to " L1", "a b" becomes "a_b ", and the empty cell becomes four
    // blanks, each with one blank after it.
    EXPECT_EQ(table, QStringLiteral("  n text \n--- ---- \n L1 a_b  \n100      \n--- ---- \n  n text \n"));
}

} // namespace
