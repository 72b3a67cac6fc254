/*
 * Streams in-memory pixel rows out as a bitmap, front to back, so the target device never has to
 * seek. Check guards both Write and Save, and the arithmetic after it relies on positive
 * dimensions and 3 or 4 bytes per pixel. Save puts Write's output into a platform::WholeFile and
 * commits only after Write reported no problem. Results are message texts, and an empty one means
 * success.
 */
#include "mapview/BitmapFile.h"

#include "platform/WholeFile.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace mapview {

namespace {

// Stores the low byte first whatever the host's byte order, so 0x1234 becomes 34 12; bits above
// the sixteenth are dropped.
void put16(std::uint8_t* at, std::uint32_t v) {
    at[0] = std::uint8_t(v);
    at[1] = std::uint8_t(v >> 8);
}
void put32(std::uint8_t* at, std::uint32_t v) {
    put16(at, v & 0xFFFF);
    put16(at + 2, v >> 16);
}

} // namespace

// Computed in 64 bits because width times 4 can exceed int. Five pixels at 24 bits take 15 bytes,
// and (15 + 3) / 4 * 4 gives 16.
std::int64_t BitmapFile::RowSize(int width, int bitsPerPixel) {
    const std::int64_t bytes = std::int64_t(width) * (bitsPerPixel / 8);
    return (bytes + 3) / 4 * 4;
}

QString BitmapFile::Check(const PixelRows& rows) {
    if (!rows.bits) return QString::fromLatin1(kNoBitmap);
    if (rows.width <= 0 || rows.height <= 0 || rows.bytesPerLine <= 0 || rows.planes <= 0)
        return QString::fromLatin1(kHeaderUnreadable);
    if (rows.bitsPerPixel != 24 && rows.bitsPerPixel != 32)
        return QString::fromLatin1(kUnsupportedDepth).arg(rows.bitsPerPixel);
    // The header holds the sizes in 32 bits.
    if (RowSize(rows.width, rows.bitsPerPixel) * rows.height + kHeaderSize > 0xFFFFFFFFLL ||
        rows.bytesPerLine < std::int64_t(rows.width) * (rows.bitsPerPixel / 8))
        return QString::fromLatin1(kHeaderUnreadable);
    return QString();
}

QString BitmapFile::Write(QIODevice& device, const PixelRows& rows) {
    if (QString problem = Check(rows); !problem.isEmpty()) return problem;
    const std::int64_t rowSize = RowSize(rows.width, rows.bitsPerPixel);
    const std::uint32_t imageSize = std::uint32_t(rowSize * rows.height);

    // Fields not set below stay zero, which for the compression field means uncompressed.
    std::uint8_t header[kHeaderSize] = {};
    header[0] = 'B';
    header[1] = 'M';
    put32(header + 2, imageSize + kHeaderSize);
    put32(header + 10, kHeaderSize);
    put32(header + 14, 40);
    put32(header + 18, std::uint32_t(rows.width));
    put32(header + 22, std::uint32_t(rows.height));
    put16(header + 26, std::uint32_t(rows.planes));
    put16(header + 28, std::uint32_t(rows.bitsPerPixel));
    put32(header + 34, imageSize);
    if (device.write(reinterpret_cast<const char*>(header), kHeaderSize) != kHeaderSize)
        return QString::fromLatin1(kOpenError);

    // Rows go out in blocks, bottom row first, each padded with zeros.
    std::vector<std::uint8_t> block;
    // About 1 MiB per write, but at least one row when a single row is longer; 3000-byte rows go
    // out 349 at a time.
    const int rowsPerBlock = int(std::max<std::int64_t>(1, (std::int64_t(1) << 20) / rowSize));
    try {
        block.assign(std::size_t(rowSize) * std::size_t(std::min(rowsPerBlock, rows.height)), 0);
    } catch (const std::bad_alloc&) {
        return QString::fromLatin1(kNoMemory);
    }
    // Only pixel bytes are copied, so the padding keeps the zeros from assign even when the block
    // is reused.
    const std::size_t used = std::size_t(rows.width) * std::size_t(rows.bitsPerPixel / 8);
    int y = rows.height - 1;
    while (y >= 0) {
        std::size_t filled = 0;
        for (int k = 0; k < rowsPerBlock && y >= 0; ++k, --y) {
            std::memcpy(block.data() + filled, rows.bits + std::int64_t(y) * rows.bytesPerLine, used);
            filled += std::size_t(rowSize);
        }
        if (device.write(reinterpret_cast<const char*>(block.data()), qint64(filled)) != qint64(filled))
            return QString::fromLatin1(kOpenError);
    }
    return QString();
}

QString BitmapFile::Save(const QString& path, const PixelRows& rows) {
    if (QString problem = Check(rows); !problem.isEmpty()) return problem;
    platform::WholeFile file(path);
    if (!file.open()) return QString::fromLatin1(kOpenError);
    if (QString problem = Write(file.device(), rows); !problem.isEmpty()) {
        // Both are read before cancel() gives the file up; a failure that is not the file's own
        // returns Write's message.
        const QString reason = file.reason();
        const bool refused = file.failed();
        file.cancel();
        return refused ? QStringLiteral("%1 file write error!\n%2").arg(path, reason) : problem;
    }
    // The old picture stays when the last bytes do not reach the disk; the person reads why.
    if (!file.commit()) return QStringLiteral("%1 file write error!\n%2").arg(path, file.reason());
    return QString();
}

} // namespace mapview
