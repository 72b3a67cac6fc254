#include "mapview/AppSpsConnections.h"

#include "app/MissingSpsFiles.h"
#include "app/zelmorApp.h"
#include "db/SpsBlocks.h"
#include "platform/Ui.h"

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
    const QString idText = QString::number(id);
    if (m_app.m_separated == 0) {
        // The open file is taken up: a file put back by a rename (a restored backup) is drawn as it now
        // is. One that cannot be opened again is closed, and named below as not read.
        if (db && db->IsOpen() && m_app.TakeUpSps(kind, idText) && db->IsOpen()) return db;
        return closedUnited(kind, idText);
    }
    if (!blockId(id)) return nullptr;
    // A missing block file holds no points to draw and is never made here; it is passed over before the
    // switch would say so for every line it holds.
    if (!blockFileExists(m_app, kind, id)) return missing(kind, idText);
    // A refused file (another main database's among them) is said by the switch, once for a run of ids in
    // its block.
    long long& refused = twoD ? m_refused2D : m_refused3D;
    const long long file = fileOf(m_app, kind, id);
    if (file == refused ||
        (twoD ? m_app.SwitchSps2DDatabase(idText) : m_app.SwitchSps3DDatabase(idText)) == 0) {
        refused = file;
        m_saidWhy = true;
        return nullptr;
    }
    refused = 0;
    return db && db->IsOpen() ? db : nullptr;
}

CSqliteDB* AppSpsConnections::closedUnited(db::SpsKind kind, const QString& id) {
    const bool twoD = kind == db::SpsKind::TwoD;
    const QString path =
        QDir(m_app.m_dbDirectory).filePath(QLatin1String(twoD ? db::kUnitedSps2DName : db::kUnitedSps3DName));
    // A file on the server is as the server has it; one not there is missing, or was never made.
    if (m_app.m_networkMode || !QFileInfo::exists(path)) return missing(kind, id);
    // The file stayed closed at the start (another main database's, or not readable then). It is tried
    // once a load, since what kept it closed may be gone; otherwise its points are named as not read,
    // so that its lines are not taken for lines without SPS data.
    bool& refused = twoD ? m_unitedRefused2D : m_unitedRefused3D;
    if (!refused) {
        const QString why = app::UnitedSpsNotRead(m_app, kind);
        CSqliteDB* db = twoD ? m_app.m_sps2DDb.get() : m_app.m_sps3DDb.get();
        if (why.isEmpty() && db && db->IsOpen()) return db;
        refused = true;
        platform::ui().messageBox(
            QStringLiteral("%1 was not read: the map shows its %2 without their SPS points.\n%3")
                .arg(QDir::toNativeSeparators(path),
                     twoD ? QStringLiteral("lines") : QStringLiteral("swathes"), why));
    }
    m_saidWhy = true;
    return nullptr;
}

CSqliteDB* AppSpsConnections::missing(db::SpsKind kind, const QString& id) {
    // An owner that never had SPS imported has no file, and nothing is missing; a file that held rows
    // the main database counts is named, once a load, so that its lines are not taken for empty ones.
    const QString file = m_app.MissingSpsFile(kind, id);
    if (file.isEmpty()) return nullptr;
    m_saidWhy = true;
    if (m_saidMissing.insert(file).second) platform::ui().messageBox(app::SpsFileMissing(file));
    return nullptr;
}

} // namespace mapview
