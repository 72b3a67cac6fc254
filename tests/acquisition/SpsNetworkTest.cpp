// The commands over the main and an SPS database on a networked connection: the SPS files go by their bare
// names, which the server finds beside its main database, and the unit attaches them by the same names.
// Against the loopback server, on both SQLite libraries.
#include "AcquisitionTestSupport.h"

#include "acquisition/AlineWrite.h"
#include "app/zelmorApp.h"
#include "db/Factory.h"
#include "db/SqliteDBEx.h"
#include "db/SqliteDBRecordSetEx.h"
#include "platform/Progress.h"
#include "sps/SpsImport2D.h"
#include "support/AppFixture.h"
#include "support/DbFixture.h"
#include "support/LoopbackPeer.h"
#include "support/ScriptedUi.h"

#include <QDir>
#include <QFile>
#include <QProcess>

using namespace acqtest;

// Named, not anonymous: the test files are compiled in batches.
namespace spsnetwork {

QString q(const char* text) {
    return QString::fromUtf8(text);
}

class SpsNetwork : public support::AppFixtureOn<::testing::TestWithParam<const char*>> {
protected:
    SpsNetwork() : AppFixtureOn({.appAtSetUp = false}) {}

    void TearDown() override {
        m_app.reset();
        db::setNetworkMode(false);
        AppFixtureOn::TearDown();
    }

    QString library() const { return QString::fromLatin1(GetParam()); }
    // The server's folder, and the client's working folder elsewhere.
    QString server(const char* name) const { return QDir(m_dir.file(q("server"))).filePath(q(name)); }

    // The server's main database: Hungary on EOV, a client and the acquired line of alineRow
    // ("(xid,'line',country_id)").
    void makeServerMain(const char* alineRow) {
        auto main = support::createMainDatabase(server("main.db"), QString(), library());
        for (const QString& sql :
             {q("INSERT INTO countries (xid,country) VALUES (1,'Hungary')"),
              q("INSERT INTO clients (xid,client,country_id) VALUES (1,'MOL',1)"),
              q("INSERT INTO projections (xid,country_id,projection) VALUES (1,1,'EOV')"),
              q("INSERT INTO alines (xid,line,country_id) VALUES ") + QLatin1String(alineRow)})
            support::execOrFail(*main, sql);
    }

    // The program in network mode with separated SPS files, on the server's main database.
    void startClient(const support::LoopbackPeer& peer) {
        db::registerNetworkedClasses([](const QString& lib) { return std::make_unique<CSqliteDBEx>(lib); },
                                     [] { return std::make_unique<CSqliteDBRecordSetEx>(); });
        db::setNetworkMode(true);
        makeApp(library());
        m_app->m_networkMode = 1;
        m_app->m_net_hostname = q("127.0.0.1");
        m_app->m_net_port = peer.port();
        ASSERT_EQ(openSeparated(*m_app, server("main.db")), 1)
            << m_ui.messageTexts().join(QLatin1Char('|')).toStdString();
    }
};

TEST_P(SpsNetwork, ASeparated2DRunOfNewLinesAndADeleteUseTheServersFiles) {
    QDir().mkpath(m_dir.file(q("server")));
    QDir().mkpath(m_dir.file(q("in")));
    // The next new lines get 1000, the last of the first block, and 1001.
    makeServerMain("(999,'KEEP',1)");
    for (const char* line : {"N1", "N2"})
        ASSERT_TRUE(copyDemoLine(m_dir.file(QStringLiteral("in/%1").arg(QLatin1String(line)))));

    // The server runs in its own folder; relative names are opened there.
    support::LoopbackPeer peer({m_dir.file(q("server")), QString(), library(), 0});
    startClient(peer);
    if (HasFatalFailure()) return;
    ASSERT_NE(dynamic_cast<CSqliteDBEx*>(m_app->m_mainDb.get()), nullptr);

    sps::SpsImport2D import(*m_app);
    import.m_countryId = q("1");
    import.m_clientId = q("1");
    import.m_projectionId = q("1");
    ASSERT_TRUE(import.BuildSpsFileTriples({m_dir.file(q("in/N1.R")), m_dir.file(q("in/N2.R"))}));
    ASSERT_TRUE(import.CheckSpsFiles(nullptr));
    platform::NullProgress progress;
    const sps::SpsImport2D::RunResult result = import.InsertSpsFiles(progress, nullptr);
    EXPECT_EQ(result.end, sps::SpsImport2D::RunEnd::Completed) << result.message.toStdString();
    for (const sps::SpsImport2D::Row& row : import.rows())
        EXPECT_EQ(row.cell(sps::SpsImport2D::COL_STATUS), q("OK"))
            << row.cell(sps::SpsImport2D::COL_LINE).toStdString() << ": "
            << row.cell(sps::SpsImport2D::COL_CHECK).toStdString();
    m_ui.verify();

    // Each line in its block file on the server's side, and nothing in the client's folders.
    EXPECT_EQ(sqliteTool(server("main.db"), q("SELECT group_concat(rowid||line) FROM alines")),
              q("999KEEP,1000N1,1001N2"));
    EXPECT_EQ(sqliteTool(server("2DSPS_00001_01000.db"), q("SELECT count(*) FROM receivers WHERE id=1000")),
              q("200"));
    EXPECT_EQ(sqliteTool(server("2DSPS_01001_02000.db"), q("SELECT count(*) FROM receivers WHERE id=1001")),
              q("200"));
    EXPECT_EQ(sqliteTool(server("2DSPS_01001_02000.db"), q("SELECT count(*) FROM receivers WHERE id<>1001")),
              q("0"));
    for (const QString& folder : {m_dir.path(), QDir::currentPath()})
        EXPECT_FALSE(QFile::exists(QDir(folder).filePath(q("2DSPS_00001_01000.db")))) << folder.toStdString();
    // The unit attached the server's files by the names the server knows.
    QStringList attached;
    for (const auto& request : peer.requests())
        for (const QString& text : request.texts)
            if (text.contains(q("ATTACH"))) attached.append(text);
    ASSERT_FALSE(attached.isEmpty());
    for (const QString& text : attached)
        EXPECT_TRUE(text.contains(server("2DSPS_"))) << text.toStdString();

    // Deleting N1 with its SPS rows on the server.
    ASSERT_TRUE(m_app->TrySwitchSps2DDatabase(q("1000"), db::SpsOpening::Create).ok());
    EXPECT_EQ(m_app->m_sps2DDb->m_fileName, q("2DSPS_00001_01000.db"));
    const platform::Status deleted =
        acquisition::DeleteAline(*m_app->m_mainDb, m_app->m_sps2DDb->m_fileName, {1000, {}, QString(), db::ListingMark()});
    ASSERT_TRUE(deleted.ok()) << deleted.message().toStdString();
    EXPECT_EQ(sqliteTool(server("main.db"), q("SELECT group_concat(rowid||line) FROM alines")),
              q("999KEEP,1001N2"));
    EXPECT_EQ(sqliteTool(server("2DSPS_00001_01000.db"), q("SELECT count(*) FROM receivers")), q("0"));
    EXPECT_EQ(sqliteTool(server("2DSPS_01001_02000.db"), q("SELECT count(*) FROM receivers")), q("200"));
}

// A server's SPS file in another text encoding than its main database cannot be attached to it, and is not
// converted over the network: the opening refuses it before anything is attached, naming the file, both
// encodings and what to do, and the import run ends with that failure.
TEST_P(SpsNetwork, AServerSpsFileOfAnotherTextEncodingIsRefusedBeforeTheAttach) {
    QDir().mkpath(m_dir.file(q("server")));
    QDir().mkpath(m_dir.file(q("in")));
    ASSERT_EQ(sqliteTool(server("main.db"),
                         q("PRAGMA encoding='UTF-16le'; CREATE TABLE made_(a); DROP TABLE made_;")),
              QString());
    makeServerMain("(5,'KEEP',1)");
    const QString block = server("2DSPS_00001_01000.db");
    ASSERT_EQ(sqliteTool(block, q("PRAGMA encoding='UTF-8'; CREATE TABLE made_(a); DROP TABLE made_;")),
              QString());
    support::createSpsDatabase(block, library());
    ASSERT_EQ(sqliteTool(block, q("INSERT INTO receivers (aproject_id,id,point_number) VALUES (0,5,1)")),
              QString());
    const QString before = sqliteTool(block, q("SELECT group_concat(quote(point_number)) FROM receivers"));
    QFile file(block);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    file.close();
    ASSERT_TRUE(copyDemoLine(m_dir.file(q("in/N1"))));

    support::LoopbackPeer peer({m_dir.file(q("server")), QString(), library(), 0});
    startClient(peer);
    if (HasFatalFailure()) return;

    m_ui.expectMessage(q("2DSPS_00001_01000.db on the server is in UTF-8, the main database in UTF-16le"));
    EXPECT_EQ(m_app->SwitchSps2DDatabase(q("5")), 0);
    m_ui.verify();
    ASSERT_FALSE(m_ui.messages().empty());
    EXPECT_TRUE(m_ui.messages().back().text.contains(q("in local mode")))
        << m_ui.messages().back().text.toStdString();
    EXPECT_FALSE(m_app->m_sps2DDb->IsOpen());

    sps::SpsImport2D import(*m_app);
    import.m_countryId = q("1");
    import.m_clientId = q("1");
    import.m_projectionId = q("1");
    ASSERT_TRUE(import.BuildSpsFileTriples({m_dir.file(q("in/N1.R"))}));
    ASSERT_TRUE(import.CheckSpsFiles(nullptr));
    platform::NullProgress progress;
    const sps::SpsImport2D::RunResult result = import.InsertSpsFiles(progress, nullptr);
    EXPECT_EQ(result.end, sps::SpsImport2D::RunEnd::Aborted);
    EXPECT_TRUE(result.message.contains(q("on the server is in UTF-8"))) << result.message.toStdString();
    m_ui.verify();
    EXPECT_EQ(sqliteTool(server("main.db"), q("SELECT group_concat(rowid||line) FROM alines")), q("5KEEP"));

    // Nothing was attached, and the file is as it was.
    for (const auto& request : peer.requests())
        for (const QString& text : request.texts)
            EXPECT_FALSE(text.contains(q("ATTACH"))) << text.toStdString();
    m_app.reset();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), bytes);
    EXPECT_EQ(sqliteTool(block, q("SELECT group_concat(quote(point_number)) FROM receivers")), before);
}

INSTANTIATE_TEST_SUITE_P(Libraries, SpsNetwork, ::testing::Values(kCipher, kPlain),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param).find("cipher") != std::string::npos ? "sqlcipher"
                                                                                                : "sqlite3";
                         });

} // namespace spsnetwork
