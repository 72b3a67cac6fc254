/*
 * Converts packed colours to QColor and back; alpha is dropped on the way back.
 */
#include "platform/Color.h"

namespace platform {

QColor toQColor(ColorRef c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

ColorRef fromQColor(const QColor& color) {
    const QColor rgb = color.toRgb();
    return Rgb(rgb.red(), rgb.green(), rgb.blue());
}

} // namespace platform
