#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QSaveFile>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QIODevice;

namespace platform {

// A file written whole or not at all. The bytes go to a temporary file beside the target; every write is
// checked, and commit() flushes, syncs the data to disk and only then gives the temporary file the
// target's name. Anything short of a successful commit (a failed write, a full disk, Cancel, the object
// going away, a kill) leaves the file that stood at the target byte-identical and no file under its name
// that was not written whole; after a failure or Cancel no temporary file stays behind either.
//
// The new file keeps the old one's mode, group and (where the system allows it: as root) owner; when
// the group cannot be kept, notice() says so. Two targets are not replaced but written where they are:
// one that is not a regular file (a device such as /dev/null, a FIFO) is written directly, and an
// existing file whose folder refuses a new file beside it is written in place (notice() says so, and that a
// crash during such a write leaves it incomplete). A file written in place is touched only once room for
// the new content is held: reserved where the file system can, else seen free (its free space with the
// blocks the old file holds); otherwise it is refused and stays as it was. A failure after the first
// byte was written says that the file is now incomplete.
class WholeFile {
public:
    explicit WholeFile(const QString& path);
    ~WholeFile();
    WholeFile(const WholeFile&) = delete;
    WholeFile& operator=(const WholeFile&) = delete;

    // Makes the commit replace the name itself rather than the file it leads to, keeping what stood there:
    // that file, or a symbolic link (whose target is never written), is renamed to backupPath, then the new
    // file, made beside it, takes the name. The folder's rights decide, not the old file's: a read-only
    // file in a writable folder is replaced. The new file takes the old one's mode (a link's: its
    // target's) and a replaced file's group; nothing is ever written in place. Called before open().
    void keepOldAs(const QString& backupPath);

    // Creates the temporary file (or opens the target where it is written directly); false with
    // errorString() when it cannot be made.
    bool open();
    bool isOpen() const { return m_fd >= 0; }

    // The device the writers write to. A failed write through it fails this file too, and the device's
    // errorString() is the system's reason.
    QIODevice& device();

    // Writes all of bytes; false once anything failed (a failure stays).
    bool write(QByteArrayView bytes);

    // Flushes what is buffered and syncs it to disk, checked, without giving the file its name: several
    // files that belong together are all on disk before the first takes its name. False with
    // errorString() on failure; commit() then fails too.
    bool flush();
    // Flushes, syncs and renames; false with errorString() when any write, the flush, the sync or the
    // rename failed, and the target stays as it was. A notice is handed to the notice handler.
    bool commit();
    // Drops what was written; the target stays as it was.
    void cancel();

    bool failed() const { return m_failed; }
    // The system's reason for the first failure, with the path: "<path>: <reason>".
    QString errorString() const;
    // The system's reason alone.
    QString reason() const { return m_reason; }
    QString path() const { return m_path; }

    // What the person should know of a file written otherwise as asked: its group changed, or it was
    // written in place. Empty when there is nothing to say.
    QString notice() const { return m_notice; }

    // Who shows a notice of a committed file to the person (the program installs one that shows it in a
    // message box); none by default. Returns the handler it replaces.
    using NoticeHandler = std::function<void(const QString&)>;
    static NoticeHandler setNoticeHandler(NoticeHandler handler);

    // How the room for a file written in place is had: reserve() asks the file system to hold length
    // bytes from offset and answers 0 or the errno of the refusal (EOPNOTSUPP or ENOSYS: it cannot
    // reserve); freeBytes() tells what this user may still fill, nullopt when the file system does not
    // tell. fallocate() and fstatvfs() where a member is empty. Tests put their own in; returns the
    // ones it replaces.
    struct Room {
        std::function<int(int fd, qint64 offset, qint64 length)> reserve;
        std::function<std::optional<qint64>(int fd)> freeBytes;
    };
    static Room setRoom(Room room);

private:
    class Sink;
    enum class Way { Replace, InPlace, Direct, Backup };

    bool openInPlace();
    bool openBeside();
    // Renames the old file to the backup name and the new one to the target's; false after a failure,
    // with the old file back under its name.
    bool renameBehindBackup();
    // Empty once room for length bytes from offset is held for the file written in place, else the reason.
    QString holdRoom(qint64 offset, qint64 length) const;
    void keepOwnership(int mode, unsigned uid, unsigned gid);
    bool drain();
    void closeTarget();
    void fail(const QString& reason);
    void failWithErrno(int error);

    QString m_path;
    // The name the old file is kept under, for a file made beside its target; empty otherwise.
    QString m_backup;
    // That file's temporary name.
    QByteArray m_temporary;
    QSaveFile m_file;
    std::unique_ptr<Sink> m_sink;
    Way m_way = Way::Replace;
    // The descriptor written: the temporary file's (QSaveFile's own) or the target's.
    int m_fd = -1;
    QByteArray m_buffer;
    // Written in place: the old content has been overwritten from the start (a later flush appends).
    bool m_inPlaceStarted = false;
    bool m_failed = false;
    bool m_committed = false;
    QString m_reason;
    QString m_notice;
};

} // namespace platform
