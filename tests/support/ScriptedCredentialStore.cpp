/*
 * Keeps credentials in a map and takes the place of the process's store from construction to
 * destruction, so nested instances must go in reverse order. An operation is logged before
 * anything can refuse it, so failed calls show in the record too. Reachability is checked next,
 * then the scripted read or write failures, and only then is the map touched.
 */
#include "support/ScriptedCredentialStore.h"

namespace support {

using platform::Result;
using platform::Status;

namespace {
QString unreachable() {
    return QStringLiteral("The credential store is not available: no service");
}
} // namespace

ScriptedCredentialStore::ScriptedCredentialStore() {
    m_previous = platform::setCredentialStore(this);
}

ScriptedCredentialStore::~ScriptedCredentialStore() {
    platform::setCredentialStore(m_previous);
}

ScriptedCredentialStore& ScriptedCredentialStore::setReachable(bool reachable) {
    m_reachable = reachable;
    return *this;
}

ScriptedCredentialStore& ScriptedCredentialStore::setLosesWrites(bool loses) {
    m_losesWrites = loses;
    return *this;
}

ScriptedCredentialStore& ScriptedCredentialStore::setWritesFail(bool fail) {
    m_writesFail = fail;
    return *this;
}

ScriptedCredentialStore& ScriptedCredentialStore::setWritesLeft(int count) {
    m_writesLeft = count;
    return *this;
}

ScriptedCredentialStore& ScriptedCredentialStore::failNextReads(int count, int after) {
    // Replaces earlier counts rather than adding to them. With count 2 and after 1, the first read
    // works, the second and third fail and the fourth works.
    m_readsToFail = count;
    m_readsBeforeFailing = after;
    return *this;
}

Result<QString> ScriptedCredentialStore::read(const QString& name) {
    m_operations.append(QStringLiteral("read ") + name);
    // Returns before the counters, so a read of an unreachable store uses up none of the scripted
    // failures.
    if (!m_reachable) return Result<QString>::failure(unreachable());
    if (m_readsToFail > 0 && m_readsBeforeFailing > 0) {
        --m_readsBeforeFailing;
    } else if (m_readsToFail > 0) {
        --m_readsToFail;
        return Result<QString>::failure(QStringLiteral("The credential store did not answer in time"));
    }
    // A name that is not held gives an empty value, not a failure.
    return m_values.value(name);
}

Status ScriptedCredentialStore::write(const QString& name, const QString& value) {
    m_operations.append(QStringLiteral("write ") + name);
    if (!m_reachable) return Status::failure(unreachable());
    if (m_writesFail || m_writesLeft == 0)
        return Status::failure(QStringLiteral("The credential store refused the write"));
    // A lost write uses up the allowance as well. A negative count is never lowered, so it never
    // reaches the refusing 0.
    if (m_writesLeft > 0) --m_writesLeft;
    if (!m_losesWrites) m_values[name] = value;
    return Status();
}

Status ScriptedCredentialStore::remove(const QString& name) {
    m_operations.append(QStringLiteral("remove ") + name);
    if (!m_reachable) return Status::failure(unreachable());
    m_values.remove(name);
    return Status();
}

} // namespace support
