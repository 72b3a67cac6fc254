/*
 * Computes the outline of a 3D project's receiver lines and stores it in contoures3D.
 * ReadReceiverLineEnds finds two ends per line, EnvelopePolygon joins them into a closed ring, and
 * replaceEnvelopeRows swaps the stored rows. BuildEnvelope runs these steps over two connections,
 * with a transaction opened by WriteEnvelope, while RenewEnvelope runs them on one connection
 * inside the caller's transaction and only where an envelope is already stored.
 */
#include "sps/Envelope3D.h"

#include "db/SpsOwner.h"
#include "db/SqliteApi.h"
#include "db/Statement.h"
#include "platform/Progress.h"

#include <limits>
#include <map>

namespace sps {

namespace {

QString failed(const QString& sql, const QString& error) {
    return QStringLiteral("%1\n%2").arg(sql, error);
}

} // namespace

platform::Result<ReceiverEnds> ReadReceiverLineEnds(CSqliteDB& spsDb, std::int64_t projectId,
                                                    platform::Progress* progress, const QString& schema) {
    using R = platform::Result<ReceiverEnds>;
    // One scan in storage order, which is rowid order: among equal point numbers the earlier row wins.
    // The lines are ordered afterwards, so the scan needs no sort of its own.
    const QString sql = QStringLiteral("SELECT line_name,point_number,easting,northing,point_code FROM "
                                       "%1.receivers WHERE aproject_id=?%2")
                            .arg(schema, db::spsOwner::OwnLinesOnly(spsDb));
    Statement statement(spsDb, sql);
    if (!statement.ok()) return R::failure(failed(sql, statement.errorText()));
    statement.bindAll({projectId});
    struct Ends {
        // The limits start inverted, so the first counted point sets both ends. Points 105, 101,
        // 110 move smallest from 105 to 101 and largest from 105 to 110; a line with a single
        // point has the same vertex at both ends.
        std::int64_t smallest = std::numeric_limits<std::int64_t>::max();
        std::int64_t largest = std::numeric_limits<std::int64_t>::min();
        EnvelopeVertex first;
        EnvelopeVertex last;
    };
    // The map gives the ascending line order of the result, and its nodes stay put when others are
    // added, so current remains valid until the line changes.
    std::map<std::int64_t, Ends> lines;
    Ends* current = nullptr;
    std::int64_t currentLine = 0;
    int rc = 0;
    while ((rc = statement.step()) == db::SQLITE_ROW) {
        const std::int64_t line = statement.columnInt64(0);
        // The map is searched only when the line number differs from the previous row's. Rows of
        // one line may lie apart in the table: try_emplace then finds the entry already begun and
        // added is false, so the progress counts the line once.
        if (!current || line != currentLine) {
            const auto [it, added] = lines.try_emplace(line);
            current = &it->second;
            currentLine = line;
            if (added && progress && !progress->step()) return ReceiverEnds{{}, true};
        }
        // "KL" points are no line ends; "KL " is an ordinary code.
        if (statement.columnTextView(4) == u"KL") continue;
        const std::int64_t point = statement.columnInt64(1);
        if (point < current->smallest) {
            current->smallest = point;
            current->first = {statement.columnInt64(2), statement.columnInt64(3)};
        }
        if (point > current->largest) {
            current->largest = point;
            current->last = {statement.columnInt64(2), statement.columnInt64(3)};
        }
    }
    // An error in step() leaves the loop as well. Ends taken from a part of the rows could be
    // wrong, so only SQLITE_DONE counts as a full scan.
    if (rc != db::SQLITE_DONE) return R::failure(failed(statement.renderedSql(), statement.errorText()));
    ReceiverEnds ends;
    ends.lines.reserve(lines.size());
    for (const auto& [line, e] : lines)
        // A line whose points are all "KL" has no ends and is left out.
        if (e.smallest != std::numeric_limits<std::int64_t>::max())
            ends.lines.push_back({line, e.first, e.last});
    return ends;
}

// Two lines with ends A1, B1 and A2, B2 give A1, A2, B2, B1, A1: 2 * 2 + 1 = 5 vertices. The last
// ends are walked in reverse line order so that the ring returns to where it began.
std::vector<EnvelopeVertex> EnvelopePolygon(const std::vector<ReceiverLineEnds>& lines) {
    std::vector<EnvelopeVertex> polygon;
    if (lines.empty()) return polygon;
    polygon.reserve(lines.size() * 2 + 1);
    for (const ReceiverLineEnds& l : lines)
        polygon.push_back(l.first);
    for (auto it = lines.rbegin(); it != lines.rend(); ++it)
        polygon.push_back(it->last);
    polygon.push_back(lines.front().first);
    return polygon;
}

namespace {

// Replaces the project's rows of contoures3D by the polygon, in the transaction the caller holds open.
platform::Status replaceEnvelopeRows(CSqliteDB& mainDb, std::int64_t projectId,
                                     const std::vector<EnvelopeVertex>& polygon) {
    const QString deleteSql = QStringLiteral("DELETE FROM contoures3D WHERE project_id=?");
    Statement remove(mainDb, deleteSql);
    if (!remove.ok() || remove.bindAll({projectId}).exec() != 0)
        return platform::Status::failure(failed(deleteSql, remove.errorText()));
    const QString insertSql =
        QStringLiteral("INSERT INTO contoures3D (project_id,easting,northing) VALUES (?,?,?)");
    Statement insert(mainDb, insertSql);
    if (!insert.ok()) return platform::Status::failure(failed(insertSql, insert.errorText()));
    // The vertices go in in ring order; no sequence number is stored with them.
    for (const EnvelopeVertex& v : polygon) {
        insert.bindAll({projectId, v.easting, v.northing});
        if (insert.exec() != 0)
            return platform::Status::failure(failed(insert.renderedSql(), insert.errorText()));
    }
    return {};
}

} // namespace

platform::Status WriteEnvelope(CSqliteDB& mainDb, std::int64_t projectId,
                               const std::vector<EnvelopeVertex>& polygon) {
    Transaction transaction(mainDb);
    if (!transaction.ok())
        return platform::Status::failure(failed(QStringLiteral("BEGIN"), mainDb.m_errorText));
    if (platform::Status replaced = replaceEnvelopeRows(mainDb, projectId, polygon); !replaced)
        return replaced;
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
    // Cancelled ends carry no lines. Without this return they would make an empty polygon, and
    // writing that would delete the stored envelope.
    if (ends->cancelled) {
        outcome.cancelled = true;
        return outcome;
    }
    const std::vector<EnvelopeVertex> polygon = EnvelopePolygon(ends->lines);
    const platform::Status written = WriteEnvelope(mainDb, projectId, polygon);
    if (!written) return R::failure(written.message());
    outcome.vertices = int(polygon.size());
    return outcome;
}

platform::Result<EnvelopeRenewal> RenewEnvelope(CSqliteDB& mainDb, std::int64_t projectId,
                                                const QString& schema) {
    using R = platform::Result<EnvelopeRenewal>;
    EnvelopeRenewal renewal;
    {
        const QString sql = QStringLiteral("SELECT count(*) FROM main.contoures3D WHERE project_id=?");
        Statement count(mainDb, sql);
        // count(*) yields one row even when nothing matches, so any other step result is a
        // failure.
        if (!count.ok() || count.bindAll({projectId}).step() != db::SQLITE_ROW)
            return R::failure(failed(sql, count.errorText()));
        renewal.stored = count.columnInt64(0) > 0;
    }
    if (!renewal.stored) return renewal;
    // Without a progress there is no Cancel, so the cancelled flag needs no look here.
    const platform::Result<ReceiverEnds> ends = ReadReceiverLineEnds(mainDb, projectId, nullptr, schema);
    if (!ends) return R::failure(ends.message());
    const std::vector<EnvelopeVertex> polygon = EnvelopePolygon(ends->lines);
    // Not WriteEnvelope: SQLite refuses a BEGIN inside the transaction the caller already holds.
    const platform::Status replaced = replaceEnvelopeRows(mainDb, projectId, polygon);
    if (!replaced) return R::failure(replaced.message());
    renewal.vertices = int(polygon.size());
    return renewal;
}

} // namespace sps
