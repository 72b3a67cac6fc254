#pragma once

#include "db/Statement.h"
#include "geo/GeoTypes.h"

#include <QString>

#include <cstdint>

// Helpers shared by the frame loaders.
namespace mapview::framing {

// A rowid kept as text, bound as the number it reads as (or as the text when it is none).
db::SqlValue keyValue(const QString& key);

// A clipped coordinate truncated toward zero, held inside int.
std::int32_t truncated(float value);

// A clipped end in stored units: the exact point where clipping left the end where it was, else the
// clipped coordinates truncated.
geo::IntPoint clippedEnd(float x, float y, const geo::IntPoint& exact);

} // namespace mapview::framing
