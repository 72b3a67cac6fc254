/*
 * Handles the outline of a 3D project as inline and xline numbers. ParseText reads vertices from a
 * plain file and RectangleVertices builds them from ranges, while ReplaceVertices stores rows of
 * values for a project in one transaction. LocatePoint goes the other way, from a map point to the
 * nearest inline and xline of a grid. Int32Value clamps numbers to 32 bits, whereas
 * TypedLineNumber and ParseText refuse those that do not fit.
 */
#include "projects/Poligon3D.h"

#include "app/Numbers.h"
#include "db/SqliteDB.h"
#include "geo/Geometry.h"
#include "platform/FileRows.h"
#include "platform/StrictNumbers.h"
#include "platform/TextCodec.h"

#include <QStringList>

#include <cmath>
#include <limits>

namespace projects::poligon3d {

std::int32_t Int32Value(QStringView text) {
    const long long value = app::IntegerValue(text);
    if (value > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    if (value < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

platform::Result<std::int32_t> TypedLineNumber(QStringView text) {
    const auto refused = [&] {
        return platform::Result<std::int32_t>::failure(
            QStringLiteral("'%1' is not a whole number").arg(text.trimmed().toString()));
    };
    // "250.0" is a whole number, "250.5" and "3OO" are not.
    const platform::Result<std::int64_t> read = platform::readInteger(text);
    // The failure test comes first because only a successful result may be dereferenced. A number
    // beyond 32 bits gets the same message as text that is no number.
    if (!read || *read < std::numeric_limits<std::int32_t>::min() ||
        *read > std::numeric_limits<std::int32_t>::max())
        return refused();
    return std::int32_t(*read);
}

QString TextDescription() {
    return QStringLiteral("Poligon file assumed to be a 2 columns text file:\n\ninline\txline");
}

TextRead ParseText(QByteArrayView bytes, const QString& fileName) {
    TextRead read;
    const QStringList lines = platform::splitLines(platform::decodeText(bytes));
    bool first = true;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        // Only a line without any character is skipped. A line of blanks splits into no columns
        // and is refused with refusedColumns 0, so callers must test whether the optional is set,
        // not whether it is non-zero.
        if (line.isEmpty()) continue;
        QStringList columns;
        // Trimming happens after the split, so a tab beside a number is stripped but never
        // separates: "10 \t20" gives two columns, "10\t20" gives one and is refused.
        for (const QStringView column : QStringView(line).tokenize(QLatin1Char(' '), Qt::SkipEmptyParts))
            columns.append(column.trimmed().toString());
        if (columns.size() != 2) {
            read.refusedColumns = int(columns.size());
            read.vertices.clear();
            return read;
        }
        // Only the first non-empty line may be a header; the same words further down are refused
        // as numbers.
        if (first && platform::isHeaderLine(columns, {0, 1})) {
            first = false;
            read.header = line;
            continue;
        }
        first = false;
        Vertex vertex;
        for (int c = 0; c < 2; ++c) {
            const platform::Result<std::int64_t> value = platform::readInteger(columns[c]);
            QString why;
            // Casting to 32 bits and back shows whether the value fits: 4294967297 comes back as 1
            // and is refused.
            if (!value)
                why = value.message();
            else if (*value != std::int64_t(std::int32_t(*value)))
                why = QStringLiteral("%1 does not fit").arg(columns[c]);
            if (!why.isEmpty()) {
                // The line number counts from 1 and includes skipped empty lines, so it matches
                // what an editor shows.
                read.refusal = platform::fileLineMessage(fileName, int(i + 1), line, why);
                read.vertices.clear();
                return read;
            }
            (c == 0 ? vertex.il : vertex.xl) = std::int32_t(*value);
        }
        read.vertices.push_back(vertex);
    }
    return read;
}

std::vector<Vertex> RectangleVertices(std::int32_t minIl, std::int32_t maxIl, std::int32_t minXl,
                                      std::int32_t maxXl) {
    return {{minIl, minXl}, {maxIl, minXl}, {maxIl, maxXl}, {minIl, maxXl}, {minIl, minXl}};
}

std::optional<WriteFailure> ReplaceVertices(CSqliteDB& db, const QString& projectId,
                                            const std::vector<std::pair<db::SqlValue, db::SqlValue>>& rows) {
    // The delete and the inserts share this transaction, and the early returns below leave it
    // without a commit. The sql of a failure tells which step broke, with BEGIN and COMMIT
    // standing for the transaction itself. With no rows the old vertices are still deleted and
    // nothing replaces them.
    Transaction transaction(db);
    if (!transaction.ok()) return WriteFailure{QStringLiteral("BEGIN"), db.m_errorText};
    const QString deleteSql = QStringLiteral("DELETE FROM poligons3d WHERE project_id = ?");
    if (ExecuteBound(db, deleteSql, {projectId}) != 0) return WriteFailure{deleteSql, db.m_errorText};
    const QString insertSql =
        QStringLiteral("INSERT INTO poligons3d (project_id,inline,xline) \t\t\tVALUES (?,?,?)");
    Statement insert(db, insertSql);
    if (!insert.ok()) return WriteFailure{insertSql, insert.errorText()};
    // The statement is prepared once and bound anew for each row, in the order of its
    // placeholders: project, inline, xline.
    for (const auto& [il, xl] : rows) {
        insert.bindAll({projectId, il, xl});
        if (insert.exec() != 0) return WriteFailure{insertSql, insert.errorText()};
    }
    if (transaction.commit() != 0) return WriteFailure{QStringLiteral("COMMIT"), transaction.errorText()};
    return std::nullopt;
}

// Tries the inlines one by one, so the time grows with the inline range. The first pass finds the
// nearest inline segment; the xline is then worked out from the foot of the point on that segment
// alone.
GridPosition LocatePoint(const geo::RealPoint& point, const geo::BinGrid& grid, std::int32_t minIl,
                         std::int32_t maxIl, std::int32_t minXl, std::int32_t maxXl) {
    GridPosition best;
    best.inlineNumber = minIl;
    best.xlineNumber = minXl;
    bool found = false;
    geo::RealPoint bestStart, bestEnd, bestFoot;
    int bestInside = 0;
    // 64-bit steps: a range ending at the largest 32-bit inline still ends.
    for (std::int64_t il = minIl; il <= maxIl; ++il) {
        geo::RealPoint start, end, foot;
        geo::IlXlToEastNorth(int(il), minXl, start, grid);
        geo::IlXlToEastNorth(int(il), maxXl, end, grid);
        int inside = 0;
        const double distance = geo::PointSegmentDistanceD(point, start, end, foot, inside);
        // The strict comparison keeps the earlier, smaller inline on equal distances.
        if (!found || distance < best.inlineDistance) {
            found = true;
            best.inlineNumber = std::int32_t(il);
            best.inlineDistance = distance;
            bestStart = start;
            bestEnd = end;
            bestFoot = foot;
            bestInside = inside;
        }
    }
    // Reached with an empty range, minIl above maxIl: the result is then minIl and minXl with both
    // distances 0.
    if (!found) return best;
    const double length = std::hypot(bestEnd.x - bestStart.x, bestEnd.y - bestStart.y);
    const double span = double(maxXl) - double(minXl);
    // A single xline (a segment of no length) is that xline.
    if (length == 0.0 || span == 0.0) {
        best.xlineNumber = minXl;
        best.xlineDistance = 0.0;
        return best;
    }
    const double fromStart = std::hypot(bestFoot.x - bestStart.x, bestFoot.y - bestStart.y);
    const double fromEnd = std::hypot(bestFoot.x - bestEnd.x, bestFoot.y - bestEnd.y);
    // The product first: a foot halfway between two xlines gives exactly one half.
    double x = double(minXl) + span * fromStart / length;
    // A foot beyond the segment takes the nearer end, judged by its distance to both ends. The
    // number is then whole, so the xline distance comes out as 0.
    if (!bestInside) x = fromStart > fromEnd ? double(maxXl) : double(minXl);
    const double whole = std::trunc(x);
    // With xlines 100 to 200 on a 2500 m segment, a foot 1262.5 m from the start gives 150.5 and
    // stays at 150, while 1265 m gives 150.6 and goes up to 151.
    const double xline = x - whole > 0.5 ? whole + 1.0 : whole;
    best.xlineNumber = std::int32_t(xline);
    // Converts the leftover fraction to metres along the inline: 0.4 of an xline at 2500 / 100 m
    // each is 10 m. The absolute span keeps the distance positive when minXl is the larger number.
    best.xlineDistance = std::fabs(x - xline) * length / std::fabs(span);
    return best;
}

} // namespace projects::poligon3d
