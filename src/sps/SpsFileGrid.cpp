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

namespace sps {

namespace {

constexpr SpsGridColumn kPointColumns[] = {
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

constexpr SpsGridColumn kRelationColumns[] = {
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

constexpr Cuts kPointOldCuts = {{{1, 16},
                                 {17, 24},
                                 {25, 25},
                                 {26, 27},
                                 {28, 31},
                                 {32, 35},
                                 {36, 39},
                                 {40, 41},
                                 {42, 45},
                                 {46, 54},
                                 {55, 64},
                                 {65, 70},
                                 {71, 73},
                                 {74, 79}}};
constexpr Cuts kPoint21Cuts = {{{1, 10},
                                {11, 20},
                                {23, 23},
                                {24, 25},
                                {26, 29},
                                {30, 33},
                                {34, 37},
                                {38, 39},
                                {40, 45},
                                {46, 54},
                                {55, 64},
                                {65, 70},
                                {71, 73},
                                {74, 79}}};
constexpr Cuts kRelationOldCuts = {{{1, 6},
                                    {7, 10},
                                    {11, 11},
                                    {12, 12},
                                    {13, 28},
                                    {29, 36},
                                    {37, 37},
                                    {38, 41},
                                    {42, 45},
                                    {46, 46},
                                    {47, 62},
                                    {63, 70},
                                    {71, 78},
                                    {79, 79}}};
constexpr Cuts kRelation21Cuts = {{{1, 6},
                                   {7, 14},
                                   {15, 15},
                                   {16, 16},
                                   {17, 26},
                                   {27, 36},
                                   {37, 37},
                                   {38, 42},
                                   {43, 47},
                                   {48, 48},
                                   {49, 58},
                                   {59, 68},
                                   {69, 78},
                                   {79, 79}}};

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

// Point fields shown empty when they read "0": static correction, seismic datum, uphole time, day, time.
bool zeroBlankField(int field) {
    return field == 4 || field == 6 || field == 7 || field == 12 || field == 13;
}

} // namespace

std::span<const SpsGridColumn> spsPointGridColumns() {
    return kPointColumns;
}

std::span<const SpsGridColumn> spsRelationGridColumns() {
    return kRelationColumns;
}

SpsFileRows::SpsFileRows(char letter, int layout)
    : m_point(letter == 'R' || letter == 'S'), m_letter(m_point ? letter : 'X'), m_layout(layout),
      m_columns(m_point ? int(std::size(kPointColumns)) : int(std::size(kRelationColumns))) {}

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
    const Cuts* cuts = nullptr;
    if (m_point) {
        if (m_layout == SPS_VERSION_OLD)
            cuts = &kPointOldCuts;
        else if (m_layout == SPS_VERSION_REV21 || f >= 9)
            cuts = &kPoint21Cuts; // easting to time stand in the same columns in both layouts
    } else {
        cuts = m_layout == SPS_VERSION_OLD ? &kRelationOldCuts : &kRelation21Cuts;
    }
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

bool SpsFileRows::changed(int row) const {
    if (m_put.empty()) return false;
    for (int f = 0; f < GC_FIELD_COUNT; ++f) {
        const auto it =
            m_put.find(std::uint64_t(row) * std::uint64_t(m_columns) + std::uint64_t(GC_FIELDS + f));
        if (it != m_put.end() && QStringView(it->second) != field(row, GC_FIELDS + f)) return true;
    }
    return false;
}

bool SpsFileRows::formatRecord(int row, QString& record, QString& error) const {
    const Puts& puts = m_point ? (m_layout == SPS_VERSION_OLD ? kPointOldPuts : kPoint21Puts)
                               : (m_layout == SPS_VERSION_OLD ? kRelationOldPuts : kRelation21Puts);
    const std::span<const SpsGridColumn> columns = m_point ? spsPointGridColumns() : spsRelationGridColumns();
    record = QString(1, QLatin1Char(m_letter));
    for (int f = 0; f < GC_FIELD_COUNT; ++f) {
        const Put& put = puts[std::size_t(f)];
        const QStringView text = cell(row, GC_FIELDS + f);
        // A wider text would shift every field after it.
        if (text.size() > put.width) {
            error =
                QStringLiteral("%1. line: %2=%3 > %4")
                    .arg(lineNumber(row))
                    .arg(QString::fromLatin1(columns[std::size_t(GC_FIELDS + f)].heading), text.toString())
                    .arg(put.width);
            return false;
        }
        // A letter the file's code page lacks would be written as another one.
        if (!m_utf8) {
            if (const QString missing = platform::missingInWindows1250(text); !missing.isEmpty()) {
                error = QStringLiteral("%1. line: %2=%3: '%4' cannot be written in the file's code page "
                                       "(Windows-1250)")
                            .arg(lineNumber(row))
                            .arg(QString::fromLatin1(columns[std::size_t(GC_FIELDS + f)].heading),
                                 text.toString(), missing);
                return false;
            }
        }
        record += QString(put.gap, QLatin1Char(' '));
        const QString pad(put.width - text.size(), QLatin1Char(' '));
        if (put.left)
            record += text.toString() + pad;
        else
            record += pad + text.toString();
    }
    return true;
}

QByteArray SpsFileRows::encode(QStringView text) const {
    return m_utf8 ? text.toUtf8() : platform::toWindows1250(text);
}

bool SpsFileRows::formatFile(const QString& note, QByteArray& bytes, QString& error) const {
    if (m_layout != SPS_VERSION_OLD && m_layout != SPS_VERSION_REV21) {
        error = QStringLiteral("You should select SPS version to be able to take the lines into pieces!");
        return false;
    }
    // The records written anew, by line.
    std::unordered_map<int, QByteArray> records;
    for (int row = 0; row < rowCount(); ++row) {
        if (!changed(row)) continue;
        QString record;
        if (!formatRecord(row, record, error)) return false;
        records.emplace(m_rows[std::size_t(row)].line, encode(record));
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
    out += encode(first);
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
    bytes = std::move(out);
    return true;
}

bool SpsFileRows::save(const QString& path, const QString& backupPath, const QString& note, QString& error) {
    QByteArray bytes;
    if (!formatFile(note, bytes, error)) return false;
    // What another program (the text editor "Show file" opens) wrote since the file was read is not
    // written over unseen.
    QFile current(path);
    if (!current.open(QIODevice::ReadOnly)) {
        error = fileOpenMessage(path, current.errorString());
        return false;
    }
    const QByteArray onDisk = current.readAll();
    if (current.error() != QFileDevice::NoError) {
        error = fileReadMessage(path, current.errorString());
        return false;
    }
    current.close();
    if (onDisk != m_bytes) {
        error = QStringLiteral("%1 was changed on disk since it was read; it was not saved. Open it again to "
                               "see the changes.")
                    .arg(path);
        return false;
    }
    if (!SaveSpsFile(path, backupPath, bytes, error)) return false;
    // The grid goes on with the lines of the saved file, read as a new load would read them.
    parse(std::move(bytes), nullptr, QString());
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
