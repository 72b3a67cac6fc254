#pragma once

#include "controls/DialogLayout.h"

#include <QDialog>
#include <QString>

class QPlainTextEdit;

// Asks for a comment of several lines under a caption; the text grows with the window. On IDOK
// m_comment holds the text.
class CComment : public QDialog {
    Q_OBJECT
public:
    enum : int { IDD = 359, IDC_COMMENT = 1005 };

    explicit CComment(QWidget* parent = nullptr);
    ~CComment() override;

    // Anchors the controls and shows the caption and the text; runs when first shown unless the
    // caller ran it already.
    void OnInitDialog();
    void OnOK();

    QPlainTextEdit* edit() const { return m_edit; }
    controls::DialogLayout& layout() { return m_layout; }

    QString m_comment;
    QString m_caption;

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QPlainTextEdit* m_edit = nullptr;
    controls::DialogLayout m_layout;
    bool m_initialised = false;
};
