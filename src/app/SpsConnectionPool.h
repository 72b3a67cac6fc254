#pragma once

#include "db/CheckedFile.h"
#include "db/ListedRow.h"
#include "db/SqliteDB.h"

#include <QString>

#include <cstddef>
#include <memory>
#include <vector>

namespace app {

// The SPS block files a run of switches left, each kept open and checked on its own connection, so that
// a walk whose lines alternate between blocks opens and checks every file once. A kept connection is
// handed back only while the file on disk is still the one it opened (db::CheckedFile: device, inode,
// size, modification time); any other file at that path is opened afresh.
class SpsConnectionPool {
public:
    // More files than this are closed oldest first.
    static constexpr std::size_t kMaxFiles = 64;

    // Takes over the file db holds, when it is open, still the file checked (checked.isCurrent) and in no
    // transaction: db is left closed and checked empty. False, and db untouched, otherwise.
    bool park(CSqliteDB& db, db::CheckedFile& checked);
    // Puts the kept connection of path into db and checked, when the file is still the one it opened;
    // db must be closed. A connection whose file changed is closed. False when none was handed over.
    bool take(CSqliteDB& db, db::CheckedFile& checked, const QString& path);
    // The same; a kept connection closed since its file changed (the same file, only written since) leaves
    // its mark at the close in closedAt (db::ContinueMarks, once the file is opened again).
    bool take(CSqliteDB& db, db::CheckedFile& checked, const QString& path, db::ListingMark& closedAt);
    // Closes the kept connection of path, if any.
    void drop(const QString& path);
    // Closes every kept connection.
    void clear() { m_files.clear(); }
    std::size_t size() const { return m_files.size(); }

private:
    struct Parked {
        QString path;
        std::unique_ptr<CSqliteDB> connection;
        db::CheckedFile checked;
    };
    std::vector<Parked> m_files; // oldest first
};

} // namespace app
