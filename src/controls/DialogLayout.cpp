/*
 * Moves and sizes a dialog's controls according to anchors on their four sides. A record pass
 * turns the present rectangles into offsets, and a place pass turns the offsets back into
 * rectangles for the current dialog size. Both treat the horizontal and vertical axes with the
 * same code, reading the map through Axis. DialogLayout owns the map, finds the widgets and runs
 * the place pass from an event filter on each resize, but only after a record pass.
 */
#include "controls/DialogLayout.h"

#include <QEvent>
#include <QWidget>

#include <algorithm>
#include <climits>

namespace controls {

namespace {

// Anything else is taken as a control id. That includes 0, which DialogLayout never finds, so an
// anchor left at 0 acts as a missing sibling.
bool isCode(int anchor) {
    return anchor == CTRLMAP_EDGE || anchor == CTRLMAP_KEEPSIZE || anchor == CTRLMAP_RATIO;
}

// One axis of a control: low is left (top), high is right (bottom).
struct Span {
    int low = 0;
    int high = 0;
};

// The rules are the same on both axes; these views pick one.
struct Axis {
    bool horizontal;
    int lowAnchor(const CtrlMap& e) const { return horizontal ? e.leftAnchor : e.topAnchor; }
    int highAnchor(const CtrlMap& e) const { return horizontal ? e.rightAnchor : e.bottomAnchor; }
    bool centred(const CtrlMap& e) const {
        return (e.centerFlags & (horizontal ? CTRLMAP_CENTERX : CTRLMAP_CENTERY)) != 0;
    }
    int& offsetLow(CtrlMap& e) const { return horizontal ? e.offsetLeft : e.offsetTop; }
    int& offsetHigh(CtrlMap& e) const { return horizontal ? e.offsetRight : e.offsetBottom; }
    int offsetLow(const CtrlMap& e) const { return horizontal ? e.offsetLeft : e.offsetTop; }
    int offsetHigh(const CtrlMap& e) const { return horizontal ? e.offsetRight : e.offsetBottom; }
    unsigned multiplier(const CtrlMap& e) const { return horizontal ? e.multiplierX : e.multiplierY; }
    int extent(QSize client) const { return horizontal ? client.width() : client.height(); }
    Span span(const CtrlRect& r) const { return horizontal ? Span{r.left, r.right} : Span{r.top, r.bottom}; }
};

std::optional<Span> siblingSpan(const Axis& axis, const SiblingRect& sibling, int id) {
    // An empty function would throw if called, so it counts as a missing sibling.
    if (!sibling) return std::nullopt;
    const std::optional<CtrlRect> r = sibling(id);
    if (!r) return std::nullopt;
    return axis.span(*r);
}

// Measures one axis. What an offset means depends on its anchor: a distance to the edge, the
// control's own size, or the gap to a sibling. placeAxis must read each one the same way, so
// change the two together.
bool recordAxis(const Axis& axis, CtrlMap& e, const Span c, int extent, const SiblingRect& sibling) {
    int low = 0;
    int high = 0;
    if (axis.centred(e)) {
        // Half the size and the full size are stored, not distances: a control from 100 to 190
        // records 45 and 90.
        low = (c.high - c.low) / 2;
        high = c.high - c.low;
    } else {
        const int la = axis.lowAnchor(e);
        if (la == CTRLMAP_EDGE || la == CTRLMAP_RATIO) {
            low = c.low;
        } else if (la == CTRLMAP_KEEPSIZE) {
            low = c.high - c.low;
        } else {
            const std::optional<Span> s = siblingSpan(axis, sibling, la);
            if (!s) return false;
            low = c.low - s->high;
        }
        const int ha = axis.highAnchor(e);
        if (ha == CTRLMAP_EDGE || ha == CTRLMAP_RATIO) {
            high = extent - c.high;
        } else if (ha == CTRLMAP_KEEPSIZE) {
            high = c.high - c.low;
        } else {
            const std::optional<Span> s = siblingSpan(axis, sibling, ha);
            if (!s) return false;
            high = s->low - c.high;
        }
    }
    axis.offsetLow(e) = low;
    axis.offsetHigh(e) = high;
    return true;
}

// Works out one axis from the recorded offsets. A control from 10 to 410 in a width of 420,
// anchored to both edges, recorded 10 and 10; at width 600 it spans 10 to 590.
std::optional<Span> placeAxis(const Axis& axis, const CtrlMap& e, const Span current, int extent,
                              const SiblingRect& sibling) {
    const int la = axis.lowAnchor(e);
    const int ha = axis.highAnchor(e);
    const int offLow = axis.offsetLow(e);
    const int offHigh = axis.offsetHigh(e);
    // Multiplied in 64 bits, since the product may not fit an int, and then clamped. A multiplier
    // of 0 gives size 0, which PlaceCtrlMap turns down.
    const long long ratio = static_cast<long long>(axis.multiplier(e)) * extent;
    const int rw = int(std::clamp<long long>(ratio, INT_MIN, INT_MAX));

    if (axis.centred(e)) {
        // Centred in the span between its two anchors, at its width. Codes other than an edge count
        // as the dialog's edge.
        int a = 0;
        int b = extent;
        if (!isCode(la)) {
            const std::optional<Span> s = siblingSpan(axis, sibling, la);
            if (!s) return std::nullopt;
            a = s->high;
        }
        if (!isCode(ha)) {
            const std::optional<Span> s = siblingSpan(axis, sibling, ha);
            if (!s) return std::nullopt;
            b = s->low;
        }
        // With offsets 45 and 90 and a free span of 0 to 400, low is 200 - 45 = 155 and high is
        // 245.
        const int low = a + (b - a) / 2 - offLow;
        return Span{low, low + offHigh};
    }

    // The far side when it is fixed by the dialog's edge or a sibling.
    auto fixedHigh = [&]() -> std::optional<int> {
        // Call this only when the high anchor is the edge or a sibling; the other two codes would
        // be looked up as control ids.
        if (ha == CTRLMAP_EDGE) return extent - offHigh;
        const std::optional<Span> s = siblingSpan(axis, sibling, ha);
        if (!s) return std::nullopt;
        return s->low - offHigh;
    };

    // The low side is fixed first here, because a kept size or ratio on the high side is counted
    // from it.
    if (la == CTRLMAP_EDGE || !isCode(la)) {
        int low = offLow;
        if (la != CTRLMAP_EDGE) {
            const std::optional<Span> s = siblingSpan(axis, sibling, la);
            if (!s) return std::nullopt;
            low = s->high + offLow;
        }
        int high = 0;
        if (ha == CTRLMAP_KEEPSIZE) {
            high = low + offHigh;
        } else if (ha == CTRLMAP_RATIO) {
            high = low + rw;
        } else {
            const std::optional<int> h = fixedHigh();
            if (!h) return std::nullopt;
            high = *h;
        }
        return Span{low, high};
    }

    // Left (top) anchor 2 or 4: placed back from a far side that the edge or a sibling fixes.
    if (ha == CTRLMAP_EDGE || !isCode(ha)) {
        const std::optional<int> high = fixedHigh();
        if (!high) return std::nullopt;
        // A button 26 high that ends 12 above the bottom recorded 26 and 12; at height 400 it goes
        // from 362 to 388.
        const int low = (la == CTRLMAP_KEEPSIZE) ? *high - offLow : *high - rw;
        return Span{low, *high};
    }
    // Both sides 2 or 4 fix no position on this axis: the control keeps it.
    return current;
}

} // namespace

bool RecordCtrlMap(CtrlMap& entry, const CtrlRect& control, QSize client, const SiblingRect& sibling) {
    // Works on a copy, so a vertical failure does not leave new horizontal offsets behind.
    CtrlMap recorded = entry;
    const Axis horizontal{true};
    const Axis vertical{false};
    if (!recordAxis(horizontal, recorded, horizontal.span(control), horizontal.extent(client), sibling) ||
        !recordAxis(vertical, recorded, vertical.span(control), vertical.extent(client), sibling))
        return false;
    entry = recorded;
    return true;
}

std::optional<CtrlRect> PlaceCtrlMap(const CtrlMap& entry, const CtrlRect& current, QSize client,
                                     const SiblingRect& sibling) {
    const Axis horizontal{true};
    const Axis vertical{false};
    const std::optional<Span> x =
        placeAxis(horizontal, entry, horizontal.span(current), horizontal.extent(client), sibling);
    const std::optional<Span> y =
        placeAxis(vertical, entry, vertical.span(current), vertical.extent(client), sibling);
    // Both axes must succeed; a result for one alone is dropped.
    if (!x || !y || x->low == x->high || y->low == y->high) return std::nullopt;
    return CtrlRect{x->low, y->low, x->high, y->high};
}

DialogLayout::DialogLayout(QWidget* dialog) {
    if (dialog) attach(dialog);
}

void DialogLayout::attach(QWidget* dialog) {
    // Without this the previous dialog's resizes would still trigger a layout. The map and its
    // offsets are kept.
    if (m_dialog) m_dialog->removeEventFilter(this);
    m_dialog = dialog;
    if (m_dialog) m_dialog->installEventFilter(this);
}

void DialogLayout::AddCtrlMapEntry(int id, int left, int top, int right, int bottom, int flags) {
    CtrlMap entry;
    entry.controlId = id;
    entry.leftAnchor = left;
    entry.topAnchor = top;
    entry.rightAnchor = right;
    entry.bottomAnchor = bottom;
    entry.centerFlags = flags;
    // The first entry brings the terminator with it; later ones go in just before it, so the map
    // keeps the order of the calls.
    if (m_ctrlMap.empty()) {
        m_ctrlMap.push_back(entry);
        m_ctrlMap.push_back(CtrlMap{});
    } else {
        m_ctrlMap.insert(m_ctrlMap.end() - 1, entry);
    }
}

QWidget* DialogLayout::control(int id) const {
    if (!m_dialog || id == 0) return nullptr;
    // The search is recursive, so controls nested in other widgets are found too.
    return m_dialog->findChild<QWidget*>(QString::number(id));
}

std::optional<CtrlRect> DialogLayout::rectOf(int id) const {
    QWidget* w = control(id);
    if (!w) return std::nullopt;
    // A nested control's pos() is relative to its parent, so it is mapped to the dialog, the frame
    // all rectangles share.
    const QPoint topLeft = w->parentWidget() == m_dialog ? w->pos() : w->mapTo(m_dialog, QPoint(0, 0));
    return CtrlRect{topLeft.x(), topLeft.y(), topLeft.x() + w->width(), topLeft.y() + w->height()};
}

void DialogLayout::LayoutControls(bool record) {
    if (!m_dialog) return;
    const QSize client = m_dialog->size();
    // Siblings are read live. While placing, an entry sees the new position of siblings earlier in
    // the map and the old position of later ones, so list a sibling before the controls anchored
    // to it.
    const SiblingRect sibling = [this](int id) { return rectOf(id); };
    // One repaint at the end, however many controls move.
    const bool updates = m_dialog->updatesEnabled();
    m_dialog->setUpdatesEnabled(false);
    for (CtrlMap& entry : m_ctrlMap) {
        if (entry.controlId == 0) break;
        QWidget* w = control(entry.controlId);
        if (!w) continue;
        // The widget was just found, so this has a value and can be dereferenced below.
        const std::optional<CtrlRect> current = rectOf(entry.controlId);
        if (record) {
            RecordCtrlMap(entry, *current, client, sibling);
            continue;
        }
        const std::optional<CtrlRect> placed = PlaceCtrlMap(entry, *current, client, sibling);
        if (!placed) continue;
        QPoint topLeft(placed->left, placed->top);
        // Back from dialog coordinates to the parent's, which setGeometry expects.
        if (w->parentWidget() != m_dialog && w->parentWidget())
            topLeft = w->parentWidget()->mapFrom(m_dialog, topLeft);
        w->setGeometry(topLeft.x(), topLeft.y(), placed->width(), placed->height());
    }
    if (record) m_recorded = true;
    // Restores the earlier state, so updates a caller had switched off stay off.
    m_dialog->setUpdatesEnabled(updates);
    m_dialog->update();
}

void DialogLayout::RelayoutOnSize() {
    // Before recording, the offsets are all 0 and would throw the controls out of place.
    if (m_dialog && m_recorded && !m_dialog->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).isEmpty())
        LayoutControls(false);
}

void DialogLayout::ClampMinimumSize(QSize minimum) {
    if (m_dialog) m_dialog->setMinimumSize(minimum);
}

bool DialogLayout::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_dialog && event->type() == QEvent::Resize) RelayoutOnSize();
    // The base returns false, so the dialog still handles the event itself.
    return QObject::eventFilter(watched, event);
}

} // namespace controls

#include "moc_DialogLayout.cpp"
