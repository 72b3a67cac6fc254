#include "platform/WholeFile.h"

#include "support/FileSizeLimit.h"
#include "support/SystemText.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <grp.h>
#include <optional>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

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
    EXPECT_EQ(file.reason(), support::systemText(ENOENT));
    EXPECT_FALSE(file.commit());
}

// The user "nobody" and a group it is not in (the first of "users", "staff", "adm" the system has).
struct Stranger {
    uid_t uid = 0;
    gid_t gid = 0;
    gid_t otherGroup = 0;
};

// Why the ownership tests cannot run here, or empty.
QString strangerMissing(Stranger& s) {
    if (::geteuid() != 0) return QStringLiteral("giving a file another owner needs root");
    const passwd* nobody = ::getpwnam("nobody");
    if (!nobody) return QStringLiteral("no user \"nobody\"");
    s.uid = nobody->pw_uid;
    s.gid = nobody->pw_gid;
    for (const char* name : {"users", "staff", "adm"})
        if (const group* g = ::getgrnam(name); g && g->gr_gid != 0 && g->gr_gid != s.gid) {
            s.otherGroup = g->gr_gid;
            return QString();
        }
    return QStringLiteral("no group other than root's and nobody's");
}

// Runs body in a forked child as the user uid with the groups given (the first the primary one); the
// child's result as its exit code, -1 when it did not end normally.
int runAs(uid_t uid, std::vector<gid_t> groups, const std::function<int()>& body) {
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0) return -1;
    if (child == 0) {
        if (::setgroups(groups.size(), groups.data()) != 0 || ::setgid(groups.front()) != 0 ||
            ::setuid(uid) != 0)
            ::_exit(254);
        ::_exit(body() & 0xff);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0)
        if (errno != EINTR) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct stat statOf(const QString& path) {
    struct stat st {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
    return st;
}

void chmodPath(const QString& path, mode_t mode) {
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
}

void chownPath(const QString& path, uid_t uid, gid_t gid) {
    ASSERT_EQ(::chown(QFile::encodeName(path).constData(), uid, gid), 0);
}

bool rewrite(const QString& path, const QByteArray& bytes, QString* notice = nullptr) {
    WholeFile file(path);
    const bool done = file.open() && file.write(bytes) && file.commit();
    if (notice) *notice = file.notice();
    return done;
}

// A colleague's file in a shared folder: group-writable, without the set-group-id bit.
TEST(WholeFile, ARewrittenFileKeepsItsOwnerGroupAndMode) {
    Stranger s;
    if (const QString why = strangerMissing(s); !why.isEmpty()) GTEST_SKIP() << why.toStdString();
    support::TempDir dir;
    chmodPath(dir.path(), 0775);
    const QString path = dir.file(QStringLiteral("mastergrid.txt"));
    writeAll(path, kOld);
    chownPath(path, s.uid, s.otherGroup);
    chmodPath(path, 0660);
    QString notice;
    ASSERT_TRUE(rewrite(path, "new\r\n", &notice));
    const struct stat st = statOf(path);
    EXPECT_EQ(st.st_uid, s.uid);
    EXPECT_EQ(st.st_gid, s.otherGroup);
    EXPECT_EQ(st.st_mode & 07777, 0660u);
    EXPECT_EQ(notice, QString());
    EXPECT_EQ(readAll(path), QByteArray("new\r\n"));
}

// A member of the folder's group rewrites a colleague's file: the group stays, nothing to say. Someone
// outside the group gets the file with their own group, and is told.
TEST(WholeFile, AGroupThatCannotBeKeptIsSaid) {
    Stranger s;
    if (const QString why = strangerMissing(s); !why.isEmpty()) GTEST_SKIP() << why.toStdString();
    for (const bool member : {true, false}) {
        SCOPED_TRACE(member ? "a member of the group" : "not a member");
        support::TempDir dir;
        chmodPath(dir.path(), 0777);
        const QString path = dir.file(QStringLiteral("circe.txt"));
        writeAll(path, kOld);
        chownPath(path, 0, s.otherGroup);
        chmodPath(path, 0666);
        std::vector<gid_t> groups{s.gid};
        if (member) groups.push_back(s.otherGroup);
        const int code = runAs(s.uid, groups, [&] {
            QString notice;
            if (!rewrite(path, "new\r\n", &notice)) return 1;
            const QString other = QString::fromLocal8Bit(::getgrgid(s.otherGroup)->gr_name);
            if (member != notice.isEmpty()) return 2;
            if (!member && !(notice.contains(path) && notice.contains(other))) return 3;
            return 0;
        });
        EXPECT_EQ(code, 0);
        EXPECT_EQ(readAll(path), QByteArray("new\r\n"));
        EXPECT_EQ(statOf(path).st_gid, member ? s.otherGroup : s.gid);
        EXPECT_EQ(statOf(path).st_mode & 07777, 0666u);
    }
}

// A file kept by its name as the backup: a read-only file in the user's own folder is replaced and keeps
// its mode; a backup name already taken refuses the commit and leaves every file as it was; a link is
// moved to the backup name and its target in another folder is never written.
TEST(WholeFile, AFileKeptAsABackupLeavesItsNameToTheNewOne) {
    support::TempDir dir;
    const QString path = dir.file(QStringLiteral("L1.R"));
    const QString backup = dir.file(QStringLiteral("L1(0).R"));
    writeAll(path, kOld);
    chmodPath(path, 0444);
    const auto keep = [](const QString& target, const QString& kept, const QByteArray& bytes) {
        WholeFile file(target);
        file.keepOldAs(kept);
        return file.open() && file.write(bytes) && file.commit();
    };
    // Permissions do not stop the super-user: the save runs as a user who owns the folder, not the file.
    Stranger s;
    if (::geteuid() == 0 && strangerMissing(s).isEmpty()) {
        chownPath(dir.path(), s.uid, s.gid);
        EXPECT_EQ(runAs(s.uid, {s.gid}, [&] { return keep(path, backup, "new\r\n") ? 0 : 1; }), 0);
    } else {
        EXPECT_TRUE(keep(path, backup, "new\r\n"));
    }
    EXPECT_EQ(readAll(backup), kOld);
    EXPECT_EQ(readAll(path), QByteArray("new\r\n"));
    EXPECT_EQ(statOf(path).st_mode & 07777, 0444u);

    WholeFile taken(path);
    taken.keepOldAs(backup);
    ASSERT_TRUE(taken.open());
    ASSERT_TRUE(taken.write("newer\r\n"));
    EXPECT_FALSE(taken.commit());
    EXPECT_EQ(taken.reason(),
              QStringLiteral("it can not be renamed to %1: %2").arg(backup, support::systemText(EEXIST)));
    EXPECT_EQ(readAll(path), QByteArray("new\r\n"));
    EXPECT_EQ(readAll(backup), kOld);
    EXPECT_EQ(filesIn(dir), (QStringList{QStringLiteral("L1(0).R"), QStringLiteral("L1.R")}));

    support::TempDir archive;
    const QString target = archive.file(QStringLiteral("L2.R"));
    writeAll(target, kOld);
    const QString link = dir.file(QStringLiteral("L2.R"));
    ASSERT_TRUE(QFile::link(target, link));
    EXPECT_TRUE(keep(link, dir.file(QStringLiteral("L2(0).R")), "linked\r\n"));
    EXPECT_EQ(readAll(target), kOld);
    EXPECT_EQ(filesIn(archive), QStringList{QStringLiteral("L2.R")});
    EXPECT_EQ(QFileInfo(dir.file(QStringLiteral("L2(0).R"))).symLinkTarget(), target);
    EXPECT_FALSE(QFileInfo(link).isSymLink());
    EXPECT_EQ(readAll(link), QByteArray("linked\r\n"));
}

// A folder where the user may write the file but not make one: the file is written in place and the
// person is told; a Cancel there leaves it as it was; a file that may not be written is refused.
TEST(WholeFile, AFolderThatRefusesANewFileGetsTheFileWrittenInPlace) {
    Stranger s;
    if (const QString why = strangerMissing(s); !why.isEmpty()) GTEST_SKIP() << why.toStdString();
    support::TempDir dir;
    chmodPath(dir.path(), 0755);
    const QString path = dir.file(QStringLiteral("listing.txt"));
    const QString locked = dir.file(QStringLiteral("locked.txt"));
    writeAll(path, kOld);
    writeAll(locked, kOld);
    chmodPath(path, 0666);
    chmodPath(locked, 0644);
    const int code = runAs(s.uid, {s.gid}, [&] {
        {
            WholeFile file(path);
            if (!file.open() || !file.write("half")) return 1;
            file.cancel();
        }
        if (readAll(path) != kOld) return 2;
        QString notice;
        if (!rewrite(path, "new\r\n", &notice)) return 3;
        if (!notice.contains(path) || !notice.contains(QStringLiteral("in place"))) return 4;
        WholeFile refused(locked);
        if (refused.open() || refused.reason() != support::systemText(EACCES)) return 5;
        // Files that belong together are flushed before the first is committed: the commit's own flush
        // then keeps what the first wrote and adds what came after it.
        WholeFile pair(path);
        if (!pair.open() || !pair.write("paired") || !pair.flush() || !pair.write(" tail\r\n") ||
            !pair.commit())
            return 6;
        return 0;
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(readAll(path), QByteArray("paired tail\r\n"));
    EXPECT_EQ(statOf(path).st_uid, 0u);
    EXPECT_EQ(readAll(locked), kOld);
    EXPECT_EQ(filesIn(dir), (QStringList{QStringLiteral("listing.txt"), QStringLiteral("locked.txt")}));
}

// A file system that reserves no room (ext2, many network mounts) gets a file written in place only when
// its free space, with the blocks the old file holds, takes the new content; otherwise the old file stays
// byte-identical and the reason is said. What is written in place is said with what a crash would do.
TEST(WholeFile, AFileWrittenInPlaceIsTouchedOnlyWithRoomForItHeld) {
    Stranger s;
    if (const QString why = strangerMissing(s); !why.isEmpty()) GTEST_SKIP() << why.toStdString();
    struct Case {
        const char* what;
        int reserve;                // what the reservation answers: 0 or an errno
        std::optional<qint64> free; // the free space the file system tells
        qsizetype oldSize;
        qsizetype newSize;
        bool written;
        QString reason; // a part of the reason of a refusal
    };
    const Case cases[] = {
        {"no reservation, no room", EOPNOTSUPP, 0, 19, 100000, false, QStringLiteral("only 0 bytes free")},
        {"no reservation, too little room", ENOSYS, 50000, 19, 100000, false,
         QStringLiteral("only 50000 bytes free")},
        {"no reservation, free space untold", EOPNOTSUPP, std::nullopt, 19, 100000, false,
         QStringLiteral("neither reserves room nor tells its free space")},
        {"reservation refused for room", ENOSPC, 1 << 30, 19, 100000, false, support::systemText(ENOSPC)},
        {"no reservation, room enough", EOPNOTSUPP, 1 << 30, 19, 100000, true, QString()},
        {"no reservation, the old file's blocks suffice", EOPNOTSUPP, 0, 200000, 100000, true, QString()},
    };
    const QString crash = QStringLiteral("A crash during such a write leaves the file incomplete.");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        support::TempDir dir;
        chmodPath(dir.path(), 0755);
        const QString path = dir.file(QStringLiteral("export.txt"));
        const QByteArray old = c.oldSize == kOld.size() ? kOld : QByteArray(c.oldSize, 'o');
        writeAll(path, old);
        chmodPath(path, 0666);
        const QByteArray fresh(c.newSize, 'n');
        WholeFile::Room room;
        room.reserve = [&c](int, qint64, qint64) { return c.reserve; };
        room.freeBytes = [&c](int) { return c.free; };
        const WholeFile::Room before = WholeFile::setRoom(room);
        const int code = runAs(s.uid, {s.gid}, [&] {
            WholeFile file(path);
            if (!file.open() || !file.write(fresh)) return 1;
            const bool committed = file.commit();
            if (committed != c.written) return 2;
            if (committed) return file.notice().contains(path) && file.notice().contains(crash) ? 0 : 3;
            if (!file.errorString().startsWith(path + QStringLiteral(": ")) ||
                !file.reason().contains(c.reason) ||
                !file.reason().contains(QStringLiteral("left as it was")))
                return 4;
            return 0;
        });
        WholeFile::setRoom(before);
        EXPECT_EQ(code, 0);
        const QByteArray now = readAll(path);
        EXPECT_TRUE(now == (c.written ? fresh : old))
            << (c.written ? "not written whole" : "the old file changed") << ", " << now.size() << " bytes";
        EXPECT_EQ(filesIn(dir), QStringList{QStringLiteral("export.txt")});
    }
}

// A FIFO takes the bytes as they are written and stays a FIFO.
TEST(WholeFile, AFifoIsWrittenDirectlyAndStaysAFifo) {
    support::TempDir dir;
    const QString path = dir.file(QStringLiteral("pipe"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    QByteArray received;
    std::thread reader([&] {
        QFile fifo(path);
        if (fifo.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) received = fifo.readAll();
    });
    const QByteArray sent = QByteArray(100000, 'k') + "end\r\n";
    const bool written = rewrite(path, sent);
    reader.join();
    EXPECT_TRUE(written);
    EXPECT_EQ(received, sent);
    EXPECT_TRUE(S_ISFIFO(statOf(path).st_mode));
    EXPECT_EQ(
        QDir(dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList{QStringLiteral("pipe")});
}

// A device takes the bytes and stays a device (as root a replacement would have been a regular file).
TEST(WholeFile, ADeviceIsWrittenDirectlyAndStaysADevice) {
    const QString path = QStringLiteral("/dev/null");
    ASSERT_TRUE(S_ISCHR(statOf(path).st_mode));
    QString notice;
    EXPECT_TRUE(rewrite(path, QByteArray(70000, 'n'), &notice));
    EXPECT_TRUE(S_ISCHR(statOf(path).st_mode));
    EXPECT_EQ(notice, QString());
}

} // namespace
