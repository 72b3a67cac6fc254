/*
 * Chooses between an installed store and the default keychain, and confirms writes by reading them
 * back. The installed store is held as a bare pointer, so it must stay alive until it is replaced.
 */
#include "platform/CredentialStore.h"

#include "platform/KeychainStore.h"

namespace platform {

namespace {
CredentialStore* g_store = nullptr;
} // namespace

Status writeConfirmed(CredentialStore& store, const QString& name, const QString& value) {
    if (Status written = store.write(name, value); !written) return written;
    const Result<QString> back = store.read(name);
    if (!back) return Status::failure(back.message());
    if (back.value() != value)
        return Status::failure(QStringLiteral("The credential store did not keep the value written to it."));
    return Status();
}

CredentialStore& credentialStore() {
    if (g_store) return *g_store;
    // Built on the first call that finds no installed store, then kept.
    static KeychainStore keychain;
    return keychain;
}

CredentialStore* setCredentialStore(CredentialStore* store) {
    CredentialStore* previous = g_store;
    g_store = store;
    return previous;
}

} // namespace platform
