#pragma once

#include <QDialog>
#include <QString>

class CColorStatic;
class CzelmorApp;
class QLabel;
class QPushButton;

// Picks a text file, with an explanation of what it should hold and a way to look at it first. On IDOK
// m_path is the chosen file.
class CSelectTxtFile : public QDialog {
    Q_OBJECT
public:
    enum : int { IDD = 318, IDC_DESCRIPTION = 1018, IDC_FILE = 1019, IDC_SHOW = 1020 };

    explicit CSelectTxtFile(CzelmorApp& app, QWidget* parent = nullptr);
    ~CSelectTxtFile() override;

    // Shows the members; runs when first shown unless the caller ran it already.
    void OnInitDialog();
    // A click on the file label: the file picker; a confirmed file enables "Show text file" and OK.
    void OnFileClicked();
    // "Show text file": the chosen file in the text editor.
    void OnShowFile();
    void OnOK();
    // The file picker's filter for the extension, in both cases, and all files.
    QString FileFilter() const;

    QLabel* descriptionLabel() const { return m_descriptionLabel; }
    CColorStatic* fileLabel() const { return m_fileLabel; }
    QPushButton* showButton() const { return m_show; }
    QPushButton* okButton() const { return m_ok; }

    QString m_caption;
    QString m_description;
    QString m_extension;
    QString m_path;

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    CzelmorApp& m_app;
    QLabel* m_descriptionLabel = nullptr;
    CColorStatic* m_fileLabel = nullptr;
    QPushButton* m_show = nullptr;
    QPushButton* m_ok = nullptr;
    bool m_initialised = false;
};
