/*
 * Describes the table of 3D grids to a generic table window and turns database rows into display
 * text. gridsTableSpec supplies the columns, the SQL and a factory for the row builder; the
 * builder reads projects, projections and outline ranges once in prepare, and appendRow then hands
 * each row with these look-ups to appendGridCells. The look-ups are matched in memory through
 * referenceKey, so a listing joins projects only when it has a condition. Two column orders meet
 * here, GQ_ for the query result and GC_ for the display, and they must stay in step with the SQL
 * and the column table.
 */
#include "projects/GridsListing.h"

#include "app/Numbers.h"
#include "app/zelmorApp.h"
#include "controls/ListCtrlDefs.h"
#include "db/Factory.h"
#include "db/SqliteDB.h"
#include "db/SqliteDBRecordSet.h"
#include "db/Statement.h"
#include "projects/ProjectValues.h"

#include <cmath>
#include <memory>

namespace projects {

namespace {

struct GridColumnSpec {
    const char* heading;
    int format;
    int width;
    unsigned flags;
};

// The position in this array is the display column, so the entries must follow GridsColumn
// exactly. One entry too many fails to compile, but a forgotten one leaves a zero-filled last
// entry with a null heading.
constexpr GridColumnSpec kGridColumns[GC_COUNT] = {
    {"rowid", LVCFMT_RIGHT, 40, LCX_COL_NUMERIC},      {"project", LVCFMT_LEFT, 100, LCX_COL_TEXT},
    {"projnum", LVCFMT_LEFT, 70, LCX_COL_TEXT},        {"projection", LVCFMT_LEFT, 60, LCX_COL_TEXT},
    {"il_binsize", LVCFMT_RIGHT, 60, LCX_COL_NUMERIC}, {"xl_binsize", LVCFMT_RIGHT, 60, LCX_COL_NUMERIC},
    {"origoeast", LVCFMT_RIGHT, 80, LCX_COL_NUMERIC},  {"origonorth", LVCFMT_RIGHT, 80, LCX_COL_NUMERIC},
    {"il_easting", LVCFMT_RIGHT, 80, LCX_COL_NUMERIC}, {"xl_easting", LVCFMT_RIGHT, 80, LCX_COL_NUMERIC},
    {"grad90", LVCFMT_RIGHT, 80, LCX_COL_NUMERIC},     {"xle-ile", LVCFMT_RIGHT, 80, LCX_COL_HIDDEN},
    {"hand", LVCFMT_RIGHT, 50, LCX_COL_TEXT},          {"poligon", LVCFMT_RIGHT, 50, LCX_COL_NUMERIC},
    {"minil", LVCFMT_RIGHT, 50, LCX_COL_NUMERIC},      {"maxil", LVCFMT_RIGHT, 50, LCX_COL_NUMERIC},
    {"minxl", LVCFMT_RIGHT, 50, LCX_COL_NUMERIC},      {"maxxl", LVCFMT_RIGHT, 50, LCX_COL_NUMERIC},
    {"numofbins", LVCFMT_RIGHT, 80, LCX_COL_NUMERIC},  {"nkm", LVCFMT_RIGHT, 50, LCX_COL_NUMERIC},
    {"project_id", LVCFMT_RIGHT, 50, LCX_COL_HIDDEN},
};

constexpr double kPi = 3.141592653589793;

bool gridQueryInto(CSqliteDBRecordSet& set, CSqliteDB& db, const QString& sql, QStringList& messages) {
    if (set.Query(sql, db) == CSqliteDBRecordSet::SRS_OK) return true;
    // The two-argument arg fills both places in one pass, so a percent sign inside the SQL is not
    // taken for a placeholder.
    messages.append(QStringLiteral("%1\n%2").arg(sql, set.m_errorText));
    return false;
}

} // namespace

// Both angles are in radians. Inlines at 0 and crosslines at 4.712389 differ by more than pi, so
// pi is taken off and the remaining 1.570796 gives 90, the same as crosslines at 1.570796.
double GridAngleDegrees(double ilAngle, double xlAngle) {
    double m = std::fabs(xlAngle - ilAngle);
    if (m > kPi) m -= kPi;
    return m * 180.0 / kPi;
}

// The difference is judged by its whole radians, which suits grids close to a right angle.
// Differences of -1.57 and 4.71 truncate to -1 and 4 and give RIGHT; 1.57 and -4.71 truncate to 1
// and -4 and give LEFT, as does any other value.
QString GridHand(double ilAngle, double xlAngle) {
    const double turn = std::trunc(xlAngle - ilAngle);
    return turn == -1.0 || turn == 4.0 ? QStringLiteral("RIGHT") : QStringLiteral("LEFT");
}

controls::SavedFilterKeys GridsFilter::keys() {
    controls::SavedFilterKeys keys;
    keys.prefix = QStringLiteral("grids");
    keys.newestOnly = true;
    keys.defaultText = QStringLiteral("Grids");
    return keys;
}

controls::TableFilter GridsFilter::unfiltered() {
    return {QString(), QStringLiteral("Grids"), 0};
}

// The condition names both tables, so it works only in a query that also selects from projects, as
// listingSql builds for a non-empty condition. The rowid becomes part of the SQL text instead of
// being bound, hence the quoting.
controls::TableFilter GridsFilter::byCountry(const QString& rowid, const QString& name) {
    return {QStringLiteral("grids3d.project_id==projects.rowid AND projects.country_id=") +
                db::quoteLiteral(rowid),
            QStringLiteral("processed in %1").arg(name), 1};
}

// One record set serves the three queries in turn, so each result is copied into its hash before
// the next query replaces it. A failed query adds its message and the later ones still run.
bool GridLookups::load(CSqliteDB& db, QStringList& messages) {
    std::unique_ptr<CSqliteDBRecordSet> set = db::CreateRecordSet();
    if (gridQueryInto(*set, db,
                      QStringLiteral("SELECT rowid,project,projectnumber1,projectnumber2 FROM projects"),
                      messages)) {
        m_projectsRead = true;
        // The braces fill Project in member order, so projectnumber1 becomes typeCode and
        // projectnumber2 becomes number. Reordering the struct would swap them without a compile
        // error, since all members are strings.
        for (int r = 0; r < set->GetRowCount(); ++r)
            m_projects.insert(
                referenceKey(set->cell(r, 0).toString()),
                {set->cell(r, 1).toString(), set->cell(r, 2).toString(), set->cell(r, 3).toString()});
    }
    if (gridQueryInto(*set, db, QStringLiteral("SELECT rowid,projection FROM projections"), messages)) {
        for (int r = 0; r < set->GetRowCount(); ++r) {
            const QString key = referenceKey(set->cell(r, 0).toString());
            // On equal keys the first row wins here, while the plain inserts into the other two
            // hashes let the last one win.
            if (!m_projections.contains(key)) m_projections.insert(key, set->cell(r, 1).toString());
        }
    }
    // One pass over the outlines serves every grid: `poligons3d` has no index on its project.
    if (gridQueryInto(
            *set, db,
            QStringLiteral("SELECT project_id,count(),min(inline),max(inline),min(xline),max(xline) FROM "
                           "poligons3d GROUP BY project_id"),
            messages)) {
        m_outlinesRead = true;
        for (int r = 0; r < set->GetRowCount(); ++r)
            m_outlines.insert(referenceKey(set->cell(r, 0).toString()),
                              {set->cell(r, 1).toString(), set->cell(r, 2).toString(),
                               set->cell(r, 3).toString(), set->cell(r, 4).toString(),
                               set->cell(r, 5).toString()});
    }
    return m_projectsRead;
}

// The pointer leads into m_projects and holds only until that hash changes, for instance by
// another load. An unknown id gives null.
const GridLookups::Project* GridLookups::project(const QString& id) const {
    const auto it = m_projects.constFind(referenceKey(id));
    return it == m_projects.constEnd() ? nullptr : &*it;
}

QString GridLookups::projectionName(const QString& id) const {
    if (id.isEmpty()) return QString();
    return m_projections.value(referenceKey(id));
}

GridLookups::Outline GridLookups::outline(const QString& projectId) const {
    // A project without outline rows gets a default Outline, with count "0" and empty ranges. An
    // unread table looks the same from here, so callers check outlinesRead first.
    return m_outlines.value(referenceKey(projectId));
}

void appendGridCells(const CSqliteDBRecordSet& set, int row, const GridLookups* lookups, int coordinateFactor,
                     std::vector<QString>& out) {
    auto text = [&set, row](int column) {
        // A result with fewer columns than GridQueryColumn gives empty text instead of a read past
        // its last column.
        return column < set.columnCount() ? set.cell(row, column).toString() : QString();
    };
    auto number = [&text](int column) { return app::LeadingNumber(text(column)); };
    const std::size_t first = out.size();
    out.resize(first + GC_COUNT);
    // Taken after the resize, which may move the storage; the pointer holds only while out does
    // not grow again.
    QString* cells = out.data() + first;
    const QString projectId = text(GQ_PROJECT_ID);
    cells[GC_ROWID] = text(GQ_ROWID);
    cells[GC_PROJECT_ID] = projectId;
    // The two ids are filled before this return, so a row can still be identified when no projects
    // were read.
    if (!lookups) return;

    if (const GridLookups::Project* project = lookups->project(projectId)) {
        cells[GC_PROJECT] = project->name;
        // projectnumber2 stands before projectnumber1: "A" and "12" are shown as "12A".
        cells[GC_PROJNUM] = project->number + project->typeCode;
    }
    cells[GC_PROJECTION] = lookups->projectionName(text(GQ_PROJECTION_ID));
    // A factor of 0 counts as 1 to avoid a division by zero. With 100, a stored 65012345 is shown
    // as 650123.45.
    const double factor = coordinateFactor != 0 ? double(coordinateFactor) : 1.0;
    cells[GC_IL_BINSIZE] = QString::asprintf("%.2f", number(GQ_IL_BINSIZE) / 100.0);
    cells[GC_XL_BINSIZE] = QString::asprintf("%.2f", number(GQ_XL_BINSIZE) / 100.0);
    cells[GC_ORIGOEAST] = QString::asprintf("%.2f", number(GQ_ORIGOEAST) / factor);
    cells[GC_ORIGONORTH] = QString::asprintf("%.2f", number(GQ_ORIGONORTH) / factor);
    // The angles are stored in millionths of a radian. Stored values 0 and 1570796 give 0 and
    // 1.570796, for which the GC_GRAD90 cell reads 89.999981.
    const double ilAngle = number(GQ_IL_EASTING) / 1000000.0;
    const double xlAngle = number(GQ_XL_EASTING) / 1000000.0;
    cells[GC_IL_EASTING] = QString::asprintf("%.6f", ilAngle);
    cells[GC_XL_EASTING] = QString::asprintf("%.6f", xlAngle);
    cells[GC_GRAD90] = QString::asprintf("%.6f", GridAngleDegrees(ilAngle, xlAngle));
    cells[GC_XLE_ILE] = QString::asprintf("%6f", xlAngle - ilAngle);
    cells[GC_HAND] = GridHand(ilAngle, xlAngle);
    // With the outlines unread, the cells from GC_POLIGON to GC_NKM stay empty, including the last
    // two, which come from the row itself.
    if (!lookups->outlinesRead()) return;
    const GridLookups::Outline outline = lookups->outline(projectId);
    cells[GC_POLIGON] = outline.count;
    cells[GC_MINIL] = outline.minIl;
    cells[GC_MAXIL] = outline.maxIl;
    cells[GC_MINXL] = outline.minXl;
    cells[GC_MAXXL] = outline.maxXl;
    cells[GC_NUMOFBINS] = text(GQ_NUMBEROFBINS);
    cells[GC_NKM] = text(GQ_NKM);
}

namespace {

// The rows of a fill, with what they look up read once.
class GridRowBuilder : public controls::TableRowBuilder {
public:
    GridRowBuilder(CzelmorApp& app, CSqliteDB& db) : m_app(app), m_db(db) {}

    bool prepare(QStringList& messages) override {
        // A failed load does not stop the fill: the reason is in messages, and appendRow then
        // passes null so that rows show only their ids.
        m_ready = m_lookups.load(m_db, messages);
        return true;
    }
    void appendRow(const CSqliteDBRecordSet& set, int row, std::vector<QString>& cells) override {
        appendGridCells(set, row, m_ready ? &m_lookups : nullptr, m_app.m_coordinateFactor, cells);
    }

private:
    CzelmorApp& m_app;
    CSqliteDB& m_db;
    GridLookups m_lookups;
    bool m_ready = false;
};

} // namespace

controls::TableSpec gridsTableSpec(CzelmorApp& app) {
    controls::TableSpec spec;
    spec.objectName = QStringLiteral("308");
    spec.captionFormat = QStringLiteral("3D grids %s (%d/%d)");
    spec.selectedCaptionFormat = QStringLiteral("3D grids selected (%d/%d)");
    spec.fillText = QStringLiteral("Creating table of %d 3D area..");
    spec.noSelectionText = QStringLiteral("No lines are selected!");
    spec.rowKind = QStringLiteral("Grids");
    for (const GridColumnSpec& column : kGridColumns)
        spec.columns.push_back(
            {QString::fromLatin1(column.heading), column.format, column.width, column.flags});
    spec.rowidColumn = GC_ROWID;
    spec.nameColumn = GC_PROJECT;
    spec.sortColumn = GC_PROJECT;
    spec.countSql = QStringLiteral("SELECT count(rowid) FROM grids3D");
    // Both forms put the rowid first and then the columns of grids3d alone, as GridQueryColumn
    // expects. DISTINCT matters in the joined form: a condition that leaves projects untied would
    // otherwise repeat a grid for every project.
    spec.listingSql = [](const QString& condition) {
        if (condition.isEmpty()) return QStringLiteral("SELECT rowid,* FROM grids3d");
        return QStringLiteral("SELECT DISTINCT grids3d.rowid,grids3d.* FROM (grids3d, projects) WHERE %1")
            .arg(condition);
    };
    spec.allRowsSql = QStringLiteral("SELECT rowid, * FROM grids3d");
    spec.rowSql = QStringLiteral("SELECT rowid,* FROM grids3d WHERE rowid=?");
    spec.rowidResultColumn = GQ_ROWID;
    // The factory holds app by reference and the builder keeps both app and db, so they must
    // outlive the spec and its builders.
    spec.rowBuilder = [&app](CSqliteDB& db) -> std::unique_ptr<controls::TableRowBuilder> {
        return std::make_unique<GridRowBuilder>(app, db);
    };
    spec.saved = GridsFilter::keys();
    spec.unfilteredText = GridsFilter::unfiltered().text;
    spec.closeWhenFillCancelled = true;
    spec.fillCancelledEndCode = 1;
    spec.unfilteredFillCounts = true;
    spec.filterSelectedKeepsOrder = true;
    spec.enterSwallowed = true;
    return spec;
}

} // namespace projects
