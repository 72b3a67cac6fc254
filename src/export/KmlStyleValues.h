#pragma once

#include "platform/Color.h"

#include <QString>

namespace mapexport {

// Pushpin colours of wells, VSP wells and upholes, in the order of the dialogs' lists.
enum : int {
    PUSHPIN_PURPLE = 0,
    PUSHPIN_RED = 1,
    PUSHPIN_WHITE = 2,
    PUSHPIN_YELLOW = 3,
    PUSHPIN_PINK = 4,
    PUSHPIN_LIGHTBLUE = 5,
    PUSHPIN_GREEN = 6,
    PUSHPIN_BLUE = 7,
    PUSHPIN_COUNT = 8,
};

// The values the style block of a KML document is written from: icon scales, colours and pushpins.
struct KmlStyleValues {
    QString m_receiverScale = QStringLiteral("0.7");
    QString m_sourceScale = QStringLiteral("0.7");
    QString m_cdpScale = QStringLiteral("0.7");
    QString m_receiverColorText = QStringLiteral("7FFFFF00");
    QString m_sourceColorText = QStringLiteral("7F0000FF");
    QString m_cdpColorText = QStringLiteral("7F00FF00");
    // Colours the permit, border and river lines alike.
    QString m_permitColorText = QStringLiteral("7F0080FF");
    int m_wellIcon = PUSHPIN_WHITE;
    int m_vspIcon = PUSHPIN_RED;
    int m_upholeIcon = PUSHPIN_YELLOW;
    QString m_circleIcon;
};

// "7F" and the blue, green and red bytes of a colour as hexadecimal digits (KML's alpha-blue-green-red).
QString KmlColorText(platform::ColorRef color);
// The colour word of a pushpin in its icon's file name ("ylw" for yellow); index is held to 0..7.
const char* PushpinColorWord(int index);
// The names of the pushpin colours in the dialogs' lists, in index order.
const char* PushpinListName(int index);
// The icon references of the style block.
QString PushpinHref(int index);
QString CircleIconHref();
// The twenty icon-scale texts of the dialogs' point-size lists, 0.1 to 2.0.
QStringList PointSizeTexts();

} // namespace mapexport
