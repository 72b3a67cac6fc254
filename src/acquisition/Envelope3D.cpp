/*
 * Builds the closed outline around a 3D project's receiver lines and stores it in contoures3D.
 * BuildEnvelope drives three steps: ReadReceiverLineEnds scans the SPS connection for the lowest
 * and highest numbered point of each line, EnvelopePolygon strings those ends into a ring, and
 * WriteEnvelope replaces the project's rows on the main connection. Writing starts only after a
 * complete scan, so a cancelled run leaves the stored outline as it was.
 */
#include "acquisition/Envelope3D.h"

#include "db/SqliteApi.h"
#include "db/Statement.h"
#include "platform/Progress.h"

#include <limits>

namespace acquisition {

namespace {

QString failed(const QString& sql, const QString& error) {
    return QStringLiteral("%1\n%2").arg(sql, error);
}

} // namespace

platform::Result<ReceiverEnds> ReadReceiverLineEnds(CSqliteDB& spsDb, std::int64_t projectId,
                                                    platform::Progress* progress) {
    using R = platform::Result<ReceiverEnds>;
    // One scan in line order; rowid order inside a line keeps the earlier row among equal point numbers.
    const QString sql =
        QStringLiteral("SELECT line_name,point_number,easting,northing,point_code FROM receivers "
                       "WHERE aproject_id=? ORDER BY line_name,rowid");
    Statement statement(spsDb, sql);
    if (!statement.ok()) return R::failure(failed(sql, statement.errorText()));
    statement.bindAll({projectId});
    ReceiverEnds ends;
    bool open = false;
    std::int64_t line = 0;
    std::int64_t smallest = 0;
    std::int64_t largest = 0;
    ReceiverLineEnds current;
    // Ends the line being read. If smallest is still at its start value, no usable point was seen,
    // as when every row is "KL"; such a line is dropped but still counts as a progress step.
    // Without a progress object there is no cancelling.
    const auto close = [&]() -> bool {
        if (open && smallest != std::numeric_limits<std::int64_t>::max()) ends.lines.push_back(current);
        open = false;
        if (progress && !progress->step()) {
            ends.cancelled = true;
            return false;
        }
        return true;
    };
    int rc = 0;
    while ((rc = statement.step()) == db::SQLITE_ROW) {
        const std::int64_t rowLine = statement.columnInt64(0);
        if (!open || rowLine != line) {
            if (open && !close()) return ReceiverEnds{{}, true};
            open = true;
            line = rowLine;
            smallest = std::numeric_limits<std::int64_t>::max();
            largest = std::numeric_limits<std::int64_t>::min();
            current = ReceiverLineEnds{rowLine, {}, {}};
        }
        // "KL" points are no line ends; "KL " is an ordinary code.
        if (statement.columnText(4) == QLatin1String("KL")) continue;
        const std::int64_t point = statement.columnInt64(1);
        const EnvelopeVertex vertex{statement.columnInt64(2), statement.columnInt64(3)};
        // Strict comparisons let the first row win among equal numbers: points 5, 3, 5 give the 3
        // as first and the earlier 5 as last. A line with one point gets the same vertex at both
        // ends.
        if (point < smallest) {
            smallest = point;
            current.first = vertex;
        }
        if (point > largest) {
            largest = point;
            current.last = vertex;
        }
    }
    // The loop also ends on an error, so only SQLITE_DONE proves that every row was read.
    if (rc != db::SQLITE_DONE) return R::failure(failed(statement.renderedSql(), statement.errorText()));
    // The last line has no following row to close it.
    if (open && !close()) return ReceiverEnds{{}, true};
    return ends;
}

std::vector<EnvelopeVertex> EnvelopePolygon(const std::vector<ReceiverLineEnds>& lines) {
    std::vector<EnvelopeVertex> polygon;
    if (lines.empty()) return polygon;
    polygon.reserve(lines.size() * 2 + 1);
    for (const ReceiverLineEnds& l : lines)
        polygon.push_back(l.first);
    // The way back runs in reverse so that the ring walks round the lines: A, B, C give A.first,
    // B.first, C.first, C.last, B.last, A.last and again A.first, seven vertices for three lines.
    for (auto it = lines.rbegin(); it != lines.rend(); ++it)
        polygon.push_back(it->last);
    polygon.push_back(lines.front().first);
    return polygon;
}

platform::Status WriteEnvelope(CSqliteDB& mainDb, std::int64_t projectId,
                               const std::vector<EnvelopeVertex>& polygon) {
    // Delete and inserts share one transaction, so a return before commit() keeps the old outline.
    // An empty polygon still deletes, leaving the project without rows.
    Transaction transaction(mainDb);
    if (!transaction.ok())
        return platform::Status::failure(failed(QStringLiteral("BEGIN"), mainDb.m_errorText));
    const QString deleteSql = QStringLiteral("DELETE FROM contoures3D WHERE project_id=?");
    Statement remove(mainDb, deleteSql);
    if (!remove.ok() || remove.bindAll({projectId}).exec() != 0)
        return platform::Status::failure(failed(deleteSql, remove.errorText()));
    const QString insertSql =
        QStringLiteral("INSERT INTO contoures3D (project_id,easting,northing) VALUES (?,?,?)");
    Statement insert(mainDb, insertSql);
    if (!insert.ok()) return platform::Status::failure(failed(insertSql, insert.errorText()));
    for (const EnvelopeVertex& v : polygon) {
        insert.bindAll({projectId, v.easting, v.northing});
        if (insert.exec() != 0)
            return platform::Status::failure(failed(insert.renderedSql(), insert.errorText()));
    }
    if (transaction.commit() != 0)
        return platform::Status::failure(failed(QStringLiteral("COMMIT"), mainDb.m_errorText));
    return {};
}

platform::Result<EnvelopeOutcome> BuildEnvelope(CSqliteDB& mainDb, CSqliteDB& spsDb, std::int64_t projectId,
                                                platform::Progress* progress) {
    using R = platform::Result<EnvelopeOutcome>;
    const platform::Result<ReceiverEnds> ends = ReadReceiverLineEnds(spsDb, projectId, progress);
    if (!ends) return R::failure(ends.message());
    EnvelopeOutcome outcome;
    if (ends->cancelled) {
        outcome.cancelled = true;
        return outcome;
    }
    const std::vector<EnvelopeVertex> polygon = EnvelopePolygon(ends->lines);
    const platform::Status written = WriteEnvelope(mainDb, projectId, polygon);
    if (!written) return R::failure(written.message());
    // Counts the closing vertex too, so three lines give 7.
    outcome.vertices = int(polygon.size());
    return outcome;
}

} // namespace acquisition
