#pragma once

#include "platform/Color.h"

#include <QPoint>
#include <QPointF>
#include <QString>

namespace mapview {

// Text alignment of a map label, with the values of the drawing layer the map was designed on: one of
// left, right or centre, plus one of top, bottom or baseline.
enum : int {
    TEXT_ALIGN_LEFT = 0,
    TEXT_ALIGN_RIGHT = 2,
    TEXT_ALIGN_CENTER = 6,
    TEXT_ALIGN_TOP = 0,
    TEXT_ALIGN_BOTTOM = 8,
    TEXT_ALIGN_BASELINE = 24,
};
inline constexpr int kTextAlignHorizontalMask = 6;
inline constexpr int kTextAlignVerticalMask = 24;

// Which routine wrote a label.
enum class MapLabelKind {
    Label,       // a horizontal name or text at a point
    ProjectName, // a project name at the mean position of its points
    CdpNumber,
    CdpLineName,
    TickLabel, // inline and crossline numbers
    ReceiverLabel,
    SourceLabel,
    SpsLineName,
    Sps3DLabel,
    AxisLabel,
};

// One text of the map. Positions are in stored world units (as the routine computed them) and in pixels;
// the angle is in tenths of a degree, clockwise on the screen; the height in tenths of a point (0 for the
// axis labels, which have a fixed font).
struct MapLabel {
    MapLabelKind kind = MapLabelKind::Label;
    QString text;
    QPointF world;
    QPoint device;
    int angle = 0;
    int align = TEXT_ALIGN_LEFT | TEXT_ALIGN_TOP;
    platform::ColorRef color = 0;
    int height = 0;
};

// Which routine drew a tick.
enum class MapTickKind {
    Receiver,     // a receiver point tick
    LineEnd,      // the tick under an inline or crossline number
    AxisEasting,  // the axes' ticks (pixels only)
    AxisNorthing, //
};

// One tick mark: a short stroke in the current pen colour, in stored world units and in pixels.
struct MapTick {
    MapTickKind kind = MapTickKind::Receiver;
    QPoint worldFrom;
    QPoint worldTo;
    QPoint deviceFrom;
    QPoint deviceTo;
    platform::ColorRef color = 0;
};

// Receives every label and tick of a paint right after the painter drew it; tests record through it.
class MapPaintSink {
public:
    virtual ~MapPaintSink() = default;
    virtual void label(const MapLabel& label) = 0;
    virtual void tick(const MapTick& tick) = 0;
};

} // namespace mapview
