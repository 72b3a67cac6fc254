/*
 * Compares the statistics a list row shows with recounted figures, stores those figures in alines
 * and formats them as list cells. The three steps work from the same figures but treat point
 * numbers differently: the database gets them as they are, while the check and the cells use
 * factor to bring them to the form shown.
 */
#include "acquisition/AlinesNaturalia.h"

#include "acquisition/Sps2DListing.h"
#include "db/SqliteDB.h"
#include "db/Statement.h"

namespace acquisition {

int LeadingInt(QStringView text) {
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+')))
        negative = text[i++] == QLatin1Char('-');
    long long value = 0;
    // The bound ends the loop long before a long run of digits could overflow the 64-bit value.
    // Text after the digits is ignored: "  -12a" gives -12.
    for (; i < text.size() && text[i].isDigit() && value < 10'000'000'000LL; ++i)
        value = value * 10 + text[i].digitValue();
    return int(negative ? -value : value);
}

QString NaturaliaCheck(const ShownNaturalia& shown, const sps::AcquisitionFigures& f, int factor) {
    QString check;
    // Adds text only for a difference: 100 shown against 98 recounted gives "#rec:100!=98 ", equal
    // values give nothing. Each format must take exactly two ints, the shown value first.
    const auto differs = [&check](const char* format, int was, long long now) {
        if (was != now) check += QString::asprintf(format, was, int(now));
    };
    if (f.numberOfRecords == 0) {
        check = QStringLiteral("No relation records");
    } else {
        differs("#rec:%d!=%d ", shown.records, f.numberOfRecords);
        differs("trcnt:%d!=%d ", shown.traces, f.tracesPerRecord);
    }
    differs("#sp: %d!=%d ", shown.sources, f.numberOfSources);
    // Without receivers of the first index there is no spacing and no receiver range to compare.
    if (f.numberOfReceivers == 0) return QStringLiteral(" no receiver records");
    // A factor of zero or less falls back to 100, which also rules out a division by zero. The
    // division drops the fraction, as the shown values are whole point numbers: with 100, a stored
    // 10150 is compared as 101.
    const int divisor = factor > 0 ? factor : 100;
    differs("gfpgap:%d!=%d ", shown.gap, f.receiverGap);
    differs("mingfp:%d!=%d ", shown.minGfp, f.minReceiverPoint / divisor);
    differs("maxgfp:%d!=%d ", shown.maxGfp, f.maxReceiverPoint / divisor);
    return check;
}

platform::Status WriteNaturalia(CSqliteDB& main, std::int64_t rowid, const sps::AcquisitionFigures& f) {
    // Values are bound by position, so the list in bindAll must keep the order of these columns,
    // with rowid last for the WHERE clause.
    const QString sql = QStringLiteral(
        "UPDATE alines SET numberofrecords=?, mingfp=?, maxgfp=?, gfpgap=?, tracesperrecord=?, "
        "numberofgfps=?, numberofsources=?, minsrp=?, maxsrp=?, gfplength=?, srplength=? WHERE rowid=?");
    Statement update(main, sql);
    if (update.ok())
        update.bindAll({std::int64_t(f.numberOfRecords), f.minReceiverPoint, f.maxReceiverPoint,
                        std::int64_t(f.receiverGap), std::int64_t(f.tracesPerRecord),
                        std::int64_t(f.numberOfReceivers), std::int64_t(f.numberOfSources), f.minSourcePoint,
                        f.maxSourcePoint, f.gfpLength(), f.srpLength(), rowid});
    if (update.ok() && update.exec() == 0) return {};
    return platform::Status::failure(QStringLiteral("%1\n%2").arg(update.renderedSql(), update.errorText()));
}

// The order follows the list columns, not the UPDATE above: sources and receivers come before the
// traces here. Changing one order does not call for changing the other.
QStringList NaturaliaCells(const sps::AcquisitionFigures& f, int factor) {
    return {QString::number(f.numberOfRecords),
            QString::number(f.numberOfSources),
            QString::number(f.numberOfReceivers),
            QString::number(f.tracesPerRecord),
            SourcePointCell(QString::number(f.minSourcePoint), factor),
            SourcePointCell(QString::number(f.maxSourcePoint), factor),
            ReceiverPointCell(QString::number(f.minReceiverPoint), factor),
            ReceiverPointCell(QString::number(f.maxReceiverPoint), factor),
            GapCell(QString::number(f.receiverGap)),
            QString::number(f.gfpLength()),
            QString::number(f.srpLength())};
}

} // namespace acquisition
