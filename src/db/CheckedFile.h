#pragma once

#include "db/SqliteDB.h"

#include <QString>

namespace db {

// Remembers the file a connection opened and checked, so that switching to the same file again can
// skip the reopen and the checks. It holds only while the connection was neither closed nor reopened
// and the file on disk is still the same one (device, inode, size and modification time unchanged).
class CheckedFile {
public:
    void remember(const CSqliteDB& connection, const QString& path);
    bool isCurrent(const CSqliteDB& connection, const QString& path) const;
    void forget();

private:
    struct Identity {
        bool exists = false;
        unsigned long long device = 0;
        unsigned long long inode = 0;
        long long size = -1;
        long long modifiedNs = 0;
        bool operator==(const Identity&) const = default;
    };
    static Identity identityOf(const QString& path);

    QString m_path;
    unsigned long long m_serial = 0;
    Identity m_identity;
};

} // namespace db
