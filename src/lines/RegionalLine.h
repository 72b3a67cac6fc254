#pragma once

#include "controls/PickerWrite.h"
#include "db/EditedRow.h"
#include "platform/Result.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

class CSqliteDB;

namespace lines {

// The processing types a regional line and its component lines carry.
inline constexpr int PROCESSING_TYPE_COMPONENT = 3;
inline constexpr int PROCESSING_TYPE_REGIONAL = 5;

// One CDP point of a regional line: CDP number and coordinates in metres.
struct CdpPoint {
    std::int64_t cdp = 0;
    double easting = 0;
    double northing = 0;
};

// The CDP figures of a regional line computed from its own CDP points.
struct CdpNaturalia {
    QString cdpGap;    // "%.2f" of the mean gap of consecutive points, in single precision
    QString firstCdp;  // smallest CDP number
    QString lastCdp;   // largest CDP number
    QString cdpLength; // thousands-grouped gap (as shown) times (last - first), truncated
};

// The mean of the gaps of consecutive points (distance over CDP difference). A pair with equal CDP numbers
// has no gap and is left out; without any usable pair the gap is 0.00. At least one point is needed.
CdpNaturalia computeCdpNaturalia(const std::vector<CdpPoint>& points);

// The regional line's CDP points in query order, coordinates divided by factor.
platform::Result<std::vector<CdpPoint>> loadCdpPoints(CSqliteDB& db, const QString& lineRowid, int factor);

// A component line as the regional editor lists it.
struct RegionalComponent {
    bool found = false; // false: the link names a line that is gone
    QString rowid;
    QString line;
    QString processorId;
    QString numberOfRecords;
    QString minGfp;
    QString maxGfp;
    QString gfpGap;
    QString firstCdp;
    QString lastCdp;
    QString cdpGap;
    QString processingTypeId;
    QString comment;
    bool hasCoordinates = false;
};

// Columns of the component list.
enum ComponentColumn : int {
    CC_ROWID,
    CC_LINE,
    CC_PROCESSOR,
    CC_RECORDS,
    CC_MINGFP,
    CC_MAXGFP,
    CC_GFPGAP,
    CC_GFPLENGTH,
    CC_MINCDP,
    CC_MAXCDP,
    CC_CDPGAP,
    CC_CDPLENGTH,
    CC_CDPXY,
    CC_TYPE,
    CC_COMMENT,
    CC_COUNT
};

// The fifteen cells of a component's row; a line that is gone gives empty cells but the coordinate mark.
QStringList componentCells(const RegionalComponent& component, const QString& processorName,
                           const QString& processingTypeName);
// "gfplength" and "cdplength" cells of figures as the line editor shows them.
QString componentGfpLength(QStringView gfpGap, QStringView minPoint, QStringView maxPoint);
QString componentCdpLength(QStringView firstCdp, QStringView lastCdp, QStringView cdpGap);

// What the regional editor's OK writes into the regional line's row.
struct RegionalLineWrite {
    QString line;
    QString countryId;
    QString clientId;
    QString projectId;
    QString processorId;
    QString projectionId;
    QString processingTypeId;
    QString cdpGap;
    QString firstCdp;
    QString lastCdp;
    QString year;
    QString comment;
};
// The columns of the regional line's row that RegionalLineWrite holds, in its order.
QStringList regionalLineColumns();
// Writes the values that differ from what stored (read when the editor opened, with at least
// regionalLineColumns()) showed, and only those: another user's value in a column the person left stays.
// defaults are values the editor put in for columns stored empty, each stored only where the file still
// holds nothing there.
db::RowEditOutcome writeRegionalLine(CSqliteDB& db, db::EditedRow& stored, const RegionalLineWrite& values,
                                     const db::EditedRow::TypedValues& defaults = {});

// How the component lines belong to a regional line (its rlLink2D rows; the key is the regional line's
// rowid), for the picker's write: a line linked gets the component type; the links to lines that are gone
// go; a line is identified by its name besides its rowid.
controls::PickerMembership componentLinksMembership();

} // namespace lines
