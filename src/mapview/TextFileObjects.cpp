#include "mapview/TextFileObjects.h"

#include "platform/FileRows.h"
#include "platform/StrictNumbers.h"
#include "platform/TextCodec.h"

#include <QFile>

namespace mapview::textfile {

bool ReadRows(const QString& path, QStringList& rows) {
    rows.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    for (const QString& row : platform::splitLines(platform::decodeText(file.readAll())))
        if (!row.isEmpty()) rows.append(row);
    return true;
}

QStringList Columns(const QString& row) {
    return platform::splitFields(row, u"\t,; ");
}

bool ParseUphole(const QString& row, int factor, MapUphole& uphole, int& columns, QString& refusal) {
    refusal.clear();
    const QStringList parts = Columns(row);
    columns = int(parts.size());
    if (columns != 3) return false;
    const platform::Result<std::int32_t> easting = platform::readScaledValue(parts[1], factor);
    const platform::Result<std::int32_t> northing = platform::readScaledValue(parts[2], factor);
    if (!easting || !northing) {
        refusal = (!easting ? easting : northing).message();
        return false;
    }
    uphole = MapUphole();
    uphole.uphole = parts[0];
    uphole.easting = *easting;
    uphole.northing = *northing;
    uphole.uphole_id = 0;
    uphole.draw = 1;
    return true;
}

QString ColumnCountMessage(const QString& row, int columns) {
    return QStringLiteral("%1\nNumber of columns %2 instead of 3.").arg(row).arg(columns);
}

} // namespace mapview::textfile
