/*
 * Stores the offset points of a VSP in `vspcoords` and reads them from text files. Coordinates
 * come in as text in metres and are kept as integers scaled by factor; the list shows them
 * rounded, so each listed point also carries its exact stored position. UpdateOffsetPoint and
 * DeleteOffsetPoint take that position back as listed and compare it with the row inside their own
 * transaction before they write. ReadVspCoordinates touches no database: its points are complete
 * or absent, in the form ReplaceOffsetPoints takes to exchange a VSP's whole set.
 */
#include "wells/VspCoords.h"

#include "db/ListedRow.h"
#include "db/SqliteApi.h"
#include "db/Statement.h"
#include "platform/FileRows.h"
#include "platform/StrictNumbers.h"
#include "platform/TextCodec.h"
#include "wells/WellsListing.h"

#include <QRegularExpression>

namespace wells {

namespace {

// A typed coordinate in stored units, or the refusal that names it.
platform::Result<std::int64_t> stored(const char* caption, const QString& metres, int factor) {
    return ReadTypedMetres(QString::fromLatin1(caption), metres, factor, false);
}

// The inverse of stored(), for messages: the position goes through the same metre formatting as
// the list, so the person recognises the point.
QString pointText(const StoredPoint& p, int factor) {
    return QStringLiteral("%1,%2").arg(MetresCell(QString::number(p.easting), factor),
                                       MetresCell(QString::number(p.northing), factor));
}

// Inside the write's transaction: whether the point of rowid is still the VSP's point listed at listedAt.
// Empty when it is, or when only the program itself moved it since (still the VSP's point, moved from
// another window); otherwise what the person is told (the point as stored now, another program named only
// where another connection wrote the file since), or the failure.
QString stillListed(CSqliteDB& db, const QString& pointRowid, const QString& vspRowid,
                    const StoredPoint& listed, int factor, const db::ListingMark& listedAt, bool& failed) {
    failed = false;
    // The row is sought by rowid alone and vsp_id is compared afterwards, which lets a deleted
    // point be told from one that now belongs to another VSP.
    Statement s(db, QStringLiteral("SELECT vsp_id, easting, northing FROM vspcoords WHERE rowid=?"));
    s.bindAll({pointRowid.toLongLong()});
    const int rc = s.ok() ? s.step() : -1;
    // The first step finding no row means that nothing has this rowid any more.
    if (rc == db::SQLITE_DONE)
        return db::SaidSince(db, listedAt,
                             QStringLiteral("The point %1 is no longer stored: another program deleted or "
                                            "replaced the points since the list was read. The list shows the "
                                            "points stored now."),
                             QStringLiteral("The point %1 is no longer stored: the points were deleted or "
                                            "replaced since the list was read. The list shows the points "
                                            "stored now."))
            .arg(pointText(listed, factor));
    // A statement that could not be prepared also lands here, as rc is then -1. The failed flag
    // keeps an unanswered question apart from a point that really changed.
    if (rc != db::SQLITE_ROW) {
        failed = true;
        return WriteFailure(s);
    }
    const StoredPoint now{s.columnInt64(1), s.columnInt64(2)};
    // vsp_id is compared as text, so vspRowid must be the plain decimal form; an empty one matches
    // no numeric id. The type checks are needed because SQLite reads a NULL as integer 0, which
    // could pass for a real coordinate of 0.
    const bool ofTheVsp = s.columnText(0) == vspRowid && s.columnType(1) == db::SQLITE_INTEGER &&
                          s.columnType(2) == db::SQLITE_INTEGER;
    if (ofTheVsp && now == listed) return QString();
    const db::WritesSince writers = db::WrittenSince(db, listedAt);
    // The position differs, but no other connection wrote since the list was read, so the move was
    // made by this program and the person's choice still stands.
    if (ofTheVsp && writers != db::WritesSince::Other) return QString();
    // A row now under another VSP is described in words, since its coordinates would mean nothing
    // in this VSP's list.
    return db::SaidBy(writers,
                      QStringLiteral("The point %1 was changed by another program since the list was read; "
                                     "stored now: %2. The list shows the points stored now."),
                      QStringLiteral("The point %1 was changed since the list was read; stored now: %2. The "
                                     "list shows the points stored now."))
        .arg(pointText(listed, factor),
             s.columnText(0) == vspRowid ? pointText(now, factor) : QStringLiteral("a point of another VSP"));
}

// Inside the write's transaction, where the point was listed: true, with result saying why, where the
// point is no longer the VSP's point listed (or the look failed).
bool changedSinceListed(CSqliteDB& db, const QString& pointRowid, const QString& vspRowid,
                        const StoredPoint* listed, int factor, const db::ListingMark& listedAt,
                        WellWriteResult& result) {
    // Without a listed point there is nothing to compare, and the write goes by rowid alone.
    if (!listed) return false;
    bool failed = false;
    const QString refused = stillListed(db, pointRowid, vspRowid, *listed, factor, listedAt, failed);
    if (refused.isEmpty()) return false;
    result.error = refused;
    // Set only where the row was read and found gone or different; after a failed look it stays
    // false, so the caller can tell a stale list from a database error.
    result.changedMeanwhile = !failed;
    return true;
}

} // namespace

bool LoadOffsetPoints(CSqliteDB& db, const QString& vspRowid, int factor, std::vector<OffsetPoint>& points,
                      QString& error) {
    // With the rowid in front, easting and northing are result columns 2 and 3; these positions
    // depend on the column order of the table.
    Statement s(db, QStringLiteral("SELECT rowid,* FROM vspcoords WHERE vsp_id=? ORDER BY rowid"));
    s.bindAll({vspRowid.toLongLong()});
    int rc = s.ok() ? s.step() : -1;
    while (rc == db::SQLITE_ROW) {
        // Points are appended: the vector is not emptied first, and rows read before a failure
        // stay in it.
        points.push_back({s.columnText(0),
                          MetresCell(s.columnText(2), factor),
                          MetresCell(s.columnText(3), factor),
                          {s.columnInt64(2), s.columnInt64(3)}});
        rc = s.step();
    }
    // The loop also ends on an error, so only SQLITE_DONE proves that the list is complete.
    if (rc == db::SQLITE_DONE) return true;
    error = WriteFailure(s);
    return false;
}

WellWriteResult InsertOffsetPoint(CSqliteDB& db, const QString& vspRowid, const QString& easting,
                                  const QString& northing, int factor) {
    WellWriteResult result;
    const platform::Result<std::int64_t> e = stored("easting", easting, factor);
    const platform::Result<std::int64_t> n = stored("northing", northing, factor);
    // Both texts are converted before any SQL runs. If both are bad, the message for the easting
    // is the one reported.
    if (!e || !n) {
        result.error = !e ? e.message() : n.message();
        return result;
    }
    Statement s(db, QStringLiteral("INSERT INTO vspcoords ( vsp_id, easting, northing ) VALUES ( ?, ?, ?)"));
    s.bindAll({vspRowid.toLongLong(), *e, *n});
    if (!RunWrite(s, result)) return result;
    // The rowid belongs to the connection's latest insert, so it has to be read before anything
    // else is inserted there.
    result.rowid = db.LastInsertRowid();
    result.ok = true;
    return result;
}

WellWriteResult UpdateOffsetPoint(CSqliteDB& db, const QString& pointRowid, const QString& vspRowid,
                                  const QString& easting, const QString& northing, int factor,
                                  const QString& shownEasting, const QString& shownNorthing,
                                  const StoredPoint* listed, StoredPoint* now,
                                  const db::ListingMark& listedAt) {
    WellWriteResult result;
    const platform::Result<std::int64_t> e = stored("easting", easting, factor);
    const platform::Result<std::int64_t> n = stored("northing", northing, factor);
    if (!e || !n) {
        result.error = !e ? e.message() : n.message();
        return result;
    }
    // A coordinate still as it was shown keeps the stored one (the list shows decimetres).
    auto given = [](const QString& typed, const QString& shown, std::int64_t value) -> db::SqlValue {
        // A null shown text means none was given, so the typed value is used. Example with factor
        // 100: 1234567 is shown as 12345.7; reading that text back would give 1234570 and lose 3
        // units, so an untouched field yields NULL instead.
        if (!shown.isNull() && typed.trimmed() == shown) return nullptr;
        return value;
    };
    // Immediate takes SQLite's write lock at the start, so no other connection can change the row
    // between the check and the UPDATE.
    Transaction t(db, Transaction::Begin::Immediate);
    if (!BeginWrite(t, db, result)) return result;
    if (changedSinceListed(db, pointRowid, vspRowid, listed, factor, listedAt, result)) return result;
    // A NULL from given() makes coalesce keep the column's own value. vsp_id is written as well,
    // so without a listed point the row ends up under vspRowid whichever VSP it had before.
    Statement s(db, QStringLiteral("UPDATE vspcoords SET vsp_id=?, easting=coalesce(?, easting), "
                                   "northing=coalesce(?, northing) WHERE rowid=?"));
    s.bindAll({vspRowid.toLongLong(), given(easting, shownEasting, *e), given(northing, shownNorthing, *n),
               pointRowid.toLongLong()});
    if (!RunWrite(s, result)) return result;
    // No row changed: the point is gone, and the edit is not taken for done.
    if (db.Changes() == 0) {
        // SQLite counts a matched row even when its values stay the same, so zero means that no
        // row has this rowid. With a listed point the check above has already refused such a row.
        result.error =
            db::SaidSince(db, listedAt,
                          QStringLiteral("The point is no longer stored: another program deleted it. "
                                         "The list shows the points stored now."),
                          QStringLiteral("The point is no longer stored: it was deleted since the list "
                                         "was read. The list shows the points stored now."));
        result.changedMeanwhile = true;
        return result;
    }
    // Read back rather than taken from the typed values, because coalesce may have kept a stored
    // coordinate. It is filled before the commit, so the caller may rely on it only when the
    // result is ok.
    if (now) {
        Statement read(db, QStringLiteral("SELECT easting, northing FROM vspcoords WHERE rowid=?"));
        read.bindAll({pointRowid.toLongLong()});
        if (!read.ok() || read.step() != db::SQLITE_ROW) {
            result.error = WriteFailure(read);
            return result;
        }
        *now = {read.columnInt64(0), read.columnInt64(1)};
    }
    if (!CommitWrite(t, db, result)) return result;
    result.rowid = pointRowid.toLongLong();
    result.ok = true;
    return result;
}

WellWriteResult DeleteOffsetPoint(CSqliteDB& db, const QString& pointRowid, const QString& vspRowid,
                                  const StoredPoint* listed, int factor, const db::ListingMark& listedAt) {
    WellWriteResult result;
    Transaction t(db, Transaction::Begin::Immediate);
    if (!BeginWrite(t, db, result)) return result;
    // The check shares the transaction with the DELETE, so the row removed is the row that was
    // compared. Without a listed point, a rowid that is already gone still ends as ok.
    if (changedSinceListed(db, pointRowid, vspRowid, listed, factor, listedAt, result)) return result;
    Statement s(db, QStringLiteral("DELETE FROM vspcoords WHERE rowid=?"));
    s.bindAll({pointRowid.toLongLong()});
    if (!RunWrite(s, result)) return result;
    if (!CommitWrite(t, db, result)) return result;
    result.ok = true;
    return result;
}

WellWriteResult DeleteOffsetPoints(CSqliteDB& db, const QString& vspRowid) {
    WellWriteResult result;
    Statement s(db, QStringLiteral("DELETE FROM vspcoords WHERE vsp_id=?"));
    s.bindAll({vspRowid.toLongLong()});
    // No listing is compared here, and a VSP without points also counts as success.
    result.ok = RunWrite(s, result);
    return result;
}

VspCoordinatesRead ReadVspCoordinates(const QString& text, int factor, const QString& fileName) {
    VspCoordinatesRead read;
    const QStringList lines = platform::splitLines(text);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QStringList fields = platform::splitFields(lines[i], u" \t");
        if (fields.isEmpty()) continue;
        // A title, an "end" line, a point with its elevation, and the "id easting northing" line that
        // heads each of two joined files are no points.
        if (fields.size() != 3 || fields[0] == QLatin1String("id")) {
            ++read.passedOver;
            // Of the lines passed over here, only a three-field "id" line can become the header;
            // titles and "end" lines are merely counted.
            if (read.points.empty() && read.header.isEmpty() && fields.size() == 3) read.header = lines[i];
            continue;
        }
        // Words over the coordinates before the first point are a spreadsheet's header.
        if (read.points.empty() && read.header.isEmpty() && platform::isHeaderLine(fields, {1, 2})) {
            // This happens once at most: after a header is set, a further line of words is read as
            // a point and refuses the file.
            ++read.passedOver;
            read.header = lines[i];
            continue;
        }
        // The first field, the point's id, is not kept. With factor 100 the line "7 1250.5 3400"
        // becomes easting 125050 and northing 340000.
        StoredPoint point;
        for (int f = 1; f <= 2; ++f) {
            const platform::Result<std::int32_t> value = platform::readScaledValue(fields[f], factor);
            if (!value) {
                // Lines are counted from 1 for the person, hence i + 1. Dropping the points
                // already read keeps half a file from replacing a full set.
                read.refusal = platform::fileLineMessage(fileName, int(i + 1), lines[i], value.message());
                read.points.clear();
                return read;
            }
            (f == 1 ? point.easting : point.northing) = *value;
        }
        read.points.push_back(point);
    }
    // A text without any point line ends here with no points and no refusal. Callers need to look
    // at points too, as ReplaceOffsetPoints with an empty list just deletes the old ones.
    return read;
}

WellWriteResult ReplaceOffsetPoints(CSqliteDB& db, const QString& vspRowid,
                                    const std::vector<StoredPoint>& points) {
    WellWriteResult result;
    Transaction t(db);
    if (!BeginWrite(t, db, result)) return result;
    // The old points go inside the transaction, so a failure keeps them.
    Statement old(db, QStringLiteral("DELETE FROM vspcoords WHERE vsp_id=?"));
    old.bindAll({vspRowid.toLongLong()});
    if (!RunWrite(old, result)) return result;
    Statement insert(db,
                     QStringLiteral("INSERT INTO vspcoords ( vsp_id, easting, northing ) VALUES ( ?, ?, ?)"));
    // Inserting in the given order lets LoadOffsetPoints, which sorts by rowid, return the points
    // in file order.
    for (const StoredPoint& p : points) {
        insert.bindAll({vspRowid.toLongLong(), p.easting, p.northing});
        if (!RunWrite(insert, result)) return result;
    }
    // Until this commit the deletion and the inserts are one pending change; an early return above
    // leaves without it.
    if (!CommitWrite(t, db, result)) return result;
    result.rowid = std::int64_t(points.size());
    result.ok = true;
    return result;
}

} // namespace wells
