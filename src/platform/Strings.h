#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

// Small string helpers shared by every level.

// Splits text at every separator into parts (the list is emptied first). Empty pieces are kept only with
// keepEmpty, and an empty piece after a final separator is never kept. Returns the number of parts.
int SplitString(QStringList& parts, QStringView text, QChar separator, int keepEmpty);

// Decimal text of value with "," between groups of three digits.
QString FormatThousands(std::int64_t value);

// Splits a path into drive (always empty here), directory, base name (up to the last dot) and extension.
// A file name without a dot gives the whole file name as name and an empty extension.
void SplitPath(const QString& path, QString& drive, QString& directory, QString& name, QString& extension);

// name with extension (".kml") at its end: added unless name already ends in it, in either case ("a.KML"
// stays), so that a typed name that carries the extension is the file written.
QString WithExtension(const QString& name, QStringView extension);

// 1..12 for "Jan".."Dec" (exact case), 13 for anything else.
int MonthNumber(QStringView text);

// Text of a zero-terminated narrow string in the Windows-1250 code page; null gives the empty text.
QString AnsiToCString(const char* text);
