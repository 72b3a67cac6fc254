#pragma once

class QDialog;
class QLayout;
class QPushButton;

namespace reference {

// Lays out a dialog as its fields above OK and Cancel at the right. OK is the default button and is
// returned for the caller to connect; Cancel ends through the dialog's reject.
QPushButton* AddOkCancel(QDialog& dialog, QLayout* fields);

} // namespace reference
