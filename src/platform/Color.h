#pragma once

#include <QColor>

#include <cstdint>

namespace platform {

// Colours are kept in settings and data as 0x00BBGGRR (0xFF0000 is blue).
using ColorRef = std::uint32_t;

constexpr ColorRef Rgb(int r, int g, int b) {
    return ColorRef(r & 0xff) | (ColorRef(g & 0xff) << 8) | (ColorRef(b & 0xff) << 16);
}
constexpr int GetRValue(ColorRef c) { return int(c & 0xff); }
constexpr int GetGValue(ColorRef c) { return int((c >> 8) & 0xff); }
constexpr int GetBValue(ColorRef c) { return int((c >> 16) & 0xff); }

QColor toQColor(ColorRef c);
ColorRef fromQColor(const QColor& color);

} // namespace platform
