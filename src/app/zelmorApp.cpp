/*
 * Builds the application object and keeps what the rest of the program shares through theApp():
 * database connections, record sets, settings and the paths derived from them. ReadSettings fills
 * members from the profile, and WriteSettings puts back those a person can change. The database
 * key goes another way: LoadDbPass and SettleOlderKey bring it into m_dbPass, and StoreDbPass puts
 * it into the credential store under a name made from the database path, so m_seismicDatabase has
 * to be set before a key is loaded. The derived paths and the modification time are not kept up to
 * date by themselves; their methods have to be called again after a path changes.
 */
#include "app/zelmorApp.h"

#include "app/EnableRules.h"
#include "db/Factory.h"
#include "db/SqliteDBEx.h"
#include "db/SqliteDBRecordSetEx.h"
#include "platform/CredentialStore.h"
#include "platform/Profile.h"
#include "platform/Ui.h"
#include "platform/WholeFile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QWidget>

using platform::Profile;
using platform::Status;

namespace {
// Not owned: the destructor of the object it points to sets it back to null.
CzelmorApp* g_app = nullptr;
} // namespace

// An application object must exist. Q_ASSERT is compiled out when QT_NO_DEBUG is defined, so code
// that can run before or after the object's life asks hasTheApp() first.
CzelmorApp& theApp() {
    Q_ASSERT(g_app);
    return *g_app;
}

bool hasTheApp() {
    return g_app != nullptr;
}

CzelmorApp::CzelmorApp() : m_defaultTextEditor(QStringLiteral("/usr/bin/xdg-open")) {
    m_texteditor = m_defaultTextEditor;
    m_processId = QCoreApplication::applicationPid();
    // The networked classes are there for network mode; whether they are used is decided at start-up.
    db::registerNetworkedClasses(
        [](const QString& library) {
            return library.isEmpty() ? std::make_unique<CSqliteDBEx>()
                                     : std::make_unique<CSqliteDBEx>(library);
        },
        [] { return std::make_unique<CSqliteDBRecordSetEx>(); });
    // Comes after the registration above, because the objects are made through the db factories.
    CreateDatabaseObjects();
    // The Private commands follow the built-in developer name until the settings are read.
    app::setDeveloperUserName(app::defaultDeveloperUserName());
    // A file written otherwise than asked (its group changed, written in place) is said by whichever
    // command wrote it.
    platform::WholeFile::setNoticeHandler([](const QString& notice) {
        platform::ui().messageBox(notice, QString(), platform::MB_OK | platform::MB_ICONWARNING);
    });
    // Set last, so the steps above cannot reach this object through theApp().
    g_app = this;
}

CzelmorApp::~CzelmorApp() {
    // With A created and then B, destroying A leaves B's pointer and the notice handler in place;
    // destroying B leaves no application object, even if A still lives.
    if (g_app == this) {
        g_app = nullptr;
        platform::WholeFile::setNoticeHandler({});
    }
}

// A second call replaces every object, and each assignment destroys the one held before, so no
// pointer or reference to a connection or record set may be kept across it.
void CzelmorApp::CreateDatabaseObjects() {
    m_mainDb = db::CreateConnection();
    m_sps2DDb = db::CreateConnection();
    m_sps3DDb = db::CreateConnection();
    m_separate2DDb = db::CreateConnection();
    m_separate3DDb = db::CreateConnection();
    m_uniteSourceDb = db::CreateConnection();
    m_countrySet = db::CreateRecordSet();
    m_projectionSet = db::CreateRecordSet();
    m_clientSet = db::CreateRecordSet();
    m_processorSet = db::CreateRecordSet();
    m_processingTypeSet = db::CreateRecordSet();
    m_contractorSet = db::CreateRecordSet();
    m_instrumentSet = db::CreateRecordSet();
    m_masterSet = db::CreateRecordSet();
    m_querySet = db::CreateRecordSet();
    m_querySet2 = db::CreateRecordSet();
    m_querySet3 = db::CreateRecordSet();
    // The indexes were built over the record sets just replaced, so they must not answer look-ups
    // for the new ones.
    for (app::CacheIndex* index : {&m_countryIndex, &m_projectionIndex, &m_clientIndex, &m_processorIndex,
                                   &m_processingTypeIndex, &m_contractorIndex, &m_instrumentIndex})
        index->clear();
    // What was remembered about checked SPS files belongs to the connections just destroyed.
    m_checkedSps2D.forget();
    m_checkedSps3D.forget();
    CloseParkedSps();
}

void CzelmorApp::ReadSettings() {
    m_workingDirectory = Profile::settingString(QStringLiteral("workingDirectory"));
    m_segyDirectory = Profile::settingString(QStringLiteral("segyDirectory"));
    m_load_unfiltered = Profile::settingInt(QStringLiteral("load_unfiltered"), 0);
    m_separated = Profile::settingInt(QStringLiteral("separated"), 1);
    m_modelessLines = Profile::settingInt(QStringLiteral("modelessLines"), 1);
    m_user_version = Profile::settingInt(QStringLiteral("user_version"), 10);
    m_seismicDatabase = Profile::settingString(QStringLiteral("seismicDatabase"));
    // A failure here does not stop the reading: its text waits in m_keyStoreMessage, and m_dbPass
    // may still hold a usable key from the settings.
    const Status key = LoadDbPass();
    m_keyStoreMessage = key.ok() ? QString() : key.message();
    m_texteditor = Profile::settingString(QStringLiteral("texteditor"), m_defaultTextEditor);
    m_net_hostname = Profile::settingString(QStringLiteral("net_hostname"));
    m_net_port = Profile::settingInt(QStringLiteral("net_port"), 1278);
    m_colorclick = platform::ColorRef(Profile::settingInt(QStringLiteral("colorclick"), 0xff0000));
    // Neither is written back: a person sets them in the settings file.
    m_userName = Profile::settingString(QStringLiteral("userName"));
    // Replaces the name set by the constructor; an absent setting gives the built-in one again.
    app::setDeveloperUserName(
        Profile::settingString(QStringLiteral("developerUserName"), app::defaultDeveloperUserName()));
}

void CzelmorApp::WriteNetworkSettings() {
    Profile::writeSettingInt(QStringLiteral("net_port"), m_net_port);
    Profile::writeSettingString(QStringLiteral("net_hostname"), m_net_hostname);
}

void CzelmorApp::WriteSettings() {
    Profile::writeSettingString(QStringLiteral("workingDirectory"), m_workingDirectory);
    Profile::writeSettingString(QStringLiteral("segyDirectory"), m_segyDirectory);
    Profile::writeSettingInt(QStringLiteral("load_unfiltered"), m_load_unfiltered);
    Profile::writeSettingInt(QStringLiteral("separated"), m_separated);
    Profile::writeSettingInt(QStringLiteral("modelessLines"), m_modelessLines);
    Profile::writeSettingString(QStringLiteral("seismicDatabase"), m_seismicDatabase);
    Profile::writeSettingString(QStringLiteral("texteditor"), m_texteditor);
    WriteNetworkSettings();
}

// With /srv as the current folder, "a.db" and "./a.db" both give "dbPass:/srv/a.db" in local mode.
QString CzelmorApp::DbPassName(const QString& path) {
    // A networked path names a file on the server and stays as given; a local one is made absolute, so a
    // file has one name however the settings spelled it.
    const QString file = db::networkMode() ? path : QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    // Both values go into one arg call, so a "%1" inside the path is not replaced in turn.
    return QStringLiteral("%1:%2").arg(QLatin1String(kDbPassName), file);
}

Status CzelmorApp::LoadDbPass() {
    // Cleared first, so the key of a database selected earlier cannot stay in use when the read
    // fails.
    m_dbPass.clear();
    if (m_seismicDatabase.isEmpty()) return Status();
    return SettleOlderKey(m_seismicDatabase, m_dbPass);
}

// key can be filled even when a failure is returned, so the caller should take both: the key to
// open the file and the message to show.
Status CzelmorApp::SettleOlderKey(const QString& path, QString& key) {
    platform::CredentialStore& store = platform::credentialStore();
    const QString name = DbPassName(path);
    const QString older = QString::fromLatin1(kDbPassName);
    const QString settings = QString::fromLatin1(Profile::kSettings);
    const QString clear = Profile::settingString(older);
    // A failed result means the store could not be read, which differs from an empty value,
    // meaning no key is kept; only the latter may lead to a move.
    const platform::Result<QString> own = store.read(name);
    if (!own) {
        // A clear copy still opens the file for this run.
        if (!clear.isEmpty()) key = clear;
        return Status::failure(own.message());
    }
    key = own.value();
    QString found = clear;
    // The single older entry is read only when neither the settings nor the file's own entry gave
    // a key.
    if (found.isEmpty() && key.isEmpty()) {
        const platform::Result<QString> single = store.read(older);
        if (!single) return Status::failure(single.message());
        found = single.value();
    }
    if (found.isEmpty()) return Status();
    // With an empty own entry and "k1" in the settings, key becomes "k1" and is stored. With "k2"
    // in the own entry, "k2" stays and "k1" is only removed below.
    if (key.isEmpty()) {
        key = found;
        // Returns before the removals, so the next start finds the key in its old place and can
        // try again.
        if (const Status moved = platform::writeConfirmed(store, name, found); !moved) return moved;
    }
    if (!clear.isEmpty()) Profile::remove(settings, older);
    return store.remove(older);
}

Status CzelmorApp::StoreDbPass(const QString& path, const QString& key) {
    const QString name = DbPassName(path);
    if (const Status stored = platform::writeConfirmed(platform::credentialStore(), name, key); !stored)
        return stored;
    // A clear copy stood for the selected file's key only; another file's entry leaves it.
    const QString clear = QString::fromLatin1(kDbPassName);
    const QString settings = QString::fromLatin1(Profile::kSettings);
    // Names are compared rather than paths, so two spellings of the selected file match. The empty
    // path is ruled out first, since DbPassName makes a name from it too.
    if (!m_seismicDatabase.isEmpty() && name == DbPassName(m_seismicDatabase) &&
        Profile::contains(settings, clear))
        Profile::remove(settings, clear);
    return Status();
}

Status CzelmorApp::RestoreDbPass() {
    // m_seismicDatabase must still name the open file here, as it decides which entry is written
    // or removed.
    if (!m_dbPass.isEmpty()) return StoreDbPass(m_seismicDatabase, m_dbPass);
    // Without a key in use nothing is kept in the store; an empty entry reads as nothing stored.
    return platform::credentialStore().remove(DbPassName(m_seismicDatabase));
}

void CzelmorApp::DeriveProgramDirectories(const QString& programFolder) {
    m_programFolder = QDir::cleanPath(programFolder);
    const QString beside = QDir(m_programFolder).filePath(QStringLiteral("users"));
    // mkpath also succeeds for a folder that already exists, so being able to write there is
    // tested separately.
    if (QDir().mkpath(beside) && QFileInfo(beside).isDir() && QFileInfo(beside).isWritable()) {
        m_usersDirectory = beside;
        return;
    }
    // An installed program's folder is not writable: keep the users folder with the user's data.
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    m_usersDirectory = QDir(data).filePath(QStringLiteral("users"));
    QDir().mkpath(m_usersDirectory);
}

void CzelmorApp::SetDatabasePaths() {
    // An empty path is handled apart, because QFileInfo would otherwise resolve it against the
    // current folder.
    if (m_seismicDatabase.isEmpty()) {
        m_dbDirectory.clear();
        m_dbFileName.clear();
        return;
    }
    const QFileInfo info(m_seismicDatabase);
    m_dbDirectory = info.absolutePath();
    m_dbFileName = info.fileName();
}

// The default editor "/usr/bin/xdg-open" gives "/usr/bin" and "xdg-open".
void CzelmorApp::SetEditorPaths() {
    if (m_texteditor.isEmpty()) {
        m_editorDir.clear();
        m_editorFile.clear();
        return;
    }
    const QFileInfo info(m_texteditor);
    m_editorDir = info.absolutePath();
    m_editorFile = info.fileName();
}

void CzelmorApp::RefreshDbModificationTime() {
    const QFileInfo info(m_seismicDatabase);
    // A missing file clears the text, so the time of an earlier database is not shown for this
    // one.
    if (m_seismicDatabase.isEmpty() || !info.exists()) {
        m_dbModificationTime.clear();
        return;
    }
    // Year first and zero-padded, so these texts sort in order of local time.
    m_dbModificationTime = info.lastModified().toLocalTime().toString(QStringLiteral("yyyy.MM.dd HH:mm:ss"));
}

void CzelmorApp::ShowMessage(const QString& text) {
    // Overwrites whatever m_message held, and the text stays there after the box closes.
    m_message = text;
    platform::ui().messageBox(m_message, QString(), platform::MB_OK);
}
