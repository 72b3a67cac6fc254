#pragma once

#include "export/KmlStyleValues.h"

#include <QString>

namespace mapexport {

// Display choice of a kind of line: the trace alone, or the trace with a placemark per point.
enum : int {
    KML_DISPLAY_LINE = 0,
    KML_DISPLAY_LINE_AND_POINTS = 1,
};

// Everything the KML document writer takes from its dialog besides the display lists.
struct KmlParameters {
    int m_projectionId = 0;
    // The document's name without folder and extension.
    QString m_fileName;
    int m_receiverDisplay = KML_DISPLAY_LINE;
    int m_sourceDisplay = KML_DISPLAY_LINE;
    int m_cdpDisplay = KML_DISPLAY_LINE;
    // Points whose label is a multiple of the interval are annotated; 0 annotates none.
    int m_receiverInterval = 0;
    int m_sourceInterval = 0;
    int m_cdpInterval = 0;
    int m_showPermitName = 1;
    KmlStyleValues m_styles;
};

} // namespace mapexport
