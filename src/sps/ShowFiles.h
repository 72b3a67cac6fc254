#pragma once

#include <QDialog>

class CListBoxEx;
class CzelmorApp;
class QLabel;

// Lists the files an SPS export run made; a click on a name opens the file in the text editor.
class CShowFiles : public QDialog {
    Q_OBJECT
public:
    enum : int {
        IDD = 460,
        IDC_FOLDER = 1507,
        IDC_FILES = 1001,
    };

    explicit CShowFiles(CzelmorApp& app, QWidget* parent = nullptr);

    void OnInitDialog();
    // A selected name opens "folder/name".
    void OnSelectFile();
    // Exit: the list of the run is emptied.
    void OnExit();

    QLabel* folderText() const { return m_folder; }
    CListBoxEx* list() const { return m_list; }

private:
    CzelmorApp& m_app;
    QLabel* m_folder = nullptr;
    CListBoxEx* m_list = nullptr;
};
