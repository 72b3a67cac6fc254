// The walk over the SPS database files of a folder: every block file in block order, gaps included,
// other names and folders left out, the united file in united mode.
#include "db/SpsBlockWalker.h"
#include "support/Printers.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// Checks file names against the numbering of their blocks, using empty files in a temporary
// folder, so names and positions alone decide the outcome. The tests lay out a folder with touch,
// ask the walker for its visits, and compare them through names or field by field. A fatal failure
// inside touch ends touch itself, not the calling test.
void touch(const QString& path) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
}

QStringList names(const std::vector<db::SpsFileVisit>& files) {
    QStringList out;
    for (const db::SpsFileVisit& f : files)
        out.append(f.name);
    return out;
}

TEST(SpsBlockWalker, VisitsEveryBlockFileInBlockOrderAcrossAGap) {
    support::TempDir dir;
    // Made out of order on purpose, so the expected order cannot come from the order of creation.
    touch(dir.file(QStringLiteral("2DSPS_02001_03000.db")));
    touch(dir.file(QStringLiteral("2DSPS_00001_01000.db")));
    // Five digits are a minimum width: the end of this block, 100000, needs six.
    touch(dir.file(QStringLiteral("2DSPS_99001_100000.db")));
    touch(dir.file(QStringLiteral("3DSPS_00011_00020.db")));
    const auto files = db::SpsBlockWalker::blockFiles(dir.path(), db::SpsKind::TwoD);
    EXPECT_EQ(names(files),
              (QStringList{"2DSPS_00001_01000.db", "2DSPS_02001_03000.db", "2DSPS_99001_100000.db"}));
    ASSERT_EQ(files.size(), 3u);
    EXPECT_EQ(files[1].first, 2001);
    EXPECT_EQ(files[1].last, 3000);
    EXPECT_EQ(files[1].path, dir.file(QStringLiteral("2DSPS_02001_03000.db")));
    EXPECT_FALSE(files[1].united);
    EXPECT_EQ(names(db::SpsBlockWalker::blockFiles(dir.path(), db::SpsKind::ThreeD)),
              QStringList{"3DSPS_00011_00020.db"});
}

TEST(SpsBlockWalker, OtherNamesAndFoldersAreNotBlockFiles) {
    support::TempDir dir;
    touch(dir.file(QStringLiteral("2DSPS_00001_01000.db.bak")));
    // As wide as a 2D block, but blocks of 1000 start at 1, 1001, 2001, so 2 starts none.
    touch(dir.file(QStringLiteral("2DSPS_00002_01001.db")));
    touch(dir.file(QStringLiteral("2DSPS_00001_02000.db")));
    touch(dir.file(QStringLiteral("2DSPS_000001_001000.db")));
    touch(dir.file(QStringLiteral("2dsps_00001_01000.db")));
    // Eleven numbers, where a 3D block holds ten: 1 to 10, then 11 to 20.
    touch(dir.file(QStringLiteral("3DSPS_00001_00011.db")));
    // The name is a valid block name; being a folder is what rules it out.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("2DSPS_01001_02000.db")));
    EXPECT_TRUE(db::SpsBlockWalker::blockFiles(dir.path(), db::SpsKind::TwoD).empty());
    EXPECT_TRUE(db::SpsBlockWalker::blockFiles(dir.path(), db::SpsKind::ThreeD).empty());
}

TEST(SpsBlockWalker, UnitedModeVisitsTheUnitedFile) {
    support::TempDir dir;
    touch(dir.file(QStringLiteral("2DSPS_00001_01000.db")));
    // False asks for united mode. The united file is returned although the folder holds just a
    // block file, so a visit does not prove that the file exists.
    const auto twoD = db::SpsBlockWalker::files(dir.path(), db::SpsKind::TwoD, false);
    ASSERT_EQ(twoD.size(), 1u);
    EXPECT_EQ(twoD[0].name, QStringLiteral("sps2D.db"));
    EXPECT_TRUE(twoD[0].united);
    EXPECT_EQ(names(db::SpsBlockWalker::files(dir.path(), db::SpsKind::ThreeD, false)),
              QStringList{"sps3D.db"});
    EXPECT_EQ(names(db::SpsBlockWalker::files(dir.path(), db::SpsKind::TwoD, true)),
              QStringList{"2DSPS_00001_01000.db"});
}

TEST(SpsBlockWalker, BlockNamesParseOnlyWhenTheyCloseTheirOwnBlock) {
    long long first = 0, last = 0;
    // 12341 is one past a multiple of ten and 12350 is nine further on, so the pair closes a 3D
    // block.
    EXPECT_TRUE(db::SpsBlockWalker::parseBlockName(QStringLiteral("3DSPS_12341_12350.db"),
                                                   db::SpsKind::ThreeD, first, last));
    EXPECT_EQ(first, 12341);
    EXPECT_EQ(last, 12350);
    EXPECT_FALSE(db::SpsBlockWalker::parseBlockName(QStringLiteral("3DSPS_12340_12349.db"),
                                                    db::SpsKind::ThreeD, first, last));
    // The width of 1000 is right, but numbering starts at 1, not 0.
    EXPECT_FALSE(db::SpsBlockWalker::parseBlockName(QStringLiteral("2DSPS_00000_00999.db"), db::SpsKind::TwoD,
                                                    first, last));
}

} // namespace
