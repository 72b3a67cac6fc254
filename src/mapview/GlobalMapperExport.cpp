/*
 * Writes the points of a view state as text rows into two files, one for receivers and wells and
 * one for sources. writeFiles opens both targets, lets writeReceivers and writeSources fill them
 * through a RowWriter, and commits only after both have been written and flushed. The exporter
 * holds the view state by reference, so the state must outlive it. Line changes are found by
 * comparing neighbours in the 2D lists, so the annotation relies on the points of a line standing
 * next to each other.
 */
#include "mapview/GlobalMapperExport.h"

#include "platform/TextCodec.h"
#include "platform/WholeFile.h"

#include <QDir>

#include <algorithm>
#include <cstdio>
#include <string>

namespace mapview {

namespace {

// The buffer is handed on once it holds 1 MiB. The extra 4096 bytes reserved with it take the row
// that passes this mark, so an ordinary row does not make the string reallocate.
constexpr std::size_t kFlushAt = 1 << 20;

// Collects the rows in memory and hands them to the device in large pieces.
class RowWriter {
public:
    explicit RowWriter(QIODevice& device) : m_device(device) { m_buffer.reserve(kFlushAt + 4096); }

    // snprintf returns the length it wanted, which can exceed the array for huge values, so at
    // most 95 characters are taken. An easting of 500000.5 and a northing of 200000 give
    // "500000.50 200000.00 1.00".
    void point(double easting, double northing) {
        char text[96];
        const int n = std::snprintf(text, sizeof text, "%.2f %.2f %.2f", easting, northing, 1.0);
        if (n > 0) m_buffer.append(text, std::size_t(std::min<int>(n, int(sizeof text) - 1)));
    }
    void number(int value) {
        char text[16];
        const int n = std::snprintf(text, sizeof text, "%d", value);
        if (n > 0) m_buffer.append(text, std::size_t(n));
    }
    void blank() { m_buffer.push_back(' '); }
    void text(const QString& value) {
        platform::appendWindows1250(m_buffer, reinterpret_cast<const char16_t*>(value.utf16()), value.size());
    }
    // The size is checked only here, so a row is not split between two device writes. The last
    // rows stay in the buffer until the caller calls flush(); there is no destructor that does it.
    void endRow() {
        m_buffer.append("\r\n", 2);
        if (m_buffer.size() >= kFlushAt) flush();
    }
    // A short write counts as a failure too. The failure is remembered, so the final flush still
    // reports one from an earlier piece, and the buffer is emptied even then to keep it from
    // growing.
    bool flush() {
        if (!m_buffer.empty() &&
            m_device.write(m_buffer.data(), qint64(m_buffer.size())) != qint64(m_buffer.size()))
            m_failed = true;
        m_buffer.clear();
        return !m_failed;
    }

private:
    QIODevice& m_device;
    std::string m_buffer;
    bool m_failed = false;
};

// Whether the number is annotated as an n-th point; a step of 0 marks none.
bool multipleOf(int number, int step) {
    // Zero is tested first because a remainder by 0 is undefined.
    return step != 0 && number % step == 0;
}

// The line name of a 2D point, through its acquired line.
const QString& lineName(const ViewState& s, const MapSpsPoint& p) {
    // Static, so that the reference returned for a point without a valid line index stays valid
    // after the call.
    static const QString none;
    return p.line_index >= 0 && std::size_t(p.line_index) < s.vAL.size()
               ? s.vAL[std::size_t(p.line_index)].line
               : none;
}

// Equal indexes settle it without comparing text. Different acquired lines with the same name
// count as one line, and so do two points that have no name.
bool sameLine(const ViewState& s, const MapSpsPoint& a, const MapSpsPoint& b) {
    return a.line_index == b.line_index || lineName(s, a) == lineName(s, b);
}

} // namespace

GlobalMapperExport::GlobalMapperExport(const ViewState& state, const GlobalMapperOptions& options)
    : m_state(state), m_options(options) {}

bool GlobalMapperExport::writeReceivers(QIODevice& device) const {
    const ViewState& s = m_state;
    // A factor of 0 is taken as 1, so the divisions below stay defined.
    const double f = s.m_coordinateFactor != 0 ? double(s.m_coordinateFactor) : 1.0;
    const int m = m_options.receiverChoice;
    const bool annotated = m == GM_ANNOTATE_ENDS || m == GM_ANNOTATE_EACH_N;
    RowWriter out(device);
    const std::size_t n = s.vR2D.size();
    for (std::size_t i = 0; i < n; ++i) {
        const MapSpsPoint& p = s.vR2D[i];
        out.point(p.easting / f, p.northing / f);
        out.blank();
        // Integer division drops the last two digits: 12345 gives 123.
        const int number = p.pointNumber / 100;
        // The name before the first point is empty, so a first line without a name starts unannotated.
        const bool newLine = i == 0 ? !lineName(s, p).isEmpty() : !sameLine(s, p, s.vR2D[i - 1]);
        // The test for the last point comes first and keeps i + 1 inside the list.
        const bool lineEnds = i + 1 == n || !sameLine(s, p, s.vR2D[i + 1]);
        // One branch at most runs, so a row gets its number once even when several reasons apply.
        // With step 10 and a named line of 101, 110, 112 and 115, GM_ANNOTATE_EACH_N marks 101,
        // 110 and 115, and GM_ANNOTATE_ENDS marks 101 and 115.
        if (newLine) {
            if (annotated) out.number(number);
        } else if (m == GM_ANNOTATE_EACH_N && multipleOf(number, m_options.receiverStep)) {
            out.number(number);
        } else if (lineEnds) {
            if (annotated) out.number(number);
        }
        out.endRow();
    }
    for (const MapSpsPoint& p : s.m_receivers3D) {
        out.point(p.easting / f, p.northing / f);
        out.endRow();
    }
    for (const MapWell& w : s.m_wells) {
        out.point(w.easting / f, w.northing / f);
        out.blank();
        out.text(w.well);
        out.endRow();
    }
    return out.flush();
}

bool GlobalMapperExport::writeSources(QIODevice& device) const {
    const ViewState& s = m_state;
    const double f = s.m_coordinateFactor != 0 ? double(s.m_coordinateFactor) : 1.0;
    const int m = m_options.sourceChoice;
    RowWriter out(device);
    const std::size_t n = s.vS2D.size();
    for (std::size_t i = 0; i < n; ++i) {
        const MapSpsPoint& p = s.vS2D[i];
        out.point(p.easting / f, p.northing / f);
        out.blank();
        const int number = p.pointNumber / 100;
        const bool lineEnds = i + 1 == n || !sameLine(s, p, s.vS2D[i + 1]);
        if ((m == GM_ANNOTATE_EACH_N && multipleOf(number, m_options.sourceStep)) || lineEnds || i == 0)
            out.number(number);
        out.endRow();
    }
    for (const MapSpsPoint& p : s.m_sources3D) {
        out.point(p.easting / f, p.northing / f);
        out.endRow();
    }
    return out.flush();
}

QString GlobalMapperExport::PlainName(const QString& outputName) {
    QString name = outputName;
    // Characters are replaced one for one, so "a/b" becomes "a_b" and the name stays a single path
    // component when the suffix is added.
    for (QChar& c : name)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = QLatin1Char('_');
    return name;
}

QString GlobalMapperExport::ReceiversPath(const QString& workingDirectory, const QString& outputName) {
    return QDir(workingDirectory).filePath(PlainName(outputName) + QStringLiteral("_receivers.txt"));
}

QString GlobalMapperExport::SourcesPath(const QString& workingDirectory, const QString& outputName) {
    return QDir(workingDirectory).filePath(PlainName(outputName) + QStringLiteral("_sources.txt"));
}

platform::Status GlobalMapperExport::writeFiles(const QString& receiversPath,
                                                const QString& sourcesPath) const {
    // The two files are one export: both are written and synced before either takes its name, so that
    // a failure leaves both old files as they were.
    platform::WholeFile receivers(receiversPath);
    platform::WholeFile sources(sourcesPath);
    // Both files are opened before any row is produced, so a path that cannot be opened ends the
    // export early.
    for (platform::WholeFile* file : {&receivers, &sources})
        if (!file->open())
            return platform::Status::failure(
                QString::fromLatin1(kOpenError).arg(file->path(), file->reason()));
    const auto failed = [](platform::WholeFile& file) {
        return platform::Status::failure(QString::fromLatin1(kWriteError).arg(file.path(), file.reason()));
    };
    // The rows must reach the device before the file itself is flushed, and a failure of either
    // step returns before the first commit.
    if (!writeReceivers(receivers.device()) || !receivers.flush()) return failed(receivers);
    if (!writeSources(sources.device()) || !sources.flush()) return failed(sources);
    if (!receivers.commit()) return failed(receivers);
    if (!sources.commit()) return failed(sources);
    return platform::Status();
}

} // namespace mapview
