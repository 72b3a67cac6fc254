// The commands that change the main database and an SPS database together work whatever text encoding
// each file has: a main database made by another tool (UTF-8, or UTF-16 of either byte order) with a new
// SPS file, or with an existing one in any encoding, which is rewritten once into the main database's. On
// real files of both SQLite libraries, made with the sqlite3 tool as another program makes them.
#include "AcquisitionTestSupport.h"

#include "acquisition/AlineWrite.h"
#include "app/zelmorApp.h"
#include "db/SqliteDB.h"
#include "db/Statement.h"
#include "db/TextEncoding.h"
#include "geo/Convert.h"
#include "platform/Progress.h"
#include "sps/SpsImport2D.h"
#include "sps/SpsImporter.h"
#include "support/AppFixture.h"
#include "support/DbFixture.h"
#include "support/ScriptedUi.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace acqtest;

// Named, not anonymous: the test files are compiled in batches.
namespace spsencoding {

QString s(const char* text) {
    return QString::fromUtf8(text);
}

// An empty database file of encoding, made by the sqlite3 tool as another program would make it.
void makeFileIn(const QString& path, const char* encoding) {
    ASSERT_EQ(
        sqliteTool(path, QStringLiteral("PRAGMA encoding='%1'; CREATE TABLE made_(a); DROP TABLE made_;")
                             .arg(QLatin1String(encoding))),
        QString());
    ASSERT_EQ(db::FileTextEncoding(path), QLatin1String(encoding));
}

struct EncodingCase {
    const char* library;
    const char* mainEncoding;
    // The SPS files' encoding; empty when the commands make them.
    const char* spsEncoding;
    // The main and the SPS files left in WAL mode by the other program.
    bool wal = false;
};

std::vector<EncodingCase> encodingCases() {
    std::vector<EncodingCase> cases;
    for (const char* library : {kCipher, kPlain})
        for (const char* main : {"UTF-8", "UTF-16le", "UTF-16be"})
            for (const char* sps : {"", "UTF-8", "UTF-16le", "UTF-16be"})
                cases.push_back({library, main, sps});
    return cases;
}

std::vector<EncodingCase> walCases() {
    return {{kCipher, "UTF-8", "UTF-8", true}, {kPlain, "UTF-16le", "UTF-8", true}};
}

std::string caseName(const ::testing::TestParamInfo<EncodingCase>& info) {
    std::string name =
        std::string(info.param.library).find("cipher") != std::string::npos ? "sqlcipher" : "sqlite3";
    const auto plain = [](std::string text) {
        std::string out;
        for (const char c : text)
            if (std::isalnum(static_cast<unsigned char>(c))) out += c;
        return out;
    };
    name += "_main" + plain(info.param.mainEncoding);
    name += *info.param.spsEncoding ? "_sps" + plain(info.param.spsEncoding) : "_newSps";
    return name + (info.param.wal ? "_wal" : "");
}

// The demo line's files: 200 receivers, 50 sources, 50 relations and 2 header records in the R file.
constexpr const char* kWhole = "200|50|50|2";

class SpsEncoding : public support::AppFixtureOn<::testing::TestWithParam<EncodingCase>> {
protected:
    SpsEncoding() : AppFixtureOn({.appAtSetUp = false}) {}

    QString library() const { return QString::fromLatin1(GetParam().library); }
    QString mainEncoding() const { return QString::fromLatin1(GetParam().mainEncoding); }
    QString block2D() const { return m_dir.file(s("2DSPS_00001_01000.db")); }
    QString block3D() const { return m_dir.file(s("3DSPS_00001_00010.db")); }

    // The main database in the case's encoding with line 5 (in L2, with three points) and 3D project 7;
    // the SPS files in theirs, unless the commands are to make them.
    void SetUp() override {
        AppFixtureOn::SetUp();
        const QString mainPath = m_dir.file(s("main.db"));
        makeFileIn(mainPath, GetParam().mainEncoding);
        {
            auto main = support::createMainDatabase(mainPath, QString(), library());
            for (const char* sql : {"INSERT INTO countries (xid,country) VALUES (1,'Hungary'),(2,'France')",
                                    "INSERT INTO clients (xid,client,country_id) VALUES (1,'MOL',1)",
                                    "INSERT INTO contractors (xid,contractor) VALUES (1,'CGG')",
                                    "INSERT INTO projections (xid,country_id,projection) VALUES "
                                    "(1,1,'EOV'),(3,2,'L2'),(4,2,'L2E')",
                                    "INSERT INTO aprojects3D (xid,project) VALUES (7,'P7')"})
                support::execOrFail(*main, s(sql));
            // Line 5 counts SPS rows only where its file is there: a file the main database holds lines of
            // is never made anew.
            support::execOrFail(*main, QStringLiteral("INSERT INTO alines (xid,line,country_id,projection_id,"
                                                      "numberofrecords) VALUES (5,'KEEP',2,3,%1)")
                                           .arg(*GetParam().spsEncoding ? s("3") : s("NULL")));
        }
        if (*GetParam().spsEncoding) {
            for (const QString& path : {block2D(), block3D()}) {
                makeFileIn(path, GetParam().spsEncoding);
                auto sps = support::createSpsDatabase(path, library());
                support::execOrFail(*sps, s("CREATE INDEX kept_by_rewrite ON receivers (point_number)"));
            }
            auto sps = support::createSpsDatabase(block2D(), library());
            support::execOrFail(*sps, s("INSERT INTO receivers (aproject_id,id,point_number,easting,northing,"
                                        "point_code) VALUES (0,5,1,60000000,240000000,'Gő'),"
                                        "(0,5,2,60002500,240000000,'Gő'),(0,5,3,60005000,240000000,NULL)"));
        }
        if (GetParam().wal) {
            for (const QString& path : {mainPath, block2D(), block3D()}) {
                ASSERT_EQ(sqliteTool(path, s("PRAGMA journal_mode=WAL")), s("wal"));
            }
        }
        // The demo line's triple, as a new 2D line and as a 3D swath.
        for (const char* name : {"N1", "SW"})
            ASSERT_TRUE(copyDemoLine(m_dir.file(s(name))));

        makeApp(library());
        ASSERT_EQ(openSeparated(*m_app, mainPath), 1);
        // An SPS file of another encoding is rewritten at its first opening, and the user is told.
        if (*GetParam().spsEncoding && mainEncoding() != QLatin1String(GetParam().spsEncoding))
            m_converted = true;
    }

    void expectConvertedMessage(const QString& path) {
        if (!m_converted) return;
        m_ui.expectMessage(QStringLiteral("%1 was converted from %2 to %3")
                               .arg(path, QLatin1String(GetParam().spsEncoding), mainEncoding()));
    }

    QString main(const QString& sql) { return dump(*m_app->m_mainDb, sql); }

    // The 2D run of the new line N1 in Hungary for the client; the rest of import as the caller set it.
    sps::SpsImport2D::RunResult run2D(sps::SpsImport2D& import) {
        import.m_countryId = s("1");
        import.m_clientId = s("1");
        EXPECT_TRUE(import.BuildSpsFileTriples({m_dir.file(s("N1.R"))}));
        EXPECT_TRUE(import.CheckSpsFiles(nullptr));
        platform::NullProgress progress;
        return import.InsertSpsFiles(progress, nullptr);
    }

    // "receivers|sources|relations|headers" of an owner in an SPS file, read by the sqlite3 tool.
    QString counts(const QString& path, const QString& where) {
        QStringList out;
        for (const char* table : {"receivers", "sources", "relations", "headers"})
            out.append(sqliteTool(
                path, QStringLiteral("SELECT count(*) FROM %1 WHERE %2").arg(QLatin1String(table), where)));
        return out.join(QLatin1Char('|'));
    }

    void expectSound(const QString& path) {
        EXPECT_EQ(sqliteTool(path, s("PRAGMA integrity_check")), s("ok")) << path.toStdString();
        EXPECT_EQ(db::FileTextEncoding(path), mainEncoding()) << path.toStdString();
    }

    bool m_converted = false;
};

TEST_P(SpsEncoding, TwoDRunThreeDImportDeleteAndConversionWorkOnEveryPairOfEncodings) {
    // The 2D run: a new line beside line 5 in the first block file.
    expectConvertedMessage(block2D());
    {
        sps::SpsImport2D import(*m_app);
        import.m_projectionId = s("1");
        import.m_contractorId = s("1");
        const sps::SpsImport2D::RunResult result = run2D(import);
        EXPECT_EQ(result.end, sps::SpsImport2D::RunEnd::Completed) << result.message.toStdString();
        ASSERT_EQ(import.rows().size(), 1u);
        EXPECT_EQ(import.rows()[0].cell(sps::SpsImport2D::COL_STATUS), s("OK"))
            << import.rows()[0].cell(sps::SpsImport2D::COL_CHECK).toStdString();
    }
    m_ui.verify();
    const QString lineId = main(s("SELECT rowid FROM alines WHERE line='N1'"));
    ASSERT_EQ(lineId, s("6"));
    EXPECT_NE(main(s("SELECT numberofrecords FROM alines WHERE rowid=6")), QString());
    EXPECT_EQ(counts(block2D(), s("id=6")), s(kWhole));
    if (*GetParam().spsEncoding) {
        // The rows and the index that were there came through the rewrite.
        EXPECT_EQ(sqliteTool(block2D(),
                             s("SELECT group_concat(point_number||':'||easting||':'||ifnull(point_code,'-')) "
                               "FROM receivers WHERE id=5")),
                  s("1:60000000:Gő,2:60002500:Gő,3:60005000:-"));
        EXPECT_EQ(sqliteTool(block2D(), s("SELECT count(*) FROM sqlite_master WHERE name='kept_by_rewrite'")),
                  s("1"));
    }
    expectSound(block2D());

    // The 3D import: a swath of project 7.
    expectConvertedMessage(block3D());
    {
        QString message;
        EXPECT_EQ(importSwath(*m_app, m_dir.file(s("SW")), s("7"), message),
                  sps::CSpsImporter::Outcome::Loaded)
            << message.toStdString();
    }
    m_ui.verify();
    const QString swathId = main(s("SELECT rowid FROM swathes WHERE aproject_id=7"));
    ASSERT_FALSE(swathId.isEmpty());
    EXPECT_EQ(counts(block3D(), QStringLiteral("aproject_id=7 AND id=%1").arg(swathId)), s(kWhole));
    expectSound(block3D());

    // The Lambert-zone conversion of line 5's points, L2 to L2E, with its projection.
    if (*GetParam().spsEncoding) {
        ASSERT_TRUE(m_app->TrySwitchSps2DDatabase(s("5"), db::SpsOpening::Create).ok());
        CConvert convert;
        ASSERT_TRUE(convert.SelectZones(geo::LZ_L2, geo::LZ_L2E));
        platform::NullProgress progress;
        const auto converted = acquisition::ConvertStoredPoints(
            *m_app->m_mainDb, m_app->m_sps2DDb->m_fileName, acquisition::PointOwner::Line, 5, convert,
            m_app->m_coordinateFactor, s("4"), progress);
        ASSERT_TRUE(converted.ok()) << converted.message().toStdString();
        EXPECT_EQ(converted->converted, 3);
        EXPECT_EQ(main(s("SELECT projection_id FROM alines WHERE rowid=5")), s("4"));
        EXPECT_NE(sqliteTool(block2D(), s("SELECT northing FROM receivers WHERE id=5 AND point_number=1")),
                  s("240000000"));
        expectSound(block2D());
    }

    // Deleting the new line with its SPS rows.
    ASSERT_TRUE(m_app->TrySwitchSps2DDatabase(lineId, db::SpsOpening::Create).ok());
    const platform::Status deleted =
        acquisition::DeleteAline(*m_app->m_mainDb, m_app->m_sps2DDb->m_fileName, {6, {}, QString(), db::ListingMark()});
    ASSERT_TRUE(deleted.ok()) << deleted.message().toStdString();
    EXPECT_EQ(main(s("SELECT count(*) FROM alines WHERE rowid=6")), s("0"));
    EXPECT_EQ(counts(block2D(), s("id=6")), s("0|0|0|0"));
    if (*GetParam().spsEncoding) {
        EXPECT_EQ(counts(block2D(), s("id=5")), s("3|0|0|0"));
    }
    expectSound(block2D());
    m_app.reset();
    EXPECT_EQ(sqliteTool(m_dir.file(s("main.db")), s("PRAGMA integrity_check")), s("ok"));
    // Files left in WAL mode went back to a rollback journal, as the two-file commit needs.
    for (const QString& path : {m_dir.file(s("main.db")), block2D(), block3D()})
        EXPECT_EQ(sqliteTool(path, s("PRAGMA journal_mode")), s("delete")) << path.toStdString();
    // The main database is never rewritten.
    EXPECT_EQ(db::FileTextEncoding(m_dir.file(s("main.db"))), mainEncoding());
}

// Another program that holds an SPS file in WAL mode keeps it there: the opening says why it fails, and
// the line is left as it was.
class SpsEncodingWal : public SpsEncoding {};

TEST_P(SpsEncodingWal, AnSpsFileAnotherProgramHoldsInWalModeIsToldWhyAndLeftAlone) {
    CSqliteDB holder(library());
    ASSERT_EQ(holder.Open(block2D(), QString()), 0);
    ASSERT_EQ(holder.Execute(s("SELECT count(*) FROM receivers")), 0);
    // Either its switch to a rollback journal or its rewrite into the main database's encoding is refused,
    // and the run ends with that failure for its window to show.
    sps::SpsImport2D import(*m_app);
    const sps::SpsImport2D::RunResult result = run2D(import);
    EXPECT_EQ(result.end, sps::SpsImport2D::RunEnd::Aborted);
    EXPECT_TRUE(result.message.contains(s("another program holds"))) << result.message.toStdString();
    EXPECT_TRUE(result.message.contains(s("2DSPS_00001_01000.db"))) << result.message.toStdString();
    m_ui.verify();
    EXPECT_TRUE(m_ui.messages().empty()) << m_ui.messageTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_NE(import.rows()[0].cell(sps::SpsImport2D::COL_STATUS), s("OK"));
    EXPECT_EQ(main(s("SELECT count(*) FROM alines WHERE line='N1'")), s("0"));
    holder.Close();
    EXPECT_EQ(counts(block2D(), s("id=5")), s("3|0|0|0"));
}

// An SPS file whose writer died in WAL mode before a checkpoint: its schema and rows are only in its log,
// so its header names no encoding yet. The engine's encoding decides, and the file is converted with what
// its log holds.
class SpsEncodingWalLog : public SpsEncoding {};

TEST_P(SpsEncodingWalLog, AnSpsFileWhoseSchemaIsOnlyInItsLogIsConvertedWithItsRows) {
    QProcess writer;
    writer.start(s("python3"), {s("-c"),
                                s("import os, sqlite3, sys\n"
                                  "c = sqlite3.connect(sys.argv[1], isolation_level=None)\n"
                                  "c.execute(\"PRAGMA encoding='UTF-8'\")\n"
                                  "c.execute('PRAGMA journal_mode=WAL')\n"
                                  "c.execute('CREATE TABLE other_(a)')\n"
                                  "c.execute(\"INSERT INTO other_ VALUES ('G\u0151')\")\n"
                                  "os._exit(0)\n"),
                                block2D()});
    ASSERT_TRUE(writer.waitForFinished(30000));
    ASSERT_EQ(writer.exitCode(), 0) << writer.readAllStandardError().toStdString();
    ASSERT_TRUE(QFileInfo::exists(block2D() + s("-wal")));
    ASSERT_EQ(db::FileTextEncoding(block2D()), QString());

    m_ui.expectMessage(QStringLiteral("%1 was converted from UTF-8 to %2").arg(block2D(), mainEncoding()));
    sps::SpsImport2D import(*m_app);
    const sps::SpsImport2D::RunResult result = run2D(import);
    EXPECT_EQ(result.end, sps::SpsImport2D::RunEnd::Completed) << result.message.toStdString();
    m_ui.verify();
    EXPECT_EQ(counts(block2D(), s("id=6")), s(kWhole));
    EXPECT_EQ(sqliteTool(block2D(), s("SELECT a FROM other_")), s("G\u0151"));
    expectSound(block2D());
}

INSTANTIATE_TEST_SUITE_P(Encodings, SpsEncoding, ::testing::ValuesIn(encodingCases()), caseName);
INSTANTIATE_TEST_SUITE_P(Wal, SpsEncoding, ::testing::ValuesIn(walCases()), caseName);
INSTANTIATE_TEST_SUITE_P(Wal, SpsEncodingWal, ::testing::ValuesIn(walCases()), caseName);
INSTANTIATE_TEST_SUITE_P(WalLog, SpsEncodingWalLog,
                         ::testing::Values(EncodingCase{kCipher, "UTF-16le", ""},
                                           EncodingCase{kPlain, "UTF-16be", ""}),
                         caseName);

} // namespace spsencoding
