#pragma once

#include "platform/Result.h"

#include <QString>
#include <QStringList>

#include <cstdint>

class CSqliteDB;

namespace sps {

// The acquisition figures of one line or swath, counted from its SPS rows.
struct AcquisitionFigures {
    int numberOfRecords = 0;           // distinct field record numbers
    int tracesPerRecord = 0;           // the largest run of rpoints of one field record number
    int numberOfReceivers = 0;         // receivers of point index 1 that are not KL
    int numberOfSources = 0;           // every source, KL included
    int numberOfReceiverLines = 0;     // distinct receiver line names, KL left out
    std::int64_t minReceiverPoint = 0; // stored form (x 100), KL left out
    std::int64_t maxReceiverPoint = 0;
    int receiverGap = 0; // mean distance of neighbouring receivers in whole metres; 0 without a pair
    std::int64_t minSourcePoint = 0;
    std::int64_t maxSourcePoint = 0;

    // (max - min) x gap / 100, in metres for one point number per gap.
    std::int64_t gfpLength() const { return (maxReceiverPoint - minReceiverPoint) * receiverGap / 100; }
    std::int64_t srpLength() const { return (maxSourcePoint - minSourcePoint) * receiverGap / 100; }
};

// Counts the figures of the rows with (aproject_id, id) on an SPS connection, reading rows in load order.
// coordinateFactor turns stored coordinates into metres; schema is where db reaches the SPS tables ("sps"
// inside a unit with the main database). Fails with "%s\n%s" (statement, engine message).
platform::Result<AcquisitionFigures>
ComputeAcquisitionFigures(CSqliteDB& db, const QString& aprojectId, const QString& id,
                          int coordinateFactor = 100, const QString& schema = QStringLiteral("main"));


} // namespace sps
