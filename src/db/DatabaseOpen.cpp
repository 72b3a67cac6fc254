#include "db/DatabaseOpen.h"

#include "db/DatabaseFile.h"
#include "db/EncodingRewrite.h"

#include "db/Schema.h"
#include "db/Statement.h"
#include "db/TextEncoding.h"

#include <QFile>
#include <QFileInfo>

namespace db {

namespace {

using platform::Status;

// "%s\n%s": the statement, then the engine's message.
Status execute(CSqliteDB& connection, const QString& sql, const QString& prefix = QString()) {
    if (connection.Execute(sql) == SQLITE_OK) return Status();
    return Status::failure(QStringLiteral("%1%2\n%3").arg(prefix, sql, connection.m_errorText));
}

void closeIfOpen(CSqliteDB& connection) {
    if (connection.m_state != 0) connection.Close();
}

} // namespace

QString MaskedKey(const QString& key) {
    return key.isEmpty() ? QString() : QStringLiteral("********");
}

bool HoldsMainTable(const CSqliteDBRecordSet& listing) {
    const int nameColumn = int(listing.columnNames().indexOf(QStringLiteral("name")));
    if (nameColumn < 0) return false;
    for (int r = 0; r < listing.GetRowCount(); ++r) {
        if (schema::findMainTable(listing.cell(r, nameColumn))) return true;
    }
    return false;
}

Status CreateMainDatabase(CSqliteDB& connection, const QString& path, const QString& key) {
    closeIfOpen(connection);
    if (QFileInfo::exists(path)) return Status::failure(QStringLiteral("%1 already exists.").arg(path));
    // Made before the engine opens it, read-write for all less the person's umask: the engine's own default
    // would shut out a group that shares the folder.
    if (const Status made = MakeDatabaseFile(path); !made) return made;
    if (connection.Open(path, key, CSqliteDB::kOpenReadWriteCreate) != 0) {
        const QString engine = connection.m_errorText;
        closeIfOpen(connection);
        QFile::remove(path);
        return Status::failure(
            QStringLiteral("%1 (key:%2)\nconnect error\n%3").arg(path, MaskedKey(key), engine));
    }
    QString message;
    const int checked = schema::CheckSchema(connection, schema::MainSchema(), message);
    connection.Close();
    if (checked != 1) {
        // Only the file just made goes: nothing of the person's is removed.
        QFile::remove(path);
        return Status::failure(message);
    }
    return Status();
}

Status OpenMainDatabase(CSqliteDB& connection, CSqliteDBRecordSet& listing, const QString& path,
                        const QString& key, const QString& tempDirectory,
                        const std::function<bool(const QString& path)>& addToForeign) {
    closeIfOpen(connection);
    // A part file that a stopped conversion or key change left beside the file is no one's: it goes.
    for (const QString& part : EncodingPartFiles(path))
        RemoveDatabaseFile(part);
    const auto open = [&] {
        return connection.Open(path, key, kMainOpenFlags) == 0
                   ? Status()
                   : Status::failure(QStringLiteral("%1 (key:%2)\nconnect error\n%3")
                                         .arg(path, MaskedKey(key), connection.m_errorText));
    };
    // The first read rolls back a journal a stopped writer left. SQLCipher reads a keyed file's salt when
    // it is given the key, before that: the connection that rolled back a change of key reads nothing
    // more, and the file is opened once more.
    const bool journal = HotJournalBeside(path);
    if (Status opened = open(); !opened) return opened;
    if (journal && !execute(connection, QStringLiteral("SELECT count(*) FROM sqlite_master")) &&
        !HotJournalBeside(path)) {
        closeIfOpen(connection);
        if (Status opened = open(); !opened) return opened;
    }
    return PrepareMainDatabase(connection, listing, tempDirectory, path, addToForeign);
}

Status PrepareMainDatabase(CSqliteDB& connection, CSqliteDBRecordSet& listing, const QString& tempDirectory,
                           const QString& path,
                           const std::function<bool(const QString& path)>& addToForeign) {
    // A file read here and later refusing its reads had its key changed, set or taken off by another
    // program.
    connection.m_mainDatabase = true;
    // The first statement on the file: a wrong key or a file that is no database fails here. It names the
    // program's own TEMP table: a table of that name in the file is the person's and stays.
    if (Status probe = execute(connection, QStringLiteral("DROP TABLE IF EXISTS temp.receiverlist")); !probe)
        return probe;

    // A file without any table is never a main database.
    listing.Query(QString::fromLatin1(schema::kMasterListing), connection);
    if (listing.isEmpty() || listing.GetRowCount() == 0) return Status::failure(QString());
    // Tables, but none of this program's: the file belongs to another program, and tables are added to
    // it only when the person agrees.
    if (!HoldsMainTable(listing) && !(addToForeign && addToForeign(path))) return Status::failure(QString());

    if (Status s = execute(connection, QStringLiteral("PRAGMA temp_store = FILE")); !s) return s;
    if (Status s = execute(
            connection, QStringLiteral("PRAGMA temp_store_directory = %1").arg(quoteLiteral(tempDirectory)));
        !s)
        return s;

    QString message;
    if (schema::CheckSchema(connection, schema::MainSchema(), message) != 1) return Status::failure(message);

    for (const char* statement : schema::MainExtraStatements())
        if (Status s = execute(connection, QString::fromLatin1(statement)); !s) return s;
    // The indexes are made where the file can be had at once: a start never waits for another program's
    // lock for them, and a later start makes what is missing.
    const bool local = connection.CanPrepare() && connection.Api() && connection.m_db;
    const int wait = connection.LockWait();
    if (local) connection.SetLockWait(0);
    schema::CreateMainIndexes(connection);
    if (local) connection.SetLockWait(wait);
    // The identity its SPS files are recorded with; a file this connection cannot write keeps none.
    return Status();
}

Status OpenSpsDatabase(CSqliteDB& connection, CSqliteDBRecordSet& listing, const QString& path, SpsKind kind,
                       bool createIndexes, const QString& encoding, SpsOpening opening) {
    closeIfOpen(connection);
    const int flags =
        opening == SpsOpening::Create ? CSqliteDB::kOpenReadWriteCreate : int(db::SQLITE_OPEN_READWRITE);
    if (connection.Open(path, QString(), flags) != 0)
        return Status::failure(QStringLiteral("%1\nconnect error\n%2").arg(path, connection.m_errorText));
    return PrepareSpsDatabase(connection, listing, kind, createIndexes, encoding);
}

Status PrepareSpsDatabase(CSqliteDB& connection, CSqliteDBRecordSet& listing, SpsKind kind,
                          bool createIndexes, const QString& encoding) {
    // Every failure names the SPS file first: an engine text such as "file is encrypted or is not a
    // database" says nothing of which file it means.
    const auto named = [&connection](const Status& status) {
        return status.message().isEmpty()
                   ? status
                   : Status::failure(QStringLiteral("%1\n%2").arg(connection.m_fileName, status.message()));
    };
    // A new file takes the main database's encoding, so that the two can be attached; the engine ignores
    // the setting on a file that has tables already.
    if (!encoding.isEmpty())
        if (Status s =
                execute(connection, QStringLiteral("PRAGMA encoding = %1").arg(quoteLiteral(encoding)));
            !s)
            return named(s);
    const QString listSql = kind == SpsKind::TwoD && createIndexes
                                ? QStringLiteral("SELECT rowid,* FROM sqlite_master WHERE type == 'table'")
                                : QStringLiteral("SELECT rowid,* FROM sqlite_master WHERE type=='table'");
    if (listing.Query(listSql, connection) != CSqliteDBRecordSet::SRS_OK)
        return named(Status::failure(listing.m_errorText));
    // A file another tool left in WAL mode goes back to a rollback journal while this connection is the only
    // one on it: the main and the SPS file commit together only on rollback journals. The networked
    // connection keeps the server's settings.
    if (connection.CanPrepare())
        if (Status s = UseRollbackJournal(connection); !s) return named(s);

    QString message;
    if (schema::CheckSchema(connection, schema::SpsSchema(), message) != 1)
        return named(Status::failure(message));

    if (createIndexes) {
        const bool twoD = kind == SpsKind::TwoD;
        const QString prefix = twoD ? QStringLiteral("sps2D: ") : QString();
        for (const char* statement : twoD ? schema::Sps2DIndexStatements() : schema::Sps3DIndexStatements())
            if (Status s = execute(connection, QString::fromLatin1(statement), prefix); !s) return named(s);
    }
    return Status();
}

} // namespace db
