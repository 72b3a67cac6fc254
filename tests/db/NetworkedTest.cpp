// The networked client: golden frames both ways, masking, a connection's life against the loopback
// peer on real SQLite and SQLCipher files, large messages, hostile peers, time-outs and connect
// failures, bound values and transactions over the peer, and read-only texts checked before sending.
#include "DbTestSupport.h"

#include "db/Factory.h"
#include "db/Schema.h"
#include "db/SocketStack.h"
#include "db/SqliteDBEx.h"
#include "db/SqliteDBRecordSetEx.h"
#include "db/Statement.h"
#include "platform/Profile.h"
#include "support/DbFixture.h"
#include "support/LoopbackPeer.h"

#include <QElapsedTimer>
#include <QSettings>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace dbtest;
using support::LoopbackPeer;

namespace {

// Spaces between bytes and bars between fields are for the reader only and are dropped before
// decoding.
QByteArray hex(const char* text) {
    return QByteArray::fromHex(QByteArray(text).replace(' ', "").replace('|', ""));
}

// Rows of a table, read from the file itself.
int rowsIn(const QString& path, const char* table) {
    // Uses a connection of its own, so it counts only committed rows, and the plain library, so
    // the file must be unkeyed. A failed open or query gives -1, which keeps it apart from an
    // empty table.
    CSqliteDB local(QString::fromLatin1(kPlain));
    if (local.Open(path, QString()) != 0) return -1;
    CSqliteDBRecordSet set;
    if (set.Query(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(table)), local) != 0) return -1;
    return set.GetItem(0).toInt();
}

// Both ends of a local stream socket: the client's stack on one, the test reads and writes the other.
class Pair {
public:
    Pair() { EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, m_fd), 0); }
    ~Pair() {
        for (int fd : m_fd)
            if (fd >= 0) ::close(fd);
    }
    int client() const { return m_fd[0]; }
    // Takes only what has already arrived, so it must be called after the sending call has
    // returned.
    QByteArray take() {
        QByteArray all;
        char buffer[65536];
        ssize_t n;
        // MSG_DONTWAIT makes recv fail on an empty socket instead of blocking; that failure ends
        // the loop.
        while ((n = ::recv(m_fd[1], buffer, sizeof buffer, MSG_DONTWAIT)) > 0)
            all.append(buffer, n);
        return all;
    }
    void give(const QByteArray& bytes) {
        // MSG_NOSIGNAL turns a closed far end into a failed check instead of a signal that ends
        // the test program. The bytes must fit the socket's buffer, since nobody reads while this
        // call runs.
        ASSERT_EQ(::send(m_fd[1], bytes.constData(), std::size_t(bytes.size()), MSG_NOSIGNAL), bytes.size());
    }

private:
    int m_fd[2] = {-1, -1};
};

// Runs the given writer on a new stack, sends what it wrote as one last frame and returns the raw
// bytes, header included. The writer is a plain function pointer, so the lambdas passed in cannot
// capture.
QByteArray sent(void (*write)(CSocketStack&)) {
    Pair pair;
    CSocketStack stack(pair.client(), 5);
    write(stack);
    EXPECT_TRUE(stack.SendFrame(0)) << stack.errorText().toStdString();
    return pair.take();
}

TEST(SocketStackWire, ExecuteRequestFrameAsGiven) {
    const QByteArray bytes = sent([](CSocketStack& s) {
        s.WriteByte(CSqliteDBEx::SDX_CMD_EXECUTE);
        s.WriteString(QStringLiteral("SELECT 1"));
    });
    // The header is the payload length, lowest byte first, and a byte telling whether another
    // frame follows. 14 hex is 20: one command byte, one count byte and nine code units of two
    // bytes, the closing zero being counted.
    EXPECT_EQ(bytes.toHex(' '),
              hex("14 00 00 00 00 | 08 09 53 00 45 00 4C 00 45 00 43 00 54 00 20 00 31 00 00 00").toHex(' '));
}

TEST(SocketStackWire, StringCountsEmptyAndNull) {
    const QByteArray s252 = sent([](CSocketStack& s) { s.WriteString(QString(252, QLatin1Char('a'))); });
    // 252 characters and the closing zero make 253 units, the longest text whose count still fits
    // one byte: 5 header bytes, 1 count byte and 506 bytes of text.
    ASSERT_EQ(s252.size(), 5 + 1 + 253 * 2);
    EXPECT_EQ(quint8(s252[5]), 253);
    const QByteArray s253 = sent([](CSocketStack& s) { s.WriteString(QString(253, QLatin1Char('a'))); });
    // One character more makes 254 units and switches to the long form: the marker FF, then the
    // count in four bytes. That gives 5 header bytes, 5 count bytes and 508 bytes of text.
    ASSERT_EQ(s253.size(), 5 + 5 + 508);
    EXPECT_EQ(s253.mid(5, 5), hex("FF FE 00 00 00"));
    EXPECT_EQ(s253.mid(10, 2), hex("61 00"));
    EXPECT_EQ(s253.right(2), hex("00 00"));
    // An empty text is a count of 1 and its closing zero, while a null text is a count of 0 with
    // nothing after it, so the two stay distinct on the wire.
    EXPECT_EQ(sent([](CSocketStack& s) { s.WriteString(QStringLiteral("")); }),
              hex("03 00 00 00 00 01 00 00"));
    EXPECT_EQ(sent([](CSocketStack& s) { s.WriteString(QString()); }), hex("01 00 00 00 00 00"));

    // Read back, with the long count's marker at the end of one frame and its count in the next.
    Pair pair;
    pair.give(LoopbackPeer::frame(LoopbackPeer::string(QString(252, QLatin1Char('b'))) + hex("01 00 00"), 1));
    pair.give(LoopbackPeer::frame(hex("FF"), 1));
    // The marker FF is cut off here because the second frame already carried it; the 00 appended
    // below is the count of a null string.
    QByteArray rest = LoopbackPeer::string(QString(253, QLatin1Char('c'))).mid(1);
    pair.give(LoopbackPeer::frame(rest + hex("00"), 0));
    CSocketStack stack(pair.client(), 5);
    ASSERT_TRUE(stack.ReceiveFrame());
    EXPECT_EQ(stack.ReadString(), QString(252, QLatin1Char('b')));
    const QString empty = stack.ReadString();
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_FALSE(empty.isNull());
    EXPECT_EQ(stack.ReadString(), QString(253, QLatin1Char('c')));
    EXPECT_TRUE(stack.ReadString().isNull());
    EXPECT_EQ(stack.status(), 0) << stack.errorText().toStdString();
    // Nothing more was sent: a read past the end fails.
    EXPECT_EQ(stack.ReadInt(), 0);
    // A failed read also returns 0, which a reply may properly hold, so only the status tells the
    // two apart.
    EXPECT_EQ(stack.status(), CSocketStack::SST_NO_MORE_FRAMES);
}

// A connection object on one end of a socket pair, as if it had logged in and opened a file.
std::unique_ptr<CSqliteDBEx> onPair(Pair& pair) {
    auto db = std::make_unique<CSqliteDBEx>();
    // The connection gets a descriptor of its own, so that it and the Pair can each close theirs
    // without closing the same one twice.
    db->m_socket = ::dup(pair.client());
    // The two bits together make 3: the server bit is 2 and the open bit is 1.
    db->m_state = CSqliteDB::SDB_STATE_SERVER | CSqliteDB::SDB_STATE_OPEN;
    return db;
}

TEST(SocketStackWire, StatusAndQueryRepliesAsGiven) {
    Pair pair;
    auto db = onPair(pair);
    // The reply is put into the socket before the request is made, because Execute runs on this
    // thread and would otherwise wait for an answer that nobody could give.
    pair.give(hex("04 00 00 00 00 | 00 00 00 00"));
    EXPECT_EQ(db->Execute(QStringLiteral("SELECT 1")), 0);
    EXPECT_EQ(pair.take(),
              hex("14 00 00 00 00 | 08 09 53 00 45 00 4C 00 45 00 43 00 54 00 20 00 31 00 00 00"));

    // In order: status 0, one row, one column, the name "a", the column type 1 and the cell "1".
    // The fields take 4, 4, 4, 5, 4 and 5 bytes, together 26 or 1A hex.
    pair.give(hex("1A 00 00 00 00 | 00 00 00 00 | 01 00 00 00 | 01 00 00 00 | 02 61 00 00 00 | 01 00 00 00 | "
                  "02 31 00 00 00"));
    CSqliteDBRecordSetEx set;
    ASSERT_EQ(set.Query(QStringLiteral("SELECT 1 AS a"), *db), 0) << set.m_errorText.toStdString();
    EXPECT_EQ(set.GetRowCount(), 1);
    EXPECT_EQ(set.columnNames(), QStringList{QStringLiteral("a")});
    EXPECT_EQ(set.columnTypes(), std::vector<unsigned>{1});
    EXPECT_EQ(set.GetItem(0), QStringLiteral("1"));
    // The two numbers after the text are the first row to return and the most rows wanted; a call
    // that names neither asks for all rows from 0.
    EXPECT_EQ(pair.take(),
              LoopbackPeer::frame(hex("0B") + LoopbackPeer::string(QStringLiteral("SELECT 1 AS a")) +
                                  LoopbackPeer::int32(0) + LoopbackPeer::int32(INT_MAX)));
}

TEST(SocketStackWire, RepliesAtTheLimitsOfTheirCountsAreKept) {
    Pair pair;
    auto db = onPair(pair);
    CSqliteDBRecordSetEx set;
    // The engine's most columns, every name null, no rows.
    pair.give(LoopbackPeer::frame(hex("00000000 00000000 FF7F0000") + QByteArray(32767, '\0')));
    // FF7F0000 is 32767 with the lowest byte first, and each null name takes a single zero byte.
    // With no rows, the reply ends after the names and carries no types.
    ASSERT_EQ(set.Query(QStringLiteral("SELECT 1"), *db), 0) << set.m_errorText.toStdString();
    EXPECT_EQ(set.columnNames().size(), 32767);
    EXPECT_EQ(set.GetRowCount(), 0);
    // A last frame holding exactly the least the counts need: null names and cells.
    pair.give(LoopbackPeer::frame(hex("00000000 01000000 02000000 00 00 03000000 05000000 00 00")));
    ASSERT_EQ(set.Query(QStringLiteral("SELECT 1"), *db), 0) << set.m_errorText.toStdString();
    EXPECT_EQ(set.GetRowCount(), 1);
    // Types stand between the names and the cells, one for each column, so 3 and 5 are read
    // correctly although every name and cell is null.
    EXPECT_EQ(set.columnTypes(), (std::vector<unsigned>{3, 5}));
    EXPECT_EQ(set.cell(0, 1), QString());
    // Counts whose cells follow in a further frame.
    pair.give(LoopbackPeer::frame(hex("00000000 02000000 01000000 02 61 00 00 00 01000000"), 1) +
              LoopbackPeer::frame(hex("02 31 00 00 00 02 32 00 00 00")));
    // The first frame announces two rows but holds no cell. That is accepted because it also
    // announces another frame; the bytes left can limit the counts only in a last frame.
    ASSERT_EQ(set.Query(QStringLiteral("SELECT 1"), *db), 0) << set.m_errorText.toStdString();
    EXPECT_EQ(set.GetRowCount(), 2);
    EXPECT_EQ(set.cell(1, 0), QStringLiteral("2"));
    // Still connected and open: none of the three replies was taken for a broken one.
    EXPECT_EQ(db->m_state, 3u);
}

TEST(MaskText, MasksEveryByteWithItsOwnRandomAndUnmasks) {
    // The samples cover no text, plain ASCII, and characters with a high byte, the last of them a
    // surrogate pair of two code units.
    for (const QString& clear : {QString(), QStringLiteral("kulcs"), QStringLiteral("ő€𝄞")}) {
        QString masked = clear;
        ASSERT_TRUE(MaskText(masked, 1));
        // Each 16-bit unit becomes eight hex digits: two for each masked byte and two for the
        // random byte it was masked with. "kulcs" gives 40.
        ASSERT_EQ(masked.size(), clear.size() * 8);
        for (qsizetype i = 0; i < masked.size(); i += 4) {
            const unsigned x = masked.mid(i, 2).toUInt(nullptr, 16);
            const unsigned r = masked.mid(i + 2, 2).toUInt(nullptr, 16);
            EXPECT_LT(r, 255u);
            const char16_t unit = clear[i / 8].unicode();
            // The low byte of a unit comes before its high byte. For U+0151, the first group of
            // four digits unmasks to 51 and the second to 01.
            EXPECT_EQ(x ^ r, (i / 4) % 2 == 0 ? unsigned(unit & 0xFF) : unsigned(unit >> 8));
        }
        EXPECT_EQ(masked, masked.toLower());
        EXPECT_EQ(LoopbackPeer::unmask(masked), clear);
        QString back = masked;
        ASSERT_TRUE(MaskText(back, 0));
        EXPECT_EQ(back, clear);
    }
    // Eight digits would be a proper length, so the refusal can come only from the two characters
    // that are not hex.
    QString bad = QStringLiteral("12zz0000");
    EXPECT_FALSE(MaskText(bad, 0));
}

// Tests over the loopback peer on files in a temporary folder.
class OverPeer : public ::testing::Test {
protected:
    void SetUp() override {
        // Stored settings outlive a test, so a time-out left by an earlier one would otherwise
        // apply here.
        QSettings(QStringLiteral("zelmor"), QStringLiteral("zelmor")).clear();
        startPeer(0);
    }
    void TearDown() override {
        // A test that shortens the time-out must not pass it on to tests outside this fixture,
        // which do not clear the settings first.
        platform::Profile::remove(QStringLiteral("Settings"), QStringLiteral("net_timeout"));
    }
    void startPeer(int receiveBuffer) {
        // The old peer is gone before its successor is made. A restart can change the port, which
        // is why the tests ask the peer for it whenever they connect.
        m_peer.reset();
        m_peer = std::make_unique<LoopbackPeer>(LoopbackPeer::Options{
            m_dir.path(), QStringLiteral("jelszó"), QString::fromLatin1(kPlain), receiveBuffer});
        ASSERT_GT(m_peer->port(), 0);
    }
    std::unique_ptr<CSqliteDBEx> connect(const QString& file, const QString& key = QString(),
                                         const QString& library = QString()) {
        auto db =
            library.isEmpty() ? std::make_unique<CSqliteDBEx>() : std::make_unique<CSqliteDBEx>(library);
        // The password has to be the one startPeer() gave to the peer. A failed connect is only
        // recorded, and the object is returned all the same.
        EXPECT_EQ(db->Connect(QStringLiteral("127.0.0.1"), m_peer->port(), QString(),
                              QStringLiteral("jelszó"), file, key),
                  0)
            << db->m_errorText.toStdString();
        return db;
    }
    std::vector<int> commands() const {
        // Gives the command numbers in the order the peer received them, so a test can check which
        // requests were sent and also that no others were.
        std::vector<int> c;
        for (const auto& r : m_peer->requests())
            c.push_back(r.command);
        return c;
    }
    support::TempDir m_dir;
    std::unique_ptr<LoopbackPeer> m_peer;
};

TEST_F(OverPeer, OneConnectionsLifeOnAKeyedSqlcipherFile) {
    const QString path = m_dir.file(QStringLiteral("keyed.db"));
    {
        // The keyed file is made locally and closed at the end of the block, before the peer is
        // asked to open it.
        CSqliteDB local(QString::fromLatin1(kCipher));
        ASSERT_EQ(local.Open(path, QStringLiteral("kulcs")), 0);
        ASSERT_EQ(local.Execute(QStringLiteral("CREATE TABLE t (n INT, s TEXT)")), 0);
    }
    auto db = connect(QStringLiteral("keyed.db"), QStringLiteral("kulcs"), QString::fromLatin1(kCipher));
    EXPECT_EQ(db->m_state, 3u);
    EXPECT_FALSE(db->CanPrepare());
    auto requests = m_peer->requests();
    // One Connect call sends two requests, the login with command 1 and then the opening of the
    // file with command 2.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].command, 1);
    EXPECT_EQ(requests[0].secret, QStringLiteral("jelszó"));
    EXPECT_NE(requests[0].texts[1], QStringLiteral("jelszó")) << "the password travels masked";
    // The password has six code units, each sent as eight hex digits.
    EXPECT_EQ(requests[0].texts[1].size(), 6 * 8);
    EXPECT_EQ(requests[1].command, 2);
    EXPECT_EQ(requests[1].texts[0], QStringLiteral("keyed.db"));
    EXPECT_EQ(requests[1].secret, QStringLiteral("kulcs"));
    EXPECT_EQ(requests[1].ints, std::vector<std::int32_t>{6});

    EXPECT_EQ(db->Execute(QStringLiteral("INSERT INTO t VALUES (1, 'egy'), (2, NULL)")), 0);
    EXPECT_EQ(db->Changes(), 2);
    CSqliteDBRecordSetEx set;
    ASSERT_EQ(set.Query(QStringLiteral("SELECT n, s FROM t ORDER BY n"), *db), 0)
        << set.m_errorText.toStdString();
    EXPECT_EQ(set.GetRowCount(), 2);
    // A set has one type for each column, not for each cell: 1 is SQLite's integer and 3 its text,
    // although s is NULL in the second row.
    EXPECT_EQ(set.columnTypes(), (std::vector<unsigned>{1, 3}));
    EXPECT_EQ(set.cell(0, 1), QStringLiteral("egy"));
    EXPECT_EQ(set.cell(1, 1), QString());
    ASSERT_EQ(set.Query(QStringLiteral("SELECT n, s FROM t WHERE n > 5"), *db), 0);
    // isEmpty() tells whether the set holds a result at all. A query that finds no rows still
    // leaves its column names, so the set is not empty; after the failed query below it is.
    EXPECT_FALSE(set.isEmpty());
    EXPECT_EQ(set.GetRowCount(), 0);
    EXPECT_EQ(set.columnNames(), (QStringList{QStringLiteral("n"), QStringLiteral("s")}));
    EXPECT_TRUE(set.columnTypes().empty());
    EXPECT_NE(set.Query(QStringLiteral("SELECT * FROM nosuch"), *db), 0);
    // A refusal by the engine arrives as a well-formed reply, so the connection stays usable for
    // the calls that follow, unlike after a broken frame.
    EXPECT_EQ(set.m_errorText, QStringLiteral("no such table: nosuch"));
    EXPECT_TRUE(set.isEmpty());

    EXPECT_EQ(db->GetLibVersion(), CSqliteDB(QString::fromLatin1(kCipher)).GetLibVersion());
    ASSERT_EQ(db->Rekey(QStringLiteral("új kulcs")), 0) << db->m_errorText.toStdString();
    EXPECT_EQ(m_peer->requests().back().secret, QStringLiteral("új kulcs"));
    EXPECT_EQ(db->Close(), 0);
    EXPECT_EQ(db->m_state, 0u);
    EXPECT_EQ(db->m_socket, -1);
    // Four queries with command 11 are listed but only three Query calls were made; the remaining
    // one comes from Changes(), which asks the server. The refused query counts too, because it
    // was sent.
    EXPECT_EQ(commands(), (std::vector<int>{1, 2, 8, 11, 11, 11, 11, 7, 10, 3}));

    const ToolRun run = runTool(QStringLiteral("sqlcipher"), {path},
                                QStringLiteral("PRAGMA key = 'új kulcs';\nSELECT count(*) FROM t;\n"));
    EXPECT_EQ(run.out.trimmed().split('\n').last(), QStringLiteral("2")) << run.err.toStdString();

    // After Close every request fails with its own text, and nothing is sent.
    m_peer->clearRequests();
    EXPECT_EQ(db->Execute(QStringLiteral("SELECT 1")), 1);
    EXPECT_EQ(db->m_errorText, QStringLiteral("No connection to server"));
    EXPECT_EQ(db->Close(), 5);
    EXPECT_EQ(db->m_errorText, QStringLiteral("Connection error"));
    EXPECT_EQ(db->Rekey(QStringLiteral("x")), 1);
    EXPECT_EQ(db->m_errorText, QStringLiteral("Database not connected"));
    // This call has no status to return, so its error text comes back in place of the version; a
    // caller cannot take every answer for a version number.
    EXPECT_EQ(db->GetLibVersion(), QStringLiteral("Connection error"));
    EXPECT_EQ(set.Query(QStringLiteral("SELECT 1"), *db), 2);
    EXPECT_EQ(set.m_errorText, QStringLiteral("No connection to database"));
    EXPECT_TRUE(m_peer->requests().empty());
}

TEST_F(OverPeer, ServerWithoutAFileClosesWithoutSendingAndPlainLibraryCannotRekey) {
    auto db = connect(QString());
    EXPECT_EQ(db->m_state, 2u);
    EXPECT_EQ(db->Close(), 0);
    // The open request is sent even without a file name, but it leaves only the server bit set.
    // Close() then has no file to close at the server, so command 3 is missing here.
    EXPECT_EQ(commands(), (std::vector<int>{1, 2}));

    support::createMainDatabase(m_dir.file(QStringLiteral("plain.db")), QString(),
                                QString::fromLatin1(kPlain));
    auto plain = connect(QStringLiteral("plain.db"), QString(), QString::fromLatin1(kPlain));
    m_peer->clearRequests();
    // The local library decides this before anything is sent, so the answer does not depend on the
    // server.
    EXPECT_EQ(plain->Rekey(QStringLiteral("kulcs")), 1);
    EXPECT_EQ(plain->m_errorText, QStringLiteral("Database Encryption Not Supported !"));
    EXPECT_TRUE(m_peer->requests().empty());
}

TEST_F(OverPeer, WrongPasswordOrKeyIsRefusedAndTheConnectionDropped) {
    const QString path = m_dir.file(QStringLiteral("keyed.db"));
    {
        CSqliteDB local(QString::fromLatin1(kCipher));
        ASSERT_EQ(local.Open(path, QStringLiteral("kulcs")), 0);
        ASSERT_EQ(local.Execute(QStringLiteral("CREATE TABLE t (n INT)")), 0);
    }
    CSqliteDBEx db(QString::fromLatin1(kCipher));
    EXPECT_EQ(db.Connect(QStringLiteral("127.0.0.1"), m_peer->port(), QString(), QStringLiteral("rossz"),
                         QStringLiteral("keyed.db"), QStringLiteral("kulcs")),
              1);
    EXPECT_EQ(db.m_errorText, QStringLiteral("login refused"));
    // The refused login resets the object completely, which is what lets the same object connect
    // again below.
    EXPECT_EQ(db.m_state, 0u);
    EXPECT_EQ(db.m_socket, -1);
    // Now the password is right and the key wrong, so the login passes and the opening of the file
    // is what fails. The connection is dropped in that case as well.
    EXPECT_EQ(db.Connect(QStringLiteral("127.0.0.1"), m_peer->port(), QString(), QStringLiteral("jelszó"),
                         QStringLiteral("keyed.db"), QStringLiteral("nem ez")),
              1);
    EXPECT_EQ(db.m_errorText, QStringLiteral("file is encrypted or is not a database"));
    EXPECT_EQ(db.m_state, 0u);
}

TEST_F(OverPeer, LargeLoginTravelsInSeveralFramesWithoutSplittingAValue) {
    CSqliteDBEx db;
    ASSERT_EQ(db.ConnectSocket(QStringLiteral("127.0.0.1"), m_peer->port()), 0);
    // The state is set by hand because the test makes the socket itself and calls SendLogin()
    // without going through Connect().
    db.m_state = CSqliteDB::SDB_STATE_SERVER;
    const QString user(300000, QLatin1Char('u'));
    // The texts take about 600000 and 800000 bytes: each fits one frame of at most 1048576, but
    // both together do not, so the login must be split between values.
    const QString file(400000, QChar(0x151));
    ASSERT_EQ(db.SendLogin(user, QStringLiteral("jelszó"), file), 0) << db.m_errorText.toStdString();
    const auto requests = m_peer->requests();
    ASSERT_EQ(requests.size(), 1u);
    const auto& frames = requests[0].frames;
    ASSERT_GE(frames.size(), 2u);
    // Each recorded frame is its payload size and its flag for a following frame, which must be 1
    // on all but the last.
    for (std::size_t i = 0; i < frames.size(); ++i) {
        EXPECT_LE(frames[i].first, CSocketStack::SST_MAX_PAYLOAD);
        EXPECT_EQ(frames[i].second, i + 1 < frames.size() ? 1 : 0);
    }
    EXPECT_TRUE(requests[0].wellFormed);
    EXPECT_EQ(requests[0].texts[0], user);
    EXPECT_EQ(requests[0].texts[2], file);
    EXPECT_EQ(requests[0].secret, QStringLiteral("jelszó"));

    // A text that cannot fit one frame, or that holds U+0000, is refused before a byte is sent.
    m_peer->clearRequests();
    // 600000 characters need over 1200000 bytes. A value is not split between frames, so this one
    // cannot be sent at all.
    EXPECT_EQ(db.SendLogin(QString(600000, QLatin1Char('x')), QString(), QString()), 6);
    EXPECT_TRUE(db.m_errorText.startsWith(QStringLiteral("Socket error: 6\n")));
    ASSERT_EQ(db.ConnectSocket(QStringLiteral("127.0.0.1"), m_peer->port()), 0);
    db.m_state = CSqliteDB::SDB_STATE_SERVER | CSqliteDB::SDB_STATE_OPEN;
    EXPECT_EQ(db.Execute(QStringLiteral("SELECT 'a") + QChar(0) + QStringLiteral("'")), 6);
    // The status is 6 as for the oversized text, so only the second line tells the two causes
    // apart.
    EXPECT_EQ(db.m_errorText, QStringLiteral("Socket error: 6\na text holds the character U+0000"));
    EXPECT_TRUE(m_peer->requests().empty());
}

TEST_F(OverPeer, HundredThousandRowsFillTheSetExactly) {
    auto local = std::make_unique<CSqliteDB>(QString::fromLatin1(kPlain));
    ASSERT_EQ(local->Open(m_dir.file(QStringLiteral("big.db")), QString()), 0);
    // The recursive query counts from 1 to 100000, so row r of the ordered result must hold r + 1
    // and every cell can be checked by calculation.
    ASSERT_EQ(local->Execute(QStringLiteral(
                  "CREATE TABLE t (a INT, b TEXT, c REAL);"
                  "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) "
                  "INSERT INTO t SELECT i, 'sor ' || i, i * 0.5 FROM n;")),
              0);
    local->Close();
    auto db = connect(QStringLiteral("big.db"));
    CSqliteDBRecordSetEx set;
    ASSERT_EQ(set.Query(QStringLiteral("SELECT a, b, c FROM t ORDER BY a"), *db), 0)
        << set.m_errorText.toStdString();
    ASSERT_EQ(set.GetRowCount(), 100000);
    // ASSERT stops at the first wrong cell; a shifted result would otherwise report up to two
    // failures for every row.
    for (int r = 0; r < 100000; ++r) {
        ASSERT_EQ(set.cell(r, 0), QString::number(r + 1));
        ASSERT_EQ(set.cell(r, 1), QStringLiteral("sor %1").arg(r + 1));
    }
    EXPECT_EQ(set.cell(99999, 2), QStringLiteral("50000.0"));
    // Skips ten rows and takes at most five, so the first one returned holds 11.
    ASSERT_EQ(set.Query(QStringLiteral("SELECT a FROM t ORDER BY a"), *db, 10, 5), 0);
    EXPECT_EQ(set.GetRowCount(), 5);
    EXPECT_EQ(set.cell(0, 0), QStringLiteral("11"));
}

// One bad reply and what the client must make of it. The reply is raw bytes with the frame header
// included, query selects a record set instead of Execute, and detail is the second line of the
// error text.
struct Hostile {
    const char* name;
    QByteArray reply;
    bool query;
    int status;
    const char* detail;
};

TEST_F(OverPeer, HostilePeersFailTheRequestWithAClearReasonAndCloseTheConnection) {
    support::createMainDatabase(m_dir.file(QStringLiteral("h.db")), QString(), QString::fromLatin1(kPlain));
    // Numbers are sent lowest byte first: 01 00 10 00 is 1048577, and the letters HTTP read as a
    // length give 1347703880. In the case of 1000000000 rows and 2 columns, the least size is 2
    // bytes of names, 8 of types and one byte for each of 2000000000 cells, together 2000000010,
    // while 2 + 8 + 2 = 12 bytes are left. Bytes behind a reply are counted with their header, so
    // a second frame with 9 bytes of payload is reported as 14.
    const Hostile cases[] = {
        {"truncated header", hex("04 00 00"), false, 2, "connection closed after 3 of 5 header bytes"},
        {"short payload", hex("08 00 00 00 00 01 00 00 00"), false, 3,
         "connection closed after 4 of 8 payload bytes"},
        {"length 1048577", hex("01 00 10 00 00"), false, 6,
         "reply frame of 1048577 bytes, the limit is 1048576"},
        {"length -1", hex("FF FF FF FF 00"), false, 6, "reply frame of -1 bytes, the limit is 1048576"},
        {"more-frames byte 2", hex("04 00 00 00 02 00 00 00 00"), false, 6,
         "more-frames byte 2 in a reply frame"},
        {"HTTP banner", QByteArray("HTTP/1.1 400 Bad Request\r\n\r\n"), false, 6,
         "reply frame of 1347703880 bytes, the limit is 1048576"},
        {"rows and columns", LoopbackPeer::frame(hex("00000000 FFFFFF7F FFFFFF7F")), true, 6,
         "a reply of 2147483647 rows and 2147483647 columns"},
        {"string count beyond its frame", LoopbackPeer::frame(hex("01000000 FF FFFFFF7F 41 00")), false, 6,
         "a string of 2147483647 code units cannot fit one reply frame"},
        {"string past the end", LoopbackPeer::frame(hex("01000000 FF 10000000 41 00")), false, 101,
         "the reply ended before a value of 32 bytes"},
        {"column type 9", LoopbackPeer::frame(hex("00000000 01000000 01000000 02 61 00 00 00 09000000")),
         true, 6, "column type 9 outside 1 to 5"},
        {"cells missing", LoopbackPeer::frame(hex("00000000 01000000 01000000 02 61 00 00 00 01000000")),
         true, 101, "the reply ended before a value of 1 bytes"},
        // Counts that would have every byte on the wire kept as a string of its own.
        {"columns 2147483647 without rows",
         LoopbackPeer::frame(hex("00000000 00000000 FFFFFF7F") + hex("00 00 00")), true, 6,
         "a reply of 2147483647 columns, a result has at most 32767"},
        {"columns 32768", LoopbackPeer::frame(hex("00000000 00000000 00800000") + QByteArray(32768, '\0')),
         true, 6, "a reply of 32768 columns, a result has at most 32767"},
        {"rows its last frame cannot hold",
         LoopbackPeer::frame(hex("00000000 00CA9A3B 02000000 00 00 01000000 01000000 00 00")), true, 6,
         "a reply of 1000000000 rows and 2 columns needs 2000000010 bytes at least, 12 are left"},
        // Replies that do not end where their last value ends.
        {"a status with a byte left over", LoopbackPeer::frame(hex("00000000 00")), false, 103,
         "bytes left over at the end of the reply: 1"},
        {"a status announcing a further frame",
         LoopbackPeer::frame(hex("00000000"), 1) + LoopbackPeer::frame(hex("00000000")), false, 103,
         "the reply announced a further frame after its last value"},
        {"a refusal behind a success",
         LoopbackPeer::frame(hex("00000000")) + LoopbackPeer::frame(hex("07000000 02 78 00 00 00")), false,
         103, "bytes arrived behind the reply: 14"},
        {"a query reply with a frame behind it",
         LoopbackPeer::frame(hex("00000000 01000000 01000000 02 61 00 00 00 01000000 02 31 00 00 00")) +
             LoopbackPeer::frame(hex("00000000")),
         true, 103, "bytes arrived behind the reply: 9"},
        {"a query refusal with a byte left over", LoopbackPeer::frame(hex("07000000 02 78 00 00 00 00")),
         true, 103, "bytes left over at the end of the reply: 1"},
        {"no columns and a byte left over", LoopbackPeer::frame(hex("00000000 00000000 00000000 00")), true,
         103, "bytes left over at the end of the reply: 1"},
    };
    for (const Hostile& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case ends with a closed connection, so each one needs a new one.
        auto db = connect(QStringLiteral("h.db"));
        // Set only after connecting, since the login and the opening of the file must still be
        // answered properly.
        m_peer->misbehave(LoopbackPeer::Trick::RawThenClose, c.reply);
        QString text;
        int status;
        CSqliteDBRecordSetEx set;
        if (c.query) {
            status = set.Query(QStringLiteral("SELECT 1 AS a"), *db);
            text = set.m_errorText;
            // A reply that breaks off midway must leave nothing behind in the set, not even the
            // names or rows already read.
            EXPECT_TRUE(set.isEmpty());
            EXPECT_EQ(set.GetRowCount(), 0);
        } else {
            status = db->Execute(QStringLiteral("SELECT 1"));
            text = db->m_errorText;
        }
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(text, QStringLiteral("Socket error: %1\n%2").arg(c.status).arg(QLatin1String(c.detail)));
        EXPECT_EQ(db->m_state, 0u);
        EXPECT_EQ(db->m_socket, -1);
        // The broken reply closed the connection for good: the next request fails locally with its
        // own status and text and does not reconnect.
        EXPECT_EQ(db->Execute(QStringLiteral("SELECT 1")), 1);
        EXPECT_EQ(db->m_errorText, QStringLiteral("No connection to server"));
    }
}

TEST_F(OverPeer, AReplyLeftOverIsNeverTakenForTheAnswerToTheNextRequest) {
    support::createMainDatabase(m_dir.file(QStringLiteral("o.db")), QString(), QString::fromLatin1(kPlain));
    auto db = connect(QStringLiteral("o.db"));
    // The first answer comes twice; the second request is refused by the server.
    m_peer->misbehave(LoopbackPeer::Trick::Raw, LoopbackPeer::frame(LoopbackPeer::int32(0)) +
                                                    LoopbackPeer::frame(LoopbackPeer::int32(0)));
    m_peer->misbehave(
        LoopbackPeer::Trick::Raw,
        LoopbackPeer::frame(LoopbackPeer::int32(7) + LoopbackPeer::string(QStringLiteral("refused"))));
    // The first answer was a success, yet the call fails. Had it returned 0, the 9 bytes of the
    // second frame would have been read as the answer to the INSERT, and the server's refusal
    // would have passed for a success.
    EXPECT_EQ(db->Execute(QStringLiteral("SELECT 1")), CSocketStack::SST_OUT_OF_STEP);
    EXPECT_EQ(db->m_errorText, QStringLiteral("Socket error: 103\nbytes arrived behind the reply: 9"));
    EXPECT_EQ(db->m_state, 0u);
    EXPECT_EQ(db->Execute(QStringLiteral("INSERT INTO lines (line) VALUES ('L1')")), 1)
        << "the refusal is never reported as a success";
    EXPECT_EQ(db->m_errorText, QStringLiteral("No connection to server"));

    // The version's reply the same way.
    db = connect(QStringLiteral("o.db"));
    m_peer->misbehave(
        LoopbackPeer::Trick::Raw,
        LoopbackPeer::frame(LoopbackPeer::int32(0) + LoopbackPeer::string(QStringLiteral("3.0"))) +
            LoopbackPeer::frame(LoopbackPeer::int32(0)));
    // The version itself arrived whole but is given up, because the bytes behind it make the
    // connection unusable; the error text is returned in its place.
    EXPECT_EQ(db->GetLibVersion(), QStringLiteral("Socket error: 103\nbytes arrived behind the reply: 9"));
    EXPECT_EQ(db->m_state, 0u);
    EXPECT_EQ(db->m_socket, -1);
}

TEST_F(OverPeer, SilentPeerTimesOutAfterTheSetSeconds) {
    // Written before connecting, because the connection takes its time-out over by the time
    // connect() returns.
    platform::Profile::writeSettingString(QStringLiteral("net_timeout"), QStringLiteral("0.2"));
    support::createMainDatabase(m_dir.file(QStringLiteral("s.db")), QString(), QString::fromLatin1(kPlain));
    auto db = connect(QStringLiteral("s.db"));
    EXPECT_DOUBLE_EQ(db->m_timeoutSeconds, 0.2);
    m_peer->misbehave(LoopbackPeer::Trick::Silent);
    QElapsedTimer timer;
    timer.start();
    // Status 2 is also that of a header cut short; here not one byte of it came, and the second
    // line says so.
    EXPECT_EQ(db->Execute(QStringLiteral("SELECT 1")), 2);
    EXPECT_LT(timer.elapsed(), 1000);
    EXPECT_EQ(db->m_errorText, QStringLiteral("Socket error: 2\nno reply within 0.2 s"));
    EXPECT_EQ(db->m_state, 0u);
}

TEST_F(OverPeer, PeerClosingWhileTheClientSendsGivesStatusOne) {
    startPeer(4096);
    CSqliteDBEx db;
    // The socket is made without logging in, so that its send buffer can be reduced before the
    // large request goes out.
    ASSERT_EQ(db.ConnectSocket(QStringLiteral("127.0.0.1"), m_peer->port()), 0);
    db.m_state = CSqliteDB::SDB_STATE_SERVER;
    // Small buffers on both sides: the request cannot be parked in the kernel before the peer closes.
    const int small = 4096;
    ASSERT_EQ(::setsockopt(db.m_socket, SOL_SOCKET, SO_SNDBUF, &small, sizeof small), 0);
    m_peer->misbehave(LoopbackPeer::Trick::CloseOnHeader);
    const QString big(500000, QLatin1Char('x'));
    // The longer text takes 1040002 bytes, still under the frame limit of 1048576. The request is
    // therefore not refused for its size, and sending really begins.
    EXPECT_EQ(db.SendLogin(big, QString(), big + big.left(20000)), 1) << db.m_errorText.toStdString();
    EXPECT_TRUE(db.m_errorText.startsWith(QStringLiteral("Socket error: 1\nsending failed after ")))
        << db.m_errorText.toStdString();
    EXPECT_EQ(db.m_state, 0u);
}

TEST_F(OverPeer, ConnectFailuresSayWhichPartFailed) {
    int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port is left at zero, which lets the system choose a free one at bind.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    socklen_t size = sizeof address;
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &size);
    // The number is read after getsockname has filled it in. The probe is then closed, so nothing
    // listens on that port and a connect to it is refused.
    const int closedPort = ntohs(address.sin_port);
    ::close(probe);

    CSqliteDBEx db;
    EXPECT_EQ(db.Connect(QStringLiteral("127.0.0.1"), closedPort, QString(), QString(),
                         QStringLiteral("a.db"), QString()),
              1);
    EXPECT_EQ(db.m_errorText, QStringLiteral("Network error. Can't access server"));
    EXPECT_EQ(db.m_state, 0u);
    // Names under .invalid are reserved and do not resolve, so this fails at the name lookup,
    // before any port is tried, and has a text of its own.
    EXPECT_EQ(db.Connect(QStringLiteral("no-such-host.invalid"), 1278, QString(), QString(),
                         QStringLiteral("a.db"), QString()),
              1);
    EXPECT_EQ(db.m_errorText, QStringLiteral("Socket error. Can't access server"));
}

TEST_F(OverPeer, BoundValuesAndTransactionsOverThePeer) {
    const QString path = m_dir.file(QStringLiteral("main.db"));
    support::createMainDatabase(path, QString(), QString::fromLatin1(kPlain));
    auto db = connect(QStringLiteral("main.db"));
    // Quotes, a statement separator and a comment mark would change the statement if they were
    // pasted into it unquoted; each text must come back exactly as it was bound.
    const QStringList texts{QStringLiteral("O'Brien's"), QStringLiteral("'; DROP TABLE countries; --"),
                            QStringLiteral("Győr \"idéző\"")};
    for (const QString& text : texts) {
        ASSERT_EQ(ExecuteBound(*db,
                               QStringLiteral("INSERT INTO countries (country, country_code) VALUES (?, ?)"),
                               {text, std::int64_t(36)}),
                  0)
            << db->m_errorText.toStdString();
        EXPECT_GT(db->LastInsertRowid(), 0);
    }
    // The table was new, so the three inserts have the row numbers 1 to 3, and the value reported
    // is that of the last.
    EXPECT_EQ(db->LastInsertRowid(), 3);
    for (const QString& text : texts) {
        Statement st(*db, QStringLiteral("SELECT rowid, country FROM countries WHERE country = ?"));
        // Parameters are counted from 1, not from 0.
        st.bind(1, text);
        CSqliteDBRecordSetEx set;
        ASSERT_EQ(set.Query(st), 0) << set.m_errorText.toStdString();
        ASSERT_EQ(set.GetRowCount(), 1);
        EXPECT_EQ(set.cell(0, 1), text);
    }

    // A trigger fails the second statement: the transaction rolls back, the next BEGIN works.
    ASSERT_EQ(db->Execute(QStringLiteral("CREATE TABLE guarded (a INT);"
                                         "CREATE TRIGGER refuse BEFORE INSERT ON guarded WHEN NEW.a = 2 "
                                         "BEGIN SELECT RAISE(ABORT, 'two is refused'); END;")),
              0);
    {
        Transaction tr(*db);
        ASSERT_TRUE(tr.ok());
        EXPECT_EQ(ExecuteBound(*db, QStringLiteral("INSERT INTO guarded VALUES (?)"), {std::int64_t(1)}), 0);
        // RAISE(ABORT) undoes only the statement that failed. The row with 1 stays in the open
        // transaction until tr goes out of scope without a commit.
        EXPECT_NE(ExecuteBound(*db, QStringLiteral("INSERT INTO guarded VALUES (?)"), {std::int64_t(2)}), 0);
        EXPECT_EQ(db->m_errorText, QStringLiteral("two is refused"));
    }
    // Counted through a separate connection to the file: 0 means that the first row, whose insert
    // had succeeded, was rolled back as well.
    EXPECT_EQ(rowsIn(path, "guarded"), 0);
    {
        Transaction tr(*db);
        ASSERT_TRUE(tr.ok()) << tr.errorText().toStdString();
        EXPECT_EQ(ExecuteBound(*db, QStringLiteral("INSERT INTO guarded VALUES (?)"), {std::int64_t(5)}), 0);
        // The connection drops inside the transaction: the peer's connection goes and the file keeps nothing.
        m_peer->misbehave(LoopbackPeer::Trick::RawThenClose, hex("04 00 00"));
        // The peer sends three of the five header bytes and closes, which gives status 2. Whether
        // the server ran the statement cannot be known from this side.
        EXPECT_EQ(db->Execute(QStringLiteral("INSERT INTO guarded VALUES (6)")), 2);
    }
    QElapsedTimer wait;
    wait.start();
    // The peer ends its own database connection a little later than the client sees the break, so
    // the file is looked at every 10 ms for up to 2 s. A -1 from a file that cannot be read yet
    // also means trying again.
    while (rowsIn(path, "guarded") != 0 && wait.elapsed() < 2000)
        ::usleep(10000);
    EXPECT_EQ(rowsIn(path, "guarded"), 0);
    auto again = connect(QStringLiteral("main.db"));
    Transaction tr(*again);
    // A begin that succeeds on a new connection shows that the broken one left no lock on the
    // file.
    EXPECT_TRUE(tr.ok()) << tr.errorText().toStdString();
}

TEST_F(OverPeer, StoredConditionsAreCheckedBeforeAnythingIsSent) {
    support::createMainDatabase(m_dir.file(QStringLiteral("main.db")), QString(),
                                QString::fromLatin1(kPlain));
    auto db = connect(QStringLiteral("main.db"));
    ASSERT_EQ(db->Execute(QStringLiteral("INSERT INTO lines (line) VALUES ('L1'), ('L2')")), 0);
    m_peer->clearRequests();
    // The third text hides an apostrophe in a comment: a check that only paired quotes would take
    // the DELETE for part of a string. The last one only reads but names a table that does not
    // exist, and it too is refused without asking the peer.
    const char* refused[] = {
        "UPDATE lines SET line = 'x'",
        "SELECT line FROM lines; DELETE FROM lines",
        "SELECT 1 -- it's\n; DELETE FROM lines; --'",
        "SELECT * FROM nosuch",
    };
    CSqliteDBRecordSetEx set;
    for (const char* sql : refused) {
        SCOPED_TRACE(sql);
        EXPECT_EQ(set.QueryReadOnly(QString::fromLatin1(sql), *db), CSqliteDBRecordSet::SRS_PREPARE_FAILED);
        EXPECT_FALSE(set.m_errorText.isEmpty());
    }
    EXPECT_TRUE(m_peer->requests().empty());
    // The doubled quote inside a literal must not be mistaken for its end. This text passes, and a
    // single query request goes out for it.
    ASSERT_EQ(
        set.QueryReadOnly(QStringLiteral("SELECT line FROM lines WHERE line <> 'it''s' ORDER BY line"), *db),
        0)
        << set.m_errorText.toStdString();
    EXPECT_EQ(set.GetRowCount(), 2);
    EXPECT_EQ(commands(), std::vector<int>{11});

    // Without a local library nothing can check the text: it is refused.
    CSqliteDBEx noLibrary(m_dir.file(QStringLiteral("no-such-library.so")));
    // Connecting works without a local library, since the server's library does the work; only the
    // check of a read-only text needs one here.
    ASSERT_EQ(noLibrary.Connect(QStringLiteral("127.0.0.1"), m_peer->port(), QString(),
                                QStringLiteral("jelszó"), QStringLiteral("main.db"), QString()),
              0);
    m_peer->clearRequests();
    EXPECT_EQ(set.QueryReadOnly(QStringLiteral("SELECT line FROM lines"), noLibrary),
              CSqliteDBRecordSet::SRS_NO_LIBRARY);
    EXPECT_TRUE(m_peer->requests().empty());

    // A local set cannot query a networked connection: it answers without touching anything.
    m_peer->clearRequests();
    CSqliteDBRecordSet local;
    EXPECT_EQ(local.Query(QStringLiteral("SELECT 1"), *db), CSqliteDBRecordSet::SRS_NOT_CONNECTED);
    EXPECT_EQ(local.m_errorText, QStringLiteral("Database not connected"));
    EXPECT_TRUE(m_peer->requests().empty());
}

TEST_F(OverPeer, FactoriesMakeTheNetworkedClassesInNetworkMode) {
    db::registerNetworkedClasses(
        [](const QString& library) { return std::make_unique<CSqliteDBEx>(library); },
        [] { return std::make_unique<CSqliteDBRecordSetEx>(); });
    db::setNetworkMode(true);
    auto connection = db::CreateConnection(QString::fromLatin1(kPlain));
    auto set = db::CreateRecordSet();
    // The mode belongs to the factories and not to a connection, so it is switched off as soon as
    // both objects exist; otherwise later tests would get networked objects too.
    db::setNetworkMode(false);
    EXPECT_NE(dynamic_cast<CSqliteDBEx*>(connection.get()), nullptr);
    EXPECT_NE(dynamic_cast<CSqliteDBRecordSetEx*>(set.get()), nullptr);
    // With the mode off again, the factory returns to the local class even though the networked
    // ones stay registered.
    EXPECT_EQ(dynamic_cast<CSqliteDBEx*>(db::CreateConnection().get()), nullptr);

    // The schema check runs its listing over the peer and creates the missing tables there.
    const QString path = m_dir.file(QStringLiteral("fresh.db"));
    auto* remote = static_cast<CSqliteDBEx*>(connection.get());
    ASSERT_EQ(remote->Connect(QStringLiteral("127.0.0.1"), m_peer->port(), QString(),
                              QStringLiteral("jelszó"), QStringLiteral("fresh.db"), QString()),
              0);
    // The mode is needed again while the schema is checked, because a local record set refuses a
    // networked connection.
    db::setNetworkMode(true);
    QString message;
    EXPECT_EQ(schema::CheckSchema(*remote, schema::MainSchema(), message), 1) << message.toStdString();
    EXPECT_TRUE(schema::hasColumn(*remote, QStringLiteral("lines"), QStringLiteral("aline_id")));
    db::setNetworkMode(false);
    // The result is read from the file with a local connection, so it does not rest on what the
    // networked one reports.
    CSqliteDB local(QString::fromLatin1(kPlain));
    ASSERT_EQ(local.Open(path, QString()), 0);
    CSqliteDBRecordSet tables;
    ASSERT_EQ(tables.Query(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table'"), local),
              0);
    // The file was new, so the number of tables must equal the number in the schema, with none
    // left out and none added.
    EXPECT_EQ(tables.GetItem(0), QString::number(schema::MainSchema().size()));
}

} // namespace
