#pragma once

#include "platform/CredentialStore.h"

#include <QMap>
#include <QString>
#include <QStringList>

namespace support {

// A credential store for tests: keeps values in memory, can be made unreachable, made to lose writes or
// made to fail some reads or writes, and records which operations ran (names only). Installs itself while
// it lives.
class ScriptedCredentialStore : public platform::CredentialStore {
public:
    ScriptedCredentialStore();
    ~ScriptedCredentialStore() override;
    ScriptedCredentialStore(const ScriptedCredentialStore&) = delete;
    ScriptedCredentialStore& operator=(const ScriptedCredentialStore&) = delete;

    // Every operation fails, as when no keychain service runs.
    ScriptedCredentialStore& setReachable(bool reachable);
    // Writes report success but keep nothing, so a read-back does not confirm them.
    ScriptedCredentialStore& setLosesWrites(bool loses);
    // Writes fail; reads still work.
    ScriptedCredentialStore& setWritesFail(bool fail);
    // Only the next count writes go through; the ones after them fail (a negative count: no limit).
    ScriptedCredentialStore& setWritesLeft(int count);
    // The next count reads fail, as when the keychain service times out; later ones work again. With after,
    // that many reads work first.
    ScriptedCredentialStore& failNextReads(int count, int after = 0);

    void preset(const QString& name, const QString& value) { m_values[name] = value; }
    bool contains(const QString& name) const { return m_values.contains(name); }
    QString value(const QString& name) const { return m_values.value(name); }
    // "read name", "write name", "remove name" in call order.
    const QStringList& operations() const { return m_operations; }

    platform::Result<QString> read(const QString& name) override;
    platform::Status write(const QString& name, const QString& value) override;
    platform::Status remove(const QString& name) override;

private:
    platform::CredentialStore* m_previous = nullptr;
    bool m_reachable = true;
    bool m_losesWrites = false;
    bool m_writesFail = false;
    int m_writesLeft = -1;
    int m_readsToFail = 0;
    int m_readsBeforeFailing = 0;
    QMap<QString, QString> m_values;
    QStringList m_operations;
};

} // namespace support
