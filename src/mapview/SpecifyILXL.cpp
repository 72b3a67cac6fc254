/*
 * Edits three integers through one table, m_fields, which ties a control id to the member it shows
 * and to the line edit made for it. The constructor creates the edits in table order,
 * OnInitDialog() copies the members into them, and OnOK() copies them back once all three have
 * been read. A caller sets the members before the dialog is first shown; later changes reach the
 * edits only through another OnInitDialog().
 */
#include "mapview/SpecifyILXL.h"

#include "platform/Ui.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

CSpecifyILXL::CSpecifyILXL(QWidget* parent)
    : QDialog(parent), m_fields{{IDC_DIVISOR, &CSpecifyILXL::m_divisor, nullptr},
                                {IDC_ILSHIFT, &CSpecifyILXL::m_ilShift, nullptr},
                                {IDC_XLSHIFT, &CSpecifyILXL::m_xlShift, nullptr}} {
    setObjectName(QString::number(IDD));
    setWindowTitle(QStringLiteral("Specify IL and XL numbers to be dispalyed!"));
    setFixedSize(260, 150);

    // The labels go by position, so their order must match that of m_fields.
    const char* const labels[] = {"devidable by:", "shift IL:", "shift XL:"};
    for (int i = 0; i < 3; ++i) {
        const int y = 10 + i * 30;
        auto* label = new QLabel(QString::fromLatin1(labels[i]), this);
        label->setGeometry(10, y, 100, 24);
        Field& f = m_fields[i];
        f.edit = new QLineEdit(this);
        f.edit->setObjectName(QString::number(f.id));
        f.edit->setGeometry(120, y, 120, 24);
    }

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QString::number(platform::IDOK));
    ok->setGeometry(50, 112, 90, 26);
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QString::number(platform::IDCANCEL));
    cancel->setGeometry(150, 112, 90, 26);

    connect(ok, &QPushButton::clicked, this, &CSpecifyILXL::OnOK);
    connect(cancel, &QPushButton::clicked, this, &CSpecifyILXL::reject);
}

CSpecifyILXL::~CSpecifyILXL() = default;

// Gives nullptr for an id that is not in the table, so a caller must pass one of the three IDC
// values.
QLineEdit* CSpecifyILXL::field(int id) const {
    for (const Field& f : m_fields)
        if (f.id == id) return f.edit;
    return nullptr;
}

void CSpecifyILXL::OnInitDialog() {
    m_initialised = true;
    for (Field& f : m_fields)
        f.edit->setText(QString::number(this->*f.member));
}

void CSpecifyILXL::OnOK() {
    // Collected here first, so that a fault in the third field does not leave the first two
    // members already changed.
    int values[3];
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        // Blanks around the number are accepted; empty text, "1.5" and a number too large for int
        // are not.
        values[i] = m_fields[i].edit->text().trimmed().toInt(&ok);
        if (!ok) {
            platform::ui().messageBox(QStringLiteral("Please enter an integer."), QString(),
                                      platform::MB_OK | platform::MB_ICONEXCLAMATION);
            m_fields[i].edit->setFocus();
            m_fields[i].edit->selectAll();
            return;
        }
    }
    for (int i = 0; i < 3; ++i)
        this->*m_fields[i].member = values[i];
    done(platform::IDOK);
}

void CSpecifyILXL::reject() {
    done(platform::IDCANCEL);
}

void CSpecifyILXL::showEvent(QShowEvent* event) {
    if (!m_initialised) OnInitDialog();
    QDialog::showEvent(event);
}
