#pragma once

#include "db/SqliteDB.h"

#include <QString>

namespace db {

// Remembers the file a connection opened and checked, so that switching to the same file again can
// skip the reopen and the checks. It holds only while the connection was neither closed nor reopened
// and the file on disk is still the same one with the same rights: device, inode, size and modification
// time unchanged, and its status too (mode, owner, group and status-change time), since the engine
// decides at opening whether it may write the file.
class CheckedFile {
public:
    void remember(const CSqliteDB& connection, const QString& path);
    bool isCurrent(const CSqliteDB& connection, const QString& path) const;
    // False when connection is the one remembered and its file on disk is gone or is no longer the same
    // file as it was checked: another device or inode (replaced by a rename), other rights (mode, owner,
    // group, or a status change the mode bits do not show, an access list) or other content. A kept
    // connection's own writes change the file too: it is then opened afresh, which costs one opening and
    // checks. True for any other connection: nothing is known of it here.
    bool holdsTheFileAsChecked(const CSqliteDB& connection) const;
    // The same for a connection that every copy of the program writes through (the main database's): false
    // when the file is gone, is another file (device, inode) or has other rights (mode, owner, group, or
    // whether this process may read and write it, which an access list decides beyond the mode bits).
    // Its size and times are left out: every commit of any copy changes them, and the engine reads what
    // another connection committed through its own locks.
    bool holdsTheFileWithItsRights(const CSqliteDB& connection) const;
    // Whether connection is the one remembered and its file on disk is still the same file (device, inode)
    // with the same rights: changed only in its content, times or size.
    bool holdsTheSameFile(const CSqliteDB& connection) const;
    // Whether the remembered connection's file may be written by this process now.
    bool writable() const;
    void forget();

private:
    struct Identity {
        bool exists = false;
        unsigned long long device = 0;
        unsigned long long inode = 0;
        long long size = -1;
        long long modifiedNs = 0;
        unsigned mode = 0;
        unsigned long long owner = 0;
        unsigned long long group = 0;
        long long statusChangedNs = 0;
        // What this process may do with the file now.
        bool readable = false;
        bool writable = false;
        bool operator==(const Identity&) const = default;
        bool sameFileAndRights(const Identity& other) const {
            return exists == other.exists && device == other.device && inode == other.inode &&
                   mode == other.mode && owner == other.owner && group == other.group &&
                   readable == other.readable && writable == other.writable;
        }
    };
    static Identity identityOf(const QString& path);

    QString m_path;
    unsigned long long m_serial = 0;
    Identity m_identity;
};

} // namespace db
