/*
 * Maps the menu bar and the window's other visible widgets into the window's coordinates, so that
 * widgets at any depth compare directly, and reports those that reach into the bar as GoogleTest
 * failures.
 */
#include "support/MenuBarCheck.h"

#include <QApplication>
#include <QMenuBar>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>

namespace support {

namespace {

QRect rectIn(const QWidget& window, const QWidget& widget) {
    return QRect(widget.mapTo(&window, QPoint(0, 0)), widget.size());
}

QString nameOf(const QWidget& widget) {
    return QString::fromLatin1(widget.metaObject()->className()) + QLatin1Char(' ') + widget.objectName();
}

} // namespace

void ExpectMenuBarAboveControls(QWidget& window) {
    // A failed ASSERT leaves only this function; the calling test goes on.
    ASSERT_TRUE(window.isVisible()) << "the window is checked once shown";
    // Layouts settle through posted requests.
    QApplication::processEvents();
    auto* bar = window.findChild<QMenuBar*>();
    ASSERT_NE(bar, nullptr) << window.objectName().toStdString() << " has no menu bar";
    EXPECT_TRUE(bar->isVisible());
    EXPECT_GE(bar->height(), bar->sizeHint().height()) << window.objectName().toStdString();
    const QRect barRect = rectIn(window, *bar);
    EXPECT_EQ(barRect.width(), window.width());
    // Parents come before their children: a control reaching into the bar is named, not each of its parts.
    QList<QWidget*> reported;
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        // The bar's ancestors contain it and would count as overlapping, and separate windows have
        // positions of their own.
        if (widget == bar || bar->isAncestorOf(widget) || widget->isAncestorOf(bar) || widget->isWindow() ||
            !widget->isVisibleTo(&window))
            continue;
        const QRect rect = rectIn(window, *widget);
        // QRect's bottom is its last row: a bar 22 high at 0 ends at 21, and a control may start
        // at 22. Whatever passes this test fails the expectation below, which does the reporting.
        if (rect.isEmpty() || rect.top() > barRect.bottom()) continue;
        if (std::any_of(reported.begin(), reported.end(),
                        [&](QWidget* w) { return w->isAncestorOf(widget); }))
            continue;
        reported.append(widget);
        EXPECT_GT(rect.top(), barRect.bottom())
            << window.objectName().toStdString() << ": " << nameOf(*widget).toStdString() << " at "
            << rect.top() << " reaches into the menu bar " << barRect.top() << ".." << barRect.bottom();
    }
}

} // namespace support
