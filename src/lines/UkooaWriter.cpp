/*
 * Formats CDP rows as text in the layout chosen at construction and sends them to the caller's
 * device. The device is held by reference, so it must outlive the writer and be open for writing
 * before the first row goes out. The file name helpers are static and open nothing.
 */
#include "lines/UkooaWriter.h"

#include "lines/UkooaFormat.h"
#include "platform/Strings.h"
#include "platform/TextCodec.h"

#include <QIODevice>

namespace lines {

UkooaWriter::UkooaWriter(QIODevice& device, Layout layout) : m_device(device), m_layout(layout) {}

QString UkooaWriter::formatRow(const QString& line, const UkooaOutRow& row) const {
    const QString easting = metresText(double(row.easting));
    const QString northing = metresText(double(row.northing));
    switch (m_layout) {
    case Layout::Editor:
        return line + QLatin1Char(' ') + row.cdp + QLatin1Char(' ') + easting + QLatin1Char(' ') + northing;
    case Layout::Table:
        // The negative width puts the blanks after the name: a name of 4 characters is followed by
        // 15.
        return padded(line, -19) + QLatin1Char(' ') + padded(easting, 13) + QLatin1Char(' ') +
               padded(northing, 13);
    }
    return QString();
}

platform::Status UkooaWriter::writeLine(const QString& line, const std::vector<UkooaOutRow>& rows) {
    QByteArray bytes;
    for (const UkooaOutRow& row : rows) {
        bytes += platform::toWindows1250(formatRow(line, row));
        bytes += "\r\n";
    }
    // The rows of a line go out in one write, and a short count is treated as a failure. Without
    // rows there are 0 bytes to write.
    if (m_device.write(bytes) != bytes.size()) return platform::Status::failure(m_device.errorString());
    return {};
}

QString UkooaWriter::plainFileName(const QString& name) {
    QString out = name;
    for (QChar& c : out) {
        // "A/1\2" becomes "A_1_2"; blanks and dots stay as they are.
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = QLatin1Char('_');
    }
    return out;
}

QString UkooaWriter::editorFileName(const QString& line) {
    return plainFileName(line) + QStringLiteral("_coordinates.uko");
}

QString UkooaWriter::regionalFileName(const QString& line) {
    return plainFileName(line) + QStringLiteral("_coordinates.txt");
}

QString UkooaWriter::tableFileName(const QString& name) {
    return WithExtension(plainFileName(name), u".ukooa");
}

} // namespace lines
