/*
 * Lets the user edit two texts, a swath name and its comment, in a fixed-size dialog. The caller
 * sets the public strings, OnInitDialog copies them into the edits before the first show, and OnOK
 * copies the edits back. After Cancel the strings still hold what the caller put in.
 */
#include "sps/EditSwath.h"

#include "platform/Ui.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

CEditSwath::CEditSwath(QWidget* parent) : QDialog(parent) {
    setObjectName(QString::number(IDD));
    auto* swathLabel = new QLabel(QStringLiteral("swath:"), this);
    swathLabel->setGeometry(10, 12, 70, 22);
    m_swathEdit = new QLineEdit(this);
    m_swathEdit->setObjectName(QString::number(IDC_SWATH));
    m_swathEdit->setGeometry(85, 12, 265, 22);
    auto* commentLabel = new QLabel(QStringLiteral("comment"), this);
    commentLabel->setGeometry(10, 42, 70, 22);
    m_commentEdit = new QLineEdit(this);
    m_commentEdit->setObjectName(QString::number(IDC_COMMENT));
    m_commentEdit->setGeometry(85, 42, 265, 22);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QString::number(platform::IDOK));
    ok->setGeometry(160, 78, 90, 26);
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QString::number(platform::IDCANCEL));
    cancel->setGeometry(260, 78, 90, 26);
    setFixedSize(360, 114);
    connect(ok, &QPushButton::clicked, this, &CEditSwath::OnOK);
    connect(cancel, &QPushButton::clicked, this, &CEditSwath::reject);
}

CEditSwath::~CEditSwath() = default;

void CEditSwath::OnInitDialog() {
    // Set first, so that a caller who ran this before showing the dialog does not have it run
    // again from showEvent.
    m_initialised = true;
    setWindowTitle(QStringLiteral("Edit %1 acquisition project swath %2").arg(m_projectName, m_swathName));
    m_swathEdit->setText(m_swathName);
    m_commentEdit->setText(m_comment);
}

void CEditSwath::OnOK() {
    m_swathName = m_swathEdit->text();
    m_comment = m_commentEdit->text();
    done(platform::IDOK);
}

// Escape and the window's close button reach QDialog::reject too, so each way of leaving without
// OK ends with IDCANCEL.
void CEditSwath::reject() {
    done(platform::IDCANCEL);
}

void CEditSwath::showEvent(QShowEvent* event) {
    if (!m_initialised) OnInitDialog();
    QDialog::showEvent(event);
}

#include "moc_EditSwath.cpp"
