#pragma once

#include <QString>

#include <vector>

namespace lines {

// The cells of a listed line that the same-name report prints.
struct SameNameRow {
    QString line, projectNumber, project, client;
};

// One row of the same-name report: "%-10s %7s %-30s %s\n" of line, project#, project and client.
QString FormatSameNameRow(const SameNameRow& row);

// The groups of rows (indexes into names, in their order) whose names are exactly equal, for every name
// that occurs at least twice. Groups come in the order of their first row, so on a list sorted by name
// each group is written where its rows stand, whatever the list's collation ties.
std::vector<std::vector<int>> SameNameGroups(const std::vector<QString>& names);

// The body of the same-name report after its "Lines %s" line: each group's rows, then an empty line.
QString FormatSameLineNames(const std::vector<SameNameRow>& rows);

// The cells of a listed line that the processing-length check reads.
struct LengthCheckRow {
    QString rowid, line, type, gfpLength, cdpLength;
};

// The sections of the processing-length check a row with geophone length g and CDP length c (the cells
// read as the C library reads an integer) belongs to, each 1 to 5, in order.
std::vector<int> ProcessingLengthSections(const LengthCheckRow& row);

// The CDP length in per cent of the geophone length counted in whole hundreds, c / (g / 100), right
// aligned in five places; "-" when g has no whole hundred or the quotient does not exist.
QString ProcessingPercent(long long g, long long c);

// The five sections of the processing-length check over rows in list order, separated by "\n\n".
QString FormatProcessingLength(const std::vector<LengthCheckRow>& rows);

} // namespace lines
