#include "db/CheckedFile.h"

#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

namespace db {

CheckedFile::Identity CheckedFile::identityOf(const QString& path) {
    Identity identity;
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) return identity;
    identity.exists = true;
    identity.device = static_cast<unsigned long long>(info.st_dev);
    identity.inode = static_cast<unsigned long long>(info.st_ino);
    identity.size = static_cast<long long>(info.st_size);
    // Inode numbers are reused at once on many file systems: a file replaced by one of the same size
    // would otherwise pass for the old one.
    identity.modifiedNs = static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec;
    // A connection opened on a file it could not write stays read-only, and one opened for writing keeps
    // writing, whatever the file's rights become: a chmod or chown (which leave the content and its
    // modification time alone) makes the file another one for a kept connection. The status time catches
    // what the mode bits do not show (an access list, a link count).
    identity.mode = static_cast<unsigned>(info.st_mode);
    identity.owner = static_cast<unsigned long long>(info.st_uid);
    identity.group = static_cast<unsigned long long>(info.st_gid);
    identity.statusChangedNs =
        static_cast<long long>(info.st_ctim.tv_sec) * 1000000000LL + info.st_ctim.tv_nsec;
    identity.readable = ::access(QFile::encodeName(path).constData(), R_OK) == 0;
    identity.writable = ::access(QFile::encodeName(path).constData(), W_OK) == 0;
    return identity;
}

void CheckedFile::remember(const CSqliteDB& connection, const QString& path) {
    m_path = path;
    m_serial = connection.m_openSerial;
    m_identity = identityOf(path);
}

bool CheckedFile::isCurrent(const CSqliteDB& connection, const QString& path) const {
    if (m_serial == 0 || !connection.IsOpen() || connection.m_openSerial != m_serial || path != m_path ||
        connection.m_fileName != path)
        return false;
    const Identity now = identityOf(path);
    return now.exists && now == m_identity;
}

bool CheckedFile::holdsTheFileAsChecked(const CSqliteDB& connection) const {
    if (m_serial == 0 || !connection.IsOpen() || connection.m_openSerial != m_serial ||
        connection.m_fileName != m_path)
        return true;
    const Identity now = identityOf(m_path);
    return now.exists && now == m_identity;
}

bool CheckedFile::holdsTheFileWithItsRights(const CSqliteDB& connection) const {
    if (m_serial == 0 || !connection.IsOpen() || connection.m_openSerial != m_serial ||
        connection.m_fileName != m_path)
        return true;
    return identityOf(m_path).sameFileAndRights(m_identity);
}

bool CheckedFile::holdsTheSameFile(const CSqliteDB& connection) const {
    if (m_serial == 0 || !connection.IsOpen() || connection.m_openSerial != m_serial ||
        connection.m_fileName != m_path)
        return false;
    return identityOf(m_path).sameFileAndRights(m_identity);
}

bool CheckedFile::writable() const {
    return identityOf(m_path).writable;
}

void CheckedFile::forget() {
    m_path.clear();
    m_serial = 0;
    m_identity = Identity();
}

} // namespace db
