// Start-up in network mode against the loopback peer: the server question, the main database opened
// and completed through the peer on a keyed SQLCipher file, a refused connection, and the settings file
// afterwards.
#include "AppTestSupport.h"

#include "app/AboutDlg.h"
#include "app/GetPassword.h"
#include "app/Net.h"
#include "app/Windows.h"
#include "db/Factory.h"
#include "db/SqliteDBEx.h"
#include "db/SqliteDBRecordSetEx.h"
#include "support/LoopbackPeer.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace apptest;
using platform::Profile;
using support::LoopbackPeer;

namespace {

// The fixture is both sides of the connection: the peer serves files out of m_dir, and the
// application under test reaches them through it. The tests can therefore also open the server's
// files directly and compare what is on disk with what came through the peer.
class NetworkStartup : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        app::Windows::reset();
        m_work = m_dir.file(QStringLiteral("work"));
        QDir().mkpath(m_work);
        m_peer = std::make_unique<LoopbackPeer>(LoopbackPeer::Options{m_dir.path(), QString(), QString(), 0});
    }
    void TearDown() override {
        // The application goes first, while m_peer is still alive, because the peer is a member
        // and is destroyed only with the fixture object after TearDown. The network mode is set
        // through a free function, not on an object, so it has to be switched off here or it would
        // carry over into the next test.
        m_app.reset();
        app::Windows::reset();
        db::setNetworkMode(false);
    }

    // A keyed main database on the server's side without the permits table, with one country; the
    // settings point at it and the key waits in the credential store.
    QString prepare() {
        const QString path = m_dir.file(QStringLiteral("server.db"));
        {
            // The inner block ends this local connection before the path is handed out. Dropping
            // permits leaves the file one table short of the schema, which gives start-up
            // something to complete and tablesIn() something to measure.
            auto db =
                support::createMainDatabase(path, QStringLiteral("kulcs"), QString::fromLatin1(kCipher));
            support::execOrFail(*db, QStringLiteral("DROP TABLE permits"));
            support::execOrFail(*db,
                                QStringLiteral("INSERT INTO countries (country) VALUES ('Magyarország')"));
            db->Close();
        }
        const QString editor = m_dir.file(QStringLiteral("editor"));
        QFile f(editor);
        // EXPECT and not ASSERT, because a fatal Google Test assertion returns without a value and
        // does not compile in a function returning QString. Opening for writing is enough to
        // create the empty file that the setting names.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        Profile::writeSettingString(QStringLiteral("workingDirectory"), m_work);
        Profile::writeSettingString(QStringLiteral("seismicDatabase"), path);
        Profile::writeSettingString(QStringLiteral("texteditor"), editor);
        // The store's entry name is derived from the database path, so this must be the same
        // string as the one written to seismicDatabase, or the key is not found under it.
        store().preset(CzelmorApp::DbPassName(path), QStringLiteral("kulcs"));
        return path;
    }

    CzelmorApp& networkedApp() {
        CzelmorApp& app = makeApp(QString::fromLatin1(kCipher));
        // The flag is set between construction and InitInstance(), which each test calls itself
        // after registering its dialogs and messages.
        app.m_networkedStart = true;
        return app;
    }

    // Opens the file directly with the key, not through the peer, so the count shows what was
    // really written on the server's side. A failed open or query gives -1, which can never equal
    // a schema size.
    int tablesIn(const QString& path) {
        CSqliteDB local(QString::fromLatin1(kCipher));
        if (local.Open(path, QStringLiteral("kulcs")) != 0) return -1;
        CSqliteDBRecordSet set;
        if (set.Query(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table'"), local) != 0)
            return -1;
        return set.GetItem(0).toInt();
    }

    QString m_work;
    std::unique_ptr<LoopbackPeer> m_peer;
};

TEST_F(NetworkStartup, WithoutAHostTheServerIsAskedForAndCancelEndsStartUp) {
    prepare();
    CzelmorApp& app = networkedApp();
    bool asked = false;
    // prepare() stores no net_hostname, so the dialog has to appear. The handler plays the user:
    // it checks the offered values, cancels, and returns the dialog's result to the code that
    // opened it.
    m_ui.onModal<CNet>([&](CNet& d) {
        asked = true;
        EXPECT_EQ(d.hostNameEdit()->text(), QString());
        EXPECT_EQ(d.portEdit()->text(), QStringLiteral("1278"));
        d.reject();
        return d.result();
    });
    EXPECT_FALSE(app.InitInstance());
    EXPECT_TRUE(asked);
    EXPECT_EQ(app.m_networkMode, 1);
    // Cancelling only makes InitInstance() return false. No exit code is recorded, unlike a
    // refused connection, which records 0, and the peer must not have seen a connection at all.
    EXPECT_TRUE(m_ui.exitCodes().empty());
    EXPECT_EQ(m_peer->accepted(), 0);
}

TEST_F(NetworkStartup, ServerGivenInTheDialogOpensTheMainDatabaseThroughThePeer) {
    const QString path = prepare();
    CzelmorApp& app = networkedApp();
    m_ui.onModal<CNet>([&](CNet& d) {
        d.hostNameEdit()->setText(QStringLiteral("127.0.0.1"));
        // The peer's port is known only at run time, so it is read from the peer and typed over
        // the default.
        d.portEdit()->setText(QString::number(m_peer->port()));
        d.accept();
        return d.result();
    });
    ASSERT_TRUE(app.InitInstance()) << m_ui.messageTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(app.m_networkMode, 1);
    // The casts tell a remote database and record set from the local classes. An application that
    // quietly opened the file locally would pass the later content checks but fail here.
    auto* remote = dynamic_cast<CSqliteDBEx*>(app.m_mainDb.get());
    ASSERT_NE(remote, nullptr);
    EXPECT_EQ(remote->m_state, 3u);
    EXPECT_NE(dynamic_cast<CSqliteDBRecordSetEx*>(app.m_querySet.get()), nullptr);
    EXPECT_NE(dynamic_cast<CSqliteDBEx*>(app.m_sps2DDb.get()), nullptr);

    const auto requests = m_peer->requests();
    // Only the first three requests are pinned, in order: one with an empty text and no secret,
    // then the database path with its key, then the first SQL statement. More may follow, hence
    // the lower bound.
    ASSERT_GE(requests.size(), 3u);
    EXPECT_EQ(requests[0].command, 1);
    EXPECT_EQ(requests[0].texts[0], QStringLiteral(""));
    EXPECT_EQ(requests[0].secret, QString());
    EXPECT_EQ(requests[1].command, 2);
    EXPECT_EQ(requests[1].texts[0], path);
    EXPECT_EQ(requests[1].secret, QStringLiteral("kulcs"));
    EXPECT_EQ(requests[2].command, 8);
    EXPECT_EQ(requests[2].texts[0], QStringLiteral("DROP TABLE IF EXISTS temp.receiverlist"));

    // The missing table was created in the server's file; the caches came through the peer.
    EXPECT_EQ(tablesIn(path), int(schema::MainSchema().size()));
    EXPECT_EQ(app.GetCountryName(QStringLiteral("1")), QStringLiteral("Magyarország"));
    EXPECT_TRUE(app.m_pMainWnd->windowTitle().contains(path));

    CAboutDlg about(app);
    ASSERT_TRUE(about.OnInitDialog());
    EXPECT_EQ(about.m_sqliteVersion, CSqliteDB(QString::fromLatin1(kCipher)).GetLibVersion());

    // Only the server's address was stored: no key, no password.
    const QByteArray settings = settingsFileBytes();
    EXPECT_TRUE(settings.contains("net_hostname=127.0.0.1"));
    EXPECT_TRUE(settings.contains(QStringLiteral("net_port=%1").arg(m_peer->port()).toLatin1()));
    EXPECT_FALSE(settings.contains("kulcs"));
    EXPECT_FALSE(settings.contains("dbPass"));
    // The byte search is case-sensitive, so the settings are lowered first to catch the word in
    // any capitalisation.
    EXPECT_FALSE(settings.toLower().contains("password"));
}

TEST_F(NetworkStartup, KeyChangeRekeysOnTheServerAndProbesThereWithTheNewKey) {
    const QString path = prepare();
    // With host and port already in the settings no CNet handler is registered, so start-up has to
    // get through without asking.
    Profile::writeSettingString(QStringLiteral("net_hostname"), QStringLiteral("127.0.0.1"));
    Profile::writeSettingInt(QStringLiteral("net_port"), m_peer->port());
    CzelmorApp& app = networkedApp();
    ASSERT_TRUE(app.InitInstance()) << m_ui.messageTexts().join(QLatin1Char('|')).toStdString();
    // Start-up has already filled the peer's log. Clearing it makes index 0 below the first
    // request of the key change.
    m_peer->clearRequests();
    m_ui.onModal<CGetPassword>([&](CGetPassword& d) {
        d.keyEdit()->setText(QStringLiteral("új kulcs"));
        d.keyAgainEdit()->setText(QStringLiteral("új kulcs"));
        d.accept();
        return d.result();
    });
    m_ui.expectMessage(QStringLiteral("The database key is changed."));
    app.OnChangePassword();
    EXPECT_EQ(store().value(CzelmorApp::DbPassName(path)), QStringLiteral("új kulcs"));
    const auto requests = m_peer->requests();
    ASSERT_GE(requests.size(), 4u);
    EXPECT_EQ(requests[0].command, 10);
    EXPECT_EQ(requests[0].secret, QStringLiteral("új kulcs"));
    // The probe is a connection of its own to the server's file, with the new key.
    EXPECT_EQ(requests[1].command, 1);
    EXPECT_EQ(requests[2].command, 2);
    EXPECT_EQ(requests[2].texts[0], path);
    EXPECT_EQ(requests[2].secret, QStringLiteral("új kulcs"));
    EXPECT_EQ(requests[3].command, 11);
    // The new key ends with the old one, so this one search covers both, however the accented
    // letter is encoded.
    EXPECT_FALSE(settingsFileBytes().contains("kulcs"));
}

TEST_F(NetworkStartup, UnitedSpsFilesOpenOnTheServerByTheirBareNames) {
    prepare();
    // Opening for writing leaves zero-length files in the peer's folder. SQLite takes such a file
    // as an empty database, so the tables and indexes found at the end were created during
    // start-up.
    for (const char* name : {"sps2D.db", "sps3D.db"}) {
        QFile f(m_dir.file(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    Profile::writeSettingInt(QStringLiteral("separated"), 0);
    Profile::writeSettingString(QStringLiteral("net_hostname"), QStringLiteral("127.0.0.1"));
    Profile::writeSettingInt(QStringLiteral("net_port"), m_peer->port());
    CzelmorApp& app = networkedApp();
    ASSERT_TRUE(app.InitInstance()) << m_ui.messageTexts().join(QLatin1Char('|')).toStdString();
    QStringList opened;
    // Keeps only the opening requests, as text and secret joined by a bar. An entry such as
    // "sps2D.db|", with nothing after the bar, shows that no key was sent; entry 0 is the main
    // database.
    for (const auto& r : m_peer->requests())
        if (r.command == 2) opened << r.texts[0] + QLatin1Char('|') + r.secret;
    ASSERT_EQ(opened.size(), 3);
    EXPECT_EQ(opened[1], QStringLiteral("sps2D.db|"));
    EXPECT_EQ(opened[2], QStringLiteral("sps3D.db|"));
    EXPECT_EQ(dynamic_cast<CSqliteDBEx*>(app.m_sps3DDb.get())->m_state, 3u);
    EXPECT_EQ(namesOf(m_dir.file(QStringLiteral("sps2D.db")), "table"),
              QStringLiteral("headers\nreceivers\nrelations\nsources"));
    EXPECT_EQ(namesOf(m_dir.file(QStringLiteral("sps3D.db")), "index"),
              QStringLiteral("headers_swath_id\nreceivers_swath_id\nrelations_swath_id\nsources_swath_id"));
}

TEST_F(NetworkStartup, RefusedConnectionShowsTheMaskedKeyAndEndsWithCodeZero) {
    const QString path = prepare();
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port in the zeroed address is 0, so the kernel picks a free one and getsockname reads it
    // back. The socket never listens and is closed at once, which leaves a port number where a
    // connection is refused.
    ASSERT_EQ(::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    socklen_t size = sizeof address;
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &size);
    ::close(probe);
    Profile::writeSettingString(QStringLiteral("net_hostname"), QStringLiteral("127.0.0.1"));
    // getsockname fills in the port in network byte order, while the setting holds a plain number.
    Profile::writeSettingInt(QStringLiteral("net_port"), ntohs(address.sin_port));

    CzelmorApp& app = networkedApp();
    const QString message =
        QStringLiteral("%1 (key:********)\nconnect error\nNetwork error. Can't access server").arg(path);
    m_ui.expectMessage(message);
    EXPECT_FALSE(app.InitInstance());
    // The whole list is compared, so a second message after the first would fail the test too.
    EXPECT_EQ(m_ui.messageTexts(), QStringList{message});
    EXPECT_EQ(m_ui.exitCodes(), std::vector<int>{0});
}

} // namespace
