/*
 * Packs bytes, integers and strings into length-prefixed frames, sends them over a socket and
 * unpacks the replies. One buffer serves both directions, with the header directly before the
 * payload and m_cursor as the write or read position. A request must therefore be finished with
 * SendFrame before ReceiveFrame fetches the reply, and EndReply comes after the last value. The
 * first failure stays in m_status and makes later reads and writes return at once, so a caller can
 * run a series of them and check once.
 */
#include "db/SocketStack.h"

#include <cerrno>
#include <cmath>
#include <cstring>

#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

namespace {

// The low byte goes first whatever the host's byte order: 258 becomes 02 01 00 00. Going through
// an unsigned type keeps the shifts well defined for negative values.
void putInt(char* at, std::int32_t value) {
    const auto v = std::uint32_t(value);
    at[0] = char(v & 0xFF);
    at[1] = char((v >> 8) & 0xFF);
    at[2] = char((v >> 16) & 0xFF);
    at[3] = char((v >> 24) & 0xFF);
}

// The bytes are read as unsigned because a plain char may be signed, and a byte from 0x80 up would
// then spread its sign over the higher bytes.
std::int32_t getInt(const char* at) {
    const auto* b = reinterpret_cast<const unsigned char*>(at);
    return std::int32_t(std::uint32_t(b[0]) | (std::uint32_t(b[1]) << 8) | (std::uint32_t(b[2]) << 16) |
                        (std::uint32_t(b[3]) << 24));
}

} // namespace

CSocketStack::CSocketStack(int socket, double timeoutSeconds)
    : m_socket(socket), m_buffer(new char[kHeaderSize + SST_MAX_PAYLOAD]) {
    m_payload = m_buffer.get() + kHeaderSize;
    m_cursor = m_payload;
    // Written as a negated comparison so that NaN is caught along with zero and negative values.
    // These and infinity become 60 seconds.
    if (!(timeoutSeconds > 0) || !std::isfinite(timeoutSeconds)) timeoutSeconds = 60;
    m_timeoutSeconds = timeoutSeconds;
    // Rounding up keeps a tiny timeout from becoming 0, with which poll would not wait at all. The
    // cap is the largest int, as poll takes its timeout in that type.
    m_timeoutMs = int(std::min(std::ceil(timeoutSeconds * 1000.0), 2147483647.0));
}

// The descriptor is not closed here; it stays with whoever passed it in.
CSocketStack::~CSocketStack() = default;

// Keeps the first failure, since later ones tend to be its consequences. The result is false in
// every case, so callers can return the call directly.
bool CSocketStack::fail(int status, const QString& detail) {
    if (m_status == SST_OK) {
        m_status = status;
        m_detail = detail;
    }
    return false;
}

QString CSocketStack::errorText() const {
    QString text = QStringLiteral("Socket error: %1").arg(m_status);
    if (!m_detail.isEmpty()) text += QLatin1Char('\n') + m_detail;
    return text;
}

// Returns a null string when the text can be sent. The size counts the terminator and two bytes
// per unit, and an embedded U+0000 is refused because that character ends a text on the wire.
QString CSocketStack::unsendable(const QString& text) {
    if (text.isNull()) return QString();
    if ((qint64(text.size()) + 1) * 2 > SST_MAX_PAYLOAD)
        return QStringLiteral("a text of %1 characters is too long for one frame").arg(text.size());
    if (text.contains(QChar(0))) return QStringLiteral("a text holds the character U+0000");
    return QString();
}

// Must follow the same forms as WriteString. A null text takes 1 byte, an empty one 1 + 2 = 3, 252
// characters take 1 + 506 = 507, and 253 characters need the long form with 5 + 508 = 513.
qint64 CSocketStack::wireSize(const QString& text) {
    if (text.isNull()) return 1;
    const qint64 count = qint64(text.size()) + 1;
    return (count <= 253 ? 1 : 5) + count * 2;
}

// ----- writing

bool CSocketStack::room(int size) {
    if (m_status != SST_OK) return false;
    // A value is not split between frames: if it does not fit, the current frame goes out marked
    // as having a successor and the value starts the next one.
    if (payloadUsed() + size <= SST_MAX_PAYLOAD) return true;
    return SendFrame(1);
}

bool CSocketStack::WriteByte(std::uint8_t value) {
    if (!room(1)) return false;
    *m_cursor++ = char(value);
    return true;
}

bool CSocketStack::WriteInt(std::int32_t value) {
    if (!room(4)) return false;
    putInt(m_cursor, value);
    m_cursor += 4;
    return true;
}

// The count includes the terminator, so an empty text has count 1 and stays distinct from a null
// one, which is a single 0 byte. The count and the characters may land in different frames, as
// each asks for room separately.
bool CSocketStack::WriteString(const QString& text) {
    if (text.isNull()) return WriteByte(0);
    if (const QString why = unsendable(text); !why.isEmpty()) return fail(SST_TOO_LARGE, why);
    const int count = int(text.size()) + 1;
    if (count <= 253) {
        if (!WriteByte(std::uint8_t(count))) return false;
    } else {
        // The marker travels with its count.
        if (!room(5)) return false;
        *m_cursor++ = char(SST_LONG_STRING);
        putInt(m_cursor, count);
        m_cursor += 4;
    }
    if (!room(count * 2)) return false;
    const auto* units = reinterpret_cast<const char16_t*>(text.utf16());
    for (int i = 0; i < count - 1; ++i) {
        *m_cursor++ = char(units[i] & 0xFF);
        *m_cursor++ = char(units[i] >> 8);
    }
    *m_cursor++ = 0;
    *m_cursor++ = 0;
    return true;
}

// The timeout applies to each wait, not to the whole transfer, and starts afresh after an
// interrupting signal.
bool CSocketStack::waitFor(short events, int failStatus, const char* part) {
    pollfd p{m_socket, events, 0};
    for (;;) {
        const int rc = ::poll(&p, 1, m_timeoutMs);
        // Also true when poll reports an error or a hang-up; the send or recv that follows then
        // finds the cause.
        if (rc > 0) return true;
        if (rc == 0) {
            const QString seconds = QString::number(m_timeoutSeconds);
            return fail(failStatus,
                        events == POLLOUT
                            ? QStringLiteral("the server took no data for %1 s").arg(seconds)
                            : QStringLiteral("no %1 within %2 s").arg(QLatin1String(part), seconds));
        }
        if (errno != EINTR)
            return fail(failStatus, QStringLiteral("waiting on the socket failed: %1")
                                        .arg(QString::fromLocal8Bit(std::strerror(errno))));
    }
}

bool CSocketStack::SendFrame(std::uint8_t moreFrames) {
    if (m_status != SST_OK) return false;
    if (m_socket < 0) return fail(SST_NO_SOCKET, QStringLiteral("there is no connection to the server"));
    m_moreFrames = moreFrames;
    const int length = payloadUsed();
    char* header = m_buffer.get();
    putInt(header, length);
    header[4] = char(moreFrames);
    const char* data = header;
    std::size_t left = std::size_t(kHeaderSize + length);
    while (left > 0) {
        // MSG_DONTWAIT leaves the waiting to waitFor, so that the timeout holds. MSG_NOSIGNAL
        // turns a closed connection into an error instead of a SIGPIPE that would end the process.
        const ssize_t sent = ::send(m_socket, data, left, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent > 0) {
            data += sent;
            left -= std::size_t(sent);
            continue;
        }
        if (sent < 0 && errno == EINTR) continue;
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!waitFor(POLLOUT, SST_SEND_FAILED, "send")) return false;
            continue;
        }
        return fail(SST_SEND_FAILED, QStringLiteral("sending failed after %1 of %2 bytes: %3")
                                         .arg(qint64(kHeaderSize + length) - qint64(left))
                                         .arg(kHeaderSize + length)
                                         .arg(sent < 0 ? QString::fromLocal8Bit(std::strerror(errno))
                                                       : QStringLiteral("no progress")));
    }
    m_cursor = m_payload;
    return true;
}

// ----- reading

bool CSocketStack::ReceiveBytes(char* into, int count, int failStatus, const char* part) {
    if (m_status != SST_OK) return false;
    if (m_socket < 0) return fail(SST_NO_SOCKET, QStringLiteral("there is no connection to the server"));
    int got = 0;
    // With a count of 0, as for an empty payload, recv is not called.
    while (got < count) {
        const ssize_t n = ::recv(m_socket, into + got, std::size_t(count - got), MSG_DONTWAIT);
        if (n > 0) {
            got += int(n);
            continue;
        }
        if (n == 0)
            return fail(failStatus, QStringLiteral("connection closed after %1 of %2 %3 bytes")
                                        .arg(got)
                                        .arg(count)
                                        .arg(QLatin1String(part)));
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            if (!waitFor(POLLIN, failStatus, "reply")) return false;
            continue;
        }
        return fail(failStatus, QStringLiteral("receiving failed after %1 of %2 %3 bytes: %4")
                                    .arg(got)
                                    .arg(count)
                                    .arg(QLatin1String(part), QString::fromLocal8Bit(std::strerror(errno))));
    }
    return true;
}

bool CSocketStack::ReceiveFrame() {
    char* header = m_buffer.get();
    if (!ReceiveBytes(header, kHeaderSize, SST_HEADER_FAILED, "header")) return false;
    const std::int32_t length = getInt(header);
    const auto more = std::uint8_t(header[4]);
    // The length comes from the other side and has to be checked before it decides how much is
    // read into the fixed buffer.
    if (length < 0 || length > SST_MAX_PAYLOAD)
        return fail(
            SST_TOO_LARGE,
            QStringLiteral("reply frame of %1 bytes, the limit is %2").arg(length).arg(SST_MAX_PAYLOAD));
    if (more > 1)
        return fail(SST_TOO_LARGE, QStringLiteral("more-frames byte %1 in a reply frame").arg(more));
    if (!ReceiveBytes(m_payload, length, SST_SHORT_PAYLOAD, "payload")) return false;
    m_moreFrames = more;
    m_payloadLength = length;
    m_cursor = m_payload;
    return true;
}

// A value is expected whole within one frame. If the current frame cannot supply it, exactly one
// more is fetched, and only if one was announced.
bool CSocketStack::NeedBytes(int size) {
    if (m_status != SST_OK) return false;
    if (m_payloadLength - payloadUsed() >= size) return true;
    if (m_moreFrames == 0)
        return fail(SST_NO_MORE_FRAMES,
                    QStringLiteral("the reply ended before a value of %1 bytes").arg(size));
    if (!ReceiveFrame()) return false;
    if (m_payloadLength < size)
        return fail(SST_FRAME_TOO_SHORT,
                    QStringLiteral("a reply frame of %1 bytes cannot hold a value of %2 bytes")
                        .arg(m_payloadLength)
                        .arg(size));
    return true;
}

// A failed read gives 0, like a real zero; only the status tells them apart. ReadInt does the
// same.
std::uint8_t CSocketStack::ReadByte() {
    if (!NeedBytes(1)) return 0;
    return std::uint8_t(*m_cursor++);
}

std::int32_t CSocketStack::ReadInt() {
    if (!NeedBytes(4)) return 0;
    const std::int32_t value = getInt(m_cursor);
    m_cursor += 4;
    return value;
}

QString CSocketStack::ReadString() {
    const std::uint8_t first = ReadByte();
    if (m_status != SST_OK || first == 0) return QString();
    std::int64_t count = first;
    if (first == SST_LONG_STRING) {
        count = ReadInt();
        if (m_status != SST_OK) return QString();
        // A 64-bit count keeps the doubling from overflowing.
        if (count < 1 || count * 2 > SST_MAX_PAYLOAD) {
            fail(SST_TOO_LARGE,
                 QStringLiteral("a string of %1 code units cannot fit one reply frame").arg(count));
            return QString();
        }
    }
    const int bytes = int(count * 2);
    if (!NeedBytes(bytes)) return QString();
    // The empty literal is not null, which preserves the difference from the 0 byte that stands
    // for a null text.
    if (count == 1) {
        m_cursor += bytes;
        return QStringLiteral("");
    }
    QString text(qsizetype(count - 1), Qt::Uninitialized);
    auto* units = reinterpret_cast<char16_t*>(text.data());
    const auto* b = reinterpret_cast<const unsigned char*>(m_cursor);
    for (std::int64_t i = 0; i < count - 1; ++i)
        units[i] = char16_t(b[2 * i] | (b[2 * i + 1] << 8));
    // Also steps over the terminator, which the loop left out: a count of 4 copies three units and
    // moves on 8 bytes.
    m_cursor += bytes;
    return text;
}

int CSocketStack::waitingBytes() const {
    int count = 0;
    if (m_socket < 0 || ::ioctl(m_socket, FIONREAD, &count) != 0) return 0;
    return count;
}

// Anything left over would be taken for the start of the next reply. The last check sees only
// bytes that have already arrived.
bool CSocketStack::EndReply() {
    if (m_status != SST_OK) return false;
    if (const int left = BytesLeft(); left > 0)
        return fail(SST_OUT_OF_STEP, QStringLiteral("bytes left over at the end of the reply: %1").arg(left));
    if (m_moreFrames != 0)
        return fail(SST_OUT_OF_STEP,
                    QStringLiteral("the reply announced a further frame after its last value"));
    if (const int waiting = waitingBytes(); waiting > 0)
        return fail(SST_OUT_OF_STEP, QStringLiteral("bytes arrived behind the reply: %1").arg(waiting));
    return true;
}
