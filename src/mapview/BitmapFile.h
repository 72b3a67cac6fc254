#pragma once

#include <QString>

#include <cstdint>

class QIODevice;

namespace mapview {

// Pixel rows as a drawing surface holds them: top row first, bytesPerLine apart, 24-bit rows as B, G, R
// and 32-bit rows as B, G, R, X bytes.
struct PixelRows {
    const std::uint8_t* bits = nullptr;
    int width = 0;
    int height = 0;
    int bytesPerLine = 0;
    int bitsPerPixel = 0;
    int planes = 1;
};

// An uncompressed Windows bitmap file: the 54-byte header, then the rows bottom-up, each padded with zero
// bytes to a multiple of 4.
class BitmapFile {
public:
    static constexpr const char* kNoBitmap = "There is no bitmap to be saved";
    static constexpr const char* kHeaderUnreadable = "Bitmap header parameters can not be read";
    static constexpr const char* kUnsupportedDepth =
        "Only the 24 or 32 bits per pixel format is supported. The present one is %1";
    static constexpr const char* kNoMemory = "Not enough memory to copy the bitmap";
    static constexpr const char* kOpenError = "Bitmap File Opening Error";
    static constexpr int kHeaderSize = 54;

    // The stored row: width x 3 or x 4 bytes, rounded up to a multiple of 4.
    static std::int64_t RowSize(int width, int bitsPerPixel);

    // Whether the rows can be written; the message of the first problem otherwise (empty when fine).
    static QString Check(const PixelRows& rows);
    // The header, then the rows; the message when a write failed (empty on success).
    static QString Write(QIODevice& device, const PixelRows& rows);
    // Writes the whole file at path or leaves nothing there.
    static QString Save(const QString& path, const PixelRows& rows);
};

} // namespace mapview
