#pragma once

#include <QString>

#include <cstdint>
#include <vector>

class CzelmorApp;
class CSqliteDB;

namespace maintenance {

// One database file of the program: the main database or an SPS file, with its kind.
struct DatabaseFile {
    enum class Kind { Main, Sps2D, Sps3D };
    Kind kind = Kind::Main;
    QString name;
    QString path;
};

// The program's own database files as the database tool windows list them, and the connection each one is
// read through. A file's kind decides its connection, never its name.
class DatabaseFiles {
public:
    // The main database, then the existing SPS block files (separated mode, every block across gaps) or the
    // existing united files; only files that exist.
    static std::vector<DatabaseFile> List(const CzelmorApp& app);
    // The connection of a file: the main database as it is open, or the SPS file opened as the
    // application's current 2D or 3D SPS database. Null when the SPS file could not be opened (the opening
    // has said why).
    static CSqliteDB* Open(CzelmorApp& app, const DatabaseFile& file);
    // A window that ran statements of its own on the connection of an SPS file lets it go: the connection
    // is opened again on the same file, which stays the current SPS database, so that no setting, TEMP
    // object or attachment left on it reaches the program's later work. The main connection is opened
    // again by the command that ran the window.
    static void Release(CzelmorApp& app, const DatabaseFile& file);
    // The sum of file sizes, in 64 bits.
    static std::int64_t TotalSize(const std::vector<std::int64_t>& sizes);
};

} // namespace maintenance
