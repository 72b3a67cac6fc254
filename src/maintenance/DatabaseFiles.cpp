/*
 * Lists the database files that exist on disk and leads each to a connection the application owns.
 * The kind set in List selects that connection in Open and the one renewed in Release. Each SPS
 * kind has a single current connection, so its files are read in turn.
 */
#include "maintenance/DatabaseFiles.h"

#include "app/zelmorApp.h"
#include "db/SpsBlockWalker.h"

#include <QDir>
#include <QFileInfo>

#include <numeric>

namespace maintenance {

std::vector<DatabaseFile> DatabaseFiles::List(const CzelmorApp& app) {
    std::vector<DatabaseFile> files;
    const QString main = QDir(app.m_dbDirectory).filePath(app.m_dbFileName);
    if (!app.m_dbFileName.isEmpty() && QFileInfo(main).isFile())
        files.push_back({DatabaseFile::Kind::Main, app.m_dbFileName, main});
    const std::pair<db::SpsKind, DatabaseFile::Kind> kinds[] = {
        {db::SpsKind::TwoD, DatabaseFile::Kind::Sps2D}, {db::SpsKind::ThreeD, DatabaseFile::Kind::Sps3D}};
    for (const auto& [spsKind, kind] : kinds)
        for (const db::SpsFileVisit& visit :
             db::SpsBlockWalker::files(app.m_dbDirectory, spsKind, app.m_separated != 0))
            if (QFileInfo(visit.path).isFile()) files.push_back({kind, visit.name, visit.path});
    return files;
}

CSqliteDB* DatabaseFiles::Open(CzelmorApp& app, const DatabaseFile& file) {
    switch (file.kind) {
    case DatabaseFile::Kind::Main:
        // The path is not looked at here; the result is null when the application holds no main
        // database.
        return app.m_mainDb.get();
    case DatabaseFile::Kind::Sps2D:
        return app.OpenSps2DDatabase(file.path) ? app.m_sps2DDb.get() : nullptr;
    case DatabaseFile::Kind::Sps3D:
        return app.OpenSps3DDatabase(file.path) ? app.m_sps3DDb.get() : nullptr;
    }
    return nullptr;
}

void DatabaseFiles::Release(CzelmorApp& app, const DatabaseFile& file) {
    if (file.kind == DatabaseFile::Kind::Sps2D) app.ReopenSps(db::SpsKind::TwoD);
    if (file.kind == DatabaseFile::Kind::Sps3D) app.ReopenSps(db::SpsKind::ThreeD);
}

std::int64_t DatabaseFiles::TotalSize(const std::vector<std::int64_t>& sizes) {
    // The start value fixes the type of the sum: from a plain 0 it would be an int, which two
    // files of 1,500,000,000 bytes already exceed.
    return std::accumulate(sizes.begin(), sizes.end(), std::int64_t(0));
}

} // namespace maintenance
