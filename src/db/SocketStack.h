#pragma once

#include <QString>

#include <cstdint>
#include <memory>

// One request/reply exchange of the database server's wire protocol on one socket: values are written
// into frames of at most SST_MAX_PAYLOAD bytes and read back from the reply's frames. Every length and
// count that arrives is checked before it is used; each wait on the socket ends after the time-out.
class CSocketStack {
public:
    enum : int {
        SST_OK = 0,
        SST_SEND_FAILED = 1,
        SST_HEADER_FAILED = 2,
        SST_SHORT_PAYLOAD = 3,
        SST_TOO_LARGE = 6,
        SST_NO_SOCKET = 100,
        SST_NO_MORE_FRAMES = 101,
        SST_FRAME_TOO_SHORT = 102,
        // A reply had bytes or frames left over, or more bytes arrived behind it: what is read next would
        // be taken for the answer to another request.
        SST_OUT_OF_STEP = 103,
    };
    static constexpr int SST_MAX_PAYLOAD = 1048576;
    static constexpr int kHeaderSize = 5;
    static constexpr std::uint8_t SST_LONG_STRING = 0xFF;

    // timeoutSeconds: the longest silence of the peer that a send or a receive waits for.
    CSocketStack(int socket, double timeoutSeconds);
    CSocketStack(const CSocketStack&) = delete;
    CSocketStack& operator=(const CSocketStack&) = delete;
    virtual ~CSocketStack();

    // Append a value; a value that does not fit the room left sends the frame first (more-frames 1).
    bool WriteByte(std::uint8_t value);
    bool WriteInt(std::int32_t value);
    // A null text is written as the single byte 0.
    bool WriteString(const QString& text);
    // Sends the frame being written with the given more-frames flag and starts a new one.
    bool SendFrame(std::uint8_t moreFrames);
    // Receives one frame into the buffer.
    bool ReceiveFrame();
    // Receives exactly count bytes; failStatus tells which part was missing.
    bool ReceiveBytes(char* into, int count, int failStatus, const char* part);
    // Makes sure the next size bytes lie in the current frame, receiving the next frame when needed.
    bool NeedBytes(int size);
    // A failed read sets m_status and gives 0 or a null text.
    std::uint8_t ReadByte();
    std::int32_t ReadInt();
    QString ReadString();

    // False only when the frame at hand is the reply's last and fewer than bytes of it are left unread.
    bool CanHold(qint64 bytes) const {
        return m_moreFrames != 0 || qint64(m_payloadLength - payloadUsed()) >= bytes;
    }
    // Bytes of the frame at hand not read yet.
    int BytesLeft() const { return m_payloadLength - payloadUsed(); }
    // Ends the reading of a reply: no byte of its frame may be left, no further frame announced, and nothing
    // may wait on the socket behind it (SST_OUT_OF_STEP).
    bool EndReply();

    // Fails the exchange with a status of the caller's (a reply whose values cannot be right).
    bool Refuse(int status, const QString& detail) { return fail(status, detail); }
    int status() const { return m_status; }
    // What went wrong, in words, for the line below "Socket error: %d".
    const QString& detail() const { return m_detail; }
    // "Socket error: %d" and the line saying what was wrong.
    QString errorText() const;

    // Why text cannot be carried in a request (too long for one frame, or holding U+0000), or "".
    static QString unsendable(const QString& text);
    // Bytes a string takes on the wire (count and text).
    static qint64 wireSize(const QString& text);

private:
    bool fail(int status, const QString& detail);
    int payloadUsed() const { return int(m_cursor - m_payload); }
    bool room(int size);
    bool waitFor(short events, int failStatus, const char* part);
    // Bytes received on the socket and not read yet.
    int waitingBytes() const;

    char* m_payload = nullptr;
    char* m_cursor = nullptr;
    int m_socket = -1;
    std::uint8_t m_moreFrames = 0;
    std::unique_ptr<char[]> m_buffer;
    int m_payloadLength = 0;
    int m_status = SST_OK;

    int m_timeoutMs = 60000;
    double m_timeoutSeconds = 60;
    QString m_detail;
};
