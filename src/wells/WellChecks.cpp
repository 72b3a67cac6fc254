/*
 * Finds wells that share a name or stand within a metre of each other, and lays rows and pairs out
 * as plain text. The pair finders return indexes into the rows they were given, and the report
 * functions read rows through those indexes, so the rows must keep their order and length between
 * the two calls. The finders also lean on the caller's sorting, by name for one and by easting for
 * the other.
 */
#include "wells/WellChecks.h"

#include "app/Numbers.h"
#include "wells/WellsListing.h"

#include <cmath>

namespace wells {

std::vector<std::pair<int, int>> SameNamePairs(const std::vector<ListedWell>& rows) {
    std::vector<std::pair<int, int>> pairs;
    // Written as i + 1 < size() because size() - 1 would wrap round on an empty list. Equal names
    // in rows 4, 5 and 6 give (4,5) and (5,6), not (4,6).
    for (std::size_t i = 0; i + 1 < rows.size(); ++i)
        if (rows[i].name == rows[i + 1].name) pairs.emplace_back(int(i), int(i + 1));
    return pairs;
}

std::vector<std::pair<int, int>> ClosePairs(const std::vector<ListedWell>& rows) {
    std::vector<double> e(rows.size()), n(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        e[i] = app::LeadingNumber(rows[i].easting);
        n[i] = app::LeadingNumber(rows[i].northing);
    }
    std::vector<std::pair<int, int>> pairs;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Ascending eastings let the scan stop at the first row more than 1 m east: with 100.0,
        // 100.6 and 101.2 row 0 meets row 1 and stops at row 2. In unsorted rows a distant row
        // would end the scan before a near one.
        for (std::size_t j = i + 1; j < rows.size() && e[j] - e[i] <= 1.0; ++j) {
            const double de = e[j] - e[i];
            const double dn = n[j] - n[i];
            // The easting test alone is not enough: de 0.6 with dn 0.5 is about 0.78 m and a pair,
            // with dn 0.9 about 1.08 m and none.
            if (std::sqrt(de * de + dn * dn) <= 1.0) pairs.emplace_back(int(i), int(j));
        }
    }
    return pairs;
}

namespace {

QString padded(const QString& text, int width);
QString rightAligned(const QString& text, int width);

// "%6s %-15s %14.*f %14.*f\n", padded by characters rather than bytes.
QString pairLine(const ListedWell& w, int decimals) {
    return rightAligned(w.rowid, 6) + QLatin1Char(' ') + padded(w.name, 15) +
           QString::asprintf(" %14.*f %14.*f\n", decimals, app::LeadingNumber(w.easting), decimals,
                             app::LeadingNumber(w.northing));
}

int longestName(const std::vector<ListedWell>& rows) {
    int w = 0;
    for (const ListedWell& row : rows)
        w = std::max(w, int(row.name.size()));
    return w;
}

// "%-*s": the text padded with blanks to width characters.
QString padded(const QString& text, int width) {
    // A longer text is returned whole, never cut, so it pushes the columns after it to the right.
    return text.size() >= width ? text : text + QString(width - text.size(), QLatin1Char(' '));
}

QString rightAligned(const QString& text, int width) {
    return text.size() >= width ? text : QString(width - text.size(), QLatin1Char(' ')) + text;
}

} // namespace

QString FormatPairsReport(const std::vector<ListedWell>& rows, const std::vector<std::pair<int, int>>& pairs,
                          const PairsReportTexts& texts) {
    QString out = texts.title + QStringLiteral("\n\n");
    out += QString::asprintf("%-6s %-15s %14s %14s\n", "rowid", texts.nameHeading.toUtf8().constData(),
                             "easting", "northing");
    for (const auto& [a, b] : pairs) {
        // The indexes are not checked here; pairs must come from these same rows.
        out += pairLine(rows[std::size_t(a)], texts.decimals);
        out += pairLine(rows[std::size_t(b)], texts.decimals);
        out += QLatin1Char('\n');
    }
    out += QStringLiteral("\n\n") + texts.countLine.arg(pairs.size());
    return out;
}

QString FormatCheckReport(const std::vector<ListedWell>& rows, const std::vector<std::pair<int, int>>& pairs,
                          bool sameName) {
    const PairsReportTexts texts =
        sameName
            ? PairsReportTexts{QStringLiteral("Wells having same name"), QStringLiteral("well"), 1,
                               QStringLiteral("%1 wells have same name")}
            : PairsReportTexts{QStringLiteral("Wells closer to other wells then 1 meter"),
                               QStringLiteral("well"), 1, QStringLiteral("%1 wells are closer then 1 meter")};
    return FormatPairsReport(rows, pairs, texts);
}

QString FormatThreeColumns(const std::vector<ListedWell>& rows) {
    // No rows give width 0 and an empty text.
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
    // Easting and northing share the last tab field and are parted by the blanks of their
    // alignment.
    for (const ListedWell& row : rows)
        out += padded(row.name, w) + QLatin1Char('\t') + row.country + QLatin1Char('\t') + row.projection +
               QLatin1Char('\t') + rightAligned(row.easting, 14) + rightAligned(row.northing, 14) +
               QLatin1Char('\n');
    return out;
}

} // namespace wells
