/*
 * Stacks the caller's fields over a button row; the dialog owns both buttons, and the column takes
 * over fields.
 */
#include "reference/OkCancel.h"

#include "platform/Ui.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace reference {

QPushButton* AddOkCancel(QDialog& dialog, QLayout* fields) {
    auto* ok = new QPushButton(QStringLiteral("OK"), &dialog);
    // The object name is the decimal id, so the button can be found by it.
    ok->setObjectName(QString::number(platform::IDOK));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), &dialog);
    cancel->setObjectName(QString::number(platform::IDCANCEL));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    // Installs itself as the dialog's layout, so the dialog must not have one yet.
    auto* column = new QVBoxLayout(&dialog);
    column->addLayout(fields);
    column->addLayout(buttons);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    return ok;
}

} // namespace reference
