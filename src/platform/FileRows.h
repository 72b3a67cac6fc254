#pragma once

#include <QString>
#include <QStringList>

#include <QStringView>

#include <initializer_list>

namespace platform {

// What every text import says of the lines of its file: the refusal of a line and the header it passed
// over, in the words the CDP-coordinate readers use.

// The fields of a line of a text file: cut at every character of separators, a run of them as one cut,
// none empty. A field that starts and ends with a double quote (blanks around it aside) is the text between
// them, "" inside it one quote, and separators inside it belong to it: the way spreadsheets write a text
// cell. A quote anywhere else is an ordinary character, so files that do not quote read as before.
QStringList splitFields(QStringView line, QStringView separators);

// "<file>\n<n>. line:\n<line>\n<why>": a file refused at one of its lines (the file name left out when
// empty).
QString fileLineMessage(const QString& fileName, int lineNumber, const QString& line, const QString& why);

// A first line whose number fields are all words (each holds a letter and is no number, as "Easting" or
// "X(m)"), so a header that a spreadsheet wrote above the rows. A field that holds no letter, as
// "650123,46", is a number badly written, not a header.
bool isHeaderLine(const QStringList& fields, std::initializer_list<int> numberFields);

// "<file>: its first line is a header, it was not read:\n<line>"
QString headerSkippedMessage(const QString& fileName, const QString& line);

} // namespace platform
