/*
 * Asks for a layer number from 0 to 7 in a dialog that also shows a name. The caller sets m_name
 * and m_layer before the first show, which loads them into the controls, and reads m_layer back
 * after IDOK. Cancelling leaves both unchanged.
 */
#include "export/GetLayer.h"

#include "app/DialogFields.h"
#include "app/Numbers.h"
#include "platform/Ui.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace mapexport {

CGetLayer::CGetLayer(QWidget* parent) : QDialog(parent) {
    setObjectName(QString::number(IDD));
    setWindowTitle(QStringLiteral("Select layer!"));
    auto* top = new QVBoxLayout(this);
    m_label = new QLabel(this);
    m_label->setObjectName(QString::number(IDC_NAME));
    top->addWidget(m_label);
    m_combo = new QComboBox(this);
    m_combo->setObjectName(QString::number(IDC_LAYER));
    m_combo->setEditable(true);
    m_combo->setInsertPolicy(QComboBox::NoInsert);
    top->addWidget(m_combo);
    QPushButton* ok = nullptr;
    top->addLayout(app::makeOkCancelRow(*this, &ok));
    if (ok) {
        // Cuts the button's existing connections to this dialog, so that a click runs OnOK alone.
        disconnect(ok, nullptr, this, nullptr);
        connect(ok, &QPushButton::clicked, this, &CGetLayer::OnOK);
    }
}

void CGetLayer::OnInitDialog() {
    m_initialised = true;
    m_label->setText(m_name);
    m_combo->clear();
    m_combo->lineEdit()->clear();
    for (int i = 0; i < 8; ++i)
        m_combo->addItem(QString::number(i));
    const long long index = app::IntegerValue(m_layer);
    // A number outside the list, such as 9, selects nothing, and OnOK then keeps m_layer unless
    // the user picks an item.
    m_combo->setCurrentIndex(index >= 0 && index < 8 ? int(index) : -1);
}

void CGetLayer::OnOK() {
    // Only a list item counts: text typed into the edit field is not read.
    const int index = m_combo->currentIndex();
    // Typing 12 over item 3 can leave the index at 3, so the texts are compared too.
    if (index >= 0 && m_combo->itemText(index) == m_combo->currentText()) m_layer = m_combo->itemText(index);
    m_name = m_label->text();
    done(platform::IDOK);
}

void CGetLayer::reject() {
    done(platform::IDCANCEL);
}

void CGetLayer::showEvent(QShowEvent* event) {
    if (!m_initialised) OnInitDialog();
    QDialog::showEvent(event);
}

} // namespace mapexport

#include "moc_GetLayer.cpp"
