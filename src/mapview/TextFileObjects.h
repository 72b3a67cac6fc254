#pragma once

#include "mapview/MapRecords.h"

#include <QString>
#include <QStringList>

namespace mapview {

// The rows of the text files whose objects are added to the map: names, acquired-line ranges, upholes.
namespace textfile {

// The non-empty rows of the file, decoded (UTF-8 or Windows-1250); false when it cannot be read.
bool ReadRows(const QString& path, QStringList& rows);
// The columns of a row: TAB, ',' and ';' count as blanks, and a run of blanks is one separator.
QStringList Columns(const QString& row);
// An uphole row "name easting northing": the coordinates in metres become stored units (times factor,
// rounded). False when the row does not have three columns (columns then holds their number), or when a
// coordinate is not wholly a number (refusal then says "'%1' is not a number" or why it does not fit).
bool ParseUphole(const QString& row, int factor, MapUphole& uphole, int& columns, QString& refusal);
// The message of a row without three columns.
QString ColumnCountMessage(const QString& row, int columns);

} // namespace textfile

} // namespace mapview
