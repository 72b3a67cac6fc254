#pragma once

#include "db/ListedRow.h"
#include "db/SpsOwner.h"
#include "db/Statement.h"
#include "platform/Result.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

class CConvert;
class CSqliteDB;

namespace platform {
class Progress;
}

namespace acquisition {

// The names of the processed lines that refer to the acquired line, in rowid order.
platform::Result<QStringList> ReferringLineNames(CSqliteDB& mainDb, std::int64_t rowid);

// Deletes the line's receivers, sources, relations and headers from spsFile (its SPS database, opened and
// checked by the caller; empty when none was ever made for it) together with its row and the links of
// processed lines to it in the main database: one unit over both files, all or nothing.
// "statement\nmessage" on failure, nothing deleted.
// A line whose two files hold different marks is asked about through askReplace; answered no, kept says
// so and nothing is deleted (sps::DeleteWithSpsRows). A line that is no longer the one listed (another
// program deleted it, or stored another under its id) is left: nothing is deleted and left says why.
platform::Status DeleteAline(CSqliteDB& mainDb, const QString& spsFile, const db::ListedRow& line,
                             const db::spsOwner::AskReplace& askReplace = {}, QString* kept = nullptr,
                             db::ListedRowState* left = nullptr);

// A processed line that refers to an acquired line.
struct ReferringLine {
    std::int64_t rowid = 0;
    QString name;
};
// The processed lines that refer to the acquired line, in rowid order.
platform::Result<std::vector<ReferringLine>> ReferringLines(CSqliteDB& mainDb, std::int64_t rowid);

// The processed lines a delete's question named as losing their link, looked at again inside the delete.
struct ReferringCheck {
    // The lines the question named.
    std::vector<ReferringLine> asked;
    // Set when a line the question did not name was linked meanwhile: the lines referring to it at the
    // write, to ask about again; nothing was deleted.
    bool changed = false;
    std::vector<ReferringLine> now;
    // Taken before the lines asked about were read (db::MarkListing on the main connection); with it, who
    // linked the lines found since is looked at where they are found, inside the delete: writers.
    db::ListingMark askedAt = {};
    db::WritesSince writers = db::WritesSince::Other;
    // Taken before now was read: the mark of a question asked again about now.
    db::ListingMark nowAt = {};
};
// DeleteAline, which unlinks only the processed lines the question named: where a line not named refers to
// the acquired line at the write, nothing is deleted and referring says so with the lines stored now.
platform::Status DeleteAline(CSqliteDB& mainDb, const QString& spsFile, const db::ListedRow& line,
                             ReferringCheck& referring, const db::spsOwner::AskReplace& askReplace = {},
                             QString* kept = nullptr, db::ListedRowState* left = nullptr);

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
    // Nothing converted: the owner is gone, or its stored projection is no longer the one listed (another
    // program converted it meanwhile); storedProjection is the projection's name stored now.
    bool gone = false;
    bool projectionChanged = false;
    QString storedProjection;
    // Nothing converted: the person kept a line whose two files hold different marks as it is (said).
    QString kept = {};
};
// Whose points a conversion rewrites: one acquired line's (SPS column id, projection in alines) or one 3D
// project's (aproject_id, projection in aprojects3D).
enum class PointOwner { Line, Project };
// Converts the easting and northing of every receiver and source of the owner in spsFile (its SPS
// database, opened and checked by the caller) with convert and sets the owner's projection to
// projectionId, as one unit over both files: stored values are metres times factor, rounded to the
// nearest integer. The progress runs once per table; Cancel or a failure leaves both files as they were.
// listedProjection (unless null) is the projection's name the owner was listed with: the stored one is
// looked at inside the unit, and an owner gone or in another projection now is left as stored.
platform::Result<ConversionOutcome>
ConvertStoredPoints(CSqliteDB& mainDb, const QString& spsFile, PointOwner owner, std::int64_t key,
                    const CConvert& convert, int factor, const QString& projectionId,
                    platform::Progress& progress, const QString& listedProjection = QString(),
                    const db::spsOwner::AskReplace& askReplace = {});

} // namespace acquisition

namespace acquisition {

// Deletes a 3D acquisition project: its receivers, sources, relations and headers from spsFile (its SPS
// database, opened and checked by the caller; empty when none was ever made for it) and its row, envelope,
// the processing links of its swathes and its swathes from the main database, as one unit over both files,
// all or nothing. keepProjectRow keeps the aprojects3D row itself (the project loses only its SPS data).
// A swath whose two files hold different marks is asked about through askReplace; answered no, kept says so
// and nothing is deleted.
platform::Status DeleteProject3D(CSqliteDB& mainDb, const QString& spsFile, std::int64_t rowid,
                                 bool keepProjectRow = false, const db::spsOwner::AskReplace& askReplace = {},
                                 QString* kept = nullptr);

} // namespace acquisition
