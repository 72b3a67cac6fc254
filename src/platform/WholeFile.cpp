#include "platform/WholeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <limits>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace platform {

namespace {

// Bytes gathered before they go to the disk in one write.
constexpr qsizetype kChunk = 1 << 16;

WholeFile::NoticeHandler& noticeHandler() {
    static WholeFile::NoticeHandler handler;
    return handler;
}

WholeFile::Room& room() {
    static WholeFile::Room hooks;
    return hooks;
}

int reserveRoom(int fd, qint64 offset, qint64 length) {
    if (room().reserve) return room().reserve(fd, offset, length);
    return ::fallocate(fd, FALLOC_FL_KEEP_SIZE, off_t(offset), off_t(length)) == 0 ? 0 : errno;
}

std::optional<qint64> freeBytes(int fd) {
    if (room().freeBytes) return room().freeBytes(fd);
    struct statvfs fs {};
    if (::fstatvfs(fd, &fs) != 0 || fs.f_frsize == 0) return std::nullopt;
    // What an unprivileged user may fill: the blocks kept for root are not counted.
    const unsigned long long limit = (unsigned long long)std::numeric_limits<qint64>::max() / fs.f_frsize;
    return fs.f_bavail >= limit ? std::numeric_limits<qint64>::max() : qint64(fs.f_bavail * fs.f_frsize);
}

QString systemText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// rename() that never replaces a file already at to (EEXIST).
int renameNoReplace(const char* from, const char* to) {
    if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return -1;
    // A file system that cannot refuse by itself: the name is seen free first.
    struct stat st {};
    if (::lstat(to, &st) == 0) {
        errno = EEXIST;
        return -1;
    }
    return ::rename(from, to);
}

// The renames of a folder reach the disk; where the folder cannot be synced they still stand.
void syncFolderOf(const QString& path) {
    const int fd = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(),
                          O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    (void)::fsync(fd);
    (void)::close(fd);
}

QString groupName(gid_t gid) {
    if (const group* g = ::getgrgid(gid)) return QString::fromLocal8Bit(g->gr_name);
    return QString::number(gid);
}

} // namespace

// The device the writers see: every write goes through WholeFile::write, so a failure carries the
// system's reason (a QFileDevice says "Unknown error" when the disk fills inside its buffer).
class WholeFile::Sink : public QIODevice {
public:
    explicit Sink(WholeFile& owner) : m_owner(owner) {
        QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override {
        if (!m_owner.write(QByteArrayView(data, qsizetype(size)))) {
            setErrorString(m_owner.reason());
            return -1;
        }
        return size;
    }

private:
    WholeFile& m_owner;
};

WholeFile::WholeFile(const QString& path) : m_path(path), m_file(path) {}

WholeFile::~WholeFile() {
    if (isOpen() && !m_committed) cancel();
}

WholeFile::Room WholeFile::setRoom(Room hooks) {
    Room old = std::move(room());
    room() = std::move(hooks);
    return old;
}

WholeFile::NoticeHandler WholeFile::setNoticeHandler(NoticeHandler handler) {
    NoticeHandler old = std::move(noticeHandler());
    noticeHandler() = std::move(handler);
    return old;
}

QIODevice& WholeFile::device() {
    if (!m_sink) m_sink = std::make_unique<Sink>(*this);
    return *m_sink;
}

void WholeFile::keepOldAs(const QString& backupPath) {
    m_backup = backupPath;
}

bool WholeFile::open() {
    if (!m_backup.isEmpty()) return openBeside();
    const QByteArray name = QFile::encodeName(m_path);
    struct stat old {};
    const bool exists = ::stat(name.constData(), &old) == 0;
    if (exists && !S_ISREG(old.st_mode) && !S_ISDIR(old.st_mode)) {
        // A device or a FIFO takes the bytes where it is; a regular file in its place would end what it
        // is for. A FIFO's open waits for its reader, as any writer's does.
        m_way = Way::Direct;
        m_fd = ::open(name.constData(), O_WRONLY | O_CLOEXEC);
        if (m_fd < 0) {
            failWithErrno(errno);
            return false;
        }
        return true;
    }
    errno = 0;
    if (!m_file.open(QIODevice::WriteOnly)) {
        const int error = errno;
        // A folder that refuses a new file may still let its existing file be written.
        if (exists && S_ISREG(old.st_mode) && (error == EACCES || error == EPERM) && openInPlace())
            return true;
        // The person reads the system's reason as the C library gives it.
        fail(error != 0 ? systemText(error) : m_file.errorString());
        return false;
    }
    m_way = Way::Replace;
    m_fd = m_file.handle();
    if (m_fd < 0) {
        m_file.cancelWriting();
        (void)m_file.commit();
        fail(QStringLiteral("the file is not open"));
        return false;
    }
    if (exists && S_ISREG(old.st_mode)) keepOwnership(int(old.st_mode & 07777), old.st_uid, old.st_gid);
    return true;
}

bool WholeFile::openInPlace() {
    const QByteArray name = QFile::encodeName(m_path);
    const int fd = ::open(name.constData(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    m_way = Way::InPlace;
    m_fd = fd;
    m_notice =
        QStringLiteral("%1 was written in place: its folder does not allow a new file to be made beside it. "
                       "A crash during such a write leaves the file incomplete.")
            .arg(m_path);
    return true;
}

bool WholeFile::openBeside() {
    m_way = Way::Backup;
    // Beside the name itself: the folder a link stands in, not its target's.
    const QFileInfo info(m_path);
    const QByteArray base =
        QFile::encodeName(QDir(info.absolutePath()).filePath(QStringLiteral(".%1.").arg(info.fileName())));
    for (int attempt = 0; attempt < 100 && m_fd < 0; ++attempt) {
        const QByteArray name = base + QByteArray::number(QRandomGenerator::global()->generate(), 36);
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            m_fd = fd;
            m_temporary = name;
        } else if (errno != EEXIST) {
            failWithErrno(errno);
            return false;
        }
    }
    if (m_fd < 0) {
        fail(QStringLiteral("no free temporary name beside it"));
        return false;
    }
    const QByteArray name = QFile::encodeName(m_path);
    struct stat old {};
    if (::lstat(name.constData(), &old) == 0) {
        if (S_ISREG(old.st_mode))
            keepOwnership(int(old.st_mode & 07777), old.st_uid, old.st_gid);
        else if (S_ISLNK(old.st_mode) && ::stat(name.constData(), &old) == 0 && S_ISREG(old.st_mode))
            (void)::fchmod(m_fd, old.st_mode & 07777);
    }
    return true;
}

bool WholeFile::renameBehindBackup() {
    const QByteArray name = QFile::encodeName(m_path);
    struct stat old {};
    const bool kept = ::lstat(name.constData(), &old) == 0;
    if (kept && renameNoReplace(name.constData(), QFile::encodeName(m_backup).constData()) != 0) {
        fail(QStringLiteral("it can not be renamed to %1: %2").arg(m_backup, systemText(errno)));
        return false;
    }
    if (::rename(m_temporary.constData(), name.constData()) != 0) {
        const int error = errno;
        if (kept) (void)::rename(QFile::encodeName(m_backup).constData(), name.constData());
        failWithErrno(error);
        return false;
    }
    syncFolderOf(m_path);
    return true;
}

QString WholeFile::holdRoom(qint64 offset, qint64 length) const {
    if (length <= 0) return QString();
    const int refused = reserveRoom(m_fd, offset, length);
    if (refused == 0) return QString();
    if (refused != EOPNOTSUPP && refused != ENOSYS) return systemText(refused);
    // The file system cannot hold the room in advance (ext2, many network mounts): the content goes in
    // only where its free space takes it, the blocks the old file holds counted as its own, since a full
    // disk in the middle would leave neither the old content nor the new.
    const std::optional<qint64> free = freeBytes(m_fd);
    if (!free)
        return QStringLiteral("its file system neither reserves room nor tells its free space, and the file "
                              "would be written in place");
    struct stat st {};
    if (::fstat(m_fd, &st) != 0) return systemText(errno);
    const qint64 held = qint64(st.st_blocks) * 512;
    const qint64 block = std::max<qint64>(st.st_blksize, 512);
    const qint64 end = offset + length;
    const qint64 dataBlocks = (end + block - 1) / block;
    // The blocks that point at the data blocks on file systems that keep such lists (one 4-byte entry each),
    // and a few more for the levels above them.
    const qint64 pointerBlocks = dataBlocks / (block / 4) + 3;
    const qint64 needed = (dataBlocks + pointerBlocks) * block;
    if (needed <= held || needed - held <= *free) return QString();
    return QStringLiteral(
               "its file system cannot reserve room for the %1 bytes to be written in place and has "
               "only %2 bytes free besides the %3 the file holds")
        .arg(end)
        .arg(*free)
        .arg(held);
}

void WholeFile::keepOwnership(int mode, unsigned uid, unsigned gid) {
    struct stat made {};
    if (::fstat(m_fd, &made) != 0) return;
    // Only root may give a file another owner; anyone may give it a group they belong to.
    const bool root = ::geteuid() == 0;
    if (made.st_gid != gid || (root && made.st_uid != uid)) {
        if (::fchown(m_fd, root ? uid_t(uid) : uid_t(-1), gid_t(gid)) != 0 && made.st_gid != gid)
            m_notice =
                QStringLiteral("%1 now belongs to the group %2 instead of %3: this user may not give a "
                               "file the group %3.")
                    .arg(m_path, groupName(made.st_gid), groupName(gid));
    }
    // A change of owner clears the set-id bits; the old file's mode is given again after it.
    (void)::fchmod(m_fd, mode_t(mode));
}

bool WholeFile::write(QByteArrayView bytes) {
    if (m_failed) return false;
    if (!isOpen()) {
        fail(QStringLiteral("the file is not open"));
        return false;
    }
    m_buffer.append(bytes.data(), bytes.size());
    // A file written in place is written only at commit(), so that a writer's failure or Cancel leaves it
    // as it was.
    if (m_way != Way::InPlace && m_buffer.size() >= kChunk) return drain();
    return true;
}

bool WholeFile::drain() {
    qsizetype done = 0;
    while (done < m_buffer.size()) {
        const ssize_t n = ::write(m_fd, m_buffer.constData() + done, std::size_t(m_buffer.size() - done));
        if (n < 0) {
            if (errno == EINTR) continue;
            failWithErrno(errno);
            m_buffer.clear();
            return false;
        }
        done += qsizetype(n);
    }
    m_buffer.clear();
    return true;
}

bool WholeFile::flush() {
    if (!isOpen()) {
        if (!m_failed) fail(QStringLiteral("the file is not open"));
        return false;
    }
    if (m_failed) return false;
    if (m_way == Way::InPlace) {
        // Room for the new content is held before the first old byte is overwritten: a full disk then
        // leaves the old file as it was. A second flush (files that belong together, then the commit) goes on
        // where the first ended.
        const off_t at = m_inPlaceStarted ? ::lseek(m_fd, 0, SEEK_CUR) : 0;
        if (at < 0) {
            failWithErrno(errno);
            return false;
        }
        if (const QString refused = holdRoom(qint64(at), qint64(m_buffer.size())); !refused.isEmpty()) {
            fail(refused);
            m_reason += m_inPlaceStarted
                            ? QStringLiteral("; %1 was written in place and is now incomplete").arg(m_path)
                            : QStringLiteral("; the file was left as it was");
            return false;
        }
        if (!m_inPlaceStarted) {
            if (::lseek(m_fd, 0, SEEK_SET) < 0) {
                failWithErrno(errno);
                return false;
            }
            m_inPlaceStarted = true;
        }
        bool written = drain();
        if (written) {
            const off_t end = ::lseek(m_fd, 0, SEEK_CUR);
            written = end >= 0 && ::ftruncate(m_fd, end) == 0;
        }
        if (!written) {
            if (!m_failed) failWithErrno(errno);
            m_reason += QStringLiteral("; %1 was written in place and is now incomplete").arg(m_path);
            return false;
        }
    } else if (!drain()) {
        return false;
    }
    // A device or a FIFO has nothing to sync.
    if (m_way != Way::Direct && ::fsync(m_fd) != 0) {
        failWithErrno(errno);
        if (m_way == Way::InPlace)
            m_reason += QStringLiteral("; %1 was written in place and may be incomplete").arg(m_path);
        return false;
    }
    return true;
}

bool WholeFile::commit() {
    if (!isOpen()) {
        if (!m_failed) fail(QStringLiteral("the file is not open"));
        return false;
    }
    flush();
    if (m_failed) {
        cancel();
        return false;
    }
    if (m_way == Way::Replace) {
        m_fd = -1;
        if (!m_file.commit()) {
            fail(m_file.errorString());
            return false;
        }
    } else if (m_way == Way::Backup) {
        const int fd = m_fd;
        m_fd = -1;
        const bool closed = ::close(fd) == 0;
        if (!closed) failWithErrno(errno);
        if (!closed || !renameBehindBackup()) {
            (void)::unlink(m_temporary.constData());
            return false;
        }
    } else {
        const int fd = m_fd;
        m_fd = -1;
        if (::close(fd) != 0) {
            failWithErrno(errno);
            return false;
        }
    }
    m_committed = true;
    if (!m_notice.isEmpty() && noticeHandler()) noticeHandler()(m_notice);
    return true;
}

void WholeFile::cancel() {
    if (!isOpen()) return;
    m_buffer.clear();
    closeTarget();
}

void WholeFile::closeTarget() {
    const int fd = m_fd;
    m_fd = -1;
    if (m_way == Way::Replace) {
        m_file.cancelWriting();
        // Closes the device and removes the temporary file.
        (void)m_file.commit();
    } else {
        (void)::close(fd);
        if (m_way == Way::Backup) (void)::unlink(m_temporary.constData());
    }
}

QString WholeFile::errorString() const {
    return QStringLiteral("%1: %2").arg(m_path, m_reason);
}

void WholeFile::failWithErrno(int error) {
    fail(error != 0 ? systemText(error) : QString());
}

void WholeFile::fail(const QString& reason) {
    if (m_failed) return;
    m_failed = true;
    m_reason = reason.isEmpty() ? QStringLiteral("write error") : reason;
}

} // namespace platform
