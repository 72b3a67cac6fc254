#include "maintenance/DatabaseCopies.h"

#include "db/DatabaseFile.h"
#include "db/SqliteDB.h"
#include "db/Statement.h"
#include "db/SqliteApi.h"
#include "platform/Progress.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryFile>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace maintenance {

struct DatabaseCopies::Source {
    QString path;
    QString key;
    QString target;
    std::unique_ptr<CSqliteDB> db;
    bool held = false;
    bool wal = false;
    qint64 size = 0;
    // The source read byte for byte. It stays open until the read transaction ends: closing a descriptor of
    // a file lets go of every lock this process holds on it, the engine's read lock included.
    std::unique_ptr<QFile> reader;
};

namespace {

// The first cell of each row of sql on db, or the failure's text; code gets the engine's result code.
platform::Result<QStringList> cells(CSqliteDB& db, const QString& sql, int* code = nullptr) {
    Statement query(db, sql);
    QStringList out;
    // A statement that reads the schema is refused at its preparation when the file is locked.
    int rc = query.ok() ? query.step()
                        : (db.Api() && db.Api()->errcode ? db.Api()->errcode(db.m_db) : db::SQLITE_ERROR);
    for (; rc == db::SQLITE_ROW; rc = query.step())
        out.append(query.columnText(0));
    if (code) *code = rc;
    if (rc != db::SQLITE_DONE) return platform::Result<QStringList>::failure(query.errorText());
    return out;
}

int steps(qint64 size) {
    return int(std::max<qint64>(1, (size + DatabaseCopies::kPartBytes - 1) / DatabaseCopies::kPartBytes));
}

// The engine asks between its steps whether to go on: a Cancel ends a long check at once.
int cancelledCheck(void* progress) {
    return static_cast<platform::Progress*>(progress)->cancelled() ? 1 : 0;
}

} // namespace

DatabaseCopies::DatabaseCopies(const QString& library) : m_library(library) {}

DatabaseCopies::~DatabaseCopies() {
    release();
}

void DatabaseCopies::add(const QString& source, const QString& key, const QString& target) {
    auto added = std::make_unique<Source>();
    added->path = source;
    added->key = key;
    added->target = target;
    m_sources.push_back(std::move(added));
}

platform::Status DatabaseCopies::hold(int waitMs) {
    QElapsedTimer waited;
    waited.start();
    const auto letGo = [this] {
        for (auto& s : m_sources)
            if (s->held) {
                s->db->Execute(QStringLiteral("ROLLBACK"));
                s->held = false;
            }
    };
    for (;;) {
        QString busy;
        QString busyText;
        for (std::size_t k = 0; k < m_sources.size(); ++k) {
            Source& s = *m_sources[k];
            const auto refused = [&](const QString& why) {
                release();
                return platform::Status::failure(
                    QStringLiteral("%1 cannot be copied into %2: %3").arg(s.path, s.target, why));
            };
            if (!s.db) {
                s.db = std::make_unique<CSqliteDB>(m_library);
                // Read and write: a journal another program left when it stopped is rolled back before the
                // read.
                if (s.db->Open(s.path, s.key, db::SQLITE_OPEN_READWRITE) != 0)
                    return refused(s.db->m_errorText);
                const db::SqliteApi& api = *s.db->Api();
                if (!api.backup_init || !api.backup_step || !api.backup_finish)
                    return refused(QStringLiteral("%1 has no backup interface").arg(m_library));
            }
            // The first file waits as long as it may; while files are held, a file another program writes
            // is waited for only a moment before they are let go, so that its commit can end.
            const qint64 left = std::max<qint64>(0, waitMs - waited.elapsed());
            s.db->Api()->busy_timeout(s.db->m_db, int(k == 0 ? left : std::min<qint64>(left, 50)));
            if (s.db->Execute(QStringLiteral("BEGIN")) != db::SQLITE_OK) return refused(s.db->m_errorText);
            int code = db::SQLITE_OK;
            const platform::Result<QStringList> schema =
                cells(*s.db, QStringLiteral("SELECT count(*) FROM sqlite_master"), &code);
            if (!schema) {
                s.db->Execute(QStringLiteral("ROLLBACK"));
                if ((code & 0xFF) != db::SQLITE_BUSY) return refused(schema.message());
                busy = s.path;
                busyText = schema.message();
                break;
            }
            s.held = true;
            s.wal = db::JournalMode(*s.db) == QLatin1String("wal");
            s.size = QFileInfo(s.path).size();
        }
        if (busy.isEmpty()) return {};
        letGo();
        if (waited.elapsed() >= waitMs) {
            release();
            return platform::Status::failure(
                QStringLiteral("Another program is writing to %1 and did not finish within %2 s: no copy is "
                               "made now, since the copies would not show the files as one state. Try again "
                               "when the other program has finished.\n%3")
                    .arg(busy)
                    .arg(double(waitMs) / 1000.0)
                    .arg(busyText));
        }
        QThread::msleep(10);
    }
}

int DatabaseCopies::steps() const {
    int total = 0;
    for (const auto& s : m_sources)
        total += maintenance::steps(s->size) + 1;
    return total;
}

qint64 DatabaseCopies::bytes() const {
    qint64 total = 0;
    for (const auto& s : m_sources)
        total += s->size;
    return total;
}

DatabaseCopies::Outcome DatabaseCopies::copy(platform::Progress& progress, QString& message) {
    QStringList made;
    const auto undo = [&](Outcome outcome, const QString& part) {
        if (!part.isEmpty()) db::RemoveDatabaseFile(part);
        for (const QString& target : made)
            db::RemoveDatabaseFile(target);
        return outcome;
    };
    for (auto& held : m_sources) {
        Source& s = *held;
        const auto failed = [&](const QString& part, const QString& why) {
            message = QStringLiteral("%1 cannot be copied into %2: %3").arg(s.path, s.target, why);
            return undo(Outcome::Failed, part);
        };
        if (!s.held) return failed(QString(), QStringLiteral("the file is not held"));
        QTemporaryFile partFile(QFileInfo(s.target).absoluteDir().filePath(QFileInfo(s.target).fileName() +
                                                                           QStringLiteral(".XXXXXX.part")));
        partFile.setAutoRemove(false);
        if (!partFile.open()) return failed(QString(), partFile.errorString());
        const QString part = partFile.fileName();
        if (!s.wal) {
            // Held on a rollback journal, the file is its last commit byte for byte: no other program can
            // write it until the read transaction ends.
            if (!s.reader) {
                s.reader = std::make_unique<QFile>(s.path);
                if (!s.reader->open(QIODevice::ReadOnly)) return failed(part, s.reader->errorString());
            }
            if (!s.reader->seek(0)) return failed(part, s.reader->errorString());
            QByteArray buffer;
            qint64 copied = 0;
            while (copied < s.size) {
                buffer = s.reader->read(std::min(kPartBytes, s.size - copied));
                if (buffer.isEmpty()) return failed(part, s.reader->errorString());
                if (partFile.write(buffer) != buffer.size()) return failed(part, partFile.errorString());
                copied += buffer.size();
                if (!progress.step()) return undo(Outcome::Cancelled, part);
            }
            if (s.size == 0 && !progress.step()) return undo(Outcome::Cancelled, part);
            if (!partFile.flush()) return failed(part, partFile.errorString());
            partFile.close();
        } else {
            // In write-ahead-log mode the pages of the held state lie in the file and its log: the engine's
            // backup reads them as the read transaction sees them.
            partFile.close();
            CSqliteDB to(m_library);
            if (to.Open(part, s.key) != 0) return failed(part, to.m_errorText);
            const db::SqliteApi& api = *s.db->Api();
            sqlite3_backup* backup = api.backup_init(to.m_db, "main", s.db->m_db, "main");
            if (!backup) {
                const QString why = to.EngineMessage();
                to.Close();
                return failed(part, why);
            }
            int rc = db::SQLITE_OK;
            bool cancelled = false;
            const int pages = int(std::max<qint64>(1, kPartBytes / 4096));
            while ((rc = api.backup_step(backup, pages)) == db::SQLITE_OK)
                if (!progress.step()) {
                    cancelled = true;
                    break;
                }
            const int finished = api.backup_finish(backup);
            if (rc == db::SQLITE_DONE) rc = finished;
            const QString why = to.EngineMessage();
            to.Close();
            if (cancelled) return undo(Outcome::Cancelled, part);
            if (rc != db::SQLITE_OK && rc != db::SQLITE_DONE) return failed(part, why);
        }
        {
            // The copy must read as a database with the source's key.
            CSqliteDB to(m_library);
            if (to.Open(part, s.key) != 0) {
                const QString why = to.m_errorText;
                to.Close();
                return failed(part, why);
            }
            const db::SqliteApi& api = *to.Api();
            if (api.progress_handler) api.progress_handler(to.m_db, 10000, cancelledCheck, &progress);
            const platform::Result<QStringList> check = cells(to, QStringLiteral("PRAGMA quick_check"));
            if (api.progress_handler) api.progress_handler(to.m_db, 0, nullptr, nullptr);
            to.Close();
            if (progress.cancelled()) return undo(Outcome::Cancelled, part);
            if (!check) return failed(part, check.message());
            if (check.value() != QStringList{QStringLiteral("ok")})
                return failed(part, QStringLiteral("the copy does not pass the engine's check:\n%1")
                                        .arg(check.value().join(QLatin1Char('\n'))));
        }
        if (!progress.step()) return undo(Outcome::Cancelled, part);
        {
            // The copy is the team's as the source is: its mode and, where this user may give it, its group.
            QFile copy(part);
            if (copy.open(QIODevice::ReadWrite)) {
                db::TakeModeAndGroup(s.path, copy.handle());
                copy.close();
            }
        }
        // A journal of a file that stood at target would be rolled back into the copy.
        for (const char* suffix : {"-journal", "-wal", "-shm"})
            QFile::remove(s.target + QLatin1String(suffix));
        if (std::rename(QFile::encodeName(part).constData(), QFile::encodeName(s.target).constData()) != 0)
            return failed(part, QString::fromLocal8Bit(std::strerror(errno)));
        made.append(s.target);
    }
    return Outcome::Copied;
}

platform::Status DatabaseCopies::MakeFolder(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    const QByteArray parent = QFile::encodeName(QFileInfo(path).absolutePath());
    const auto failed = [&](const QString& what) {
        return platform::Status::failure(
            QStringLiteral("%1\nThe folder cannot be made: %2")
                .arg(path, what.isEmpty() ? QString::fromLocal8Bit(std::strerror(errno)) : what));
    };
    struct stat st {};
    if (::stat(parent.constData(), &st) != 0) return failed(QString());
    if (::mkdir(name.constData(), 0700) != 0) {
        if (errno == EEXIST && QFileInfo(path).isDir()) return {};
        return failed(QString());
    }
    // A group this user is not in cannot be given; the bits still are.
    if (::chown(name.constData(), uid_t(-1), st.st_gid) != 0) errno = 0;
    if (::chmod(name.constData(), st.st_mode & 07777) != 0) {
        const QString why = QString::fromLocal8Bit(std::strerror(errno));
        ::rmdir(name.constData());
        return failed(why);
    }
    return {};
}

void DatabaseCopies::release() {
    // The read transactions end first; only then are the byte readers' descriptors closed.
    for (auto& s : m_sources) {
        if (s->db) {
            if (s->held) s->db->Execute(QStringLiteral("ROLLBACK"));
            s->held = false;
            s->db->Close();
            s->db.reset();
        }
    }
    for (auto& s : m_sources)
        s->reader.reset();
}

} // namespace maintenance
