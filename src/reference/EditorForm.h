#pragma once

#include <QString>

#include <functional>

class CColorStatic;
class QComboBox;
class QDialog;
class QLineEdit;

namespace reference {

// Lays out a small editor dialog: labelled boxes one under the other, then OK and Cancel.
class EditorForm {
public:
    explicit EditorForm(QDialog* dialog);
    QLineEdit* addLine(const QString& label, int id);
    QComboBox* addCombo(const QString& label, int id);
    // A label the person clicks, shown beside its caption.
    CColorStatic* addClickable(const QString& label, int id);
    // OK is the default button, so Enter in a box runs it.
    void addButtons(std::function<void()> ok, std::function<void()> cancel);

private:
    QDialog* m_dialog;
    int m_top = 12;
};

} // namespace reference
