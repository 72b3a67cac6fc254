#pragma once

#include "controls/TableSpec.h"

#include <QString>

#include <cstdint>
#include <unordered_map>

class CSqliteDB;
class CzelmorApp;

namespace wells {

// The columns of the permits list, in display order.
enum PermitsColumn : int { PC_ROWID, PC_PERMIT, PC_COUNTRY, PC_PROJECTION, PC_SQKM, PC_COUNT };

// Result columns of "SELECT rowid,* FROM permits".
enum PermitsResultColumn : int { PQ_ROWID, PQ_XID, PQ_PERMIT, PQ_COUNTRY_ID, PQ_PROJECTION_ID };

// The area in km² of every permit's outline (stored units / 100 as metres, in double precision), read from
// `permits_coords` in one pass, points in the order they were stored; false with "sql\nerror".
bool PermitAreas(CSqliteDB& db, std::unordered_map<std::int64_t, double>& areas, QString& error);
// The same for one permit (0 without points).
bool PermitArea(CSqliteDB& db, std::int64_t permitId, double& area, QString& error);

// The filters of the permits table; each replaces the other.
struct PermitsFilter {
    static controls::TableFilter byCountry(const QString& rowid, const QString& name);
    static controls::TableFilter byProjection(const QString& rowid, const QString& name);
};

// The permits table as the table-window kit sees it.
controls::TableSpec permitsTableSpec(CzelmorApp& app);

} // namespace wells
