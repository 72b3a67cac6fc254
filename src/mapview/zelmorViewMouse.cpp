// CzelmorView: the mouse on the map (coordinates, pan, measuring, zoom window, frame, wheel,
// selection and the line popup).
#include "mapview/zelmorView.h"

#include <QAction>
#include <QMenu>
#include <QMouseEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>

using mapview::MapPoint;
using mapview::MapRect;
using mapview::MapTransform;

namespace {

// Half the side of the box a click hits, in pixels.
constexpr int kHitPixels = 3;
// Zooming out stops before the client area spans more units than int can hold after growing by a tenth.
constexpr std::int64_t kZoomOutLimit = 1952257860;

// The left and top edges belong to the rectangle, the right and bottom ones do not: in 0 to 10, 0
// is inside and 10 is outside. top must hold the smaller y, otherwise nothing is contained.
bool contains(const MapRect& r, const MapPoint& p) {
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

} // namespace

// A click at pixel (100, 50) covers 97 to 103 across and 47 to 53 down, so the size in map units
// follows the zoom. The corners are sorted after the conversion, because the y axis may turn over
// between device and world.
MapRect CzelmorView::HitBox(const QPoint& device) {
    const MapTransform t = PrepareTransform();
    const MapPoint a = t.toWorld(MapPoint{device.x() - kHitPixels, device.y() + kHitPixels});
    const MapPoint b = t.toWorld(MapPoint{device.x() + kHitPixels, device.y() - kHitPixels});
    return MapRect{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

QPoint CzelmorView::ConfineToMapArea(const QPoint& device) {
    // The cursor cannot be held inside a window here; the points of the drag are held instead.
    const MapRect area = PrepareTransform().mapArea();
    // std::clamp needs its lower bound not above the upper one, which an empty area would break.
    if (area.isEmpty()) return device;
    // The last pixel inside is right - 1: an area from 50 to 450 holds x within 50 to 449.
    return QPoint(std::clamp(device.x(), area.left, area.right - 1),
                  std::clamp(device.y(), area.top, area.bottom - 1));
}

// Shows the position under the cursor and then carries on a drag: left pans, left with Shift
// measures, right stretches the rubber band. Without a zoom window, without data or in spread mode
// it returns early, so no drag is followed there either.
void CzelmorView::OnMouseMove(const QPoint& device, Qt::MouseButtons buttons,
                              Qt::KeyboardModifiers modifiers) {
    const mapview::ViewState& s = m_state;
    if (s.m_zoomWindow.isNull()) return;
    // Only these kinds make the coordinates appear.
    if (s.vC.empty() && s.m_poligonPoints.empty() && s.m_wells.empty() && s.vR2D.empty() &&
        s.m_receivers3D.empty() && s.m_envelopePoints3D.empty() && s.m_envelopePoints2D.empty() &&
        s.m_borderPoints.empty() && s.m_elevationReceivers.empty() && s.m_elevationSources.empty() &&
        s.m_permitPoints.empty())
        return;

    const QPoint at = m_rightDrag ? ConfineToMapArea(device) : device;
    const MapTransform t = PrepareTransform();
    const MapPoint p = t.toWorld(MapPoint{at.x(), at.y()});
    if (s.m_viewMode == mapview::VIEW_MODE_SPREAD) return;

    // A factor of 0 counts as 1, which keeps the divisions below valid. Map coordinates are cut to
    // whole units: with a factor of 10, 6500129 reads 650012.
    const int f = s.m_coordinateFactor != 0 ? s.m_coordinateFactor : 1;
    // In this mode x carries two decimals and y one: 12345 and 6789 read 123.45 and 678.9.
    if (s.m_viewMode == mapview::VIEW_MODE_ELEVATION)
        m_viewText =
            QString::asprintf("  %.2f, %.1f", double(float(p.x) / 100.0f), double(float(p.y) / 10.0f));
    else
        m_viewText = QString::asprintf("  %d,%d", p.x / f, p.y / f);
    SetStatusText(m_viewText);

    setCursor(contains(t.mapAreaWorld(), p) ? Qt::CrossCursor : Qt::ArrowCursor);

    // A Ctrl click opens the line menu without setting m_leftDrag, so moving on with the button
    // held does not pan.
    if ((buttons & Qt::LeftButton) && m_leftDrag) {
        setCursor(Qt::PointingHandCursor);
        if (modifiers & Qt::ShiftModifier) {
            // Computed in double, since the squares would overflow int. Distances of 3000 and 4000
            // units with a factor of 10 give 5000 / 10, shown as 500.00 meter.
            const double dx = double(m_dragStart.x) - p.x;
            const double dy = double(m_dragStart.y) - p.y;
            m_viewText = QString::asprintf("%.2f meter", std::sqrt(dx * dx + dy * dy) / f);
            m_measureShown = true;
            m_dragLast = p;
            update();
            SetStatusText(m_viewText);
        } else if (!(p == m_dragStart)) {
            // The point grabbed at the press stays under the cursor.
            m_state.OffsetZoomWindow(std::int64_t(m_dragStart.x) - p.x, std::int64_t(m_dragStart.y) - p.y);
            // m_dragStart is not moved along: after the offset the cursor maps to it again, so the
            // next move adds just its own distance.
            InvalidateMap();
        }
    } else if ((buttons & Qt::RightButton) && m_rightDrag) {
        DrawRubberBand(p);
    }
    m_dragLast = p;
}

// Paints nothing itself; it stores the rectangle between the press and p and asks for a repaint.
// OnRButtonUp depends on the order of the corners, with the lower-left at index 0 and the
// upper-right at index 2.
void CzelmorView::DrawRubberBand(const MapPoint& p) {
    const MapPoint& s = m_dragStart;
    const int left = std::min(s.x, p.x), right = std::max(s.x, p.x);
    const int bottom = std::min(s.y, p.y), top = std::max(s.y, p.y);
    // Lower-left, lower-right, upper-right, upper-left, whatever the direction of the drag.
    m_rubberCorners = {MapPoint{left, bottom}, MapPoint{right, bottom}, MapPoint{right, top},
                       MapPoint{left, top}};
    m_rubberBand = MapRect{left, bottom, right, top};
    m_rubberShown = true;
    update();
}

void CzelmorView::OnRButtonDown(const QPoint& device) {
    const MapPoint p = ToWorld(ConfineToMapArea(device));
    m_dragStart = m_dragLast = p;
    // The view keeps the mouse until the release, as it does for every press.
    m_rightDrag = true;
}

// Ends the right drag. Ctrl held at the release makes the rectangle the frame, otherwise a
// rectangle with an area becomes the zoom window, and a plain click just removes the band.
void CzelmorView::OnRButtonUp(const QPoint& device, Qt::KeyboardModifiers modifiers) {
    if (!m_rightDrag) return;
    const MapPoint p = ToWorld(ConfineToMapArea(device));
    // Brings the corners up to the release point. Without it, a click with no move in between
    // would use the corners of an earlier drag.
    DrawRubberBand(p);
    m_rubberShown = false;
    m_rightDrag = false;
    const MapPoint& lowerLeft = m_rubberCorners[0];
    const MapPoint& upperRight = m_rubberCorners[2];
    if (modifiers & Qt::ControlModifier) {
        // The rectangle becomes the frame, and the map shows it whole.
        m_state.SetFrame(MapRect{lowerLeft.x, lowerLeft.y, upperRight.x, upperRight.y});
        InvalidateMap();
        return;
    }
    if (m_rubberBand.width() > 0 && m_rubberBand.height() > 0) {
        // The upper northing goes second and the lower one fourth, the reverse of the frame
        // rectangle above.
        m_state.m_zoomWindow = MapRect{lowerLeft.x, upperRight.y, upperRight.x, lowerLeft.y};
        InvalidateMap();
        return;
    }
    update();
}

// Ctrl is tested first and so wins over Shift: it picks a line for the menu and starts no drag.
// Shift toggles the lines under the cursor and starts a measurement, and a plain press starts a
// pan.
void CzelmorView::OnLButtonDown(const QPoint& device, Qt::KeyboardModifiers modifiers) {
    setFocus(Qt::MouseFocusReason);
    if (modifiers & Qt::ControlModifier) {
        const MapRect box = HitBox(device);
        m_clickedLine = m_state.CdpLineAt(box);
        // A click beside every line picks none and offers nothing.
        if (m_clickedLine >= 0) OpenRegionalMenu(device);
        return;
    }
    const MapPoint p = ToWorld(device);
    if (modifiers & Qt::ShiftModifier) {
        if (m_state.m_drawn2DLines != 0 && m_state.ToggleLinesIn(HitBox(device)) > 0) InvalidateMap();
        // A drag that goes on from here measures from the press.
        m_dragStart = m_dragLast = p;
        m_leftDrag = true;
        return;
    }
    m_dragStart = m_dragLast = p;
    m_leftDrag = true;
    setCursor(Qt::PointingHandCursor);
}

void CzelmorView::OnLButtonUp(const QPoint& device, Qt::KeyboardModifiers modifiers) {
    // Releases that end no drag arrive too, for instance after a Ctrl click or as the second
    // release of a double click.
    if (!m_leftDrag) return;
    m_leftDrag = false;
    // Remembered before the reset: a measurement that returns to its start has p equal to
    // m_dragStart and still needs a repaint to remove its line.
    const bool measured = m_measureShown;
    m_measureShown = false;
    const MapPoint p = ToWorld(device);
    if (!(p == m_dragStart)) {
        if (!(modifiers & Qt::ShiftModifier))
            m_state.OffsetZoomWindow(std::int64_t(m_dragStart.x) - p.x, std::int64_t(m_dragStart.y) - p.y);
        InvalidateMap();
    } else if (measured) {
        update();
    }
}

void CzelmorView::OnMButtonDown() {
    m_state.ZoomReset();
    InvalidateMap();
}

void CzelmorView::OnMouseWheel(int delta, const QPoint& device) {
    if (m_state.m_viewMode == mapview::VIEW_MODE_NONE) return;
    const MapRect& w = m_state.m_zoomWindow;
    // Taken in 64 bits, as the span may exceed int. A window 2000 units wide gives a step of 100;
    // below 20 units the division gives 0 and the window is no longer changed in that direction.
    const std::int64_t dx = (std::int64_t(w.right) - w.left) / 20;
    const std::int64_t dy = (std::int64_t(w.bottom) - w.top) / 20;

    MapTransform t = PrepareTransform();
    const MapPoint p0 = t.toWorld(MapPoint{device.x(), device.y()});
    // A turn of the wheel outside the map area is ignored.
    if (!contains(t.mapAreaWorld(), p0)) return;
    if (delta > 0) {
        m_state.InflateZoomWindow(-dx, -dy);
    } else {
        // The span is taken over the whole widget, margins included. The limit of 1952257860 grown
        // by a tenth is 2147483646, just below the largest int.
        const MapPoint a = t.toWorld(MapPoint{0, 0});
        const MapPoint b = t.toWorld(MapPoint{width(), height()});
        if (std::llabs(std::int64_t(b.x) - a.x) < kZoomOutLimit &&
            std::llabs(std::int64_t(b.y) - a.y) < kZoomOutLimit)
            m_state.InflateZoomWindow(dx, dy);
    }
    // The data point under the cursor stays under it.
    t = PrepareTransform();
    // The transform has to be prepared again, as the window has changed. If p0.x was 5000 and p1.x
    // is now 4990, moving the window by 10 brings 5000 back under the cursor.
    const MapPoint p1 = t.toWorld(MapPoint{device.x(), device.y()});
    m_state.OffsetZoomWindow(std::int64_t(p0.x) - p1.x, std::int64_t(p0.y) - p1.y);
    InvalidateMap();
}

// Builds the popup for the line in m_clickedLine, which the caller sets first. popup returns at
// once, so the handlers run later, and the menu deletes itself when it closes.
void CzelmorView::OpenRegionalMenu(const QPoint& device) {
    if (m_regionalMenu) m_regionalMenu->close();
    auto* menu = new QMenu(this);
    menu->setObjectName(QString::number(IDR_REGIONAL_MENU));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    struct Item {
        int id;
        const char* label;
        std::function<void()> handler;
    };
    const Item items[] = {
        {ID_REGIONAL_ADD, "Add to regional line", [this] { OnAddClickedLineToRegionalLine(); }},
        {ID_REGIONAL_REMOVE, "Remove from regional line", [this] { OnRemoveClickedLineFromRegionalLines(); }},
        {ID_REGIONAL_REMOVE_FROM_SCREEN, "Remove from screen", [this] { OnRemoveClickedLine(); }},
        {ID_REGIONAL_DISPLAY_SEGY, "Display SEGY file", [this] { OnDisplayClickedLineSegy(); }},
        {ID_REGIONAL_SELECT, "Select/unselect  line", [this] { OnSelectClickedLine(); }}};
    // A line without SEG-Y files has nothing to show.
    QString segyFile;
    // Only the file name matters here: left empty, it greys out the SEG-Y item.
    ClickedLineSegyFile(segyFile);
    for (const Item& item : items) {
        if (item.id == ID_REGIONAL_REMOVE_FROM_SCREEN || item.id == ID_REGIONAL_SELECT) menu->addSeparator();
        QAction* action = menu->addAction(QString::fromLatin1(item.label));
        // The command id serves as the object name, so an item can be found by its id whatever its
        // label.
        action->setObjectName(QString::number(item.id));
        action->setEnabled(item.id != ID_REGIONAL_DISPLAY_SEGY || !segyFile.isEmpty());
        connect(action, &QAction::triggered, this, item.handler);
    }
    m_regionalMenu = menu;
    menu->popup(mapToGlobal(device));
}

void CzelmorView::mouseMoveEvent(QMouseEvent* event) {
    OnMouseMove(event->position().toPoint(), event->buttons(), event->modifiers());
    QWidget::mouseMoveEvent(event);
}

void CzelmorView::mousePressEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    switch (event->button()) {
    case Qt::LeftButton:
        OnLButtonDown(point, event->modifiers());
        break;
    case Qt::RightButton:
        OnRButtonDown(point);
        break;
    case Qt::MiddleButton:
        OnMButtonDown();
        break;
    default:
        break;
    }
    // Accepted for every button, also those without an action, so the press does not travel on to
    // the parent widget.
    event->accept();
}

void CzelmorView::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    // button() names the button that was let go, not those still held, so at most one of the two
    // handlers runs per event.
    if (event->button() == Qt::LeftButton) OnLButtonUp(point, event->modifiers());
    if (event->button() == Qt::RightButton) OnRButtonUp(point, event->modifiers());
    event->accept();
}

void CzelmorView::wheelEvent(QWheelEvent* event) {
    // OnMouseWheel looks at the sign of the vertical turn, not its size, so one event is one zoom
    // step.
    OnMouseWheel(event->angleDelta().y(), event->position().toPoint());
    event->accept();
}
