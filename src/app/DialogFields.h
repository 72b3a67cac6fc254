#pragma once

#include "platform/Color.h"

#include <QString>

class QDialog;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QWidget;

namespace app {

// A label the person clicks to pick a file or a folder: flat, in the colour of clickable labels, with a
// pointing hand; objectName is the control id.
QPushButton* makeClickLabel(const QString& text, int id, platform::ColorRef color, QWidget* parent);

// Reads an integer field the way the dialogs exchange numbers: on text that is not an integer it says
// "Please enter an integer.", puts the focus on the field and returns false (value unchanged).
bool readIntField(QLineEdit& edit, int& value);

// OK (1) and Cancel (2) at the right of a row; OK runs accept, Cancel and Esc end with IDCANCEL.
QHBoxLayout* makeOkCancelRow(QDialog& dialog, QPushButton** ok = nullptr);

} // namespace app
