#pragma once

#include "db/SqliteDB.h"

#include <QString>

#include <cstdint>

class CSocketStack;

// Masks (mask 1) or unmasks (mask 0) a password or key in place: every UTF-16LE byte b becomes the
// hexadecimal digits of b XOR r and of r, r a random number below 255. False when a masked text is
// not well formed (it is then emptied).
bool MaskText(QString& text, int mask);

// A connection to a database file kept by the database server: every statement and query travels as
// a request over one TCP connection. The local library is still loaded, for the key functions test and
// for checking read-only texts before they are sent.
class CSqliteDBEx : public CSqliteDB {
public:
    enum : std::uint8_t {
        SDX_CMD_LOGIN = 1,
        SDX_CMD_OPEN = 2,
        SDX_CMD_CLOSE = 3,
        SDX_CMD_VERSION = 7,
        SDX_CMD_EXECUTE = 8,
        SDX_CMD_REKEY = 10,
        SDX_CMD_QUERY = 11,
    };
    // Seconds a connection attempt waits for each address.
    static constexpr int kConnectTimeoutSeconds = 10;
    // Default of the setting net_timeout: seconds of silence a request waits for.
    static constexpr double kDefaultTimeoutSeconds = 60;

    CSqliteDBEx();
    explicit CSqliteDBEx(const QString& library);
    ~CSqliteDBEx() override;

    // 0 when the server took the login and opened the file (an empty name opens nothing), else 1.
    int Connect(const QString& host, int port, const QString& user, const QString& password,
                const QString& file, const QString& key);
    int ConnectSocket(const QString& host, int port);
    bool CheckSocket();
    int SendLogin(const QString& user, const QString& password, const QString& file);
    int SendOpen(const QString& file, const QString& key);
    int SendRekey(const QString& newKey);

    int Execute(const QString& sql) override;
    int Close() override;
    int Rekey(const QString& newKey) override;
    QString GetLibVersion() override;
    bool CanPrepare() const override { return false; }
    int Changes() const override;
    long long LastInsertRowid() const override;

    // Sends the request written into stack and receives the first reply frame: 0, or the client
    // status with "Socket error: %d" and its reason in errorText (the connection is then dropped). Every
    // reader of a reply ends with CSocketStack::EndReply, so that nothing of one reply is taken for the next.
    int Exchange(CSocketStack& stack, QString& errorText);
    // A client status met while reading a reply: the text as Exchange gives it, the connection dropped.
    int ReplyFailed(const CSocketStack& stack, QString& errorText);
    // Refuses texts the wire cannot carry before anything is sent: 0, or 6 with the reason in errorText.
    static int RefuseUnsendable(std::initializer_list<const QString*> texts, QString& errorText);

    int m_socket = -1;
    // Seconds of silence a send or a receive waits for (the setting net_timeout).
    double m_timeoutSeconds = kDefaultTimeoutSeconds;

private:
    void DropConnection();
    // Reads a status reply: the status, with the server's text in errorText when it is not 0.
    int ReadStatusReply(CSocketStack& stack, QString& errorText);
    // One request of a command byte and texts that answers with a status reply.
    int StatusRequest(std::uint8_t command, std::initializer_list<const QString*> texts, QString& errorText);
    // The first cell of a one-value query, as a 64-bit number.
    long long QueryNumber(const QString& sql) const;
};
