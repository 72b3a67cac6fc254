#include "app/KeyBeforeChange.h"

#include "app/zelmorApp.h"
#include "db/DatabaseOpen.h"
#include "db/Factory.h"
#include "platform/CredentialStore.h"

#include <QFileInfo>
#include <QStringList>

#include <memory>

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
    const platform::Result<QString> before = store.read(beforeEntry);
    if (!before || before.value().isEmpty()) return;
    const QString stored = app.m_dbPass;
    QStringList keys{stored};
    if (before.value().mid(1) != stored) keys.append(before.value().mid(1));
    // The first connection that reads the file rolls back what a stopped change left. SQLCipher reads a
    // keyed file's salt as it is given the key, before that: the connection that rolled back a change of
    // key reads nothing more, so the keys are tried once more.
    for (int round = 0; round < 2; ++round)
        for (const QString& key : keys) {
            if (!opens(app, path, key)) continue;
            app.m_dbPass = key;
            platform::Status kept;
            if (key != stored)
                kept =
                    key.isEmpty() ? store.remove(CzelmorApp::DbPassName(path)) : app.StoreDbPass(path, key);
            // The file's entry holds the key that opens it: the key before the change goes.
            if (kept) store.remove(beforeEntry);
            return;
        }
}

} // namespace app
