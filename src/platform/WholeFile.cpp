#include "platform/WholeFile.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace platform {

WholeFile::WholeFile(const QString& path) : m_path(path), m_file(path) {}

WholeFile::~WholeFile() {
    if (m_file.isOpen() && !m_committed) m_file.cancelWriting();
}

bool WholeFile::open() {
    errno = 0;
    if (!m_file.open(QIODevice::WriteOnly)) {
        // The person reads the system's reason as the C library gives it.
        fail(errno != 0 ? QString::fromLocal8Bit(std::strerror(errno)) : m_file.errorString());
        return false;
    }
    return true;
}

bool WholeFile::write(QByteArrayView bytes) {
    if (m_failed) return false;
    if (!m_file.isOpen()) {
        fail(QStringLiteral("the file is not open"));
        return false;
    }
    qsizetype done = 0;
    while (done < bytes.size()) {
        const qint64 n = m_file.write(bytes.data() + done, bytes.size() - done);
        if (n <= 0) {
            fail(m_file.errorString());
            return false;
        }
        done += qsizetype(n);
    }
    return true;
}

bool WholeFile::commit() {
    if (!m_file.isOpen()) {
        if (!m_failed) fail(QStringLiteral("the file is not open"));
        return false;
    }
    flush();
    if (m_failed) {
        m_file.cancelWriting();
        // Closes the device and removes the temporary file.
        (void)m_file.commit();
        return false;
    }
    if (!m_file.commit()) {
        fail(m_file.errorString());
        return false;
    }
    m_committed = true;
    return true;
}

bool WholeFile::flush() {
    if (!m_file.isOpen()) {
        if (!m_failed) fail(QStringLiteral("the file is not open"));
        return false;
    }
    // A failure inside a write through device() shows in the device's error.
    if (!m_failed && m_file.error() != QFileDevice::NoError) fail(m_file.errorString());
    // QSaveFile::commit() ignores the failure of its own flush, so the buffer is flushed and checked here,
    // and the data is on disk before the rename makes it the target.
    if (!m_failed && !m_file.flush()) {
        // A short write (a disk that fills inside the buffer) leaves Qt without the system's reason; the
        // write that failed left it in errno.
        const int error = errno;
        const QString reason = m_file.errorString();
        fail(error != 0 && (reason.isEmpty() || reason == QLatin1String("Unknown error"))
                 ? QString::fromLocal8Bit(std::strerror(error))
                 : reason);
    }
    if (!m_failed && m_file.error() != QFileDevice::NoError) fail(m_file.errorString());
    if (!m_failed) {
        const int fd = m_file.handle();
        if (fd >= 0 && ::fsync(fd) != 0) fail(QString::fromLocal8Bit(std::strerror(errno)));
    }
    return !m_failed;
}

void WholeFile::cancel() {
    if (!m_file.isOpen()) return;
    m_file.cancelWriting();
    (void)m_file.commit();
}

QString WholeFile::errorString() const {
    return QStringLiteral("%1: %2").arg(m_path, m_reason);
}

void WholeFile::fail(const QString& reason) {
    if (m_failed) return;
    m_failed = true;
    m_reason = reason.isEmpty() ? QStringLiteral("write error") : reason;
}

} // namespace platform
