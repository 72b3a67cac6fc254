#include "db/DatabaseFile.h"

#include "db/Statement.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryFile>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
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

namespace {

std::atomic<int> g_lockWaitMs{kLockWaitMs};
LockWaitWindow g_lockWaitWindow;

QString userName(uid_t uid) {
    const passwd* user = ::getpwuid(uid);
    return user ? QString::fromLocal8Bit(user->pw_name) : QString::number(uid);
}

QString groupName(gid_t gid) {
    const group* g = ::getgrgid(gid);
    return g ? QString::fromLocal8Bit(g->gr_name) : QString::number(gid);
}

// "mode 0640, owner ann, group team" of the file at name; empty when it cannot be read.
QString modeOwnerGroup(const QByteArray& name) {
    struct stat st {};
    if (::stat(name.constData(), &st) != 0) return QString();
    return QStringLiteral("mode %1, owner %2, group %3")
        .arg(QString::number(st.st_mode & 07777, 8).rightJustified(4, QLatin1Char('0')), userName(st.st_uid),
             groupName(st.st_gid));
}

// Whether the refusal of access is one of rights (or a read-only file system), not of a missing file.
bool refused(const QByteArray& name) {
    return ::access(name.constData(), W_OK) != 0 && (errno == EACCES || errno == EROFS || errno == EPERM);
}

} // namespace

int LockWaitMs() {
    return g_lockWaitMs.load();
}

int SetLockWaitMs(int waitMs) {
    return g_lockWaitMs.exchange(waitMs < 0 ? 0 : waitMs);
}

LockWaitWindow SetLockWaitWindow(LockWaitWindow window) {
    std::swap(g_lockWaitWindow, window);
    return window;
}

std::unique_ptr<platform::Progress> CreateLockWaitWindow() {
    return g_lockWaitWindow ? g_lockWaitWindow() : nullptr;
}

QStringList FilesLockedElsewhere(const QStringList& files, bool* writing) {
    if (writing) *writing = false;
    // The system's list of locks: "1: POSIX  ADVISORY  WRITE 4242 08:02:131099 1073741824 1073741825", the
    // device's major and minor number in hexadecimal; a line with "->" is a lock still waited for.
    QFile list(QStringLiteral("/proc/locks"));
    if (files.isEmpty() || !list.open(QIODevice::ReadOnly)) return {};
    struct Held {
        bool read = false;
        bool write = false;
    };
    std::vector<std::pair<QByteArray, Held>> keys;
    for (const QString& file : files) {
        struct stat st {};
        QByteArray key;
        if (!file.isEmpty() && ::stat(QFile::encodeName(file).constData(), &st) == 0)
            key = QByteArray::number(qulonglong(major(st.st_dev)), 16).rightJustified(2, '0') + ':' +
                  QByteArray::number(qulonglong(minor(st.st_dev)), 16).rightJustified(2, '0') + ':' +
                  QByteArray::number(qulonglong(st.st_ino));
        keys.emplace_back(key, Held{});
    }
    const QByteArray self = QByteArray::number(qlonglong(::getpid()));
    for (const QByteArray& line : list.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 6 || fields.contains("->")) continue;
        // id, class, advisory, kind, pid, device:inode, ...
        if (fields[4] == self) continue;
        for (auto& [key, held] : keys) {
            if (key.isEmpty() || fields[5] != key) continue;
            if (fields[3] == "WRITE")
                held.write = true;
            else
                held.read = true;
        }
    }
    QStringList written, read;
    for (qsizetype i = 0; i < files.size(); ++i) {
        if (keys[std::size_t(i)].second.write && !written.contains(files[i])) written.append(files[i]);
        if (keys[std::size_t(i)].second.read && !read.contains(files[i])) read.append(files[i]);
    }
    if (writing) *writing = !written.isEmpty();
    return written.isEmpty() ? read : written;
}

QString LockRefusalText(const QStringList& files, int waitMs, bool cancelled) {
    bool writing = true;
    QStringList held = FilesLockedElsewhere(files, &writing);
    // Not listed here (another machine's lock on a share, or this process's own connection): the
    // connection's files, held in a way the system does not tell.
    const QString named = (held.isEmpty() ? files : held).join(QStringLiteral(" or "));
    const QString doing = held.isEmpty() ? QStringLiteral("holding")
                          : writing      ? QStringLiteral("writing to")
                                         : QStringLiteral("reading");
    if (cancelled)
        return QStringLiteral("Another program is %1 %2: the wait for it was cancelled.").arg(doing, named);
    if (waitMs <= 0) return QStringLiteral("Another program is %1 %2.").arg(doing, named);
    return QStringLiteral("Another program is %1 %2 and did not %3 within %4 s.")
        .arg(doing, named, held.isEmpty() ? QStringLiteral("let it go") : QStringLiteral("finish"),
             QString::number(double(waitMs) / 1000.0, 'g', 3));
}

bool TakeModeAndGroup(const QString& database, int fd) {
    struct stat st {};
    if (fd < 0 || ::stat(QFile::encodeName(QFileInfo(database).canonicalFilePath()).constData(), &st) != 0)
        return false;
    // A group this user is not in cannot be given; the mode still is.
    if (::fchown(fd, ::geteuid() == 0 ? st.st_uid : uid_t(-1), st.st_gid) != 0) errno = 0;
    return ::fchmod(fd, st.st_mode & 0777) == 0;
}

platform::Status MakeDatabaseFile(const QString& path, const QString& like) {
    const QByteArray name = QFile::encodeName(path);
    // 0666 less the umask, as other programs make files; the main database's bits replace it where known.
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return platform::Status::failure(QStringLiteral("%1\nThe file cannot be made: %2")
                                             .arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    const bool given = like.isEmpty() || !QFileInfo::exists(like) || TakeModeAndGroup(like, fd);
    const int error = errno;
    ::close(fd);
    if (!given) {
        QFile::remove(path);
        return platform::Status::failure(
            QStringLiteral("%1\nThe file cannot be given the mode and group of %2: %3")
                .arg(path, like, QString::fromLocal8Bit(std::strerror(error))));
    }
    return {};
}

QString NotWritableText(const QString& path) {
    if (path.isEmpty() || path == QLatin1String(":memory:")) return QString();
    const QByteArray name = QFile::encodeName(path);
    const QString user = userName(::geteuid());
    if (refused(name))
        return QStringLiteral(
                   "%1 is read-only: nothing is written.\nThe user %2 needs write permission for it "
                   "(%3).")
            .arg(path, user, modeOwnerGroup(name));
    // The engine makes the journal of a write beside the file.
    const QString folder = QFileInfo(path).absolutePath();
    const QByteArray folderName = QFile::encodeName(folder);
    if (QFileInfo::exists(path) && refused(folderName))
        return QStringLiteral(
                   "%1 is read-only: nothing is written.\nThe user %2 needs write permission for its "
                   "folder %3, where the journal of a write is made (%4).")
            .arg(path, user, folder, modeOwnerGroup(folderName));
    return QString();
}

void RemoveDatabaseFile(const QString& path) {
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
}

namespace {

// The first cell of each row of a query, or the failure's text; code gets the engine's result code.
platform::Result<QStringList> firstCells(CSqliteDB& db, const QString& sql, int* code = nullptr) {
    Statement query(db, sql);
    QStringList cells;
    // A statement that reads the schema is refused at its preparation when the file is locked.
    int rc = query.ok() ? query.step()
                        : (db.Api() && db.Api()->errcode ? db.Api()->errcode(db.m_db) : SQLITE_ERROR);
    for (; rc == SQLITE_ROW; rc = query.step())
        cells.append(query.columnText(0));
    if (code) *code = rc;
    if (rc != SQLITE_DONE) return platform::Result<QStringList>::failure(query.errorText());
    return cells;
}

} // namespace

platform::Status CopyDatabaseFile(const QString& library, const QString& source, const QString& key,
                                  const QString& target, int waitMs) {
    const auto refused = [&](const QString& why) {
        return platform::Status::failure(
            QStringLiteral("%1 cannot be copied into %2: %3").arg(source, target, why));
    };
    CSqliteDB from(library);
    // Read and write: a journal another program left when it stopped is rolled back before the read.
    if (from.Open(source, key, SQLITE_OPEN_READWRITE) != 0) return refused(from.m_errorText);
    const SqliteApi& api = *from.Api();
    if (!api.backup_init || !api.backup_step || !api.backup_finish)
        return refused(QStringLiteral("%1 has no backup interface").arg(library));
    from.SetLockWait(waitMs);
    // The read transaction holds the file as its last commit left it until the copy is made: no write can
    // reach the file meanwhile, and a write under way when it began kept the read waiting.
    if (from.Execute(Transaction::beginSql(Transaction::Begin::Read)) != SQLITE_OK) return refused(from.m_errorText);
    int code = SQLITE_OK;
    const platform::Result<QStringList> schema =
        firstCells(from, QStringLiteral("SELECT count(*) FROM sqlite_master"), &code);
    if (!schema) {
        from.Execute(QStringLiteral("ROLLBACK"));
        if ((code & 0xFF) == SQLITE_BUSY)
            return platform::Status::failure(
                QStringLiteral("Another program is writing to %1 and did not finish within %2 s: no copy of "
                               "it is made now, since the copy would hold half of that write. Try again when "
                               "the other program has finished.\n%3")
                    .arg(source)
                    .arg(double(waitMs) / 1000.0)
                    .arg(schema.message()));
        return refused(schema.message());
    }

    QTemporaryFile made(QFileInfo(target).absoluteDir().filePath(QFileInfo(target).fileName() +
                                                                 QStringLiteral(".XXXXXX.part")));
    made.setAutoRemove(false);
    if (!made.open()) return refused(made.errorString());
    const QString part = made.fileName();
    made.close();
    platform::Status status;
    {
        CSqliteDB to(library);
        if (to.Open(part, key) != 0) {
            status = refused(to.m_errorText);
        } else {
            sqlite3_backup* backup = api.backup_init(to.m_db, "main", from.m_db, "main");
            int rc = SQLITE_ERROR;
            if (backup) {
                // Every page in one step, inside the read transaction.
                rc = api.backup_step(backup, -1);
                const int finished = api.backup_finish(backup);
                if (rc == SQLITE_DONE) rc = finished;
            }
            if (rc != SQLITE_OK && rc != SQLITE_DONE) {
                status = refused(to.EngineMessage());
            } else {
                const platform::Result<QStringList> check =
                    firstCells(to, QStringLiteral("PRAGMA quick_check"));
                if (!check)
                    status = refused(check.message());
                else if (check.value() != QStringList{QStringLiteral("ok")})
                    status = refused(QStringLiteral("the copy does not pass the engine's check:\n%1")
                                         .arg(check.value().join(QLatin1Char('\n'))));
            }
        }
        to.Close();
    }
    from.Execute(QStringLiteral("COMMIT"));
    from.Close();
    if (status) {
        // The copy is the team's as the source is: its mode and, where this user may give it, its group.
        QFile copy(part);
        if (copy.open(QIODevice::ReadWrite)) {
            TakeModeAndGroup(source, copy.handle());
            copy.close();
        }
        // A journal of a file that stood at target would be rolled back into the copy.
        for (const char* suffix : {"-journal", "-wal", "-shm"})
            QFile::remove(target + QLatin1String(suffix));
        if (std::rename(QFile::encodeName(part).constData(), QFile::encodeName(target).constData()) != 0)
            status = refused(QString::fromLocal8Bit(std::strerror(errno)));
    }
    if (!status) RemoveDatabaseFile(part);
    return status;
}

} // namespace db
