// The "Crossings" popup of the processed-lines table: the hand-over file of the chosen lines and the title
// the map view gets, seen by a view that records the call.
#include "TableLinesFixture.h"

#include "app/View.h"
#include "app/Windows.h"
#include "support/RecordingView.h"
#include "support/SystemText.h"

#include <QDir>
#include <QFile>
#include <QWidget>

#include <cerrno>

using linestest::TableLinesTest;

namespace {

class TableLinesCrossings : public TableLinesTest {
protected:
    // The fixture owns the view and the program gets only a bare pointer to it, which TearDown
    // takes back before m_view is destroyed with the fixture.
    void SetUp() override {
        TableLinesTest::SetUp();
        m_view = std::make_unique<support::RecordingView>(m_dir.path(), support::RecordingView::LoadsNothing);
        m_view->reloadAnswer = false;
        app::Windows::setView(m_view.get());
    }
    void TearDown() override { app::Windows::setView(nullptr); }

    std::unique_ptr<support::RecordingView> m_view;
};

TEST_P(TableLinesCrossings, SelectedRowsAreHandedOverFromTheTopDown) {
    auto window = openWindow();
    ASSERT_TRUE(window->commandAction(CTableLines::ID_CROSSINGS_SELECTED)->isEnabled());
    window->list()->clearSelection();
    // The rows are selected in an order that differs from the listing, so a hand-over in the order
    // of selection would not match the text built below from the top row down.
    for (const char* rowid : {"5", "2", "10"})
        window->list()->SetItemSelected(displayRow(*window, QString::fromLatin1(rowid)), true);
    ASSERT_TRUE(window->runCommand(CTableLines::ID_CROSSINGS_SELECTED));

    QByteArray expected;
    for (int r = 0; r < window->list()->GetItemCount(); ++r)
        if (window->list()->IsItemSelected(r))
            expected += window->list()->GetCellText(r, lines::LC_ROWID).toLatin1() + "\r\n";
    // Guards the comparison itself: without three selected rows the expected text could be short
    // or empty and still match.
    EXPECT_EQ(expected.count('\n'), 3);
    EXPECT_EQ(m_view->crossingTitles, QStringList{QStringLiteral("3 selected lines")});
    EXPECT_EQ(m_view->handOvers, QList<QByteArray>{expected});
}

TEST_P(TableLinesCrossings, AllListedRowsAreSelectedAndHandedOver) {
    auto window = openWindow();
    window->list()->clearSelection();
    // The command starts from a cleared selection and has to select the ten listed rows itself,
    // which the count below checks.
    ASSERT_TRUE(window->runCommand(CTableLines::ID_CROSSINGS_ALL));

    EXPECT_EQ(window->list()->GetSelectedCount(), 10);
    QByteArray expected;
    for (const QString& rowid : column(*window, lines::LC_ROWID))
        expected += rowid.toLatin1() + "\r\n";
    EXPECT_EQ(m_view->crossingTitles, QStringList{QStringLiteral("10 selected lines")});
    EXPECT_EQ(m_view->handOvers, QList<QByteArray>{expected});
}

TEST_P(TableLinesCrossings, NoSelectionHandsOverAnEmptyFile) {
    auto window = openWindow();
    window->list()->clearSelection();
    ASSERT_TRUE(window->runCommand(CTableLines::ID_CROSSINGS_SELECTED));
    EXPECT_EQ(m_view->crossingTitles, QStringList{QStringLiteral("0 selected lines")});
    // The list holds one empty entry: the map is still called once, and the file it finds has no
    // rows left from an earlier hand-over.
    EXPECT_EQ(m_view->handOvers, QList<QByteArray>{QByteArray()});
}

TEST_P(TableLinesCrossings, AHandOverThatCannotBeCreatedStopsTheCommand) {
    auto window = openWindow();
    const QString blocker = m_dir.file(QStringLiteral("a-file"));
    // An ordinary file takes the place of the working directory. Creating coords2D.txt beneath it
    // fails with ENOTDIR, whatever rights the user running the tests has.
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    app().m_workingDirectory = blocker;
    m_ui.expectMessage(QStringLiteral("%1 file open error!\n%2")
                           .arg(QDir(blocker).filePath("coords2D.txt"), support::systemText(ENOTDIR)));
    ASSERT_TRUE(window->runCommand(CTableLines::ID_CROSSINGS_ALL));
    // The command counts as run, yet the map is not called, so it cannot read a hand-over file
    // that was not written.
    EXPECT_TRUE(m_view->crossingTitles.isEmpty());
}

INSTANTIATE_ON_BOTH_LIBRARIES(TableLinesCrossings);

} // namespace
