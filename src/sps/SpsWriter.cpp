/*
 * Turns the stored rows of one line or swath into fixed-width SPS text and can test whether its
 * values fit the old layout. A writer sends the H section through Output, then steps its query:
 * RowReader supplies the cells, the scaled helpers format numbers and RecordBuilder lays out the
 * columns. Version 1 selects the old widths, any other value the revised ones; both give 80-byte
 * records. The path overloads run the same writers inside writeFile, which discards the new file
 * on failure. Output needs a final flush, since destroying it writes nothing.
 */
#include "sps/SpsWriter.h"

#include "platform/TextCodec.h"
#include "platform/WholeFile.h"

#include "db/SpsOwner.h"
#include "db/SqliteApi.h"
#include "db/SqliteDB.h"
#include "db/Statement.h"
#include "geo/Convert.h"

#include <QIODevice>
#include <QStringDecoder>
#include <QStringList>

#include <array>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace sps {

namespace {

using db::SQLITE_FLOAT;
using db::SQLITE_INTEGER;
using db::SQLITE_NULL;
using db::SQLITE_ROW;

// A threshold, not a cap: a block goes out once the buffer holds at least 65536 bytes. At 82 bytes
// a record (80 plus CR LF) that is about 800 records.
constexpr qsizetype kFlushSize = 64 * 1024;

// Windows-1250 is a single-byte code page, so padded and RecordBuilder::put can take byte sizes as
// column counts.
std::string codePage(QStringView text) {
    std::string out;
    out.reserve(std::size_t(text.size()));
    platform::appendWindows1250(out, reinterpret_cast<const char16_t*>(text.utf16()), text.size());
    return out;
}

// A bound id: the 64-bit rowid when the text is one, otherwise the text itself.
db::SqlValue idValue(const QString& text) {
    // SQLite keeps integers and text as distinct storage classes, and unless column affinity
    // converts one of them they do not compare equal. So "42" is bound as the integer 42, while
    // "A42" stays text.
    bool ok = false;
    const qlonglong v = text.toLongLong(&ok);
    if (ok) return std::int64_t(v);
    return text;
}

QString failedQuery(const Statement& s) {
    return QStringLiteral("%1\n%2").arg(s.sql(), s.errorText());
}

// The cells of the current row of a statement, as the code page's text or as numbers.
class RowReader {
public:
    // Keeps a reference, so the statement must outlive the reader; after each step the same reader
    // sees the new row.
    explicit RowReader(const Statement& s) : m_statement(s) {}

    int type(int column) const { return m_statement.columnType(column); }
    std::int64_t int64(int column) const { return m_statement.columnInt64(column); }
    double real(int column) const { return m_statement.columnDouble(column); }

    // The cell as text in the code page; valid until the next call.
    std::string_view text(int column) {
        m_buffer.clear();
        const int t = type(column);
        if (t == SQLITE_NULL) return {};
        if (t == SQLITE_INTEGER) {
            // The longest 64-bit value is a sign and 19 digits, so 24 characters always suffice
            // and the result of to_chars needs no error test.
            char digits[24];
            const auto r = std::to_chars(digits, digits + sizeof digits, int64(column));
            m_buffer.assign(digits, r.ptr);
            return m_buffer;
        }
        const QStringView text = m_statement.columnTextView(column);
        if (!text.isEmpty()) platform::appendWindows1250(m_buffer, text.utf16(), text.size());
        return m_buffer;
    }

private:
    const Statement& m_statement;
    std::string m_buffer;
};

// One record being formatted; the first value wider than its field is kept for the refusal.
class RecordBuilder {
public:
    // The letter takes column 1, which leaves 79 columns for the fields in both layouts.
    explicit RecordBuilder(char letter) { m_record.assign(1, letter); }

    // Appends one field of exactly width bytes, with the blanks after the value when left is set
    // and before it otherwise: "101.00" right-aligned in 8 columns becomes two blanks and the
    // value. A value that is too wide appends nothing, so the record is then short and refused()
    // has to be asked before record() is used.
    void put(std::string_view value, int width, bool left, const char* field) {
        if (int(value.size()) > width) {
            // Later misfits of the same record leave the first one in place. The value is copied
            // because its view points into a buffer that the next cell overwrites; the field name
            // is kept as a bare pointer, which suits the string literals passed here.
            if (!m_refusedField) {
                m_refusedField = field;
                m_refusedValue.assign(value);
                m_refusedWidth = width;
            }
            return;
        }
        if (left) m_record.append(value);
        m_record.append(std::size_t(width) - value.size(), ' ');
        if (!left) m_record.append(value);
    }
    void blanks(int width) { m_record.append(std::size_t(width), ' '); }

    const std::string& record() const { return m_record; }
    bool refused() const { return m_refusedField != nullptr; }
    // Valid only after refused() gave true, since the field pointer is null until then.
    QString refusal(const QString& name) const {
        return QStringLiteral("%1=%2 > %3\n%4 is not written!")
            .arg(QLatin1String(m_refusedField), QString::fromLatin1(m_refusedValue.c_str()))
            .arg(m_refusedWidth)
            .arg(name);
    }

private:
    std::string m_record;
    const char* m_refusedField = nullptr;
    std::string m_refusedValue;
    int m_refusedWidth = 0;
};

// A stored integer divided by scale (10 or 100), printed with decimals (1 or 2) as printf prints the exact
// quotient, halves away from zero.
std::string_view scaledInteger(char* buffer, std::int64_t value, int scale, int decimals) {
    // The power of ten that splits the magnitude into whole part and fraction: 100 for two
    // decimals, 10 for one.
    const int unit = decimals == 2 ? 100 : 10;
    const bool negative = value < 0;
    // Negating in unsigned arithmetic also works for the smallest 64-bit value, where a signed
    // negation would overflow.
    unsigned long long magnitude =
        negative ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
    // Rounding is needed only when the scale has more digits than are printed. Half the divisor is
    // added first: 12345 with scale 100 and one decimal gives (12345 + 5) / 10 = 1235, printed as
    // 123.5. The sign is set aside, so -12345 gives -123.5.
    if (scale > unit)
        magnitude = (magnitude + (unsigned long long)(scale / unit / 2)) / (unsigned long long)(scale / unit);
    char* p = buffer;
    // The sign comes from the stored value, not from the rounded magnitude: -4 with scale 100 and
    // one decimal prints as -0.0, as printf does.
    if (negative) *p++ = '-';
    p = std::to_chars(p, p + 24, magnitude / unit).ptr;
    *p++ = '.';
    const unsigned long long fraction = magnitude % unit;
    // The tens digit is written even when it is zero: 10005 with scale 100 and two decimals splits
    // into 100 and 5 and prints as 100.05.
    if (decimals == 2) *p++ = char('0' + fraction / 10);
    *p++ = char('0' + fraction % 10);
    return {buffer, std::size_t(p - buffer)};
}

std::string_view scaledDouble(char* buffer, double value, int decimals) {
    // The buffer must hold 64 bytes, as the number arrays of the record writers do. A negative
    // result, an snprintf error, gives an empty view.
    const int n = std::snprintf(buffer, 64, "%.*f", decimals, value);
    return {buffer, std::size_t(n > 0 ? n : 0)};
}

// A text that does not begin with a number counts as 0.
double leadingDouble(std::string_view text) {
    // strtod needs a terminated string, which a view does not promise, hence the copy. It stops at
    // the first character that cannot belong to the number, so "12a" gives 12.
    const std::string s(text);
    return std::strtod(s.c_str(), nullptr);
}

// A text that is a whole number and nothing else, as a stored integer would read.
bool wholeNumber(std::string_view text, std::int64_t& value) {
    if (text.empty()) return false;
    // Both tests are needed: from_chars takes 12 out of "12.5" without an error, and only the end
    // pointer shows that something is left over. A number beyond 64 bits fails by its error code,
    // and scaledCell then reads it as a double.
    const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
    return r.ec == std::errc() && r.ptr == text.data() + text.size();
}

// A numeric cell divided by scale and printed with decimals.
std::string_view scaledCell(RowReader& row, int column, int scale, int decimals, char* buffer) {
    // The cell type picks the arithmetic: integers are scaled by exact integer steps, reals by a
    // division that printf rounds.
    const int t = row.type(column);
    if (t == SQLITE_INTEGER) return scaledInteger(buffer, row.int64(column), scale, decimals);
    if (t == SQLITE_FLOAT) return scaledDouble(buffer, row.real(column) / scale, decimals);
    // NULL prints as zero, 0.00 with two decimals, so a caller that wants blanks has to test for
    // it first, as the water depth does.
    if (t == SQLITE_NULL) return scaledInteger(buffer, 0, scale, decimals);
    // A whole number that came as text (a networked result keeps only text) is scaled exactly too.
    const std::string_view text = row.text(column);
    if (std::int64_t whole = 0; wholeNumber(text, whole))
        return scaledInteger(buffer, whole, scale, decimals);
    return scaledDouble(buffer, leadingDouble(text) / scale, decimals);
}

// Gives the stored number unscaled, for coordinates about to be converted; the caller divides by
// 100. NULL counts as 0.
double cellValue(RowReader& row, int column) {
    const int t = row.type(column);
    if (t == SQLITE_INTEGER) return double(row.int64(column));
    if (t == SQLITE_FLOAT) return row.real(column);
    if (t == SQLITE_NULL) return 0.0;
    return leadingDouble(row.text(column));
}

// Strips spaces and the characters from tab to carriage return at both ends. The result is a view
// into the same bytes and lives no longer than they do.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || (text.front() >= '\t' && text.front() <= '\r')))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || (text.back() >= '\t' && text.back() <= '\r')))
        text.remove_suffix(1);
    return text;
}

// Buffered output: whole blocks go to the device.
class Output {
public:
    // The extra 256 bytes leave room for the line that crosses the threshold.
    explicit Output(QIODevice& device) : m_device(device) { m_buffer.reserve(kFlushSize + 256); }
    void line(std::string_view text) {
        m_buffer.append(text.data(), qsizetype(text.size()));
        m_buffer.append("\r\n", 2);
        if (m_buffer.size() >= kFlushSize) flush();
    }
    bool flush() {
        // A short write counts as a failure just as an error return does. The flag is never reset,
        // so a block that failed inside line() still shows in the result of the final flush, even
        // when nothing is left to write.
        if (!m_buffer.isEmpty() && m_device.write(m_buffer) != m_buffer.size()) m_failed = true;
        m_buffer.clear();
        return !m_failed;
    }
    bool failed() const { return m_failed; }

private:
    QIODevice& m_device;
    QByteArray m_buffer;
    bool m_failed = false;
};

// Longer text is returned uncut, so a long creator text can make the note line exceed 80 bytes.
std::string padded(std::string text, std::size_t width) {
    if (text.size() < width) text.append(width - text.size(), ' ');
    return text;
}

// The ruler row gives the last digit of each column number from column 4 on, so the headings have
// to change along with the old widths in writePointRecords.
constexpr const char* kPointBlockOld[] = {
    "H26 Line Name    Point   Index  Depth     Water Depth  Northing  Elevation      ",
    "H26 |            |       |Code  |   Datum |   Easting  |         |     Day      ",
    "H26 |            |       || Static  |   Uphole|        |         |     |  Time  ",
    "H26      1       | 2     || |3  |   |  4| |   |  5     |   6     |   7 |  |    8",
    "H2645678901234567890123456789012345678901234567890123456789012345678901234567890",
    "H26              ________ __    ____    __    _________          ______   ______",
};
constexpr const char* kPointBlockRev21[] = {
    "H26 Line Name        | Index  Depth     Water Depth  Northing  Elevation       |",
    "H26 |      Point     | |Code  |   Datum |     Easting  |         |     Day     |",
    "H26 |      |         | || Static  |   Uphole  |        |         |     |  Time |",
    "H26_|    1 |       2 | || |  3|   |   |4|     |  5     |   6     |   7 |  |    8",
    "H26 5678901234567890123456789012345678901234567890123456789012345678901234567890",
    "H26        __________  _  ____    ____  ______         __________      ___      ",
};
constexpr const char* kRelationBlockOld[] = {
    "H26 Tape   Inc               Point No  From Channel            From Receiver    ",
    "H26 |      |Code             |        |   To Channel           |      ToReceiver",
    "H26 |  FFID||Source line     |        |   |   Channel Inc      |       |   RxInd",
    "H26 |  |   |||               |       Index|   |Receiver Line   |       |       |",
    "H26_|  | 1 |||     2         3       ||4  |   || 5         6   |     7 |       8",
    "H2645678901234567890123456789012345678901234567890123456789012345678901234567890",
    "H26    ____ _                ________ ____    _                ________        _",
};
// Against the old relation columns the record number widens from 4 to 8, each channel from 4 to 5
// and each point number from 8 to 10; the two line names pay for these 12 columns by narrowing
// from 16 to 10.
constexpr const char* kRelationBlockRev21[] = {
    "H26 Tape       Inc         Point No   From Channel         From Receiver        ",
    "H26 |          |Code       |          |    To Channel      |         To Receiver",
    "H26 |  FFID    ||          |          |    |    Channel Inc|         |     RxInd",
    "H26 |  |       ||Shot Line |         Index |    |Receiver Line       |         |",
    "H26_|  | 1     ||| 2       | 3       ||4   |    |5         6         7         8",
    "H2645678901234567890123456789012345678901234567890123456789012345678901234567890",
    "H26    ________ _          __________ _____     _          __________          _",
};

// A result of 1 means that the lines were handed to Output, not that the device took them; the
// caller still has to flush and check.
int writeHeaders(Output& out, int version, const SpsWriteOptions& options, const QString& aprojectId,
                 const QString& id, char letter, CSqliteDB& db, QString& message) {
    const QString note = QStringLiteral("H26 Created from database by %1 at %2")
                             .arg(options.creatorText, FormatSpsTimeStamp(options.unixTime));
    out.line(padded(codePage(note), 80));
    // The version text starts in column 33, after the label padded to 32.
    out.line(padded(padded("H00 SPS format version number", 32) + (version == 1 ? "SPS001" : "SPS2.1"), 80));

    // OwnLinesOnly supplies condition text that is spliced into the WHERE clause, while the two
    // ids are bound as parameters.
    Statement s(db, QStringLiteral("SELECT line FROM headers WHERE aproject_id = ? AND id=?%1 ORDER BY rowid")
                        .arg(db::spsOwner::OwnLinesOnly(db)));
    s.bindAll({idValue(aprojectId), idValue(id)});
    if (!s.ok()) {
        message = failedQuery(s);
        return 0;
    }
    int rc;
    while ((rc = s.step()) == SQLITE_ROW) {
        QString line = s.columnText(0);
        // The new file has its own version line, so a stored H00 line is carried over as H26
        // instead of giving a second H00. Renaming comes before the drop test: "H00 Tape" becomes
        // "H26 Tape" and is then left out.
        if (line.startsWith(QLatin1String("H00"))) line.replace(QLatin1String("H00"), QLatin1String("H26"));
        if (line.startsWith(QLatin1String("H18"))) line.replace(QLatin1String("H18"), QLatin1String("H26"));
        if (IsDroppedSpsHeader(line)) continue;
        out.line(codePage(line));
    }
    // Any end of the loop other than SQLITE_DONE is an error; without this test a read that broke
    // off would pass for the end of the headers.
    if (rc != db::SQLITE_DONE) {
        message = failedQuery(s);
        return 0;
    }
    const bool point = letter == 'R' || letter == 'S';
    if (point) {
        for (const char* l : version == 1 ? kPointBlockOld : kPointBlockRev21)
            out.line(l);
    } else {
        for (const char* l : version == 1 ? kRelationBlockOld : kRelationBlockRev21)
            out.line(l);
    }
    return 1;
}

// Formats the point records of the query into out; 1 with at least one record.
int writePointRecords(Output& out, Statement& s, const QString& name, int version, char letter,
                      const SpsWriteOptions& options, QString& message) {
    const bool old = version == 1;
    // With equal zones the coordinates skip the converter and keep the exact integer scaling
    // below.
    const bool convert =
        options.sourceZone >= 0 && options.outputZone >= 0 && options.sourceZone != options.outputZone;
    CConvert converter;
    if (convert) converter.SelectZones(options.sourceZone, options.outputZone);
    RowReader row(s);
    // Shared by all scaled fields; each put copies the text into the record before the next call
    // overwrites it.
    char number[64];
    int records = 0;
    int rc;
    while ((rc = s.step()) == SQLITE_ROW) {
        // The order of the put calls is the column layout. The old widths
        // 16+8+1+2+4+4+4+2+4+9+10+6+3+6 add up to 79. The revised layout reaches the same sum
        // because its 10+10, two blanks and 6 for the water depth equal the old 16+8+4.
        RecordBuilder r(letter);
        // Line names and point numbers are stored in hundredths: 10100 prints as 101.00.
        r.put(scaledCell(row, 0, 100, 2, number), old ? 16 : 10, old, "Line name");
        r.put(scaledCell(row, 1, 100, 2, number), old ? 8 : 10, false, "Point number");
        if (!old) r.blanks(2);
        r.put(row.text(2), 1, false, "Point index");
        r.put(row.text(3), 2, !old, "Point code");
        std::string_view v = row.text(4);
        // A correction whose text is exactly "0" is left blank, as NULL is; the uphole time below
        // follows the same rule.
        r.put(v == "0" ? std::string_view() : v, 4, false, "Static correction");
        r.put(scaledCell(row, 5, 10, 1, number), 4, false, "Point depth");
        r.put(row.text(6), 4, false, "Seismic datum");
        v = row.text(7);
        r.put(v == "0" ? std::string_view() : v, 2, false, "Uphole time");
        // A water depth that is NULL or empty stays blank, where scaledCell would print 0.0.
        const int waterType = row.type(8);
        if (waterType == SQLITE_NULL || (waterType == db::SQLITE_TEXT && row.text(8).empty()))
            r.blanks(old ? 4 : 6);
        else
            r.put(scaledCell(row, 8, 10, 1, number), old ? 4 : 6, false, "Water depth");
        if (convert) {
            // Conversion works in floating point on whole units, so the stored hundredths are
            // divided before the call and the results are printed with scale 1.
            double x = cellValue(row, 9) / 100.0;
            double y = cellValue(row, 10) / 100.0;
            converter.ConvertPoint(x, y);
            r.put(scaledDouble(number, x, 1), 9, false, "Map grid easting");
            r.put(scaledDouble(number, y, 1), 10, false, "Map grid northing");
        } else {
            // Hundredths are rounded to one decimal: 65012345 prints as 650123.5, 8 of the 9
            // columns.
            r.put(scaledCell(row, 9, 100, 1, number), 9, false, "Map grid easting");
            r.put(scaledCell(row, 10, 100, 1, number), 10, false, "Map grid northing");
        }
        r.put(scaledCell(row, 11, 10, 1, number), 6, false, "Surface elevation");
        r.put(row.text(12), 3, false, "Day of year");
        r.put(row.text(13), 6, false, "Time hhmmss");
        // One misfit ends the whole file, before its incomplete record reaches the output.
        if (r.refused()) {
            message = r.refusal(name);
            return 0;
        }
        out.line(r.record());
        ++records;
    }
    if (rc != db::SQLITE_DONE) {
        message = failedQuery(s);
        return 0;
    }
    // A file with headers alone counts as a failure, which makes writeFile discard it.
    if (records == 0) {
        message = letter == 'R' ? QStringLiteral("No records in receivers table")
                                : QStringLiteral("No records in sources table");
        return 0;
    }
    return 1;
}

// Cells are read by number in the order of the SELECT list in WriteSpsRelationFile, so that list
// and these calls have to change together.
int writeRelationRecords(Output& out, Statement& s, const QString& name, int version, QString& message) {
    const bool old = version == 1;
    RowReader row(s);
    char number[64];
    int records = 0;
    int rc;
    while ((rc = s.step()) == SQLITE_ROW) {
        RecordBuilder r('X');
        // Blanks around a stored value would count towards its width: " 1234 " has 6 bytes and
        // would be refused in the old 4-column record number, while trimmed it fits.
        r.put(trimmed(row.text(0)), 6, true, "Field tape number");
        r.put(trimmed(row.text(1)), old ? 4 : 8, false, "Field record number");
        r.put(row.text(2), 1, false, "Field record increment");
        r.put(trimmed(row.text(3)), 1, false, "Instrument code");
        r.put(scaledCell(row, 4, 100, 2, number), old ? 16 : 10, old, "Source line name");
        r.put(scaledCell(row, 5, 100, 2, number), old ? 8 : 10, false, "Point number");
        r.put(row.text(6), 1, false, "Point index");
        r.put(trimmed(row.text(7)), old ? 4 : 5, false, "From channel");
        r.put(trimmed(row.text(8)), old ? 4 : 5, false, "To channel");
        r.put(row.text(9), 1, false, "Channel increment");
        r.put(scaledCell(row, 10, 100, 2, number), old ? 16 : 10, old, "Receiver line name");
        r.put(scaledCell(row, 11, 100, 2, number), old ? 8 : 10, false, "From receiver");
        r.put(scaledCell(row, 12, 100, 2, number), old ? 8 : 10, false, "To receiver");
        r.put(row.text(13), 1, false, "Receiver index");
        if (r.refused()) {
            message = r.refusal(name);
            return 0;
        }
        out.line(r.record());
        ++records;
    }
    if (rc != db::SQLITE_DONE) {
        message = failedQuery(s);
        return 0;
    }
    if (records == 0) {
        message = QStringLiteral("No records in relation table!");
        return 0;
    }
    return 1;
}

// Runs write into a new file at path that replaces any old one only when write gave 1.
template <typename Write> int writeFile(const QString& path, QString& message, Write write) {
    platform::WholeFile file(path);
    if (!file.open()) {
        message = QStringLiteral("%1 file open error!\n%2").arg(path, file.reason());
        return 0;
    }
    // The callback sets the message for its own failures; this function words only the opening and
    // the commit, which can still fail after every record was written.
    if (!write(file.device())) {
        file.cancel();
        return 0;
    }
    if (!file.commit()) {
        message = QStringLiteral("%1 file write error!\n%2").arg(path, file.reason());
        return 0;
    }
    return 1;
}

} // namespace

QString FormatSpsTimeStamp(std::int64_t unixTime) {
    // localtime_r fills the caller's own struct, so threads do not share a result. The text has 17
    // characters for a four-digit year.
    const std::time_t t = std::time_t(unixTime);
    std::tm local{};
    localtime_r(&t, &local);
    char text[64];
    const std::size_t n = std::strftime(text, sizeof text, "%Y.%m.%d. %H:%M", &local);
    return QString::fromLatin1(text, qsizetype(n));
}

bool IsDroppedSpsHeader(QStringView line) {
    // A '|' anywhere drops the line, whatever its prefix.
    if (line.contains(QLatin1Char('|'))) return true;
    // These prefixes catch heading rows that hold no '|', such as "H26 Line Name" and the ruler
    // "H2645678". The match is case-sensitive.
    for (const char* prefix : {"H26 T", "H26_T", "H26 L", "H26 5", "H2645"})
        if (line.startsWith(QLatin1String(prefix))) return true;
    return false;
}

int WriteSpsHeaders(QIODevice& out, int version, const SpsWriteOptions& options, const QString& aprojectId,
                    const QString& id, char letter, CSqliteDB& db, QString& message) {
    Output o(out);
    const int ok = writeHeaders(o, version, options, aprojectId, id, letter, db, message);
    // The flush comes first in the condition so that it also runs after a failed query and sends
    // out the lines gathered so far; the query's message then stands, even if the write fails too.
    if (!o.flush() && ok) {
        message = out.errorString();
        return 0;
    }
    return ok;
}

int WriteSpsPointFile(QIODevice& out, const QString& name, int version, CSqliteDB& db,
                      const QString& aprojectId, const QString& id, char letter,
                      const SpsWriteOptions& options, QString& message) {
    // An early return below loses the lines still buffered, while blocks already flushed stay on
    // the device. The path overload covers that by cancelling its file.
    Output o(out);
    if (!writeHeaders(o, version, options, aprojectId, id, letter, db, message)) return 0;
    // Both queries list the same 14 columns in the same order, because writePointRecords reads
    // them by number for either letter.
    const QString sql =
        letter == 'R'
            ? QStringLiteral(
                  "SELECT line_name,point_number,point_index,point_code,static_correction,point_depth,"
                  "seismic_datum,uphole_time,water_depth,easting,northing,elevation,dayofyear,hhmmss "
                  "FROM receivers WHERE aproject_id=? AND id=?%1 ORDER BY line_name,point_number,"
                  "point_index")
            : QStringLiteral(
                  "SELECT line_name,point_number,point_index,point_code,static_correction,point_depth,"
                  "seismic_datum,uphole_time,water_depth,easting,northing,elevation,dayofyear,hhmmss "
                  "FROM sources WHERE aproject_id=? AND id=?%1 ORDER BY rowid");
    // A line another main database wrote into the file is written as having no records.
    Statement s(db, sql.arg(db::spsOwner::OwnLinesOnly(db)));
    s.bindAll({idValue(aprojectId), idValue(id)});
    if (!s.ok()) {
        message = failedQuery(s);
        return 0;
    }
    if (!writePointRecords(o, s, name, version, letter, options, message)) return 0;
    // The last block is still in the buffer here, and a write that failed earlier is reported here
    // as well.
    if (!o.flush()) {
        message = QStringLiteral("%1 file write error!\n%2").arg(name, out.errorString());
        return 0;
    }
    return 1;
}

int WriteSpsPointFile(const QString& path, int version, CSqliteDB& db, const QString& aprojectId,
                      const QString& id, char letter, const SpsWriteOptions& options, QString& message) {
    // The path also serves as the name in refusals and write errors.
    return writeFile(path, message, [&](QIODevice& out) {
        return WriteSpsPointFile(out, path, version, db, aprojectId, id, letter, options, message);
    });
}

int WriteSpsRelationFile(QIODevice& out, const QString& name, int version, CSqliteDB& db,
                         const QString& aprojectId, const QString& id, const SpsWriteOptions& options,
                         QString& message) {
    Output o(out);
    // 'X' is neither 'R' nor 'S', so writeHeaders picks the relation headings.
    if (!writeHeaders(o, version, options, aprojectId, id, 'X', db, message)) return 0;
    Statement s(db,
                QStringLiteral("SELECT field_tape_number,field_record_number,field_record_increment,"
                               "instrument_code,source_line_name,source_point_number,source_point_index,"
                               "from_channel,to_channel,channel_increment,receiver_line_name,from_receiver,"
                               "to_receiver,receiver_index FROM relations WHERE aproject_id=? AND id=?%1 "
                               "ORDER BY rowid")
                    .arg(db::spsOwner::OwnLinesOnly(db)));
    s.bindAll({idValue(aprojectId), idValue(id)});
    if (!s.ok()) {
        message = failedQuery(s);
        return 0;
    }
    if (!writeRelationRecords(o, s, name, version, message)) return 0;
    if (!o.flush()) {
        message = QStringLiteral("%1 file write error!\n%2").arg(name, out.errorString());
        return 0;
    }
    return 1;
}

int WriteSpsRelationFile(const QString& path, int version, CSqliteDB& db, const QString& aprojectId,
                         const QString& id, const SpsWriteOptions& options, QString& message) {
    return writeFile(path, message, [&](QIODevice& out) {
        return WriteSpsRelationFile(out, path, version, db, aprojectId, id, options, message);
    });
}

// Runs one aggregate query per table and compares text lengths, without formatting a record. For
// integers the two extremes are enough: the longest text, minus sign included, belongs to the
// smallest or the largest value.
SpsOldLayoutFit CheckSpsOldLayoutFit(CSqliteDB& db, const QString& aprojectId, const QString& id) {
    struct Limit {
        const char* column;
        const char* field;
        int width;
    };
    struct Table {
        const char* table;
        std::vector<Limit> limits;
    };
    // Point numbers may have 7 characters although their field has 8, because printing adds the
    // decimal point: 9999999 becomes 99999.99 and just fits, 10000000 becomes 100000.00 and does
    // not. FFID and channels are printed unscaled, so their limit is the full field width of 4.
    const Table tables[] = {
        {"receivers", {{"point_number", "receiver point number", 7}}},
        {"sources", {{"point_number", "source point number", 7}}},
        {"relations",
         {{"field_record_number", "FFID", 4},
          {"source_point_number", "source point number", 7},
          {"from_channel", "fromchannel", 4},
          {"to_channel", "tochannel", 4},
          {"from_receiver", "fromreceiver", 7},
          {"to_receiver", "toreceiver", 7}}},
    };
    SpsOldLayoutFit fit;
    for (const Table& t : tables) {
        QStringList columns;
        for (const Limit& l : t.limits)
            columns << QStringLiteral("min( %1 ), max( %1 )").arg(QLatin1String(l.column));
        Statement s(db, QStringLiteral("SELECT %1 FROM %2 WHERE aproject_id=? AND id=?%3")
                            .arg(columns.join(QLatin1Char(',')), QLatin1String(t.table),
                                 db::spsOwner::OwnLinesOnly(db)));
        s.bindAll({idValue(aprojectId), idValue(id)});
        // A statement that is not ok is never stepped; SQLITE_ERROR sends it into the failure
        // branch.
        const int rc = s.ok() ? s.step() : db::SQLITE_ERROR;
        // An aggregate query without grouping gives one row even when no record matches, so a
        // missing row means a failure and not an empty table.
        if (rc != SQLITE_ROW) {
            fit.fits = false;
            fit.error = failedQuery(s);
            return fit;
        }
        for (int i = 0; i < int(t.limits.size()); ++i) {
            // Limit i has its minimum in column 2i and its maximum in 2i + 1: from_channel, the
            // third relation limit, has i = 2 and columns 4 and 5.
            for (int column : {2 * i, 2 * i + 1}) {
                const QString value = s.columnText(column);
                if (value.size() > t.limits[i].width) {
                    fit.fits = false;
                    fit.field = QLatin1String(t.limits[i].field);
                    fit.value = value;
                    fit.width = t.limits[i].width;
                    return fit;
                }
            }
        }
    }
    return fit;
}

} // namespace sps
