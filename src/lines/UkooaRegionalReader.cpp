#include "lines/UkooaRegionalReader.h"

#include "db/Statement.h"
#include "lines/UkooaFormat.h"

#include <QFile>

namespace lines {

platform::Result<std::vector<RegionalCdpRow>> readRegionalRows(QByteArrayView bytes,
                                                               const QString& fileName) {
    const FileTextDecoder decoder(bytes);
    std::vector<RegionalCdpRow> rows;
    int rowNumber = 0;
    QString failure;
    forEachRow(bytes, [&](std::string_view row) {
        if (row.empty()) return true;
        ++rowNumber;
        std::string_view fields[4];
        if (splitFields(row, fields, 4) != 4) return true;
        for (int f = 1; f < 4; ++f) {
            if (f == 1 ? isCdpNumber(fields[f]) : isDecimalNumber(fields[f])) continue;
            failure = notANumberMessage(fileName, rowNumber, decoder.decode(row), decoder.decode(fields[f]));
            return false;
        }
        const std::optional<std::int32_t> easting = coordinateValue(fields[2]);
        const std::optional<std::int32_t> northing = coordinateValue(fields[3]);
        if (!easting || !northing) {
            failure = coordinateRangeMessage(rowNumber, decoder.decode(row));
            return false;
        }
        RegionalCdpRow out;
        out.cdpText = padded(decoder.decode(fields[1]).trimmed(), 5);
        out.easting = *easting;
        out.northing = *northing;
        rows.push_back(std::move(out));
        return true;
    });
    if (!failure.isEmpty()) return platform::Result<std::vector<RegionalCdpRow>>::failure(failure);
    return rows;
}

platform::Result<std::vector<RegionalCdpRow>> readRegionalFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return platform::Result<std::vector<RegionalCdpRow>>::failure(
            QStringLiteral("%1 file open error!\n%2").arg(path, file.errorString()));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return platform::Result<std::vector<RegionalCdpRow>>::failure(
            QStringLiteral("%1 file read error!\n%2").arg(path, file.errorString()));
    return readRegionalRows(bytes, path);
}

platform::Status insertRegionalRows(CSqliteDB& db, const QString& lineId,
                                    const std::vector<RegionalCdpRow>& rows) {
    const QString sql =
        QStringLiteral("INSERT INTO cdpcoords (line_id,cdpnumber,easting,northing) VALUES (?,?,?,?)");
    Statement insert(db, sql);
    if (!insert.ok()) return platform::Status::failure(QStringLiteral("%1\n%2").arg(sql, insert.errorText()));
    for (const RegionalCdpRow& row : rows) {
        insert.bindAll({lineId, row.cdpText, std::int64_t(row.easting), std::int64_t(row.northing)});
        if (insert.exec() != 0)
            return platform::Status::failure(QStringLiteral("%1\n%2").arg(sql, insert.errorText()));
    }
    return {};
}

} // namespace lines
