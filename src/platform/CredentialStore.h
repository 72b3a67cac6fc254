#pragma once

#include "platform/Result.h"

#include <QString>

namespace platform {

// The system's store of secrets (database keys): a keychain on the desktop, a scripted one in tests.
// Values are never logged, never shown and never written to the settings file.
class CredentialStore {
public:
    virtual ~CredentialStore() = default;

    // The value stored under name; the empty text when nothing is stored, a failure when the store
    // cannot be reached.
    virtual Result<QString> read(const QString& name) = 0;
    virtual Status write(const QString& name, const QString& value) = 0;
    // Removing a name that holds nothing succeeds.
    virtual Status remove(const QString& name) = 0;
};

// Writes value under name and reads it back: succeeds only when both worked and the read-back value is
// the one written. Only such a write counts as a reachable store.
Status writeConfirmed(CredentialStore& store, const QString& name, const QString& value);

// The store in use: the system keychain unless a test or the program installed another one.
CredentialStore& credentialStore();
// Installs store (not owned) and returns the previous one; nullptr restores the default.
CredentialStore* setCredentialStore(CredentialStore* store);

} // namespace platform
