/*
 * Tests whether lines share one projection and writes the listing of equal line names.
 */
#include "acquisition/Sps2DFiles.h"

namespace acquisition {

int OfferConversionOf(const QStringList& projections) {
    QString running;
    int changes = 0;
    for (const QString& projection : projections) {
        // Only changes count: A, A gives 1, while A, B, A gives 3. Leading empty texts equal the
        // start and add nothing.
        if (projection == running) continue;
        ++changes;
        running = projection;
    }
    return changes == 1 ? 1 : 0;
}

QString sameNameRowText(const SameNameRow& row) {
    return row.line.leftJustified(10) + QLatin1Char(' ') + row.rowid.rightJustified(7) + QLatin1Char(' ') +
           row.country.leftJustified(15) + QLatin1Char(' ') + row.year + QLatin1Char('\n');
}

QString sameLineNamesText(const std::vector<SameNameRow>& rows) {
    QString text;
    // Comparing i + 1 avoids size() - 1, which would wrap round for an empty vector.
    for (std::size_t i = 0; i + 1 < rows.size(); ++i) {
        if (rows[i].line != rows[i + 1].line) continue;
        text += sameNameRowText(rows[i]);
        text += sameNameRowText(rows[i + 1]);
        text += QLatin1Char('\n');
    }
    return text;
}

} // namespace acquisition
