/*
 * Loads a set of ints into edit boxes and stores them back on OK. A derived dialog adds its boxes
 * with addField and its buttons with addButtons before the first showing, which fills the boxes
 * from the bound ints. Boxes are checked in the order they were added, and Cancel leaves the ints
 * as they were.
 */
#include "controls/IntegerFieldsDialog.h"

#include "platform/Ui.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRect>

namespace controls {

IntegerFieldsDialog::IntegerFieldsDialog(QWidget* parent) : QDialog(parent) {}

IntegerFieldsDialog::~IntegerFieldsDialog() = default;

QLineEdit* IntegerFieldsDialog::addField(int id, int* value, const QRect& geometry) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QString::number(id));
    edit->setGeometry(geometry);
    // Keeps the pointer, not the number: the int must live as long as the dialog may use it, and
    // the box shows what it holds when OnInitDialog runs.
    m_fields.push_back(Field{id, value, edit});
    return edit;
}

void IntegerFieldsDialog::addButtons(const QRect& okGeometry, const QRect& cancelGeometry) {
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QString::number(platform::IDOK));
    ok->setGeometry(okGeometry);
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QString::number(platform::IDCANCEL));
    cancel->setGeometry(cancelGeometry);
    connect(ok, &QPushButton::clicked, this, &IntegerFieldsDialog::OnOK);
    connect(cancel, &QPushButton::clicked, this, &IntegerFieldsDialog::reject);
}

QLineEdit* IntegerFieldsDialog::field(int id) const {
    for (const Field& f : m_fields)
        if (f.id == id) return f.edit;
    return nullptr;
}

void IntegerFieldsDialog::OnInitDialog() {
    m_initialised = true;
    for (Field& f : m_fields)
        f.edit->setText(QString::number(*f.value));
}

void IntegerFieldsDialog::OnOK() {
    std::vector<int> values(m_fields.size());
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        bool ok = false;
        // Blanks around the number are dropped, so " 12 " gives 12. An empty box, "1.5" or a
        // number beyond int such as 3000000000 leaves ok false.
        values[i] = m_fields[i].edit->text().trimmed().toInt(&ok);
        if (!ok) {
            platform::ui().messageBox(QStringLiteral("Please enter an integer."), QString(),
                                      platform::MB_OK | platform::MB_ICONEXCLAMATION);
            m_fields[i].edit->setFocus();
            m_fields[i].edit->selectAll();
            return;
        }
    }
    // Reached once every box has parsed, so a bad third box cannot leave the first two ints
    // already changed.
    for (std::size_t i = 0; i < m_fields.size(); ++i)
        *m_fields[i].value = values[i];
    done(platform::IDOK);
}

void IntegerFieldsDialog::reject() {
    done(platform::IDCANCEL);
}

void IntegerFieldsDialog::showEvent(QShowEvent* event) {
    if (!m_initialised) OnInitDialog();
    QDialog::showEvent(event);
}

} // namespace controls

#include "moc_IntegerFieldsDialog.cpp"
