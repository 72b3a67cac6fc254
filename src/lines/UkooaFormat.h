#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <string_view>

// The rows of CDP-coordinate ("UKOOA") text files: one CDP a row, four fields (line name, CDP number,
// easting and northing in metres) separated by blanks or tabs.
namespace lines {

// Stored coordinates are metres times this factor.
inline constexpr int kCoordinateFactor = 100;

// One run of rows of one line as read from the files.
struct UkooaLineBlock {
    int index = 0;      // counted from 0 over the whole selection, in reading order
    int rows = 0;       // number of rows of the block
    int increasing = 1; // 1 while every CDP number is greater than the one before it
    QString name;
};

// One row held in memory: a row of a file, or a cdpcoords row read back for comparison.
struct UkooaCdpRecord {
    int block = 0;
    std::int64_t cdp = 0;
    std::int64_t easting = 0;  // stored units
    std::int64_t northing = 0; // stored units

    bool sameValues(const UkooaCdpRecord& other) const {
        return cdp == other.cdp && easting == other.easting && northing == other.northing;
    }
};

// Field separators of a row.
inline bool isFieldSeparator(char c) {
    return c == ' ' || c == '\t';
}
inline bool isFieldSeparator(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// Cuts a row at blanks and tabs, dropping empty pieces; fills at most maxFields views and returns the
// number of fields the row gives.
int splitFields(std::string_view row, std::string_view* fields, int maxFields);
QStringList splitFields(QStringView row);

// CDP number: leading white space, an optional sign and the longest run of digits; no digits give 0;
// values beyond 32 bits become the nearest 32-bit limit.
std::int32_t cdpNumberValue(std::string_view field);
std::int32_t cdpNumberValue(QStringView field);

// A coordinate in metres (leading white space, a decimal number with an optional fraction and exponent,
// the rest ignored, no number 0.0) times the coordinate factor, rounded half away from zero. Empty when the
// stored value does not fit 32 bits.
std::optional<std::int32_t> coordinateValue(std::string_view field);
std::optional<std::int32_t> coordinateValue(QStringView field);

// Whether a field is wholly a CDP number: an optional sign and digits, optionally followed by a point and
// a fraction of zeros only ("101.0" is 101).
bool isCdpNumber(std::string_view field);
// Whether a field is wholly a decimal number: an optional sign, digits with an optional "." fraction (or
// a fraction alone) and an optional exponent.
bool isDecimalNumber(std::string_view field);

// Metres with two decimals ("%.2f" of the stored value divided by the factor), in the C locale.
QString metresText(double stored);
// "%.2f" of a value, in the C locale.
QString fixed2(double value);
// value right-aligned ("%*s"), or left-aligned for a negative width, in width characters.
QString padded(const QString& value, int width);

// Text of the bytes of one file: UTF-8 without its byte-order mark, or Windows-1250 when not UTF-8.
class FileTextDecoder {
public:
    // Drops the byte-order mark from bytes and remembers which code the rest is in.
    explicit FileTextDecoder(QByteArrayView& bytes);
    QString decode(std::string_view bytes) const;
    bool utf8() const { return m_utf8; }

private:
    bool m_utf8 = true;
};

// Calls row(view) for every row of the bytes without its line end; CR LF, LF and CR end a row and a last
// row without line end is read. Stops early and returns false when row returns false.
template <typename RowFn> bool forEachRow(QByteArrayView bytes, RowFn&& row) {
    const char* p = bytes.data();
    const char* end = p + bytes.size();
    while (p < end) {
        const char* q = p;
        while (q < end && *q != '\n' && *q != '\r')
            ++q;
        if (!row(std::string_view(p, std::size_t(q - p)))) return false;
        if (q < end && *q == '\r' && q + 1 < end && q[1] == '\n') ++q;
        p = q + 1;
    }
    return true;
}

// The message that stops the import at a row that does not give four fields. fileName heads the message
// (rows counted within that file); contents read from memory have none and leave it out.
QString columnCountMessage(const QString& fileName, int rowNumber, const QString& row, int fields);
// The message that stops a reading at a field that is not wholly a number.
QString notANumberMessage(const QString& fileName, int rowNumber, const QString& row, const QString& field);
// The message that stops a reading at a coordinate whose stored value does not fit 32 bits.
QString coordinateRangeMessage(int rowNumber, const QString& row);

} // namespace lines
