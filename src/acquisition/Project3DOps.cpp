/*
 * Works on a 3D project's SPS tables: counts its receiver lines, exchanges source line and point
 * numbers, and lists distances between receivers with the same point number. All three place the
 * OwnLinesOnly condition into their SQL, so they are limited in the same way. The exchange runs in
 * one transaction that is either committed whole or rolled back. The listing only reads, takes its
 * progress range from CountReceiverLines and returns what it has written so far when cancelled.
 */
#include "acquisition/Project3DOps.h"

#include "db/SpsOwner.h"
#include "db/SqliteApi.h"
#include "db/Statement.h"
#include "platform/Progress.h"

#include <cmath>
#include <vector>

namespace acquisition {

namespace {

QString failed(const QString& sql, const QString& error) {
    return QStringLiteral("%1\n%2").arg(sql, error);
}

// One row waiting for its rewrite. The values stay SqlValue rather than becoming numbers or text,
// so the exchange writes back what was stored.
struct SwapRow {
    std::int64_t rowid = 0;
    db::SqlValue line;
    db::SqlValue point;
};

} // namespace

platform::Result<int> CountReceiverLines(CSqliteDB& spsDb, std::int64_t projectId) {
    const QString sql =
        QStringLiteral("SELECT count(*) FROM (SELECT line_name FROM receivers WHERE aproject_id=?%1 GROUP BY "
                       "line_name)")
            .arg(db::spsOwner::OwnLinesOnly(spsDb));
    Statement statement(spsDb, sql);
    if (!statement.ok()) return platform::Result<int>::failure(failed(sql, statement.errorText()));
    statement.bindAll({projectId});
    // The outer count returns one row even for a project without receivers, giving 0, so any other
    // result is an error.
    if (statement.step() != db::SQLITE_ROW)
        return platform::Result<int>::failure(failed(statement.renderedSql(), statement.errorText()));
    return statement.columnInt(0);
}

platform::Result<SwapOutcome> SwapSourceLinePoints(CSqliteDB& spsDb, std::int64_t projectId,
                                                   platform::Progress& progress) {
    using R = platform::Result<SwapOutcome>;
    SwapOutcome outcome;
    Transaction transaction(spsDb);
    if (!transaction.ok()) return R::failure(failed(QStringLiteral("BEGIN"), spsDb.m_errorText));
    // Both tables go through the same loop; each entry brings its own columns and the SwapOutcome
    // counter to raise. The SELECTs must keep the order rowid, line, point in which SwapRow is
    // filled, and the UPDATEs the order line, point, rowid.
    const struct {
        const char* select;
        const char* update;
        int SwapOutcome::*count;
    } passes[] = {
        {"SELECT rowid, line_name, point_number FROM sources WHERE aproject_id=?%1",
         "UPDATE sources SET line_name=?, point_number=? WHERE rowid=?", &SwapOutcome::sources},
        {"SELECT rowid, source_line_name, source_point_number FROM relations WHERE aproject_id=?%1",
         "UPDATE relations SET source_line_name=?, source_point_number=? WHERE rowid=?",
         &SwapOutcome::relations},
    };
    progress.start(QStringLiteral("Replace line and point numbers..."), 0, 0);
    for (const auto& pass : passes) {
        // The rows are read first, so that the rewrite does not run under an open scan of its table.
        std::vector<SwapRow> rows;
        {
            // Only this main database's swathes of the project are read, and so rewritten.
            const QString sql = QString::fromLatin1(pass.select).arg(db::spsOwner::OwnLinesOnly(spsDb));
            Statement select(spsDb, sql);
            if (!select.ok()) return R::failure(failed(sql, select.errorText()));
            select.bindAll({projectId});
            int rc = 0;
            while ((rc = select.step()) == db::SQLITE_ROW)
                rows.push_back({select.columnInt64(0), select.columnValue(1), select.columnValue(2)});
            if (rc != db::SQLITE_DONE) return R::failure(failed(select.renderedSql(), select.errorText()));
        }
        const QString sql = QString::fromLatin1(pass.update);
        Statement update(spsDb, sql);
        if (!update.ok()) return R::failure(failed(sql, update.errorText()));
        progress.start(QStringLiteral("Replace line and point numbers..."), 0, int(rows.size()));
        for (const SwapRow& row : rows) {
            update.bindAll({row.point, row.line, row.rowid});
            if (update.exec() != 0) {
                progress.finish();
                return R::failure(failed(update.renderedSql(), update.errorText()));
            }
            ++(outcome.*pass.count);
            if (!progress.step()) {
                progress.finish();
                // The guard rolls back every row exchanged so far.
                return SwapOutcome{true, 0, 0};
            }
        }
    }
    progress.finish();
    if (transaction.commit() != 0) return R::failure(failed(QStringLiteral("COMMIT"), spsDb.m_errorText));
    return outcome;
}

platform::Result<DistanceListing> IndexedPointDistances(CSqliteDB& mainDb, CSqliteDB& spsDb,
                                                        std::int64_t projectId, int factor,
                                                        platform::Progress& progress) {
    using R = platform::Result<DistanceListing>;
    DistanceListing listing;
    {
        const QString sql = QStringLiteral("SELECT gfpgap FROM swathes WHERE aproject_id =?");
        Statement gaps(mainDb, sql);
        if (!gaps.ok()) return R::failure(failed(sql, gaps.errorText()));
        gaps.bindAll({projectId});
        // The mean is cut, not rounded: gaps of 25 and 26 average 25.5 and give 25.
        double sum = 0.0;
        int count = 0;
        int rc = 0;
        while ((rc = gaps.step()) == db::SQLITE_ROW) {
            sum += gaps.columnDouble(0);
            ++count;
        }
        if (rc != db::SQLITE_DONE) return R::failure(failed(gaps.renderedSql(), gaps.errorText()));
        // A project without swathes has no gap to average.
        listing.receiverGap = count == 0 ? 0 : int(std::trunc(sum / count));
    }
    listing.text = QStringLiteral("calculated receiver gap: %1\n\n").arg(listing.receiverGap);
    listing.text += QString::asprintf("%10s %10s %s %s %12s %12s %12s %12s %10s\n", "line", "point", "x", "x",
                                      "easting1", "northing1", "easting2", "northing2", "distance");

    // Uses the same project and OwnLinesOnly conditions as the scan below, so the progress range
    // fits the lines that will be stepped through.
    const platform::Result<int> lines = CountReceiverLines(spsDb, projectId);
    if (!lines) return R::failure(lines.message());
    listing.lines = *lines;
    progress.start(QStringLiteral("Processing %1 receiver lines...").arg(*lines), 0, *lines);

    // One scan in line order; within a line the rows keep their storage order.
    const QString sql = QStringLiteral("SELECT line_name,point_number,point_index,easting,northing FROM "
                                       "receivers WHERE aproject_id = ?%1 ORDER BY line_name, rowid")
                            .arg(db::spsOwner::OwnLinesOnly(spsDb));
    Statement scan(spsDb, sql);
    if (!scan.ok()) {
        progress.finish();
        return R::failure(failed(sql, scan.errorText()));
    }
    scan.bindAll({projectId});
    // Coordinates are divided by factor, with 0 taken as 1 to avoid dividing by zero: 1234567 with
    // factor 100 is 12345.67.
    const double scale = double(factor == 0 ? 1 : factor);
    struct Row {
        std::int64_t point = 0;
        int index = 0;
        double easting = 0.0;
        double northing = 0.0;
    };
    bool haveLine = false;
    std::int64_t line = 0;
    Row previous;
    bool havePrevious = false;
    bool wroteInLine = false;
    int rc = 0;
    // Called when the line changes and after the last row. The blank line separates groups only
    // where pairs were written, and clearing havePrevious keeps the last receiver of one line from
    // being compared with the first of the next.
    const auto endLine = [&] {
        if (wroteInLine) listing.text += QLatin1Char('\n');
        wroteInLine = false;
        havePrevious = false;
        if (!progress.step()) listing.cancelled = true;
    };
    while ((rc = scan.step()) == db::SQLITE_ROW) {
        const std::int64_t lineName = scan.columnInt64(0);
        if (haveLine && lineName != line) {
            endLine();
            if (listing.cancelled) break;
        }
        haveLine = true;
        line = lineName;
        // Point numbers lose their last two digits before comparing, so 10100 and 10101 both
        // become point 101. Text in point_index that is no number becomes index 0.
        const Row row{scan.columnInt64(1) / 100, scan.columnText(2).trimmed().toInt(),
                      double(scan.columnInt64(3)) / scale, double(scan.columnInt64(4)) / scale};
        // Compares direct neighbours only: three rows at point 101 give the pairs 1-2 and 2-3, not
        // 1-3. Equal points separated by another number make no pair.
        if (havePrevious && previous.point == row.point) {
            const double distance =
                std::sqrt((previous.northing - row.northing) * (previous.northing - row.northing) +
                          (previous.easting - row.easting) * (previous.easting - row.easting));
            listing.text +=
                QString::asprintf("%10lld %10lld %d %d %12.2f %12.2f %12.2f %12.2f %10lld\n",
                                  static_cast<long long>(line / 100), static_cast<long long>(row.point),
                                  previous.index, row.index, previous.easting, previous.northing, row.easting,
                                  row.northing, static_cast<long long>(std::trunc(distance)));
            wroteInLine = true;
        }
        previous = row;
        havePrevious = true;
    }
    // Cancel breaks out of the loop with rc still at SQLITE_ROW, so that value is no error here.
    if (rc != db::SQLITE_DONE && rc != db::SQLITE_ROW) {
        progress.finish();
        return R::failure(failed(scan.renderedSql(), scan.errorText()));
    }
    // The last line has no following row to end it, while a cancelled line has already been ended.
    if (haveLine && !listing.cancelled) endLine();
    progress.finish();
    return listing;
}

} // namespace acquisition
