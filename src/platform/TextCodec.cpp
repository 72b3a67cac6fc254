#include "platform/TextCodec.h"

#include <QIODevice>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QStringList>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

namespace platform {

QString fromWindows1250(QByteArrayView bytes) {
    QStringDecoder decoder("windows-1250");
    if (!decoder.isValid()) return QString::fromLatin1(bytes);
    return decoder.decode(bytes);
}

namespace {

// Byte of each UTF-16 unit in Windows-1250; 0 where the code page has no such character.
const std::array<unsigned char, 65536>& windows1250Table() {
    static const std::array<unsigned char, 65536> table = [] {
        std::array<unsigned char, 65536> t{};
        QStringDecoder decoder("windows-1250");
        for (int b = 0x80; b < 0x100; ++b) {
            const char byte = char(b);
            const QString decoded = decoder.isValid() ? decoder.decode(QByteArrayView(&byte, 1)) : QString();
            decoder.resetState();
            if (decoded.size() == 1 && decoded[0] != QChar::ReplacementCharacter)
                t[decoded[0].unicode()] = static_cast<unsigned char>(b);
        }
        return t;
    }();
    return table;
}

} // namespace

// Qt's encoder would write 0x1A (the DOS end of file, which truncates the file for some readers) for
// what the code page lacks; here such a character, a surrogate pair included, becomes one '?'.
void appendWindows1250(std::string& out, const char16_t* text, qsizetype size) {
    const auto& table = windows1250Table();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = text[i];
        if (c < 0x80) {
            out += char(c);
        } else if (QChar::isHighSurrogate(c) && i + 1 < size && QChar::isLowSurrogate(text[i + 1])) {
            out += '?';
            ++i;
        } else {
            const unsigned char b = table[c];
            out += b ? char(b) : '?';
        }
    }
}

QString missingInWindows1250(QStringView text) {
    const auto& table = windows1250Table();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x80) continue;
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            return text.mid(i, 2).toString();
        if (!table[c]) return QString(QChar(c));
    }
    return QString();
}

QByteArray toWindows1250(QStringView text) {
    std::string bytes;
    bytes.reserve(std::size_t(text.size()));
    appendWindows1250(bytes, reinterpret_cast<const char16_t*>(text.utf16()), text.size());
    return QByteArray(bytes.data(), qsizetype(bytes.size()));
}

bool isValidUtf8(QByteArrayView bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int more;
        unsigned cp;
        if ((c & 0xE0) == 0xC0) {
            more = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            more = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            more = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        for (int k = 1; k <= more; ++k) {
            if (i + k >= n || (p[i + k] & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
        static const unsigned minimum[] = {0, 0x80, 0x800, 0x10000};
        if (cp < minimum[more] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return false;
        i += more + 1;
    }
    return true;
}

QString decodeText(QByteArrayView bytes) {
    if (bytes.startsWith("\xEF\xBB\xBF")) bytes = bytes.sliced(3);
    if (isValidUtf8(bytes)) return QString::fromUtf8(bytes);
    return fromWindows1250(bytes);
}

QStringList splitLines(QStringView text) {
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            lines.append(text.mid(start, i - start).toString());
            if (c == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n')) ++i;
            start = i + 1;
        }
    }
    if (start < n) lines.append(text.mid(start).toString());
    return lines;
}

namespace {

// Line ends among p[from..to): every LF, and every CR not followed by LF (p[to] is read too); eight
// bytes at a time, each word read again one byte on for the bytes that follow.
qsizetype lineEnds(const char* p, qsizetype from, qsizetype to) {
    const auto equalBytes = [](std::uint64_t word, unsigned char c) {
        const std::uint64_t x = word ^ (0x0101010101010101ull * c);
        const std::uint64_t low = 0x7F7F7F7F7F7F7F7Full;
        return ~(((x & low) + low) | x) & ~low;
    };
    qsizetype ends = 0;
    qsizetype i = from;
    for (; i + 8 <= to; i += 8) {
        std::uint64_t word;
        std::uint64_t next;
        std::memcpy(&word, p + i, 8);
        std::memcpy(&next, p + i + 1, 8);
        ends += std::popcount(equalBytes(word, '\n')) +
                std::popcount(equalBytes(word, '\r') & ~equalBytes(next, '\n'));
    }
    for (; i < to; ++i)
        ends += (p[i] == '\n') | ((p[i] == '\r') & (p[i + 1] != '\n'));
    return ends;
}

// The line count from the line ends before the last byte: the last byte either ends a line or belongs
// to an unended last line, one more either way; a byte-order mark alone is no line.
qsizetype linesOf(QByteArrayView bytes, qsizetype ends) {
    const bool bom = bytes.startsWith("\xEF\xBB\xBF");
    return bytes.size() > (bom ? 3 : 0) ? ends + 1 : 0;
}

} // namespace

qsizetype countLines(QByteArrayView bytes) {
    // Line ends are the same bytes in UTF-8 and Windows-1250, and no byte of a byte-order mark.
    return linesOf(bytes, bytes.isEmpty() ? 0 : lineEnds(bytes.data(), 0, bytes.size() - 1));
}

QByteArray readCountingLines(QIODevice& in, qsizetype& lines) {
    // Each block is counted while it is still in the cache.
    constexpr qsizetype kBlock = qsizetype(1) << 20;
    QByteArray bytes;
    qsizetype filled = 0;
    qsizetype ends = 0;
    for (;;) {
        // Room for the whole file and one byte more at once, so that its end is found without a copy.
        if (filled == bytes.size()) bytes.resize(std::max(filled + kBlock, qsizetype(in.size()) + 1));
        const qint64 got = in.read(bytes.data() + filled, std::min(kBlock, bytes.size() - filled));
        if (got <= 0) break;
        // The last byte waits for the one after it.
        if (filled + got > 1)
            ends += lineEnds(bytes.data(), std::max<qsizetype>(filled - 1, 0), filled + got - 1);
        filled += got;
    }
    bytes.resize(filled);
    lines = linesOf(bytes, ends);
    return bytes;
}

} // namespace platform
