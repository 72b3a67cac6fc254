/*
 * Builds the small parts that dialogs share: a flat clickable label, a checked integer read and a
 * button row. Control ids become object names as decimal text, so a widget can be found by its
 * number.
 */
#include "app/DialogFields.h"

#include "platform/Ui.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>

namespace app {

QPushButton* makeClickLabel(const QString& text, int id, platform::ColorRef color, QWidget* parent) {
    auto* label = new QPushButton(text, parent);
    label->setObjectName(QString::number(id));
    label->setFlat(true);
    label->setCursor(Qt::PointingHandCursor);
    label->setFocusPolicy(Qt::TabFocus);
    // Inside a QDialog a push button is auto-default, so without this Enter could press the
    // focused label instead of OK.
    label->setAutoDefault(false);
    QPalette palette = label->palette();
    palette.setColor(QPalette::ButtonText, platform::toQColor(color));
    label->setPalette(palette);
    label->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 1px 2px; }"));
    return label;
}

// Surrounding spaces are dropped, so " 42 " gives 42, while empty text, "4.5" and 3000000000,
// which overflows int, take the error path.
bool readIntField(QLineEdit& edit, int& value) {
    bool ok = false;
    const int parsed = edit.text().trimmed().toInt(&ok);
    if (!ok) {
        platform::ui().messageBox(QStringLiteral("Please enter an integer."), QString(),
                                  platform::MB_OK | platform::MB_ICONEXCLAMATION);
        edit.setFocus();
        edit.selectAll();
        return false;
    }
    value = parsed;
    return true;
}

// The dialog owns both buttons, but the returned row has no parent until the caller adds it to a
// layout.
QHBoxLayout* makeOkCancelRow(QDialog& dialog, QPushButton** okButton) {
    auto* ok = new QPushButton(QStringLiteral("OK"), &dialog);
    ok->setObjectName(QString::number(platform::IDOK));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), &dialog);
    cancel->setObjectName(QString::number(platform::IDCANCEL));
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(ok);
    row->addWidget(cancel);
    if (okButton) *okButton = ok;
    return row;
}

} // namespace app
