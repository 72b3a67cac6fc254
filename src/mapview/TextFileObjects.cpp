#include "mapview/TextFileObjects.h"

#include "platform/TextCodec.h"

#include <QFile>

#include <algorithm>
#include <climits>
#include <cmath>

namespace mapview::textfile {

namespace {

int storedUnits(const QString& metres, int factor) {
    bool ok = false;
    const double v = metres.toDouble(&ok);
    if (!ok || !std::isfinite(v)) return 0;
    return int(std::clamp(std::round(v * factor), double(INT_MIN), double(INT_MAX)));
}

} // namespace

bool ReadRows(const QString& path, QStringList& rows) {
    rows.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    for (const QString& row : platform::splitLines(platform::decodeText(file.readAll())))
        if (!row.isEmpty()) rows.append(row);
    return true;
}

QStringList Columns(const QString& row) {
    QString text = row;
    for (const QChar c : {QLatin1Char('\t'), QLatin1Char(','), QLatin1Char(';')})
        text.replace(c, QLatin1Char(' '));
    return text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

bool ParseUphole(const QString& row, int factor, MapUphole& uphole, int& columns) {
    const QStringList parts = Columns(row);
    columns = int(parts.size());
    if (columns != 3) return false;
    uphole = MapUphole();
    uphole.uphole = parts[0];
    uphole.easting = storedUnits(parts[1], factor);
    uphole.northing = storedUnits(parts[2], factor);
    uphole.uphole_id = 0;
    uphole.draw = 1;
    return true;
}

QString ColumnCountMessage(const QString& row, int columns) {
    return QStringLiteral("%1\nNumber of columns %2 instead of 3.").arg(row).arg(columns);
}

} // namespace mapview::textfile
