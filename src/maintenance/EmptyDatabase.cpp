#include "maintenance/EmptyDatabase.h"

#include "app/zelmorApp.h"
#include "db/SpsBlockWalker.h"
#include "db/SqliteDB.h"
#include "db/Statement.h"
#include "maintenance/SpsMove.h"

namespace maintenance {

EmptyDatabase::EmptyDatabase(CzelmorApp& app, CheckHost& host) : m_app(app), m_host(host) {}

const QStringList& EmptyDatabase::DroppedTables() {
    static const QStringList tables = {
        QStringLiteral("ppLink"),        QStringLiteral("projects"),       QStringLiteral("lines"),
        QStringLiteral("cdpcoords"),     QStringLiteral("grids3d"),        QStringLiteral("poligons3d"),
        QStringLiteral("alines"),        QStringLiteral("wells"),          QStringLiteral("upholes"),
        QStringLiteral("uphole_layers"), QStringLiteral("link3Dpps"),      QStringLiteral("ppLinkVSP"),
        QStringLiteral("rlLink2D"),      QStringLiteral("aprojects3D"),    QStringLiteral("swathes"),
        QStringLiteral("avsp"),          QStringLiteral("contoures2D"),    QStringLiteral("contoures3D"),
        QStringLiteral("permits"),       QStringLiteral("permits_coords"), QStringLiteral("vspcoords")};
    return tables;
}

const QStringList& EmptyDatabase::SpsTables() {
    static const QStringList tables = {QStringLiteral("headers"), QStringLiteral("receivers"),
                                       QStringLiteral("sources"), QStringLiteral("relations")};
    return tables;
}

bool EmptyDatabase::emptySpsFiles() {
    for (const db::SpsKind kind : {db::SpsKind::TwoD, db::SpsKind::ThreeD}) {
        for (const db::SpsFileVisit& file :
             db::SpsBlockWalker::files(m_app.m_dbDirectory, kind, m_app.m_separated != 0)) {
            const bool opened = kind == db::SpsKind::TwoD ? m_app.OpenSps2DDatabase(file.path)
                                                          : m_app.OpenSps3DDatabase(file.path);
            if (!opened) return false;
            CSqliteDB& db = kind == db::SpsKind::TwoD ? *m_app.m_sps2DDb : *m_app.m_sps3DDb;
            Transaction transaction(db);
            if (!transaction.ok()) {
                m_host.showError(QStringLiteral("BEGIN\n%1").arg(db.m_errorText));
                return false;
            }
            QString message;
            for (const QString& table : SpsTables())
                if (!SpsMove::run(db, QStringLiteral("DELETE FROM %1").arg(table), {}, message)) {
                    m_host.showError(message);
                    return false;
                }
            if (transaction.commit() != 0) {
                m_host.showError(QStringLiteral("COMMIT\n%1").arg(db.m_errorText));
                return false;
            }
        }
    }
    return true;
}

bool EmptyDatabase::Run(bool spsToo) {
    if (spsToo && !emptySpsFiles()) return false;
    CSqliteDB& db = *m_app.m_mainDb;
    Transaction transaction(db);
    if (!transaction.ok()) {
        m_host.showError(QStringLiteral("BEGIN\n%1").arg(db.m_errorText));
        return false;
    }
    QString message;
    for (const QString& table : DroppedTables())
        if (!SpsMove::run(db, QStringLiteral("DROP TABLE IF EXISTS %1").arg(table), {}, message)) {
            m_host.showError(message);
            return false;
        }
    if (transaction.commit() != 0) {
        m_host.showError(
            QStringLiteral("COMMIT\n%1")
                .arg(transaction.errorText().isEmpty() ? db.m_errorText : transaction.errorText()));
        return false;
    }
    return true;
}

} // namespace maintenance
