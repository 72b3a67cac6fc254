#include "sps/CleanTextFile.h"

#include "sps/SpsLineReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace sps {

namespace {

constexpr qint64 kBlockSize = 64 * 1024;
constexpr unsigned char kBom[3] = {0xEF, 0xBB, 0xBF};

QString readErrorText() {
    return QStringLiteral("Read error!");
}
QString writeErrorText() {
    return QStringLiteral("Write error!");
}

// Collects the kept bytes and writes them out in blocks; counts only when there is no device.
class Sink {
public:
    explicit Sink(QIODevice* device) : m_device(device) {
        if (m_device) m_buffer.resize(std::size_t(kBlockSize) * 2);
    }
    void put(const char* p, std::size_t n) {
        if (!m_device) return;
        if (m_used + n > m_buffer.size() && !flush()) return;
        if (n > m_buffer.size()) {
            write(p, n);
            return;
        }
        std::memcpy(m_buffer.data() + m_used, p, n);
        m_used += n;
    }
    void put(char c) {
        if (!m_device) return;
        if (m_used == m_buffer.size() && !flush()) return;
        m_buffer[m_used++] = c;
    }
    void putRepeated(char c, unsigned long long n) {
        while (n-- > 0 && !m_failed)
            put(c);
    }
    bool flush() {
        if (!m_device || m_failed) return !m_failed;
        write(m_buffer.data(), m_used);
        m_used = 0;
        return !m_failed;
    }
    bool failed() const { return m_failed; }

private:
    void write(const char* p, std::size_t n) {
        if (n > 0 && m_device->write(p, qint64(n)) != qint64(n)) m_failed = true;
    }

    QIODevice* m_device;
    std::vector<char> m_buffer;
    std::size_t m_used = 0;
    bool m_failed = false;
};

// The byte rules as a stream over blocks, so a byte-order mark or a CR run may cross a block boundary.
class Stripper {
public:
    // False at a TAB.
    bool feed(const char* data, std::size_t n, Sink& out) {
        const char* p = data;
        const char* end = data + n;
        while (p < end) {
            if (m_atStart) {
                const unsigned char c = static_cast<unsigned char>(*p);
                if (c == kBom[m_bomMatched]) {
                    ++p;
                    if (++m_bomMatched == 3) {
                        m_removed += 3;
                        m_bomMatched = 0;
                    }
                    continue;
                }
                // The bytes taken for the start of a mark were ordinary text.
                m_atStart = false;
                out.put(reinterpret_cast<const char*>(kBom), std::size_t(m_bomMatched));
                m_bomMatched = 0;
            }
            if (m_pendingCr == 0) {
                // The run of bytes that are kept as they are.
                const char* q = p;
                while (q < end && (static_cast<unsigned char>(*q) >= 32 || *q == '\n'))
                    ++q;
                out.put(p, std::size_t(q - p));
                p = q;
                if (p == end) break;
            }
            const unsigned char c = static_cast<unsigned char>(*p++);
            if (c == '\t') return false;
            if (c == '\r') {
                ++m_pendingCr;
            } else if (c == '\n') {
                // CR CR LF loses its first CR; other CRs are line ends of their own and stay.
                if (m_pendingCr >= 2) {
                    ++m_removed;
                    --m_pendingCr;
                }
                out.putRepeated('\r', m_pendingCr);
                m_pendingCr = 0;
                out.put('\n');
            } else if (c < 32) {
                out.putRepeated('\r', m_pendingCr);
                m_pendingCr = 0;
                ++m_removed;
            } else {
                out.putRepeated('\r', m_pendingCr);
                m_pendingCr = 0;
                out.put(static_cast<char>(c));
            }
        }
        return true;
    }

    void finish(Sink& out) {
        if (m_atStart) out.put(reinterpret_cast<const char*>(kBom), std::size_t(m_bomMatched));
        m_bomMatched = 0;
        out.putRepeated('\r', m_pendingCr);
        m_pendingCr = 0;
    }

    long long removed() const { return m_removed; }

private:
    bool m_atStart = true;
    int m_bomMatched = 0;
    unsigned long long m_pendingCr = 0;
    long long m_removed = 0;
};

// Runs the input through the rules into output (or only counts without one).
int strip(QIODevice* output, QIODevice& input, QString* message) {
    Sink out(output);
    Stripper stripper;
    std::vector<char> block(static_cast<std::size_t>(kBlockSize));
    for (;;) {
        const qint64 got = input.read(block.data(), kBlockSize);
        if (got < 0) {
            if (message) *message = readErrorText();
            return CLEAN_FAILED;
        }
        if (got == 0) break;
        if (!stripper.feed(block.data(), std::size_t(got), out)) return CLEAN_TAB_FOUND;
        // Counting only asks whether anything is to be removed; the writing pass finds any TAB later on.
        if (!output && stripper.removed() > 0)
            return int(std::min<long long>(stripper.removed(), 0x7FFFFFFF));
        if (out.failed()) {
            if (message) *message = writeErrorText();
            return CLEAN_FAILED;
        }
    }
    stripper.finish(out);
    if (!out.flush()) {
        if (message) *message = writeErrorText();
        return CLEAN_FAILED;
    }
    // A count beyond an int would be a file of gigabytes of control bytes; it is reported as the limit.
    return stripper.removed() > 0x7FFFFFFF ? 0x7FFFFFFF : int(stripper.removed());
}

QString nameWith(const QFileInfo& info, const QString& tail) {
    const QString suffix = info.suffix();
    const QString name = info.completeBaseName() + tail;
    return info.dir().filePath(suffix.isEmpty() ? name : name + QLatin1Char('.') + suffix);
}

bool renameReplacing(const QString& from, const QString& to) {
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

} // namespace

int StripControlChars(QIODevice& output, QIODevice& input, QString* message) {
    return strip(&output, input, message);
}

QString freeBackupPath(const QString& path) {
    const QFileInfo info(path);
    QString backup = nameWith(info, QStringLiteral("_original"));
    for (int n = 0; QFileInfo::exists(backup) || QFileInfo(backup).isSymLink(); ++n)
        backup = nameWith(info, QStringLiteral("_original(%1)").arg(n));
    return backup;
}

CleanOutcome CleanTextFile(const QString& path) {
    CleanOutcome outcome;
    QFile input(path);
    if (!input.open(QIODevice::ReadOnly)) {
        outcome.result = CLEAN_FAILED;
        outcome.message = fileOpenMessage(path, input.errorString());
        return outcome;
    }
    // Most files are clean: a first pass only looks for a byte to remove, so they are never written.
    const int found = strip(nullptr, input, &outcome.message);
    if (found <= 0) {
        outcome.result = found;
        return outcome;
    }
    if (!input.seek(0)) {
        outcome.result = CLEAN_FAILED;
        outcome.message = readErrorText();
        return outcome;
    }

    const QFileInfo info(path);
    QTemporaryFile work(info.dir().filePath(info.completeBaseName() + QStringLiteral("_XXXXXX.tmp")));
    if (!work.open()) {
        outcome.result = CLEAN_FAILED;
        outcome.message = fileOpenMessage(work.fileTemplate(), work.errorString());
        return outcome;
    }
    const int removed = strip(&work, input, &outcome.message);
    input.close();
    if (removed >= 0 && !work.flush()) {
        outcome.message = writeErrorText();
        outcome.result = CLEAN_FAILED;
        return outcome;
    }
    if (removed <= 0) {
        // The file changed between the passes; nothing is replaced.
        outcome.result = removed;
        return outcome;
    }
    work.setPermissions(info.permissions());

    // The unchanged bytes keep a name of their own, then the cleaned copy takes the file's name; the file
    // is never missing where the folder allows hard links.
    const QString backup = freeBackupPath(path);
    const QByteArray from = QFile::encodeName(path);
    const QByteArray to = QFile::encodeName(backup);
    if (::link(from.constData(), to.constData()) == 0) {
        if (!renameReplacing(work.fileName(), path)) {
            const QString reason = QString::fromLocal8Bit(std::strerror(errno));
            QFile::remove(backup);
            outcome.result = CLEAN_FAILED;
            outcome.message = fileOpenMessage(path, reason);
            return outcome;
        }
    } else {
        if (!renameReplacing(path, backup)) {
            outcome.result = CLEAN_FAILED;
            outcome.message = fileOpenMessage(backup, QString::fromLocal8Bit(std::strerror(errno)));
            return outcome;
        }
        if (!renameReplacing(work.fileName(), path)) {
            const QString reason = QString::fromLocal8Bit(std::strerror(errno));
            renameReplacing(backup, path);
            outcome.result = CLEAN_FAILED;
            outcome.message = fileOpenMessage(path, reason);
            return outcome;
        }
    }
    work.setAutoRemove(false);
    outcome.result = removed;
    outcome.backupPath = backup;
    return outcome;
}

} // namespace sps
