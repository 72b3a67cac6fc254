#pragma once

class QWidget;

namespace support {

// Checks a shown window's menu bar: at least as high as it asks to be, and every other visible control
// of the window wholly below it, none covering a part of it.
void ExpectMenuBarAboveControls(QWidget& window);

} // namespace support
