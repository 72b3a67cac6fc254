#pragma once

#include "controls/TableSpec.h"
#include "sps/AcquisitionStatistics.h"

#include <QString>

class CzelmorApp;

namespace sps {

// The columns of the swathes list, in display order.
enum SwathesColumn : int {
    SW_ROWID,
    SW_APROJECT_ID,
    SW_PROJECT,
    SW_SWATH,
    SW_PROC_ID,
    SW_FFIDS,
    SW_SOURCES,
    SW_RECEIVERS,
    SW_LINES,
    SW_TRACES,
    SW_GAP,
    SW_COMMENT,
    SW_CHECK,
    SW_COUNT
};

// The swathes table as the table-window kit sees it: every swath with its project name, the processing
// projects that use it and its statistics; no saved filter.
controls::TableSpec swathesTableSpec();

// The statistics check of one swath: compares the figures on show with those counted from its SPS rows.
enum SwathCheckMode : int { SWATH_CHECK_ONLY = 0, SWATH_CHECK_UPDATE = 1 };

// The six figures of a swath as its row shows or stores them.
struct SwathFigures {
    int records = 0;
    int traces = 0;
    int receivers = 0;
    int sources = 0;
    int gap = 0;
    int lines = 0;
    bool operator==(const SwathFigures&) const = default;
};

struct SwathRecount {
    SwathFigures figures;
    // The differences found, "" when the row agrees.
    QString note;
};

// The recount of a swath from its counted figures against the shown ones, with the note of what differs.
SwathRecount RecountSwath(const AcquisitionFigures& counted, const SwathFigures& shown);

} // namespace sps
