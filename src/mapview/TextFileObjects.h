#pragma once

#include "mapview/MapRecords.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace mapview {

// The rows of the text files whose objects are added to the map: names, acquired-line ranges, upholes.
namespace textfile {

// The non-empty rows of the file, decoded (UTF-8 or Windows-1250); false when it cannot be read.
// lineNumbers, when given, receives the 1-based line number of every row.
bool ReadRows(const QString& path, QStringList& rows, QList<int>* lineNumbers = nullptr);
// The columns of a row: TAB, ',' and ';' count as blanks, and a run of blanks is one separator.
QStringList Columns(const QString& row);
// The message of a row without three columns.
QString ColumnCountMessage(const QString& row, int columns);

// A row "name number number" of an acquired-line range or uphole file, the numbers in stored units.
struct NumberRow {
    QString name;
    std::int32_t first = 0;
    std::int32_t second = 0;
};

// What ReadNumberRows read of a file.
struct NumberRows {
    std::vector<NumberRow> rows; // in file order; those before the refused row when one was refused
    QString header;              // the first row, passed over as a header, or empty
    QString refusal;             // the message of the row that stopped the reading, or empty
};

// Reads rows of three columns "name number number" (lineNumbers: their line numbers in the file), the
// numbers times factor, rounded. A first row whose number columns are words (as "line;firstgfp;lastgfp")
// is a header: not read, held in header. Reading stops at a row without three columns (refusal: the
// ColumnCountMessage, so a decimal comma, which splits a number in two, is refused naming the row) and
// at a later row whose number is not wholly a number (refusal names the file, the line and the field).
NumberRows ReadNumberRows(const QStringList& rows, const QList<int>& lineNumbers, int factor,
                          const QString& fileName);
// The uphole of a row "name easting northing": not stored (rowid 0), drawn.
MapUphole UpholeOf(const NumberRow& row);

} // namespace textfile

} // namespace mapview
