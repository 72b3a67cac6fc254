#pragma once

#include "platform/Result.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

class CSqliteDB;

namespace acquisition {

// An FFID written in decimal for sure: it holds the digit 8 or 9.
bool IsDecimalFfid(const QString& ffid);

// Whether the line's FFIDs on its 2D SPS connection could be octal (none holds an 8 or a 9; a line
// without relations too), and the line's FFIDs are not the ones an earlier conversion recorded. Fails with
// "%s\n%s" (statement, engine message).
platform::Result<bool> LineMayBeOctal(CSqliteDB& sps, std::int64_t id);

// What the conversion did to one line.
struct OctalConversion {
    bool converted = false;                         // false: a decimal FFID kept the line as it was
    bool convertedBefore = false;                   // an earlier run converted the line: left as it is
    std::vector<std::pair<QString, QString>> pairs; // (old, new) of every relation row converted
};

// Rewrites the FFIDs of a possibly octal line from octal to decimal in one transaction of its own, which
// also records the converted FFIDs in the file (db::appliedFixes), so that a re-run after a Cancel or a
// kill leaves a converted line alone (1001 becomes 513 once, never 331); a line whose FFIDs are still the
// recorded ones counts as converted before. A failure rolls the line back and reads "sps2D: %s\n%s".
platform::Result<OctalConversion> ConvertLineFfids(CSqliteDB& sps, std::int64_t id);

// Whether a receiver of the line has a point number that is not whole (stored value / 100).
platform::Result<bool> LineHasFractionalReceivers(CSqliteDB& sps, std::int64_t id);

// Report rows of every acquired line whose stored statistics disagree: records and sources more than 10
// apart, or receiver and source lengths more than 10 spreads apart. countryName names a country_id;
// step is called once per line and returns false to stop (the rows so far are kept).
platform::Result<QStringList> StrangeNaturaliaRows(CSqliteDB& main,
                                                   const std::function<QString(const QString&)>& countryName,
                                                   const std::function<bool()>& step);

// The header and explanation lines of the strange-naturalia report.
QString StrangeNaturaliaHeading();

} // namespace acquisition
