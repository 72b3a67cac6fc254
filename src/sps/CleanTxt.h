#pragma once

#include <QDialog>
#include <QString>

#include <memory>

class CColorStatic;
class CListCtrlEx;
class CzelmorApp;
class QLabel;
class QPushButton;

namespace controls {
class DialogLayout;
}

// The dialog that cleans text files the person picks of byte-order marks and control bytes and lists the
// outcome per file.
class CCleanTxt : public QDialog {
    Q_OBJECT
public:
    enum : int {
        IDD = 456,
        IDC_FOLDER = 1577,
        IDC_SELECT_FILES = 1579,
        IDC_FILES = 1001,
    };

    explicit CCleanTxt(CzelmorApp& app, QWidget* parent = nullptr);
    ~CCleanTxt() override;

    // The folder of the picked files, shown above the list.
    QString m_folder;

    void OnInitDialog();
    // Label 1579: picks files and cleans each of them.
    void OnSelectFiles();
    // The text of column 1 for a cleaning result.
    static QString outcomeText(int result);

    CListCtrlEx* list() const { return m_list; }
    QLabel* folderLabel() const { return m_folderLabel; }
    CColorStatic* selectLabel() const { return m_select; }

private:
    CzelmorApp& m_app;
    CColorStatic* m_select = nullptr;
    QLabel* m_folderLabel = nullptr;
    CListCtrlEx* m_list = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    std::unique_ptr<controls::DialogLayout> m_layout;
};
