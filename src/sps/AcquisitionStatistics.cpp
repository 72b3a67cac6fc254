/*
 * Derives the acquisition figures of one (aproject_id, id) pair from the relations, sources and
 * receivers tables. Simple counts and extremes go through one helper that runs a single-value
 * query, while the trace count and the receiver gap walk rows in rowid order, because they depend
 * on which rows are neighbours. The first statement that fails ends the computation, and no
 * partial figures are returned.
 */
#include "sps/AcquisitionStatistics.h"

#include "db/SpsOwner.h"
#include "db/Statement.h"

#include <algorithm>
#include <cmath>

namespace sps {

namespace {

using R = platform::Result<AcquisitionFigures>;

QString failure(const Statement& statement) {
    return QStringLiteral("%1\n%2").arg(statement.sql(), statement.errorText());
}

} // namespace

platform::Result<AcquisitionFigures> ComputeAcquisitionFigures(CSqliteDB& db, const QString& aprojectId,
                                                               const QString& id, int coordinateFactor,
                                                               const QString& schema) {
    AcquisitionFigures f;
    // A line another main database wrote into the file counts as having no rows.
    const QString own = db::spsOwner::OwnLinesOnly(db);
    // Runs a query whose first cell is the answer and returns an empty string on success. %1 takes
    // the schema and %2 the owner condition, which stands right after "id=?" and so must bring its
    // own AND and no placeholder, since exactly two values are bound. Without a row value stays as
    // it was, which is why callers set it to 0 first.
    const auto run = [&](const QString& sql, std::int64_t& value) -> QString {
        Statement s(db, sql.arg(schema, own));
        s.bindAll({aprojectId, id});
        if (!s.ok()) return failure(s);
        const int rc = s.step();
        if (rc == db::SQLITE_ROW)
            value = s.columnInt64(0);
        else if (rc != db::SQLITE_DONE)
            return failure(s);
        return QString();
    };
    std::int64_t v = 0;
    QString failed;
    if (!(failed =
              run(QStringLiteral("SELECT count(*) FROM (SELECT field_record_number FROM %1.relations WHERE "
                                 "aproject_id=? AND id=?%2 GROUP BY field_record_number)"),
                  v))
             .isEmpty())
        return R::failure(failed);
    f.numberOfRecords = int(v);
    v = 0;
    if (!(failed = run(QStringLiteral("SELECT count(*) FROM %1.sources WHERE aproject_id=? AND id=?%2"), v))
             .isEmpty())
        return R::failure(failed);
    f.numberOfSources = int(v);

    {
        // Runs of one field record number in load order; a number that comes back later starts a new run.
        Statement s(
            db, QStringLiteral("SELECT field_record_number, rpoints FROM %1.relations WHERE aproject_id=? "
                               "AND id=?%2 ORDER BY rowid")
                    .arg(schema, own));
        s.bindAll({aprojectId, id});
        if (!s.ok()) return R::failure(failure(s));
        QString current;
        bool first = true;
        std::int64_t sum = 0, best = 0;
        int rc;
        while ((rc = s.step()) == db::SQLITE_ROW) {
            const QString record = s.columnText(0);
            // A change of record closes the run before it. Rows (7, 10), (7, 20), (8, 15), (7, 5)
            // give runs of 30, 15 and 5, so the figure is 30, not the 35 that grouping by number
            // would give.
            if (first || record != current) {
                best = std::max(best, sum);
                sum = 0;
                current = record;
                first = false;
            }
            sum += s.columnInt64(1);
        }
        if (rc != db::SQLITE_DONE) return R::failure(failure(s));
        // The last run has no following record to close it, so it is compared here; without rows
        // best stays 0.
        best = std::max(best, sum);
        f.tracesPerRecord = int(best);
    }

    v = 0;
    if (!(failed =
              run(QStringLiteral("SELECT count(*) FROM (SELECT DISTINCT line_name FROM %1.receivers WHERE "
                                 "aproject_id=? AND id=?%2 AND point_code != 'KL')"),
                  v))
             .isEmpty())
        return R::failure(failed);
    f.numberOfReceiverLines = int(v);

    {
        // Neighbouring receivers of one line name, in load order, in whole metres.
        Statement s(
            db, QStringLiteral("SELECT line_name, point_number, easting, northing FROM %1.receivers WHERE "
                               "aproject_id=? AND id=?%2 AND point_code != 'KL' AND point_index == 1 "
                               "ORDER BY rowid")
                    .arg(schema, own));
        s.bindAll({aprojectId, id});
        if (!s.ok()) return R::failure(failure(s));
        // A factor of zero or less falls back to 100, which also keeps the divisions below from
        // dividing by zero.
        const std::int64_t factor = coordinateFactor > 0 ? coordinateFactor : 100;
        QString previousLine;
        std::int64_t previousPoint = 0, previousEast = 0, previousNorth = 0;
        double sum = 0.0;
        long long pairs = 0;
        int count = 0;
        int rc;
        while ((rc = s.step()) == db::SQLITE_ROW) {
            const QString lineName = s.columnText(0);
            const std::int64_t point = s.columnInt64(1);
            // Each coordinate is cut to whole metres before the difference is taken: with factor
            // 100, eastings 10050 and 12549 become 100 and 125, a step of 25 and not 24.99.
            const std::int64_t east = s.columnInt64(2) / factor;
            const std::int64_t north = s.columnInt64(3) / factor;
            // A pair needs an earlier row of the same line name, so the jump from one line to the
            // next is not measured. A row with point number -1 cannot begin a pair, though it can
            // end one.
            if (count > 0 && lineName == previousLine && previousPoint != -1) {
                const double de = double(east - previousEast), dn = double(north - previousNorth);
                sum += std::sqrt(dn * dn + de * de);
                ++pairs;
            }
            previousLine = lineName;
            previousPoint = point;
            previousEast = east;
            previousNorth = north;
            ++count;
        }
        if (rc != db::SQLITE_DONE) return R::failure(failure(s));
        f.numberOfReceivers = count;
        if (pairs > 0) {
            const float mean = float(sum / double(pairs));
            // Rounds to the nearest metre: steps of 25, 25 and 26 have a mean of 25.33 and give
            // 25, while 25.5 gives 26.
            f.receiverGap = int(mean + 0.5f);
        }
    }

    // Each query writes straight into its field of f through the pointer. KL points are left out
    // here for sources too, although numberOfSources counts them.
    const struct {
        const char* sql;
        std::int64_t* target;
    } extremes[] = {
        {"SELECT min( point_number ) FROM %1.receivers WHERE aproject_id=? AND id=?%2 AND point_code != 'KL'",
         &f.minReceiverPoint},
        {"SELECT max( point_number ) FROM %1.receivers WHERE aproject_id=? AND id=?%2 AND point_code != 'KL'",
         &f.maxReceiverPoint},
        {"SELECT min( point_number ) FROM %1.sources WHERE aproject_id=? AND id=?%2 AND point_code != 'KL'",
         &f.minSourcePoint},
        {"SELECT max( point_number ) FROM %1.sources WHERE aproject_id=? AND id=?%2 AND point_code != 'KL'",
         &f.maxSourcePoint},
    };
    for (const auto& e : extremes)
        if (!(failed = run(QString::fromLatin1(e.sql), *e.target)).isEmpty()) return R::failure(failed);
    return f;
}

} // namespace sps
