#pragma once

#include "db/Statement.h"
#include "geo/GeoTypes.h"
#include "platform/Result.h"

#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>
#include <vector>

class CSqliteDB;

namespace projects::poligon3d {

// The outline of a 3D project and the inline/xline arithmetic on it: the plain poligon file, the range
// rectangle, the replacement of the stored vertices and the inline and xline nearest to a point.

// A vertex by its inline and xline numbers.
struct Vertex {
    std::int64_t il = 0;
    std::int64_t xl = 0;
    friend bool operator==(const Vertex&, const Vertex&) = default;
};

// The integer a text begins with as the C library reads it, held in 32 bits.
std::int32_t Int32Value(QStringView text);

// An inline or xline number typed by a person: the whole text (blanks around it ignored) a whole number
// within 32 bits; otherwise "'%1' is not a whole number".
platform::Result<std::int32_t> TypedLineNumber(QStringView text);

// What the file chooser shows about the plain poligon file.
QString TextDescription();

// A plain poligon file: one vertex a line, inline and xline separated by blanks (a tab does not
// separate). Empty lines are skipped; the first line of another number of columns stops the reading. Both
// numbers are whole integers of 32 bits, or the file is refused (refusal names the file, the line and the
// field, and no vertex is kept); a first line of two words is a header, held in header and not read.
struct TextRead {
    std::vector<Vertex> vertices;
    // The columns of the refused line, or none when every line was read.
    std::optional<int> refusedColumns;
    QString refusal;
    QString header;
};
TextRead ParseText(QByteArrayView bytes, const QString& fileName = QString());

// The closed rectangle of the ranges: (min, min), (max, min), (max, max), (min, max), (min, min) as
// (inline, xline).
std::vector<Vertex> RectangleVertices(std::int32_t minIl, std::int32_t maxIl, std::int32_t minXl,
                                      std::int32_t maxXl);

// A statement that failed, with the database's text.
struct WriteFailure {
    QString sql;
    QString error;
};

// Replaces the project's vertices by rows (inline, xline values as given) in one transaction: the old
// vertices go only when every new one is stored.
std::optional<WriteFailure> ReplaceVertices(CSqliteDB& db, const QString& projectId,
                                            const std::vector<std::pair<db::SqlValue, db::SqlValue>>& rows);

// The inline and xline of the grid nearest to a point, with their distances in metres.
struct GridPosition {
    std::int32_t inlineNumber = 0;
    double inlineDistance = 0.0;
    std::int32_t xlineNumber = 0;
    double xlineDistance = 0.0;
};

// Every inline of the range is a segment from its smallest to its largest xline; the nearest segment wins
// (the smaller inline on a tie). The xline is the foot's share of the segment, rounded up only above one
// half, and its distance is the gap to that xline in metres. A foot beyond an end of the segment takes
// that end's xline.
GridPosition LocatePoint(const geo::RealPoint& point, const geo::BinGrid& grid, std::int32_t minIl,
                         std::int32_t maxIl, std::int32_t minXl, std::int32_t maxXl);

} // namespace projects::poligon3d
