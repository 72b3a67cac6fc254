/*
 * Places an editor's widgets at fixed pixel positions, working downwards. Each add method puts a
 * caption and a control at m_top and moves m_top on by one row, so the order of calls is the order
 * on screen. addButtons must come last, since it sizes the dialog from the final m_top.
 */
#include "reference/EditorForm.h"

#include "controls/ColorStatic.h"
#include "platform/Ui.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace reference {

namespace {
constexpr int kLabelWidth = 90;
constexpr int kBoxWidth = 240;
// Boxes are 26 high, so a row of 32 leaves a gap of 6 between them.
constexpr int kRow = 32;
} // namespace

// The dialog is borrowed, but the widgets made here are its children, so it deletes them.
EditorForm::EditorForm(QDialog* dialog) : m_dialog(dialog) {}

QLineEdit* EditorForm::addLine(const QString& label, int id) {
    auto* text = new QLabel(label, m_dialog);
    text->setGeometry(12, m_top + 4, kLabelWidth, 20);
    auto* edit = new QLineEdit(m_dialog);
    edit->setObjectName(QString::number(id));
    edit->setGeometry(12 + kLabelWidth, m_top, kBoxWidth, 26);
    m_top += kRow;
    return edit;
}

QComboBox* EditorForm::addCombo(const QString& label, int id) {
    auto* text = new QLabel(label, m_dialog);
    text->setGeometry(12, m_top + 4, kLabelWidth, 20);
    auto* combo = new QComboBox(m_dialog);
    combo->setObjectName(QString::number(id));
    combo->setGeometry(12 + kLabelWidth, m_top, kBoxWidth, 26);
    m_top += kRow;
    return combo;
}

CColorStatic* EditorForm::addClickable(const QString& label, int id) {
    auto* text = new QLabel(label, m_dialog);
    text->setGeometry(12, m_top + 4, kLabelWidth, 20);
    auto* clickable = new CColorStatic(m_dialog);
    clickable->setObjectName(QString::number(id));
    // Lowered by 4 and 20 high like the caption, so the two texts line up.
    clickable->setGeometry(12 + kLabelWidth, m_top + 4, kBoxWidth, 20);
    m_top += kRow;
    return clickable;
}

void EditorForm::addButtons(std::function<void()> ok, std::function<void()> cancel) {
    auto* okButton = new QPushButton(QStringLiteral("OK"), m_dialog);
    okButton->setObjectName(QString::number(platform::IDOK));
    // OK spans 152 to 242 and Cancel 252 to 342, which is the right edge of the boxes.
    okButton->setGeometry(12 + kLabelWidth + kBoxWidth - 190, m_top + 8, 90, 26);
    okButton->setDefault(true);
    auto* cancelButton = new QPushButton(QStringLiteral("Cancel"), m_dialog);
    cancelButton->setObjectName(QString::number(platform::IDCANCEL));
    cancelButton->setGeometry(12 + kLabelWidth + kBoxWidth - 90, m_top + 8, 90, 26);
    // With the dialog as context, the handlers are disconnected when it is destroyed.
    QObject::connect(okButton, &QPushButton::clicked, m_dialog, std::move(ok));
    QObject::connect(cancelButton, &QPushButton::clicked, m_dialog, std::move(cancel));
    // Two rows leave m_top at 76, which gives a dialog of 354 by 126.
    m_dialog->setFixedSize(12 + kLabelWidth + kBoxWidth + 12, m_top + 50);
}

} // namespace reference
