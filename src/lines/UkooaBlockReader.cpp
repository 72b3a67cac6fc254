#include "lines/UkooaBlockReader.h"

#include <QFile>

namespace lines {

platform::Status UkooaBlockReader::addBytes(QByteArrayView bytes) {
    const FileTextDecoder decoder(bytes);
    // A block ends with its file: the next file starts a new one even for the same name.
    std::string_view blockName;
    bool inBlock = false;
    std::int64_t previousCdp = 0;
    QString failure;

    forEachRow(bytes, [&](std::string_view row) {
        if (row.empty()) return true;
        ++m_rowNumber;
        std::string_view fields[4];
        const int count = splitFields(row, fields, 4);
        if (count != 4) {
            failure = columnCountMessage(m_rowNumber, decoder.decode(row), count);
            return false;
        }
        const std::optional<std::int32_t> easting = coordinateValue(fields[2]);
        const std::optional<std::int32_t> northing = coordinateValue(fields[3]);
        if (!easting || !northing) {
            failure = coordinateRangeMessage(m_rowNumber, decoder.decode(row));
            return false;
        }
        // Names compare exactly; within one file equal bytes are equal text.
        if (!inBlock || fields[0] != blockName) {
            UkooaLineBlock block;
            block.index = int(m_blocks.size());
            block.name = decoder.decode(fields[0]);
            m_blocks.push_back(std::move(block));
            blockName = fields[0];
            inBlock = true;
        }
        UkooaLineBlock& block = m_blocks.back();
        const std::int32_t cdp = cdpNumberValue(fields[1]);
        if (block.rows > 0 && cdp <= previousCdp) block.increasing = 0;
        previousCdp = cdp;
        ++block.rows;
        m_rows.push_back(UkooaCdpRecord{block.index, cdp, *easting, *northing});
        return true;
    });
    if (!failure.isEmpty()) return platform::Status::failure(failure);
    return {};
}

platform::Status UkooaBlockReader::addFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return platform::Status::failure(
            QStringLiteral("%1 file open error!\n%2").arg(path, file.errorString()));
    const qint64 size = file.size();
    if (size == 0) return {};
    // Large files are mapped rather than copied.
    if (uchar* mapped = file.map(0, size)) {
        const platform::Status status = addBytes(QByteArrayView(reinterpret_cast<const char*>(mapped), size));
        file.unmap(mapped);
        return status;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return platform::Status::failure(
            QStringLiteral("%1 file read error!\n%2").arg(path, file.errorString()));
    return addBytes(bytes);
}

platform::Status UkooaBlockReader::addFiles(const QStringList& paths) {
    for (const QString& path : paths) {
        platform::Status status = addFile(path);
        if (!status) return status;
    }
    return {};
}

void UkooaBlockReader::clear() {
    m_blocks.clear();
    m_rows.clear();
    m_rowNumber = 0;
}

} // namespace lines
