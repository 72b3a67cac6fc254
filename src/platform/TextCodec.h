#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <string>

class QIODevice;

namespace platform {

// Windows-1250, the code page of the data files this system exchanges with other programs.
QString fromWindows1250(QByteArrayView bytes);
// Characters the code page lacks are written as '?', one per character.
QByteArray toWindows1250(QStringView text);
// The same for writers that fill their own buffer: appends size UTF-16 units of text to out.
void appendWindows1250(std::string& out, const char16_t* text, qsizetype size);
// The first character of text that Windows-1250 lacks (a surrogate pair is one character); empty when the
// code page holds them all.
QString missingInWindows1250(QStringView text);

// Text of an input file: UTF-8 (a byte-order mark is dropped) when the bytes are valid UTF-8,
// otherwise Windows-1250.
QString decodeText(QByteArrayView bytes);

bool isValidUtf8(QByteArrayView bytes);

// Splits text into lines; CR LF, LF and CR all end a line. A final line end adds no empty line.
QStringList splitLines(QStringView text);
// The number of lines splitLines gives for the decoded bytes, counted on the bytes.
qsizetype countLines(QByteArrayView bytes);
// All bytes of in, with their line count as countLines gives it.
QByteArray readCountingLines(QIODevice& in, qsizetype& lines);

} // namespace platform
