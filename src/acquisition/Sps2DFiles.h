#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace acquisition {

// 1 when the projection texts, walked in order, change exactly once from the empty start (all lines share
// one projection), else 0: only then can an SPS export offer an output zone.
int OfferConversionOf(const QStringList& projections);

// One row of the same-name listing: line, rowid, country and year.
struct SameNameRow {
    QString line;
    QString rowid;
    QString country;
    QString year;
};

// A row as the same-name listing writes it ("%-10s %7s %-15s %s\n").
QString sameNameRowText(const SameNameRow& row);

// Every pair of neighbouring rows with exactly equal line names, each row written once per pair and
// each pair followed by an empty line.
QString sameLineNamesText(const std::vector<SameNameRow>& rows);

} // namespace acquisition
