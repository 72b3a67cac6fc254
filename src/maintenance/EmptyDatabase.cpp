#include "maintenance/EmptyDatabase.h"

#include "app/zelmorApp.h"
#include "db/DatabaseFile.h"
#include "db/SpsBlockWalker.h"
#include "db/SpsOwner.h"
#include "db/SqliteDB.h"
#include "db/Statement.h"
#include "maintenance/SpsMove.h"

#include <QScopeGuard>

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

const QStringList& EmptyDatabase::OwnershipTables() {
    static const QStringList tables = {QString::fromLatin1(db::spsOwner::kIdentityTable),
                                       QString::fromLatin1(db::spsOwner::kMainTable)};
    return tables;
}

const QStringList& EmptyDatabase::SpsTables() {
    static const QStringList tables = {QStringLiteral("headers"), QStringLiteral("receivers"),
                                       QStringLiteral("sources"), QStringLiteral("relations")};
    return tables;
}

bool EmptyDatabase::spsFiles(QStringList& paths) {
    for (const db::SpsKind kind : {db::SpsKind::TwoD, db::SpsKind::ThreeD}) {
        for (const db::SpsFileVisit& file :
             db::SpsBlockWalker::files(m_app.m_dbDirectory, kind, m_app.m_separated != 0)) {
            // The opening lays out the file's tables and gives it the main database's text encoding.
            const bool opened = kind == db::SpsKind::TwoD ? m_app.OpenSps2DDatabase(file.path)
                                                          : m_app.OpenSps3DDatabase(file.path);
            if (!opened) return false;
            // A copy beside the main database that wrote the files empties none of them.
            if (const platform::Status writable = m_app.MayWriteSps(file.path); !writable) {
                m_host.showError(writable.message());
                return false;
            }
            paths << file.path;
        }
    }
    return true;
}

QString EmptyDatabase::emptyUnit(const QStringList& files, bool dropMain) {
    CSqliteDB& db = *m_app.m_mainDb;
    QStringList schemas;
    // Whatever happens, the files go from the main connection again.
    const auto detach = qScopeGuard([&] {
        const QString kept = db.m_errorText;
        for (const QString& schema : schemas)
            db.Execute(QStringLiteral("DETACH DATABASE %1").arg(schema));
        db.m_errorText = kept;
    });
    QString message;
    for (const QString& file : files) {
        const QString schema = QStringLiteral("sps%1").arg(schemas.size() + 1);
        // SQLCipher would give an attached file the main file's key; SPS files are plain.
        const QString attach = db.m_encryptionSupported ? QStringLiteral("ATTACH DATABASE ? AS %1 KEY ''")
                                                        : QStringLiteral("ATTACH DATABASE ? AS %1");
        if (!SpsMove::run(db, attach.arg(schema), {file}, message))
            return QStringLiteral("%1: %2").arg(file, message);
        schemas << schema;
        // The files commit together only on rollback journals; a networked connection keeps the server's.
        if (db.CanPrepare())
            for (const QString& name : {QStringLiteral("main"), schema})
                if (const platform::Status journal = db::UseRollbackJournal(db, name); !journal)
                    return QStringLiteral("%1\n%2").arg(name == schema ? file : db.m_fileName,
                                                        journal.message());
    }
    // The write lock at once: another program's hold on any of the files refuses the unit before anything.
    Transaction transaction(db, Transaction::Begin::Immediate);
    if (!transaction.ok()) return QStringLiteral("BEGIN IMMEDIATE\n%1").arg(transaction.errorText());
    for (const QString& schema : schemas) {
        for (const QString& table : SpsTables())
            if (!SpsMove::run(db, QStringLiteral("DELETE FROM %1.%2").arg(schema, table), {}, message))
                return message;
        // An emptied file holds no line, so it keeps no line's mark.
        long long marks = 0;
        if (!SpsMove::number(db,
                             QStringLiteral("SELECT count(*) FROM %1.sqlite_master WHERE type = 'table' AND "
                                            "name = ?")
                                 .arg(schema),
                             {QString::fromLatin1(db::spsOwner::kTable)}, marks, message))
            return message;
        if (marks > 0 &&
            !SpsMove::run(
                db, QStringLiteral("DELETE FROM %1.%2").arg(schema, QLatin1String(db::spsOwner::kTable)), {},
                message))
            return message;
    }
    if (dropMain) {
        for (const QString& table : DroppedTables())
            if (!SpsMove::run(db, QStringLiteral("DROP TABLE IF EXISTS main.%1").arg(table), {}, message))
                return message;
        // The emptied database wrote no line that is left: it keeps no identity and no mark, so the lines
        // of the SPS files it keeps stay the database's that wrote them (last year's, kept beside it), and
        // its first write makes it a main database of its own.
        for (const QString& table : OwnershipTables())
            if (!SpsMove::run(db, QStringLiteral("DROP TABLE IF EXISTS main.%1").arg(table), {}, message))
                return message;
    }
    if (transaction.commit() != 0)
        return QStringLiteral("COMMIT\n%1")
            .arg(transaction.errorText().isEmpty() ? db.m_errorText : transaction.errorText());
    return QString();
}

bool EmptyDatabase::Run(bool spsToo) {
    QStringList files;
    if (spsToo && !spsFiles(files)) return false;
    // The first unit holds the main database with as many SPS files as one connection attaches.
    const QStringList first = files.mid(0, kFilesPerUnit);
    if (const QString failure = emptyUnit(first, true); !failure.isEmpty()) {
        m_host.showError(QStringLiteral("%1\nNothing was emptied.").arg(failure));
        return false;
    }
    QStringList emptied = first;
    for (qsizetype next = kFilesPerUnit; next < files.size(); next += kFilesPerUnit) {
        const QStringList unit = files.mid(next, kFilesPerUnit);
        if (const QString failure = emptyUnit(unit, false); !failure.isEmpty()) {
            m_host.showError(
                QStringLiteral("%1\nThe main database and these SPS files were emptied:\n%2\nThese "
                               "SPS files were not emptied:\n%3")
                    .arg(failure, emptied.join(QLatin1Char('\n')), files.mid(next).join(QLatin1Char('\n'))));
            return false;
        }
        emptied << unit;
    }
    return true;
}

} // namespace maintenance
