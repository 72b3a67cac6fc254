#include "platform/WholeFile.h"

#include "support/FileSizeLimit.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

using platform::WholeFile;

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void writeAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QStringList filesIn(const support::TempDir& dir) {
    return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

const QByteArray kOld("the good old file\r\n");

TEST(WholeFile, ACommitReplacesTheOldFileWhole) {
    support::TempDir dir;
    const QString path = dir.file(QStringLiteral("out.txt"));
    writeAll(path, kOld);
    WholeFile file(path);
    ASSERT_TRUE(file.open());
    ASSERT_TRUE(file.write("new "));
    file.device().write("bytes");
    // Nothing stands under the name before the commit but the old file.
    EXPECT_EQ(readAll(path), kOld);
    ASSERT_TRUE(file.commit()) << file.errorString().toStdString();
    EXPECT_EQ(readAll(path), QByteArray("new bytes"));
    EXPECT_EQ(filesIn(dir), QStringList{QStringLiteral("out.txt")});
}

// How a write is left unfinished: cancelled, dropped, or the disk filling inside the last buffered bytes
// (the case Qt's own commit misses) or inside a write well before the end.
enum class End { Cancel, Destroy, FullAtLastBytes, FullInAWrite };

TEST(WholeFile, WhateverStopsTheWriteTheOldFileStaysAndNoTemporaryFile) {
    for (const End end : {End::Cancel, End::Destroy, End::FullAtLastBytes, End::FullInAWrite}) {
        support::TempDir dir;
        const QString path = dir.file(QStringLiteral("out.txt"));
        writeAll(path, kOld);
        // 1,000 bytes fit the device's buffer: only the flush before the rename reaches the disk.
        const QByteArray small(1000, 'x');
        const QByteArray large(200000, 'y');
        const int code = support::RunWithFileSizeLimit(end == End::FullAtLastBytes ? 990 : 150000, [&] {
            WholeFile file(path);
            if (!file.open()) return 1;
            const bool written = file.write(end == End::FullInAWrite ? large : small);
            if (end == End::Cancel) {
                file.cancel();
                return 0;
            }
            if (end == End::Destroy) return 0;
            if (file.commit()) return 2;
            // The failure is said with the path and the system's reason.
            if (end == End::FullInAWrite && written) return 3;
            if (!file.errorString().startsWith(path + QStringLiteral(": ")) || file.reason().isEmpty())
                return 4;
            return 0;
        });
        EXPECT_EQ(code, 0) << int(end);
        EXPECT_EQ(readAll(path), kOld) << int(end);
        EXPECT_EQ(filesIn(dir), QStringList{QStringLiteral("out.txt")}) << int(end);
    }
}

TEST(WholeFile, AFolderThatCannotTakeTheFileIsSaidAtOpen) {
    support::TempDir dir;
    WholeFile file(dir.file(QStringLiteral("missing/out.txt")));
    EXPECT_FALSE(file.open());
    EXPECT_EQ(file.reason(), QStringLiteral("No such file or directory"));
    EXPECT_FALSE(file.commit());
}

} // namespace
