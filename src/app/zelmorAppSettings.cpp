// CzelmorApp: the database selection, the database key, the system settings and the network settings.
#include "app/zelmorApp.h"

#include "app/GetPassword.h"
#include "app/KeyBeforeChange.h"
#include "app/Net.h"
#include "app/SelectDatabase.h"
#include "app/SetSystemVariables.h"
#include "db/DatabaseFile.h"
#include "db/DatabaseOpen.h"
#include "db/EncodingRewrite.h"
#include "db/Factory.h"
#include "db/SpsOwner.h"
#include "platform/CredentialStore.h"
#include "platform/Profile.h"
#include "platform/Ui.h"

#include <QDir>
#include <QFileInfo>

#include <functional>

using platform::Profile;
using platform::Status;

namespace {

QString restartMessage() {
    return QStringLiteral("New settings will take effect next program start!");
}

// A write that puts back what the credential store held after a refused key change: a store that did not
// answer (a keychain service that timed out) is asked once more, as its read is.
Status retried(const std::function<Status()>& write) {
    const Status first = write();
    return first ? first : write();
}

// After a key change that did not happen: the file still opens with the key in use, and the next start
// reads its key from the credential store. When the key in use could not be put back there, the store is
// read to say which key it holds (never the key itself) and what to type when the next start asks for
// the database; empty when both agree.
QString storeDisagreement(const QString& path, const QString& keyInUse, const QString& newKey,
                          const Status& restored) {
    if (restored) return QString();
    const platform::Result<QString> held = platform::credentialStore().read(CzelmorApp::DbPassName(path));
    // A database without a key keeps no entry: taking back its old state is removing the entry.
    const bool plain = keyInUse.isEmpty();
    QString holds;
    if (!held)
        holds = plain ? QStringLiteral("could not remove the new key and may keep it")
                      : QStringLiteral("could not take back the old key and may keep the new key");
    else if (held.value() == keyInUse)
        return QString();
    else if (held.value() == newKey)
        holds = plain ? QStringLiteral("keeps the new key and could not remove it")
                      : QStringLiteral("keeps the new key and could not take back the old one");
    else if (held.value().isEmpty())
        holds = QStringLiteral("holds no key and could not take the old one");
    else
        holds =
            plain
                ? QStringLiteral("holds a key that the database does not have and could not remove it")
                : QStringLiteral("holds neither the old key nor the new one and could not take the old one");
    const QString next =
        plain ? QStringLiteral("If the next start asks for the database, choose it again with the key field "
                               "left empty.")
              : QStringLiteral(
                    "If the next start asks for the database, choose it again and type the old key.");
    return QStringLiteral("The database still opens %1, but the credential store %2: %3\n%4")
        .arg(plain ? QStringLiteral("without a key") : QStringLiteral("with its old key"), holds,
             restored.message(), next);
}

} // namespace

int CzelmorApp::SelectDatabase(const QString& prompt) {
    CSelectDatabase dialog(*this, m_pMainWnd);
    dialog.m_caption = prompt;
    dialog.m_databasePath = m_seismicDatabase;
    // The key is never shown: its field opens empty.
    dialog.OnInitDialog();
    QString path;
    bool created = false;
    for (;;) {
        if (platform::ui().runModal(dialog) != platform::IDOK) return 1;
        path = dialog.m_databasePath;
        if (path.isEmpty()) break;
        if (QFileInfo::exists(path)) {
            // A typed key is kept only once it opens the file, as an empty field's stored key is tried:
            // a mistyped one would lock the next start out. The field opens empty again.
            if (dialog.m_key.isEmpty()) break;
            const QString refused = ProbeKey(path, dialog.m_key);
            if (refused.isEmpty()) break;
            ShowMessage(
                QStringLiteral("The key typed does not open %1\n%2\nNothing was saved; the key kept for "
                               "the database stays.")
                    .arg(QDir::toNativeSeparators(path), refused));
            dialog.m_key.clear();
            dialog.OnInitDialog();
            continue;
        }
        // A new name: the database is made at once with the program's tables, keyed with the typed key.
        // Never beside another main database's SPS files, which it would take for its own.
        if (const Status room = db::spsOwner::MayCreateMainIn(m_mainDb->LibraryPath(), path, m_dbPass);
            !room) {
            ShowMessage(room.message());
            continue;
        }
        CSqliteDB fresh(m_mainDb->LibraryPath());
        const Status made = db::CreateMainDatabase(fresh, path, dialog.m_key);
        if (made) {
            created = true;
            break;
        }
        ShowMessage(made.message());
    }
    // Each file keeps its own key: the one in use for the open file, its stored one for another. The key
    // field opens empty because a key is never shown; left empty for a file whose key is kept it keeps that
    // key (unless the file opens without one), so an empty field never throws away the only copy there is.
    const bool sameFile = path == m_seismicDatabase;
    const platform::Result<QString> kept =
        sameFile ? platform::Result<QString>(m_dbPass) : platform::credentialStore().read(DbPassName(path));
    QString key = dialog.m_key;
    if (key.isEmpty() && kept && !kept.value().isEmpty() && !ProbeKey(path, QString()).isEmpty())
        key = kept.value();
    if (!created && sameFile && key == m_dbPass) return 1;
    // The file left keeps its key in its own entry, also one an older setup kept for it in one place.
    if (!sameFile && !m_seismicDatabase.isEmpty()) {
        QString left;
        SettleOlderKey(m_seismicDatabase, left);
    }

    // An entry that could not be read is written only with a typed key.
    if (kept ? key != kept.value() : !key.isEmpty()) {
        const Status stored = StoreDbPass(path, key);
        if (!stored) {
            ShowMessage(QStringLiteral("The database key was not saved!\n%1").arg(stored.message()));
            if (sameFile) {
                m_unsavedKey = key;
                return 2;
            }
        }
    }
    m_seismicDatabase = path;
    m_dbPass = key;
    CloseParkedSps();
    m_mainDb->Close();
    Profile::writeSettingString(QStringLiteral("seismicDatabase"), path);
    return created ? 3 : 0;
}

void CzelmorApp::OnSelectDatabase() {
    const int selected = SelectDatabase(QStringLiteral("Select another database!"));
    if (selected == 2) {
        // The running program stays on the database it opened.
        m_unsavedKey.clear();
        return;
    }
    if (selected != 0 && selected != 3) return;
    ShowMessage(QStringLiteral("%1 database successfully selected.\nRestart program to use the new database!")
                    .arg(m_seismicDatabase));
    platform::ui().exitProcess(0);
}

QString CzelmorApp::ProbeKey(const QString& path, const QString& key) {
    // A networked main database lies on the server: the probe connects there like the main connection.
    const std::unique_ptr<CSqliteDB> probe = db::CreateConnection(m_mainDb->LibraryPath());
    QString failure;
    if (m_networkMode) {
        if (!ConnectToServer(*probe, path, key, failure))
            return failure.isEmpty() ? QStringLiteral("connect error") : failure;
    } else if (probe->Open(path, key, db::kMainOpenFlags) != 0) {
        return probe->m_errorText;
    }
    const std::unique_ptr<CSqliteDBRecordSet> listing = db::CreateRecordSet();
    if (listing->Query(QStringLiteral("SELECT count(*) FROM sqlite_master"), *probe) !=
        CSqliteDBRecordSet::SRS_OK)
        failure = listing->m_errorText.isEmpty() ? QStringLiteral("the key was not accepted")
                                                 : listing->m_errorText;
    probe->Close();
    return failure;
}

void CzelmorApp::OnChangePassword() {
    CGetPassword dialog(m_pMainWnd);
    dialog.m_caption = QStringLiteral("Give the new db key!");
    dialog.OnInitDialog();
    if (platform::ui().runModal(dialog) != platform::IDOK) return;
    if (dialog.m_key != dialog.m_keyAgain) {
        ShowMessage(QStringLiteral("The two keys are not the same!"));
        return;
    }
    const QString newKey = dialog.m_key;
    if (!m_mainDb->IsOpen()) {
        ShowMessage(QStringLiteral("The database key was not changed!\nDatabase not connected"));
        return;
    }
    if (m_dbPass.isEmpty() && newKey.isEmpty()) {
        ShowMessage(QStringLiteral("The database has no key, and no key was given: nothing was changed."));
        return;
    }
    // The file is converted into a copy under the new key, on this machine's library, which is then
    // written into the file: the engine's own re-key, which changes one key into another in place, leaves
    // the connection writing with the new key over a file that keeps the old one when it fails (a disk
    // without room for its journal) and says nothing of why, and it never sets a first key nor takes one
    // off. A networked file is the server's to change, with its re-key.
    const bool convert = !m_networkMode && m_mainDb->m_encryptionSupported;

    // The change holds the file's key-change lock from before the key in use is kept until the store holds
    // only the key that opens the file: a start meanwhile waits for it rather than settle it as a stopped
    // change.
    app::KeyChangeLock lock(m_seismicDatabase);
    if (!m_networkMode) {
        const app::KeyChangeLock::Taken taken = lock.take(db::kLockWaitMs);
        if (taken != app::KeyChangeLock::Taken::Yes) {
            ShowMessage(
                taken == app::KeyChangeLock::Taken::ElsewhereHeld
                    ? QStringLiteral("The database key was not changed!\nAnother copy of the program is "
                                     "changing the key of the database, or starting after a change that "
                                     "stopped; try again once it has finished. Nothing was changed.")
                    : QStringLiteral("The database key was not changed!\nThe lock file %1, which keeps other "
                                     "copies of the program from taking the change for one that stopped, "
                                     "cannot be made: %2\nNothing was changed.")
                          .arg(QDir::toNativeSeparators(lock.path()), lock.error()));
            return;
        }
    }

    // What the file's entry holds before the change: another copy of the program may have changed the key
    // since this one opened the file, and stored the key that opens it now.
    // A store that does not answer (a keychain service that timed out) is asked once more. While what the
    // entry holds is unknown nothing is written: a refused change could not give the entry back, and an
    // entry holding a key that opens nothing would lock the next start out.
    const QString entry = DbPassName(m_seismicDatabase);
    platform::Result<QString> held = platform::credentialStore().read(entry);
    if (!held) held = platform::credentialStore().read(entry);
    if (!held) {
        ShowMessage(
            QStringLiteral("The database key was not changed!\nThe credential store could not say which "
                           "key it holds for the database: %1\nNothing was written: the database and "
                           "its entry in the credential store are as they were.")
                .arg(held.message()));
        return;
    }

    // Until the file is written under the new key the store keeps the key in use too, under the file's
    // second entry: a change that stops at any moment leaves a stored key that opens the file, and the next
    // start tries both and keeps the one that opens it. The second entry goes once the file's own entry
    // holds a key that opens the file; otherwise it stays for the next start.
    platform::CredentialStore& store = platform::credentialStore();
    const QString beforeEntry = app::DbPassPreviousName(m_seismicDatabase);
    const auto settlePrevious = [&] {
        const platform::Result<QString> now = store.read(entry);
        if (now && ProbeKey(m_mainDb->m_fileName, now.value()).isEmpty()) store.remove(beforeEntry);
    };
    // Once the file is written under the new key, the store's entry is written with it whatever it holds
    // (another program may have written it meanwhile), and only then the key before goes; when that write
    // fails the key before stays for the next start, which keeps the one that opens the file.
    const auto settleNewKey = [&] {
        if (retried([this] { return RestoreDbPass(); })) store.remove(beforeEntry);
    };
    Status stored =
        platform::writeConfirmed(store, beforeEntry, QLatin1Char(app::kPreviousKeyMark) + m_dbPass);
    const bool previousKept = stored.ok();

    // The new key goes to the credential store before the file is re-keyed: a file keyed with a key that
    // exists only in this run's memory could not be opened again.
    // A file that leaves its key keeps no entry.
    if (previousKept)
        stored = newKey.isEmpty() ? store.remove(entry) : StoreDbPass(m_seismicDatabase, newKey);
    if (!stored) {
        // A write that was not confirmed may have left something else there: the key that opens the file
        // goes back. The file was not touched: a connection that still reads it stays as it is.
        const QString file = m_mainDb->m_fileName;
        const bool keyInUseOpens = ProbeKey(file, m_dbPass).isEmpty();
        const QString told =
            QStringLiteral("The database key was not changed!\n%1: %2\n%3")
                .arg(!previousKept      ? QStringLiteral("The key in use could not be kept in the "
                                                              "credential store during the change")
                     : newKey.isEmpty() ? QStringLiteral("The key kept for the database could not be removed")
                                        : QStringLiteral("The new key could not be saved"),
                     stored.message(), SettleKeyAfterRefusedChange(file, newKey, held, keyInUseOpens, false));
        settlePrevious();
        lock.release();
        ShowMessage(told);
        return;
    }

    // The key counts as changed only when the engine re-keyed the file and a second connection reads it
    // with the new key: some builds report success on a file they did not encrypt.
    m_mainDb->m_errorText.clear();
    QString failure;
    // A change that went through may leave a note (a file that could not go back into WAL mode).
    QString note;
    if (convert) {
        // The program's own connection lets the file go for the change (a file in WAL leaves it only while
        // no connection holds it); it is opened again with the key that opens the file, whatever happens.
        const QString path = m_mainDb->m_fileName;
        CloseParkedSps();
        m_mainDb->Close();
        const std::unique_ptr<platform::Progress> progress = platform::ui().createProgress();
        db::RewriteOptions options;
        options.note = &note;
        const Status converted =
            db::RewriteWithKey(m_mainDb->LibraryPath(), path, m_dbPass, newKey, *progress, options);
        failure = converted ? ProbeKey(m_mainDb->m_fileName, newKey) : converted.message();
        if (failure.isEmpty()) {
            // The connection read the file as it was: it goes on with the file as it now is.
            m_dbPass = newKey;
            settleNewKey();
            OpenMainDatabase(m_seismicDatabase, m_dbPass);
            // The store holds its last entries: a start may settle them while the message is read.
            lock.release();
            const QString changed = newKey.isEmpty()
                                        ? QStringLiteral("The database key is removed: the database opens "
                                                         "without a key.")
                                        : QStringLiteral("The database key is changed.");
            ShowMessage(note.isEmpty() ? changed : changed + QLatin1Char('\n') + note);
            return;
        }
    } else if (m_mainDb->Rekey(newKey) != 0) {
        failure = m_mainDb->m_errorText.isEmpty() ? m_mainDb->EngineMessage() : m_mainDb->m_errorText;
    } else {
        note = m_mainDb->m_errorText;
        failure = ProbeKey(m_mainDb->m_fileName, newKey);
    }
    if (failure.isEmpty()) {
        m_dbPass = newKey;
        settleNewKey();
        const QString changed = QStringLiteral("The database key is changed.");
        ShowMessage(note.isEmpty() ? changed : changed + QLatin1Char('\n') + note);
        return;
    }

    const QString file = m_mainDb->m_fileName;
    const bool keyInUseOpens = ProbeKey(file, m_dbPass).isEmpty();
    if (keyInUseOpens || !ProbeKey(file, newKey).isEmpty()) {
        const QString told =
            QStringLiteral("The database key was not changed!\n%1\n%2")
                .arg(failure, SettleKeyAfterRefusedChange(file, newKey, held, keyInUseOpens, true));
        // Where no key known here opens the file, the connection is there all the same, and every statement
        // says what the engine finds.
        if (!m_mainDb->IsOpen()) m_mainDb->Open(file, m_dbPass, db::kMainOpenFlags);
        settlePrevious();
        lock.release();
        ShowMessage(told);
        return;
    }
    // The file took the new key after all.
    m_dbPass = newKey;
    settleNewKey();
    OpenMainDatabase(m_seismicDatabase, m_dbPass);
    lock.release();
    ShowMessage(QStringLiteral("The database now opens with the new key; the credential store keeps it."));
}

QString CzelmorApp::SettleKeyAfterRefusedChange(const QString& file, const QString& newKey,
                                                const platform::Result<QString>& held, bool keyInUseOpens,
                                                bool reopen) {
    // After a failure the connection may write with a key the file does not have: it is opened again with
    // the key the file opens with, and the store is made to hold that key.
    if (keyInUseOpens) {
        if (reopen) OpenMainDatabase(m_seismicDatabase, m_dbPass);
        const QString where = storeDisagreement(m_seismicDatabase, m_dbPass, newKey,
                                                retried([this] { return RestoreDbPass(); }));
        if (!where.isEmpty()) return where;
        return m_dbPass.isEmpty() ? QStringLiteral("The database still opens without a key.")
                                  : QStringLiteral("The database still opens with its old key.");
    }
    // Another copy of the program changed the key meanwhile: the key it stored opens the file, and this one
    // goes on with it.
    const QString name = DbPassName(m_seismicDatabase);
    // A write the store refused may have left the entry as it should be; the text says only what is wrong.
    const auto entryKeeps = [&name](const QString& key, const Status& written, const QString& what) {
        if (written) return QString();
        const platform::Result<QString> now = platform::credentialStore().read(name);
        if (now && now.value() == key) return QString();
        return QStringLiteral("\nThe credential store could not take back %1: %2")
            .arg(what, written.message());
    };
    if (held && held.value() != m_dbPass && held.value() != newKey &&
        ProbeKey(file, held.value()).isEmpty()) {
        m_dbPass = held.value();
        OpenMainDatabase(m_seismicDatabase, m_dbPass);
        return QStringLiteral(
                   "The key had been changed by another program; the program goes on with the key the "
                   "credential store held for the database.") +
               entryKeeps(m_dbPass, retried([this] { return RestoreDbPass(); }), QStringLiteral("that key"));
    }
    // No key known here opens the file: the entry gets back what it held, never a key that opens nothing.
    const QString before = held ? held.value() : m_dbPass;
    const Status restored = retried([&] {
        return before.isEmpty() ? platform::credentialStore().remove(name)
                                : StoreDbPass(m_seismicDatabase, before);
    });
    const QString lost = entryKeeps(before, restored, QStringLiteral("the key it held"));
    return QStringLiteral(
               "The database opens neither with the key in use nor with the new key or the key the "
               "credential store held; another program may have changed it.") +
           (lost.isEmpty() ? QStringLiteral(" The credential store keeps the key it held.") : lost);
}

int CzelmorApp::SetSystemVariables() {
    CSetSystemVariables dialog(*this, m_pMainWnd);
    dialog.m_workingDirectory = m_workingDirectory;
    dialog.m_segyDirectory = m_segyDirectory;
    dialog.m_loadUnfiltered = m_load_unfiltered;
    dialog.m_listedWells = m_listedWells;
    dialog.m_listedWellsInFrame = m_listedWellsInFrame;
    dialog.m_listedUpholes = m_listedUpholes;
    dialog.m_separated = m_separated;
    dialog.m_modelessLines = m_modelessLines;
    dialog.OnInitDialog();
    if (platform::ui().runModal(dialog) != platform::IDOK) return platform::IDCANCEL;

    m_workingDirectory = dialog.m_workingDirectory;
    m_segyDirectory = dialog.m_segyDirectory;
    m_load_unfiltered = dialog.m_loadUnfiltered;
    m_listedWells = dialog.m_listedWells;
    m_listedWellsInFrame = dialog.m_listedWellsInFrame;
    m_listedUpholes = dialog.m_listedUpholes;
    m_separated = dialog.m_separated;
    m_modelessLines = dialog.m_modelessLines;
    m_texteditor = dialog.m_textEditor;
    SetEditorPaths();
    // The listing limits last until the program ends.
    Profile::writeSettingString(QStringLiteral("workingDirectory"), m_workingDirectory);
    Profile::writeSettingString(QStringLiteral("segyDirectory"), m_segyDirectory);
    Profile::writeSettingInt(QStringLiteral("load_unfiltered"), m_load_unfiltered);
    Profile::writeSettingInt(QStringLiteral("separated"), m_separated);
    Profile::writeSettingInt(QStringLiteral("modelessLines"), m_modelessLines);
    Profile::writeSettingString(QStringLiteral("texteditor"), m_texteditor);
    return platform::IDOK;
}

void CzelmorApp::OnSetSystemVariables() {
    const int separated = m_separated;
    if (SetSystemVariables() != platform::IDOK) return;
    // The SPS connections stay on the files opened for the old arrangement until the next start.
    if (m_separated != separated) {
        ShowMessage(restartMessage());
        platform::ui().exitProcess(0);
    }
}

void CzelmorApp::OnServer() {
    CNet dialog(m_pMainWnd);
    dialog.m_hostName = m_net_hostname;
    dialog.m_port = m_net_port;
    dialog.OnInitDialog();
    if (platform::ui().runModal(dialog) != platform::IDOK) return;
    if (dialog.m_hostName == m_net_hostname && dialog.m_port == m_net_port) return;
    m_net_hostname = dialog.m_hostName;
    m_net_port = dialog.m_port;
    Profile::writeSettingInt(QStringLiteral("net_port"), m_net_port);
    Profile::writeSettingString(QStringLiteral("net_hostname"), m_net_hostname);
    ShowMessage(restartMessage());
    platform::ui().exitProcess(0);
}
