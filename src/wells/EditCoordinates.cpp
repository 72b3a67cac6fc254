/*
 * Takes an easting and a northing as typed text and ends with IDOK only when both read as numbers.
 * Text changes go straight to the members, so these hold the typed text even after a cancel. The
 * caller has to fill the members before OnInitDialog runs, by its own call or at the first show.
 */
#include "wells/EditCoordinates.h"

#include "app/DialogFields.h"
#include "platform/Ui.h"
#include "wells/WellsListing.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <tuple>

CEditCoordinates::CEditCoordinates(QWidget* parent) : QDialog(parent) {
    setObjectName(QString::number(IDD));
    setWindowTitle(QStringLiteral("Give coordinates!"));
    m_eastingEdit = new QLineEdit(this);
    m_eastingEdit->setObjectName(QString::number(IDC_EASTING));
    m_northingEdit = new QLineEdit(this);
    m_northingEdit->setObjectName(QString::number(IDC_NORTHING));
    // The members follow the boxes at once.
    connect(m_eastingEdit, &QLineEdit::textChanged, this, [this](const QString& t) { m_easting = t; });
    connect(m_northingEdit, &QLineEdit::textChanged, this, [this](const QString& t) { m_northing = t; });
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("easting:"), this), 0, 0);
    grid->addWidget(m_eastingEdit, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("northing:"), this), 1, 0);
    grid->addWidget(m_northingEdit, 1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    QPushButton* ok = nullptr;
    layout->addLayout(app::makeOkCancelRow(*this, &ok));
    // Drops whatever the button row connected from OK to this dialog, so that a click can close it
    // only through the check in OnOK.
    disconnect(ok, nullptr, this, nullptr);
    connect(ok, &QPushButton::clicked, this, &CEditCoordinates::OnOK);
}

QLineEdit* CEditCoordinates::edit(int id) const {
    return id == IDC_EASTING ? m_eastingEdit : id == IDC_NORTHING ? m_northingEdit : nullptr;
}

void CEditCoordinates::OnInitDialog() {
    m_initialised = true;
    // setText makes the textChanged handlers assign these members, so it is given copies.
    const QString easting = m_easting, northing = m_northing;
    m_eastingEdit->setText(easting);
    m_northingEdit->setText(northing);
}

void CEditCoordinates::showEvent(QShowEvent* event) {
    if (!m_initialised) OnInitDialog();
    QDialog::showEvent(event);
}

bool CEditCoordinates::tryAccept() {
    m_easting = m_eastingEdit->text();
    m_northing = m_northingEdit->text();
    // The first failure ends the loop: with 100 and 2x the easting passes, then the message names
    // northing and its box gets the focus. The number read is dropped; the members stay text.
    for (const auto& [caption, text, box] : {std::tuple{"easting", &m_easting, m_eastingEdit},
                                             std::tuple{"northing", &m_northing, m_northingEdit}}) {
        const platform::Result<std::int64_t> stored =
            wells::ReadTypedMetres(QString::fromLatin1(caption), *text, m_coordinateFactor, false);
        if (!stored) {
            platform::ui().messageBox(stored.message());
            box->setFocus();
            return false;
        }
    }
    return true;
}

void CEditCoordinates::OnOK() {
    if (tryAccept()) done(platform::IDOK);
}

void CEditCoordinates::reject() {
    // Esc and the window's close button also end here, with the platform's code instead of Qt's
    // own.
    done(platform::IDCANCEL);
}

#include "moc_EditCoordinates.cpp"
