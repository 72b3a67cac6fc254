#include "sps/SpsFileGrid.h"

#include "app/Numbers.h"
#include "controls/ListCtrlDefs.h"
#include "platform/Progress.h"
#include "platform/TextCodec.h"
#include "platform/WholeFile.h"
#include "sps/SpsLayout.h"
#include "sps/SpsLineReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace sps {

namespace {

constexpr SpsGridColumn kGridPointColumns[] = {
    {"line#", LVCFMT_RIGHT, 50, LCX_COL_NUMERIC},
    {"length", LVCFMT_RIGHT, 50, LCX_COL_NUMERIC},
    {"first", LVCFMT_LEFT, 40, LCX_COL_TEXT},
    {"line_number", LVCFMT_LEFT, 80, LCX_COL_TEXT},
    {"point_number", LVCFMT_RIGHT, 80, LCX_COL_NUMERIC},
    {"point_index", LVCFMT_RIGHT, 70, LCX_COL_NUMERIC},
    {"point_code", LVCFMT_RIGHT, 70, LCX_COL_NUMERIC},
    {"static_correction", LVCFMT_RIGHT, 100, LCX_COL_NUMERIC},
    {"point_depth", LVCFMT_RIGHT, 70, LCX_COL_NUMERIC},
    {"seismic_datum", LVCFMT_RIGHT, 90, LCX_COL_NUMERIC},
    {"uphole_time", LVCFMT_RIGHT, 70, LCX_COL_NUMERIC},
    {"water_depth", LVCFMT_RIGHT, 80, LCX_COL_NUMERIC},
    {"easting", LVCFMT_RIGHT, 60, LCX_COL_NUMERIC},
    {"northing", LVCFMT_RIGHT, 60, LCX_COL_NUMERIC},
    {"elevation", LVCFMT_RIGHT, 60, LCX_COL_NUMERIC},
    {"day_of_year", LVCFMT_RIGHT, 80, LCX_COL_NUMERIC},
    {"hhmmss", LVCFMT_RIGHT, 50, LCX_COL_NUMERIC},
};

constexpr SpsGridColumn kGridRelationColumns[] = {
    {"line#", LVCFMT_RIGHT, 50, LCX_COL_NUMERIC},
    {"length", LVCFMT_RIGHT, 50, LCX_COL_NUMERIC},
    {"first", LVCFMT_LEFT, 40, LCX_COL_TEXT},
    {"tape_number", LVCFMT_RIGHT, 40, LCX_COL_NUMERIC},
    {"record_number", LVCFMT_RIGHT, 80, LCX_COL_NUMERIC},
    {"record_increment", LVCFMT_RIGHT, 70, LCX_COL_NUMERIC},
    {"instrument_code", LVCFMT_RIGHT, 70, LCX_COL_NUMERIC},
    {"source_line_name", LVCFMT_RIGHT, 70, LCX_COL_NUMERIC},
    {"source_point_number", LVCFMT_RIGHT, 70, LCX_COL_NUMERIC},
    {"source_point_index", LVCFMT_RIGHT, 70, LCX_COL_NUMERIC},
    {"from_channel", LVCFMT_RIGHT, 70, LCX_COL_NUMERIC},
    {"to_channel", LVCFMT_RIGHT, 70, LCX_COL_NUMERIC},
    {"channel_increment", LVCFMT_RIGHT, 70, LCX_COL_NUMERIC},
    {"receiver_line_name", LVCFMT_RIGHT, 90, LCX_COL_NUMERIC},
    {"from_receiver", LVCFMT_RIGHT, 90, LCX_COL_NUMERIC},
    {"to_receiver", LVCFMT_RIGHT, 90, LCX_COL_NUMERIC},
    {"receiver_index", LVCFMT_RIGHT, 90, LCX_COL_NUMERIC},
    {"rpoints", LVCFMT_RIGHT, 90, LCX_COL_NUMERIC},
};

// Where a field stands in a line: first and last 0-based column.
struct Cut {
    int first;
    int last;
};
using Cuts = std::array<Cut, GC_FIELD_COUNT>;

// The grid's fields of a layout table, each in the columns the import reads it from (the time of a point
// record to the end of the line): every row but the record letter and the empty column.
Cuts readCuts(std::span<const SpsColumnLayout> table) {
    Cuts cuts{};
    std::size_t field = 0;
    for (std::size_t row = 1; row < table.size() && field < cuts.size(); ++row) {
        if (&table[row] == &g_spsPointLayoutRev21[3]) continue;
        const SpsFieldExtent extent = spsReadExtent(table[row]);
        cuts[field++] = {extent.first, extent.first + extent.width - 1};
    }
    return cuts;
}

const Cuts& layoutCuts(bool point, int layout) {
    static const Cuts pointOld = readCuts(g_spsPointLayoutOld);
    static const Cuts point21 = readCuts(g_spsPointLayoutRev21);
    static const Cuts relationOld = readCuts(g_spsRelationLayoutOld);
    static const Cuts relation21 = readCuts(g_spsRelationLayoutRev21);
    const bool old = layout == SPS_VERSION_OLD;
    return point ? (old ? pointOld : point21) : (old ? relationOld : relation21);
}

// How a field is written: its width, left-aligned or not, and the blanks written before it.
struct Put {
    int width;
    bool left;
    int gap;
};
using Puts = std::array<Put, GC_FIELD_COUNT>;

constexpr Puts kPointOldPuts = {{{16, true, 0},
                                 {8, false, 0},
                                 {1, false, 0},
                                 {2, false, 0},
                                 {4, false, 0},
                                 {4, false, 0},
                                 {4, false, 0},
                                 {2, false, 0},
                                 {4, false, 0},
                                 {9, false, 0},
                                 {10, false, 0},
                                 {6, false, 0},
                                 {3, false, 0},
                                 {6, false, 0}}};
constexpr Puts kPoint21Puts = {{{10, false, 0},
                                {10, false, 0},
                                {1, false, 2},
                                {2, false, 0},
                                {4, false, 0},
                                {4, false, 0},
                                {4, false, 0},
                                {2, false, 0},
                                {6, false, 0},
                                {9, false, 0},
                                {10, false, 0},
                                {6, false, 0},
                                {3, false, 0},
                                {6, false, 0}}};
constexpr Puts kRelationOldPuts = {{{6, true, 0},
                                    {4, false, 0},
                                    {1, false, 0},
                                    {1, false, 0},
                                    {16, true, 0},
                                    {8, false, 0},
                                    {1, false, 0},
                                    {4, false, 0},
                                    {4, false, 0},
                                    {1, false, 0},
                                    {16, true, 0},
                                    {8, false, 0},
                                    {8, false, 0},
                                    {1, false, 0}}};
constexpr Puts kRelation21Puts = {{{6, true, 0},
                                   {8, false, 0},
                                   {1, false, 0},
                                   {1, false, 0},
                                   {10, false, 0},
                                   {10, false, 0},
                                   {1, false, 0},
                                   {5, false, 0},
                                   {5, false, 0},
                                   {1, false, 0},
                                   {10, false, 0},
                                   {10, false, 0},
                                   {10, false, 0},
                                   {1, false, 0}}};

// The cuts of a layout's fields; null where the grid shows a point file's first fields empty (a layout
// other than the two known ones).
const Cuts* fieldCuts(bool point, int layout, int field) {
    if (!point || layout == SPS_VERSION_OLD || layout == SPS_VERSION_REV21) return &layoutCuts(point, layout);
    // Easting to time stand in the same columns in both layouts.
    if (field >= 9) return &layoutCuts(point, SPS_VERSION_REV21);
    return nullptr;
}

// Text without the white space the loaders and the checks trim from a field (ASCII white space alone).
QStringView trimmedAsLoaded(QStringView text) {
    const auto space = [](QChar c) { return c.unicode() < 128 && isSpsSpace(char(c.unicode())); };
    while (!text.isEmpty() && space(text.front()))
        text = text.sliced(1);
    while (!text.isEmpty() && space(text.back()))
        text.chop(1);
    return text;
}

bool hasNonAscii(QByteArrayView bytes) {
    return std::any_of(bytes.begin(), bytes.end(),
                       [](char c) { return (static_cast<unsigned char>(c) & 0x80) != 0; });
}

// Point fields shown empty when they read "0": static correction, seismic datum, uphole time, day, time.
bool zeroBlankField(int field) {
    return field == 4 || field == 6 || field == 7 || field == 12 || field == 13;
}

} // namespace

std::span<const SpsGridColumn> spsPointGridColumns() {
    return kGridPointColumns;
}

std::span<const SpsGridColumn> spsRelationGridColumns() {
    return kGridRelationColumns;
}

SpsFileRows::SpsFileRows(char letter, int layout)
    : m_point(letter == 'R' || letter == 'S'), m_letter(m_point ? letter : 'X'), m_layout(layout),
      m_columns(m_point ? int(std::size(kGridPointColumns)) : int(std::size(kGridRelationColumns))) {}

bool SpsFileRows::load(const QString& path, platform::Progress* progress, const QString& title) {
    m_rows.clear();
    m_lines.clear();
    m_put.clear();
    m_text.clear();
    m_bytes.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_message = fileOpenMessage(path, file.errorString());
        if (progress) progress->start(title, 0, 0);
        return false;
    }
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        m_message = fileReadMessage(path, file.errorString());
        if (progress) progress->start(title, 0, 0);
        return false;
    }
    parse(std::move(bytes), progress, title);
    return true;
}

void SpsFileRows::parse(QByteArray bytes, platform::Progress* progress, const QString& title) {
    m_rows.clear();
    m_lines.clear();
    m_put.clear();
    m_bytes = std::move(bytes);
    m_bodyStart = m_bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    const QByteArrayView body = QByteArrayView(m_bytes).sliced(m_bodyStart);
    m_utf8 = platform::isValidUtf8(body);
    m_ascii = !hasNonAscii(body);

    // The lines: CR LF, LF and CR each end one, as the checks and the loaders read them. Each line is
    // decoded on its own, so that its text and its bytes stand side by side.
    QStringDecoder decoder =
        m_utf8 ? QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom)
               : QStringDecoder("windows-1250");
    if (!decoder.isValid()) decoder = QStringDecoder(QStringDecoder::Latin1);
    // No line decodes to more UTF-16 units than it has bytes.
    m_text = QString(body.size() + 4, Qt::Uninitialized);
    QChar* out = m_text.data();
    const char* data = m_bytes.constData();
    const qsizetype n = m_bytes.size();
    qsizetype start = m_bodyStart;
    const auto addLine = [&](qsizetype end, int ending) {
        const qsizetype offset = out - m_text.constData();
        out = decoder.appendToBuffer(out, QByteArrayView(data + start, end - start));
        m_lines.push_back({offset, int(out - m_text.constData() - offset), start, int(end - start),
                           std::uint8_t(ending), false});
    };
    for (qsizetype i = start; i < n; ++i) {
        const char c = data[i];
        if (c != '\r' && c != '\n') continue;
        const int ending = c == '\r' && i + 1 < n && data[i + 1] == '\n' ? 2 : 1;
        addLine(i, ending);
        i += ending - 1;
        start = i + 1;
    }
    if (start < n) addLine(n, 0);
    m_text.truncate(out - m_text.constData());

    if (progress) progress->start(title, 0, int(m_lines.size()));
    const QChar* text = m_text.constData();
    const char16_t first = m_point ? char16_t(m_letter) : u'X';
    for (std::size_t index = 0; index < m_lines.size(); ++index) {
        const Line& l = m_lines[index];
        // The record is the line without its leading white space, as the checks and the loaders cut it;
        // empty lines, H lines and records of another letter are no rows (they stay in the file).
        int indent = 0;
        while (indent < l.length && text[l.offset + indent].unicode() < 128 &&
               isSpsSpace(char(text[l.offset + indent].unicode())))
            ++indent;
        if (indent < l.length && text[l.offset + indent].unicode() == first)
            m_rows.push_back({int(index), indent});
        if (progress && !progress->step()) break;
    }
}

int SpsFileRows::lineNumber(int row) const {
    if (row < 0 || row >= rowCount()) return 0;
    return m_rows[std::size_t(row)].line + 1;
}

int SpsFileRows::rowOfLine(int lineNumber) const {
    const auto it = std::lower_bound(m_rows.begin(), m_rows.end(), lineNumber - 1,
                                     [](const Row& r, int line) { return r.line < line; });
    return it != m_rows.end() && it->line == lineNumber - 1 ? int(it - m_rows.begin()) : -1;
}

QStringView SpsFileRows::number(std::int64_t value, bool dot) const {
    char buffer[32];
    std::to_chars_result r = std::to_chars(buffer, buffer + sizeof buffer - 1, value);
    if (dot) *r.ptr++ = '.';
    QString& out = m_scratch[m_nextScratch++ % m_scratch.size()];
    out = QString::fromLatin1(buffer, r.ptr - buffer);
    return out;
}

QStringView SpsFileRows::field(int row, int column) const {
    const int f = column - GC_FIELDS;
    const Cuts* cuts = fieldCuts(m_point, m_layout, f);
    if (!cuts) return QStringView(u"");
    const Cut cut = (*cuts)[std::size_t(f)];
    const QStringView text = line(row);
    if (cut.first >= text.size()) return QStringView(u"");
    const QStringView value =
        text.mid(cut.first, std::min<qsizetype>(cut.last - cut.first + 1, text.size() - cut.first)).trimmed();
    if (m_point && zeroBlankField(f) && value == u"0") return QStringView(u"");
    return value;
}

QStringView SpsFileRows::cell(int row, int column) const {
    if (row < 0 || row >= rowCount() || column < 0 || column >= m_columns) return {};
    if (!m_put.empty()) {
        const auto it = m_put.find(std::uint64_t(row) * std::uint64_t(m_columns) + std::uint64_t(column));
        if (it != m_put.end()) return it->second;
    }
    switch (column) {
    case GC_LINE_NUMBER:
        return number(lineNumber(row), true);
    case GC_LENGTH:
        return number(m_lines[std::size_t(m_rows[std::size_t(row)].line)].length, false);
    case GC_FIRST:
        return line(row).left(1);
    default:
        break;
    }
    if (column == GC_RPOINTS) {
        const long long from = app::IntegerValue(cell(row, GC_FIELDS + 7));
        const long long to = app::IntegerValue(cell(row, GC_FIELDS + 8));
        return number(std::llabs(to - from) + 1, false);
    }
    return field(row, column);
}

void SpsFileRows::setCell(int row, int column, const QString& text) {
    if (row < 0 || row >= rowCount() || column < 0 || column >= m_columns) return;
    m_put[std::uint64_t(row) * std::uint64_t(m_columns) + std::uint64_t(column)] = text;
}

void SpsFileRows::removeRow(int row) {
    if (row < 0 || row >= rowCount()) return;
    m_lines[std::size_t(m_rows[std::size_t(row)].line)].dropped = true;
    m_rows.erase(m_rows.begin() + row);
    if (m_put.empty()) return;
    // The texts put into later rows move up with them.
    std::unordered_map<std::uint64_t, QString> moved;
    for (auto& [key, text] : m_put) {
        const std::uint64_t r = key / std::uint64_t(m_columns);
        if (r == std::uint64_t(row)) continue;
        moved.emplace(r > std::uint64_t(row) ? key - std::uint64_t(m_columns) : key, std::move(text));
    }
    m_put = std::move(moved);
}

const QString* SpsFileRows::changedField(int row, int field) const {
    if (m_put.empty()) return nullptr;
    const auto it =
        m_put.find(std::uint64_t(row) * std::uint64_t(m_columns) + std::uint64_t(GC_FIELDS + field));
    if (it == m_put.end() || QStringView(it->second) == this->field(row, GC_FIELDS + field)) return nullptr;
    return &it->second;
}

bool SpsFileRows::changed(int row) const {
    if (m_put.empty()) return false;
    for (int f = 0; f < GC_FIELD_COUNT; ++f)
        if (changedField(row, f)) return true;
    return false;
}

bool SpsFileRows::formatRecord(int row, QByteArray& record, QString& error) const {
    const bool old = m_layout == SPS_VERSION_OLD;
    const Puts& puts =
        m_point ? (old ? kPointOldPuts : kPoint21Puts) : (old ? kRelationOldPuts : kRelation21Puts);
    const Cuts& cuts = layoutCuts(m_point, m_layout);
    const std::span<const SpsGridColumn> columns = m_point ? spsPointGridColumns() : spsRelationGridColumns();
    const Row& r = m_rows[std::size_t(row)];
    const Line& l = m_lines[std::size_t(r.line)];
    const QStringView text = line(row);
    // The record's own bytes: only the changed fields are written anew, every other byte stays.
    record = QByteArray(m_bytes.constData() + l.byteOffset + r.indent, l.byteLength - r.indent);
    // Where each column (UTF-16 unit) of the record begins in its bytes: one byte each, but in a UTF-8 line
    // holding letters that take more.
    std::vector<qsizetype> starts;
    if (m_utf8 && record.size() != text.size()) {
        starts.reserve(std::size_t(text.size()));
        for (qsizetype b = 0; b < record.size();) {
            const unsigned char c = static_cast<unsigned char>(record[b]);
            const int n = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : 4;
            starts.push_back(b);
            // A letter beyond the 16-bit range takes two columns of the text.
            if (n == 4) starts.push_back(b);
            b += n;
        }
    }
    const qsizetype size = record.size();
    const qsizetype length = starts.empty() ? size : qsizetype(starts.size());
    const auto byteOf = [&](qsizetype column) {
        if (column >= length) return size + (column - length);
        return starts.empty() ? column : starts[std::size_t(column)];
    };
    const auto named = [&](int f, QStringView typed) {
        return QStringLiteral("%1. line: %2=%3")
            .arg(lineNumber(row))
            .arg(QString::fromLatin1(columns[std::size_t(GC_FIELDS + f)].heading), typed.toString());
    };

    struct Edit {
        int field;
        QStringView typed;
        QByteArray bytes;
    };
    std::vector<Edit> edits;
    for (int f = 0; f < GC_FIELD_COUNT; ++f) {
        const QString* put = changedField(row, f);
        if (!put) continue;
        const Put& format = puts[std::size_t(f)];
        const QStringView typed(*put);
        // A wider text would shift every field after it.
        if (typed.size() > format.width) {
            error = QStringLiteral("%1 > %2").arg(named(f, typed), QString::number(format.width));
            return false;
        }
        if (writesUtf8()) {
            // A letter of two or more bytes would shift every column after it, where the check and the
            // import cut the record by its bytes.
            for (qsizetype i = 0; i < typed.size(); ++i) {
                if (typed[i].unicode() < 0x80) continue;
                const qsizetype units = typed[i].isHighSurrogate() && i + 1 < typed.size() ? 2 : 1;
                error =
                    QStringLiteral("%1: '%2' takes more than one byte in this UTF-8 file and would shift the "
                                   "columns after it")
                        .arg(named(f, typed), typed.mid(i, units).toString());
                return false;
            }
        } else if (const QString missing = platform::missingInWindows1250(typed); !missing.isEmpty()) {
            // A letter the code page lacks would be written as another one.
            error = QStringLiteral("%1: '%2' cannot be written in the file's code page (Windows-1250)")
                        .arg(named(f, typed), missing);
            return false;
        }
        const QString pad(format.width - typed.size(), QLatin1Char(' '));
        edits.push_back({f, typed, encode(format.left ? typed.toString() + pad : pad + typed.toString())});
    }
    // From the last field to the first, so that the columns of the earlier ones stand where they stood.
    for (auto edit = edits.rbegin(); edit != edits.rend(); ++edit) {
        const Cut cut = cuts[std::size_t(edit->field)];
        const qsizetype first = byteOf(cut.first);
        const qsizetype end = byteOf(cut.last + 1);
        if (record.size() < first) record.append(first - record.size(), ' ');
        record.replace(first, std::min(end, record.size()) - first, edit->bytes);
    }
    // Each written field as the import and the check read it: cut from the record's bytes and decoded on
    // its own. A record that was not one byte per column before keeps the columns it had.
    if (starts.empty()) {
        const std::string_view bytes(record.constData(), std::size_t(record.size()));
        for (const Edit& edit : edits) {
            const Cut cut = cuts[std::size_t(edit.field)];
            const std::string_view cutField =
                trimSps(cutSpsField(bytes, cut.first, cut.last - cut.first + 1));
            const QString read =
                platform::decodeText(QByteArrayView(cutField.data(), qsizetype(cutField.size())));
            if (read != trimmedAsLoaded(edit.typed)) {
                error = QStringLiteral("%1 would be read back from the file as '%2'")
                            .arg(named(edit.field, edit.typed), read);
                return false;
            }
        }
    }
    return true;
}

QByteArray SpsFileRows::encode(QStringView text) const {
    return writesUtf8() ? text.toUtf8() : platform::toWindows1250(text);
}

bool SpsFileRows::formatFile(const QString& note, QByteArray& bytes, QString& error) const {
    if (m_layout != SPS_VERSION_OLD && m_layout != SPS_VERSION_REV21) {
        error = QStringLiteral("You should select SPS version to be able to take the lines into pieces!");
        return false;
    }
    // The records written anew, by line.
    std::unordered_map<int, QByteArray> records;
    bool lettersWritten = false;
    for (int row = 0; row < rowCount(); ++row) {
        if (!changed(row)) continue;
        QByteArray record;
        if (!formatRecord(row, record, error)) return false;
        lettersWritten = lettersWritten || hasNonAscii(record);
        records.emplace(m_rows[std::size_t(row)].line, std::move(record));
    }
    const QByteArrayView all(m_bytes);
    // The note ends as the file's first line ends.
    QByteArrayView ending("\r\n");
    for (const Line& l : m_lines)
        if (l.ending > 0) {
            ending = all.sliced(l.byteOffset + l.byteLength, l.ending);
            break;
        }
    QString first = note;
    if (first.size() < 80) first += QString(80 - first.size(), QLatin1Char(' '));
    QByteArray out;
    out.reserve(m_bytes.size() + qsizetype(records.size()) * 84 + 84);
    out += all.first(m_bodyStart);
    const QByteArray noteBytes = encode(first);
    lettersWritten = lettersWritten || hasNonAscii(noteBytes);
    out += noteBytes;
    out += ending;
    // Lines kept as they were are copied in runs.
    qsizetype run = m_bodyStart;
    qsizetype runEnd = run;
    for (std::size_t index = 0; index < m_lines.size(); ++index) {
        const Line& l = m_lines[index];
        const qsizetype lineEnd = l.byteOffset + l.byteLength + l.ending;
        const auto record = records.find(int(index));
        if (!l.dropped && record == records.end()) {
            runEnd = lineEnd;
            continue;
        }
        out += all.sliced(run, runEnd - run);
        if (!l.dropped) {
            // The leading blanks stay; the record and the line's own end follow them.
            const auto row = std::lower_bound(m_rows.begin(), m_rows.end(), int(index),
                                              [](const Row& r, int line) { return r.line < line; });
            const int indent = row != m_rows.end() && row->line == int(index) ? row->indent : 0;
            out += all.sliced(l.byteOffset, indent);
            out += record->second;
            out += all.sliced(l.byteOffset + l.byteLength, l.ending);
        }
        run = runEnd = lineEnd;
    }
    out += all.sliced(run, runEnd - run);
    // A file of Windows-1250 letters whose bytes read as UTF-8 would be read with other letters (the program
    // takes valid UTF-8 for UTF-8).
    if (!writesUtf8() && (lettersWritten || !m_utf8)) {
        const QByteArrayView body = QByteArrayView(out).sliced(m_bodyStart);
        if (hasNonAscii(body) && platform::isValidUtf8(body)) {
            error =
                QStringLiteral("The saved file would be read as UTF-8 and its letters would change; nothing "
                               "is written.");
            return false;
        }
    }
    bytes = std::move(out);
    return true;
}

bool SpsFileRows::save(const QString& path, const QString& backupPath, const QString& note, QString& error) {
    QByteArray bytes;
    if (!formatFile(note, bytes, error)) return false;
    // What another program (the text editor "Show file" opens) wrote since the file was read is not
    // written over unseen.
    if (!unchangedOnDisk(path, error)) return false;
    if (!SaveSpsFile(path, backupPath, bytes, error)) return false;
    // The grid goes on with the lines of the saved file, read as a new load would read them.
    parse(std::move(bytes), nullptr, QString());
    return true;
}

bool SpsFileRows::unchangedOnDisk(const QString& path, QString& error) const {
    QFile current(path);
    if (!current.open(QIODevice::ReadOnly)) {
        error = fileOpenMessage(path, current.errorString());
        return false;
    }
    // Piece by piece against the bytes held, so that a large file is not held twice.
    bool same = current.size() == m_bytes.size();
    std::vector<char> piece(std::size_t(1) << 20);
    qsizetype at = 0;
    while (same) {
        const qint64 got = current.read(piece.data(), qint64(piece.size()));
        if (got < 0) {
            error = fileReadMessage(path, current.errorString());
            return false;
        }
        if (got == 0) break;
        same = at + got <= m_bytes.size() &&
               std::memcmp(piece.data(), m_bytes.constData() + at, std::size_t(got)) == 0;
        at += qsizetype(got);
    }
    same = same && at == m_bytes.size();
    if (!same) {
        error = QStringLiteral("%1 was changed on disk since it was read; it was not saved. Open it again to "
                               "see the changes.")
                    .arg(path);
        return false;
    }
    return true;
}

QString spsBackupPath(const QString& path) {
    const QFileInfo info(path);
    const QDir dir = info.dir();
    const QString name = info.completeBaseName();
    const QString suffix = info.suffix();
    for (int n = 0;; ++n) {
        const QString file = suffix.isEmpty() ? QStringLiteral("%1(%2)").arg(name).arg(n)
                                              : QStringLiteral("%1(%2).%3").arg(name).arg(n).arg(suffix);
        const QString candidate = dir.filePath(file);
        // A link whose target is gone still holds its name.
        if (const QFileInfo taken(candidate); !taken.exists() && !taken.isSymLink()) return candidate;
    }
}

bool SaveSpsFile(const QString& path, const QString& backupPath, const QByteArray& bytes, QString& error) {
    // The old file (or the link the person opened) becomes the backup by its name; the new one is made
    // whole beside it and takes the name.
    platform::WholeFile file(path);
    file.keepOldAs(backupPath);
    if (!file.open()) {
        error = QStringLiteral("%1 file can not be created!\n%2").arg(path, file.reason());
        return false;
    }
    if (!file.write(bytes) || !file.commit()) {
        error = QStringLiteral("%1 file can not be written!\n%2").arg(path, file.reason());
        return false;
    }
    return true;
}

} // namespace sps
