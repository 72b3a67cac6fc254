// CzelmorApp: the networked variant's start-up question and its openings over the server.
#include "app/zelmorApp.h"

#include "app/Net.h"
#include "db/DatabaseOpen.h"
#include "db/SqliteDBEx.h"
#include "db/TextEncoding.h"
#include "platform/Ui.h"

#include <QFileInfo>

using platform::Status;

bool CzelmorApp::AskServerAtStartup() {
    if (!m_net_hostname.isEmpty()) return true;
    CNet dialog(m_pMainWnd);
    dialog.m_hostName = m_net_hostname;
    dialog.m_port = m_net_port;
    dialog.OnInitDialog();
    if (platform::ui().runModal(dialog) != platform::IDOK) return false;
    m_net_hostname = dialog.m_hostName;
    m_net_port = dialog.m_port;
    return true;
}

bool CzelmorApp::ConnectToServer(CSqliteDB& db, const QString& file, const QString& key, QString& failure) {
    auto* remote = dynamic_cast<CSqliteDBEx*>(&db);
    if (!remote) {
        failure = QStringLiteral("No connection to server");
        return false;
    }
    if (remote->Connect(m_net_hostname, m_net_port, m_loginUser, m_loginPassword, file, key) == 0)
        return true;
    failure = remote->m_errorText;
    return false;
}

int CzelmorApp::ConnectMainDatabase(const QString& path, const QString& key) {
    if (m_mainDb->m_state != 0) m_mainDb->Close();
    QString failure;
    if (!ConnectToServer(*m_mainDb, path, key, failure)) {
        ShowMessage(QStringLiteral("%1 (key:%2)\nconnect error\n%3").arg(path, db::MaskedKey(key), failure));
        m_serverRefused = true;
        platform::ui().exitProcess(0);
        return 0;
    }
    const Status opened = db::PrepareMainDatabase(*m_mainDb, *m_masterSet, m_workingDirectory, path,
                                                  &CzelmorApp::AddTablesToForeignDatabase);
    if (!opened) {
        if (!opened.message().isEmpty()) ShowMessage(opened.message());
        return 0;
    }
    return 1;
}

Status CzelmorApp::ConnectSps(CSqliteDB& db, const QString& path, db::SpsKind kind, bool createIndexes) {
    if (db.m_state != 0) db.Close();
    // The server keeps the SPS files beside its main database: they go by their bare name, unkeyed.
    const QString name = QFileInfo(path).fileName();
    QString failure;
    if (!ConnectToServer(db, name, QString(), failure))
        return Status::failure(
            QStringLiteral("%1 (key:%2)\nconnect error\n%3").arg(name, db::MaskedKey(QString()), failure));
    // The server's file is attached to the main database only in its text encoding, and the conversion
    // runs only where the file lies: a file of another encoding is refused before anything touches it. A
    // new, empty file takes the main database's encoding in the preparation. The count reads the file's
    // schema first, so that the encoding asked is the file's own.
    const QString encoding = MainTextEncoding();
    if (!encoding.isEmpty()) {
        CSqliteDBRecordSet& set = *m_masterSet;
        if (set.Query(QStringLiteral("SELECT count(*) FROM sqlite_master"), db) !=
                CSqliteDBRecordSet::SRS_OK ||
            set.GetRowCount() < 1) {
            const QString error = set.m_errorText;
            db.Close();
            return Status::failure(
                QStringLiteral("%1\nSELECT count(*) FROM sqlite_master\n%2").arg(name, error));
        }
        const bool empty = set.cell(0, 0).toString() == QLatin1String("0");
        const QString has = empty ? QString() : db::ConnectionTextEncoding(db);
        if (!has.isEmpty() && has != encoding) {
            db.Close();
            return Status::failure(
                QStringLiteral("%1 on the server is in %2, the main database in %3: the two can only be "
                               "changed together in one text encoding, and files on the server are not "
                               "converted over the network.\nOpen %1 once with this program in local mode "
                               "on the server's computer, which converts it to %3, or make it anew in %3; "
                               "then try again.")
                    .arg(name, has, encoding));
        }
    }
    return db::PrepareSpsDatabase(db, *m_masterSet, kind, createIndexes, encoding);
}
