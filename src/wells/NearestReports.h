#pragma once

#include "geo/GeoTypes.h"

#include <QString>

class CzelmorApp;
class QWidget;

namespace controls {
class ReportFile;
}

namespace wells {

// The reports that relate a well to the seismic lines around it; the well and VSP editors start them.
// Failures are shown through the Ui; the map is reached through app::View.

// Finds the processed line nearest to the well among the lines of its projection system, writes
// "Nearest_line_to_well_ %s_%I64d.txt", shows the line and the well on the map and opens the report.
void ListNearestLineToWell(CzelmorApp& app, QWidget* parent, const QString& wellRowid);

// Reports the nearest inline and crossline of the well in every 3D processing project of its country
// whose outline holds it ("Nearest_inline_to_well_%s_%I64d.txt"), and shows those projects and the well;
// a well in none gets a message and the map keeps what it showed. True when a project held the well.
bool ListNearestInlineToWell(CzelmorApp& app, QWidget* parent, const QString& wellRowid);

// Writes the blocks of the projects holding point (metres) into report and requests those projects on
// the map; the number of blocks.
int WriteWell3DPosition(CzelmorApp& app, controls::ReportFile& report, geo::RealPoint point,
                        const QString& projectionId);

} // namespace wells
