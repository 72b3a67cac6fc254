#include "db/TextEncoding.h"

#include "db/Factory.h"
#include "db/SqliteDB.h"
#include "db/SqliteDBRecordSet.h"
#include "db/Statement.h"

#include <QFile>
#include <QFileInfo>

#include <memory>

namespace db {

QString FileTextEncoding(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return QString();
    const QByteArray header = file.read(100);
    if (header.size() < 100 || !header.startsWith(QByteArrayLiteral("SQLite format 3\0"))) return QString();
    switch (quint8(header[56]) << 24 | quint8(header[57]) << 16 | quint8(header[58]) << 8 |
            quint8(header[59])) {
    case 1:
        return QStringLiteral("UTF-8");
    case 2:
        return QStringLiteral("UTF-16le");
    case 3:
        return QStringLiteral("UTF-16be");
    default:
        return QString();
    }
}

QString DatabaseTextEncoding(const QString& library, const QString& path) {
    const QString header = FileTextEncoding(path);
    if (!header.isEmpty() || !QFileInfo::exists(path) || !QFileInfo::exists(path + QStringLiteral("-wal")))
        return header;
    CSqliteDB connection(library);
    if (connection.Open(path, QString(), SQLITE_OPEN_READWRITE) != 0) return QString();
    // A database without a page has no encoding yet; the engine would answer with its default.
    Statement pages(connection, QStringLiteral("PRAGMA page_count"));
    if (!pages.ok() || pages.step() != SQLITE_ROW || pages.columnInt64(0) <= 0) return QString();
    pages.reset();
    return ConnectionTextEncoding(connection);
}

QString ConnectionTextEncoding(CSqliteDB& db, const QString& schema) {
    // A record set of the connection's kind, so that a networked connection asks its server.
    const std::unique_ptr<CSqliteDBRecordSet> set =
        db.CanPrepare() ? std::make_unique<CSqliteDBRecordSet>() : CreateRecordSet();
    if (set->Query(QStringLiteral("PRAGMA %1.encoding").arg(quoteIdentifier(schema)), db) !=
            CSqliteDBRecordSet::SRS_OK ||
        set->GetRowCount() < 1)
        return QString();
    return set->cell(0, 0).toString();
}

} // namespace db
