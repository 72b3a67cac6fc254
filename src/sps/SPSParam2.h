#pragma once

#include <QDialog>
#include <QString>

class CColorStatic;
class CzelmorApp;
class QComboBox;
class QLabel;

// Asks for the output folder, the SPS layout and the output Lambert zone of an export run.
class CSPSParam2 : public QDialog {
    Q_OBJECT
public:
    enum : int {
        IDD = 33538,
        IDC_FOLDER = 33304,
        IDC_VERSION = 33251,
        IDC_PROJECTION = 33161,
        IDC_OUTPUT_ZONE = 1132,
    };

    explicit CSPSParam2(CzelmorApp& app, QWidget* parent = nullptr);

    // In: the folder, the current projection's name and its zone index; out: the folder, the version
    // index (0 "1.0", 1 "2.1") and the output zone index.
    QString m_folder;
    QString m_projectionName;
    int m_sourceZone = 0;
    int m_versionIndex = 0;
    int m_outputZone = 0;

    void OnInitDialog();
    // Folder text 33304: the folder picker; a cancelled pick leaves the prompt to click.
    void OnClickFolder();
    void OnOK();

    CColorStatic* folderText() const { return m_folderText; }
    QComboBox* versionCombo() const { return m_version; }
    QComboBox* zoneCombo() const { return m_zone; }
    QLabel* projectionText() const { return m_projection; }

private:
    CzelmorApp& m_app;
    CColorStatic* m_folderText = nullptr;
    QComboBox* m_version = nullptr;
    QLabel* m_projection = nullptr;
    QComboBox* m_zone = nullptr;
};
