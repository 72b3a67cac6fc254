#pragma once

#include "platform/Result.h"
#include "sps/AcquisitionStatistics.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>

class CSqliteDB;

namespace acquisition {

// A list cell read as an integer: its leading digits with an optional sign, 0 without digits.
int LeadingInt(QStringView text);

// The statistics an acquired line's list row shows, as the check compares them.
struct ShownNaturalia {
    int records = 0;
    int traces = 0;
    int sources = 0;
    int gap = 0;
    int minGfp = 0; // whole point numbers
    int maxGfp = 0;
};

// The check text of a line: the shown values that differ from the recounted ones ("#rec:%d!=%d " …), or
// "No relation records" / " no receiver records" where the line lacks them. factor turns stored point
// numbers into whole ones.
QString NaturaliaCheck(const ShownNaturalia& shown, const sps::AcquisitionFigures& figures, int factor);

// Writes the recounted statistics of one acquired line in one UPDATE, as the SPS import stores them.
platform::Status WriteNaturalia(CSqliteDB& main, std::int64_t rowid, const sps::AcquisitionFigures& figures);

// The list cells 8 to 18 of the written statistics, in column order.
QStringList NaturaliaCells(const sps::AcquisitionFigures& figures, int factor);

} // namespace acquisition
