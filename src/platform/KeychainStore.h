#pragma once

#include "platform/CredentialStore.h"

namespace platform {

// The desktop's keychain (Secret Service or KWallet, through QtKeychain). Each job waits at most
// timeoutMs; a store that does not answer in time counts as unreachable. Never falls back to a
// clear-text file.
class KeychainStore : public CredentialStore {
public:
    static constexpr int kDefaultTimeoutMs = 5000;

    explicit KeychainStore(QString service = QStringLiteral("zelmor"), int timeoutMs = kDefaultTimeoutMs);

    Result<QString> read(const QString& name) override;
    Status write(const QString& name, const QString& value) override;
    Status remove(const QString& name) override;

private:
    QString m_service;
    int m_timeoutMs;
};

} // namespace platform
