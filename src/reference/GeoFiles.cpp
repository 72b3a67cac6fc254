#include "reference/GeoFiles.h"

#include "db/Statement.h"
#include "platform/Progress.h"
#include "platform/TextCodec.h"

#include <QIODevice>

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

namespace reference {

namespace {

qsizetype skipBlanks(QStringView text) {
    qsizetype i = 0;
    while (i < text.size() && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t')))
        ++i;
    return i;
}

// Whole drawing units of a point list: plus 0.5, truncated toward zero, kept in double so that any
// size is written in full.
double wholeUnits(double value) {
    const double whole = std::trunc(value + 0.5);
    return whole == 0 ? 0.0 : whole;
}

// A whole number right-aligned in width characters, or in full when wider.
QString field(double whole, int width) {
    return QString::number(whole, 'f', 0).rightJustified(width, QLatin1Char(' '));
}

QString field(int value, int width) {
    return QString::number(value).rightJustified(width, QLatin1Char(' '));
}

// Reads group-code and value pairs, stepping the progress once per pair.
class PairReader {
public:
    PairReader(const QStringList& lines, platform::Progress& progress)
        : m_lines(lines), m_progress(progress) {}

    // The next pair; false at the end or after Cancel.
    bool next(int& code, QString& value) {
        while (m_at < m_lines.size()) {
            if (!m_progress.step()) {
                m_cancelled = true;
                return false;
            }
            const QString& line = m_lines[m_at++];
            if (line.isEmpty()) continue;
            code = GroupCode(line);
            value = m_at < m_lines.size() ? m_lines[m_at++] : QString();
            return true;
        }
        return false;
    }
    bool cancelled() const { return m_cancelled; }
    // The 1-based number of the last value line read.
    int lineNumber() const { return int(m_at); }

private:
    const QStringList& m_lines;
    platform::Progress& m_progress;
    qsizetype m_at = 0;
    bool m_cancelled = false;
};

void write(QIODevice& out, const QString& text) {
    out.write(platform::toWindows1250(text));
}

// Stored units of a coordinate: times factor, rounded to the nearest; nothing when out of 32 bits.
std::optional<std::int64_t> storedUnits(double value, int factor) {
    const double scaled = std::round(value * factor);
    if (!std::isfinite(scaled) || scaled < std::numeric_limits<std::int32_t>::min() ||
        scaled > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return std::int64_t(scaled);
}

QString rangeMessage(int line, const QString& value) {
    return QStringLiteral("Line %1: the coordinate %2 is out of range.").arg(QString::number(line), value);
}

// The integer at the start of [at, end) after blanks, on UTF-16 units or on bytes alike; once the value
// nears the 64-bit range further digits are dropped.
template <typename Char> std::int64_t integerPrefix(const Char* at, const Char* end) {
    while (at < end && (*at == Char(' ') || *at == Char('\t')))
        ++at;
    bool negative = false;
    if (at < end && (*at == Char('-') || *at == Char('+'))) {
        negative = *at == Char('-');
        ++at;
    }
    std::int64_t value = 0;
    constexpr std::int64_t limit = std::numeric_limits<std::int64_t>::max() / 10 - 9;
    while (at < end && *at >= Char('0') && *at <= Char('9')) {
        if (value < limit) value = value * 10 + (*at - Char('0'));
        ++at;
    }
    return negative ? -value : value;
}

ImportResult failure(const QString& message) {
    ImportResult result;
    result.status = ImportResult::Failed;
    result.message = message;
    return result;
}

} // namespace

int GroupCode(QStringView line) {
    return int(IntegerPrefix(line));
}

double NumberPrefix(QStringView text) {
    const qsizetype start = skipBlanks(text);
    QByteArray bytes = text.mid(start).toLatin1();
    const char* begin = bytes.constData();
    const char* end = begin + bytes.size();
    if (begin != end && *begin == '+') ++begin;
    double value = 0;
    const auto [ptr, ec] = std::from_chars(begin, end, value, std::chars_format::general);
    (void)ptr;
    return ec == std::errc() ? value : 0.0;
}

std::int64_t IntegerPrefix(QStringView text) {
    return integerPrefix(text.utf16(), text.utf16() + text.size());
}

PointListResult WriteCoastlineList(const QStringList& lines, QIODevice& out, platform::Progress& progress) {
    PointListResult result;
    PairReader reader(lines, progress);
    int index = 1;
    double firstEasting = 0;
    double firstNorthing = 0;
    bool haveFirst = false;
    QString entity;
    int code = 0;
    QString value;
    while (reader.next(code, value)) {
        switch (code) {
        case 0:
            entity = value;
            if (value == QLatin1String("SEQEND")) {
                // Before any vertex of the file there is nothing to close with.
                if (haveFirst) {
                    write(out, QStringLiteral("%1 %2 %3\r\n")
                                   .arg(field(index, 6), field(firstEasting, 10), field(firstNorthing, 10)));
                    ++result.count;
                }
                index = 1;
            } else if (value != QLatin1String("POLYLINE") && value != QLatin1String("VERTEX")) {
                write(out, QStringLiteral(" not SEQEND: %1\r\n").arg(value));
            }
            break;
        case 8:
            if (value != QLatin1String("Coastline"))
                write(out, QStringLiteral(" not Coastline: %1\r\n").arg(value));
            break;
        case 10: {
            // The polyline entity's own point is a placeholder, not a vertex.
            if (entity == QLatin1String("POLYLINE")) break;
            const double x = wholeUnits(NumberPrefix(value));
            write(out, QStringLiteral("%1 %2").arg(field(index, 6), field(x, 10)));
            if (index == 1) firstEasting = x;
            ++result.count;
            break;
        }
        case 20: {
            if (entity == QLatin1String("POLYLINE")) break;
            const double y = wholeUnits(NumberPrefix(value));
            write(out, QStringLiteral(" %1\r\n").arg(field(y, 10)));
            if (index == 1) {
                firstNorthing = y;
                haveFirst = true;
            }
            ++index;
            break;
        }
        default:
            break;
        }
    }
    result.cancelled = reader.cancelled();
    return result;
}

PointListResult WriteRiverList(const QStringList& lines, QIODevice& out, platform::Progress& progress) {
    PointListResult result;
    PairReader reader(lines, progress);
    bool inPolyline = false;
    int polyline = 0;
    int vertex = 1;
    int code = 0;
    QString value;
    while (reader.next(code, value)) {
        switch (code) {
        case 100:
            if (value == QLatin1String("AcDbPolyline")) {
                inPolyline = true;
                vertex = 1;
                ++polyline;
            }
            break;
        case 90:
            // Short polylines are left out without using up a number.
            if (IntegerPrefix(value) < 100) {
                if (inPolyline) --polyline;
                inPolyline = false;
            }
            break;
        case 10:
            if (!inPolyline) break;
            write(out, QStringLiteral("%1 %2 %3")
                           .arg(field(polyline, 6), field(vertex, 10),
                                field(wholeUnits(NumberPrefix(value)), 10)));
            ++vertex;
            ++result.count;
            break;
        case 20:
            if (!inPolyline) break;
            write(out, QStringLiteral(" %1\r\n").arg(field(wholeUnits(NumberPrefix(value)), 10)));
            break;
        case 0:
            inPolyline = false;
            break;
        default:
            break;
        }
    }
    result.cancelled = reader.cancelled();
    return result;
}

ImportResult ImportBorder(CSqliteDB& db, const QStringList& lines, std::int64_t projectionId, int factor,
                          platform::Progress& progress) {
    const QString sql = QStringLiteral(
        "INSERT INTO borders(projection_id,interval_id,ident,easting,northing) VALUES (?,?,?,?,?)");
    Transaction transaction(db);
    if (!transaction.ok()) return failure(QStringLiteral("BEGIN\n%1").arg(transaction.errorText()));
    Statement insert(db, sql);
    if (!insert.ok()) return failure(QStringLiteral("%1\n%2").arg(sql, insert.errorText()));

    ImportResult result;
    PairReader reader(lines, progress);
    std::int64_t piece = 1;
    std::int64_t point = 0;
    bool startsPiece = true;
    bool haveFirst = false;
    std::int64_t firstEasting = 0;
    std::int64_t firstNorthing = 0;
    std::int64_t easting = 0;
    const auto insertPoint = [&](std::int64_t e, std::int64_t n) {
        insert.bindAll({projectionId, piece, point, e, n});
        return insert.ok() && insert.exec() == 0;
    };
    int code = 0;
    QString value;
    while (reader.next(code, value)) {
        if (code == 10 || code == 20) {
            const std::optional<std::int64_t> units = storedUnits(NumberPrefix(value), factor);
            if (!units) return failure(rangeMessage(reader.lineNumber(), value));
            ++result.count;
            if (code == 10) {
                easting = *units;
                if (startsPiece) firstEasting = easting;
                continue;
            }
            if (startsPiece) firstNorthing = *units;
            ++point;
            if (!insertPoint(easting, *units))
                return failure(QStringLiteral("%1\n%2").arg(sql, insert.errorText()));
            startsPiece = false;
            haveFirst = true;
        } else if (code == 0) {
            // Before any point of the file there is no piece to close.
            if (!haveFirst) continue;
            ++point;
            if (!insertPoint(firstEasting, firstNorthing))
                return failure(QStringLiteral("%1\n%2").arg(sql, insert.errorText()));
            ++piece;
            point = 0;
            startsPiece = true;
        }
    }
    if (reader.cancelled()) {
        result.status = ImportResult::Cancelled;
        return result;
    }
    if (transaction.commit() != 0) return failure(QStringLiteral("COMMIT\n%1").arg(db.m_errorText));
    result.status = ImportResult::Imported;
    return result;
}

ImportResult ImportRivers(CSqliteDB& db, QByteArrayView bytes, std::int64_t projectionId, int factor,
                          platform::Progress& progress) {
    const QString sql = QStringLiteral(
        "INSERT INTO rivers (projection_id,interval_id,river_id,easting,northing) VALUES (?,?,?,?,?)");
    Transaction transaction(db);
    if (!transaction.ok()) return failure(QStringLiteral("BEGIN\n%1").arg(transaction.errorText()));
    Statement insert(db, sql);
    if (!insert.ok()) return failure(QStringLiteral("%1\n%2").arg(sql, insert.errorText()));

    // Blanks, digits, signs and line ends are the same bytes in UTF-8 and Windows-1250, so the lines are
    // read on the bytes; only a line shown in a message is decoded, as the whole file would be.
    if (bytes.startsWith("\xEF\xBB\xBF")) bytes = bytes.sliced(3);
    const auto lineText = [bytes](const char* begin, const char* end) {
        const QByteArrayView line(begin, end - begin);
        return platform::isValidUtf8(bytes) ? QString::fromUtf8(line) : platform::fromWindows1250(line);
    };
    ImportResult result;
    const char* at = bytes.data();
    const char* const end = at + bytes.size();
    int lineNumber = 0;
    while (at < end) {
        const char* lineEnd = at;
        while (lineEnd < end && *lineEnd != '\r' && *lineEnd != '\n')
            ++lineEnd;
        const char* const line = at;
        at = lineEnd;
        if (at < end) at += *at == '\r' && at + 1 < end && at[1] == '\n' ? 2 : 1;
        ++lineNumber;
        if (!progress.step()) {
            result.status = ImportResult::Cancelled;
            return result;
        }
        if (line == lineEnd) continue;
        // The pieces between blanks (spaces or tabs), empty pieces dropped; all are counted.
        const char* pieceBegin[4];
        const char* pieceEnd[4];
        int pieces = 0;
        for (const char* p = line; p < lineEnd;) {
            while (p < lineEnd && (*p == ' ' || *p == '\t'))
                ++p;
            const char* const start = p;
            while (p < lineEnd && *p != ' ' && *p != '\t')
                ++p;
            if (p == start) continue;
            if (pieces < 4) {
                pieceBegin[pieces] = start;
                pieceEnd[pieces] = p;
            }
            ++pieces;
        }
        if (pieces != 4)
            return failure(QStringLiteral("%1\nNumber of columns %2 instead of 4.")
                               .arg(lineText(line, lineEnd), QString::number(pieces)));
        const std::int64_t river = integerPrefix(pieceBegin[0], pieceEnd[0]);
        const std::int64_t serial = integerPrefix(pieceBegin[1], pieceEnd[1]);
        const std::optional<std::int64_t> easting =
            storedUnits(double(integerPrefix(pieceBegin[2], pieceEnd[2])), factor);
        const std::optional<std::int64_t> northing =
            storedUnits(double(integerPrefix(pieceBegin[3], pieceEnd[3])), factor);
        if (!easting || !northing) return failure(rangeMessage(lineNumber, lineText(line, lineEnd)));
        insert.bind(1, projectionId).bind(2, river).bind(3, serial).bind(4, *easting).bind(5, *northing);
        if (!insert.ok() || insert.exec() != 0)
            return failure(QStringLiteral("%1\n%2").arg(sql, insert.errorText()));
        ++result.count;
    }
    if (transaction.commit() != 0) return failure(QStringLiteral("COMMIT\n%1").arg(db.m_errorText));
    result.status = ImportResult::Imported;
    return result;
}

} // namespace reference
