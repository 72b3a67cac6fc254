// The regional line editor's reports of the wells near its line, and the map showing them.
#include "lines/EditRLine.h"

#include "app/View.h"
#include "app/Windows.h"
#include "app/zelmorApp.h"
#include "controls/GetString.h"
#include "controls/Listing.h"
#include "controls/ReportFile.h"
#include "lines/UkooaFormat.h"
#include "platform/Ui.h"

using platform::ui;

namespace {

const QString kNoWells = QStringLiteral("No wells having the same projection system");

// The map cleared of everything, and the line and well requests emptied for the report's own.
void clearMapForWells() {
    app::View* view = app::Windows::view();
    if (!view) return;
    view->OnClearScreen();
    view->requests().m_lineIdsToDisplay.clear();
    view->requests().m_wellIdsToDisplay.clear();
}

} // namespace

void CEditRLine::ComputeWellDistances() {
    m_wellDistances.clear();
    CSqliteDB& db = *m_app.m_mainDb;
    const auto polyline = lines::loadCdpPolyline(db, m_rowid);
    if (!polyline) {
        ui().messageBox(polyline.message());
        return;
    }
    m_polyline = *polyline;
    if (m_polyline.empty()) {
        ui().messageBox(QStringLiteral("No CDP coordinates of line %1").arg(m_line));
        return;
    }
    std::unique_ptr<platform::Progress> querying = ui().createProgress(this);
    querying->start(QStringLiteral("Querying wells table..."), 0, 0);
    const auto wells = lines::loadWellsOfProjection(db, m_projectionId);
    querying->finish();
    if (!wells) {
        ui().messageBox(wells.message());
        return;
    }
    std::unique_ptr<platform::Progress> searching = ui().createProgress(this);
    searching->start(QStringLiteral("Searching nearest well..."), 0, int(wells->size()));
    m_wellDistances = lines::computeWellDistances(m_polyline, *wells, *searching);
    searching->finish();
}

void CEditRLine::OnFindNearestWell() {
    const QString fileName = QStringLiteral("Nearest well to the line %1_%2.txt")
                                 .arg(m_line, QString::number(m_app.GetUnixTimeNow()));
    std::unique_ptr<controls::ReportFile> report =
        controls::OpenListing(m_app, fileName, QStringLiteral("nearest well"));
    if (!report) return;
    ComputeWellDistances();
    const lines::WellDistance* nearest = lines::nearestWell(m_wellDistances);
    if (!nearest) {
        ui().messageBox(kNoWells);
        report->close();
        return;
    }
    clearMapForWells();
    const lines::WellDistance record = *nearest;
    m_wellDistances.clear();
    const int cdp = app::FindCdpOnPolyline(m_polyline, record.foot.x, record.foot.y);

    app::View* view = app::Windows::view();
    if (view) {
        view->requests().m_wellIdsToDisplay.push_back(record.wellId);
        view->requests().m_lineIdsToDisplay.push_back(m_rowid.toLongLong());
    }
    *report
        << "Distance is negativ if well is in 'front' of the line, positive if it is 'behind' the line.\n\n";
    *report << QStringLiteral("Nearest well to the %1 line:\n\n").arg(m_line);
    *report << QStringLiteral("well:     %1\n").arg(record.well);
    *report << QString::asprintf("easting:  %.2f\n", record.wellPoint.x / 100.0);
    *report << QString::asprintf("northing: %.2f\n", record.wellPoint.y / 100.0);
    *report << QString::asprintf("distance: %d meter\n", record.signedMetres());
    *report << QString::asprintf("CDP:      %d\n", cdp);
    *report << QStringLiteral("\nElapsed time: %1\n").arg(m_app.GetElapsedTime());
    if (!report->close()) {
        ui().messageBox(QStringLiteral("%1 file write error!").arg(report->path()));
        return;
    }
    m_app.m_currentProjectionId = m_projectionId;
    if (view) {
        view->SetSwitch(app::ViewSwitch::WellNames, 1);
        if (view->ReloadDisplayedObjects()) {
            m_app.m_reshowParent = 0;
            done(platform::IDOK);
        }
    }
    controls::ShowListing(m_app, fileName);
}

void CEditRLine::OnFindWellsInDistance() {
    CGetString ask(this);
    ask.m_caption = QStringLiteral("Give the distance in meter from the line!");
    ask.m_text = QStringLiteral("2000");
    if (ui().runModal(ask) != platform::IDOK) return;
    const int limit = lines::cdpNumberValue(QStringView(ask.m_text));

    const QString fileName = QStringLiteral("Wells in a %1 meter strip of line %2_%3.txt")
                                 .arg(limit)
                                 .arg(m_line, QString::number(m_app.GetUnixTimeNow()));
    std::unique_ptr<controls::ReportFile> report =
        controls::OpenListing(m_app, fileName, QStringLiteral("Wells in a strip"));
    if (!report) return;
    ComputeWellDistances();
    if (m_wellDistances.empty()) {
        ui().messageBox(kNoWells);
        report->close();
        return;
    }
    clearMapForWells();
    app::View* view = app::Windows::view();
    *report
        << "Distance is negativ if well is in 'front' of the line, positive if it is 'behind' the line.\n";
    *report << "CDP is -1, if the well falls 'outside' of the line.\n\n";
    *report << QString::asprintf("%6s%30s\t%10s\t%10s\t%10s\t%10s\n", "", "well", "dist", "easting",
                                 "northing", "CDP");
    int listed = 0;
    for (const lines::WellDistance& record : m_wellDistances) {
        if (record.distance / 100 >= limit) continue;
        const int cdp = app::FindCdpOnPolyline(m_polyline, record.foot.x, record.foot.y);
        if (view) view->requests().m_wellIdsToDisplay.push_back(record.wellId);
        ++listed;
        *report << QString::asprintf("%4d. ", listed) + lines::padded(record.well, 30) +
                       QString::asprintf("\t%10d\t%10.2f\t%10.2f\t%10d\n", record.signedMetres(),
                                         record.wellPoint.x / 100.0, record.wellPoint.y / 100.0, cdp);
    }
    if (listed == 0) {
        ui().messageBox(QStringLiteral("No wells in the %1 meter distance.").arg(limit));
        report->close();
        return;
    }
    *report << QStringLiteral("\nElapsed time: %1\n").arg(m_app.GetElapsedTime());
    if (!report->close()) {
        ui().messageBox(QStringLiteral("%1 file write error!").arg(report->path()));
        return;
    }
    m_app.m_currentProjectionId = m_projectionId;
    if (view) view->requests().m_lineIdsToDisplay.push_back(m_rowid.toLongLong());
    done(platform::IDOK);
    if (view) {
        view->SetSwitch(app::ViewSwitch::WellNames, 1);
        if (view->ReloadDisplayedObjects()) m_app.m_reshowParent = 0;
    }
    controls::ShowListing(m_app, fileName);
}
