#pragma once

#include "platform/Result.h"

#include <QString>

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace sps {

// The kind of an SPS record is its first character.
enum SpsRecordKind : char {
    SPS_SOURCE_RECORD = 'S',
    SPS_RECEIVER_RECORD = 'R',
    SPS_RELATION_RECORD = 'X',
    SPS_HEADER_RECORD = 'H',
};

// A line of one of the R, S and X files: the file's letter and the line's number in it, every line counted
// (empty and header lines too) as the checks' messages and the grid viewer number them; letter 0 for none.
struct SpsFileLine {
    char letter = 0;
    int number = 0;
};

// Layout numbers of SPS files: 0 unknown, 1 the old layout ("1.0"), 2 revision 2.1 ("2.1").
enum : int {
    SPS_VERSION_UNKNOWN = 0,
    SPS_VERSION_OLD = 1,
    SPS_VERSION_REV21 = 2,
};

// How a field is trimmed before the contiguity test.
enum : int {
    SPS_KIND_TEXT = 1,
    SPS_KIND_NUMBER = 2,
};

// Columns of a data record; column 0 holds the record letter.
constexpr int kSpsRecordLength = 80;

// One field of a record layout: columns counted from 0, both ends included.
struct SpsColumnLayout {
    const char* name;
    int first;
    int last;
    int width;
    int kind;
    int required;
};

extern const SpsColumnLayout g_spsPointLayoutRev21[16];
extern const SpsColumnLayout g_spsPointLayoutOld[15];
extern const SpsColumnLayout g_spsRelationLayoutRev21[15];
extern const SpsColumnLayout g_spsRelationLayoutOld[15];

// The point (S, R) or relation (X) table of a layout: the old one for 1, revision 2.1 for any other value.
std::span<const SpsColumnLayout> spsPointLayout(int layout);
std::span<const SpsColumnLayout> spsRelationLayout(int layout);

// "1.0", "2.1" or "?" for a layout number.
QString spsVersionText(int layout);

// The message for a layout number other than 1 or 2.
QString wrongSpsVersionMessage();

// The characters of line from column first on, at most width of them; never padded.
inline std::string_view cutSpsField(std::string_view line, int first, int width) {
    if (first < 0 || width <= 0 || std::size_t(first) >= line.size()) return {};
    return line.substr(std::size_t(first), std::size_t(width));
}

// Where the import reads a field of a record: from its first column, at most width characters (cut short by
// the end of the line). Every field is read in its layout columns but the time of a point record, which is
// read on to the end of the line, at most kSpsTimeReadWidth characters: a time written with more digits
// than its six columns runs past column 80 and is stored whole. Whatever shows or writes a field as the
// import will read it takes its columns from here.
struct SpsFieldExtent {
    int first;
    int width;
};
constexpr int kSpsTimeReadWidth = 9;
SpsFieldExtent spsReadExtent(const SpsColumnLayout& row);
// The field of a record as the import reads it, not trimmed.
std::string_view readSpsField(std::string_view line, const SpsColumnLayout& row);

// Whether c is white space as the C library counts it (blank, tab, LF, VT, FF, CR).
inline bool isSpsSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}
inline std::string_view trimSpsLeft(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && isSpsSpace(text[i]))
        ++i;
    return text.substr(i);
}
inline std::string_view trimSpsRight(std::string_view text) {
    std::size_t n = text.size();
    while (n > 0 && isSpsSpace(text[n - 1]))
        --n;
    return text.substr(0, n);
}
inline std::string_view trimSps(std::string_view text) {
    return trimSpsRight(trimSpsLeft(text));
}

// 1 when the cut field, trimmed, holds no blank. A text field loses trailing white space, a number field
// (or any other kind) leading white space; an empty result passes.
int IsSpsFieldContiguous(std::string_view line, int first, int width, int kind);

// The fields of one record in the columns of a layout table, each cut once and trimmed on both sides, so
// that the checks of a line all read the same cuts instead of cutting and trimming each field again.
class SpsRecordFields {
public:
    SpsRecordFields(std::string_view line, std::span<const SpsColumnLayout> table);

    std::span<const SpsColumnLayout> table() const { return m_table; }
    // The field as cut (see cutSpsField), and the same without white space on either side.
    std::string_view field(std::size_t row) const { return m_fields[row]; }
    std::string_view trimmed(std::size_t row) const { return m_trimmed[row]; }

private:
    // Rows of the longest layout table.
    static constexpr std::size_t kMaxRows = 16;
    std::span<const SpsColumnLayout> m_table;
    std::array<std::string_view, kMaxRows> m_fields{};
    std::array<std::string_view, kMaxRows> m_trimmed{};
};

// The checks below over fields already cut: 1 when every field is contiguous, the name of the first
// required field that is blank, the row of the first number field that is not a number (or -1). They
// take the fields' table as it is; the line-based functions add the layout number's rules.
int ValidateSpsFields(const SpsRecordFields& fields);
QString FindMissingSpsField(const SpsRecordFields& fields);
int FindNonNumericSpsField(const SpsRecordFields& fields);

// 1 when every field of the point (relation) table of the layout is contiguous; 0 at the first that is not.
// The field tape number and the point code may stand either left or right in their columns, so they are
// trimmed on both sides; every other field by its kind.
int ValidateSpsPointLine(std::string_view line, int layout);
int ValidateSpsRelationLine(std::string_view line, int layout);

// The name of the first required field that is blank; empty when there is none or for a layout other
// than 1 or 2.
QString FindMissingSpsPointField(std::string_view line, int layout);
QString FindMissingSpsRelationField(std::string_view line, int layout);

// 1 when the channels of a relation record match the receivers it names; 0 otherwise. A channel increment
// of 0 (or blank) fails. A layout other than 1 or 2 fails and puts wrongSpsVersionMessage() into error.
int CheckSpsChannelCount(std::string_view line, int layout, QString* error = nullptr);

// 1 when every character is a blank, '-', '.', '/', a digit or an ASCII letter.
int HasValidSpsCharacters(std::string_view text);

// The leading integer of a field as the C library reads it: white space, a sign, digits; otherwise 0.
long long spsLeadingInteger(std::string_view field);

// The layout of the first record of a letter in a file, and the text that says why there is none.
struct SpsDetection {
    int layout = SPS_VERSION_UNKNOWN;
    // "Could not find '%c' in %s file", or the file error; empty when a record was found.
    QString message;
    // Set when the file could not be read.
    bool fileError = false;
};
SpsDetection DetectSpsLayout(const QString& path, char letter);
// The layout of one record of the letter (the first one of its file).
int DetectSpsRecordLayout(std::string_view line, char letter);

// Header text from code page 852 to code page 1250, one pass over the bytes; apostrophes become blanks.
std::string ConvertCp852ToCp1250(std::string_view text);

// A digit string read as an octal number, written as a decimal integer ("18" gives 16, "" gives "0").
QString OctalTextToDecimal(std::string_view text);

// How the loaders read a field: not as a number (kept as text), as an integer (the channels of a
// relation record) or as a real (line names, point numbers, depths, coordinates, elevations, receivers).
enum : int {
    SPS_NUMBER_NONE = 0,
    SPS_NUMBER_INTEGER = 1,
    SPS_NUMBER_REAL = 2,
};
// The number kind of each row of a layout table (same length and order as the table).
std::span<const int> spsNumberKinds(std::span<const SpsColumnLayout> table);

// Whether a field, trimmed on both sides, is blank or wholly a number of the kind: an optional sign and
// digits, for a real with one optional "." and an optional exponent, for an integer with a "." followed
// only by zeros. Fields of kind SPS_NUMBER_NONE always pass.
bool IsSpsNumberField(std::string_view field, int numberKind);

// The row of the first number field of the point (relation) table of the layout that is neither blank
// nor wholly a number; -1 when there is none, and for a layout other than 1 or 2.
int FindNonNumericSpsPointField(std::string_view line, int layout);
int FindNonNumericSpsRelationField(std::string_view line, int layout);

// "Not a number in line %d. of %c file: %s '%s'": the line's number within its file, the file's letter (R,
// S or X), the field's caption and its text. One line: lists show it as the reason.
QString spsNotANumberFault(long long lineNumber, char letter, const QString& caption, const QString& field);

// A field's decimal text (white space on either side, an optional sign, digits with an optional fraction
// and an optional exponent; blank gives 0) times factor (10 or 100), rounded to the nearest integer with
// halves away from zero, exactly as the decimal text reads. Fails with "'%s' is not a number" for a field
// that is not blank and not wholly such a number, and with a "does not fit" text when the stored value
// needs more than 32 bits.
platform::Result<std::int32_t> ReadSpsScaledValue(std::string_view field, int factor);

} // namespace sps
