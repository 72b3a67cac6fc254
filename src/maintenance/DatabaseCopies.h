#pragma once

#include "platform/Result.h"

#include <QString>

#include <memory>
#include <vector>

namespace platform {
class Progress;
}

namespace maintenance {

// Copies several database files from one state: a read transaction is taken on every source before the
// first byte of any is copied, and all of them are held until every copy is made, so no other program's
// commit (one spanning two of the files included) falls between two copies. Each copy is made beside its
// target, checked by the engine's quick check with the source's key, given the source's mode and group and
// only then renamed to the target; a refusal, failure or Cancel leaves no copy behind.
class DatabaseCopies {
public:
    explicit DatabaseCopies(const QString& library);
    ~DatabaseCopies();
    DatabaseCopies(const DatabaseCopies&) = delete;
    DatabaseCopies& operator=(const DatabaseCopies&) = delete;

    // A source to copy into target, opened with key (empty: none).
    void add(const QString& source, const QString& key, const QString& target);

    // Takes the read transaction on every source, waiting up to waitMs for another program's write to end.
    // A write that holds one file while this holds another (a commit over two files) is let through by
    // letting go of every file and taking them again, so that the state taken is one the files had. The
    // refusal names the file still written after the wait, and that no copy is made.
    platform::Status hold(int waitMs);

    // What copy() ended with.
    enum class Outcome { Copied, Cancelled, Failed };
    // Copies every held source into its target under progress (one step for each part of a file read, and
    // its check): a file on a rollback journal byte for byte (no write can reach it while it is held), one
    // in write-ahead-log mode through the engine's backup. After a Cancel or a failure (message says why)
    // the targets made by this call are removed again. The sources stay held until release().
    Outcome copy(platform::Progress& progress, QString& message);

    // The steps copy() takes, for the range of its progress window.
    int steps() const;
    // The bytes of every source, as held.
    qint64 bytes() const;

    // Ends every read transaction and closes the sources.
    void release();

    // Makes the folder path (its parent is there) for copies, with the group and permission bits of the
    // folder it is made in (a group's setgid folder gives a folder the group may write, whatever the
    // person's umask), as the files copied into it take their source's. A folder that is there is kept as
    // it is. The failure names the folder.
    static platform::Status MakeFolder(const QString& path);

    // The size of each part read and written by a byte copy.
    static constexpr qint64 kPartBytes = qint64(4) << 20;

private:
    struct Source;
    QString m_library;
    std::vector<std::unique_ptr<Source>> m_sources;
};

} // namespace maintenance
