// The processed-lines table's "Create SPS files of selected line": which line's acquired line it hands the
// SPS export, and when it hands nothing, seen by an export that records each run.
#include "TableLinesFixture.h"

#include "app/Windows.h"

#include <QAction>

#include <algorithm>
#include <vector>

using linestest::TableLinesTest;

namespace {

// Puts a recording function in place of the SPS export, so a test can check what the command
// passes on without writing files. Tests register it before opening their window.
class TableLinesSps : public TableLinesTest {
protected:
    void SetUp() override {
        TableLinesTest::SetUp();
        // A link beyond 32 bits and one to an acquired line of a rowid no 16-bit field holds.
        exec(QStringLiteral("INSERT INTO alines (xid,line) VALUES (5000000000,'A-BIG'),(70000,'A-70000')"));
        // Cut to 32 bits, 5000000000 would become 705032704, and 70000 cut to 16 bits would become
        // 4464, so a narrowed rowid shows up in the comparisons below.
        exec(QStringLiteral("UPDATE lines SET aline_id=5000000000 WHERE xid=5"));
        exec(QStringLiteral("UPDATE lines SET aline_id=70000 WHERE xid=10"));
    }
    // The registered function captures this fixture object, so it must be dropped before the
    // object is destroyed.
    void TearDown() override { app::Windows::reset(); }

    // Every run is recorded; the export answers code.
    void provideRecorder(int code = platform::IDOK) {
        // The lambda captures code by value because it runs after this function has returned.
        app::Windows::provide<app::SpsExportFields>([this, code](QWidget* parent, app::SpsExportFields& f) {
            m_parents.push_back(parent);
            // Stored as a copy, so the fields can be examined after the command has ended.
            m_runs.push_back(f);
            return code;
        });
    }

    static void select(CTableLines& window, const QStringList& rowids) {
        // Clearing first keeps the cases of a loop from adding up. A failed ASSERT below leaves
        // this helper only, not the calling test.
        window.list()->clearSelection();
        for (const QString& rowid : rowids)
            ASSERT_TRUE(window.list()->SetItemSelected(displayRow(window, rowid), true))
                << rowid.toStdString();
    }

    std::vector<app::SpsExportFields> m_runs;
    std::vector<QWidget*> m_parents;
};

TEST_P(TableLinesSps, TheCommandNeedsAnExport) {
    // With no export registered the action is greyed and running it by id is refused as well. The
    // second window is opened after registering one.
    app::Windows::reset();
    auto without = openWindow();
    EXPECT_FALSE(without->commandAction(CTableLines::ID_SPS_CREATE)->isEnabled());
    EXPECT_FALSE(without->runCommand(CTableLines::ID_SPS_CREATE));

    provideRecorder();
    auto with = openWindow();
    EXPECT_TRUE(with->commandAction(CTableLines::ID_SPS_CREATE)->isEnabled());
    EXPECT_EQ(with->commandAction(CTableLines::ID_SPS_CREATE)->text(),
              QStringLiteral("Create SPS files of selected line"));
}

TEST_P(TableLinesSps, TheTopmostSelectedLineHandsOverItsAcquiredLine) {
    provideRecorder();
    auto window = openWindow();
    struct Case {
        QStringList selected;
        const char* name;
        std::int64_t rowid;
    } const cases[] = {
        {{"1"}, "A-100", 1},
        {{"5"}, "A-BIG", 5000000000LL},
        {{"10"}, "A-70000", 70000},
    };
    for (const Case& c : cases) {
        // The case gives the rowid of the processed line, while the name and rowid expected from
        // the export belong to the acquired line it links to.
        select(*window, c.selected);
        m_runs.clear();
        ASSERT_TRUE(window->runCommand(CTableLines::ID_SPS_CREATE));
        ASSERT_EQ(m_runs.size(), 1u) << c.name;
        const app::SpsExportFields& f = m_runs.front();
        ASSERT_EQ(f.items.size(), 1u);
        // The item describes a line, so its swath and project fields stay at their empty values.
        EXPECT_FALSE(f.items[0].swath);
        EXPECT_EQ(f.items[0].lineName, QString::fromLatin1(c.name));
        EXPECT_EQ(f.items[0].lineRowid, c.rowid);
        EXPECT_TRUE(f.items[0].projectName.isEmpty());
        EXPECT_EQ(f.items[0].swathRowid, 0);
        EXPECT_EQ(f.offerConversion, 1);
        EXPECT_EQ(f.progressTitle, QStringLiteral("Creating SPS files..."));
        EXPECT_EQ(f.progressRange, 0);
        // m_parents is not cleared between cases, so the latest run is at the back.
        EXPECT_EQ(m_parents.back(), window.get());
    }

    // Three selected lines, in either sort order: only the one nearest the top is written.
    for (const int sortColumn : {int(lines::LC_LINE), int(lines::LC_LINE)}) {
        window->OnColumnClick(sortColumn);
        select(*window, {"1", "5", "10"});
        // The item count is one more than the last row index, so the first comparison replaces it.
        int top = window->list()->GetItemCount();
        for (const char* rowid : {"1", "5", "10"})
            top = std::min(top, displayRow(*window, QString::fromLatin1(rowid)));
        m_runs.clear();
        ASSERT_TRUE(window->runCommand(CTableLines::ID_SPS_CREATE));
        ASSERT_EQ(m_runs.size(), 1u);
        ASSERT_EQ(m_runs.front().items.size(), 1u);
        // The expected name and rowid are read from the table's own cells in the top row, so the
        // check holds whichever order came first.
        EXPECT_EQ(m_runs.front().items[0].lineName, window->list()->GetCellText(top, lines::LC_ALINE));
        EXPECT_EQ(QString::number(m_runs.front().items[0].lineRowid),
                  window->list()->GetCellText(top, lines::LC_ALINE_ID));
    }
    // The selection is left as it was.
    EXPECT_EQ(window->list()->GetSelectedCount(), 3);
}

TEST_P(TableLinesSps, NoSelectionOrNoAcquiredLineHandsNothingOver) {
    provideRecorder();
    auto window = openWindow();
    window->list()->clearSelection();
    m_ui.expectMessage(QStringLiteral("No line is selected!"));
    // The command counts as run even though it ends in a message, so runCommand still returns
    // true.
    ASSERT_TRUE(window->runCommand(CTableLines::ID_SPS_CREATE));
    // NULL and empty links.
    for (const QStringList& selected : {QStringList{"3"}, QStringList{"6"}}) {
        select(*window, selected);
        m_ui.expectMessage(QStringLiteral("No SPS files of the selected line!"));
        ASSERT_TRUE(window->runCommand(CTableLines::ID_SPS_CREATE));
    }
    EXPECT_TRUE(m_runs.empty());
    EXPECT_EQ(m_ui.messageTexts(), (QStringList{"No line is selected!", "No SPS files of the selected line!",
                                                "No SPS files of the selected line!"}));
}

TEST_P(TableLinesSps, ACancelledExportEndsTheCommandQuietly) {
    // The cancel code comes from the export itself, so one run is recorded, and afterwards there
    // is neither a message nor a change of selection.
    provideRecorder(platform::IDCANCEL);
    auto window = openWindow();
    select(*window, {"1"});
    ASSERT_TRUE(window->runCommand(CTableLines::ID_SPS_CREATE));
    EXPECT_EQ(m_runs.size(), 1u);
    EXPECT_TRUE(m_ui.messageTexts().isEmpty());
    EXPECT_EQ(window->list()->GetSelectedCount(), 1);
}

// Runs the suite with the same parameters as the other table tests.
INSTANTIATE_ON_BOTH_LIBRARIES(TableLinesSps);

} // namespace
