/*
 * Turns the point rows of a Circé file into fixed-width UKOOA rows. ConvertCirceToUkooa() decodes
 * and splits the whole input first, then has CirceUkooaRow() build each accepted row; an empty
 * text from it is the signal to stop. Rows go out one at a time, so those written before a stop or
 * a failed write stay in the device. The two path functions work on names alone and open nothing.
 */
#include "projects/Circe.h"

#include "platform/TextCodec.h"

#include <QDir>
#include <QFileInfo>
#include <QIODevice>
#include <QStringList>

namespace projects {

namespace {

// A Circé row's columns: cut at blanks only, runs of blanks as one separator.
QStringList circeColumns(const QString& row) {
    return row.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// "%*s": value right-aligned in width characters, or left-aligned for a negative width; a longer value
// stands whole.
QString field(const QString& value, int width) {
    return width < 0 ? value.leftJustified(-width, QLatin1Char(' '))
                     : value.rightJustified(width, QLatin1Char(' '));
}

} // namespace

QString CirceUkooaRow(const QString& pointName, const QString& easting, const QString& northing) {
    // Splitting at the last '_' keeps the others in the line name: "A_1_205" gives line "A_1" and
    // CDP "205".
    const qsizetype split = pointName.lastIndexOf(QLatin1Char('_'));
    if (split < 0) return QString();
    return field(pointName.left(split), -20) + QLatin1Char(' ') + field(pointName.mid(split + 1), 8) +
           QLatin1Char(' ') + field(easting, 12) + QLatin1Char(' ') + field(northing, 12);
}

CirceConversion ConvertCirceToUkooa(QByteArrayView input, QIODevice& out) {
    CirceConversion result;
    const QStringList rows = platform::splitLines(platform::decodeText(input));
    for (const QString& row : rows) {
        if (row.isEmpty() || row.startsWith(QLatin1Char('*'))) continue;
        const QStringList columns = circeColumns(row);
        // The fourth column only has to be there; its text is not written.
        if (columns.size() != 4) continue;
        const QString text = CirceUkooaRow(columns[0], columns[1], columns[2]);
        if (text.isEmpty()) {
            result.stopped = true;
            result.stopRow = row;
            return result;
        }
        const QByteArray bytes = platform::toWindows1250(text) + QByteArray("\r\n");
        if (out.write(bytes) != bytes.size()) {
            result.writeFailed = true;
            return result;
        }
        ++result.rowsWritten;
    }
    return result;
}

QString CirceOutputPath(const QString& inputPath) {
    const QFileInfo info(inputPath);
    // completeBaseName() drops only the last suffix: "line.v2.txt" becomes "line.v2.ukooa".
    return QDir(info.path()).filePath(info.completeBaseName() + QStringLiteral(".ukooa"));
}

bool CirceOutputReplacesInput(const QString& inputPath) {
    return QFileInfo(CirceOutputPath(inputPath)).absoluteFilePath() ==
           QFileInfo(inputPath).absoluteFilePath();
}

QString CirceMissingCdpMessage(const QString& row) {
    return row + QStringLiteral("\nNincs a vonalnévhez cdp hozzárakva");
}

} // namespace projects
