// The SPS files written from a networked connection are byte for byte those written from the same file
// opened locally, with texts that look like numbers or like nothing, and numbers that came as text.
#include "sps/SpsWriter.h"

#include "support/DbFixture.h"
#include "support/NetworkedFile.h"
#include "support/TempDir.h"

#include <QBuffer>

#include <gtest/gtest.h>

// Named, not anonymous: the test files are compiled in batches.
namespace spsexportnetwork {

class SpsExportNetwork : public ::testing::TestWithParam<const char*> {};

// The R, S and X files of line 50 in both layouts, one after another.
QByteArray written(CSqliteDB& db) {
    QByteArray all;
    sps::SpsWriteOptions options;
    options.creatorText = QStringLiteral("zelmor");
    options.unixTime = 1700000000;
    for (int version : {1, 2}) {
        for (char letter : {'R', 'S', 'X'}) {
            QBuffer out;
            out.open(QIODevice::WriteOnly);
            QString message;
            const int rc =
                letter == 'X'
                    ? sps::WriteSpsRelationFile(out, QStringLiteral("A50.X"), version, db,
                                                QStringLiteral("0"), QStringLiteral("50"), options, message)
                    : sps::WriteSpsPointFile(out, QStringLiteral("A50"), version, db, QStringLiteral("0"),
                                             QStringLiteral("50"), letter, options, message);
            EXPECT_EQ(rc, 1) << letter << version << ": " << message.toStdString();
            all += out.data();
        }
    }
    return all;
}

TEST_P(SpsExportNetwork, TheServerWritesTheFilesOfTheLocalFile) {
    const QString library = QString::fromLatin1(GetParam());
    support::TempDir dir;
    const QString path = dir.file(QStringLiteral("sps2D.db"));
    support::createSpsDatabase(path, library);
    // Filled by the sqlite3 tool. The first row's NULLs leave the other rows' numbers untyped on the wire;
    // 15 hundredths of a metre round to 0.2 as an integer does, not to 0.1 as the real 0.15 would.
    const QString points =
        QStringLiteral("(0,50,100,1,1,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL),"
                       "(0,50,100,2,1,'07',3,12,5,7,15,15,12345,25,123,235959),"
                       "(0,50,100,3,2,'',0,NULL,'',0,'',-15,-12355,-25,1,0),"
                       "(0,50,100,4,1,'KL',-3,'nan',0,'',NULL,99999,1,0,'',''),"
                       "(0,50,100,5,1,'A1',12.5,45,1,2,105,250,350,12.25,7,'000001')");
    const QString columns = QStringLiteral(
        "(aproject_id,id,line_name,point_number,point_index,point_code,static_correction,point_depth,"
        "seismic_datum,uphole_time,water_depth,easting,northing,elevation,dayofyear,hhmmss)");
    ASSERT_EQ(
        support::sqlite3Tool(
            path, QStringLiteral("INSERT INTO headers (aproject_id,id,line) VALUES (0,50,'H00 ''007''');"
                                 "INSERT INTO receivers %1 VALUES %2;INSERT INTO sources %1 VALUES %2;"
                                 "INSERT INTO relations (aproject_id,id,field_tape_number,"
                                 "field_record_number,field_record_increment,instrument_code,"
                                 "source_line_name,source_point_number,source_point_index,from_channel,"
                                 "to_channel,channel_increment,receiver_line_name,from_receiver,"
                                 "to_receiver,receiver_index) VALUES "
                                 "(0,50,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,"
                                 "NULL,NULL),(0,50,'007',12,1,'',100,2,1,1,48,1,100,1,48,1),"
                                 "(0,50,'nan',13,'','',100.5,'nan',2,'',1,'',100,2,3,''),(0,50,'',14,1,'',"
                                 "NULL,1,1,1,1,1,NULL,1,1,1)")
                      .arg(columns, points)),
        QString());
    QByteArray local;
    {
        CSqliteDB db(library);
        ASSERT_EQ(db.Open(path, QString()), 0) << db.m_errorText.toStdString();
        local = written(db);
    }
    // The texts as stored, and the easting of 15 hundredths rounded as an integer.
    EXPECT_TRUE(local.contains("007")) << local.toStdString();
    EXPECT_TRUE(local.contains("nan")) << local.toStdString();
    EXPECT_TRUE(local.contains("      0.2")) << local.toStdString();
    support::NetworkedFile remote(path, library);
    ASSERT_TRUE(remote.connected()) << remote.errorText();
    const QByteArray networked = written(remote.db());
    EXPECT_EQ(networked, local) << "networked:\n"
                                << networked.toStdString() << "\nlocal:\n"
                                << local.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Libraries, SpsExportNetwork,
                         ::testing::Values("libsqlcipher.so.0", "libsqlite3.so.0"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(QByteArray(info.param).contains("sqlcipher") ? "sqlcipher"
                                                                                             : "sqlite3");
                         });

} // namespace spsexportnetwork
