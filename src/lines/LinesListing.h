#pragma once

#include "controls/ListCtrlDefs.h"
#include "controls/TableSpec.h"

#include <QString>
#include <QStringView>

#include <array>
#include <vector>

class CSqliteDBRecordSet;
class CzelmorApp;

namespace lines {

class LineReferenceNames;

// Result columns of the listing query: the rowid, then the columns of `lines` in table order, then the
// storage type of project_id.
enum ListingColumn : int {
    LQ_ROWID,
    LQ_XID,
    LQ_LINE,
    LQ_ALINE_ID,
    LQ_YEAR,
    LQ_PROJECT_ID,
    LQ_PROCESSOR_ID,
    LQ_COUNTRY_ID,
    LQ_CLIENT_ID,
    LQ_PROJECTION_ID,
    LQ_CDPCOORDS,
    LQ_NUMBEROFRECORDS,
    LQ_NUMBEROFGFPS,
    LQ_CDPGAP,
    LQ_NUMBEROFCDPS,
    LQ_FIRSTCDP,
    LQ_COMMENT,
    LQ_PROCESSINGTYPE_ID,
    LQ_MINGFP,
    LQ_MAXGFP,
    LQ_LASTCDP,
    LQ_GFPGAP,
    LQ_STACKED_SEGY,
    LQ_MIGRATED_SEGY,
    LQ_PROJECT_ID_TYPE,
};

// The columns of the processed-lines list, in display order.
enum LinesColumn : int {
    LC_ROWID,
    LC_LINE,
    LC_PROJECT,
    LC_PROJECT_ID,
    LC_PROJECT_NUMBER,
    LC_COUNTRY,
    LC_YEAR,
    LC_CLIENT,
    LC_CDPXY,
    LC_ALINE_ID,
    LC_ALINE,
    LC_TYPE,
    LC_PROCESSOR,
    LC_PROJECTION,
    LC_RECORDS,
    LC_MINGFP,
    LC_MAXGFP,
    LC_GFPGAP,
    LC_GFPLENGTH,
    LC_MINCDP,
    LC_MAXCDP,
    LC_CDPGAP,
    LC_CDPLENGTH,
    LC_COMMENT,
    LC_COUNT
};

struct LinesColumnSpec {
    const char* heading;
    int format;
    int width;
    unsigned flags;
};

// Heading, alignment, width in pixels and sort flag of every list column.
extern const std::array<LinesColumnSpec, LC_COUNT> kLinesColumns;

// The listing query: every line when the condition is empty, else the lines the condition keeps.
QString listingSql(const QString& condition);

// A stored GFP number (times 100) as the list shows it: read as a number, divided by 100 and truncated
// toward zero; "0" for an empty or non-numeric text.
QString gfpCell(QStringView stored);
// A length from the list's own cells: (last - first), both read as integers, times the gap read as a
// number, truncated toward zero.
QString lengthCell(QStringView last, QStringView first, QStringView gap);

// Appends the LC_COUNT cells of one result row of a query whose columns are laid out as ListingColumn
// (the typeof column may be missing). Reference names come from names, the others from the
// application's lookup caches.
void appendLineCells(const CSqliteDBRecordSet& set, int row, LineReferenceNames& names, CzelmorApp& app,
                     std::vector<QString>& out);

// The processed-lines table as the table-window kit sees it: columns, queries, rows with the names
// behind their references, the "lines" filter keys and the caption.
controls::TableSpec linesTableSpec(CzelmorApp& app);

} // namespace lines
