/*
 * Removes a fixed set of indexes from the main database and the SPS block files, and rebuilds them
 * by reopening the same files. The three lists hold ready DROP statements, which DropIndexes()
 * runs on the connection of the file just opened. Reindex() starts with that drop and goes on only
 * if it succeeded. Block files are visited only when m_separated is set, 2D before 3D.
 */
#include "maintenance/IndexTools.h"

#include "app/zelmorApp.h"
#include "db/SpsBlockWalker.h"
#include "db/SqliteDB.h"
#include "maintenance/ProgressGuard.h"
#include "maintenance/SpsMove.h"

namespace maintenance {

namespace {

// Turns "alines_xid" into "DROP INDEX IF EXISTS alines_xid". IF EXISTS lets a run pass over an
// index that is already gone, so dropping can be repeated after a partial run.
QStringList drops(std::initializer_list<const char*> names) {
    QStringList out;
    for (const char* name : names)
        out.append(QStringLiteral("DROP INDEX IF EXISTS %1").arg(QString::fromLatin1(name)));
    return out;
}

} // namespace

IndexTools::IndexTools(CzelmorApp& app, CheckHost& host) : m_app(app), m_host(host) {}

const QStringList& IndexTools::MainIndexes() {
    static const QStringList list =
        drops({"cdpcoords_line_id", "ppLink2D_line_id", "lines_country_id", "alines_xid"});
    return list;
}

const QStringList& IndexTools::Sps2DIndexes() {
    static const QStringList list = drops({"receivers_line_id", "sources_line_id"});
    return list;
}

const QStringList& IndexTools::Sps3DIndexes() {
    static const QStringList list =
        drops({"receivers_project_id_line_id", "sources_project_id_line_id", "contoures_project_id"});
    return list;
}

bool IndexTools::DropIndexes() {
    ProgressGuard progress(m_host.createProgress());
    progress->start(QStringLiteral("Dropping indexes..."), 0, 21);
    QString message;
    // Stops at the first failure; the drops already made are not undone here.
    for (const QString& sql : MainIndexes())
        if (!SpsMove::run(*m_app.m_mainDb, sql, {}, message)) {
            m_host.showError(message);
            return false;
        }
    progress->step();
    if (m_app.m_separated == 0) return true;
    for (const db::SpsFileVisit& file :
         db::SpsBlockWalker::blockFiles(m_app.m_dbDirectory, db::SpsKind::TwoD)) {
        // A file that does not open ends the 2D files (the opening said why).
        if (!m_app.OpenSps2DDatabase(file.path)) break;
        // These statements go through m_sps2DDb, so the file has to be opened first.
        for (const QString& sql : Sps2DIndexes())
            if (!SpsMove::run(*m_app.m_sps2DDb, sql, {}, message)) {
                m_host.showError(QStringLiteral("sps2D: %1").arg(message));
                return false;
            }
        progress->step();
    }
    for (const db::SpsFileVisit& file :
         db::SpsBlockWalker::blockFiles(m_app.m_dbDirectory, db::SpsKind::ThreeD)) {
        // Unlike in the 2D loop, a file that does not open makes the whole call fail, and
        // Reindex() then rebuilds nothing.
        if (!m_app.OpenSps3DDatabase(file.path)) return false;
        for (const QString& sql : Sps3DIndexes())
            if (!SpsMove::run(*m_app.m_sps3DDb, sql, {}, message)) {
                m_host.showError(message);
                return false;
            }
        progress->step();
    }
    return true;
}

bool IndexTools::Reindex() {
    if (!DropIndexes()) return false;
    ProgressGuard progress(m_host.createProgress());
    progress->start(QStringLiteral("Creating indexes..."), 0, 21);
    // The key held in memory; the opening masks it in any failure it shows.
    const bool opened = m_app.OpenMainDatabase(m_app.m_seismicDatabase, m_app.m_dbPass) == 1;
    progress->step();
    if (m_app.m_separated == 0) return opened;
    for (const db::SpsFileVisit& file :
         db::SpsBlockWalker::blockFiles(m_app.m_dbDirectory, db::SpsKind::TwoD)) {
        if (!m_app.OpenSps2DDatabase(file.path)) break;
        progress->step();
    }
    for (const db::SpsFileVisit& file :
         db::SpsBlockWalker::blockFiles(m_app.m_dbDirectory, db::SpsKind::ThreeD)) {
        if (!m_app.OpenSps3DDatabase(file.path)) break;
        progress->step();
    }
    return opened;
}

} // namespace maintenance
