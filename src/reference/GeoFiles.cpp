/*
 * Turns DXF-style group-code and value lines, and four-column text, into point-list rows on a
 * device or rows of the borders and rivers tables. The list writers and the border import pull
 * their pairs from a PairReader, which also steps the progress and remembers a Cancel. The writers
 * read numbers leniently, a bad one becoming 0, while the imports read strictly and stop at the
 * first bad field. ImportBorder inserts as it reads, inside an open transaction; ImportRivers
 * reads the whole file and settles the question of stored points before it opens one. Both commit
 * as their last step, so an earlier return leaves nothing committed.
 */
#include "reference/GeoFiles.h"

#include "db/SqliteApi.h"
#include "db/Statement.h"
#include "platform/FileRows.h"
#include "platform/Progress.h"
#include "platform/StrictNumbers.h"
#include "platform/TextCodec.h"

#include <QIODevice>
#include <QRegularExpression>

#include <charconv>
#include <cmath>
#include <limits>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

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
    // A value such as -0.7 truncates to negative zero, which would be written as "-0"; comparing
    // with 0 catches both zeros and returns the positive one.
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
    // Both arguments are kept as references, so the lines and the progress must outlive the
    // reader.
    PairReader(const QStringList& lines, platform::Progress& progress)
        : m_lines(lines), m_progress(progress) {}

    // The next pair; false at the end or after Cancel.
    bool next(int& code, QString& value) {
        while (m_at < m_lines.size()) {
            // The step comes before the read, so after a Cancel no further pair is handed out. A
            // blank line skipped below costs a step too.
            if (!m_progress.step()) {
                m_cancelled = true;
                return false;
            }
            const QString& line = m_lines[m_at++];
            // Blank lines are passed over only where a group code is expected; a blank line after
            // a code is that code's value. Skipping one there would shift every later pair by a
            // line.
            if (line.isEmpty()) continue;
            m_codeLine = m_at;
            code = GroupCode(line);
            // A code on the very last line gets an empty value instead of a read past the end.
            value = m_at < m_lines.size() ? m_lines[m_at++] : QString();
            return true;
        }
        return false;
    }
    bool cancelled() const { return m_cancelled; }
    // The 1-based number of the last value line read.
    int lineNumber() const { return int(m_at); }
    // The 1-based number and the text of the last group-code line read.
    int codeLineNumber() const { return int(m_codeLine); }
    // Valid only after next() has returned true once; until then m_codeLine is 0 and the index
    // would be -1.
    const QString& codeText() const { return m_lines[m_codeLine - 1]; }

private:
    const QStringList& m_lines;
    platform::Progress& m_progress;
    qsizetype m_at = 0;
    qsizetype m_codeLine = 0;
    bool m_cancelled = false;
};

void write(QIODevice& out, const QString& text) {
    out.write(platform::toWindows1250(text));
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
    // Below this limit one more digit cannot overflow: the largest value let through is
    // 922337203685477570, and ten times that plus 9 is still under the 64-bit maximum.
    constexpr std::int64_t limit = std::numeric_limits<std::int64_t>::max() / 10 - 9;
    while (at < end && *at >= Char('0') && *at <= Char('9')) {
        if (value < limit) value = value * 10 + (*at - Char('0'));
        ++at;
    }
    // The value is built as a non-negative number, so negating it cannot overflow. A sign with no
    // digits after it gives 0.
    return negative ? -value : value;
}

ImportResult failure(const QString& message) {
    ImportResult result;
    result.status = ImportResult::Failed;
    result.message = message;
    return result;
}

} // namespace

// Text that does not start with a number gives 0, which is also the code that starts an entity.
// The list writers accept that; ImportBorder reads the code line again strictly.
int GroupCode(QStringView line) {
    return int(IntegerPrefix(line));
}

double NumberPrefix(QStringView text) {
    const qsizetype start = skipBlanks(text);
    QByteArray bytes = text.mid(start).toLatin1();
    const char* begin = bytes.constData();
    const char* end = begin + bytes.size();
    // std::from_chars takes a leading minus but not a plus, so the plus is stepped over here. It
    // skips no blanks either, hence skipBlanks above.
    if (begin != end && *begin == '+') ++begin;
    double value = 0;
    const auto [ptr, ec] = std::from_chars(begin, end, value, std::chars_format::general);
    (void)ptr;
    // Text after the number is ignored, so "12.5abc" gives 12.5. No number at all, or one out of
    // range for a double, gives 0.
    return ec == std::errc() ? value : 0.0;
}

std::int64_t IntegerPrefix(QStringView text) {
    return integerPrefix(text.utf16(), text.utf16() + text.size());
}

// Each row is written in two halves, the index and easting at code 10 and the northing with the
// line end at code 20, so a vertex must give its codes in that order. The index moves on only at
// code 20, which keeps both halves on the same vertex. After a Cancel the rows already written
// stay in out.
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
            // Remembered so that codes 10 and 20 can tell the polyline's own point from those of
            // its vertices.
            entity = value;
            if (value == QLatin1String("SEQEND")) {
                // Before any vertex of the file there is nothing to close with.
                if (haveFirst) {
                    // The index already stands one past the last vertex, so a polyline of three
                    // vertices gets rows 1 to 3 and a closing row 4 that repeats the first vertex.
                    // The closing row is counted as well.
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

// Relies on the order of codes within an entity: 100 opens a polyline and takes the next number,
// 90 may withdraw it, and only then do 10 and 20 write its vertices. As in the coastline list, a
// row is begun at code 10 and ended at code 20.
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
                // Gives back the number taken at code 100. Polylines of 150, 40 and 200 vertices
                // are therefore numbered 1 and 2, with the second left out; exactly 100 vertices
                // is enough to be kept.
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
            // The next entity may carry codes 10 and 20 of its own; without this reset they would
            // be listed as vertices of the polyline just ended.
            inPolyline = false;
            break;
        default:
            break;
        }
    }
    result.cancelled = reader.cancelled();
    return result;
}

// A point is inserted when its code 20 arrives, with the easting held since code 10. A code 0
// closes the piece by inserting its first point again under the next ident and then starts a new
// piece. Three points thus become idents 1 to 3 plus a closing 4, and the next piece starts again
// at 1.
ImportResult ImportBorder(CSqliteDB& db, const QStringList& lines, std::int64_t projectionId, int factor,
                          platform::Progress& progress, const QString& fileName) {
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
    // Captures piece and point by reference and binds them as they are at the call, so point must
    // be raised before each call. Piece is stored as interval_id and point as ident.
    const auto insertPoint = [&](std::int64_t e, std::int64_t n) {
        insert.bindAll({projectionId, piece, point, e, n});
        return insert.ok() && insert.exec() == 0;
    };
    int code = 0;
    QString value;
    while (reader.next(code, value)) {
        // The code from next() is lenient: a line of plain words would come out as 0 and close the
        // piece. Reading the text again strictly refuses the file instead.
        const platform::Result<std::int64_t> strictCode = platform::readInteger(reader.codeText());
        if (!strictCode)
            return failure(platform::fileLineMessage(fileName, reader.codeLineNumber(), reader.codeText(),
                                                     strictCode.message()));
        // A code too large for int becomes -1, which matches no branch. A plain cast would wrap:
        // 4294967306 would turn into 10 and be taken for an easting.
        code = *strictCode == std::int64_t(int(*strictCode)) ? int(*strictCode) : -1;
        if (code == 10 || code == 20) {
            const platform::Result<std::int32_t> units = platform::readScaledValue(value, factor);
            if (!units) {
                // The value is a proper number, so what failed is its size once scaled; anything
                // else gets the reader's own message with the line.
                if (platform::isDecimalNumber(value.trimmed()))
                    return failure(rangeMessage(reader.lineNumber(), value));
                return failure(
                    platform::fileLineMessage(fileName, reader.lineNumber(), value, units.message()));
            }
            if (code == 10) {
                easting = *units;
                if (startsPiece) firstEasting = easting;
                continue;
            }
            if (startsPiece) firstNorthing = *units;
            ++point;
            if (!insertPoint(easting, *units))
                return failure(QStringLiteral("%1\n%2").arg(sql, insert.errorText()));
            ++result.count;
            startsPiece = false;
            haveFirst = true;
        } else if (code == 0) {
            // Before any point of the file there is no piece to close.
            if (!haveFirst) continue;
            ++point;
            if (!insertPoint(firstEasting, firstNorthing))
                return failure(QStringLiteral("%1\n%2").arg(sql, insert.errorText()));
            ++result.count;
            ++piece;
            point = 0;
            startsPiece = true;
        }
    }
    // next() returns false both at the end of the lines and after a Cancel, so this check must
    // come before the commit or a cancelled import would be stored in part.
    if (reader.cancelled()) {
        result.status = ImportResult::Cancelled;
        return result;
    }
    if (transaction.commit() != 0) return failure(QStringLiteral("COMMIT\n%1").arg(db.m_errorText));
    result.status = ImportResult::Imported;
    return result;
}

namespace {

// One line of a river file. The river number is stored in the column interval_id and the point
// number, serial, in river_id, so the column names do not match the fields one to one.
struct RiverPoint {
    std::int64_t river = 0;
    std::int64_t serial = 0;
    std::int32_t easting = 0;
    std::int32_t northing = 0;
};

// The river points of a file's bytes, read strictly; a failure or Cancel is said in result.
std::vector<RiverPoint> readRiverPoints(QByteArrayView bytes, int factor, const QString& fileName,
                                        platform::Progress& progress, ImportResult& result) {
    // Blanks, digits, signs and line ends are the same bytes in UTF-8 and Windows-1250, so the lines are
    // read on the bytes; only a line shown in a message is decoded, as the whole file would be.
    if (bytes.startsWith("\xEF\xBB\xBF")) bytes = bytes.sliced(3);
    // The encoding is judged on the whole file, not on the one line, and is checked anew at each
    // call; calls are made only for a message or a possible header.
    const auto textOf = [bytes](const char* begin, const char* end) {
        const QByteArrayView line(begin, end - begin);
        return platform::isValidUtf8(bytes) ? QString::fromUtf8(line) : platform::fromWindows1250(line);
    };
    std::vector<RiverPoint> points;
    const auto refuse = [&](const QString& message) {
        result.status = ImportResult::Failed;
        result.message = message;
        points.clear();
        return points;
    };
    const char* at = bytes.data();
    const char* const end = at + bytes.size();
    int lineNumber = 0;
    bool first = true;
    while (at < end) {
        const char* lineEnd = at;
        while (lineEnd < end && *lineEnd != '\r' && *lineEnd != '\n')
            ++lineEnd;
        const char* const line = at;
        at = lineEnd;
        // CR LF counts as one line end and is stepped over as two bytes; a lone CR or LF is one.
        // The number below also counts empty lines, so messages name the line as an editor shows
        // it.
        if (at < end) at += *at == '\r' && at + 1 < end && at[1] == '\n' ? 2 : 1;
        ++lineNumber;
        if (!progress.step()) {
            result.status = ImportResult::Cancelled;
            points.clear();
            return points;
        }
        // Only a line with no bytes at all is skipped. One holding just blanks goes on, yields no
        // pieces and is refused with 0 columns.
        if (line == lineEnd) continue;
        // The pieces between blanks (spaces or tabs), empty pieces dropped; all are counted.
        std::string_view pieces[4];
        int count = 0;
        for (const char* p = line; p < lineEnd;) {
            while (p < lineEnd && (*p == ' ' || *p == '\t'))
                ++p;
            const char* const start = p;
            while (p < lineEnd && *p != ' ' && *p != '\t')
                ++p;
            if (p == start) continue;
            // Pieces beyond the fourth are counted but not kept, so the array is not overrun and
            // the message can give the true number of columns.
            if (count < 4) pieces[count] = std::string_view(start, std::size_t(p - start));
            ++count;
        }
        if (count != 4)
            return refuse(QStringLiteral("%1\nNumber of columns %2 instead of 4.")
                              .arg(textOf(line, lineEnd), QString::number(count)));
        // Only the first line that is not empty can be a header, and it must have four columns as
        // well. If its third piece is a number it is data at once; if it is not judged a header,
        // it is read like any other line.
        if (first) {
            first = false;
            if (!platform::isDecimalNumber(pieces[2])) {
                const QStringList fields =
                    textOf(line, lineEnd)
                        .split(QRegularExpression(QStringLiteral("[ \t]+")), Qt::SkipEmptyParts);
                if (platform::isHeaderLine(fields, {2, 3})) {
                    result.header = textOf(line, lineEnd);
                    continue;
                }
            }
        }
        const auto notANumber = [&](std::string_view field) {
            return refuse(platform::fileLineMessage(
                fileName, lineNumber, textOf(line, lineEnd),
                platform::notANumberMessage(textOf(field.data(), field.data() + field.size()))));
        };
        RiverPoint point;
        for (int f = 0; f < 2; ++f) {
            const platform::Result<std::int64_t> number = platform::readInteger(pieces[f]);
            if (!number) {
                // Text that is no number at all gets the not-a-number message; a number that
                // cannot be taken as an integer here gets the reader's own.
                if (!platform::isDecimalNumber(pieces[f])) return notANumber(pieces[f]);
                return refuse(
                    platform::fileLineMessage(fileName, lineNumber, textOf(line, lineEnd), number.message()));
            }
            (f == 0 ? point.river : point.serial) = *number;
        }
        for (int f = 2; f < 4; ++f) {
            const platform::Result<std::int32_t> units = platform::readScaledValue(pieces[f], factor);
            if (!units) {
                if (!platform::isDecimalNumber(pieces[f])) return notANumber(pieces[f]);
                return refuse(rangeMessage(lineNumber, textOf(line, lineEnd)));
            }
            (f == 2 ? point.easting : point.northing) = *units;
        }
        points.push_back(point);
    }
    return points;
}

} // namespace

// Runs in three stages: read all points, look for ones already stored and ask about them, then
// write in one transaction. The question is asked before BEGIN, so no transaction stays open while
// a person decides.
ImportResult ImportRivers(CSqliteDB& db, QByteArrayView bytes, std::int64_t projectionId, int factor,
                          platform::Progress& progress, const QString& fileName,
                          const RiverReplaceQuestion& mayReplace) {
    ImportResult result;
    // The whole file is read before anything is written: a line that cannot be read leaves the table as
    // it was.
    const std::vector<RiverPoint> points = readRiverPoints(bytes, factor, fileName, progress, result);
    // The status starts as Failed and is still Failed after a good read, so it cannot tell failure
    // by itself; a message that is not empty does.
    if (result.status == ImportResult::Cancelled || !result.message.isEmpty()) return result;

    // Points of the file that are stored already are not added a second time.
    bool replace = false;
    {
        const QString sql = QStringLiteral("SELECT interval_id, river_id FROM rivers WHERE projection_id=?");
        Statement stored(db, sql);
        stored.bindAll({projectionId});
        std::set<std::pair<std::int64_t, std::int64_t>> keys;
        // -1 is neither SQLITE_ROW nor SQLITE_DONE, so a statement that could not be prepared or
        // bound skips the loop and ends in the failure below.
        int rc = stored.ok() ? stored.step() : -1;
        for (; rc == db::SQLITE_ROW; rc = stored.step())
            keys.emplace(stored.columnInt64(0), stored.columnInt64(1));
        if (rc != db::SQLITE_DONE) return failure(QStringLiteral("%1\n%2").arg(sql, stored.errorText()));
        if (!keys.empty()) {
            int count = 0;
            // Counts points of the file, not stored rows: a key that the file repeats is counted
            // each time, in line with the total passed beside it.
            for (const RiverPoint& p : points)
                count += keys.count({p.river, p.serial}) ? 1 : 0;
            if (count > 0) {
                // An empty mayReplace counts as a refusal, so a caller that passes none never
                // overwrites stored points.
                if (!mayReplace || !mayReplace(count, int(points.size()))) {
                    result.status = ImportResult::Cancelled;
                    return result;
                }
                replace = true;
            }
        }
    }

    const QString sql = QStringLiteral(
        "INSERT INTO rivers (projection_id,interval_id,river_id,easting,northing) VALUES (?,?,?,?,?)");
    const QString deleteSql =
        QStringLiteral("DELETE FROM rivers WHERE projection_id=? AND interval_id=? AND river_id=?");
    Transaction transaction(db);
    if (!transaction.ok()) return failure(QStringLiteral("BEGIN\n%1").arg(transaction.errorText()));
    Statement insert(db, sql);
    if (!insert.ok()) return failure(QStringLiteral("%1\n%2").arg(sql, insert.errorText()));
    Statement remove(db, deleteSql);
    if (!remove.ok()) return failure(QStringLiteral("%1\n%2").arg(deleteSql, remove.errorText()));
    for (const RiverPoint& p : points) {
        // Deletes by the same three columns the insert fills, just before each insert. When
        // replacing, a key that occurs twice in the file therefore ends with the values of its
        // later line.
        if (replace) {
            remove.bind(1, projectionId).bind(2, p.river).bind(3, p.serial);
            if (!remove.ok() || remove.exec() != 0)
                return failure(QStringLiteral("%1\n%2").arg(deleteSql, remove.errorText()));
        }
        insert.bind(1, projectionId)
            .bind(2, p.river)
            .bind(3, p.serial)
            .bind(4, std::int64_t(p.easting))
            .bind(5, std::int64_t(p.northing));
        if (!insert.ok() || insert.exec() != 0)
            return failure(QStringLiteral("%1\n%2").arg(sql, insert.errorText()));
        ++result.count;
    }
    if (transaction.commit() != 0) return failure(QStringLiteral("COMMIT\n%1").arg(db.m_errorText));
    result.status = ImportResult::Imported;
    return result;
}

} // namespace reference
