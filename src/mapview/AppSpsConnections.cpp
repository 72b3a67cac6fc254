#include "mapview/AppSpsConnections.h"

#include "app/zelmorApp.h"
#include "db/SpsBlocks.h"

#include <QDir>
#include <QFileInfo>

#include <climits>

namespace mapview {

namespace {

// An id a block file can hold: a whole number above 0 within int.
bool blockId(RowId id) {
    return id > 0 && id <= INT_MAX;
}

// The first id of the id's block; the united file is -1, an id no file can hold 0.
long long fileOf(const CzelmorApp& app, db::SpsKind kind, RowId id) {
    if (app.m_separated == 0) return -1;
    if (!blockId(id)) return 0;
    return db::SpsBlockOf(kind, int(id)).first;
}

// Whether the block file of the id exists; the application's current SPS names are left alone.
bool blockFileExists(const CzelmorApp& app, db::SpsKind kind, RowId id) {
    return QFileInfo::exists(QDir(app.m_dbDirectory).filePath(db::SpsBlockFileName(kind, int(id))));
}

} // namespace

long long AppSpsConnections::sps2DFile(RowId alineId) const {
    return fileOf(m_app, db::SpsKind::TwoD, alineId);
}

long long AppSpsConnections::sps3DFile(RowId aprojectId) const {
    return fileOf(m_app, db::SpsKind::ThreeD, aprojectId);
}

CSqliteDB* AppSpsConnections::sps2DFor(RowId alineId) {
    return connection(db::SpsKind::TwoD, alineId);
}

CSqliteDB* AppSpsConnections::sps3DFor(RowId aprojectId) {
    return connection(db::SpsKind::ThreeD, aprojectId);
}

CSqliteDB* AppSpsConnections::connection(db::SpsKind kind, RowId id) {
    const bool twoD = kind == db::SpsKind::TwoD;
    m_saidWhy = false;
    CSqliteDB* db = twoD ? m_app.m_sps2DDb.get() : m_app.m_sps3DDb.get();
    if (m_app.m_separated == 0) return db && db->IsOpen() ? db : nullptr;
    // A missing block file holds no points to draw; it is passed over here, before the switch would say
    // so for every line it holds.
    if (!blockId(id) || !blockFileExists(m_app, kind, id)) return nullptr;
    // A refused file (another main database's among them) is said by the switch, once for a run of ids in
    // its block.
    long long& refused = twoD ? m_refused2D : m_refused3D;
    const long long file = fileOf(m_app, kind, id);
    const QString idText = QString::number(id);
    if (file == refused ||
        (twoD ? m_app.SwitchSps2DDatabase(idText) : m_app.SwitchSps3DDatabase(idText)) == 0) {
        refused = file;
        m_saidWhy = true;
        return nullptr;
    }
    refused = 0;
    return db && db->IsOpen() ? db : nullptr;
}

} // namespace mapview
