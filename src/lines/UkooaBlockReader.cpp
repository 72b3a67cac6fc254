/*
 * Reads text rows of four fields (line name, CDP number, easting, northing) into one flat list of
 * records and a list of blocks, a block being a run of neighbouring rows with the same name.
 * addFiles hands each path to addFile, which passes the file's bytes to addBytes, where the
 * parsing is done; joinBlocksOfOneName can then merge the blocks that share a name. Blocks store
 * only a row count, so the records must stay in block order. Results add up from call to call
 * until clear().
 */
#include "lines/UkooaBlockReader.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <algorithm>

namespace lines {

// Stops at the first bad row or when progress is cancelled. Rows accepted before that stay in
// m_blocks and m_rows. A cancel returns a failure with an empty message, which tells it from a
// real error.
platform::Status UkooaBlockReader::addBytes(QByteArrayView bytes, const QString& fileName,
                                            platform::Progress* progress) {
    const char* const fileStart = bytes.data();
    const qint64 fileSize = bytes.size();
    const FileTextDecoder decoder(bytes);
    // A block ends with its file: the next file starts a new one even for the same name.
    std::string_view blockName;
    bool inBlock = false;
    std::int64_t previousCdp = 0;
    int rowInFile = 0;
    QString failure;
    m_cancelled = false;
    // Outside addFiles the progress covers these bytes alone.
    if (m_totalBytes == 0) {
        m_doneBytes = 0;
        m_percent = 0;
    }
    const qint64 total = m_totalBytes > 0 ? m_totalBytes : fileSize;

    forEachRow(bytes, [&](std::string_view row) {
        if (progress && total > 0) {
            // Each row's position is its offset in these bytes plus the bytes of the files before.
            // With files of 300 and 100 bytes, the second starts at 300 * 100 / 400 = 75 percent.
            // A long row may pass several percent, and step() is then called once for each.
            const qint64 at = m_doneBytes + qint64(row.data() - fileStart);
            const int percent = int(at * 100 / total);
            while (m_percent < percent) {
                ++m_percent;
                if (!progress->step()) {
                    m_cancelled = true;
                    return false;
                }
            }
        }
        // Empty rows are not counted, so the row number in a message is that of the filled rows:
        // after one blank row, the third row of the file is reported as 2.
        if (row.empty()) return true;
        ++m_rowNumber;
        ++rowInFile;
        std::string_view fields[4];
        const int count = splitFields(row, fields, 4);
        if (count != 4) {
            failure = columnCountMessage(fileName, rowInFile, decoder.decode(row), count);
            return false;
        }
        // A field that is not wholly a number would otherwise be read up to its first stray character.
        for (int f = 1; f < 4; ++f) {
            if (f == 1 ? isCdpNumber(fields[f]) : isDecimalNumber(fields[f])) continue;
            failure = notANumberMessage(fileName, rowInFile, decoder.decode(row), decoder.decode(fields[f]));
            return false;
        }
        const std::optional<std::int32_t> easting = coordinateValue(fields[2]);
        const std::optional<std::int32_t> northing = coordinateValue(fields[3]);
        if (!easting || !northing) {
            failure = coordinateRangeMessage(rowInFile, decoder.decode(row));
            return false;
        }
        // Names compare exactly; within one file equal bytes are equal text.
        if (!inBlock || fields[0] != blockName) {
            UkooaLineBlock block;
            block.index = int(m_blocks.size());
            block.name = decoder.decode(fields[0]);
            m_blocks.push_back(std::move(block));
            // This view points into the caller's bytes and is good for this call only; the block
            // keeps the decoded name.
            blockName = fields[0];
            inBlock = true;
        }
        UkooaLineBlock& block = m_blocks.back();
        const std::int32_t cdp = cdpNumberValue(fields[1]);
        // An equal number clears the flag as well: 10, 12, 12 is not increasing. The first row of
        // a block is not compared, since previousCdp still belongs to the block before.
        if (block.rows > 0 && cdp <= previousCdp) block.increasing = 0;
        previousCdp = cdp;
        ++block.rows;
        m_rows.push_back(UkooaCdpRecord{block.index, cdp, *easting, *northing});
        return true;
    });
    m_doneBytes += fileSize;
    if (m_cancelled) return platform::Status::failure(QString());
    if (!failure.isEmpty()) return platform::Status::failure(failure);
    return {};
}

platform::Status UkooaBlockReader::addFile(const QString& path, platform::Progress* progress) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return platform::Status::failure(
            QStringLiteral("%1 file open error!\n%2").arg(path, file.errorString()));
    const qint64 size = file.size();
    // An empty file adds no rows and is not an error.
    if (size == 0) return {};
    // Large files are mapped rather than copied.
    if (uchar* mapped = file.map(0, size)) {
        const platform::Status status =
            addBytes(QByteArrayView(reinterpret_cast<const char*>(mapped), size), path, progress);
        // The mapping must last until addBytes has returned, as its rows and fields are views into
        // it.
        file.unmap(mapped);
        return status;
    }
    // Reached when the file cannot be mapped; it is then read into memory whole.
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return platform::Status::failure(
            QStringLiteral("%1 file read error!\n%2").arg(path, file.errorString()));
    return addBytes(bytes, path, progress);
}

// Sums the sizes first so that the percentage runs once over all files, and stops at the first
// file that fails.
platform::Status UkooaBlockReader::addFiles(const QStringList& paths, platform::Progress* progress) {
    m_totalBytes = 0;
    m_doneBytes = 0;
    m_percent = 0;
    for (const QString& path : paths)
        m_totalBytes += QFileInfo(path).size();
    platform::Status result;
    for (const QString& path : paths) {
        platform::Status status = addFile(path, progress);
        if (!status) {
            result = status;
            break;
        }
    }
    // Back to zero, so that a later addBytes or addFile on its own measures only its own bytes.
    m_totalBytes = 0;
    m_doneBytes = 0;
    m_percent = 0;
    return result;
}

// Merges blocks of the same name, keeping the lines in the order their names first appeared. For
// blocks A (3 rows), B (2) and A (4), the starts are 0, 3 and 5 and the parts are {0, 2} and {1},
// giving A with 7 rows and B with 2.
void UkooaBlockReader::joinBlocksOfOneName() {
    std::vector<std::size_t> start(m_blocks.size());
    std::size_t next = 0;
    for (std::size_t b = 0; b < m_blocks.size(); ++b) {
        start[b] = next;
        next += std::size_t(m_blocks[b].rows);
    }
    std::vector<std::vector<std::size_t>> parts;
    QHash<QString, std::size_t> partsOf;
    for (std::size_t b = 0; b < m_blocks.size(); ++b) {
        const auto found = partsOf.constFind(m_blocks[b].name);
        if (found == partsOf.constEnd()) {
            partsOf.insert(m_blocks[b].name, parts.size());
            parts.push_back({b});
        } else {
            parts[*found].push_back(b);
        }
    }
    if (parts.size() == m_blocks.size()) return;

    std::vector<UkooaLineBlock> blocks;
    blocks.reserve(parts.size());
    std::vector<UkooaCdpRecord> rows;
    rows.reserve(m_rows.size());
    for (std::vector<std::size_t>& line : parts) {
        // Every block holds at least one row: its first row gives its place.
        std::stable_sort(line.begin(), line.end(), [&](std::size_t a, std::size_t b) {
            return m_rows[start[a]].cdp < m_rows[start[b]].cdp;
        });
        UkooaLineBlock joined;
        joined.index = int(blocks.size());
        joined.name = m_blocks[line.front()].name;
        for (const std::size_t b : line) {
            for (int i = 0; i < m_blocks[b].rows; ++i) {
                UkooaCdpRecord row = m_rows[start[b] + std::size_t(i)];
                // The check also covers the seam between two parts: 1 to 100 followed by 90 to 150
                // clears the flag, because 90 <= 100.
                if (joined.rows > 0 && row.cdp <= rows.back().cdp) joined.increasing = 0;
                row.block = joined.index;
                rows.push_back(row);
                ++joined.rows;
            }
        }
        blocks.push_back(std::move(joined));
    }
    // Both lists are replaced together, because each record's block number is a position in
    // m_blocks.
    m_blocks = std::move(blocks);
    m_rows = std::move(rows);
}

// The progress counters need no reset here: addFiles leaves them at zero, and addBytes clears them
// when it runs alone.
void UkooaBlockReader::clear() {
    m_blocks.clear();
    m_rows.clear();
    m_rowNumber = 0;
    m_cancelled = false;
}

} // namespace lines
