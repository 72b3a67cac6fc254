// The mouse on the map: coordinates in the status bar, zoom rectangle, frame, pan, measuring, wheel,
// middle button, Shift+click selection and the Ctrl+click popup.
#include "ViewTestSupport.h"

#include <QMenu>
#include <QMouseEvent>
#include <QStatusBar>
#include <QWheelEvent>

#include <cmath>
#include <cstdlib>

using namespace mapview;
using mapviewtest::ViewFixture;

namespace {

// Every test starts from the same painted map of three lines. m_t is a copy of the transform taken
// after that first paint, and at() and world() work on the copy, so after a pan or zoom they still
// describe the old view until a test takes PrepareTransform() again.
class Mouse : public ViewFixture {
protected:
    void SetUp() override {
        ViewFixture::SetUp();
        showFrame();
        ASSERT_TRUE(display({10, 12, 20}));
        m_view->grab(); // the first paint fits the map to the extent
        m_t = m_view->PrepareTransform();
        // With an empty map area, different fractions passed to at() could land on the same pixel.
        ASSERT_FALSE(m_t.mapArea().isEmpty());
    }

    // A pixel at a fraction of the map area.
    QPoint at(double fx, double fy) const {
        const MapRect& a = m_t.mapArea();
        // The product is cut to a whole pixel: with left 60 and width 401, fx 0.25 gives 60 +
        // int(100.25) = 160.
        return QPoint(a.left + int(fx * a.width()), a.top + int(fy * a.height()));
    }
    MapPoint world(const QPoint& p) const { return m_t.toWorld(MapPoint{p.x(), p.y()}); }

    // QTest::mouseMove cannot say which buttons and modifiers are held, so the steps of a drag are
    // built by hand. A move event names no button of its own; the held ones go into buttons.
    // sendEvent returns after the view has handled the event, so the caller can check the result
    // at once.
    void move(const QPoint& p, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QMouseEvent event(QEvent::MouseMove, QPointF(p), QPointF(m_view->mapToGlobal(p)), Qt::NoButton,
                          buttons, modifiers);
        QApplication::sendEvent(m_view, &event);
    }

    // The reference shows the live state, so a test that compares with an earlier window copies
    // the MapRect first.
    const ViewState& state() { return m_view->state(); }

    MapTransform m_t;
};

// The coordinates become double before the subtraction, so a large difference cannot overflow int.
// The result is in stored units of a centimetre; the caller divides by 100 for metres.
double distance(const MapPoint& a, const MapPoint& b) {
    return std::hypot(double(a.x) - b.x, double(a.y) - b.y);
}

} // namespace

TEST_F(Mouse, StatusBarShowsTheWholeMetresUnderTheCursor) {
    const QPoint p = at(0.4, 0.4);
    move(p, Qt::NoButton);
    const MapPoint w = world(p);
    // Integer division drops the centimetres, so 65000099 is shown as 650000.
    const QString expected = QStringLiteral("  %1,%2").arg(w.x / 100).arg(w.y / 100);
    EXPECT_EQ(m_view->viewText(), expected);
    EXPECT_EQ(m_frame->statusBar()->currentMessage(), expected);
    EXPECT_EQ(m_view->cursor().shape(), Qt::CrossCursor);
    move(QPoint(10, 10), Qt::NoButton); // over the left axis band
    EXPECT_EQ(m_view->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(Mouse, NothingShownMeansNoCoordinates) {
    m_view->OnClearScreen();
    // m_t still holds the transform from before the clearing, so the cursor is where the map was,
    // and the empty text comes from the missing data and not from a position off the map.
    move(at(0.5, 0.5), Qt::NoButton);
    EXPECT_TRUE(m_view->viewText().isEmpty());
    EXPECT_TRUE(m_frame->statusBar()->currentMessage().isEmpty());
}

TEST_F(Mouse, RightDragZoomsToTheRectangle) {
    const QPoint a = at(0.6, 0.7), b = at(0.3, 0.2);
    const MapPoint wa = world(a), wb = world(b);
    // The drag runs up and to the left, so the view has to sort the corners itself.
    QTest::mousePress(m_view, Qt::RightButton, Qt::NoModifier, a);
    move(b, Qt::RightButton);
    EXPECT_TRUE(m_view->rubberBandShown());
    EXPECT_EQ(m_view->rubberBand(), (MapRect{std::min(wa.x, wb.x), std::min(wa.y, wb.y), std::max(wa.x, wb.x),
                                             std::max(wa.y, wb.y)}));
    QTest::mouseRelease(m_view, Qt::RightButton, Qt::NoModifier, b);
    EXPECT_FALSE(m_view->rubberBandShown());
    // The band keeps the smaller northing in top, the zoom window the larger one. Corners (10, 40)
    // and (30, 20) give the band {10, 20, 30, 40} and the window {10, 40, 30, 20}.
    EXPECT_EQ(state().m_zoomWindow, (MapRect{std::min(wa.x, wb.x), std::max(wa.y, wb.y), std::max(wa.x, wb.x),
                                             std::min(wa.y, wb.y)}));
    // A drag without Ctrl must not set the frame as well.
    EXPECT_EQ(state().m_frameSet, 0);

    // A click without a drag does not zoom.
    const MapRect before = state().m_zoomWindow;
    QTest::mouseClick(m_view, Qt::RightButton, Qt::NoModifier, at(0.5, 0.5));
    EXPECT_EQ(state().m_zoomWindow, before);
}

TEST_F(Mouse, CtrlRightDragSetsTheFrame) {
    const QPoint a = at(0.2, 0.8), b = at(0.7, 0.1);
    const MapPoint wa = world(a), wb = world(b);
    QTest::mousePress(m_view, Qt::RightButton, Qt::ControlModifier, a);
    move(b, Qt::RightButton, Qt::ControlModifier);
    QTest::mouseRelease(m_view, Qt::RightButton, Qt::ControlModifier, b);
    const MapRect frame{std::min(wa.x, wb.x), std::min(wa.y, wb.y), std::max(wa.x, wb.x),
                        std::max(wa.y, wb.y)};
    // The frame is stored like the band, with the smaller northing in top, which is why
    // m_maxNorthing is compared with frame.bottom.
    EXPECT_EQ(state().m_frame, frame);
    EXPECT_EQ(state().m_frameSet, 1);
    EXPECT_EQ(state().m_minEasting, frame.left);
    EXPECT_EQ(state().m_maxNorthing, frame.bottom);
    // The null window stands for the whole extent. It has to be read before the next
    // PrepareTransform(), which replaces a null window with the fitted one.
    EXPECT_TRUE(state().m_zoomWindow.isNull());
}

TEST_F(Mouse, LeftDragPansByTheDraggedWorldDistance) {
    const MapRect before = state().m_zoomWindow;
    const QPoint a = at(0.3, 0.3), b = at(0.6, 0.5);
    const MapPoint wa = world(a), wb = world(b);
    QTest::mousePress(m_view, Qt::LeftButton, Qt::NoModifier, a);
    // The stop on the way checks that the pan adds up to the distance from press to release,
    // whatever moves lie between.
    move(at(0.45, 0.4), Qt::LeftButton);
    move(b, Qt::LeftButton);
    QTest::mouseRelease(m_view, Qt::LeftButton, Qt::NoModifier, b);

    const MapRect after = state().m_zoomWindow;
    // The window moves against the drag: a point at easting 1000 released over 1600 gives dx =
    // -600, and both side edges go 600 units west.
    const int dx = wa.x - wb.x, dy = wa.y - wb.y;
    EXPECT_LE(std::abs(after.left - (before.left + dx)), 2);
    EXPECT_LE(std::abs(after.right - (before.right + dx)), 2);
    EXPECT_LE(std::abs(after.top - (before.top + dy)), 2);
    EXPECT_LE(std::abs(after.bottom - (before.bottom + dy)), 2);
    // The point grabbed stays under the cursor.
    const MapPoint grabbed = m_view->PrepareTransform().toDevice(wa);
    EXPECT_LE(std::abs(grabbed.x - b.x()), 1);
    EXPECT_LE(std::abs(grabbed.y - b.y()), 1);
}

TEST_F(Mouse, ShiftDragMeasuresTheWorldDistance) {
    const MapRect before = state().m_zoomWindow;
    const QPoint a = at(0.2, 0.3), b = at(0.7, 0.6);
    const MapPoint wa = world(a), wb = world(b);
    QTest::mousePress(m_view, Qt::LeftButton, Qt::ShiftModifier, a);
    move(b, Qt::LeftButton, Qt::ShiftModifier);
    const QString expected = QString::asprintf("%.2f meter", distance(wa, wb) / 100.0);
    EXPECT_EQ(m_view->viewText(), expected);
    EXPECT_EQ(m_frame->statusBar()->currentMessage(), expected);
    EXPECT_TRUE(m_view->measuringLineShown());
    QTest::mouseRelease(m_view, Qt::LeftButton, Qt::ShiftModifier, b);
    EXPECT_FALSE(m_view->measuringLineShown());
    // Shift turns the left drag into measuring, so the window must not have panned.
    EXPECT_EQ(state().m_zoomWindow, before);
}

TEST_F(Mouse, ThreeUnitsEastAndFourNorthMeasureFiveCentimetres) {
    // Zoomed in so far that one pixel is less than a unit.
    m_view->state().m_zoomWindow = {65000000, 24500100, 65000100, 24500000};
    // at() and world() read m_t, so it is renewed for the new window before either is used.
    m_t = m_view->PrepareTransform();
    const QPoint a = at(0.5, 0.5);
    const MapPoint wa = world(a);
    const MapPoint target{wa.x + 3, wa.y + 4};
    const MapPoint d = m_t.toDevice(target);
    QTest::mousePress(m_view, Qt::LeftButton, Qt::ShiftModifier, a);
    move(QPoint(d.x, d.y), Qt::LeftButton, Qt::ShiftModifier);
    // The offsets 3 and 4 make a distance of 5 units, which is 0.05 m. At a coarser scale,
    // rounding the target to a pixel would change the offsets and with them the text.
    EXPECT_EQ(m_view->viewText(), QStringLiteral("0.05 meter"));
    QTest::mouseRelease(m_view, Qt::LeftButton, Qt::ShiftModifier, QPoint(d.x, d.y));
}

TEST_F(Mouse, WheelZoomsAboutTheCursor) {
    const MapRect before = state().m_zoomWindow;
    const QPoint c = at(0.25, 0.35);
    const MapPoint wc = world(c);
    // One wheel notch is 120. Forward shrinks the width to 0.9, back widens the current width to
    // 1.1, so the two do not cancel: 1000 units become 900 and then 990.
    QWheelEvent forward(QPointF(c), QPointF(m_view->mapToGlobal(c)), QPoint(), QPoint(0, 120), Qt::NoButton,
                        Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(m_view, &forward);
    const MapRect in = state().m_zoomWindow;
    EXPECT_NEAR(double(in.width()), before.width() * 0.9, 2.0);
    // wc was taken before the first wheel step, so after each step the new transform has to bring
    // it back to the cursor's pixel.
    MapPoint under = m_view->PrepareTransform().toDevice(wc);
    EXPECT_LE(std::abs(under.x - c.x()), 1);
    EXPECT_LE(std::abs(under.y - c.y()), 1);

    QWheelEvent back(QPointF(c), QPointF(m_view->mapToGlobal(c)), QPoint(), QPoint(0, -120), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(m_view, &back);
    EXPECT_NEAR(double(state().m_zoomWindow.width()), in.width() * 1.1, 2.0);
    under = m_view->PrepareTransform().toDevice(wc);
    EXPECT_LE(std::abs(under.x - c.x()), 1);
    EXPECT_LE(std::abs(under.y - c.y()), 1);

    // Outside the map area the wheel does nothing.
    const MapRect now = state().m_zoomWindow;
    QWheelEvent outside(QPointF(5, 5), QPointF(m_view->mapToGlobal(QPoint(5, 5))), QPoint(), QPoint(0, 120),
                        Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(m_view, &outside);
    EXPECT_EQ(state().m_zoomWindow, now);
}

TEST_F(Mouse, MiddleButtonShowsTheWholeExtent) {
    const MapRect fitted = state().m_zoomWindow;
    // The window is changed first so that the click has something to undo.
    m_view->state().ZoomIn();
    QTest::mouseClick(m_view, Qt::MiddleButton, Qt::NoModifier, at(0.5, 0.5));
    EXPECT_TRUE(state().m_zoomWindow.isNull());
    // PrepareTransform() fits a null window to the extent and stores the result in the state, so
    // the window can be compared without a paint.
    m_view->PrepareTransform();
    EXPECT_EQ(state().m_zoomWindow, fitted);
}

TEST_F(Mouse, ShiftClickSelectsTheLineUnderTheCursor) {
    ASSERT_EQ(state().m_drawn2DLines, 1);   // the first paint drew the lines
    const MapCdpPoint& cdp = state().vC[4]; // second point of the second line (L-12)
    const MapPoint d = m_t.toDevice(MapPoint{cdp.easting, cdp.northing});
    // Press and release on one pixel make this a selection; with a move in between, the same
    // button and key measure a distance.
    QTest::mouseClick(m_view, Qt::LeftButton, Qt::ShiftModifier, QPoint(d.x, d.y));
    EXPECT_EQ(state().vL[1].type, LINE_TYPE_SELECTED);
    EXPECT_EQ(state().vL[0].type, LINE_TYPE_NORMAL);
    // The counter counts points, not lines: L-12 has two, vC[3] and vC[4].
    EXPECT_EQ(state().m_selectedCdpCount, 2);
    QTest::mouseClick(m_view, Qt::LeftButton, Qt::ShiftModifier, QPoint(d.x, d.y));
    EXPECT_EQ(state().vL[1].type, LINE_TYPE_NORMAL);
    EXPECT_EQ(state().m_selectedCdpCount, 0);
}

TEST_F(Mouse, CtrlClickOffersTheRegionalCommandsOnALineOnly) {
    // The upper-left corner of the map area lies beside every line.
    QTest::mouseClick(m_view, Qt::LeftButton, Qt::ControlModifier, QPoint(m_t.mapArea().left + 3, 3));
    EXPECT_EQ(m_view->clickedLine(), -1);
    EXPECT_EQ(m_view->regionalMenu(), nullptr);

    const MapCdpPoint& cdp = state().vC[5]; // first point of N-20
    const MapPoint d = m_t.toDevice(MapPoint{cdp.easting, cdp.northing});
    // The press alone opens the popup, so no release is sent before the checks.
    QTest::mousePress(m_view, Qt::LeftButton, Qt::ControlModifier, QPoint(d.x, d.y));
    EXPECT_EQ(m_view->clickedLine(), 2);
    QMenu* menu = m_view->regionalMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->isVisible());
    QStringList labels;
    QStringList enabled;
    // Separators are recorded as "-" so that the comparison covers the grouping too, and they are
    // left out of the enabled list.
    for (QAction* action : menu->actions()) {
        labels << (action->isSeparator() ? QStringLiteral("-") : action->text());
        if (action->isEnabled() && !action->isSeparator()) enabled << action->text();
    }
    EXPECT_EQ(labels, (QStringList{"Add to regional line", "Remove from regional line", "-",
                                   "Remove from screen", "Display SEGY file", "-", "Select/unselect  line"}));
    // The line has no SEG-Y file to show.
    EXPECT_EQ(enabled, (QStringList{"Add to regional line", "Remove from regional line", "Remove from screen",
                                    "Select/unselect  line"}));

    // Remove from screen switches the clicked line off.
    for (QAction* action : menu->actions())
        if (action->text() == QLatin1String("Remove from screen")) action->trigger();
    // The line keeps its place in vL; its draw switch is what changes.
    EXPECT_EQ(state().vL[2].draw, 0);
    menu->close();
}

TEST_F(Mouse, PanAndZoomRedrawFromTheListsWithoutTheDatabase) {
    // With the table gone the points cannot be read again, so the colours below have to come from
    // the lists in memory.
    exec(QStringLiteral("DROP TABLE cdpcoords"));
    const QColor lines = platform::toQColor(m_view->colors().color(MapColor::CdpLines));
    const auto drawnAt = [&](const MapCdpPoint& cdp) {
        // The transform is taken afresh on each call, so the pixel follows the point after a pan
        // or zoom.
        const QImage image = m_view->grab().toImage();
        const MapPoint d = m_view->PrepareTransform().toDevice(MapPoint{cdp.easting, cdp.northing});
        return image.pixelColor(d.x, d.y);
    };
    const MapCdpPoint cdp = state().vC[1];
    EXPECT_EQ(drawnAt(cdp), lines);

    QTest::mousePress(m_view, Qt::LeftButton, Qt::NoModifier, at(0.5, 0.5));
    move(at(0.45, 0.55), Qt::LeftButton);
    QTest::mouseRelease(m_view, Qt::LeftButton, Qt::NoModifier, at(0.45, 0.55));
    EXPECT_EQ(drawnAt(cdp), lines);
    m_view->state().ZoomOut();
    // ZoomOut() was called on the state directly, so the view has to be told to redraw.
    m_view->InvalidateMap();
    EXPECT_EQ(drawnAt(cdp), lines);
    EXPECT_TRUE(m_ui.messages().empty());
}

TEST_F(Mouse, RubberBandIsDrawnOverTheMapAndGoesWithTheRelease) {
    const QPoint a = at(0.1, 0.1), b = at(0.35, 0.3);
    const QImage before = m_view->grab().toImage();
    QTest::mousePress(m_view, Qt::RightButton, Qt::NoModifier, a);
    move(b, Qt::RightButton);
    const QImage during = m_view->grab().toImage();
    // The band's upper edge runs between the two corners in the inverse of the black background.
    const auto whiteNear = [](const QImage& image, int x, int y) {
        // Three rows are searched so that the edge may sit one pixel off, while the expected count
        // of exactly 1 also checks that the line is one pixel thick.
        int white = 0;
        for (int dy = -1; dy <= 1; ++dy)
            white += image.pixelColor(x, y + dy) == QColor(Qt::white) ? 1 : 0;
        return white;
    };
    // Midway between the corners the column crosses the upper and lower edges and stays clear of
    // the vertical ones.
    const int x = (a.x() + b.x()) / 2;
    EXPECT_EQ(whiteNear(before, x, a.y()), 0);
    EXPECT_EQ(whiteNear(during, x, a.y()), 1);
    EXPECT_EQ(whiteNear(during, x, b.y()), 1);
    QTest::mouseRelease(m_view, Qt::RightButton, Qt::NoModifier, b);
    // The map now shows the band's inside; the band itself is gone.
    EXPECT_FALSE(m_view->rubberBandShown());
}
