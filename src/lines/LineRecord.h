#pragma once

#include "db/EditedRow.h"
#include "platform/Result.h"

#include <QString>
#include <QStringView>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

class CSqliteDB;

namespace lines {

// One processed line as the line editor loads it: every column as the text of its cell (a NULL or
// missing cell reads as empty).
struct LineRecord {
    QString line;
    QString alineId;
    QString year;
    QString projectId;
    QString processorId;
    QString countryId;
    QString clientId;
    QString projectionId;
    QString numberOfRecords;
    QString cdpGap;
    QString firstCdp;
    QString comment;
    QString processingTypeId;
    QString minGfp;
    QString maxGfp;
    QString lastCdp;
    QString gfpGap;
    QString stackedSegy;
    QString migratedSegy;

    // The row of rowid, read into row (lineRecordColumns()) so that an edit is written against what was
    // shown; a row that is not there gives empty texts and leaves row unread. A failed query gives
    // "statement\nmessage".
    static platform::Result<LineRecord> load(CSqliteDB& db, const QString& rowid, db::EditedRow& row);
};

// The columns of a lines row that LineRecord holds, in its order.
QStringList lineRecordColumns();

// What the line editor's OK writes into a lines row, in the order of lineWriteColumns().
struct LineWrite {
    QString line;
    QString countryId;
    QString clientId;
    QString projectId;
    QString processorId;
    QString projectionId;
    QString processingTypeId;
    QString numberOfRecords;
    QString gfpGap;
    QString cdpGap;
    std::int64_t minGfp = 0;
    std::int64_t maxGfp = 0;
    QString firstCdp;
    QString lastCdp;
    QString year;
    QString stackedSegy;
    QString migratedSegy;
    QString comment;

    bool operator==(const LineWrite&) const = default;
};

// The name and reference columns of a lines row that both line editors write: line, country, client,
// project, processor, projection, processing type.
QStringList lineReferenceColumns();
// The columns a LineWrite fills, in its order.
QStringList lineWriteColumns();

// Inserts a new line with every value bound as the editor holds it. A failure gives
// "statement\nmessage"; the new rowid goes to insertedRowid.
platform::Status insertLine(CSqliteDB& db, const LineWrite& values, std::int64_t* insertedRowid = nullptr);

// Writes the values of values that differ from opened (what the editor showed when it opened on stored),
// and only those: another user's value in a field the person left stays, one in a field the person changed
// too is named and nothing is written (db::EditedRow::write). defaults are values the editor put in for
// fields stored empty: each is stored only where the file still holds nothing there.
db::RowEditOutcome writeChangedLine(CSqliteDB& db, db::EditedRow& stored, const LineWrite& opened,
                                    const LineWrite& values, const db::EditedRow::TypedValues& defaults = {});

// Stores rowid of an acquired line in the line's aline_id of stored (an empty text unlinks), against the
// value stored showed: another program's link in the meantime is named, a deleted line said. defaults go
// with the link in the same write, each only where the file still holds nothing there (the projection
// the acquired line was chosen by, for a line stored without one).
db::RowEditOutcome setAcquiredLineLink(CSqliteDB& db, db::EditedRow& stored, const QString& alineId,
                                       const db::EditedRow::TypedValues& defaults = {});

// The point-number text of a stored gfp value: the leading whole number of the text divided by 100,
// truncated toward zero.
QString gfpPointText(QStringView stored);
// "gfp length": gap (a decimal number) times (max - min) (whole numbers), truncated toward zero.
QString gfpLengthText(QStringView gap, QStringView minPoint, QStringView maxPoint);
// The leading decimal number of a text as the C library reads it; 0 when there is none.
double DecimalValue(QStringView text);

// One row of the editor's CDP list: cdpcoords rowid, CDP number as stored, easting and northing in
// metres ("%.2f" of the stored value divided by the coordinate factor).
using CdpListRow = std::array<QString, 4>;
// The CDP coordinates of the line in the order the engine returns them; "statement\nmessage" on failure.
platform::Result<std::vector<CdpListRow>> loadCdpList(CSqliteDB& db, const QString& lineRowid, int factor);

// The acquired line shown beside a processed line.
struct AcquiredLinePanel {
    QString name;
    QString numberOfRecords;
    QString tracesPerRecord;
    QString projectionId;
    QString comment;
    QString gfpGap;
    QString minGfp;
    QString maxGfp;
    QString gfpLength;
    // The gfp range as stored (point numbers times 100), which minGfp and maxGfp show cut.
    std::int64_t minGfpStored = 0;
    std::int64_t maxGfpStored = 0;

    // The alines row of rowid (bound); no row gives empty texts and "0" for the figures.
    static platform::Result<AcquiredLinePanel> load(CSqliteDB& db, const QString& rowid);
};

} // namespace lines
