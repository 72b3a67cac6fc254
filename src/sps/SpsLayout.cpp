/*
 * Describes the fixed-column records of the two supported SPS layouts as tables, and uses these
 * tables to cut, check and recognise records. A line is cut once into SpsRecordFields, and the
 * checks for stray blanks, missing fields and non-numbers walk over its rows. Functions that take
 * a layout number pick the table first and then hand over to those checks. Several lookups
 * recognise a table or row by its address, so callers must pass the global tables themselves and
 * not copies. Layout detection tries the old layout before revision 2.1 on the first record of the
 * wanted kind.
 */
#include "sps/SpsLayout.h"

#include "lines/UkooaFormat.h"
#include "platform/StrictNumbers.h"
#include "sps/SpsLineReader.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <limits>

namespace sps {

// Each row gives the caption, first and last column counted from 0, width, kind and whether the
// field is required. The last column is inclusive, so easting at 46 to 54 is 54 - 46 + 1 = 9 wide,
// and the rows cover columns 0 to 79 without gaps. Row order matters: the number kinds run
// parallel to it, and rows 5 and 15 are singled out by address further down.
const SpsColumnLayout g_spsPointLayoutRev21[16] = {
    {"Record identification", 0, 0, 1, SPS_KIND_NUMBER, 1},
    {"Line name", 1, 10, 10, SPS_KIND_NUMBER, 1},
    {"Point number", 11, 20, 10, SPS_KIND_NUMBER, 1},
    {"empty column", 21, 22, 2, SPS_KIND_NUMBER, 0},
    {"Point index", 23, 23, 1, SPS_KIND_NUMBER, 1},
    {"Point code", 24, 25, 2, SPS_KIND_TEXT, 1},
    {"Static correction", 26, 29, 4, SPS_KIND_NUMBER, 0},
    {"Point depth", 30, 33, 4, SPS_KIND_NUMBER, 0},
    {"Seismic datum", 34, 37, 4, SPS_KIND_NUMBER, 0},
    {"Uphole time", 38, 39, 2, SPS_KIND_NUMBER, 0},
    {"Water depth", 40, 45, 6, SPS_KIND_NUMBER, 0},
    {"Map grid easting", 46, 54, 9, SPS_KIND_NUMBER, 1},
    {"Map grid northing", 55, 64, 10, SPS_KIND_NUMBER, 1},
    {"Surface elevation", 65, 70, 6, SPS_KIND_NUMBER, 1},
    {"Day of year", 71, 73, 3, SPS_KIND_NUMBER, 0},
    {"Time hhmmss", 74, 79, 6, SPS_KIND_NUMBER, 0},
};

// The line name takes 16 columns here against 10 in revision 2.1, which moves the point number
// from column 11 to 17. From the easting at column 46 onwards both layouts agree. There is no row
// for an empty column, so from the point index on each row number is one lower than in the other
// table.
const SpsColumnLayout g_spsPointLayoutOld[15] = {
    {"Record identification", 0, 0, 1, SPS_KIND_NUMBER, 1},
    {"Line neme", 1, 16, 16, SPS_KIND_TEXT, 1},
    {"Point number", 17, 24, 8, SPS_KIND_NUMBER, 1},
    {"Point index", 25, 25, 1, SPS_KIND_NUMBER, 1},
    {"Point code", 26, 27, 2, SPS_KIND_NUMBER, 1},
    {"Static correction", 28, 31, 4, SPS_KIND_NUMBER, 0},
    {"Point depth", 32, 35, 4, SPS_KIND_NUMBER, 0},
    {"Seismic datum", 36, 39, 4, SPS_KIND_NUMBER, 0},
    {"Uphole time", 40, 41, 2, SPS_KIND_NUMBER, 0},
    {"Water depth", 42, 45, 4, SPS_KIND_NUMBER, 0},
    {"Map grid easting", 46, 54, 9, SPS_KIND_NUMBER, 1},
    {"Map grid northing", 55, 64, 10, SPS_KIND_NUMBER, 1},
    {"Surface elevation", 65, 70, 6, SPS_KIND_NUMBER, 1},
    {"Day of year", 71, 73, 3, SPS_KIND_NUMBER, 0},
    {"Time hhmmss", 74, 79, 6, SPS_KIND_NUMBER, 0},
};

// Both relation tables have 15 rows with the same field at the same index, so a row number means
// the same in either layout; only columns, widths and some kinds differ. CheckSpsChannelCount
// repeats some of these columns as literals and must be changed along with them.
const SpsColumnLayout g_spsRelationLayoutRev21[15] = {
    {"Record identification", 0, 0, 1, SPS_KIND_NUMBER, 1},
    {"Field tape number", 1, 6, 6, SPS_KIND_TEXT, 0},
    {"Field record number", 7, 14, 8, SPS_KIND_NUMBER, 1},
    {"Field record increment", 15, 15, 1, SPS_KIND_NUMBER, 1},
    {"Instrument code", 16, 16, 1, SPS_KIND_NUMBER, 1},
    {"Source line name", 17, 26, 10, SPS_KIND_NUMBER, 1},
    {"Point number", 27, 36, 10, SPS_KIND_NUMBER, 1},
    {"Point index", 37, 37, 1, SPS_KIND_NUMBER, 1},
    {"From channel", 38, 42, 5, SPS_KIND_NUMBER, 1},
    {"To channel", 43, 47, 5, SPS_KIND_NUMBER, 1},
    {"Channel increment", 48, 48, 1, SPS_KIND_NUMBER, 1},
    {"Receiver line name", 49, 58, 10, SPS_KIND_NUMBER, 1},
    {"from receiver", 59, 68, 10, SPS_KIND_NUMBER, 1},
    {"To receiver", 69, 78, 10, SPS_KIND_NUMBER, 1},
    {"Receiver index", 79, 79, 1, SPS_KIND_NUMBER, 1},
};

const SpsColumnLayout g_spsRelationLayoutOld[15] = {
    {"Record identification", 0, 0, 1, SPS_KIND_NUMBER, 1},
    {"Field tape number", 1, 6, 6, SPS_KIND_TEXT, 0},
    {"Field record number", 7, 10, 4, SPS_KIND_NUMBER, 1},
    {"Field record increment", 11, 11, 1, SPS_KIND_NUMBER, 1},
    {"Instrument code", 12, 12, 1, SPS_KIND_NUMBER, 1},
    {"Source line name", 13, 28, 16, SPS_KIND_TEXT, 1},
    {"Point number", 29, 36, 8, SPS_KIND_NUMBER, 1},
    {"Point index", 37, 37, 1, SPS_KIND_NUMBER, 1},
    {"From channel", 38, 41, 4, SPS_KIND_NUMBER, 1},
    {"To channel", 42, 45, 4, SPS_KIND_NUMBER, 1},
    {"Channel increment", 46, 46, 1, SPS_KIND_NUMBER, 1},
    {"Receiver line name", 47, 62, 16, SPS_KIND_TEXT, 1},
    {"from receiver", 63, 70, 8, SPS_KIND_NUMBER, 1},
    {"To receiver", 71, 78, 8, SPS_KIND_NUMBER, 1},
    {"Receiver index", 79, 79, 1, SPS_KIND_NUMBER, 1},
};

namespace {

// Short names that keep the tables below readable, one entry per layout row in the same order. A
// row added to a layout needs its entry here at the same position, or the checks after it would
// apply to the wrong field.
constexpr int N = SPS_NUMBER_NONE;
constexpr int I = SPS_NUMBER_INTEGER;
constexpr int F = SPS_NUMBER_REAL;
// The old layout's line names are text: a 3D load reads them as numbers, a 2D load not at all.
constexpr int kPointRev21Numbers[16] = {N, F, F, N, N, N, N, F, N, N, F, F, F, F, N, N};
constexpr int kPointOldNumbers[15] = {N, N, F, N, N, N, F, N, N, F, F, F, F, N, N};
// Channel numbers and their increment must be integers, while point and receiver numbers may have
// decimals. The field record number is marked N, so this check lets any text in it pass.
constexpr int kRelationRev21Numbers[15] = {N, N, N, N, N, F, F, N, I, I, I, F, F, F, N};
constexpr int kRelationOldNumbers[15] = {N, N, N, N, N, N, F, N, I, I, I, N, F, F, N};

// Fields that may stand either left- or right-adjusted in their columns.
bool eitherJustification(const SpsColumnLayout& row) {
    // Compares addresses and not contents: the point code of both point tables and the field tape
    // number of both relation tables. Inserting a row ahead of one of these moves the exception to
    // another field unless the index is changed too.
    return &row == &g_spsPointLayoutRev21[5] || &row == &g_spsPointLayoutOld[4] ||
           &row == &g_spsRelationLayoutRev21[1] || &row == &g_spsRelationLayoutOld[1];
}

bool hasBlank(std::string_view text) {
    // Only the space character counts as a blank here; a tab inside a field is not noticed.
    for (const char c : text)
        if (c == ' ') return true;
    return false;
}

// Whether the field holds no blank once trimmed as its kind wants: a text field on the right, a number
// field (or any other kind) on the left, a field that may stand either way on both sides. What the trim
// keeps is the trimmed text and the white space on its other side, each looked at once.
bool contiguous(const SpsRecordFields& fields, std::size_t row) {
    const std::string_view trimmed = fields.trimmed(row);
    // A blank field passes, since whether it may be blank is for FindMissingSpsField to say.
    // Returning here also keeps an empty view out of the pointer subtraction below.
    if (trimmed.empty()) return true;
    if (hasBlank(trimmed)) return false;
    const SpsColumnLayout& layout = fields.table()[row];
    if (eitherJustification(layout)) return true;
    const std::string_view field = fields.field(row);
    // The trimmed view lies inside the field, so the pointer difference is the count of leading
    // blanks. For a number field "  12 " it is 2, the rest after "12" is one blank, and the field
    // is refused. A text field "AB  " has nothing in front and passes, while " AB" does not.
    const std::size_t begin = std::size_t(trimmed.data() - field.data());
    return !hasBlank(layout.kind == SPS_KIND_TEXT ? field.substr(0, begin)
                                                  : field.substr(begin + trimmed.size()));
}

// Whether a field already trimmed is blank or wholly a number of the kind (see IsSpsNumberField).
bool isSpsNumberText(std::string_view text, int numberKind) {
    // Blank text passes for every kind, so a caller that needs a value must also look for missing
    // fields.
    if (text.empty() || numberKind == SPS_NUMBER_NONE) return true;
    // The same rules as the CDP-coordinate files: a CDP number is an integer, a coordinate a real.
    return numberKind == SPS_NUMBER_INTEGER ? lines::isCdpNumber(text) : lines::isDecimalNumber(text);
}

// Which bytes a record may hold: a blank, '-', '.', '/', a digit or an ASCII letter.
constexpr std::array<bool, 256> kSpsRecordCharacters = [] {
    // The table starts all false, so whatever is not listed is refused, including '+', tabs and
    // bytes above 127. It is built at compile time, and checking a character is a single lookup.
    std::array<bool, 256> ok{};
    for (const unsigned char c : {' ', '-', '.', '/'})
        ok[c] = true;
    for (int c = '0'; c <= '9'; ++c)
        ok[std::size_t(c)] = true;
    for (int c = 'A'; c <= 'Z'; ++c)
        ok[std::size_t(c)] = ok[std::size_t(c - 'A' + 'a')] = true;
    return ok;
}();

} // namespace

// Any number other than the old version selects the revision 2.1 table, so this is no check of the
// version. Callers that must tell an unknown version apart test it before calling.
std::span<const SpsColumnLayout> spsPointLayout(int layout) {
    if (layout == SPS_VERSION_OLD) return g_spsPointLayoutOld;
    return g_spsPointLayoutRev21;
}

std::span<const SpsColumnLayout> spsRelationLayout(int layout) {
    if (layout == SPS_VERSION_OLD) return g_spsRelationLayoutOld;
    return g_spsRelationLayoutRev21;
}

// Text for display; an unknown layout gives a question mark and not an error.
QString spsVersionText(int layout) {
    switch (layout) {
    case SPS_VERSION_OLD:
        return QStringLiteral("1.0");
    case SPS_VERSION_REV21:
        return QStringLiteral("2.1");
    default:
        return QStringLiteral("?");
    }
}

QString wrongSpsVersionMessage() {
    return QStringLiteral("Wrong spsversion number!");
}

SpsFieldExtent spsReadExtent(const SpsColumnLayout& row) {
    // The time row is the last one of each point table and is read with its own width instead of
    // the table's. SpsRecordFields cuts by the table width, so the checks and the reading may see
    // different extents for this one field.
    if (&row == &g_spsPointLayoutRev21[15] || &row == &g_spsPointLayoutOld[14])
        return {row.first, kSpsTimeReadWidth};
    return {row.first, row.width};
}

// The result is a view into the line and is valid only as long as the line's buffer is.
std::string_view readSpsField(std::string_view line, const SpsColumnLayout& row) {
    const SpsFieldExtent extent = spsReadExtent(row);
    return cutSpsField(line, extent.first, extent.width);
}

// Works on bare columns without a table row, so the exception for fields adjusted either way does
// not apply. With a number kind "  123" gives 1 and "12 3" gives 0; with the text kind "  123"
// gives 0, because its leading blanks stay. An entirely blank field gives 1.
int IsSpsFieldContiguous(std::string_view line, int first, int width, int kind) {
    const std::string_view field = cutSpsField(line, first, width);
    const std::string_view trimmed = kind == SPS_KIND_TEXT ? trimSpsRight(field) : trimSpsLeft(field);
    return hasBlank(trimmed) ? 0 : 1;
}

SpsRecordFields::SpsRecordFields(std::string_view line, std::span<const SpsColumnLayout> table)
    : m_table(table.first(std::min(table.size(), kMaxRows))) {
    // Cutting and trimming happen once here, so several checks on the same record share the work.
    // The table was shortened to kMaxRows to fit the fixed arrays; it still starts at the same
    // address, which spsNumberKinds needs to recognise it.
    for (std::size_t row = 0; row < m_table.size(); ++row) {
        m_fields[row] = cutSpsField(line, m_table[row].first, m_table[row].width);
        m_trimmed[row] = trimSps(m_fields[row]);
    }
}

int ValidateSpsFields(const SpsRecordFields& fields) {
    for (std::size_t row = 0; row < fields.table().size(); ++row)
        if (!contiguous(fields, row)) return 0;
    return 1;
}

// Returns the caption of the first blank required field in table order; an empty string means that
// none is missing.
QString FindMissingSpsField(const SpsRecordFields& fields) {
    for (std::size_t row = 0; row < fields.table().size(); ++row)
        if (fields.table()[row].required == 1 && fields.trimmed(row).empty())
            return QString::fromLatin1(fields.table()[row].name);
    return QString();
}

// Returns a row index and not a caption, so the caller can get both the caption and the text of
// the field from it; -1 means that no field failed. The kinds are matched by position, which holds
// only for the four global tables.
int FindNonNumericSpsField(const SpsRecordFields& fields) {
    const std::span<const int> kinds = spsNumberKinds(fields.table());
    for (std::size_t row = 0; row < fields.table().size(); ++row)
        if (!isSpsNumberText(fields.trimmed(row), kinds[row])) return int(row);
    return -1;
}

// There is no test of the version here: an unknown layout is judged by the revision 2.1 columns,
// unlike in the Find functions below.
int ValidateSpsPointLine(std::string_view line, int layout) {
    return ValidateSpsFields(SpsRecordFields(line, spsPointLayout(layout)));
}

int ValidateSpsRelationLine(std::string_view line, int layout) {
    return ValidateSpsFields(SpsRecordFields(line, spsRelationLayout(layout)));
}

QString FindMissingSpsPointField(std::string_view line, int layout) {
    // With an unknown version there is no table to judge by, and the empty result looks the same
    // as "nothing missing". The caller must have checked the version already.
    if (layout != SPS_VERSION_OLD && layout != SPS_VERSION_REV21) return QString();
    return FindMissingSpsField(SpsRecordFields(line, spsPointLayout(layout)));
}

QString FindMissingSpsRelationField(std::string_view line, int layout) {
    if (layout != SPS_VERSION_OLD && layout != SPS_VERSION_REV21) return QString();
    return FindMissingSpsField(SpsRecordFields(line, spsRelationLayout(layout)));
}

// The table is recognised by the address of its first row. Anything unrecognised gets the revision
// 2.1 point kinds, so a copy of another table would be checked against the wrong entries.
std::span<const int> spsNumberKinds(std::span<const SpsColumnLayout> table) {
    if (table.data() == g_spsPointLayoutOld) return kPointOldNumbers;
    if (table.data() == g_spsRelationLayoutRev21) return kRelationRev21Numbers;
    if (table.data() == g_spsRelationLayoutOld) return kRelationOldNumbers;
    return kPointRev21Numbers;
}

bool IsSpsNumberField(std::string_view field, int numberKind) {
    return isSpsNumberText(trimSps(field), numberKind);
}

int FindNonNumericSpsPointField(std::string_view line, int layout) {
    // As with the missing fields, -1 stands both for an unknown version and for a record without
    // faults.
    if (layout != SPS_VERSION_OLD && layout != SPS_VERSION_REV21) return -1;
    return FindNonNumericSpsField(SpsRecordFields(line, spsPointLayout(layout)));
}

int FindNonNumericSpsRelationField(std::string_view line, int layout) {
    if (layout != SPS_VERSION_OLD && layout != SPS_VERSION_REV21) return -1;
    return FindNonNumericSpsField(SpsRecordFields(line, spsRelationLayout(layout)));
}

QString spsNotANumberFault(long long lineNumber, char letter, const QString& caption, const QString& field) {
    // All four values are passed to one arg call as strings, so Qt fills the markers in a single
    // pass. With chained calls a field text such as "%4" would itself be taken for a marker.
    return QStringLiteral("Not a number in line %1. of %2 file: %3 '%4'")
        .arg(QString::number(lineNumber), QString(QLatin1Char(letter)), caption, field);
}

// Reads as far as the text is an integer and ignores the rest: " -12x" gives -12, "101.5" gives
// 101, and a blank field gives 0. A caller cannot tell a blank field from a real zero.
long long spsLeadingInteger(std::string_view field) {
    std::size_t i = 0;
    while (i < field.size() && isSpsSpace(field[i]))
        ++i;
    bool negative = false;
    if (i < field.size() && (field[i] == '+' || field[i] == '-')) {
        negative = field[i] == '-';
        ++i;
    }
    // Fields are at most ten digits, so the value always fits.
    long long value = 0;
    // The limit stops the loop before the multiplication could overflow; further digits are then
    // dropped, not reported.
    while (i < field.size() && field[i] >= '0' && field[i] <= '9' &&
           value < std::numeric_limits<long long>::max() / 10 - 9) {
        value = value * 10 + (field[i] - '0');
        ++i;
    }
    return negative ? -value : value;
}

// Compares the number of channels a relation record names with the number of receivers it names.
// Only an unknown version sets error; a mismatch or a zero increment returns 0 and leaves it
// untouched, so the caller has to word those itself.
int CheckSpsChannelCount(std::string_view line, int layout, QString* error) {
    int fromChannel, toChannel, increment, fromReceiver, toReceiver;
    int channelWidth, receiverWidth;
    if (layout == SPS_VERSION_OLD) {
        fromChannel = 38, toChannel = 42, increment = 46, fromReceiver = 63, toReceiver = 71;
        channelWidth = 4, receiverWidth = 8;
    } else if (layout == SPS_VERSION_REV21) {
        fromChannel = 38, toChannel = 43, increment = 48, fromReceiver = 59, toReceiver = 69;
        channelWidth = 5, receiverWidth = 10;
    } else {
        if (error) *error = wrongSpsVersionMessage();
        return 0;
    }
    const long long from = spsLeadingInteger(cutSpsField(line, fromChannel, channelWidth));
    const long long to = spsLeadingInteger(cutSpsField(line, toChannel, channelWidth));
    const long long step = spsLeadingInteger(cutSpsField(line, increment, 1));
    // A record without an increment names no channels that could be counted.
    if (step == 0) return 0;
    // Channels 1 to 240 with increment 2 give (239 + 1) / 2 = 120, which matches receivers 101 to
    // 220, as 119 + 1 = 120. The absolute differences let either range run downwards. The division
    // drops a remainder.
    const long long channels = (std::llabs(to - from) + 1) / step;
    const long long receivers =
        std::llabs(spsLeadingInteger(cutSpsField(line, toReceiver, receiverWidth)) -
                   spsLeadingInteger(cutSpsField(line, fromReceiver, receiverWidth))) +
        1;
    return channels == receivers ? 1 : 0;
}

int HasValidSpsCharacters(std::string_view text) {
    for (const char c : text)
        if (!kSpsRecordCharacters[static_cast<unsigned char>(c)]) return 0;
    return 1;
}

// Every letter other than the receiver and source letters is treated as a relation record.
int DetectSpsRecordLayout(std::string_view line, char letter) {
    const bool point = letter == SPS_RECEIVER_RECORD || letter == SPS_SOURCE_RECORD;
    const auto valid = [&](int layout) {
        return point ? ValidateSpsPointLine(line, layout) : ValidateSpsRelationLine(line, layout);
    };
    // The line-name fields of the two layouts, the old one tried first; a line that looks old but does not
    // validate as old may still be a revision 2.1 record whose name and number fill their columns.
    const bool old = point ? IsSpsFieldContiguous(line, 1, 16, SPS_KIND_TEXT)
                           : IsSpsFieldContiguous(line, 13, 16, SPS_KIND_TEXT);
    if (old && valid(SPS_VERSION_OLD)) return SPS_VERSION_OLD;
    // Here the name is tested as a number, which drops the blanks in front, so the same "101"
    // passes. The whole record must still validate before the layout is accepted.
    const bool rev21 = point ? IsSpsFieldContiguous(line, 1, 10, SPS_KIND_NUMBER)
                             : IsSpsFieldContiguous(line, 17, 10, SPS_KIND_NUMBER);
    if (rev21 && valid(SPS_VERSION_REV21)) return SPS_VERSION_REV21;
    return SPS_VERSION_UNKNOWN;
}

SpsDetection DetectSpsLayout(const QString& path, char letter) {
    SpsDetection result;
    SpsLineReader reader(path);
    if (!reader.open()) {
        result.message = reader.message();
        result.fileError = true;
        return result;
    }
    std::string_view line;
    while (reader.next(line)) {
        // Only the first record with the wanted letter decides; later records are not compared
        // with it. If it fits neither layout, the result is an unknown layout without a message or
        // file error, which differs from finding no such record.
        if (!line.empty() && line.front() == letter) {
            result.layout = DetectSpsRecordLayout(line, letter);
            return result;
        }
    }
    // The loop ends both at the end of the file and on a read error. This must be asked first, or
    // a broken read would be reported as a missing record.
    if (reader.failed()) {
        result.message = reader.message();
        result.fileError = true;
        return result;
    }
    result.message = QStringLiteral("Could not find '%1' in %2 file").arg(QChar::fromLatin1(letter), path);
    return result;
}

std::string ConvertCp852ToCp1250(std::string_view text) {
    static const unsigned char kFrom[] = {0xE9, 0xA0, 0x82, 0xA1, 0xA2, 0x94, 0x8B, 0xA3, 0x81,
                                          0xB5, 0x90, 0xD6, 0xE0, 0x99, 0x8A, 0x9A, 0xEB, 0x27};
    static const unsigned char kTo[] = {0xDA, 0xE1, 0xE9, 0xED, 0xF3, 0xF6, 0xF5, 0xFA, 0xFC,
                                        0xC1, 0xC9, 0xCD, 0xD3, 0xD6, 0xD5, 0xDC, 0xDB, 0x20};
    // Built once, on the first call: every byte maps to itself, then the pairs at equal positions
    // in the two tables override that. Both tables must keep the same length, since the loop runs
    // over the size of kFrom.
    static const auto map = [] {
        std::array<unsigned char, 256> m{};
        for (int i = 0; i < 256; ++i)
            m[std::size_t(i)] = static_cast<unsigned char>(i);
        for (std::size_t i = 0; i < sizeof kFrom; ++i)
            m[kFrom[i]] = kTo[i];
        return m;
    }();
    std::string out(text);
    // Each byte is looked up once in the finished map. Replacing pair after pair over the whole
    // text would convert some bytes twice, because some values stand in both tables. The length
    // does not change.
    for (char& c : out)
        c = static_cast<char>(map[static_cast<unsigned char>(c)]);
    return out;
}

QString OctalTextToDecimal(std::string_view text) {
    long long value = 0;
    for (const char c : text) {
        // Masking with 15 turns an ASCII digit into its value, so "17" becomes 1 * 8 + 7 = 15.
        // Nothing checks the characters: a blank counts as zero, so "17 " would give 120, and an 8
        // is added as 8. Callers should pass trimmed octal digits.
        value = value * 8 + (static_cast<unsigned char>(c) & 15);
        // Field record numbers are at most eight digits; a longer text keeps its low 32 bits as "%d" did.
        value &= 0xFFFFFFFFLL;
    }
    // The low 32 bits are read as a signed number, so "37777777777" gives -1.
    return QString::number(static_cast<std::int32_t>(static_cast<std::uint32_t>(value)));
}

platform::Result<std::int32_t> ReadSpsScaledValue(std::string_view field, int factor) {
    // A blank field is a valid zero and not an error, so optional columns may be left empty;
    // required ones have to be checked with FindMissingSpsField.
    if (trimSps(field).empty()) return 0;
    return platform::readScaledValue(field, factor);
}

} // namespace sps
