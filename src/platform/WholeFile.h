#pragma once

#include <QByteArrayView>
#include <QSaveFile>
#include <QString>

namespace platform {

// A file written whole or not at all. The bytes go to a temporary file beside the target; every write is
// checked, and commit() flushes, syncs the data to disk and only then gives the temporary file the
// target's name. Anything short of a successful commit (a failed write, a full disk, Cancel, the object
// going away, a kill) leaves the file that stood at the target byte-identical and no file under its name
// that was not written whole; after a failure or Cancel no temporary file stays behind either.
class WholeFile {
public:
    explicit WholeFile(const QString& path);
    ~WholeFile();
    WholeFile(const WholeFile&) = delete;
    WholeFile& operator=(const WholeFile&) = delete;

    // Creates the temporary file; false with errorString() when it cannot be made.
    bool open();
    bool isOpen() const { return m_file.isOpen(); }

    // The device the writers write to. What goes wrong in a write through it is seen by commit().
    QIODevice& device() { return m_file; }

    // Writes all of bytes; false once anything failed (a failure stays).
    bool write(QByteArrayView bytes);

    // Flushes what is buffered and syncs it to disk, checked, without giving the file its name: several
    // files that belong together are all on disk before the first takes its name. False with
    // errorString() on failure; commit() then fails too.
    bool flush();
    // Flushes, syncs and renames; false with errorString() when any write, the flush, the sync or the
    // rename failed, and the target stays as it was.
    bool commit();
    // Drops what was written; the target stays as it was.
    void cancel();

    bool failed() const { return m_failed; }
    // The system's reason for the first failure, with the path: "<path>: <reason>".
    QString errorString() const;
    // The system's reason alone.
    QString reason() const { return m_reason; }
    QString path() const { return m_path; }

private:
    void fail(const QString& reason);

    QString m_path;
    QSaveFile m_file;
    bool m_failed = false;
    bool m_committed = false;
    QString m_reason;
};

} // namespace platform
