#pragma once

#include "controls/TableSpec.h"
#include "db/Statement.h"
#include "platform/Result.h"

#include <QString>
#include <QStringView>

#include <cstddef>
#include <cstdint>

class CzelmorApp;

namespace wells {

// The columns of the wells list, in display order.
enum WellsColumn : int {
    WC_ROWID,
    WC_WELL,
    WC_COUNTRY,
    WC_PROJECTION,
    WC_EASTING,
    WC_NORTHING,
    WC_EBOTTOM,
    WC_NBOTTOM,
    WC_COMMENT,
    WC_COUNT
};

// Result columns of the listing query: the rowid, then the columns of `wells` in table order.
enum WellsResultColumn : int {
    WQ_ROWID,
    WQ_XID,
    WQ_WELL,
    WQ_COUNTRY_ID,
    WQ_PROJECTION_ID,
    WQ_EASTING,
    WQ_NORTHING,
    WQ_EBOTTOM,
    WQ_NBOTTOM,
    WQ_COMMENT,
};

// A stored coordinate in metres as the lists show it: "%.1f" of the stored value divided by factor.
QString MetresCell(QStringView stored, int factor);
// The same for a bottom coordinate, whose stored 0 means none and shows empty.
QString BottomCell(QStringView stored, int factor);
// Metres typed by a person or read from a file in stored units: the value times factor, rounded to the
// nearest integer (limited to 64 bits; NaN gives 0).
std::int64_t MetresToStored(double metres, int factor);
// A coordinate a person typed in metres, in stored units: the whole text must be the number (read exactly
// as it is written, so 650001.23 is 65000123 with factor 100); a blank text is 0 where blankIsZero. A
// refusal names the field: "<caption>: '52OOOO.2' is not a number".
platform::Result<std::int64_t> ReadTypedMetres(const QString& caption, const QString& typed, int factor,
                                               bool blankIsZero);
// The same as the value to store: NULL for a text that is not wholly a number, whose refusal goes into
// refusal when that is still empty (the first refusal is the one said).
db::SqlValue StoredTypedMetres(const QString& caption, const QString& typed, int factor, bool blankIsZero,
                               QString* refusal);

// One filter of the wells table: the condition over `wells` with quoted literals, its text and index
// (0 none, 1 substring, 2 country, 3 projection system or with VSP).
struct WellsFilter {
    static controls::TableFilter byCountry(const QString& rowid, const QString& name);
    static controls::TableFilter byProjection(const QString& rowid, const QString& name);
    static controls::TableFilter bySubstring(const QString& typed);
    static controls::TableFilter withVsp();
    // Settings keys wells_condition_new, wells_conditionText_new (default "Wells") and wells_filterix.
    static controls::SavedFilterKeys keys();
};

// One column of a table description, as the folder's tables keep them in constant arrays.
struct ColumnSpec {
    const char* heading;
    int format;
    int width;
    unsigned flags;
};
// Appends the columns to the description, in order.
template <std::size_t N> void AddColumns(controls::TableSpec& spec, const ColumnSpec (&columns)[N]) {
    for (const ColumnSpec& column : columns)
        spec.columns.push_back(
            {QString::fromLatin1(column.heading), column.format, column.width, column.flags});
}

// The listing query: every well when the condition is empty, else the wells the condition keeps.
QString WellsListingSql(const QString& condition);

// The wells table as the table-window kit sees it.
controls::TableSpec wellsTableSpec(CzelmorApp& app);

} // namespace wells
