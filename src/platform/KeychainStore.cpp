/*
 * Turns QtKeychain's asynchronous jobs into blocking calls that read, store and delete named
 * secrets. Each public method builds a job and hands it to runJob, which spins a local event loop
 * until the job ends or time runs out. Other events of the thread are handled meanwhile, so a
 * caller can be re-entered.
 */
#include "platform/KeychainStore.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <qt6keychain/keychain.h>

namespace platform {

namespace {

// While finished is false, error still reads NoError: test finished before trusting error.
struct JobOutcome {
    bool finished = false;
    QKeychain::Error error = QKeychain::NoError;
    QString errorText;
    QString text;
};

// Runs one job and waits for it, at most timeoutMs. The job deletes itself once it finishes, also
// when that happens after we stopped waiting.
JobOutcome runJob(QKeychain::Job* job, int timeoutMs) {
    JobOutcome outcome;
    if (!QCoreApplication::instance()) {
        // A job that is never started would not delete itself. The outcome is marked finished so
        // that failureText gives this reason and not a timeout.
        delete job;
        outcome.finished = true;
        outcome.error = QKeychain::OtherError;
        outcome.errorText = QStringLiteral("no application object");
        return outcome;
    }
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    QEventLoop loop;
    // The loop is the connection's context: its destruction on return cuts the connection, so a
    // late job cannot write into these dead locals.
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&outcome, &loop](QKeychain::Job* done) {
        outcome.finished = true;
        outcome.error = done->error();
        outcome.errorText = done->errorString();
        if (auto* reader = qobject_cast<QKeychain::ReadPasswordJob*>(done)) outcome.text = reader->textData();
        loop.quit();
    });
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    job->start();
    timer.start(timeoutMs);
    // If the job already finished inside start(), its quit() hit a loop not yet running and had no
    // effect; exec() would then wait for the timer.
    if (!outcome.finished) loop.exec();
    return outcome;
}

QString failureText(const JobOutcome& outcome, int timeoutMs) {
    if (!outcome.finished)
        return QStringLiteral("The credential store did not answer within %1 s.").arg(timeoutMs / 1000);
    const QString detail =
        outcome.errorText.isEmpty() ? QStringLiteral("error %1").arg(int(outcome.error)) : outcome.errorText;
    return QStringLiteral("The credential store is not available: %1").arg(detail);
}

} // namespace

KeychainStore::KeychainStore(QString service, int timeoutMs)
    : m_service(std::move(service)), m_timeoutMs(timeoutMs) {}

Result<QString> KeychainStore::read(const QString& name) {
    auto* job = new QKeychain::ReadPasswordJob(m_service);
    job->setKey(name);
    const JobOutcome outcome = runJob(job, m_timeoutMs);
    // A missing entry is a success with an empty text, not a failure.
    if (outcome.finished && outcome.error == QKeychain::EntryNotFound) return QString();
    if (!outcome.finished || outcome.error != QKeychain::NoError)
        return Result<QString>::failure(failureText(outcome, m_timeoutMs));
    return outcome.text;
}

Status KeychainStore::write(const QString& name, const QString& value) {
    auto* job = new QKeychain::WritePasswordJob(m_service);
    job->setKey(name);
    job->setTextData(value);
    const JobOutcome outcome = runJob(job, m_timeoutMs);
    // After a timeout the job goes on, so the value may still get stored although a failure is
    // returned.
    if (!outcome.finished || outcome.error != QKeychain::NoError)
        return Status::failure(failureText(outcome, m_timeoutMs));
    return Status();
}

Status KeychainStore::remove(const QString& name) {
    auto* job = new QKeychain::DeletePasswordJob(m_service);
    job->setKey(name);
    const JobOutcome outcome = runJob(job, m_timeoutMs);
    // An entry that was not there counts as removed.
    if (outcome.finished &&
        (outcome.error == QKeychain::NoError || outcome.error == QKeychain::EntryNotFound))
        return Status();
    return Status::failure(failureText(outcome, m_timeoutMs));
}

} // namespace platform
