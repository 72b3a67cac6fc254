#pragma once

#include "lines/UkooaFormat.h"
#include "platform/Progress.h"
#include "platform/Result.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <vector>

namespace lines {

// Reads a selection of CDP-coordinate files into line blocks and rows: blocks of consecutive rows of one
// name within a file, each with its increasing flag; rows numbered over the whole selection. Once the
// selection is read, the blocks of one name can be joined into one block per line.
class UkooaBlockReader {
public:
    // Reads one more file of the selection. A failure (a row without four fields, a field that is not
    // wholly a number, a coordinate out of range, a file that cannot be read) returns the message, which
    // names the file and the row within it; what was read stays for the caller to drop. With a progress
    // window, it moves one step a percent of the bytes and its Cancel stops the reading (cancelled()).
    platform::Status addBytes(QByteArrayView bytes, const QString& fileName = QString(),
                              platform::Progress* progress = nullptr);
    platform::Status addFile(const QString& path, platform::Progress* progress = nullptr);
    // Reads the files in order and stops at the first failure; the progress window covers them all.
    platform::Status addFiles(const QStringList& paths, platform::Progress* progress = nullptr);
    // The last reading ended in the progress window's Cancel.
    bool cancelled() const { return m_cancelled; }

    // Joins the blocks of one name (within a file or from several files) into one block per name, so a line
    // delivered in parts is one line: the parts follow one another in the order of their first CDP numbers
    // (parts of one first number in reading order), and the joined block is increasing only when every CDP
    // number is greater than the one before it over all its parts; a CDP given in two parts, or parts that
    // overlap, mark it as a decreasing block does. Blocks are numbered again in the order their names first
    // came; the rows follow their blocks.
    void joinBlocksOfOneName();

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
    bool m_cancelled = false;
    // Bytes of the selection, and those read before the current file, for the progress window.
    qint64 m_totalBytes = 0;
    qint64 m_doneBytes = 0;
    int m_percent = 0;
};

} // namespace lines
