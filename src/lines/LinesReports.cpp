/*
 * Builds the text of two line reports from cells already read: lines that share a name, and lines
 * sorted into sections by how geophone and CDP length compare. FormatSameLineNames hands the names
 * to SameNameGroups and prints the rows through the indexes it gets back. FormatProcessingLength
 * goes over the rows once per section, and inSection decides membership both there and in
 * ProcessingLengthSections, so the two agree. The columns line up through padding to fixed widths,
 * which the header strings have to match.
 */
#include "lines/LinesReports.h"

#include "app/Numbers.h"

#include <QHash>

#include <limits>

namespace lines {

namespace {

// Pads but does not cut: a text longer than the width stays whole and pushes the rest of its row
// to the right.
QString left(const QString& text, int width) {
    return text.leftJustified(width, QLatin1Char(' '));
}

QString right(const QString& text, int width) {
    return text.rightJustified(width, QLatin1Char(' '));
}

// "%5s %-20s " that starts every row of the processing-length check.
QString rowStart(const LengthCheckRow& row) {
    return right(row.rowid, 5) + QLatin1Char(' ') + left(row.line, 20) + QLatin1Char(' ');
}

// The sections are not exclusive. With g = -100 and c = 0 a row meets cases 3 and 4. Equal
// non-zero lengths, such as 1200 and 1200, meet none and the row is left out of the report.
bool inSection(int section, const LengthCheckRow& row, long long g, long long c) {
    switch (section) {
    case 1:
        return g == 0 && c == 0;
    case 2:
        // This case compares the cell texts, not the numbers, so a geophone cell of "0.0" does not
        // match.
        return row.gfpLength == QLatin1String("0") && row.cdpLength != QLatin1String("0");
    case 3:
        return g != 0 && c == 0;
    case 4:
        return g < c && g != 0;
    case 5:
        return g > c && c != 0;
    default:
        return false;
    }
}

} // namespace

// The client comes last and is not padded. It starts after 50 characters (10 + 1 + 7 + 1 + 30 + 1)
// when the earlier cells fit their widths.
QString FormatSameNameRow(const SameNameRow& row) {
    return left(row.line, 10) + QLatin1Char(' ') + right(row.projectNumber, 7) + QLatin1Char(' ') +
           left(row.project, 30) + QLatin1Char(' ') + row.client + QLatin1Char('\n');
}

// One pass with a hash from name to group index. The names A, B, A, C, B give the groups {0,2},
// {1,4}, {3}, and the result is {0,2}, {1,4}.
std::vector<std::vector<int>> SameNameGroups(const std::vector<QString>& names) {
    std::vector<std::vector<int>> groups;
    QHash<QString, int> groupOf;
    groupOf.reserve(qsizetype(names.size()));
    for (int i = 0; i < int(names.size()); ++i) {
        const auto found = groupOf.constFind(names[size_t(i)]);
        if (found != groupOf.cend()) {
            groups[size_t(found.value())].push_back(i);
            continue;
        }
        // The size before the push is the index the new group is about to get, so the insert has
        // to come first.
        groupOf.insert(names[size_t(i)], int(groups.size()));
        groups.push_back({i});
    }
    std::vector<std::vector<int>> shared;
    for (std::vector<int>& group : groups)
        if (group.size() > 1) shared.push_back(std::move(group));
    return shared;
}

QString FormatSameLineNames(const std::vector<SameNameRow>& rows) {
    std::vector<QString> names;
    names.reserve(rows.size());
    for (const SameNameRow& row : rows)
        names.push_back(row.line);
    QString out;
    for (const std::vector<int>& group : SameNameGroups(names)) {
        for (const int i : group)
            out += FormatSameNameRow(rows[size_t(i)]);
        out += QLatin1Char('\n');
    }
    return out;
}

// The result can be empty or hold more than one section; the ascending loop keeps it in order.
std::vector<int> ProcessingLengthSections(const LengthCheckRow& row) {
    const long long g = app::IntegerValue(row.gfpLength);
    const long long c = app::IntegerValue(row.cdpLength);
    std::vector<int> sections;
    for (int s = 1; s <= 5; ++s)
        if (inSection(s, row, g, c)) sections.push_back(s);
    return sections;
}

QString ProcessingPercent(long long g, long long c) {
    // Integer division drops the remainder twice: g = 1250 and c = 1000 give 12 hundreds and 1000
    // / 12 = 83. A g from -99 to 99 has no hundred and would divide by zero below.
    const long long hundreds = g / 100;
    // Without a whole hundred there is no percentage; the one quotient beyond 64 bits has none either.
    if (hundreds == 0 || (hundreds == -1 && c == std::numeric_limits<long long>::min()))
        return right(QStringLiteral("-"), 5);
    return right(QString::number(c / hundreds), 5);
}

QString FormatProcessingLength(const std::vector<LengthCheckRow>& rows) {
    // Titles, headers, the switch below and the cases of inSection share the section number; a
    // change to one needs the same change in the others.
    static const char* const titles[5] = {
        "The gfp length and the cdp length of the following lines are both zero, (no SPS and no UKOOA)\n",
        "The gfp length of the following lines are zero, but cdplength is not ( no SPS but UKOOA exists ):\n",
        "The cdp length of the following lines are zero, but gfplength is not ( SPS exist, but UKOOA not "
        "):\n",
        "The cdplength is greater then geofonlength in the following lines (strange!!):\n",
        "The cdplength is less then geofonlength in the following lines:\n",
    };
    // A row start takes 5 + 1 + 20 + 1 = 27 characters and a length 13, so the first length ends
    // at 40, where 31 blanks plus "gfplength" end too. The second length ends at 54, which is 45 +
    // 9 in the second header.
    const QString blank31 = right(QStringLiteral(" "), 31);
    const QString headers[5] = {
        blank31 + QStringLiteral(" current processing mode\n"),
        right(QStringLiteral(" "), 45) + QStringLiteral("cdplength current processing mode\n"),
        blank31 + QStringLiteral("gfplength current processing mode\n"),
        blank31 + QStringLiteral("gfplength     cdplength current processing mode\n"),
        blank31 + QStringLiteral("gfplength     cdplength     % current processing mode\n"),
    };
    QString out;
    for (int s = 1; s <= 5; ++s) {
        if (s > 1) out += QStringLiteral("\n\n");
        // Title and header are written even when no row falls into the section.
        out += QString::fromLatin1(titles[s - 1]);
        out += headers[s - 1];
        for (const LengthCheckRow& row : rows) {
            const long long g = app::IntegerValue(row.gfpLength);
            const long long c = app::IntegerValue(row.cdpLength);
            if (!inSection(s, row, g, c)) continue;
            out += rowStart(row);
            switch (s) {
            case 2:
                // The blank field stands where the geophone length would be, and the CDP cell is
                // printed as its text, not as the parsed number.
                out += right(QStringLiteral(" "), 13) + QLatin1Char(' ') + right(row.cdpLength, 13) +
                       QLatin1Char(' ');
                break;
            case 3:
                out += right(QString::number(g), 13) + QLatin1Char(' ');
                break;
            case 4:
                out += right(QString::number(g), 13) + QLatin1Char(' ') + right(QString::number(c), 13) +
                       QLatin1Char(' ');
                break;
            case 5:
                out += right(QString::number(g), 13) + QLatin1Char(' ') + right(QString::number(c), 13) +
                       QLatin1Char(' ') + ProcessingPercent(g, c) + QLatin1Char(' ');
                break;
            default:
                break;
            }
            out += row.type + QLatin1Char('\n');
        }
    }
    return out;
}

} // namespace lines
