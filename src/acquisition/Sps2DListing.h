#pragma once

#include "controls/TableSpec.h"

#include <QString>
#include <QStringView>

class CzelmorApp;

namespace acquisition {

// The columns of the acquired-lines list, in display order.
enum Sps2DColumn : int {
    AC_ROWID,
    AC_LINE,
    AC_COUNTRY,
    AC_CONTRACTOR,
    AC_PROJECTION,
    AC_YEAR,
    AC_INSTRUMENT,
    AC_PROC_ID,
    AC_RECORDS,
    AC_SOURCES,
    AC_GFPS,
    AC_TRACES,
    AC_MINSRP,
    AC_MAXSRP,
    AC_MINGFP,
    AC_MAXGFP,
    AC_GFPGAP,
    AC_GFPLENGTH,
    AC_SRPLENGTH,
    AC_COMMENT,
    AC_CHECK,
    AC_COUNT
};

// Result columns of the listing query: the rowid, then the columns of `alines` in table order.
enum Sps2DResultColumn : int {
    AQ_ROWID,
    AQ_XID,
    AQ_LINE,
    AQ_COUNTRY_ID,
    AQ_INSTRUMENT_ID,
    AQ_CONTRACTOR_ID,
    AQ_PROJECTION_ID,
    AQ_YEAR,
    AQ_RECORDS,
    AQ_TRACES,
    AQ_GFPGAP,
    AQ_GFPS,
    AQ_COMMENT,
    AQ_MINGFP,
    AQ_MAXGFP,
    AQ_SOURCES,
    AQ_MINSRP,
    AQ_MAXSRP,
    AQ_GFPLENGTH,
    AQ_SRPLENGTH,
};

// A stored source point number shown in metres' style: divided by the factor, "%.2f" (empty reads 0).
QString SourcePointCell(QStringView stored, int factor);
// A stored receiver point number shown whole: divided by the factor and truncated toward zero.
QString ReceiverPointCell(QStringView stored, int factor);
// The receiver gap shown whole: the stored value plus 0.5, truncated.
QString GapCell(QStringView stored);

// One filter of the acquired-lines table: the condition over `alines` with quoted literals, its text and
// index (0 none, 2 country or line name, 3 year, 4 projection system).
struct Sps2DFilter {
    static controls::TableFilter byCountry(const QString& rowid, const QString& name);
    static controls::TableFilter byProjection(const QString& rowid, const QString& name);
    static controls::TableFilter byYear(const QString& year);
    static controls::TableFilter inLineName(const QString& typed);
    // Settings keys sps2D_condition_new, sps2D_conditionText_new (default "all processed lines") and
    // sps2D_filterix.
    static controls::SavedFilterKeys keys();
};

// The listing query: every acquired line when the condition is empty, else the lines it keeps.
QString Sps2DListingSql(const QString& condition);

// The acquired-lines table as the table-window kit sees it.
controls::TableSpec sps2DTableSpec(CzelmorApp& app);

} // namespace acquisition
