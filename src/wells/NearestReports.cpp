/*
 * Builds two text listings about one well, its nearest 2D line and its nearest 3D inlines, and
 * puts what they name on the map. Both reports read the well by rowid, open a listing, run a
 * search from NearestLines.h, write the result and close the file. The map is optional: without a
 * view the listing is still written. What to draw is passed as ids in view->requests(), which have
 * to be filled before ReloadDisplayedObjects is called.
 */
#include "wells/NearestReports.h"

#include "app/Numbers.h"
#include "app/Windows.h"
#include "app/zelmorApp.h"
#include "controls/Listing.h"
#include "platform/Ui.h"
#include "wells/NearestLines.h"
#include "wells/WellsListing.h"

#include <cmath>

using platform::ui;

namespace wells {

void ListNearestLineToWell(CzelmorApp& app, QWidget* parent, const QString& wellRowid) {
    WellRecord well;
    bool found = false;
    QString error;
    if (!ReadWell(*app.m_mainDb, wellRowid, well, found, error)) {
        ui().messageBox(error);
        return;
    }
    // A missing well ends the report before a file is created or the map requests are touched.
    if (!found) return;
    // The line search works in whole stored units, so decimals are cut toward zero: 1234.9 becomes
    // 1234 and -1234.9 becomes -1234.
    const geo::IntPoint point{int(std::trunc(app::LeadingNumber(well.easting))),
                              int(std::trunc(app::LeadingNumber(well.northing)))};

    const QString fileName =
        QStringLiteral("Nearest_line_to_well_ %1_%2.txt").arg(well.name).arg(app.GetUnixTimeNow());
    std::unique_ptr<controls::ReportFile> report =
        controls::OpenListing(app, fileName, QStringLiteral("NEAREST 2D LINE TO WELL"));
    if (!report) return;

    std::unique_ptr<platform::Progress> progress = ui().createProgress(parent);
    app::View* view = app::Windows::view();
    if (view) {
        // Ids left from an earlier display are dropped, so that the requests made below name just
        // this well and its line.
        view->requests().m_wellIdsToDisplay.clear();
        view->requests().m_lineIdsToDisplay.clear();
    }
    const NearestLineSearch search = FindNearestLine(*app.m_mainDb, well.projectionId, point, *progress);
    if (!search.ok) {
        progress->finish();
        ui().messageBox(search.error);
        // The report stays unfinished and is not shown.
        report->close();
        return;
    }
    report->write(FormatNearestLineReport(well.name, point, search.nearest, app.m_coordinateFactor));
    // The file is closed before it is shown, and it is shown only when closing it succeeded.
    const bool reported = controls::CloseReport(*report);

    if (view) {
        if (search.nearest.found)
            view->requests().m_lineIdsToDisplay.push_back(search.nearest.lineRowid.toLongLong());
        // The well is requested even when no line was found; only the line's id depends on
        // nearest.found.
        app.m_currentProjectionId = well.projectionId;
        view->requests().m_wellIdsToDisplay.push_back(well.rowid.toLongLong());
        view->ReloadDisplayedObjects();
    }
    if (reported) controls::ShowListing(app, fileName);
    progress->finish();
}

int WriteWell3DPosition(CzelmorApp& app, controls::ReportFile& report, geo::RealPoint point,
                        const QString& projectionId) {
    const InlineSearch search =
        FindWell3DPositions(*app.m_mainDb, point, projectionId, app.m_coordinateFactor);
    // A failed query is reported but does not end the work: positions found before it are still
    // written and counted.
    if (!search.ok) ui().messageBox(search.error);
    if (search.positions.empty()) return 0;
    // The map is cleared only now that a project holds the well.
    app::View* view = app::Windows::view();
    if (view) {
        view->OnClearScreen();
        view->requests().m_wellIdsToDisplay.clear();
        view->requests().m_projectIdsToDisplay3D.clear();
    }
    for (const InlinePosition& position : search.positions) {
        if (view) view->requests().m_projectIdsToDisplay3D.push_back(position.projectRowid.toLongLong());
        report.write(FormatInlineBlock(position));
    }
    return int(search.positions.size());
}

bool ListNearestInlineToWell(CzelmorApp& app, QWidget* parent, const QString& wellRowid) {
    (void)parent;
    WellRecord well;
    bool found = false;
    QString error;
    if (!ReadWell(*app.m_mainDb, wellRowid, well, found, error)) {
        ui().messageBox(error);
        return false;
    }
    // A factor of 0 counts as 1 so that the division is defined. With a factor of 100, a stored
    // 45012345 becomes 450123.45 metres.
    const double factor = app.m_coordinateFactor == 0 ? 1.0 : double(app.m_coordinateFactor);
    const geo::RealPoint point{app::LeadingNumber(well.easting) / factor,
                               app::LeadingNumber(well.northing) / factor};
    const QString country = app.GetCountryName(well.countryId);

    const QString fileName =
        QStringLiteral("Nearest_inline_to_well_%1_%2.txt").arg(well.name).arg(app.GetUnixTimeNow());
    std::unique_ptr<controls::ReportFile> report =
        controls::OpenListing(app, fileName, QStringLiteral("Nearest 3D inline to well %1").arg(well.name));
    if (!report) return false;
    report->write(QStringLiteral("well name : %1\n").arg(well.name));
    report->write(QStringLiteral("country   : %1\n").arg(country));
    report->write(QString::asprintf("easting   : %.2f\n", point.x));
    report->write(QString::asprintf("northing  : %.2f\n\n", point.y));

    // The header lines are already written at this point; when no project holds the well the
    // report is closed and not shown.
    if (WriteWell3DPosition(app, *report, point, well.projectionId) == 0) {
        ui().messageBox(QStringLiteral("The well does not fall in any 3D processing projects."), QString(),
                        platform::MB_OK);
        report->close();
        return false;
    }
    if (app::View* view = app::Windows::view()) {
        app.m_currentProjectionId = well.projectionId;
        // The well's id is added only after WriteWell3DPosition has run, because that call empties
        // the list of well ids.
        view->requests().m_wellIdsToDisplay.push_back(well.rowid.toLongLong());
        view->ReloadDisplayedObjects();
        // The switches are set once the reload has drawn the projects, so that it cannot reset them.
        view->SetSwitch(app::ViewSwitch::Inlines, 1);
        view->SetSwitch(app::ViewSwitch::Xlines, 1);
        view->SetSwitch(app::ViewSwitch::WellNames, 1);
        view->SetSwitch(app::ViewSwitch::InlineEnds, 1);
        view->SetSwitch(app::ViewSwitch::XlineEnds, 1);
    }
    controls::CloseListing(app, *report, fileName);
    return true;
}

} // namespace wells
