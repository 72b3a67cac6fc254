#pragma once

#include "mapview/MapRect.h"

#include <QString>

namespace mapview {

// The four corners of the frame as the frame dialog holds them: whole metres as decimal text.
struct FrameCorners {
    QString upperLeftEasting;   // smallest easting
    QString upperLeftNorthing;  // largest northing
    QString lowerRightEasting;  // largest easting
    QString lowerRightNorthing; // smallest northing

    friend bool operator==(const FrameCorners&, const FrameCorners&) = default;

    // The corners of a frame in stored units (left = smallest easting, top = smallest northing), whole
    // metres truncated toward zero.
    static FrameCorners FromFrame(const MapRect& frame, int factor);
    // Rounds every corner down to a multiple of step (negative values away from zero, so that the text and
    // the frame agree). False, and nothing changed, when a corner is empty.
    bool Round(int step);
    // The frame in stored units: (upper-left easting, lower-right northing, lower-right easting,
    // upper-left northing) times factor, kept inside int; text that is not a number counts as 0.
    MapRect ToFrame(int factor) const;
};

// A corner text as a whole number: read as a real number and truncated (text that is not a number is 0).
int CornerValue(const QString& text);
// The largest multiple of step that is not above value.
int FloorToStep(int value, int step);

} // namespace mapview
