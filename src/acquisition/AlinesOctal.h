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
// without relations too), and no earlier conversion speaks for the line (LineConvertedBefore). Fails with
// "%s\n%s" (statement, engine message).
platform::Result<bool> LineMayBeOctal(CSqliteDB& sps, std::int64_t id);

// Whether the line was converted before and a conversion leaves it as it is: it still holds one of the
// relation records an earlier conversion rewrote, with the FFID it wrote, whatever another program changed
// or added since (a line whose relations were imported again holds none of them). Fails with "%s\n%s"
// (statement, engine message).
platform::Result<bool> LineConvertedBefore(CSqliteDB& sps, std::int64_t id);

// The decimal value of an FFID of at most ten octal digits (blanks around it allowed); false for any other
// text.
bool OctalFfidValue(const QString& text, std::int64_t& value);

// Which FFIDs of a line a conversion rewrites.
enum class OctalRule {
    // Every FFID, each character read as an octal digit (the acquired-lines window's repair).
    EveryFfid,
    // Empty FFIDs stay as they are; every other FFID must be an octal number of at most ten digits
    // (OctalFfidValue), or the whole line is left as it is (the Maintenance repair).
    OctalDigitsOnly,
};

// What the conversion did to one line.
struct OctalConversion {
    bool converted = false;                         // false: the line was left as it was
    bool convertedBefore = false;                   // an earlier run converted the line: left as it is
    bool notConvertible = false;                    // an FFID the rule does not take: left as it is
    // Not this main database's line as it knows it (another's, or its two files' marks differ): left as it
    // is; the text names the line, the file and what to do.
    QString left;
    std::vector<std::pair<QString, QString>> pairs; // (old, new) of every relation row converted
};

// Rewrites the FFIDs of a possibly octal line from octal to decimal in one transaction of its own, which
// also records in the file the relation records it rewrote (db::appliedFixes: each by its new FFID and
// source point number), so that a re-run after a Cancel or a kill, or after another program changed or
// added a record of the line, leaves a converted line alone (1001 becomes 513 once, never 331); the whole
// line, records added since included, counts as converted before (LineConvertedBefore). Both repairs of octal FFIDs convert through it, so either one
// knows the lines the other converted. A line with a decimal FFID (an 8 or a 9) is left as it is. A
// failure rolls the line back and reads "sps2D: %s\n%s". mainDb is the main database that converts: only
// its own lines are changed, and any other is left as it is and said in left, so that a run over many lines
// goes on with the others (db::spsOwner::MarkLinesOf).
platform::Result<OctalConversion> ConvertLineFfids(CSqliteDB& sps, CSqliteDB& mainDb, std::int64_t id,
                                                   OctalRule rule = OctalRule::EveryFfid);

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
