/*
 * Lets the user pick one of eight layer numbers for each of three 3D project items. The caller
 * sets the project and the three layer texts before showing the dialog; the first show fills the
 * boxes from them. OK copies the selections back into those same texts, while rejecting leaves
 * them as they were.
 */
#include "export/Layers3DCDP.h"

#include "app/DialogFields.h"
#include "platform/Ui.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace mapexport {

CLayers3DCDP::CLayers3DCDP(QWidget* parent) : QDialog(parent) {
    setObjectName(QString::number(IDD));
    auto* top = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    const auto add = [&](int row, int id, const char* label) {
        grid->addWidget(new QLabel(QString::fromLatin1(label), this), row, 0);
        auto* combo = new QComboBox(this);
        combo->setObjectName(QString::number(id));
        grid->addWidget(combo, row, 1);
        return combo;
    };
    m_poligon = add(0, IDC_POLIGON, "layer of poligon:");
    m_inlines = add(1, IDC_INLINES, "layer of inlines:");
    m_xlines = add(2, IDC_XLINES, "layer of xlines:");
    top->addLayout(grid);
    QPushButton* ok = nullptr;
    top->addLayout(app::makeOkCancelRow(*this, &ok));
    if (ok) {
        // Drops whatever already links this button to the dialog, so that a click runs OnOK alone
        // and the dialog is not ended a second way.
        disconnect(ok, nullptr, this, nullptr);
        connect(ok, &QPushButton::clicked, this, &CLayers3DCDP::OnOK);
    }
}

// Any id other than the first two yields the xlines box, never null.
QComboBox* CLayers3DCDP::combo(int id) const {
    return id == IDC_POLIGON ? m_poligon : id == IDC_INLINES ? m_inlines : m_xlines;
}

void CLayers3DCDP::OnInitDialog() {
    m_initialised = true;
    setWindowTitle(QStringLiteral("Layers of %1").arg(m_project));
    for (auto [box, value] : {std::pair{m_poligon, &m_poligonLayer}, std::pair{m_inlines, &m_inlineLayer},
                              std::pair{m_xlines, &m_xlineLayer}}) {
        // Clearing first keeps a repeated call from doubling the eight items.
        box->clear();
        for (int i = 0; i < 8; ++i)
            box->addItem(QString::number(i));
        const int index = box->findText(*value);
        // A text of "3" selects entry 3; "12" is not found (-1) and selects entry 0, so OK then
        // stores "0".
        box->setCurrentIndex(index >= 0 ? index : 0);
    }
}

void CLayers3DCDP::OnOK() {
    // Without a prior show the boxes are still empty, and reading them would wipe the three texts.
    if (!m_initialised) OnInitDialog();
    m_poligonLayer = m_poligon->currentText();
    m_inlineLayer = m_inlines->currentText();
    m_xlineLayer = m_xlines->currentText();
    done(platform::IDOK);
}

void CLayers3DCDP::reject() {
    done(platform::IDCANCEL);
}

void CLayers3DCDP::showEvent(QShowEvent* event) {
    if (!m_initialised) OnInitDialog();
    QDialog::showEvent(event);
}

} // namespace mapexport

#include "moc_Layers3DCDP.cpp"
