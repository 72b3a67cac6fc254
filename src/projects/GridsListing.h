#pragma once

#include "controls/TableSpec.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <vector>

class CSqliteDB;
class CSqliteDBRecordSet;
class CzelmorApp;

namespace projects {

// Result columns of the grid queries: the rowid, then the columns of `grids3d` in table order.
enum GridQueryColumn : int {
    GQ_ROWID,
    GQ_XID,
    GQ_PROJECT_ID,
    GQ_TERULETNEV,
    GQ_PLUSZTERUL,
    GQ_PROJECTION_ID,
    GQ_NKM,
    GQ_NUMBEROFRECORDS,
    GQ_TRACESPERRECORD,
    GQ_IL_BINSIZE,
    GQ_XL_BINSIZE,
    GQ_ORIGOEAST,
    GQ_ORIGONORTH,
    GQ_IL_EASTING,
    GQ_XL_EASTING,
    GQ_NUMBEROFBINS,
    GQ_COMMENT,
};

// The columns of the grids list, in display order.
enum GridsColumn : int {
    GC_ROWID,
    GC_PROJECT,
    GC_PROJNUM,
    GC_PROJECTION,
    GC_IL_BINSIZE,
    GC_XL_BINSIZE,
    GC_ORIGOEAST,
    GC_ORIGONORTH,
    GC_IL_EASTING,
    GC_XL_EASTING,
    GC_GRAD90,
    GC_XLE_ILE,
    GC_HAND,
    GC_POLIGON,
    GC_MINIL,
    GC_MAXIL,
    GC_MINXL,
    GC_MAXXL,
    GC_NUMOFBINS,
    GC_NKM,
    GC_PROJECT_ID,
    GC_COUNT
};

// The angle between the inline and crossline directions of a grid in degrees, folded so that a
// right-angled grid gives 90 in either handedness.
double GridAngleDegrees(double ilAngle, double xlAngle);
// "RIGHT" when the crosslines turn clockwise from the inlines (the grid that IlXlToEastNorth builds from the
// crossline angle), else "LEFT".
QString GridHand(double ilAngle, double xlAngle);

// The filters of the grids table: by the country of the grid's project (index 1) and none (index 0).
struct GridsFilter {
    // Where the window keeps the newest filter command: "grids_condition_new", "grids_conditionText_new"
    // (default "Grids") and "grids_filterix".
    static controls::SavedFilterKeys keys();
    static controls::TableFilter unfiltered();
    static controls::TableFilter byCountry(const QString& rowid, const QString& name);
};

// What a fill looks up for its grids, read once: the projects, the projection names and the outline
// ranges of each project.
class GridLookups {
public:
    // False (with "sql\nerror" in messages) when the projects could not be read; the other look-ups only
    // leave their cells empty.
    bool load(CSqliteDB& db, QStringList& messages);

    struct Project {
        QString name;
        QString typeCode;
        QString number;
    };
    struct Outline {
        QString count = QStringLiteral("0");
        QString minIl, maxIl, minXl, maxXl;
    };
    const Project* project(const QString& id) const;
    QString projectionName(const QString& id) const;
    // Whether the outline ranges could be read, and one project's.
    bool outlinesRead() const { return m_outlinesRead; }
    Outline outline(const QString& projectId) const;

private:
    QHash<QString, Project> m_projects;
    QHash<QString, QString> m_projections;
    QHash<QString, Outline> m_outlines;
    bool m_projectsRead = false;
    bool m_outlinesRead = false;
};

// Appends the GC_COUNT cells of one result row laid out as GridQueryColumn. Without projects the columns
// 1 to 19 stay empty.
void appendGridCells(const CSqliteDBRecordSet& set, int row, const GridLookups* lookups, int coordinateFactor,
                     std::vector<QString>& out);

// The grids table as the table-window kit sees it.
controls::TableSpec gridsTableSpec(CzelmorApp& app);

} // namespace projects
