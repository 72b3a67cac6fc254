#include "app/SpsConnectionPool.h"

#include "db/ListedRow.h"
#include "db/SqliteApi.h"

#include <algorithm>
#include <utility>

namespace app {

bool SpsConnectionPool::park(CSqliteDB& db, db::CheckedFile& checked) {
    if (!db.IsOpen() || !db.m_db || !checked.isCurrent(db, db.m_fileName)) return false;
    // A connection inside a transaction would keep its locks while it waits, and its caller would go on
    // in another file: it is closed as before, which rolls the transaction back.
    const db::SqliteApi* api = db.Api();
    if (!api || !api->get_autocommit || api->get_autocommit(db.m_db) == 0) return false;
    const QString path = db.m_fileName;
    drop(path);
    Parked parked{path, std::make_unique<CSqliteDB>(db.LibraryPath()), db::CheckedFile()};
    if (!db.SwapConnection(*parked.connection)) return false;
    std::swap(checked, parked.checked);
    m_files.push_back(std::move(parked));
    if (m_files.size() > kMaxFiles) m_files.erase(m_files.begin());
    return true;
}

bool SpsConnectionPool::take(CSqliteDB& db, db::CheckedFile& checked, const QString& path) {
    db::ListingMark closedAt;
    return take(db, checked, path, closedAt);
}

bool SpsConnectionPool::take(CSqliteDB& db, db::CheckedFile& checked, const QString& path,
                             db::ListingMark& closedAt) {
    const auto found =
        std::find_if(m_files.begin(), m_files.end(), [&path](const Parked& p) { return p.path == path; });
    if (found == m_files.end()) return false;
    Parked parked = std::move(*found);
    m_files.erase(found);
    // A file deleted, replaced or changed since it was checked is never read through the old descriptor:
    // the kept connection closes with parked.
    if (db.IsOpen()) return false;
    if (!parked.checked.isCurrent(*parked.connection, path)) {
        // Only written since: the listings of the file go on on the connection opened in its place.
        if (parked.checked.holdsTheSameFile(*parked.connection))
            closedAt = db::MarkListing(*parked.connection);
        return false;
    }
    if (!db.SwapConnection(*parked.connection)) return false;
    std::swap(checked, parked.checked);
    return true;
}

void SpsConnectionPool::drop(const QString& path) {
    m_files.erase(
        std::remove_if(m_files.begin(), m_files.end(), [&path](const Parked& p) { return p.path == path; }),
        m_files.end());
}

} // namespace app
