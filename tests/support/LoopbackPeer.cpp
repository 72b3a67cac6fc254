/*
 * Serves any number of socket clients from one background thread: run() polls the listening socket
 * and the clients, and serve() reads one whole request, decodes it with Values, executes it,
 * records it and writes the answer built by Reply. A frame is a four-byte little-endian payload
 * length, a more-frames byte and the payload. The thread alone owns the client list, while the
 * tricks and the recorded requests are shared with the test's thread under m_mutex. A request is
 * recorded before its answer goes out, so a client that has the answer can already find the
 * request in requests().
 */
#include "support/LoopbackPeer.h"

#include "db/SqliteApi.h"
#include "db/SqliteDB.h"

#include <QDir>

#include <cerrno>
#include <cstring>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace support {

namespace {

// The largest payload serve() accepts in one frame, and the largest byte size Values accepts for
// one string.
constexpr int kLimit = 1048576;

// Blocking helpers on one client socket; false when the client went away.
bool readExact(int fd, char* into, std::size_t count) {
    // A stream socket may hand over a frame in pieces, so the loop goes on until count bytes are
    // in. A count of 0 succeeds without touching the socket, which an empty payload relies on.
    std::size_t got = 0;
    while (got < count) {
        const ssize_t n = ::recv(fd, into + got, count - got, 0);
        if (n > 0) {
            got += std::size_t(n);
        } else if (n < 0 && errno == EINTR) {
            // A signal interrupted the call before any byte arrived, so the connection is still
            // good. A result of 0, the client's orderly close, falls to the branch below.
            continue;
        } else {
            return false;
        }
    }
    return true;
}

bool writeAll(int fd, const QByteArray& bytes) {
    const char* p = bytes.constData();
    std::size_t left = std::size_t(bytes.size());
    while (left > 0) {
        // MSG_NOSIGNAL turns a write to a client that has gone into an error return; without it
        // SIGPIPE would end the whole test process.
        const ssize_t n = ::send(fd, p, left, MSG_NOSIGNAL);
        if (n > 0) {
            p += n;
            left -= std::size_t(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            return false;
        }
    }
    return true;
}

// Goes through unsigned char so that bytes from 0x80 up are not sign-extended into the higher
// ones. The bytes 01 02 00 00 give 513.
std::int32_t leInt(const char* p) {
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return std::int32_t(unsigned(b[0]) | unsigned(b[1]) << 8 | unsigned(b[2]) << 16 | unsigned(b[3]) << 24);
}

// Walks the values of a request over its frames: a value that does not fit the rest of a frame is
// taken from the start of the next one.
class Values {
public:
    // Keeps a reference, so the frames must outlive this object, and there must be at least one of
    // them.
    explicit Values(const std::vector<QByteArray>& frames) : m_frames(frames) {}
    bool ok() const { return m_ok; }
    // Stricter than ok(): the reading must also have ended exactly at the end of the last frame,
    // so this means something only after the last value was taken.
    bool wellFormed() const { return m_wellFormed && m_frame + 1 == m_frames.size() && rest() == 0; }

    // A failed read returns 0 and clears m_ok for good, so a caller may take several values in a
    // row and check ok() once afterwards.
    std::int32_t int32() {
        if (!need(4)) return 0;
        const std::int32_t v = leInt(m_frames[m_frame].constData() + m_at);
        m_at += 4;
        return v;
    }
    int byte() {
        if (!need(1)) return 0;
        return static_cast<unsigned char>(m_frames[m_frame][qsizetype(m_at++)]);
    }
    // The count is in UTF-16 units and includes the terminating zero: "ab" arrives as the byte 3
    // and six bytes. The byte 0 stands for a null string, 1 for an empty one, and 0xFF announces a
    // four-byte count.
    QString string() {
        const int first = byte();
        if (!m_ok || first == 0) return QString();
        std::int64_t count = first;
        if (first == 0xFF) count = int32();
        // The 64-bit count keeps the doubling from overflowing, and the bound is checked before
        // the count is used as a size.
        if (!m_ok || count < 1 || count * 2 > kLimit) {
            m_ok = false;
            return QString();
        }
        if (!need(std::size_t(count * 2))) return QString();
        QString text;
        const auto* b = reinterpret_cast<const unsigned char*>(m_frames[m_frame].constData() + m_at);
        for (std::int64_t i = 0; i + 1 < count; ++i)
            text += QChar(char16_t(b[2 * i] | b[2 * i + 1] << 8));
        // A missing terminator does not fail the read; it only shows in the request's wellFormed.
        if (b[2 * (count - 1)] != 0 || b[2 * (count - 1) + 1] != 0) m_wellFormed = false;
        m_at += std::size_t(count * 2);
        // With a count of 1 the loop adds nothing and text is still null, so the empty literal
        // keeps an empty string apart from a null one.
        return count == 1 ? QStringLiteral("") : text;
    }

private:
    std::size_t rest() const { return std::size_t(m_frames[m_frame].size()) - m_at; }
    // Makes sure the next n bytes lie together in the current frame, moving on by one frame at
    // most. With 2 bytes left and n = 4 the read continues in the next frame, but the request no
    // longer counts as well formed.
    bool need(std::size_t n) {
        if (!m_ok) return false;
        if (rest() >= n) return true;
        if (rest() != 0) m_wellFormed = false; // a value would have been split
        if (m_frame + 1 >= m_frames.size()) return m_ok = false;
        ++m_frame;
        m_at = 0;
        if (rest() < n) return m_ok = false;
        return true;
    }

    const std::vector<QByteArray>& m_frames;
    std::size_t m_frame = 0;
    std::size_t m_at = 0;
    bool m_ok = true;
    bool m_wellFormed = true;
};

// Builds a reply in frames of at most kLimit bytes, no value split; a long string's marker and count
// are separate values, so they may fall into two frames.
class Reply {
public:
    void int32(std::int32_t v) { put(LoopbackPeer::int32(v)); }
    void string(const QString& text) {
        if (text.isNull()) {
            put(QByteArray(1, '\0'));
            return;
        }
        // The terminator is counted: 252 characters give 253 and still fit the one-byte form, 253
        // characters give 254 and take the long one.
        const std::int64_t count = text.size() + 1;
        if (count <= 253) {
            put(QByteArray(1, char(count)));
        } else {
            put(QByteArray(1, char(0xFF)));
            put(LoopbackPeer::int32(std::int32_t(count)));
        }
        QByteArray units;
        units.reserve(qsizetype(count * 2));
        for (QChar c : text) {
            units.append(char(c.unicode() & 0xFF));
            units.append(char(c.unicode() >> 8));
        }
        units.append(2, '\0');
        put(units);
    }
    // Finished frames carry the more-frames byte 1 and the current one 0, so even a reply without
    // values is one complete, empty frame.
    QByteArray bytes() const {
        QByteArray all;
        for (std::size_t i = 0; i < m_done.size(); ++i)
            all += LoopbackPeer::frame(m_done[i], 1);
        return all + LoopbackPeer::frame(m_current, 0);
    }

private:
    // Closes the current frame when the value would pass the limit: at 1048574 bytes, a four-byte
    // int opens the next frame.
    void put(const QByteArray& value) {
        if (m_current.size() + value.size() > kLimit) {
            m_done.push_back(m_current);
            m_current.clear();
        }
        m_current += value;
    }
    std::vector<QByteArray> m_done;
    QByteArray m_current;
};

} // namespace

// db stays null until an open has succeeded; an fd of -1 marks the client for removal from run()'s
// list.
struct LoopbackPeer::Client {
    int fd = -1;
    std::unique_ptr<CSqliteDB> db;
};

// Shifts an unsigned copy, so negative values are well defined: 258 gives 02 01 00 00 and -1 gives
// four FF bytes.
QByteArray LoopbackPeer::int32(std::int32_t value) {
    const auto v = std::uint32_t(value);
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = char((v >> (8 * i)) & 0xFF);
    return b;
}

QByteArray LoopbackPeer::frame(const QByteArray& payload, int more) {
    return int32(std::int32_t(payload.size())) + QByteArray(1, char(more)) + payload;
}

// Lets Reply encode the value and cuts off the five header bytes. What remains is the bare value
// as long as it fits one frame.
QByteArray LoopbackPeer::string(const QString& text) {
    Reply r;
    r.string(text);
    return r.bytes().mid(5);
}

// Four hex digits make one byte: two for the masked byte and two for the byte it is XORed with.
// The bytes then pair up, low one first, into UTF-16 units: "1B5A3333" gives 41 00, the text "A".
// An incomplete group at the end is ignored.
QString LoopbackPeer::unmask(const QString& masked) {
    const QByteArray hex = masked.toLatin1();
    QByteArray bytes;
    for (qsizetype i = 0; i + 4 <= hex.size(); i += 4) {
        const int x = hex.mid(i, 2).toInt(nullptr, 16);
        const int r = hex.mid(i + 2, 2).toInt(nullptr, 16);
        bytes.append(char(x ^ r));
    }
    QString text;
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
        text += QChar(
            char16_t(static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1]) << 8));
    return text;
}

LoopbackPeer::LoopbackPeer(Options options) : m_options(std::move(options)) {
    m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    // Set before listen(), so that the connections accepted later inherit it.
    if (m_options.receiveBuffer > 0)
        ::setsockopt(m_listen, SOL_SOCKET, SO_RCVBUF, &m_options.receiveBuffer,
                     sizeof m_options.receiveBuffer);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    if (::bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::listen(m_listen, 16) == 0) {
        // Port 0 let the system choose, so the real port has to be read back. If bind or listen
        // fails, m_port stays 0.
        socklen_t size = sizeof address;
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &size);
        m_port = ntohs(address.sin_port);
    }
    // Started last, because run() uses the listening socket at once.
    m_thread = std::thread([this] { run(); });
}

LoopbackPeer::~LoopbackPeer() {
    // run() looks at m_stop between turns, and an idle poll lasts 20 ms at most. The join comes
    // before the close because the thread still polls m_listen until it ends.
    m_stop = true;
    if (m_thread.joinable()) m_thread.join();
    if (m_listen >= 0) ::close(m_listen);
}

void LoopbackPeer::misbehave(Trick trick, const QByteArray& raw) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_tricks.emplace_back(trick, raw);
}

// Returns a copy made under the lock, so the caller can go through it while the thread records
// further requests.
std::vector<LoopbackPeer::Request> LoopbackPeer::requests() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests;
}

void LoopbackPeer::clearRequests() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_requests.clear();
}

void LoopbackPeer::run() {
    std::vector<std::unique_ptr<Client>> clients;
    while (!m_stop) {
        // Rebuilt on every turn: entry 0 is the listening socket and entry i belongs to clients[i
        // - 1].
        std::vector<pollfd> fds{{m_listen, POLLIN, 0}};
        for (const auto& c : clients)
            fds.push_back({c->fd, POLLIN, 0});
        if (::poll(fds.data(), nfds_t(fds.size()), 20) <= 0) continue;
        if (fds[0].revents & POLLIN) {
            const int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0) {
                auto c = std::make_unique<Client>();
                c->fd = fd;
                // Appended behind the polled clients, so the indices of this turn still match; the
                // new client is served from the next turn on.
                clients.push_back(std::move(c));
                ++m_accepted;
            }
        }
        for (std::size_t i = 1; i < fds.size(); ++i) {
            // Hang-ups and errors go to serve() as well, whose failing read then leads to the
            // close below.
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            Client& c = *clients[i - 1];
            if (!serve(c)) {
                ::close(c.fd);
                c.fd = -1;
            }
        }
        // Removed only after the loop, since erasing inside it would shift the clients against
        // their poll entries. Destroying a client also destroys its database connection.
        std::erase_if(clients, [](const std::unique_ptr<Client>& c) { return c->fd < 0; });
    }
    for (const auto& c : clients)
        ::close(c->fd);
}

// Handles one request from its first header to its answer; false tells run() to close the
// connection. The reads block, so the other clients wait meanwhile.
bool LoopbackPeer::serve(Client& client) {
    std::pair<Trick, QByteArray> trick{Trick::Raw, QByteArray()};
    bool tricked = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_tricks.empty()) {
            trick = m_tricks.front();
            m_tricks.pop_front();
            tricked = true;
        }
    }

    Request request;
    std::vector<QByteArray> frames;
    for (;;) {
        char header[5];
        if (!readExact(client.fd, header, 5)) return false;
        // Leaves before the payload is read, so this request is neither executed nor recorded.
        if (tricked && trick.first == Trick::CloseOnHeader) return false;
        const std::int32_t length = leInt(header);
        const int more = static_cast<unsigned char>(header[4]);
        // Checked before the length sizes the buffer. A header outside these ranges ends the
        // connection without an answer.
        if (length < 0 || length > kLimit || more > 1) return false;
        QByteArray payload(length, '\0');
        if (!readExact(client.fd, payload.data(), std::size_t(length))) return false;
        request.frames.emplace_back(length, more);
        frames.push_back(payload);
        if (more == 0) break;
    }

    Values in(frames);
    request.command = in.byte();
    Reply out;
    // A nonzero code is followed by its message, while a zero code stands alone; query and version
    // append their results after the zero.
    auto status = [&](int code, const QString& text) {
        out.int32(code);
        if (code != 0) out.string(text);
    };
    // Each call of text() or number() takes the next value of the request, so the calls must keep
    // the order in which the values arrive.
    auto text = [&] {
        request.texts.push_back(in.string());
        return request.texts.back();
    };
    auto number = [&] {
        request.ints.push_back(in.int32());
        return request.ints.back();
    };
    auto library = [&](bool keyed) {
        if (keyed) return QStringLiteral("libsqlcipher.so.0");
        return m_options.library.isEmpty() ? db::SqliteApi::defaultLibrary() : m_options.library;
    };

    switch (request.command) {
    // The second of the three strings is the masked password; the other two are recorded but not
    // compared.
    case 1: { // login
        text();
        request.secret = unmask(text());
        text();
        if (in.ok() && request.secret == m_options.password)
            status(0, QString());
        else
            status(1, QStringLiteral("login refused"));
        break;
    }
    case 2: { // open
        const QString file = text();
        request.secret = unmask(text());
        const int flags = number();
        if (!in.ok()) {
            status(1, QStringLiteral("malformed request"));
            break;
        }
        // The earlier connection goes before the new attempt, so a failed open leaves the client
        // without a database, and an empty file name works as a close.
        client.db.reset();
        if (file.isEmpty()) {
            status(0, QString());
            break;
        }
        const QString path = QDir::isAbsolutePath(file) ? file : QDir(m_options.root).filePath(file);
        auto db = std::make_unique<CSqliteDB>(library(!request.secret.isEmpty()));
        if (db->Open(path, request.secret, flags) != 0) {
            status(14, db->m_errorText);
            break;
        }
        // A wrong key shows at the first statement.
        const int rc =
            request.secret.isEmpty() ? 0 : db->Execute(QStringLiteral("SELECT count(*) FROM sqlite_master"));
        if (rc != 0) {
            status(rc, db->m_errorText);
            break;
        }
        // Handed to the client only after the open and, for a keyed file, the trial statement
        // succeeded.
        client.db = std::move(db);
        status(0, QString());
        break;
    }
    case 3: // close
        client.db.reset();
        status(0, QString());
        break;
    case 7: { // version
        // Answers for a client that has no database open.
        CSqliteDB local(library(false));
        out.int32(0);
        out.string(client.db ? client.db->GetLibVersion() : local.GetLibVersion());
        break;
    }
    case 8: { // execute
        const QString sql = text();
        if (!in.ok() || !client.db) {
            status(1, QStringLiteral("no database is open"));
            break;
        }
        const int rc = client.db->Execute(sql);
        status(rc, client.db->m_errorText);
        break;
    }
    case 10: { // rekey
        request.secret = unmask(text());
        if (!in.ok() || !client.db) {
            status(1, QStringLiteral("no database is open"));
            break;
        }
        const int rc = client.db->Rekey(request.secret);
        status(rc, rc ? client.db->EngineMessage() : QString());
        break;
    }
    // Takes the statement, the rows to skip and the most rows to return. With skip 2 and most 3 on
    // ten rows it steps five times and returns the third to the fifth.
    case 11: { // query
        const QString sql = text();
        const std::int32_t skip = number();
        const std::int32_t most = number();
        if (!in.ok() || !client.db) {
            status(1, QStringLiteral("no database is open"));
            break;
        }
        const db::SqliteApi* api = client.db->Api();
        sqlite3_stmt* stmt = nullptr;
        int rc = api->prepare16_v2(client.db->m_db, sql.utf16(), -1, &stmt, nullptr);
        // Text that holds no statement, such as a lone comment, prepares without an error but
        // leaves stmt null; it gets status 1.
        if (rc != 0 || !stmt) {
            status(rc ? rc : 1, rc ? client.db->EngineMessage() : QStringLiteral("not an SQL statement"));
            break;
        }
        const int columns = api->column_count(stmt);
        std::vector<QString> names, cells;
        std::vector<int> types;
        for (int c = 0; c < columns; ++c)
            names.push_back(QString::fromUtf16(static_cast<const char16_t*>(api->column_name16(stmt, c))));
        int rows = 0;
        std::int64_t seen = 0;
        // The row limit is tested first, so no row is stepped beyond the last one wanted. 100 is
        // SQLITE_ROW.
        while (rows < most && (rc = api->step(stmt)) == 100) {
            if (seen++ < skip) continue;
            // Types come from the first returned row alone and are read before column_text16,
            // whose conversion can make column_type meaningless.
            if (rows == 0)
                for (int c = 0; c < columns; ++c)
                    types.push_back(api->column_type(stmt, c));
            for (int c = 0; c < columns; ++c) {
                // SQL NULL comes back as a null pointer and is sent as a null string. The explicit
                // length keeps text with embedded zeros whole.
                const auto* t = static_cast<const char16_t*>(api->column_text16(stmt, c));
                cells.push_back(t ? QString::fromUtf16(t, api->column_bytes16(stmt, c) / 2) : QString());
            }
            ++rows;
        }
        // finalize repeats the error of a failed step, so an error that ended the loop is noticed
        // here and the rows gathered so far are not sent.
        const int end = api->finalize(stmt);
        if (end != 0) {
            status(end, client.db->EngineMessage());
            break;
        }
        // Order of the answer: status, row count, column count, names, one type per column only if
        // there are rows, then the cells row by row.
        out.int32(0);
        out.int32(rows);
        out.int32(columns);
        for (const QString& n : names)
            out.string(n);
        if (rows > 0)
            for (int t : types)
                out.int32(t);
        for (const QString& cell : cells)
            out.string(cell);
        break;
    }
    default:
        status(1, QStringLiteral("unknown command"));
        break;
    }
    // Judged only now, when the command has taken its values; anything left over makes the request
    // not well formed.
    request.wellFormed = in.ok() && in.wellFormed();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_requests.push_back(request);
    }

    // The command has already been executed and recorded, so a trick here replaces only the
    // answer.
    if (tricked) {
        switch (trick.first) {
        case Trick::Silent:
            return true;
        case Trick::Raw:
            return writeAll(client.fd, trick.second);
        case Trick::RawThenClose:
            writeAll(client.fd, trick.second);
            return false;
        case Trick::CloseOnHeader:
            return false;
        }
    }
    return writeAll(client.fd, out.bytes());
}

} // namespace support
