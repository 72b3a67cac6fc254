// The 3D envelope's line ends and the exchange of source line and point numbers give on the loopback
// server what they give on a local file, with codes and numbers that are texts, empty or NULL.
#include "AcquisitionTestSupport.h"

#include "acquisition/Project3DOps.h"
#include "sps/Envelope3D.h"
#include "support/DbFixture.h"
#include "support/NetworkedFile.h"
#include "support/ScriptedUi.h"
#include "support/TempDir.h"

#include <QFile>

using namespace acqtest;

// Named, not anonymous: the test files are compiled in batches.
namespace sps3dnetwork {

// The parameter is the SQLite library, so each test runs once per library, with a fresh folder for
// its files.
class Sps3DNetwork : public ::testing::TestWithParam<const char*> {
protected:
    QString library() const { return QString::fromLatin1(GetParam()); }
    // An SPS file filled by the sqlite3 tool.
    QString spsFile(const char* name, const char* rows) {
        const QString path = m_dir.file(QString::fromLatin1(name));
        support::createSpsDatabase(path, library());
        // Inserts print nothing, so any output here is a failure. It is an EXPECT because gtest's
        // ASSERT macros cannot be used in a function that returns a value.
        EXPECT_EQ(support::sqlite3Tool(path, QString::fromLatin1(rows)), QString());
        return path;
    }
    support::TempDir m_dir;
};

// Puts a result into one comparable text, a row per line as "line: first - last". A failure
// becomes text too, so a comparison shows its message and the missing value is never read.
QString lineEnds(const platform::Result<sps::ReceiverEnds>& ends) {
    if (!ends) return QStringLiteral("failed: ") + ends.message();
    QStringList out;
    for (const sps::ReceiverLineEnds& l : ends->lines)
        out.append(QStringLiteral("%1: %2,%3 - %4,%5")
                       .arg(l.line)
                       .arg(l.first.easting)
                       .arg(l.first.northing)
                       .arg(l.last.easting)
                       .arg(l.last.northing));
    return out.join(QLatin1Char('\n'));
}

TEST_P(Sps3DNetwork, LineEndsLeaveOutTheSameKlPoints) {
    // The "KL" points hold each line's extremes; every other code is an ordinary point.
    const QString path = spsFile(
        "sps3D.db",
        "INSERT INTO receivers (aproject_id,line_name,point_number,point_code,easting,northing) VALUES "
        "(7,100,1,'KL',0,0),(7,100,2,'',10,10),(7,100,3,'007',20,20),(7,100,9,'KL',90,90),"
        "(7,200,1,'nan',1,1),(7,200,5,NULL,5,5),(7,200,0,'KL ',2,2),(7,200,8,'kl',8,8),"
        "(7,300,4,'KL',4,4),(8,100,0,'',99,99)");
    // Kept outside the block, so the text outlives the local connection, which is gone before the
    // server opens the same file.
    QString local;
    {
        CSqliteDB db(library());
        ASSERT_EQ(db.Open(path, QString()), 0) << db.m_errorText.toStdString();
        local = lineEnds(sps::ReadReceiverLineEnds(db, 7, nullptr));
    }
    EXPECT_EQ(local, QStringLiteral("100: 10,10 - 20,20\n200: 2,2 - 8,8"));
    support::NetworkedFile remote(path, library());
    ASSERT_TRUE(remote.connected()) << remote.errorText();
    EXPECT_EQ(lineEnds(sps::ReadReceiverLineEnds(remote.db(), 7, nullptr)), local);
}

TEST_P(Sps3DNetwork, TheExchangeWritesBackWhatItReadAsLocally) {
    // Numbers, and texts an INT column keeps as texts: each value goes back exactly as it was stored.
    const char* rows =
        "INSERT INTO sources (aproject_id,line_name,point_number,point_code) VALUES "
        "(7,100,5,'007'),(7,'nan',6,'nan'),(7,'',7,''),(7,NULL,8,NULL),(7,12.5,'007',''),(7,'x1',-3,'KL'),"
        "(8,1,2,'');"
        "INSERT INTO relations (aproject_id,source_line_name,source_point_number) VALUES "
        "(7,100,5),(7,'',NULL),(7,'nan',0.25),(8,3,4);";
    // The exchange changes its file, so the local and the server run each get their own copy of
    // the same rows.
    const QString localPath = spsFile("local.db", rows);
    const QString remotePath = spsFile("remote.db", rows);
    // The tool prints NULL and an empty text alike, so typeof tells them apart, and also shows a
    // number that turned into a text. Ordering by rowid keeps the rows comparable between the
    // files.
    const QString contents = QStringLiteral(
        "SELECT aproject_id,line_name,typeof(line_name),point_number,typeof(point_number),point_code FROM "
        "sources ORDER BY rowid; SELECT aproject_id,source_line_name,typeof(source_line_name),"
        "source_point_number,typeof(source_point_number) FROM relations ORDER BY rowid");
    const QString before = support::sqlite3Tool(localPath, contents);
    support::RecordingProgress progress;
    {
        CSqliteDB db(library());
        ASSERT_EQ(db.Open(localPath, QString()), 0) << db.m_errorText.toStdString();
        const auto swapped = acquisition::SwapSourceLinePoints(db, 7, progress);
        ASSERT_TRUE(swapped) << swapped.message().toStdString();
        // Project 7 owns six of the seven sources and three of the four relations; the rows of
        // project 8 are not counted.
        EXPECT_EQ(swapped->sources, 6);
        EXPECT_EQ(swapped->relations, 3);
    }
    const QString local = support::sqlite3Tool(localPath, contents);
    // Guards against an exchange that reports its counts but changes nothing, which the later
    // comparison of the two files could not reveal.
    EXPECT_NE(local, before);
    EXPECT_TRUE(local.contains(QStringLiteral("7|6|integer|nan|text|nan"))) << local.toStdString();
    EXPECT_TRUE(local.contains(QStringLiteral("7|7|integer||text|"))) << local.toStdString();
    // A NULL line name becomes a NULL point number, not an empty text or 0.
    EXPECT_TRUE(local.contains(QStringLiteral("7|8|integer||null|"))) << local.toStdString();
    {
        support::NetworkedFile remote(remotePath, library());
        ASSERT_TRUE(remote.connected()) << remote.errorText();
        const auto swapped = acquisition::SwapSourceLinePoints(remote.db(), 7, progress);
        ASSERT_TRUE(swapped) << swapped.message().toStdString();
        EXPECT_EQ(swapped->sources, 6);
        EXPECT_EQ(swapped->relations, 3);
    }
    // Read by the tool from the server's file after the connection's block has ended, so it
    // compares what was stored, types included.
    EXPECT_EQ(support::sqlite3Tool(remotePath, contents), local);
}

INSTANTIATE_TEST_SUITE_P(Libraries, Sps3DNetwork, ::testing::Values(kCipher, kPlain),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             // gtest allows only letters, digits and underscores in these names,
                             // so a fixed word stands for the library parameter.
                             return std::string(info.param == kCipher ? "sqlcipher" : "sqlite3");
                         });

} // namespace sps3dnetwork
