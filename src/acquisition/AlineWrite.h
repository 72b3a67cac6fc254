#pragma once

#include "db/Statement.h"
#include "platform/Result.h"

#include <QString>
#include <QStringList>

#include <cstdint>

class CConvert;
class CSqliteDB;

namespace platform {
class Progress;
}

namespace acquisition {

// The reference attributes of an acquired line as the editor gives them (ids are rowid texts).
struct AlineValues {
    QString line;
    QString projectionId;
    QString countryId;
    QString contractorId;
    QString instrumentId;
    QString year;
    QString comment;
};

// Writes every attribute of the line; "statement\nmessage" on failure.
platform::Status UpdateAline(CSqliteDB& mainDb, std::int64_t rowid, const AlineValues& values);

// The names of the processed lines that refer to the acquired line, in rowid order.
platform::Result<QStringList> ReferringLineNames(CSqliteDB& mainDb, std::int64_t rowid);

// What DeleteAline did.
enum class DeleteStage {
    // Everything is gone.
    Done,
    // The SPS rows could not be deleted; nothing changed.
    SpsFailed,
    // The SPS rows are gone, but the line and its links are kept.
    MainFailed,
};
struct DeleteOutcome {
    DeleteStage stage = DeleteStage::Done;
    // "statement\nmessage" of the failure.
    QString message;
};
// Deletes the line's receivers, sources, relations and headers in one transaction on the SPS connection
// (its block already current), then its row and the links of processed lines to it in one transaction on
// the main database.
DeleteOutcome DeleteAline(CSqliteDB& mainDb, CSqliteDB& spsDb, std::int64_t rowid);

// The `alines` columns the "Set selected" commands write.
enum class AlineColumn { Projection, Contractor, Country, Year, Instrument };
// Sets column to value on every line of rowids in one transaction; a failure rolls everything back.
platform::Status SetSelectedAlines(CSqliteDB& mainDb, AlineColumn column, const db::SqlValue& value,
                                   const QStringList& rowids);

// What ConvertAlinePoints did.
struct ConversionOutcome {
    bool cancelled = false;
    // Points rewritten (receivers and sources).
    int converted = 0;
};
// Converts the easting and northing of every receiver and source of the line (SPS block current) with
// convert, in one transaction: stored values are metres times factor, rounded to the nearest integer.
// The progress runs once per table; Cancel or a failure rolls everything back.
// Whose points a conversion rewrites: one acquired line's (SPS column id) or one 3D project's (aproject_id).
enum class PointOwner { Line, Project };
platform::Result<ConversionOutcome> ConvertStoredPoints(CSqliteDB& spsDb, PointOwner owner, std::int64_t key,
                                                        const CConvert& convert, int factor,
                                                        platform::Progress& progress);
platform::Result<ConversionOutcome> ConvertAlinePoints(CSqliteDB& spsDb, std::int64_t rowid,
                                                       const CConvert& convert, int factor,
                                                       platform::Progress& progress);

} // namespace acquisition

namespace acquisition {

// Deletes a 3D acquisition project: its receivers, sources, relations and headers in one transaction on
// the SPS connection (its block already current), then its row, envelope, the processing links of its
// swathes and its swathes in one transaction on the main database. keepProjectRow keeps the aprojects3D
// row itself (the project loses only its SPS data).
DeleteOutcome DeleteProject3D(CSqliteDB& mainDb, CSqliteDB& spsDb, std::int64_t rowid,
                              bool keepProjectRow = false);

} // namespace acquisition
