/*
 * Builds the SQL conditions that narrow the processed-lines table, each paired with the text shown
 * for it and its filter index. The factories with a picked or typed value pass it through
 * quoted(); the yes/no filters are fixed text. A condition is complete in itself and goes behind
 * WHERE in listingSql. saved() and save() both go through keys(), so they read and write the same
 * settings.
 */
#include "lines/LinesFilter.h"

#include "db/Statement.h"

namespace lines {

namespace {

QString quoted(const QString& value) {
    return db::quoteLiteral(value);
}

} // namespace

LinesFilter LinesFilter::byCountry(const QString& rowid, const QString& name) {
    // linesTableSpec looks for "country_id" in the condition text to let one country filter
    // replace another, so the column name must stay the same in both places.
    return {QStringLiteral("lines.country_id=") + quoted(rowid), QStringLiteral("from %1").arg(name), 2};
}

LinesFilter LinesFilter::byProjection(const QString& rowid, const QString& name) {
    return {QStringLiteral("lines.projection_id=") + quoted(rowid),
            QStringLiteral("in projection system %1").arg(name), 7};
}

LinesFilter LinesFilter::inLineName(const QString& typed) {
    // There is no ESCAPE clause, so a typed % or _ works as a wildcard: "A_1" finds "AB1" too.
    return {QStringLiteral("lines.line LIKE ") + quoted(QLatin1Char('%') + typed + QLatin1Char('%')),
            QStringLiteral("'%1' in line name").arg(typed), 2};
}

LinesFilter LinesFilter::byLineType(const QString& rowid, const QString& name) {
    return {QStringLiteral("lines.processingtype_id=") + quoted(rowid), name, 8};
}

LinesFilter LinesFilter::byProcessor(const QString& rowid, const QString& name) {
    return {QStringLiteral("lines.processor_id==") + quoted(rowid),
            QStringLiteral("processed by %1").arg(name), 6};
}

LinesFilter LinesFilter::byProject(const QString& rowid, const QString& project) {
    return {QStringLiteral("lines.project_id==") + quoted(rowid),
            QStringLiteral("belonging to %1 project").arg(project), 4};
}

LinesFilter LinesFilter::byClient(const QString& rowid, const QString& name) {
    return {QStringLiteral("client_id=") + quoted(rowid), QStringLiteral("client: %1").arg(name), 5};
}

LinesFilter LinesFilter::byYear(const QString& year) {
    return {QStringLiteral("year==") + quoted(year), QStringLiteral("processed in %1.").arg(year), 3};
}

LinesFilter LinesFilter::noCdpCoordinates() {
    return {QStringLiteral("lines.cdpcoords=0"), QStringLiteral("not having cdp coordinates"), 7};
}

LinesFilter LinesFilter::withCdpCoordinates() {
    return {QStringLiteral("lines.cdpcoords!=0"), QStringLiteral("having cdp coordinates"), 7};
}

LinesFilter LinesFilter::noSps() {
    // Tests the storage type, not the value: a NULL link has type 'null' and an empty one 'text',
    // so both count as having no SPS.
    return {QStringLiteral("typeof(lines.aline_id)!='integer'"), QStringLiteral("not having SPS"), 7};
}

LinesFilter LinesFilter::withSps() {
    return {QStringLiteral("lines.aline_id!=0"), QStringLiteral("having SPS"), 7};
}

LinesFilter LinesFilter::belongingToProject() {
    return {QStringLiteral("typeof(lines.project_id)='integer'"), QStringLiteral("belongig to project"), 7};
}

LinesFilter LinesFilter::notBelongingToProject() {
    return {QStringLiteral("typeof(lines.project_id)='text'"), QStringLiteral("don't belong to project"), 7};
}

controls::SavedFilterKeys LinesFilter::keys() {
    controls::SavedFilterKeys keys;
    keys.prefix = QStringLiteral("lines");
    keys.defaultText = QStringLiteral("all processed lines");
    return keys;
}

LinesFilter LinesFilter::saved() {
    return from(keys().load());
}

void LinesFilter::save(const LinesFilter& filter) {
    // The filter turns into a controls::TableFilter through its conversion operator; from() is the
    // way back in saved().
    keys().save(filter);
}

} // namespace lines
