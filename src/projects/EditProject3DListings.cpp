/*
 * Builds the two text listings of the 3D project editor, project information and bin grid, from
 * the texts and lists the editor holds as members. Each handler opens a report whose name carries
 * the current time, returns without a word if none was opened, collects lines in one string,
 * writes them and passes the report to CloseAndShowListing. The bin grid listing also needs a
 * poligon and turns inline and xline numbers into coordinates with the grid from binGrid(). List
 * controls go out through writeWholeList, whose false result makes the caller close the report
 * without showing it.
 */
#include "projects/EditProject3D.h"

#include "app/zelmorApp.h"
#include "controls/ListCtrlEx.h"
#include "controls/ListReport.h"
#include "controls/Listing.h"
#include "geo/Geometry.h"
#include "projects/Poligon3D.h"

#include <algorithm>
#include <initializer_list>
#include <memory>

namespace {

// The bytes come back by value, so a pointer from constData() on the result holds until the end of
// the full expression. That covers one asprintf call; a pointer kept for a later statement would
// dangle.
QByteArray utf8(const QString& text) {
    return text.toUtf8();
}

// "%-*s" lines of the project information, the label in 26 characters.
QString infoLine(const char* format, const char* label, std::initializer_list<QString> values) {
    // Up to four values; the format names how many it prints.
    QByteArray v[4];
    // Slots not filled stay null byte arrays, whose constData() points to an empty string, so all
    // four can be passed every time and printf ignores those the format does not name.
    int i = 0;
    for (const QString& value : values)
        if (i < 4) v[i++] = utf8(value);
    // The 26 feeds the star in "%-*s": "Project:" has 8 characters and gets 18 spaces, while
    // "Zedovudado project number:" fills the 26 exactly. A longer label would not be cut but would
    // push its value to the right.
    return QString::asprintf(format, 26, label, v[0].constData(), v[1].constData(), v[2].constData(),
                             v[3].constData());
}

} // namespace

void CEditProject3D::wireListingCommands() {
    setCommandHandler(ID_LIST_PROJECT_INFO, [this] { OnListProjectInfo(); });
    setCommandHandler(ID_LIST_BIN_GRID, [this] { OnListBinGrid(); });
}

// True tells the caller to go on with the report, and an empty list counts as success with nothing
// written. False comes from WriteListAsText alone.
bool CEditProject3D::writeWholeList(controls::ReportFile& listing, CListCtrlEx& list) {
    // A list without rows has no table to choose columns for.
    if (list.GetItemCount() == 0) return true;
    // The selection the person had in the list is replaced and is not put back afterwards.
    list.selectAll();
    return controls::WriteListAsText(listing, list);
}

void CEditProject3D::OnListProjectInfo() {
    const QString fileName = QStringLiteral("%1_%2.txt").arg(m_project).arg(m_app.GetUnixTimeNow());
    std::unique_ptr<controls::ReportFile> listing = controls::OpenListing(m_app, fileName, m_project);
    if (!listing) return;
    QString text;
    text += infoLine("%-*s %s (%s)\n", "Project:", {m_project, m_country});
    text += infoLine("%-*s %s\n", "Task:", {m_projectType});
    // The two parts are joined without a separator, number2 first: "57" and "AB" print as "57AB".
    text += infoLine("%-*s %s%s\n", "Zedovudado project number:", {m_projectNumber2, m_projectNumber1});
    text += infoLine("%-*s %s (%s), %s\n", "Client:", {m_client, m_clientCountry, QString()});
    text += infoLine("%-*s %s\n\n", "Project leader:", {m_processor});
    text += infoLine("%-*s %s\n", "Start of project:", {m_startDateText});
    text += infoLine("%-*s %s\n", "Planned deadline:", {m_planDateText});
    text += infoLine("%-*s %s\n\n", "Finished:", {m_endDateText});
    text += infoLine("%-*s %s\n\n", "Report number:", {m_reportNumber});
    text += infoLine("%-*s %s\n", "Number of records:", {m_numberOfRecords});
    text += infoLine("%-*s %s\n\n", "Traces/record:", {m_tracesPerRecord});
    text += infoLine("%-*s %s\n", "Projection system:", {m_projectionName});
    text += infoLine("%-*s (%s,%s)\n", "Origo:", {m_origoEasting, m_origoNorthing});
    text += infoLine("%-*s %s-%s\n", "Inline:", {m_minInline, m_maxInline});
    text += infoLine("%-*s %s-%s\n", "Xline:", {m_minXline, m_maxXline});
    text += infoLine("%-*s %s\n", "Inline-easting angle:", {m_ilAngle});
    text += infoLine("%-*s %s\n\n", "Xline-easting angle:", {m_xlAngle});
    text += infoLine("%-*s %s x %s\n", "Bin size:", {m_ilBinSize, m_xlBinSize});
    text += infoLine("%-*s %s\n", "Number of bins:", {m_numberOfBins});
    text += infoLine("%-*s %s\n\n", "Sqkm:", {m_nkm});
    text += infoLine("%-*s %s\n\n\n", "Comment:", {m_comment});
    text += QStringLiteral("swathes:\n\n");
    // The collected text has to go out before the list, because writeWholeList writes to the same
    // report directly; held back, it would land after the swathes.
    listing->write(text);
    if (!writeWholeList(*listing, *m_swathList)) {
        listing->close();
        return;
    }
    listing->write(QStringLiteral("poligon:\n\n"));
    if (!writeWholeList(*listing, *m_poligonList)) {
        listing->close();
        return;
    }
    controls::CloseAndShowListing(m_app, *listing, fileName);
}

void CEditProject3D::OnListBinGrid() {
    if (!OnUpdateNeedsPoligon()) return;
    const QString fileName =
        QStringLiteral("%1 bin grid information_%2.txt").arg(m_project).arg(m_app.GetUnixTimeNow());
    std::unique_ptr<controls::ReportFile> listing =
        controls::OpenListing(m_app, fileName, QStringLiteral("%1 bin grid information").arg(m_project));
    if (!listing) return;
    // Both columns are right-aligned, the label in 40 characters and the value in 12. A longer
    // value is printed whole and only widens its line.
    auto labelled = [](const char* format, const char* label, const QString& value) {
        return QString::asprintf(format, label, utf8(value).constData());
    };
    QString text = QString::asprintf("%48s\n\n", "BIN GRID");
    text += labelled("%40s%12s\n", "Origo easting:", m_origoEasting);
    text += labelled("%40s%12s\n", "Origo northing:", m_origoNorthing);
    text += labelled("%40s%12s\n", "IL-easting angle:", m_ilAngle);
    text += labelled("%40s%12s\n", "XL-easting angle:", m_xlAngle);
    text += labelled("%40s%12s\n", "IL bin size:", m_ilBinSize);
    text += labelled("%40s%12s\n", "XL bin size:", m_xlBinSize);
    text += QString::asprintf("%40s%12d\n", "Number of poligon points:", m_poligonCount);
    text += labelled("%40s%12s\n", "Inline range:", QStringLiteral("%1-%2").arg(m_minInline, m_maxInline));
    text += labelled("%40s%12s\n\n\n", "Xline range:", QStringLiteral("%1-%2").arg(m_minXline, m_maxXline));
    text += QString::asprintf("%48s\n\n", "POLIGON");
    text += QString::asprintf("%13s%8s%14s%14s\n", "IL", "XL", "easting", "northing");

    const geo::BinGrid grid = binGrid();
    double minEasting = 0, maxEasting = 0, minNorthing = 0, maxNorthing = 0;
    // The count and the list are two separate values, so the smaller one bounds the loop and no
    // row is asked for that the list does not have.
    const int rows = std::min(m_poligonCount, m_poligonList->GetItemCount());
    for (int r = 0; r < rows; ++r) {
        // Columns 1 and 2 of the list hold the inline and the xline; OnListPoligon reads the same
        // two.
        const std::int32_t il = projects::poligon3d::Int32Value(m_poligonList->GetCellText(r, 1));
        const std::int32_t xl = projects::poligon3d::Int32Value(m_poligonList->GetCellText(r, 2));
        geo::RealPoint point;
        geo::IlXlToEastNorth(il, xl, point, grid);
        // Three digits, a dot, a space and eight digits make 13 characters, the width of the "IL"
        // heading above, so the columns line up up to vertex 999.
        text += QString::asprintf("%3d. %8d%8d%14.2f%14.2f\n", r + 1, il, xl, point.x, point.y);
        // The first vertex seeds all four limits. Starting from the zeros instead, a poligon with
        // eastings 650000 to 660000 would get 0 as its smallest easting.
        if (r == 0) {
            minEasting = maxEasting = point.x;
            minNorthing = maxNorthing = point.y;
        }
        minEasting = std::min(minEasting, point.x);
        maxEasting = std::max(maxEasting, point.x);
        minNorthing = std::min(minNorthing, point.y);
        maxNorthing = std::max(maxNorthing, point.y);
    }
    text += QStringLiteral("\n\n");
    text += QString::asprintf("%s\n\n", "SMALLEST RECTANGLE OF IL_XL DIRECTIONS INCLUDING THE AREA");
    text += QString::asprintf("%8s%8s%14s%14s\n", "IL", "XL", "easting", "northing");
    // The corners go round the rectangle: from one to the next either the inline or the xline
    // changes, not both. With inlines 100-300 and xlines 50-90 they are 100/50, 100/90, 300/90 and
    // 300/50.
    const std::pair<const QString*, const QString*> corners[] = {{&m_minInline, &m_minXline},
                                                                 {&m_minInline, &m_maxXline},
                                                                 {&m_maxInline, &m_maxXline},
                                                                 {&m_maxInline, &m_minXline}};
    for (int c = 0; c < 4; ++c) {
        const auto& [il, xl] = corners[c];
        geo::RealPoint point;
        // Numbers are parsed for the conversion alone; the line below prints the range texts as
        // the editor holds them.
        geo::IlXlToEastNorth(projects::poligon3d::Int32Value(*il), projects::poligon3d::Int32Value(*xl),
                             point, grid);
        text += QString::asprintf(c == 3 ? "%8s%8s%14.2f%14.2f\n\n\n" : "%8s%8s%14.2f%14.2f\n",
                                  utf8(*il).constData(), utf8(*xl).constData(), point.x, point.y);
    }
    text +=
        QString::asprintf("%s\n\n", "SMALLEST RECTANGLE OF EASTING_NORTHING DIRECTIONS INCLUDING THE AREA");
    text += QString::asprintf("%10s%14s\n\n\n", "easting", "northing");
    // The limits gathered over the vertices give these corners, in the same walk round as above.
    // They belong to the vertices themselves, not to the inline-xline rectangle, whose corners may
    // lie further out when the grid is turned.
    text += QString::asprintf("%10.2f%10.2f\n", minEasting, minNorthing);
    text += QString::asprintf("%10.2f%10.2f\n", minEasting, maxNorthing);
    text += QString::asprintf("%10.2f%10.2f\n", maxEasting, maxNorthing);
    text += QString::asprintf("%10.2f%10.2f\n", maxEasting, minNorthing);
    listing->write(text);
    controls::CloseAndShowListing(m_app, *listing, fileName);
}
