#pragma once

#include <QString>

#include <cstdint>
#include <vector>

class CzelmorApp;
class QWidget;

namespace sps {

// One line (name and alines rowid) or one swath (project name and rowid, swath name and rowid) to export.
struct SpsExportItem {
    QString lineName;
    QString lineId;
    QString projectName;
    QString aprojectId;
    QString swathName;
    QString swathId;
};

struct SpsExportOutcome {
    // Lines or swaths whose three files were written.
    int written = 0;
    // The first dialog or the progress window was cancelled.
    bool cancelled = false;
};

// Writes the files of every item in order with one CSpsOut (file indexes from 1) under a progress window
// stepped once per item, stops at a cancel, and then lists the files made. A progress range of 0 or less
// ends the bar at the number of items.
SpsExportOutcome RunSpsExport(CzelmorApp& app, QWidget* parent, const std::vector<SpsExportItem>& items,
                              int offerConversion,
                              const QString& progressTitle = QStringLiteral("Creating SPS files..."),
                              std::int64_t unixTime = 0, int progressRange = 0);

// Shows the list of the files the last run made.
int ShowSpsFiles(CzelmorApp& app, QWidget* parent);

} // namespace sps
