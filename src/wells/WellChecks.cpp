#include "wells/WellChecks.h"

#include "wells/WellsListing.h"

#include <cmath>

namespace wells {

std::vector<std::pair<int, int>> SameNamePairs(const std::vector<ListedWell>& rows) {
    std::vector<std::pair<int, int>> pairs;
    for (std::size_t i = 0; i + 1 < rows.size(); ++i)
        if (rows[i].name == rows[i + 1].name) pairs.emplace_back(int(i), int(i + 1));
    return pairs;
}

std::vector<std::pair<int, int>> ClosePairs(const std::vector<ListedWell>& rows) {
    std::vector<double> e(rows.size()), n(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        e[i] = LeadingNumber(rows[i].easting);
        n[i] = LeadingNumber(rows[i].northing);
    }
    std::vector<std::pair<int, int>> pairs;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        for (std::size_t j = i + 1; j < rows.size() && e[j] - e[i] <= 1.0; ++j) {
            const double de = e[j] - e[i];
            const double dn = n[j] - n[i];
            if (std::sqrt(de * de + dn * dn) <= 1.0) pairs.emplace_back(int(i), int(j));
        }
    }
    return pairs;
}

namespace {

QString padded(const QString& text, int width);
QString rightAligned(const QString& text, int width);

// "%6s %-15s %14.1f %14.1f\n", padded by characters rather than bytes.
QString wellLine(const ListedWell& w) {
    return rightAligned(w.rowid, 6) + QLatin1Char(' ') + padded(w.name, 15) +
           QString::asprintf(" %14.1f %14.1f\n", LeadingNumber(w.easting), LeadingNumber(w.northing));
}

int longestName(const std::vector<ListedWell>& rows) {
    int w = 0;
    for (const ListedWell& row : rows)
        w = std::max(w, int(row.name.size()));
    return w;
}

// "%-*s": the text padded with blanks to width characters.
QString padded(const QString& text, int width) {
    return text.size() >= width ? text : text + QString(width - text.size(), QLatin1Char(' '));
}

QString rightAligned(const QString& text, int width) {
    return text.size() >= width ? text : QString(width - text.size(), QLatin1Char(' ')) + text;
}

} // namespace

QString FormatCheckReport(const std::vector<ListedWell>& rows, const std::vector<std::pair<int, int>>& pairs,
                          bool sameName) {
    QString out = sameName ? QStringLiteral("Wells having same name\n\n")
                           : QStringLiteral("Wells closer to other wells then 1 meter\n\n");
    out += QString::asprintf("%-6s %-15s %14s %14s\n", "rowid", "well", "easting", "northing");
    for (const auto& [a, b] : pairs) {
        out += wellLine(rows[std::size_t(a)]);
        out += wellLine(rows[std::size_t(b)]);
        out += QLatin1Char('\n');
    }
    out += sameName ? QStringLiteral("\n\n%1 wells have same name").arg(pairs.size())
                    : QStringLiteral("\n\n%1 wells are closer then 1 meter").arg(pairs.size());
    return out;
}

QString FormatThreeColumns(const std::vector<ListedWell>& rows) {
    const int w = longestName(rows);
    QString out;
    for (const ListedWell& row : rows)
        out += padded(row.name, w) + rightAligned(row.easting, 14) + rightAligned(row.northing, 14) +
               QLatin1Char('\n');
    return out;
}

QString FormatFiveColumns(const std::vector<ListedWell>& rows) {
    const int w = longestName(rows);
    QString out;
    for (const ListedWell& row : rows)
        out += padded(row.name, w) + QLatin1Char('\t') + row.country + QLatin1Char('\t') + row.projection +
               QLatin1Char('\t') + rightAligned(row.easting, 14) + rightAligned(row.northing, 14) +
               QLatin1Char('\n');
    return out;
}

} // namespace wells
