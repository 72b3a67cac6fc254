/*
 * Clicks on a shown three-row CListBoxEx to check that the right button leaves rows and selection
 * alone and emits one menu request, while the left button selects. The clicks go to the native
 * window, so the list must be exposed first and positions must be relative to the list widget.
 */
#include "controls/ListBoxEx.h"

#include "support/Printers.h"

#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

// A shown list of three files with the first one selected.
struct FileList {
    FileList() {
        list.resize(300, 200);
        list.addItems({QStringLiteral("a.txt"), QStringLiteral("b.txt"), QStringLiteral("c.txt")});
        list.setCurrentRow(0);
        list.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&list));
    }
    // visualItemRect() answers in viewport coordinates; mapTo() turns them into list coordinates,
    // which include the frame around the viewport.
    QPoint centreOf(int row) const {
        return list.viewport()->mapTo(&list, list.visualItemRect(list.item(row)).center());
    }
    CListBoxEx list;
};

TEST(ListBoxEx, RightClickChangesNothingAndAsksTheOwnerForAMenu) {
    FileList files;
    QSignalSpy requests(&files.list, &CListBoxEx::contextMenuRequested);
    const QPoint at = files.centreOf(2);
    QTest::mouseClick(files.list.windowHandle(), Qt::RightButton, Qt::NoModifier, at);
    QCoreApplication::processEvents();

    EXPECT_EQ(files.list.currentRow(), 0);
    ASSERT_EQ(files.list.selectedItems().size(), 1);
    EXPECT_EQ(files.list.selectedItems().front()->text(), QStringLiteral("a.txt"));
    EXPECT_EQ(files.list.count(), 3);
    ASSERT_EQ(requests.count(), 1);
    // The signal carries a global position, so the click point is mapped before comparing.
    EXPECT_EQ(requests.front().front().toPoint(), files.list.mapToGlobal(at));
}

TEST(ListBoxEx, LeftClickStillSelects) {
    FileList files;
    QTest::mouseClick(files.list.windowHandle(), Qt::LeftButton, Qt::NoModifier, files.centreOf(2));
    QCoreApplication::processEvents();
    EXPECT_EQ(files.list.currentRow(), 2);
}

} // namespace
