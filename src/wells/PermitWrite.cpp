/*
 * Reads permit outlines from text, compares them with the stored ones and writes them to the
 * permits and permits_coords tables. ReadPermitText turns a file into entries, ComparePermit finds
 * the stored permit for an entry, and WritePermit takes the permit id found there, where an empty
 * id means insert. An outline is held in memory without its closing point but stored with it, so
 * ComparePermit drops the last row that WritePermit adds. The order of the points is the rowid
 * order of permits_coords.
 */
#include "wells/PermitWrite.h"

#include "db/ListedRow.h"
#include "db/ReferenceIds.h"
#include "db/SqliteApi.h"
#include "db/Statement.h"
#include "platform/FileRows.h"
#include "platform/StrictNumbers.h"
#include "wells/WellsListing.h"

#include <QRegularExpression>

namespace wells {

WellWriteResult UpdatePermit(CSqliteDB& db, const QString& rowid, const std::vector<db::ColumnEdit>& edits,
                             const db::ListingMark& readAt) {
    WellWriteResult result;
    // The outcome is copied from the edit, and the rowid is returned whether or not the edit
    // succeeded.
    result.edit = db::WriteRowEdit(db, QStringLiteral("permits"), rowid.toLongLong(), edits, readAt);
    result.error = result.edit.message;
    result.ok = result.edit.ok();
    result.rowid = rowid.toLongLong();
    return result;
}

// permits_coords.permit_id holds the rowid of the permits row, so the same value fits ?1 in both
// statements.
db::ListedRowsOutcome DeletePermits(CSqliteDB& db, const std::vector<db::ListedRow>& permits) {
    return db::DeleteListedRows(db, QStringLiteral("permits"), permits,
                                {QStringLiteral("DELETE FROM permits WHERE rowid =?1"),
                                 QStringLiteral("DELETE FROM permits_coords WHERE permit_id = ?1")});
}

bool ReadPermitText(const QString& text, int factor, const QString& fileName,
                    std::vector<PermitEntry>& entries, QString& message, QString& header) {
    // The pair \r\n stands first so that it counts as one line end. Otherwise each such line would
    // be followed by an empty one and the line numbers in messages would be too high.
    static const QRegularExpression lineEnds(QStringLiteral("\\r\\n|\\n|\\r"));
    // The entries of the earlier files stay as they are when this one is refused.
    std::vector<PermitEntry> read = entries;
    const QStringList lines = text.split(lineEnds);
    // Stays true over blank and comment rows, so a header is recognised only in the first row with
    // content. After that a row of words is an error.
    bool first = true;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString row = lines[i].trimmed();
        if (row.isEmpty() || row.startsWith(QLatin1Char('*'))) continue;
        row.replace(QLatin1Char('\t'), QLatin1Char(' '));
        const QStringList fields = platform::splitFields(row, u" ");
        if (fields.size() != 3 && fields.size() != 2) {
            message = QStringLiteral("Wrong line:\n%1\nline should contain 3 or 2 columns!(%2)")
                          .arg(row)
                          .arg(fields.size());
            return false;
        }
        // The index of the easting column, with the northing after it: 1 in "A1 500 600", where
        // column 0 is the permit name, and 0 in "500 600".
        const int at = fields.size() == 3 ? 1 : 0;
        if (first && platform::isHeaderLine(fields, {at, at + 1})) {
            first = false;
            header = lines[i];
            continue;
        }
        first = false;
        StoredPoint point;
        for (int f = at; f <= at + 1; ++f) {
            // The text is scaled by factor to an integer in stored units. The message gives the
            // line as i + 1 because people count lines from one.
            const platform::Result<std::int32_t> value = platform::readScaledValue(fields[f], factor);
            if (!value) {
                message = platform::fileLineMessage(fileName, int(i + 1), lines[i], value.message());
                return false;
            }
            (f == at ? point.easting : point.northing) = *value;
        }
        // Only the latest entry is compared, so the names A, A, B, A give three entries with
        // indexes 0, 1 and 2, the last a second A. The index equals the entry's position in the
        // vector and keeps counting over several files, since read starts as a copy of entries.
        if (fields.size() == 3) {
            if (read.empty() || read.back().name != fields[0])
                read.push_back({int(read.size()), fields[0], {}});
        } else if (read.empty()) {
            message = QStringLiteral("Coordinates before the first permit name:\n%1").arg(row);
            return false;
        }
        // The entry exists here: it was just added, is the current one, or was carried over from
        // an earlier text.
        read.back().points.push_back(point);
    }
    entries = std::move(read);
    return true;
}

// The points must match position by position, so the same ring started at another corner counts as
// different. A stored permit without an outline has storedPoints -1 and is never the same.
bool PermitComparison::same(const PermitEntry& entry) const {
    if (storedPoints != int(entry.points.size()) || stored.size() != entry.points.size()) return false;
    for (std::size_t i = 0; i < stored.size(); ++i)
        if (stored[i].easting != entry.points[i].easting || stored[i].northing != entry.points[i].northing)
            return false;
    return true;
}

bool ComparePermit(CSqliteDB& db, const QString& countryId, const QString& projectionId,
                   const PermitEntry& entry, PermitComparison& comparison, QString& error) {
    // Clears what an earlier comparison left, so that an empty permitId reliably means not stored.
    comparison = {};
    Statement permit(db,
                     QStringLiteral("SELECT rowid FROM permits WHERE country_id=? AND projection_id=? AND "
                                    "permit=? ORDER BY rowid LIMIT 1"));
    permit.bindAll({countryId, projectionId, entry.name});
    // A statement that could not be prepared gives -1, which is neither a row nor the end and so
    // takes the error branch. If several permits match, the one with the lowest rowid is used.
    const int rc = permit.ok() ? permit.step() : -1;
    if (rc == db::SQLITE_ROW) {
        comparison.permitId = permit.columnText(0);
    } else if (rc != db::SQLITE_DONE) {
        error = WriteFailure(permit);
        return false;
    }
    // A permit that is not stored is a valid result, not a failure.
    if (!comparison.inDb()) return true;
    Statement coords(
        db, QStringLiteral("SELECT easting,northing FROM permits_coords WHERE permit_id=? ORDER BY rowid"));
    coords.bindAll({comparison.permitId.toLongLong()});
    int step = coords.ok() ? coords.step() : -1;
    while (step == db::SQLITE_ROW) {
        comparison.stored.push_back({coords.columnInt64(0), coords.columnInt64(1)});
        step = coords.step();
    }
    if (step != db::SQLITE_DONE) {
        error = WriteFailure(coords);
        return false;
    }
    // The stored ring repeats its first point at its end.
    comparison.storedPoints = int(comparison.stored.size()) - 1;
    if (!comparison.stored.empty()) comparison.stored.pop_back();
    return true;
}

WellWriteResult WritePermit(CSqliteDB& db, const QString& permitId, const QString& name,
                            const QString& countryId, const QString& projectionId,
                            const std::vector<StoredPoint>& points) {
    // An empty mark is passed, as this caller has no comparison to refer to.
    return WritePermit(db, permitId, name, countryId, projectionId, points, db::ListingMark());
}

WellWriteResult WritePermit(CSqliteDB& db, const QString& permitId, const QString& name,
                            const QString& countryId, const QString& projectionId,
                            const std::vector<StoredPoint>& points, const db::ListingMark& comparedAt) {
    WellWriteResult result;
    Transaction t(db);
    if (!BeginWrite(t, db, result)) return result;
    // For a new permit this value is a placeholder until the insert below supplies the real rowid.
    std::int64_t id = permitId.toLongLong();
    // The permit as compared is looked at again under this write's lock: a permit of that name another
    // program stored since is not doubled, and an outline is never written under a permit deleted or
    // renamed since.
    Statement stored(db, permitId.isEmpty()
                             ? QStringLiteral("SELECT count() FROM permits WHERE permit=? AND projection_id=? AND "
                                              "country_id=?")
                             : QStringLiteral("SELECT count() FROM permits WHERE permit=? AND projection_id=? AND "
                                              "country_id=? AND rowid=?"));
    if (permitId.isEmpty())
        stored.bindAll({name, projectionId, countryId});
    else
        stored.bindAll({name, projectionId, countryId, id});
    if (!stored.ok() || stored.step() != db::SQLITE_ROW) {
        result.error = WriteFailure(stored);
        return result;
    }
    const bool there = stored.columnInt(0) > 0;
    // Both sides are equal in the two cases that must not be written: a new permit whose name is
    // already there, and a known permit that no longer matches its rowid, name, projection and
    // country. changedMeanwhile lets the caller skip this permit and go on, while other errors
    // make CReadPermit::OnInsert stop.
    if (permitId.isEmpty() == there) {
        result.changedMeanwhile = true;
        result.error =
            there
                ? db::SaidSince(db, comparedAt,
                                QStringLiteral("Permit %1 was stored by another program since the files were "
                                               "read: it is not inserted again."),
                                QStringLiteral("Permit %1 was stored since the files were read: it is not "
                                               "inserted again."))
                      .arg(name)
                : db::SaidSince(
                      db, comparedAt,
                      QStringLiteral("Permit %1 (%2) was deleted or changed by another program since "
                                     "the files were read: its coordinates are not written."),
                      QStringLiteral("Permit %1 (%2) was deleted or changed since the files were "
                                     "read: its coordinates are not written."))
                      .arg(name, permitId);
        return result;
    }
    if (permitId.isEmpty()) {
        // The rowid is chosen before the insert instead of being left to SQLite, which can give a
        // new row the number of a deleted last one.
        const platform::Result<std::int64_t> above = db::IdAboveReferences(db, QStringLiteral("permits"));
        if (!above) {
            result.error = above.message();
            return result;
        }
        Statement insert(db, QStringLiteral("INSERT INTO permits (rowid,permit,country_id,projection_id) "
                                            "VALUES ( ?,?,?,? )"));
        insert.bindAll({above.value(), name, countryId, projectionId});
        if (!RunWrite(insert, result)) return result;
        // Must be read before the coordinate inserts below, which change the last inserted rowid.
        id = db.LastInsertRowid();
    }
    // Runs for new permits too, so the outline starts with no rows under this id.
    Statement old(db, QStringLiteral("DELETE FROM permits_coords WHERE permit_id=?"));
    old.bindAll({id});
    if (!RunWrite(old, result)) return result;
    // One statement is bound again for each point. The points go in one after the other because
    // readers rebuild the ring by rowid order.
    Statement point(db,
                    QStringLiteral("INSERT INTO permits_coords (permit_id,easting,northing) VALUES (?,?,?)"));
    for (const StoredPoint& p : points) {
        point.bindAll({id, p.easting, p.northing});
        if (!RunWrite(point, result)) return result;
    }
    // The ring is closed by its first point.
    if (!points.empty()) {
        // Four points become five rows. An empty outline has no first point to repeat and stores
        // nothing.
        point.bindAll({id, points.front().easting, points.front().northing});
        if (!RunWrite(point, result)) return result;
    }
    // The rowid and ok are set only after the commit, so a failed commit is not reported as a
    // written permit.
    if (!CommitWrite(t, db, result)) return result;
    result.rowid = id;
    result.ok = true;
    return result;
}

} // namespace wells
