#include "db/SqliteDBEx.h"

#include "db/SocketStack.h"
#include "db/SqliteDBRecordSetEx.h"
#include "platform/Profile.h"

#include <cerrno>
#include <cstdlib>
#include <ctime>

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int hexDigit(QChar c) {
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9') return u - '0';
    if (u >= 'a' && u <= 'f') return u - 'a' + 10;
    if (u >= 'A' && u <= 'F') return u - 'A' + 10;
    return -1;
}

// The setting net_timeout in seconds (fractions allowed); the default when unset or not a positive number.
double timeoutSetting() {
    bool ok = false;
    const double seconds =
        platform::Profile::settingString(QStringLiteral("net_timeout")).trimmed().toDouble(&ok);
    return ok && seconds > 0 && seconds < 1e7 ? seconds : CSqliteDBEx::kDefaultTimeoutSeconds;
}

// Connects a non-blocking socket within the time-out: true when it connected.
bool connectWithin(int socket, const sockaddr* address, socklen_t length, int timeoutMs) {
    if (::connect(socket, address, length) == 0) return true;
    if (errno != EINPROGRESS && errno != EINTR) return false;
    pollfd p{socket, POLLOUT, 0};
    int rc;
    do {
        rc = ::poll(&p, 1, timeoutMs);
    } while (rc < 0 && errno == EINTR);
    if (rc <= 0) return false;
    int error = 0;
    socklen_t size = sizeof error;
    return ::getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
}

} // namespace

bool MaskText(QString& text, int mask) {
    static const char digits[] = "0123456789abcdef";
    if (mask) {
        QString masked;
        masked.reserve(text.size() * 8);
        for (const QChar c : std::as_const(text)) {
            const char16_t unit = c.unicode();
            for (const unsigned byte : {unsigned(unit & 0xFF), unsigned(unit >> 8)}) {
                const unsigned r = unsigned(std::rand()) % 255u;
                const unsigned x = byte ^ r;
                masked += QLatin1Char(digits[x >> 4]);
                masked += QLatin1Char(digits[x & 15]);
                masked += QLatin1Char(digits[r >> 4]);
                masked += QLatin1Char(digits[r & 15]);
            }
        }
        text = masked;
        return true;
    }
    if (text.size() % 8 != 0) {
        text.clear();
        return false;
    }
    QString clear;
    clear.reserve(text.size() / 8);
    for (qsizetype i = 0; i < text.size(); i += 8) {
        unsigned bytes[2];
        for (int k = 0; k < 2; ++k) {
            int d[4];
            for (int j = 0; j < 4; ++j)
                d[j] = hexDigit(text[i + 4 * k + j]);
            if (d[0] < 0 || d[1] < 0 || d[2] < 0 || d[3] < 0) {
                text.clear();
                return false;
            }
            bytes[k] = unsigned((d[0] << 4 | d[1]) ^ (d[2] << 4 | d[3]));
        }
        clear += QChar(char16_t(bytes[0] | bytes[1] << 8));
    }
    text = clear;
    return true;
}

CSqliteDBEx::CSqliteDBEx() : CSqliteDBEx(db::SqliteApi::defaultLibrary()) {}

CSqliteDBEx::CSqliteDBEx(const QString& library) : CSqliteDB(library), m_timeoutSeconds(timeoutSetting()) {
    std::srand(unsigned(std::time(nullptr)));
}

CSqliteDBEx::~CSqliteDBEx() {
    if (m_socket >= 0) ::close(m_socket);
    m_socket = -1;
    // Nothing of the base's own is open.
    m_state = 0;
}

void CSqliteDBEx::DropConnection() {
    if (m_socket >= 0) ::close(m_socket);
    m_socket = -1;
    m_state = 0;
}

int CSqliteDBEx::Connect(const QString& host, int port, const QString& user, const QString& password,
                         const QString& file, const QString& key) {
    DropConnection();
    if (ConnectSocket(host, port) != 0) return 1;
    m_state |= SDB_STATE_SERVER;
    if (SendLogin(user, password, file) != 0) return 1;
    if (SendOpen(file, key) != 0) return 1;
    if (!file.isEmpty()) {
        m_state |= SDB_STATE_OPEN;
        m_fileName = file;
    }
    return 0;
}

int CSqliteDBEx::ConnectSocket(const QString& host, int port) {
    const QByteArray service = QByteArray::number(port);
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    addrinfo* found = nullptr;
    const QByteArray name = host.toLocal8Bit();
    if (::getaddrinfo(name.constData(), service.constData(), &hints, &found) != 0 || !found) {
        m_errorText = QStringLiteral("Socket error. Can't access server");
        return 1;
    }
    bool created = false;
    for (addrinfo* a = found; a; a = a->ai_next) {
        // A socket whose connect failed is in an unspecified state: every address gets its own.
        const int s = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (s < 0) continue;
        created = true;
        if (connectWithin(s, a->ai_addr, a->ai_addrlen, kConnectTimeoutSeconds * 1000)) {
            ::freeaddrinfo(found);
            m_socket = s;
            return 0;
        }
        ::close(s);
    }
    ::freeaddrinfo(found);
    DropConnection();
    m_errorText = created ? QStringLiteral("Network error. Can't access server")
                          : QStringLiteral("Socket error. Can't access server");
    return 1;
}

bool CSqliteDBEx::CheckSocket() {
    int error = 0;
    socklen_t size = sizeof error;
    if (m_socket < 0 || ::getsockopt(m_socket, SOL_SOCKET, SO_ERROR, &error, &size) != 0) {
        m_state = 0;
        return false;
    }
    return true;
}

int CSqliteDBEx::RefuseUnsendable(std::initializer_list<const QString*> texts, QString& errorText) {
    for (const QString* text : texts) {
        const QString why = CSocketStack::unsendable(*text);
        if (!why.isEmpty()) {
            errorText = QStringLiteral("Socket error: %1\n%2").arg(int(CSocketStack::SST_TOO_LARGE)).arg(why);
            return CSocketStack::SST_TOO_LARGE;
        }
    }
    return 0;
}

int CSqliteDBEx::ReplyFailed(const CSocketStack& stack, QString& errorText) {
    errorText = stack.errorText();
    // The unread rest of the reply would be read as the next one.
    DropConnection();
    return stack.status();
}

int CSqliteDBEx::Exchange(CSocketStack& stack, QString& errorText) {
    if (stack.SendFrame(0) && stack.ReceiveFrame()) return 0;
    return ReplyFailed(stack, errorText);
}

int CSqliteDBEx::ReadStatusReply(CSocketStack& stack, QString& errorText) {
    const int status = stack.ReadInt();
    const QString text = status == 0 ? QString() : stack.ReadString();
    // Whatever is left of the reply would be read as the answer to the next request.
    if (!stack.EndReply()) return ReplyFailed(stack, errorText);
    if (status == 0) return 0;
    errorText = text.isNull() ? QString(QLatin1String("")) : text;
    return status;
}

int CSqliteDBEx::StatusRequest(std::uint8_t command, std::initializer_list<const QString*> texts,
                               QString& errorText) {
    if (const int refused = RefuseUnsendable(texts, errorText)) return refused;
    CSocketStack stack(m_socket, m_timeoutSeconds);
    stack.WriteByte(command);
    for (const QString* text : texts)
        stack.WriteString(*text);
    if (const int failed = Exchange(stack, errorText)) return failed;
    return ReadStatusReply(stack, errorText);
}

int CSqliteDBEx::SendLogin(const QString& user, const QString& password, const QString& file) {
    if (!CheckSocket()) return 5;
    QString masked = password;
    MaskText(masked, 1);
    const int status = StatusRequest(SDX_CMD_LOGIN, {&user, &masked, &file}, m_errorText);
    if (status != 0) DropConnection();
    return status;
}

int CSqliteDBEx::SendOpen(const QString& file, const QString& key) {
    if (!CheckSocket()) return 5;
    QString masked = key;
    MaskText(masked, 1);
    int status = RefuseUnsendable({&file, &masked}, m_errorText);
    if (status == 0) {
        CSocketStack stack(m_socket, m_timeoutSeconds);
        stack.WriteByte(SDX_CMD_OPEN);
        stack.WriteString(file);
        stack.WriteString(masked);
        stack.WriteInt(kOpenReadWriteCreate);
        status = Exchange(stack, m_errorText);
        if (status == 0) status = ReadStatusReply(stack, m_errorText);
    }
    if (status != 0) DropConnection();
    return status;
}

int CSqliteDBEx::SendRekey(const QString& newKey) {
    if (!CheckSocket()) return 5;
    QString masked = newKey;
    MaskText(masked, 1);
    return StatusRequest(SDX_CMD_REKEY, {&masked}, m_errorText);
}

int CSqliteDBEx::Execute(const QString& sql) {
    CheckSocket();
    if ((m_state & SDB_STATE_SERVER) == 0) {
        m_errorText = QStringLiteral("No connection to server");
        return 1;
    }
    m_errorText.clear();
    return StatusRequest(SDX_CMD_EXECUTE, {&sql}, m_errorText);
}

int CSqliteDBEx::Close() {
    CheckSocket();
    if (m_state == 0) {
        m_errorText = QStringLiteral("Connection error");
        return 5;
    }
    int status = 0;
    if (m_state == (SDB_STATE_SERVER | SDB_STATE_OPEN))
        status = StatusRequest(SDX_CMD_CLOSE, {}, m_errorText);
    DropConnection();
    m_openSerial = 0;
    return status;
}

int CSqliteDBEx::Rekey(const QString& newKey) {
    CheckSocket();
    if (m_state != (SDB_STATE_SERVER | SDB_STATE_OPEN)) {
        m_errorText = QStringLiteral("Database not connected");
        return 1;
    }
    if (!m_encryptionSupported) {
        m_errorText = QStringLiteral("Database Encryption Not Supported !");
        return 1;
    }
    return SendRekey(newKey);
}

QString CSqliteDBEx::GetLibVersion() {
    CheckSocket();
    if ((m_state & SDB_STATE_SERVER) == 0) return QStringLiteral("Connection error");
    CSocketStack stack(m_socket, m_timeoutSeconds);
    stack.WriteByte(SDX_CMD_VERSION);
    QString failure;
    if (Exchange(stack, failure) != 0) return failure;
    stack.ReadInt();
    const QString version = stack.ReadString();
    if (!stack.EndReply()) {
        ReplyFailed(stack, failure);
        return failure;
    }
    return version;
}

long long CSqliteDBEx::QueryNumber(const QString& sql) const {
    CSqliteDBRecordSetEx set;
    // The answer travels on this connection; a failure there drops it like any other request.
    if (set.Query(sql, const_cast<CSqliteDBEx&>(*this)) != 0 || set.GetRowCount() == 0) return 0;
    return set.cell(0, 0).toLongLong();
}

int CSqliteDBEx::Changes() const {
    return int(QueryNumber(QStringLiteral("SELECT changes()")));
}

long long CSqliteDBEx::LastInsertRowid() const {
    return QueryNumber(QStringLiteral("SELECT last_insert_rowid()"));
}
