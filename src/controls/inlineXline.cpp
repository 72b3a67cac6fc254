#include "controls/inlineXline.h"

#include "platform/Ui.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

CinlineXline::CinlineXline(QWidget* parent)
    : QDialog(parent), m_fields{{IDC_P1INLINE, &CinlineXline::m_p1Inline, nullptr},
                                {IDC_P1CROSSLINE, &CinlineXline::m_p1Crossline, nullptr},
                                {IDC_P2INLINE, &CinlineXline::m_p2Inline, nullptr},
                                {IDC_P2CROSSLINE, &CinlineXline::m_p2Crossline, nullptr},
                                {IDC_P3INLINE, &CinlineXline::m_p3Inline, nullptr},
                                {IDC_P3CROSSLINE, &CinlineXline::m_p3Crossline, nullptr},
                                {IDC_P4INLINE, &CinlineXline::m_p4Inline, nullptr},
                                {IDC_P4CROSSLINE, &CinlineXline::m_p4Crossline, nullptr}} {
    setObjectName(QString::number(IDD));
    setWindowTitle(QStringLiteral("Give the inline-xline number!"));
    setFixedSize(280, 200);

    auto* inlineHeading = new QLabel(QStringLiteral("inline"), this);
    inlineHeading->setGeometry(60, 8, 100, 20);
    auto* crosslineHeading = new QLabel(QStringLiteral("crossline"), this);
    crosslineHeading->setGeometry(170, 8, 100, 20);
    for (int p = 0; p < 4; ++p) {
        const int y = 32 + p * 30;
        auto* label = new QLabel(QStringLiteral("P%1").arg(p + 1), this);
        label->setGeometry(10, y, 40, 24);
        for (int k = 0; k < 2; ++k) {
            Field& f = m_fields[p * 2 + k];
            f.edit = new QLineEdit(this);
            f.edit->setObjectName(QString::number(f.id));
            f.edit->setGeometry(k == 0 ? 60 : 170, y, 100, 24);
        }
    }

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QString::number(platform::IDOK));
    ok->setGeometry(80, 162, 90, 26);
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QString::number(platform::IDCANCEL));
    cancel->setGeometry(180, 162, 90, 26);

    connect(ok, &QPushButton::clicked, this, &CinlineXline::OnOK);
    connect(cancel, &QPushButton::clicked, this, &CinlineXline::reject);
}

CinlineXline::~CinlineXline() = default;

QLineEdit* CinlineXline::field(int id) const {
    for (const Field& f : m_fields)
        if (f.id == id) return f.edit;
    return nullptr;
}

void CinlineXline::OnInitDialog() {
    m_initialised = true;
    for (Field& f : m_fields)
        f.edit->setText(QString::number(this->*f.member));
}

void CinlineXline::OnOK() {
    int values[8];
    for (int i = 0; i < 8; ++i) {
        bool ok = false;
        values[i] = m_fields[i].edit->text().trimmed().toInt(&ok);
        if (!ok) {
            platform::ui().messageBox(QStringLiteral("Please enter an integer."), QString(),
                                      platform::MB_OK | platform::MB_ICONEXCLAMATION);
            m_fields[i].edit->setFocus();
            m_fields[i].edit->selectAll();
            return;
        }
    }
    for (int i = 0; i < 8; ++i)
        this->*m_fields[i].member = values[i];
    done(platform::IDOK);
}

void CinlineXline::reject() {
    done(platform::IDCANCEL);
}

void CinlineXline::showEvent(QShowEvent* event) {
    if (!m_initialised) OnInitDialog();
    QDialog::showEvent(event);
}
