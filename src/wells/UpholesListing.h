#pragma once

#include "controls/TableSpec.h"

#include <QString>

class CzelmorApp;

namespace wells {

// The columns of the upholes list, in display order.
enum UpholesColumn : int {
    UC_ROWID,
    UC_UPHOLE,
    UC_LINE,
    UC_RECEIVER,
    UC_COUNTRY,
    UC_PROJECTION,
    UC_YEAR,
    UC_SOURCE,
    UC_EASTING,
    UC_NORTHING,
    UC_ELEVATION,
    UC_LAYERS,
    UC_CONTROL,
    UC_COMMENT,
    UC_COUNT
};

// Result columns of "SELECT rowid,* FROM upholes": the rowid, then the columns of `upholes` in table order.
enum UpholesResultColumn : int {
    UQ_ROWID,
    UQ_XID,
    UQ_UPHOLE,
    UQ_COUNTRY_ID,
    UQ_YEAR,
    UQ_SOURCE,
    UQ_PROJECTION_ID,
    UQ_EASTING,
    UQ_NORTHING,
    UQ_ELEVATION,
    UQ_RECEIVER,
    UQ_COMMENT,
    UQ_VNYSZ,
    UQ_NUMBER,
    UQ_LINE,
    UQ_XLINE,
    UQ_XPOS,
    UQ_NUMOFLAYERS,
    UQ_CONTROL,
};

// A stored value divided by a divisor, "%.2f" (a missing value reads as 0).
QString HundredthsCell(QStringView stored, int divisor);

// The filters of the upholes table: conditions over `upholes` with quoted literals and their texts.
struct UpholesFilter {
    static controls::TableFilter byCountry(const QString& rowid, const QString& name);
    static controls::TableFilter byProjection(const QString& rowid, const QString& name);
    static controls::TableFilter bySubstring(const QString& typed);
    // Settings keys upholes_condition_new and upholes_conditionText_new (default "All processing projects").
    static controls::SavedFilterKeys keys();
};

// The upholes table as the table-window kit sees it.
controls::TableSpec upholesTableSpec(CzelmorApp& app);

} // namespace wells
