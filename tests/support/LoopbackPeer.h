#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace support {

// A database server for tests, on 127.0.0.1 at a port of the system's choice, in a thread of its own.
// Its frame and value code is its own (a mistake shared with the client cannot pass both sides). It
// unmasks and checks the login password and the key, keeps one local connection per client on a real
// file (SQLCipher when keyed), answers each request once, records every request, and misbehaves on
// command.
class LoopbackPeer {
public:
    struct Options {
        // Relative file names are opened in this folder.
        QString root;
        // The login password it accepts.
        QString password;
        // SQLite library for unkeyed files (empty: the program's default).
        QString library;
        // SO_RCVBUF of the accepted connections; 0 leaves the system's.
        int receiveBuffer = 0;
    };

    // One request as it arrived.
    struct Request {
        int command = 0;
        // The strings in order; a null string is a null QString.
        std::vector<QString> texts;
        std::vector<std::int32_t> ints;
        // The unmasked login password or key (LOGIN, OPEN, REKEY).
        QString secret;
        // Each frame's payload length and more-frames byte.
        std::vector<std::pair<int, int>> frames;
        // Every value lay whole in one frame and nothing was left over.
        bool wellFormed = true;
    };

    enum class Trick {
        // Reads the request and answers with raw bytes instead of the answer.
        Raw,
        // The same, then closes the connection.
        RawThenClose,
        // Reads the request and never answers.
        Silent,
        // Closes the connection as soon as the first header of the request arrived.
        CloseOnHeader,
    };

    explicit LoopbackPeer(Options options);
    ~LoopbackPeer();
    LoopbackPeer(const LoopbackPeer&) = delete;
    LoopbackPeer& operator=(const LoopbackPeer&) = delete;

    int port() const { return m_port; }
    // The next request (of any client) gets this treatment instead of its answer; tricks queue.
    void misbehave(Trick trick, const QByteArray& raw = QByteArray());
    std::vector<Request> requests() const;
    void clearRequests();
    // Connections accepted so far.
    int accepted() const { return m_accepted; }

    // Frames written by the peer's own code, for hand-built replies.
    static QByteArray frame(const QByteArray& payload, int more = 0);
    static QByteArray int32(std::int32_t value);
    // A string value: null as the byte 0, a count of up to 253 in one byte, else 0xFF and an int.
    static QByteArray string(const QString& text);
    // The inverse of the client's masking.
    static QString unmask(const QString& masked);

private:
    struct Client;
    void run();
    bool serve(Client& client);

    Options m_options;
    int m_listen = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_accepted{0};
    mutable std::mutex m_mutex;
    std::vector<Request> m_requests;
    std::deque<std::pair<Trick, QByteArray>> m_tricks;
    std::thread m_thread;
};

} // namespace support
