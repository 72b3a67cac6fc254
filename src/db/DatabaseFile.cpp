#include "db/DatabaseFile.h"

#include "db/Statement.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

namespace db {

QString JournalMode(CSqliteDB& db, const QString& schema) {
    Statement statement(db, QStringLiteral("PRAGMA %1.journal_mode").arg(quoteIdentifier(schema)));
    if (!statement.ok() || statement.step() != SQLITE_ROW) return QString();
    return statement.columnText(0).toLower();
}

bool IsRollbackJournal(const QString& mode) {
    return mode == QLatin1String("delete") || mode == QLatin1String("truncate") ||
           mode == QLatin1String("persist");
}

platform::Status UseRollbackJournal(CSqliteDB& db, const QString& schema, int waitMs) {
    QString mode;
    {
        Statement query(db, QStringLiteral("PRAGMA %1.journal_mode").arg(quoteIdentifier(schema)));
        if (!query.ok() || query.step() != SQLITE_ROW)
            return platform::Status::failure(
                QStringLiteral("PRAGMA %1.journal_mode\n%2").arg(schema, query.errorText()));
        mode = query.columnText(0).toLower();
    }
    if (IsRollbackJournal(mode)) return {};
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        QString engine;
        {
            Statement set(db, QStringLiteral("PRAGMA %1.journal_mode = DELETE").arg(quoteIdentifier(schema)));
            // The engine answers with the mode it kept, or with an error, when it cannot leave the one
            // the file is in.
            const int rc = set.ok() ? set.step() : SQLITE_ERROR;
            if (rc == SQLITE_ROW && IsRollbackJournal(set.columnText(0).toLower())) return {};
            engine = rc == SQLITE_ROW ? db.EngineMessage() : set.errorText();
        }
        if (waited.elapsed() >= waitMs) {
            return platform::Status::failure(
                QStringLiteral("PRAGMA %1.journal_mode = DELETE\nThe file is in %2 mode and another program "
                               "holds it open; close it there and try again.\n%3")
                    .arg(schema, mode.toUpper(), engine));
        }
        QThread::msleep(20);
    }
}

void RemoveDatabaseFile(const QString& path) {
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
}

bool TakeModeAndGroup(const QString& database, int fd) {
    struct stat st {};
    if (fd < 0 || ::stat(QFile::encodeName(QFileInfo(database).canonicalFilePath()).constData(), &st) != 0)
        return false;
    // A group this user is not in cannot be given; the mode still is.
    if (::fchown(fd, ::geteuid() == 0 ? st.st_uid : uid_t(-1), st.st_gid) != 0) errno = 0;
    return ::fchmod(fd, st.st_mode & 0777) == 0;
}

} // namespace db
