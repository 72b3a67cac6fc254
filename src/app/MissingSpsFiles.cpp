#include "app/MissingSpsFiles.h"

#include "app/zelmorApp.h"

namespace app {

QString SpsFileMissing(const QString& file) {
    return QStringLiteral("SPS file missing (%1)").arg(file);
}

QString MissingSpsFileEntry(const QString& name, const QString& file) {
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
    CSqliteDB* db = twoD ? app.m_sps2DDb.get() : app.m_sps3DDb.get();
    if (!db || !db->IsOpen()) return R::failure(named(QStringLiteral("Database not connected")));
    return db;
}

platform::Result<QString> SpsFileToDeleteFrom(CzelmorApp& app, db::SpsKind kind, const QString& id,
                                              const QString& name, bool neverMade) {
    if (neverMade) return QString();
    const platform::Result<CSqliteDB*> sps = OwnerSps(app, kind, id, name);
    if (!sps) return platform::Result<QString>::failure(NothingDeleted(sps.message()));
    return (*sps)->m_fileName;
}

} // namespace app
