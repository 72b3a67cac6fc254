#pragma once

#include <QDialog>
#include <QString>

#include <memory>

class CSqliteDBRecordSet;
class CzelmorApp;
class QGridLayout;
class QLabel;

// The about box: program version and build date, the main database's path and user version, and the
// version and source date of the SQLite library that serves it.
class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    enum : int {
        IDC_VERSION = 1010,
        IDC_BUILT = 1652,
        IDC_DATABASE = 1028,
        IDC_USER_VERSION = 1513,
        IDC_SQLITE_VERSION = 1181,
        IDC_SQLITE_SOURCE_ID = 1182,
    };
    // The source id begins with the check-in date and time (YYYY-MM-DD hh:mm:ss); the hash after it is not
    // shown.
    static constexpr int kSourceIdLength = 19;

    explicit CAboutDlg(CzelmorApp& app, QWidget* parent = nullptr);
    ~CAboutDlg() override;

    // Reads the values from the main database and shows them; a failed query is reported and leaves
    // every field empty. False after a failure.
    bool OnInitDialog();

    // The text a field shows now.
    QString fieldText(int id) const;

    QString m_version;
    QString m_database;
    QString m_userVersion;
    QString m_sqliteVersion;
    QString m_sqliteSourceId;
    std::unique_ptr<CSqliteDBRecordSet> m_query;

public slots:
    void reject() override;

private:
    QLabel* addField(QGridLayout* grid, int row, const QString& caption, int id);

    CzelmorApp& m_app;
};
