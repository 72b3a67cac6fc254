/*
 * Shows the names of the files in one directory in a sorted list, read once during construction
 * and again at each later call of OnInitDialog.
 */
#include "maintenance/CurrentUsers.h"

#include <QDir>
#include <QListWidget>
#include <QVBoxLayout>

namespace maintenance {

CCurrentUsers::CCurrentUsers(const QString& usersDirectory, QWidget* parent)
    : QDialog(parent), m_directory(usersDirectory) {
    setObjectName(QString::number(IDD));
    setWindowTitle(QStringLiteral("Current users"));
    auto* top = new QVBoxLayout(this);
    m_userList = new QListWidget(this);
    m_userList->setObjectName(QString::number(IDC_USER_LIST));
    m_userList->setSortingEnabled(true);
    top->addWidget(m_userList);
    OnInitDialog();
}

QStringList CCurrentUsers::FileNames(const QString& directory) {
    // QDir takes an empty path as the working directory, so without this test an unset directory
    // would list unrelated files.
    if (directory.isEmpty()) return {};
    return QDir(directory).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

bool CCurrentUsers::OnInitDialog() {
    m_userList->clear();
    m_userList->addItems(FileNames(m_directory));
    if (m_userList->count() > 0) m_userList->setCurrentRow(0);
    return true;
}

} // namespace maintenance

#include "moc_CurrentUsers.cpp"
