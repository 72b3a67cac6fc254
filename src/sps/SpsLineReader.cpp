/*
 * Cuts a stream of bytes into lines held in one buffer that is refilled as needed. next scans the
 * unread bytes between m_pos and m_end for a line end; when it finds none it calls fill, which
 * moves those bytes to the front and reads more behind them, and the scan goes on. open must
 * succeed before next is called, since it gives the buffer its size. A line handed out is a view
 * into the buffer and holds only until the following call of next.
 */
#include "sps/SpsLineReader.h"

#include <cstring>

namespace sps {

namespace {
constexpr std::size_t kReaderBlockSize = 64 * 1024;
}

QString fileOpenMessage(const QString& path, const QString& reason) {
    return QStringLiteral("%1 file can not be opened!\n%2").arg(path, reason);
}

QString fileReadMessage(const QString& path, const QString& reason) {
    return QStringLiteral("%1 file can not be read!\n%2").arg(path, reason);
}

SpsLineReader::SpsLineReader(const QString& path) : m_file(path) {}

bool SpsLineReader::open() {
    if (!m_file.open(QIODevice::ReadOnly)) {
        m_message = fileOpenMessage(m_file.fileName(), m_file.errorString());
        m_failed = true;
        return false;
    }
    m_buffer.resize(kReaderBlockSize);
    return true;
}

bool SpsLineReader::fill() {
    // Keep the unfinished line at the front and read behind it; a line longer than the buffer grows it.
    if (m_pos > 0) {
        std::memmove(m_buffer.data(), m_buffer.data() + m_pos, m_end - m_pos);
        m_end -= m_pos;
        m_pos = 0;
    }
    // With a full buffer the read would ask for 0 bytes, and its answer of 0 would pass for the
    // end of the file.
    if (m_end == m_buffer.size()) m_buffer.resize(m_buffer.size() * 2);
    const qint64 got = m_file.read(m_buffer.data() + m_end, qint64(m_buffer.size() - m_end));
    if (got < 0) {
        m_message = fileReadMessage(m_file.fileName(), m_file.errorString());
        m_failed = true;
        return false;
    }
    if (got == 0) {
        m_eof = true;
        return false;
    }
    m_end += std::size_t(got);
    return true;
}

bool SpsLineReader::next(std::string_view& line) {
    if (m_failed) return false;
    std::size_t scanFrom = m_pos;
    for (;;) {
        if (m_skipLf && m_pos < m_end) {
            m_skipLf = false;
            if (m_buffer[m_pos] == '\n') ++m_pos;
            scanFrom = m_pos;
        }
        const char* data = m_buffer.data();
        std::size_t i = scanFrom;
        while (i < m_end && data[i] != '\n' && data[i] != '\r')
            ++i;
        if (i < m_end) {
            line = std::string_view(data + m_pos, i - m_pos);
            if (data[i] == '\r') {
                if (i + 1 < m_end) {
                    if (data[i + 1] == '\n') ++i;
                } else {
                    m_skipLf = true;
                }
            }
            m_pos = i + 1;
            return true;
        }
        const std::size_t scanned = m_end - m_pos;
        if (m_eof || !fill()) {
            if (m_failed) return false;
            if (m_pos < m_end) {
                line = std::string_view(m_buffer.data() + m_pos, m_end - m_pos);
                m_pos = m_end;
                return true;
            }
            return false;
        }
        // fill may have moved m_pos, so the place to go on is rebuilt from the count of bytes
        // already searched.
        scanFrom = m_pos + scanned;
    }
}

} // namespace sps
