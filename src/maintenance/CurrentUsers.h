#pragma once

#include <QDialog>
#include <QStringList>

class QListWidget;

namespace maintenance {

// "Current users": the names of the files in the users directory.
class CCurrentUsers : public QDialog {
    Q_OBJECT
public:
    enum : int { IDD = 409, IDC_USER_LIST = 1197 };

    CCurrentUsers(const QString& usersDirectory, QWidget* parent = nullptr);

    bool OnInitDialog();
    // The file names of a directory, sorted; sub-directories are left out.
    static QStringList FileNames(const QString& directory);

    QListWidget& userList() const { return *m_userList; }

private:
    QString m_directory;
    QListWidget* m_userList = nullptr;
};

} // namespace maintenance
