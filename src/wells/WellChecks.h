#pragma once

#include <QString>

#include <utility>
#include <vector>

namespace wells {

// A listed well as the listings and checks read it from the list's cells.
struct ListedWell {
    QString rowid;
    QString name;
    QString country;
    QString projection;
    // Metres as the list shows them ("%.1f").
    QString easting;
    QString northing;
};

// Pairs of row indexes whose names are equal, each row compared with the next (rows sorted by name).
std::vector<std::pair<int, int>> SameNamePairs(const std::vector<ListedWell>& rows);

// Every pair of rows at most 1 m apart. The rows are sorted by easting: each row is paired with the rows
// after it while their easting differs by at most 1 m.
std::vector<std::pair<int, int>> ClosePairs(const std::vector<ListedWell>& rows);

// The texts of a pairs report: its first line, the name column's heading, the decimals of the metres and
// the closing count line ("%1" for the count).
struct PairsReportTexts {
    QString title;
    QString nameHeading;
    int decimals = 1;
    QString countLine;
};

// The body of a pairs report: the first line, the column line, each pair in two lines, and the count.
QString FormatPairsReport(const std::vector<ListedWell>& rows, const std::vector<std::pair<int, int>>& pairs,
                          const PairsReportTexts& texts);

// The body of a check report: the first line, the column line, each pair in two lines, and the count.
// sameName: "Wells having same name" and "%d wells have same name", else the closeness texts.
QString FormatCheckReport(const std::vector<ListedWell>& rows, const std::vector<std::pair<int, int>>& pairs,
                          bool sameName);

// The lines of the three- and five-column listings (name padded to the longest name of rows).
QString FormatThreeColumns(const std::vector<ListedWell>& rows);
QString FormatFiveColumns(const std::vector<ListedWell>& rows);

} // namespace wells
