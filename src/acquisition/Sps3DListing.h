#pragma once

#include "controls/TableSpec.h"

#include <QString>

class CzelmorApp;

namespace acquisition {

// The columns of the 3D acquisition projects list, in display order.
enum Sps3DColumn : int {
    PC_ROWID,
    PC_PROJECT,
    PC_COUNTRY,
    PC_CONTRACTOR,
    PC_YEAR,
    PC_SWATHES,
    PC_CONTOUR,
    PC_PROJECTION,
    PC_COMMENT,
    PC_COUNT
};

// Result columns of the listing query: the rowid, then the columns of `aprojects3D` in table order.
enum Sps3DResultColumn : int {
    PQ_ROWID,
    PQ_XID,
    PQ_PROJECT,
    PQ_COUNTRY_ID,
    PQ_CONTRACTOR_ID,
    PQ_PROJECTION_ID,
    PQ_INSTRUMENT_ID,
    PQ_YEAR,
    PQ_COMMENT,
};

// One filter of the 3D acquisition projects table: the condition over `aprojects3D` with quoted literals,
// its text and index (0 none, 4 a filter).
struct Sps3DFilter {
    static controls::TableFilter byCountry(const QString& rowid, const QString& name);
    static controls::TableFilter byContractor(const QString& rowid, const QString& name);
    // Settings keys sps3D_condition_new, sps3D_conditionText_new (default "3D acquisition projects") and
    // sps3D_filterix.
    static controls::SavedFilterKeys keys();
};

// The listing query: every project when the condition is empty, else the projects it keeps.
QString Sps3DListingSql(const QString& condition);

// The 3D acquisition projects table as the table-window kit sees it.
controls::TableSpec sps3DTableSpec(CzelmorApp& app);

} // namespace acquisition
