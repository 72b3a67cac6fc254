/*
 * Turns colours, pushpin indexes and icon scales into the texts a KML style block and the dialogs'
 * lists need. The functions keep no state; the pushpin functions share one clamped index into two
 * parallel tables, so a list entry and its icon belong together.
 */
#include "export/KmlStyleValues.h"

#include <QStringList>

#include <algorithm>
#include <cstdio>

namespace mapexport {

namespace {

// The public map-icon server the icons are served from.
constexpr const char* kIconServer = "https://maps.google.com/";

// Both tables follow the order of the PUSHPIN_ values; a new colour needs an entry at the same
// place in each.
constexpr const char* kPushpinWords[PUSHPIN_COUNT] = {"purple", "red",   "wht", "ylw",
                                                      "pink",   "ltblu", "grn", "blue"};
constexpr const char* kPushpinNames[PUSHPIN_COUNT] = {"purple", "red",       "white", "yellow",
                                                      "pink",   "lightblue", "green", "blue"};

int pushpinIndex(int index) {
    // An index of -1 becomes 0 and 9 becomes 7, so the tables are not read out of bounds.
    return std::clamp(index, 0, PUSHPIN_COUNT - 1);
}

} // namespace

QString KmlColorText(platform::ColorRef color) {
    // Eight digits and the terminating zero fit; red 255, green 128, blue 0 gives "7F0080FF".
    char text[16];
    std::snprintf(text, sizeof text, "7F%02X%02X%02X", platform::GetBValue(color), platform::GetGValue(color),
                  platform::GetRValue(color));
    return QString::fromLatin1(text);
}

const char* PushpinColorWord(int index) {
    return kPushpinWords[pushpinIndex(index)];
}

const char* PushpinListName(int index) {
    return kPushpinNames[pushpinIndex(index)];
}

QString PushpinHref(int index) {
    return QString::fromLatin1(kIconServer) +
           QStringLiteral("mapfiles/kml/pushpin/%1-pushpin.png").arg(QLatin1String(PushpinColorWord(index)));
}

QString CircleIconHref() {
    return QString::fromLatin1(kIconServer) + QStringLiteral("mapfiles/kml/shapes/placemark_circle.png");
}

QStringList PointSizeTexts() {
    QStringList texts;
    for (int k = 1; k <= 20; ++k) {
        // The product is taken in single precision, as the lists always showed it.
        const float size = float(k) * 0.1f;
        char text[16];
        std::snprintf(text, sizeof text, "%3.1f", double(size));
        texts.append(QString::fromLatin1(text));
    }
    return texts;
}

} // namespace mapexport
