#pragma once

#include <QByteArrayView>
#include <QString>

class QIODevice;

namespace projects {

// The CDP-coordinate file made from a Circé point file as Circé gives it back after a conversion: one
// row "%-20s %8s %12s %12s" (line name, CDP number, easting, northing, the texts as they stand) per point
// row, in Windows-1250 with CR LF line ends.
//
// Point rows: empty rows and rows starting with '*' are skipped; a row is cut at blanks (a run of blanks
// is one separator, a tab is no separator) and only rows of exactly four columns count; the first column
// is the point name, the line name and the CDP number joined at its last '_'.
struct CirceConversion {
    int rowsWritten = 0;
    // A point name without '_' stopped the conversion; the rows before it were written.
    bool stopped = false;
    // The whole row that stopped it.
    QString stopRow;
    // The output could not be written to.
    bool writeFailed = false;
};

// Converts the bytes of a Circé point file (UTF-8 or Windows-1250) into out, row by row.
CirceConversion ConvertCirceToUkooa(QByteArrayView input, QIODevice& out);

// The output row of one point, without its line end; empty when the point name holds no '_'.
QString CirceUkooaRow(const QString& pointName, const QString& easting, const QString& northing);

// The CDP-coordinate file beside a Circé file: the input's folder, its complete base name and ".ukooa".
QString CirceOutputPath(const QString& inputPath);
// Whether the output path would be the input itself (an input already named "*.ukooa").
bool CirceOutputReplacesInput(const QString& inputPath);

// "%s\nNincs a vonalnévhez cdp hozzárakva" of the row that stopped a conversion.
QString CirceMissingCdpMessage(const QString& row);

} // namespace projects
