#pragma once

#include <QDialog>
#include <QString>

class CColorStatic;
class CzelmorApp;
class QComboBox;
class QLabel;

// Asks for the output folder and the SPS layout of an export run.
class CSPSParam1 : public QDialog {
    Q_OBJECT
public:
    enum : int {
        IDD = 33295,
        IDC_PATH_LABEL = 1202,
        IDC_FOLDER = 33304,
        IDC_VERSION = 33251,
    };

    explicit CSPSParam1(CzelmorApp& app, QWidget* parent = nullptr);

    // In: the folder shown; out: the folder and the version index (0 "1.0", 1 "2.1").
    QString m_folder;
    int m_versionIndex = 0;

    void OnInitDialog();
    // Label 1202: the folder picker, starting at the folder shown; a cancelled pick keeps it.
    void OnClickPath();
    void OnOK();

    QLabel* folderText() const { return m_folderText; }
    QComboBox* versionCombo() const { return m_version; }

private:
    CzelmorApp& m_app;
    CColorStatic* m_pathLabel = nullptr;
    QLabel* m_folderText = nullptr;
    QComboBox* m_version = nullptr;
};
