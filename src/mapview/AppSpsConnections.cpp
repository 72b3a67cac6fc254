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
    CSqliteDB* db = m_app.m_sps2DDb.get();
    if (m_app.m_separated == 0) return db && db->IsOpen() ? db : nullptr;
    // A missing block file holds no points to draw; it is passed over here, before the switch would say
    // so for every line it holds.
    if (!blockId(alineId) || !blockFileExists(m_app, db::SpsKind::TwoD, alineId)) return nullptr;
    if (m_app.SwitchSps2DDatabase(QString::number(alineId)) == 0) return nullptr;
    return db && db->IsOpen() ? db : nullptr;
}

CSqliteDB* AppSpsConnections::sps3DFor(RowId aprojectId) {
    CSqliteDB* db = m_app.m_sps3DDb.get();
    if (m_app.m_separated == 0) return db && db->IsOpen() ? db : nullptr;
    if (!blockId(aprojectId) || !blockFileExists(m_app, db::SpsKind::ThreeD, aprojectId)) return nullptr;
    if (m_app.SwitchSps3DDatabase(QString::number(aprojectId)) == 0) return nullptr;
    return db && db->IsOpen() ? db : nullptr;
}

} // namespace mapview
