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
CzelmorApp* g_app = nullptr;
} // namespace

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
    CreateDatabaseObjects();
    // The Private commands follow the built-in developer name until the settings are read.
    app::setDeveloperUserName(app::defaultDeveloperUserName());
    // A file written otherwise than asked (its group changed, written in place) is said by whichever
    // command wrote it.
    platform::WholeFile::setNoticeHandler([](const QString& notice) {
        platform::ui().messageBox(notice, QString(), platform::MB_OK | platform::MB_ICONWARNING);
    });
    g_app = this;
}

CzelmorApp::~CzelmorApp() {
    if (g_app == this) {
        g_app = nullptr;
        platform::WholeFile::setNoticeHandler({});
    }
}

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
    for (app::CacheIndex* index : {&m_countryIndex, &m_projectionIndex, &m_clientIndex, &m_processorIndex,
                                   &m_processingTypeIndex, &m_contractorIndex, &m_instrumentIndex})
        index->clear();
    m_checkedSps2D.forget();
    m_checkedSps3D.forget();
}

void CzelmorApp::ReadSettings() {
    m_workingDirectory = Profile::settingString(QStringLiteral("workingDirectory"));
    m_segyDirectory = Profile::settingString(QStringLiteral("segyDirectory"));
    m_load_unfiltered = Profile::settingInt(QStringLiteral("load_unfiltered"), 0);
    m_separated = Profile::settingInt(QStringLiteral("separated"), 1);
    m_modelessLines = Profile::settingInt(QStringLiteral("modelessLines"), 1);
    m_user_version = Profile::settingInt(QStringLiteral("user_version"), 10);
    m_seismicDatabase = Profile::settingString(QStringLiteral("seismicDatabase"));
    const Status key = LoadDbPass();
    m_keyStoreMessage = key.ok() ? QString() : key.message();
    m_texteditor = Profile::settingString(QStringLiteral("texteditor"), m_defaultTextEditor);
    m_net_hostname = Profile::settingString(QStringLiteral("net_hostname"));
    m_net_port = Profile::settingInt(QStringLiteral("net_port"), 1278);
    m_colorclick = platform::ColorRef(Profile::settingInt(QStringLiteral("colorclick"), 0xff0000));
    // Neither is written back: a person sets them in the settings file.
    m_userName = Profile::settingString(QStringLiteral("userName"));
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

Status CzelmorApp::LoadDbPass() {
    const QString name = QString::fromLatin1(kDbPassName);
    platform::CredentialStore& store = platform::credentialStore();
    const QString clear = Profile::settingString(name);
    if (!clear.isEmpty()) {
        // A key kept in clear by an older setup: use it, and move it only once the store holds it.
        m_dbPass = clear;
        const Status moved = platform::writeConfirmed(store, name, clear);
        if (!moved) return moved;
        Profile::remove(QString::fromLatin1(Profile::kSettings), name);
        return Status();
    }
    const platform::Result<QString> stored = store.read(name);
    if (!stored) {
        m_dbPass.clear();
        return Status::failure(stored.message());
    }
    m_dbPass = stored.value();
    return Status();
}

Status CzelmorApp::StoreDbPass(const QString& key) {
    const QString name = QString::fromLatin1(kDbPassName);
    const Status stored = platform::writeConfirmed(platform::credentialStore(), name, key);
    if (!stored) return stored;
    if (Profile::contains(QString::fromLatin1(Profile::kSettings), name))
        Profile::remove(QString::fromLatin1(Profile::kSettings), name);
    return Status();
}

Status CzelmorApp::RestoreDbPass() {
    if (!m_dbPass.isEmpty()) return StoreDbPass(m_dbPass);
    // Without a key in use nothing is kept in the store; an empty entry reads as nothing stored.
    return platform::credentialStore().remove(QString::fromLatin1(kDbPassName));
}

void CzelmorApp::DeriveProgramDirectories(const QString& programFolder) {
    m_programFolder = QDir::cleanPath(programFolder);
    const QString beside = QDir(m_programFolder).filePath(QStringLiteral("users"));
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
    if (m_seismicDatabase.isEmpty()) {
        m_dbDirectory.clear();
        m_dbFileName.clear();
        return;
    }
    const QFileInfo info(m_seismicDatabase);
    m_dbDirectory = info.absolutePath();
    m_dbFileName = info.fileName();
}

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
    if (m_seismicDatabase.isEmpty() || !info.exists()) {
        m_dbModificationTime.clear();
        return;
    }
    m_dbModificationTime = info.lastModified().toLocalTime().toString(QStringLiteral("yyyy.MM.dd HH:mm:ss"));
}

void CzelmorApp::ShowMessage(const QString& text) {
    m_message = text;
    platform::ui().messageBox(m_message, QString(), platform::MB_OK);
}
