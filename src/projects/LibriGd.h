#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

class QIODevice;

namespace projects {

// The poligon card of the outside processing system (LIBRI GD): a header line, then one point a line as
// "X<inline>,Y<xline>".
namespace libriGd {

// One point as the card gives it: the inline and xline texts, untrimmed.
struct Point {
    QString inlineText;
    QString xlineText;
    friend bool operator==(const Point&, const Point&) = default;
};

// What the file chooser shows about the layout.
QString Description();

// A line after the header: split at ',' with empty items dropped; exactly two items make a point, the
// inline after the last 'X' of the first (the whole item without one) and the xline after the last 'Y'
// of the second. Any other line gives none.
std::optional<Point> ParseLine(QStringView line);

// Every point of a card in file order; the first line is skipped whatever it holds.
std::vector<Point> ParsePoints(QByteArrayView bytes);

// The same read from a device opened for reading.
std::vector<Point> ReadPoints(QIODevice& in);

} // namespace libriGd
} // namespace projects
