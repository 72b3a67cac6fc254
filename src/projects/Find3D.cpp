/*
 * A small modal-style form that carries two texts between its public members and its edit boxes.
 * The members go into the boxes once, on first show or when the caller runs OnInitDialog earlier,
 * and come back whenever editing in a box finishes and again on OK. The texts are checked only for
 * being empty; they are not parsed as numbers here.
 */
#include "projects/Find3D.h"

#include "platform/Ui.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

CFind3D::CFind3D(QWidget* parent) : QDialog(parent) {
    setObjectName(QString::number(IDD));
    setWindowTitle(QStringLiteral("Specify a point!"));
    setFixedSize(280, 120);

    auto row = [this](const QString& text, int id, int y) {
        auto* label = new QLabel(text, this);
        label->setGeometry(10, y, 80, 22);
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::number(id));
        e->setGeometry(90, y, 180, 22);
        // The lambda keeps its own copy of id, since row's parameter is gone when the signal
        // arrives.
        connect(e, &QLineEdit::editingFinished, this, [this, id] { OnEditKillFocus(id); });
        return e;
    };
    m_eastingEdit = row(QStringLiteral("easting:"), IDC_EASTING, 10);
    m_northingEdit = row(QStringLiteral("northing:"), IDC_NORTHING, 40);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QString::number(platform::IDOK));
    ok->setGeometry(80, 80, 90, 26);
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QString::number(platform::IDCANCEL));
    cancel->setGeometry(180, 80, 90, 26);
    connect(ok, &QPushButton::clicked, this, &CFind3D::OnOK);
    connect(cancel, &QPushButton::clicked, this, &CFind3D::reject);
}

CFind3D::~CFind3D() = default;

void CFind3D::OnInitDialog() {
    // Set so that a later show does not write the members over what the boxes hold.
    m_initialised = true;
    m_eastingEdit->setText(m_easting);
    m_northingEdit->setText(m_northing);
}

void CFind3D::OnEditKillFocus(int id) {
    if (id == IDC_EASTING) m_easting = m_eastingEdit->text();
    if (id == IDC_NORTHING) m_northing = m_northingEdit->text();
}

void CFind3D::OnOK() {
    // The boxes as they stand now, whether or not they lost the focus.
    OnEditKillFocus(IDC_EASTING);
    OnEditKillFocus(IDC_NORTHING);
    if (m_easting.isEmpty()) {
        platform::ui().messageBox(QStringLiteral("Easting coordinate is emty!"));
        m_eastingEdit->setFocus();
        return;
    }
    if (m_northing.isEmpty()) {
        platform::ui().messageBox(QStringLiteral("Northing coordinate is emty!"));
        m_northingEdit->setFocus();
        return;
    }
    done(platform::IDOK);
}

void CFind3D::reject() {
    // Escape reaches this override too, so it ends with the same result code as the Cancel button.
    done(platform::IDCANCEL);
}

void CFind3D::showEvent(QShowEvent* event) {
    if (!m_initialised) OnInitDialog();
    QDialog::showEvent(event);
}

#include "moc_Find3D.cpp"
