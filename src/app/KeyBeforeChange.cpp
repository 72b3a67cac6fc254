#include "app/KeyBeforeChange.h"

#include "app/zelmorApp.h"
#include "db/DatabaseFile.h"
#include "db/DatabaseOpen.h"
#include "db/Factory.h"
#include "platform/CredentialStore.h"
#include "platform/Progress.h"
#include "platform/Ui.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <memory>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace app {

namespace {

// Whether key opens the main database at path: a connection of the main database's library reads its
// table listing.
bool opens(CzelmorApp& app, const QString& path, const QString& key) {
    const std::unique_ptr<CSqliteDB> probe = db::CreateConnection(app.m_mainDb->LibraryPath());
    if (probe->Open(path, key, db::kMainOpenFlags) != 0) return false;
    const std::unique_ptr<CSqliteDBRecordSet> listing = db::CreateRecordSet();
    const bool read = listing->Query(QStringLiteral("SELECT count(*) FROM sqlite_master"), *probe) ==
                      CSqliteDBRecordSet::SRS_OK;
    probe->Close();
    return read;
}

} // namespace

QString DbPassPreviousName(const QString& path) {
    QString name = CzelmorApp::DbPassName(path);
    return name.replace(0, int(qstrlen(CzelmorApp::kDbPassName)), QStringLiteral("dbPassBeforeChange"));
}

void SettleStoppedKeyChange(CzelmorApp& app) {
    const QString path = app.m_seismicDatabase;
    if (path.isEmpty() || !QFileInfo::exists(path) || !app.m_mainDb) return;
    platform::CredentialStore& store = platform::credentialStore();
    const QString beforeEntry = DbPassPreviousName(path);
    platform::Result<QString> before = store.read(beforeEntry);
    KeyChangeLock lock(path);
    if (!before || before.value().isEmpty()) {
        // A lock file a stopped change left before it kept anything goes once no one holds it.
        if (before && QFileInfo::exists(lock.path()) && lock.tryTake() == KeyChangeLock::Taken::Yes)
            lock.release();
        return;
    }
    // A change that still runs keeps both keys until it ends: the start waits for it rather than take
    // the key it will replace for the one that opens the file.
    KeyChangeLock::Taken taken = lock.tryTake();
    if (taken == KeyChangeLock::Taken::ElsewhereHeld) {
        const std::unique_ptr<platform::Progress> progress = platform::ui().createProgress();
        progress->start(QStringLiteral("Another copy of the program is changing the key of %1; the program "
                                       "starts once it has finished")
                            .arg(QFileInfo(path).fileName()),
                        0, 600);
        while ((taken = lock.tryTake()) == KeyChangeLock::Taken::ElsewhereHeld && progress->step() &&
               !progress->cancelled())
            QThread::msleep(100);
        progress->finish();
    }
    // What the change wrote meanwhile: its key, or nothing more where it ended.
    if (taken != KeyChangeLock::Taken::Failed) {
        if (const platform::Result<QString> now = store.read(CzelmorApp::DbPassName(path)))
            app.m_dbPass = now.value();
        before = store.read(beforeEntry);
        if (!before) return;
    }
    const QString stored = app.m_dbPass;
    QStringList keys{stored};
    if (!before.value().isEmpty() && before.value().mid(1) != stored) keys.append(before.value().mid(1));
    // The first connection that reads the file rolls back what a stopped change left. SQLCipher reads a
    // keyed file's salt as it is given the key, before that: the connection that rolled back a change of
    // key reads nothing more, so the keys are tried once more.
    for (int round = 0; round < 2; ++round)
        for (const QString& key : keys) {
            if (!opens(app, path, key)) continue;
            app.m_dbPass = key;
            // A change that still runs (a Cancel of the wait) keeps its entries.
            if (taken == KeyChangeLock::Taken::ElsewhereHeld || before.value().isEmpty()) return;
            platform::Status kept;
            if (key != stored)
                kept =
                    key.isEmpty() ? store.remove(CzelmorApp::DbPassName(path)) : app.StoreDbPass(path, key);
            // The file's entry holds the key that opens it: the key before the change goes.
            if (kept) store.remove(beforeEntry);
            return;
        }
}

KeyChangeLock::KeyChangeLock(QString database)
    : m_database(std::move(database)), m_path(m_database + QStringLiteral(".keychange-lock")) {}

KeyChangeLock::~KeyChangeLock() {
    release();
}

KeyChangeLock::Taken KeyChangeLock::tryTake() {
    if (m_fd >= 0) return Taken::Yes;
    const QByteArray name = QFile::encodeName(m_path);
    // A holder removes the file as it lets the lock go: a lock had on a file that no longer has the name
    // is no lock, and the name is opened again.
    for (int tries = 0; tries < 20; ++tries) {
        int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        // One the database's group may only read is locked as well through a descriptor that reads.
        if (fd < 0 && errno == EACCES) fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            m_error = QString::fromLocal8Bit(std::strerror(errno));
            return Taken::Failed;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            ::close(fd);
            if (error == EWOULDBLOCK || error == EINTR) return Taken::ElsewhereHeld;
            m_error = QString::fromLocal8Bit(std::strerror(error));
            return Taken::Failed;
        }
        struct stat held {};
        struct stat named {};
        if (::fstat(fd, &held) == 0 && ::stat(name.constData(), &named) == 0 && held.st_dev == named.st_dev &&
            held.st_ino == named.st_ino) {
            // Made by another user of the database's group or by this one: every one of them may lock it.
            if (held.st_uid == ::geteuid()) db::TakeModeAndGroup(m_database, fd);
            m_fd = fd;
            return Taken::Yes;
        }
        ::close(fd);
    }
    m_error = QStringLiteral("another program keeps making and removing it");
    return Taken::Failed;
}

KeyChangeLock::Taken KeyChangeLock::take(int waitMs) {
    QElapsedTimer waited;
    waited.start();
    Taken taken;
    while ((taken = tryTake()) == Taken::ElsewhereHeld && waited.elapsed() < waitMs)
        QThread::msleep(50);
    return taken;
}

void KeyChangeLock::release() {
    if (m_fd < 0) return;
    ::unlink(QFile::encodeName(m_path).constData());
    ::close(m_fd);
    m_fd = -1;
}

} // namespace app
