/*
 * Turns the state of SPS files into texts and results that commands can show or act on. The small
 * text functions nest: an entry contains the missing-file text, and a refusal is built from an
 * entry. OwnerSps makes an owner's file current, and SpsFileToDeleteFrom builds on it for deletes.
 * The last two functions answer for a whole kind, from the main database or by trying the united
 * file.
 */
#include "app/MissingSpsFiles.h"

#include "app/zelmorApp.h"
#include "db/Statement.h"

#include <QDir>
#include <QFileInfo>

namespace app {

QString SpsFileMissing(const QString& file) {
    return QStringLiteral("SPS file missing (%1)").arg(file);
}

QString MissingSpsFileEntry(const QString& name, const QString& file) {
    // Both values go into one arg call, so a "%2" inside a name is not taken for a placeholder.
    // Name "L1" and file "a.db" give "L1: SPS file missing (a.db)".
    return QStringLiteral("%1: %2").arg(name, SpsFileMissing(file));
}

QString LeftAsTheyWere(const QStringList& entries) {
    if (entries.isEmpty()) return QString();
    return QStringLiteral("Not updated, left as they were:\n") + entries.join(QLatin1Char('\n'));
}

QString NothingDeleted(const QString& entry) {
    return entry + QStringLiteral("\nNothing is deleted.");
}

platform::Result<CSqliteDB*> OwnerSps(CzelmorApp& app, db::SpsKind kind, const QString& id,
                                      const QString& name) {
    using R = platform::Result<CSqliteDB*>;
    const auto named = [&name](const QString& message) {
        return name.isEmpty() ? message : QStringLiteral("%1: %2").arg(name, message);
    };
    const bool twoD = kind == db::SpsKind::TwoD;
    const platform::Status switched = app.TakeUpSps(kind, id);
    if (!switched) return R::failure(named(switched.message()));
    // The pointer is read after TakeUpSps, so it is the connection that call left in place. It
    // stays owned by app.
    CSqliteDB* db = twoD ? app.m_sps2DDb.get() : app.m_sps3DDb.get();
    if (!db || !db->IsOpen()) return R::failure(named(QStringLiteral("Database not connected")));
    return db;
}

platform::Result<QString> SpsFileToDeleteFrom(CzelmorApp& app, db::SpsKind kind, const QString& id,
                                              const QString& name, bool neverMade) {
    // An empty name is a success here, so a caller must test the result for failure before it
    // looks at the string.
    if (neverMade) return QString();
    const platform::Result<CSqliteDB*> sps = OwnerSps(app, kind, id, name);
    if (!sps) return platform::Result<QString>::failure(NothingDeleted(sps.message()));
    return (*sps)->m_fileName;
}

bool SpsDataRecorded(CzelmorApp& app, db::SpsKind kind) {
    // Every import stores the counts of what it loaded, and an envelope is built from loaded receivers.
    const QString sql =
        kind == db::SpsKind::TwoD
            ? QStringLiteral(
                  "SELECT EXISTS (SELECT 1 FROM alines WHERE numberofrecords > 0 OR numberofgfps > 0 "
                  "OR numberofsources > 0)")
            : QStringLiteral(
                  "SELECT EXISTS (SELECT 1 FROM swathes WHERE numberofffids > 0 OR numberofreceivers "
                  "> 0 OR numberofsources > 0 OR numberofrl > 0) OR EXISTS (SELECT 1 FROM contoures3D)");
    if (!app.m_mainDb) return true;
    Statement counted(*app.m_mainDb, sql);
    // EXISTS yields one row with 0 or 1, so no row means the query failed. Answering true then
    // keeps a failed look-up from passing for a database without SPS data.
    if (!counted.ok() || counted.step() != db::SQLITE_ROW) return true;
    return counted.columnInt64(0) != 0;
}

QString UnitedSpsNotRead(CzelmorApp& app, db::SpsKind kind) {
    if (app.m_separated != 0) return QString();
    const bool twoD = kind == db::SpsKind::TwoD;
    const CSqliteDB* db = twoD ? app.m_sps2DDb.get() : app.m_sps3DDb.get();
    const QString name = QLatin1String(twoD ? db::kUnitedSps2DName : db::kUnitedSps3DName);
    // An open one is taken up: read as the file now at its path is.
    if (!(db && db->IsOpen()) && !app.m_networkMode &&
        !QFileInfo::exists(QDir(app.m_dbDirectory).filePath(name)))
        return QString();
    const platform::Status opened =
        twoD ? app.TrySwitchSps2DDatabase(QString()) : app.TrySwitchSps3DDatabase(QString());
    return opened ? QString() : opened.message();
}

} // namespace app
