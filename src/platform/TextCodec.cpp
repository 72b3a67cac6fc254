#include "platform/TextCodec.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <QStringList>

namespace platform {

QString fromWindows1250(QByteArrayView bytes) {
    QStringDecoder decoder("windows-1250");
    if (!decoder.isValid()) return QString::fromLatin1(bytes);
    return decoder.decode(bytes);
}

QByteArray toWindows1250(QStringView text) {
    QStringEncoder encoder("windows-1250", QStringConverter::Flag::Stateless);
    QByteArray bytes = encoder.isValid() ? QByteArray(encoder.encode(text)) : QByteArray();
    // The encoder writes 0x1A (the DOS end of file, which truncates the file for some readers) for what
    // the code page lacks; such characters become '?', one per character.
    if (encoder.isValid() && !bytes.contains('\x1a')) return bytes;
    bytes.clear();
    bytes.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype length =
            (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ? 2 : 1;
        const QStringView character = text.mid(i, length);
        i += length;
        if (character.size() == 1 && character[0].unicode() < 0x80) {
            bytes += char(character[0].unicode());
            continue;
        }
        if (!encoder.isValid()) {
            bytes +=
                character.size() == 1 && character[0].unicode() <= 0xFF ? char(character[0].unicode()) : '?';
            continue;
        }
        const QByteArray one = encoder.encode(character);
        bytes += (one.size() == 1 && one[0] != '\x1a') ? one : QByteArray(1, '?');
    }
    return bytes;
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

} // namespace platform
