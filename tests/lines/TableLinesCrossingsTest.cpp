// The "Crossings" popup of the processed-lines table: the hand-over file of the chosen lines and the title
// the map view gets, seen by a view that records the call.
#include "TableLinesFixture.h"

#include "app/View.h"
#include "app/Windows.h"

#include <QDir>
#include <QFile>
#include <QWidget>

using linestest::TableLinesTest;

namespace {

// A map view that keeps what each crossings request handed it.
class RecordingView : public app::View {
public:
    explicit RecordingView(QString workingDirectory) : m_workingDirectory(std::move(workingDirectory)) {}

    QWidget* widget() override { return &m_widget; }
    app::DisplayRequests& requests() override { return m_requests; }
    bool ReloadDisplayedObjects() override { return false; }
    void ListLineCrossings(const QString& title) override {
        titles.append(title);
        QFile file(QDir(m_workingDirectory).filePath(QString::fromLatin1(app::kCrossingsHandOverFile)));
        handOvers.append(file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>"));
    }
    bool canListCrossings() const override { return true; }
    bool canLoad(app::ObjectKind) const override { return false; }

    QStringList titles;
    QList<QByteArray> handOvers;

private:
    QString m_workingDirectory;
    QWidget m_widget;
    app::DisplayRequests m_requests;
};

class TableLinesCrossings : public TableLinesTest {
protected:
    void SetUp() override {
        TableLinesTest::SetUp();
        m_view = std::make_unique<RecordingView>(m_dir.path());
        app::Windows::setView(m_view.get());
    }
    void TearDown() override { app::Windows::setView(nullptr); }

    std::unique_ptr<RecordingView> m_view;
};

TEST_P(TableLinesCrossings, SelectedRowsAreHandedOverFromTheTopDown) {
    auto window = openWindow();
    ASSERT_TRUE(window->commandAction(CTableLines::ID_CROSSINGS_SELECTED)->isEnabled());
    window->list()->clearSelection();
    for (const char* rowid : {"5", "2", "10"})
        window->list()->SetItemSelected(displayRow(*window, QString::fromLatin1(rowid)), true);
    ASSERT_TRUE(window->runCommand(CTableLines::ID_CROSSINGS_SELECTED));

    QByteArray expected;
    for (int r = 0; r < window->list()->GetItemCount(); ++r)
        if (window->list()->IsItemSelected(r))
            expected += window->list()->GetCellText(r, lines::LC_ROWID).toLatin1() + "\r\n";
    EXPECT_EQ(expected.count('\n'), 3);
    EXPECT_EQ(m_view->titles, QStringList{QStringLiteral("3 selected lines")});
    EXPECT_EQ(m_view->handOvers, QList<QByteArray>{expected});
}

TEST_P(TableLinesCrossings, AllListedRowsAreSelectedAndHandedOver) {
    auto window = openWindow();
    window->list()->clearSelection();
    ASSERT_TRUE(window->runCommand(CTableLines::ID_CROSSINGS_ALL));

    EXPECT_EQ(window->list()->GetSelectedCount(), 10);
    QByteArray expected;
    for (const QString& rowid : column(*window, lines::LC_ROWID))
        expected += rowid.toLatin1() + "\r\n";
    EXPECT_EQ(m_view->titles, QStringList{QStringLiteral("10 selected lines")});
    EXPECT_EQ(m_view->handOvers, QList<QByteArray>{expected});
}

TEST_P(TableLinesCrossings, NoSelectionHandsOverAnEmptyFile) {
    auto window = openWindow();
    window->list()->clearSelection();
    ASSERT_TRUE(window->runCommand(CTableLines::ID_CROSSINGS_SELECTED));
    EXPECT_EQ(m_view->titles, QStringList{QStringLiteral("0 selected lines")});
    EXPECT_EQ(m_view->handOvers, QList<QByteArray>{QByteArray()});
}

TEST_P(TableLinesCrossings, AHandOverThatCannotBeCreatedStopsTheCommand) {
    auto window = openWindow();
    const QString blocker = m_dir.file(QStringLiteral("a-file"));
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    app().m_workingDirectory = blocker;
    m_ui.expectMessage(
        QStringLiteral("%1 file open error!\nNot a directory").arg(QDir(blocker).filePath("coords2D.txt")));
    ASSERT_TRUE(window->runCommand(CTableLines::ID_CROSSINGS_ALL));
    EXPECT_TRUE(m_view->titles.isEmpty());
}

INSTANTIATE_ON_BOTH_LIBRARIES(TableLinesCrossings);

} // namespace
