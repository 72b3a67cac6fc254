#pragma once

#include "controls/TableSpec.h"

#include <QString>

class CzelmorApp;

namespace wells {

// The columns of the VSP list, in display order; the well's rowid is hidden.
enum VspColumn : int {
    VC_ROWID,
    VC_VSP,
    VC_WELL,
    VC_COUNTRY,
    VC_YEAR,
    VC_CONTRACTOR,
    VC_TYPE,
    VC_SOURCE,
    VC_OFFSET,
    VC_UPPERDEPTH,
    VC_LOWERDEPTH,
    VC_STEP,
    VC_COMMENT,
    VC_WELL_ID,
    VC_COUNT
};

// Result columns of "SELECT rowid,* FROM avsp".
enum VspResultColumn : int {
    VQ_ROWID,
    VQ_XID,
    VQ_NAME,
    VQ_COUNTRY_ID,
    VQ_CONTRACTOR_ID,
    VQ_WELL_ID,
    VQ_TYPE_ID,
    VQ_SOURCE_ID,
    VQ_YEAR,
    VQ_OFFSET,
    VQ_LOWERDEPTH,
    VQ_UPPERDEPTH,
    VQ_STEP,
    VQ_COMMENT,
};

// The filters of the VSP table: conditions over `avsp` with quoted literals and their texts.
struct VspFilter {
    static controls::TableFilter byCountry(const QString& rowid, const QString& name);
    static controls::TableFilter byContractor(const QString& rowid, const QString& name);
    static controls::TableFilter byYear(const QString& year);
    // Settings keys vsp_condition_new, vsp_conditionText_new (default "All VSP acquisition projects") and
    // vsp_filterix.
    static controls::SavedFilterKeys keys();
};

// The VSP table as the table-window kit sees it.
controls::TableSpec vspTableSpec(CzelmorApp& app);

} // namespace wells
