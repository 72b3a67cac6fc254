#pragma once

#include <QDialog>
#include <QString>

class QListWidget;

// Shows the lines of a text file in a fixed-pitch font, read-only. Ends with IDCANCEL.
class CDisplayTextFile : public QDialog {
    Q_OBJECT
public:
    enum : int { IDD = 33234, IDC_LINES = 33235 };

    explicit CDisplayTextFile(QWidget* parent = nullptr);
    ~CDisplayTextFile() override;

    // Reads m_path into the list; runs when first shown unless the caller ran it already. A file that
    // cannot be read is reported with "%s file open error!\n%s" and the list stays empty.
    void OnInitDialog();

    QListWidget* lines() const { return m_lines; }

    QString m_path;
    QString m_caption;

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QListWidget* m_lines = nullptr;
    bool m_initialised = false;
};
