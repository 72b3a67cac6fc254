// CzelmorApp: start-up, the main window's title and the build date.
#include "app/zelmorApp.h"

#include "app/BuildDate.h"
#include "app/KeyBeforeChange.h"
#include "app/MainFrame.h"
#include "app/MissingSpsFiles.h"
#include "app/Title.h"
#include "db/Factory.h"
#include "platform/Ui.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

#include <clocale>

namespace {

const QString& selectionPrompt() {
    static const QString prompt =
        QStringLiteral("Database or key bellow is not correct. Select other database or key!");
    return prompt;
}

QString selectedMessage(const QString& path) {
    return QStringLiteral("%1 database successfully selected.\nRestart program to use the new database!")
        .arg(path);
}

// Text compares the Hungarian way wherever the C library compares it (when that locale is installed;
// the lists sort with their own Hungarian collator either way), and numbers keep a decimal point.
void setProgramLocale() {
    for (const char* name : {"hu_HU.UTF-8", "hu_HU.utf8", "hu_HU"})
        if (std::setlocale(LC_COLLATE, name)) break;
    std::setlocale(LC_NUMERIC, "C");
}

} // namespace

bool CzelmorApp::InitInstance() {
    m_networkMode = m_networkedStart ? 1 : 0;
    db::setNetworkMode(m_networkMode != 0);
    m_processId = QCoreApplication::applicationPid();
    setProgramLocale();
    m_relationsById = 1;
    // The settings live under this name.
    QCoreApplication::setOrganizationName(QStringLiteral("zelmor"));
    QCoreApplication::setApplicationName(QStringLiteral("zelmor"));

    // The main window with its document and view, shown behind the dialogs of the start-up.
    m_mainFrame = std::make_unique<CMainFrame>();
    m_pMainWnd = m_mainFrame.get();
    m_pMainWnd->show();

    FormatBuildDate();
    DeriveProgramDirectories(QCoreApplication::applicationDirPath());
    ReadSettings();
    m_loginUser.clear();
    m_loginPassword.clear();
    m_loginKey = m_dbPass;
    m_listedWells = 100;
    m_listedWellsInFrame = 100;
    m_listedUpholes = 100;
    if (m_networkMode && !AskServerAtStartup()) return false;
    CreateDatabaseObjects();

    if (!QFileInfo(m_workingDirectory).isDir()) {
        SetSystemVariables();
        if (!QFileInfo(m_workingDirectory).isDir()) {
            ShowMessage(QStringLiteral("%1 directory does not exists!").arg(m_workingDirectory));
            return false;
        }
    }

    // A refused main database leads to the selection. A key that the credential store cannot keep is
    // tried at once, for this run; anything saved needs a new start; nothing chosen ends the program,
    // which would otherwise run on a database it refused.
    if (!m_networkMode) app::SettleStoppedKeyChange(*this);
    while (OpenMainDatabase(m_seismicDatabase, m_dbPass) == 0) {
        if (m_serverRefused) return false;
        const int selected = SelectDatabase(selectionPrompt());
        if (selected == 0) {
            ShowMessage(selectedMessage(m_seismicDatabase));
            platform::ui().exitProcess(0);
            return false;
        }
        if (selected == 2) {
            m_dbPass = m_unsavedKey;
            m_unsavedKey.clear();
            continue;
        }
        // A database created from the selection is opened at once.
        if (selected == 3) continue;
        ShowMessage(QStringLiteral("%1 database was not opened.\nThe program ends!").arg(m_seismicDatabase));
        platform::ui().exitProcess(0);
        return false;
    }

    WriteNetworkSettings();
    // There is no login: everybody has both rights.
    m_isRoot = 1;
    m_mayEdit = 1;
    m_groupName = QStringLiteral("root");
    SetDatabasePaths();

    if (m_separated == 0) {
        struct United {
            const char* name;
            db::SpsKind kind;
            QString& fileName;
            QString& path;
            int (CzelmorApp::*open)(const QString&, db::SpsOpening);
        };
        const United united[] = {
            {"sps2D.db", db::SpsKind::TwoD, m_sps2DName, m_sps2DPath, &CzelmorApp::OpenSps2DDatabase},
            {"sps3D.db", db::SpsKind::ThreeD, m_sps3DName, m_sps3DPath, &CzelmorApp::OpenSps3DDatabase}};
        // The selection is offered once: after a Cancel the start goes on without what it could not open.
        bool offered = false;
        for (const United& sps : united) {
            sps.fileName = QString::fromLatin1(sps.name);
            sps.path = QDir(m_dbDirectory).filePath(sps.fileName);
            const bool missing = !QFileInfo::exists(sps.path);
            // A main database that holds no SPS data of the kind never needed the file: nothing is missing,
            // and its first import makes it.
            if (missing && !m_networkMode && !app::SpsDataRecorded(*this, sps.kind)) continue;
            // The opening says why a file is refused (another main database's, or unreadable).
            if (!missing && (this->*sps.open)(sps.path, db::SpsOpening::Existing) != 0) continue;
            // A file on the server is as the server has it; nothing chosen here changes that.
            if (!missing && m_networkMode) return false;
            // A missing united file, or one refused, may mean the wrong main database: the selection is
            // offered. Kept, a missing file stays missing (only an import makes it) and a refused one stays
            // closed; every command over it names it, and the program goes on.
            if (!offered) {
                offered = true;
                const int selected = SelectDatabase(selectionPrompt());
                if (selected == 2) m_unsavedKey.clear();
                if (selected == 0 || selected == 3) {
                    ShowMessage(selectedMessage(m_seismicDatabase));
                    platform::ui().exitProcess(0);
                    return false;
                }
                if (missing && QFileInfo::exists(sps.path) &&
                    (this->*sps.open)(sps.path, db::SpsOpening::Existing) != 0)
                    continue;
            }
            if (!missing || QFileInfo::exists(sps.path))
                ShowMessage(
                    QStringLiteral("%1 stays closed: the program goes on without it, and every command "
                                   "that needs it says why.")
                        .arg(QDir::toNativeSeparators(sps.path)));
        }
    }

    m_user_version = QueryMainSql(QStringLiteral("PRAGMA user_version")) && m_querySet->GetRowCount() > 0
                         ? m_querySet->cell(0, 0).toInt()
                         : 0;

    // Asked once: on Cancel the program runs without an editor and says so when a report is shown.
    if (!QFileInfo::exists(m_texteditor)) {
        ShowMessage(
            QStringLiteral("%1\ntext editor does not exist.\nSelect new texteditor!").arg(m_texteditor));
        SetSystemVariables();
    }
    SetEditorPaths();

    if (LoadLookupCaches() == 0) return false;

    m_currentProjectionId.clear();
    m_projectsCreated = 0;
    m_linesCreated = 0;
    m_sps2DCreated = 0;
    m_sps3DCreated = 0;
    m_reshowParent = 0;
    m_reshowParent2 = 0;

    m_pMainWnd->show();
    static_cast<CMainFrame*>(m_pMainWnd)->UpdateCommandStates();
    m_pMainWnd->update();
    UpdateTitle();
    return true;
}

void CzelmorApp::UpdateTitle() {
    RefreshDbModificationTime();
    m_message = app::FormatTitle(*this);
    if (m_pMainWnd) m_pMainWnd->setWindowTitle(m_message);
}

void CzelmorApp::FormatBuildDate() {
    m_buildDate = app::FormatBuildDate(QStringLiteral(__DATE__), QStringLiteral(__TIME__));
}

int CzelmorApp::CheckTextEditor() {
    if (!m_texteditor.isEmpty() && QFileInfo::exists(m_texteditor)) return 1;
    ShowMessage(QStringLiteral("%1\ntext editor does not exist!").arg(m_texteditor));
    return 0;
}
