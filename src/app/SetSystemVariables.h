#pragma once

#include <QDialog>
#include <QString>

class CzelmorApp;
class QAbstractButton;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The program's settings: working and SEG-Y folders, text editor, unfiltered loading, united or separated
// SPS databases, modal or modeless lines table, and the listing limits of the displayed-objects lists.
// The caller fills the members, runs the dialog and reads them back after IDOK; the text editor comes
// from the application when the dialog opens.
class CSetSystemVariables : public QDialog {
    Q_OBJECT
public:
    enum : int {
        IDD = 388,
        IDC_WORKING_DIRECTORY_LABEL = 1260,
        IDC_WORKING_DIRECTORY = 1261,
        IDC_SEGY_DIRECTORY_LABEL = 1277,
        IDC_SEGY_DIRECTORY = 1278,
        IDC_TEXT_EDITOR_LABEL = 1585,
        IDC_TEXT_EDITOR = 1586,
        IDC_LOAD_UNFILTERED = 1315,
        IDC_LISTED_WELLS = 1316,
        IDC_LISTED_WELLS_IN_FRAME = 1522,
        IDC_LISTED_UPHOLES = 1523,
        IDC_UNITED = 1381,
        IDC_SEPARATED = 1226,
        IDC_MODAL_LINES = 1415,
        IDC_MODELESS_LINES = 1314,
        IDC_DEFAULT_TEXT_EDITOR = 1575,
    };

    explicit CSetSystemVariables(CzelmorApp& app, QWidget* parent = nullptr);
    ~CSetSystemVariables() override;

    // Writes the members into the controls and takes the application's text editor into the edit.
    void OnInitDialog();

    void OnBrowseWorkingDirectory();
    void OnBrowseSegyDirectory();
    void OnBrowseTextEditor();
    void OnDefaultTextEditor();
    // Takes the edit's text; the path is checked on OK, not while it is being typed.
    void OnChangeTextEditor();
    // Reads the controls; accepts only integer counts and an existing text editor.
    bool OnOK();

    // The control with this id (tests and layout).
    QWidget* control(int id) const;

    QString m_workingDirectory;
    QString m_segyDirectory;
    QString m_textEditor;
    int m_loadUnfiltered = 0;
    int m_listedWells = 100;
    int m_listedWellsInFrame = 100;
    int m_listedUpholes = 100;
    int m_separated = 0;
    int m_modelessLines = 0;
    QString m_message;

public slots:
    void accept() override;
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void writeControls();

    CzelmorApp& m_app;
    bool m_initialised = false;
    QLabel* m_workingDirectoryText;
    QLabel* m_segyDirectoryText;
    QLineEdit* m_textEditorEdit;
    QCheckBox* m_loadUnfilteredCheck;
    QLineEdit* m_listedWellsEdit;
    QLineEdit* m_listedWellsInFrameEdit;
    QLineEdit* m_listedUpholesEdit;
    QRadioButton* m_unitedRadio;
    QRadioButton* m_separatedRadio;
    QRadioButton* m_modalRadio;
    QRadioButton* m_modelessRadio;
};
