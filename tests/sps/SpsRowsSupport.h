#pragma once

#include "SpsTestSupport.h"

#include "db/SqliteDB.h"
#include "db/Statement.h"
#include "support/DbFixture.h"

#include <QString>

#include <cstdint>

namespace spstest {

// What the sqlite3 command-line tool prints for a query on a file, as the outside witness.
inline QString cli(const QString& path, const QString& sql) {
    QByteArray out;
    runTool(QStringLiteral("sqlite3"), {path, sql}, &out);
    return QString::fromUtf8(out).trimmed();
}

// A receiver or source row in table column order after aproject_id and id.
struct Point {
    db::SqlValue line = std::int64_t(100);
    db::SqlValue point = std::int64_t(10100);
    db::SqlValue index = std::int64_t(1);
    db::SqlValue code = QStringLiteral("G1");
    db::SqlValue statics = std::int64_t(-12);
    db::SqlValue depth = std::int64_t(125);
    db::SqlValue datum = std::int64_t(100);
    db::SqlValue uphole = std::int64_t(15);
    db::SqlValue water = std::int64_t(35);
    db::SqlValue easting = std::int64_t(65000050);
    db::SqlValue northing = std::int64_t(520000020);
    db::SqlValue elevation = std::int64_t(1234);
    db::SqlValue day = std::int64_t(123);
    db::SqlValue time = std::int64_t(101500);
};

// A relation row in table column order after aproject_id and id.
struct Relation {
    db::SqlValue tape = QStringLiteral("1001");
    db::SqlValue record = std::int64_t(101);
    db::SqlValue increment = std::int64_t(1);
    db::SqlValue instrument = QStringLiteral("1");
    db::SqlValue sourceLine = std::int64_t(100);
    db::SqlValue sourcePoint = std::int64_t(200100);
    db::SqlValue sourceIndex = std::int64_t(1);
    db::SqlValue fromChannel = std::int64_t(100);
    db::SqlValue toChannel = std::int64_t(240);
    db::SqlValue channelIncrement = std::int64_t(1);
    db::SqlValue receiverLine = std::int64_t(100);
    db::SqlValue fromReceiver = std::int64_t(100100);
    db::SqlValue toReceiver = std::int64_t(124000);
    db::SqlValue receiverIndex = std::int64_t(1);
    db::SqlValue rpoints = std::int64_t(240);
};

// Inserts a point row of the line or swath id of project aproject into table.
inline void insertPoint(CSqliteDB& db, const QString& table, std::int64_t aproject, std::int64_t id,
                        const Point& p) {
    support::insertRow(db,
                       QStringLiteral("INSERT INTO %1 VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)").arg(table),
                       {aproject, id, p.line, p.point, p.index, p.code, p.statics, p.depth, p.datum, p.uphole,
                        p.water, p.easting, p.northing, p.elevation, p.day, p.time});
}
// Inserts a relation row of the line or swath id of project aproject.
inline void insertRelation(CSqliteDB& db, std::int64_t aproject, std::int64_t id, const Relation& r) {
    support::insertRow(db, QStringLiteral("INSERT INTO relations VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                       {aproject, id, r.tape, r.record, r.increment, r.instrument, r.sourceLine,
                        r.sourcePoint, r.sourceIndex, r.fromChannel, r.toChannel, r.channelIncrement,
                        r.receiverLine, r.fromReceiver, r.toReceiver, r.receiverIndex, r.rpoints});
}

} // namespace spstest
