#include "lines/LinesListing.h"

#include "app/Numbers.h"
#include "app/zelmorApp.h"
#include "db/SqliteDBRecordSet.h"
#include "lines/LineReferenceNames.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace lines {

const std::array<LinesColumnSpec, LC_COUNT> kLinesColumns = {{
    {"rowid", LVCFMT_RIGHT, 80, LCX_COL_NUMERIC},     {"line", LVCFMT_LEFT, 100, LCX_COL_TEXT},
    {"project", LVCFMT_LEFT, 100, LCX_COL_TEXT},      {"project_id", LVCFMT_LEFT, 100, LCX_COL_NUMERIC},
    {"project#", LVCFMT_LEFT, 70, LCX_COL_TEXT},      {"country", LVCFMT_LEFT, 100, LCX_COL_TEXT},
    {"year", LVCFMT_LEFT, 60, LCX_COL_TEXT},          {"client", LVCFMT_LEFT, 80, LCX_COL_TEXT},
    {"cpdxy", LVCFMT_RIGHT, 60, LCX_COL_NUMERIC},     {"aline_id", LVCFMT_RIGHT, 60, LCX_COL_NUMERIC},
    {"aline", LVCFMT_LEFT, 100, LCX_COL_TEXT},        {"type", LVCFMT_LEFT, 100, LCX_COL_TEXT},
    {"processor", LVCFMT_LEFT, 100, LCX_COL_TEXT},    {"projection", LVCFMT_LEFT, 100, LCX_COL_TEXT},
    {"# records", LVCFMT_RIGHT, 60, LCX_COL_NUMERIC}, {"mingfp", LVCFMT_RIGHT, 60, LCX_COL_NUMERIC},
    {"maxgfp", LVCFMT_RIGHT, 60, LCX_COL_NUMERIC},    {"gfpgap", LVCFMT_RIGHT, 60, LCX_COL_NUMERIC},
    {"gfplength", LVCFMT_RIGHT, 60, LCX_COL_NUMERIC}, {"mincdp", LVCFMT_RIGHT, 60, LCX_COL_NUMERIC},
    {"maxcdp", LVCFMT_RIGHT, 60, LCX_COL_NUMERIC},    {"cdpgap", LVCFMT_RIGHT, 60, LCX_COL_NUMERIC},
    {"cdplength", LVCFMT_RIGHT, 60, LCX_COL_NUMERIC}, {"comment", LVCFMT_LEFT, 340, LCX_COL_TEXT},
}};

namespace {

// A double truncated toward zero; values beyond 64 bits stop at the limit and NaN gives 0, so no
// conversion is undefined.
qint64 truncated(double value) {
    if (std::isnan(value)) return 0;
    constexpr double limit = 9223372036854775807.0;
    if (value >= limit) return std::numeric_limits<qint64>::max();
    if (value <= -limit) return std::numeric_limits<qint64>::min();
    return qint64(std::trunc(value));
}

} // namespace

double leadingNumber(QStringView text) {
    // The C library reads the text; only its ASCII beginning can hold a number.
    char buffer[128];
    qsizetype n = 0;
    while (n < text.size() && n < qsizetype(sizeof buffer) - 1) {
        const char16_t c = text[n].unicode();
        if (c == 0 || c > 0x7f) break;
        buffer[n] = char(c);
        ++n;
    }
    buffer[n] = '\0';
    return std::strtod(buffer, nullptr);
}

QString listingSql(const QString& condition) {
    if (condition.isEmpty()) return QStringLiteral("SELECT rowid, *, typeof(project_id)  FROM lines");
    return QStringLiteral("SELECT DISTINCT rowid,*,typeof(project_id) FROM lines WHERE %1").arg(condition);
}

QString gfpCell(QStringView stored) {
    return QString::number(truncated(leadingNumber(stored) / 100.0));
}

QString lengthCell(QStringView last, QStringView first, QStringView gap) {
    const long long a = app::IntegerValue(last);
    const long long b = app::IntegerValue(first);
    // The difference is taken as a double, so it cannot overflow.
    const double difference = double(a) - double(b);
    return QString::number(truncated(difference * leadingNumber(gap)));
}

void appendLineCells(const CSqliteDBRecordSet& set, int row, LineReferenceNames& names, CzelmorApp& app,
                     std::vector<QString>& out) {
    auto text = [&set, row](int column) { return set.cell(row, column).toString(); };
    const QString projectId = text(LQ_PROJECT_ID);
    const QString alineId = text(LQ_ALINE_ID);
    const QString mingfp = gfpCell(set.cell(row, LQ_MINGFP));
    const QString maxgfp = gfpCell(set.cell(row, LQ_MAXGFP));
    const QString gfpgap = text(LQ_GFPGAP);
    const QString firstcdp = text(LQ_FIRSTCDP);
    const QString lastcdp = text(LQ_LASTCDP);
    const QString cdpgap = text(LQ_CDPGAP);

    out.push_back(text(LQ_ROWID));
    out.push_back(text(LQ_LINE));
    out.push_back(names.projectName(projectId));
    out.push_back(projectId);
    out.push_back(names.projectNumber(projectId));
    out.push_back(app.GetCountryName(text(LQ_COUNTRY_ID)));
    out.push_back(text(LQ_YEAR));
    out.push_back(app.GetClientName(text(LQ_CLIENT_ID)));
    out.push_back(text(LQ_CDPCOORDS));
    out.push_back(alineId);
    out.push_back(names.alineName(alineId));
    out.push_back(app.GetProcessingTypeName(text(LQ_PROCESSINGTYPE_ID)));
    out.push_back(app.GetProcessorName(text(LQ_PROCESSOR_ID)));
    out.push_back(app.GetProjectionName(text(LQ_PROJECTION_ID)));
    out.push_back(text(LQ_NUMBEROFRECORDS));
    out.push_back(mingfp);
    out.push_back(maxgfp);
    out.push_back(gfpgap);
    out.push_back(lengthCell(maxgfp, mingfp, gfpgap));
    out.push_back(firstcdp);
    out.push_back(lastcdp);
    out.push_back(cdpgap);
    out.push_back(lengthCell(lastcdp, firstcdp, cdpgap));
    out.push_back(text(LQ_COMMENT));
}

} // namespace lines
