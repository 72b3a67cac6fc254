#pragma once

#include "lines/UkooaFormat.h"
#include "platform/Result.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <vector>

namespace lines {

// Reads a selection of CDP-coordinate files into line blocks and rows: blocks of consecutive rows of one
// name within a file, each with its increasing flag; rows numbered over the whole selection.
class UkooaBlockReader {
public:
    // Reads one more file of the selection. A failure (a row without four fields, a coordinate out of
    // range, a file that cannot be read) returns the message; what was read stays for the caller to drop.
    platform::Status addBytes(QByteArrayView bytes);
    platform::Status addFile(const QString& path);
    // Reads the files in order and stops at the first failure.
    platform::Status addFiles(const QStringList& paths);

    void clear();
    const std::vector<UkooaLineBlock>& blocks() const { return m_blocks; }
    const std::vector<UkooaCdpRecord>& rows() const { return m_rows; }
    std::vector<UkooaLineBlock> takeBlocks() { return std::move(m_blocks); }
    std::vector<UkooaCdpRecord> takeRows() { return std::move(m_rows); }
    // Non-empty rows read so far over the selection.
    int rowNumber() const { return m_rowNumber; }

private:
    std::vector<UkooaLineBlock> m_blocks;
    std::vector<UkooaCdpRecord> m_rows;
    int m_rowNumber = 0;
};

} // namespace lines
