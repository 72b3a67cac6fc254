/*
 * Reads outline points from a text card: ReadPoints takes the whole device, ParsePoints decodes
 * and splits the text, and ParseLine turns one line into a point. Lines that make no point are
 * dropped silently, and the numbers stay unchecked text.
 */
#include "projects/LibriGd.h"

#include "platform/TextCodec.h"

#include <QIODevice>
#include <QStringList>

namespace projects::libriGd {

QString Description() {
    return QStringLiteral(
        "Format of Libri GD:\n\n* LIBRI GD  1\t\tXAXIS4,YAXIS19,\n\t\t\tX3042,Y1880,\n\t\t\t"
        "X2725,Y1215,\n\t\t\tX2595,Y1089,\n\t\t\t....\n\t\t\t.... ");
}

std::optional<Point> ParseLine(QStringView line) {
    std::vector<QStringView> items;
    for (const QStringView item : line.tokenize(QLatin1Char(','), Qt::SkipEmptyParts))
        items.push_back(item);
    // Dropping empty items absorbs the trailing comma: "X3042,Y1880," leaves two items, hence 3042
    // and 1880.
    if (items.size() != 2) return std::nullopt;
    auto after = [](QStringView item, QLatin1Char marker) {
        const qsizetype at = item.lastIndexOf(marker);
        return (at < 0 ? item : item.mid(at + 1)).toString();
    };
    return Point{after(items[0], QLatin1Char('X')), after(items[1], QLatin1Char('Y'))};
}

std::vector<Point> ParsePoints(QByteArrayView bytes) {
    const QString text = platform::decodeText(bytes);
    const QStringList lines = platform::splitLines(text);
    std::vector<Point> points;
    // The header shown in Description would itself parse, as AXIS4 and AXIS19, so it is skipped by
    // position.
    for (qsizetype i = 1; i < lines.size(); ++i)
        if (std::optional<Point> point = ParseLine(lines[i])) points.push_back(std::move(*point));
    return points;
}

std::vector<Point> ReadPoints(QIODevice& in) {
    return ParsePoints(in.readAll());
}

} // namespace projects::libriGd
