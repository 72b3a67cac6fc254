#pragma once

#include <QString>

#include <cstdint>

class CzelmorApp;
class QWidget;

namespace reference {

// Which point list a DXF conversion writes.
enum class PointList { Coastline, Rivers };

// Picks a DXF file and converts it into the point list fileName of the working directory, under the
// progress window, then says how many points it listed.
void ConvertDxfToPointList(CzelmorApp& app, QWidget* parent, PointList kind, const QString& fileName);

// Picks a border file for the country and imports it for the projection system.
void InsertBorderFile(CzelmorApp& app, QWidget* parent, std::int64_t projectionId,
                      const QString& countryName);
// Picks a four-column river file for the projection system and imports it.
void InsertRiverFile(CzelmorApp& app, QWidget* parent, std::int64_t projectionId,
                     const QString& projectionName);

} // namespace reference
