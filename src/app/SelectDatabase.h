#pragma once

#include <QDialog>
#include <QString>

class CzelmorApp;
class QLabel;
class QLineEdit;

// Chooses the main database file and its key. The key field is a password field that opens empty: the
// key is typed, never shown. The caller sets the caption and the path, runs the dialog and reads
// m_databasePath and m_key after IDOK.
class CSelectDatabase : public QDialog {
    Q_OBJECT
public:
    enum : int { IDD = 387, IDC_DATABASE_PATH = 1028, IDC_KEY = 1259, IDC_MAIN_DATABASE_LABEL = 1191 };

    explicit CSelectDatabase(CzelmorApp& app, QWidget* parent = nullptr);
    ~CSelectDatabase() override;

    // Title from m_caption, path and key into the controls.
    void OnInitDialog();
    // The click on "Main database:": an open-file picker for the database file.
    void OnBrowseDatabase();
    void OnOK();

    QWidget* control(int id) const;

    QString m_caption;
    QString m_databasePath;
    QString m_key;

public slots:
    void accept() override;
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    CzelmorApp& m_app;
    bool m_initialised = false;
    QLabel* m_pathText;
    QLineEdit* m_keyEdit;
};
