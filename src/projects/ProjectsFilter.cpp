/*
 * Builds the SQL conditions and readable texts that choose which projects a list shows. Each
 * filter is a plain value put together from strings; nothing here runs a query or keeps state.
 * listingSql places the condition after WHERE, and the projects prefix keeps column names
 * unambiguous when ppLink is joined in. Variable values pass through quoted() and stored dates
 * through yearOf(), while a picked name goes into the text alone.
 */
#include "projects/ProjectsFilter.h"

#include "db/Statement.h"

namespace projects {

namespace {

// listingSql selects from projects alone for this index, so a condition built here cannot use
// ppLink columns.
constexpr int kFilterCommand = 2;

QString quoted(const QString& value) {
    return db::quoteLiteral(value);
}

controls::TableFilter command(const QString& condition, const QString& text) {
    return {condition, text, kFilterCommand};
}

// The year of a stored date as the person saw it: dates are stored as local midnight.
QString yearOf(const char* column) {
    // strftime gives text, so the year it is compared with must be text too. QString::arg fills %1
    // only; %Y is no place marker and reaches SQLite intact.
    return QStringLiteral("strftime('%Y',projects.%1,'unixepoch','localtime')").arg(QLatin1String(column));
}

} // namespace

controls::SavedFilterKeys ProjectsFilter::keys() {
    controls::SavedFilterKeys keys;
    keys.defaultText = QStringLiteral("All processing projects");
    keys.refreshDefaultText = QStringLiteral("all projects");
    return keys;
}

// Recognises a country filter by how its SQL begins, so byCountry, hungary and notHungary must
// keep projects.country_id at the very start.
bool ProjectsFilter::replacesCurrent(const controls::TableFilter& added) {
    return added.condition.startsWith(QLatin1String("projects.country_id"));
}

controls::TableFilter ProjectsFilter::unfiltered() {
    return {QString(), QStringLiteral("all processing projects"), 0};
}

controls::TableFilter ProjectsFilter::byCountry(const QString& rowid, const QString& name) {
    return command(QStringLiteral("projects.country_id==") + quoted(rowid),
                   QStringLiteral("Processing projects in %1").arg(name));
}

controls::TableFilter ProjectsFilter::hungary() {
    return command(QStringLiteral("projects.country_id ='1'"),
                   QStringLiteral("Processing projects in Hungary"));
}

// A NULL country_id makes this comparison NULL and drops the project, while an empty text counts
// as abroad.
controls::TableFilter ProjectsFilter::notHungary() {
    return command(QStringLiteral("projects.country_id!='1'"),
                   QStringLiteral("Processing projects in abroad"));
}

controls::TableFilter ProjectsFilter::projects2D() {
    return command(QStringLiteral("projects.projectnumber1 LIKE ('2%')"),
                   QStringLiteral("2D processing projects"));
}

// Without a wildcard LIKE compares the whole code; projects2D lists these projects as well, since
// 2R also matches 2%.
controls::TableFilter ProjectsFilter::regional2D() {
    return command(QStringLiteral("projects.projectnumber1 LIKE ('2R')"),
                   QStringLiteral("2D regional processing projects"));
}

controls::TableFilter ProjectsFilter::projects3D() {
    return command(QStringLiteral("projects.projectnumber1 LIKE ('3%')"),
                   QStringLiteral("3D processing projects"));
}

controls::TableFilter ProjectsFilter::vsp() {
    return command(QStringLiteral("projects.projectnumber1 LIKE ('V%')"),
                   QStringLiteral("VSP processing projects"));
}

// An empty projectnumber1 passes all three tests, because SUBSTR then gives an empty text; a NULL
// one fails them.
controls::TableFilter ProjectsFilter::other() {
    return command(QStringLiteral("SUBSTR(projects.projectnumber1,1,1)!='2' AND "
                                  "SUBSTR(projects.projectnumber1,1,1)!='3' AND "
                                  "SUBSTR(projects.projectnumber1,1,1)!='V'"),
                   QStringLiteral("Other projects"));
}

// Compares the whole code: 2 does not bring in the 2R projects, unlike projects2D.
controls::TableFilter ProjectsFilter::byTypeCode(const QString& typeCode) {
    return command(QStringLiteral("projects.projectnumber1==") + quoted(typeCode),
                   QStringLiteral("Processing projectnumbers begin with %1").arg(typeCode));
}

controls::TableFilter ProjectsFilter::byProjection(const QString& rowid, const QString& name) {
    return command(QStringLiteral("projects.projection_id==") + quoted(rowid),
                   QStringLiteral("Processing projects in %1 projection system").arg(name));
}

// The wildcards are added before quoting so that they end up inside the literal: ab becomes
// '%ab%'. Empty input gives '%%', which matches every name that is not NULL.
controls::TableFilter ProjectsFilter::inName(const QString& typed) {
    // "%" and "_" typed by the person stay wildcards of LIKE.
    return command(QStringLiteral("projects.project LIKE ") +
                       quoted(QLatin1Char('%') + typed + QLatin1Char('%')),
                   QStringLiteral("'%1' in processing project name").arg(typed));
}

controls::TableFilter ProjectsFilter::byProjectType(const QString& rowid, const QString& name) {
    return command(QStringLiteral("projects.projecttype_id==") + quoted(rowid),
                   QStringLiteral("%1 type processing projects").arg(name));
}

controls::TableFilter ProjectsFilter::current() {
    return command(QStringLiteral("projects.startdate!=0 AND projects.enddate==0"),
                   QStringLiteral("Current processing projects"));
}

// For 2024 this lists a project finished in 2024 and one started in 2019 with enddate 0, but not
// one finished in 2023. The outer parentheses keep the OR a single term beside an AND.
controls::TableFilter ProjectsFilter::thisYear(const QString& currentYear) {
    return command(QStringLiteral("((%1) OR (projects.startdate!=0 AND projects.enddate==0))")
                       .arg(endYearCondition(currentYear)),
                   QStringLiteral("Processing projects in this year"));
}

controls::TableFilter ProjectsFilter::startedIn(const QString& year) {
    return command(startYearCondition(year), QStringLiteral("Processing projects started in %1.").arg(year));
}

controls::TableFilter ProjectsFilter::finishedIn(const QString& year) {
    return command(endYearCondition(year), QStringLiteral("Processing projects finished in %1.").arg(year));
}

controls::TableFilter ProjectsFilter::activeIn(const QString& year) {
    return command(activeYearCondition(year), QStringLiteral("Processing projects active in %1.").arg(year));
}

controls::TableFilter ProjectsFilter::byClient(const QString& rowid, const QString& name) {
    return command(QStringLiteral("projects.client_id==") + quoted(rowid),
                   QStringLiteral("Processing projects ordered by %1").arg(name));
}

// Looks at the leader in processor_id only; additional processors linked through ppLink do not
// count.
controls::TableFilter ProjectsFilter::byProcessor(const QString& rowid, const QString& name) {
    return command(QStringLiteral("projects.processor_id==") + quoted(rowid),
                   QStringLiteral("Project processed by %1").arg(name));
}

QString ProjectsFilter::startYearCondition(const QString& year) {
    // An unset date (0) is no year at all, not 1970.
    return QStringLiteral("(projects.startdate!=0 AND %1==%2)").arg(yearOf("startdate"), quoted(year));
}

QString ProjectsFilter::endYearCondition(const QString& year) {
    return QStringLiteral("(projects.enddate!=0 AND %1==%2)").arg(yearOf("enddate"), quoted(year));
}

// The last branch takes open projects begun by that year: for 2020, a start in 2018 with enddate 0
// passes because '2018'<='2020'. Comparing as text gives the right order only while both years
// have four digits.
QString ProjectsFilter::activeYearCondition(const QString& year) {
    // One arg call with four values fills the markers in a single pass, so a percent sign within
    // an inserted condition is not taken for a marker.
    return QStringLiteral("((%1 OR %2) OR (projects.enddate==0 AND (projects.startdate > 0 AND %3<=%4)))")
        .arg(startYearCondition(year), endYearCondition(year), yearOf("startdate"), quoted(year));
}

} // namespace projects
