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

// Both reports show this when the search leaves no distances at all.
const QString kNoWells = QStringLiteral("No wells having the same projection system");
// The regional reports give metres of the stored hundredths and right-align the well names.
constexpr int kMetreFactor = 100;
// The strip header and its rows take the same width; a different one in either call would put the
// names out of line with their heading.
constexpr int kWellNameWidth = 30;

// The map cleared of everything, and the line and well requests emptied for the report's own.
void clearMapForWells() {
    app::View* view = app::Windows::view();
    // Without a view there is no map to prepare, and the report is still written.
    if (!view) return;
    view->OnClearScreen();
    view->requests().m_lineIdsToDisplay.clear();
    view->requests().m_wellIdsToDisplay.clear();
}

} // namespace

// Refills m_lineWells, from which both reports then take the distances, the wells and the
// polyline. They call it only once their listing is open, so no search runs when there is nowhere
// to write.
void CEditRLine::ComputeWellDistances() {
    lines::FindLineWells(this, m_app, m_rowid.toLongLong(), m_line, m_projectionId, m_lineWells);
}

void CEditRLine::OnFindNearestWell() {
    // The Unix time in the name keeps the reports of separate runs on one line apart.
    const QString fileName = QStringLiteral("Nearest well to the line %1_%2.txt")
                                 .arg(m_line, QString::number(m_app.GetUnixTimeNow()));
    std::unique_ptr<controls::ReportFile> report =
        controls::OpenListing(m_app, fileName, QStringLiteral("nearest well"));
    if (!report) return;
    ComputeWellDistances();
    // A negative index means there was no distance to choose from, so it must be ruled out before
    // it is used as a subscript below.
    const int nearest = lines::NearestWellIndex(m_lineWells.distances);
    if (nearest < 0) {
        ui().messageBox(kNoWells);
        report->close();
        return;
    }
    // The map is cleared only now, so that a search without wells leaves the display as it was.
    clearMapForWells();
    // A copy, not a reference: the distances are cleared a few lines further on while the record
    // is still needed.
    const lines::WellDistance record = m_lineWells.distances[std::size_t(nearest)];
    // Records and wells stand in the same order.
    const lines::WellRow well = m_lineWells.wells[std::size_t(nearest)];
    m_lineWells.distances.clear();
    const int cdp = app::CdpAtNearestPoint(m_lineWells.polyline, record.nearest);

    app::View* view = app::Windows::view();
    if (view) {
        view->requests().m_wellIdsToDisplay.push_back(record.wellRowid);
        view->requests().m_lineIdsToDisplay.push_back(m_rowid.toLongLong());
    }
    *report << lines::FormatNearestWellReport(m_line, well, record, cdp, kMetreFactor);
    *report << QStringLiteral("\nElapsed time: %1\n").arg(m_app.GetElapsedTime());
    if (!controls::CloseReport(*report)) return;
    m_app.m_currentProjectionId = m_projectionId;
    if (view) {
        view->SetSwitch(app::ViewSwitch::WellNames, 1);
        // The dialog closes only when the reload succeeds; otherwise it stays open. The listing is
        // shown in both cases.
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
    // This one number names the file, filters the wells and appears in the message, so the three
    // agree.
    const int limit = lines::cdpNumberValue(QStringView(ask.m_text));

    const QString fileName = QStringLiteral("Wells in a %1 meter strip of line %2_%3.txt")
                                 .arg(limit)
                                 .arg(m_line, QString::number(m_app.GetUnixTimeNow()));
    std::unique_ptr<controls::ReportFile> report =
        controls::OpenListing(m_app, fileName, QStringLiteral("Wells in a strip"));
    if (!report) return;
    ComputeWellDistances();
    if (m_lineWells.distances.empty()) {
        ui().messageBox(kNoWells);
        report->close();
        return;
    }
    clearMapForWells();
    app::View* view = app::Windows::view();
    *report << lines::FormatWellStripHeader(kWellNameWidth);
    // Serves both as the row number, starting at 1, and as the test for an empty strip after the
    // loop.
    int listed = 0;
    for (std::size_t i = 0; i < m_lineWells.distances.size(); ++i) {
        const lines::WellDistance& record = m_lineWells.distances[i];
        // The limit itself is outside the strip: with 2000 given, a stored 200000 makes 2000
        // metres and is skipped, while 199900 makes 1999 and is listed.
        if (record.distance / kMetreFactor >= limit) continue;
        const int cdp = app::CdpAtNearestPoint(m_lineWells.polyline, record.nearest);
        if (view) view->requests().m_wellIdsToDisplay.push_back(record.wellRowid);
        *report << lines::FormatWellStripRow(++listed, m_lineWells.wells[i],
                                             lines::SignedMetres(record, kMetreFactor), cdp, kMetreFactor,
                                             kWellNameWidth);
    }
    if (listed == 0) {
        ui().messageBox(QStringLiteral("No wells in the %1 meter distance.").arg(limit));
        report->close();
        return;
    }
    *report << QStringLiteral("\nElapsed time: %1\n").arg(m_app.GetElapsedTime());
    if (!controls::CloseReport(*report)) return;
    m_app.m_currentProjectionId = m_projectionId;
    if (view) view->requests().m_lineIdsToDisplay.push_back(m_rowid.toLongLong());
    // Here the dialog ends before the reload and whatever its outcome; the reload decides only
    // whether m_reshowParent is reset.
    done(platform::IDOK);
    if (view) {
        view->SetSwitch(app::ViewSwitch::WellNames, 1);
        if (view->ReloadDisplayedObjects()) m_app.m_reshowParent = 0;
    }
    controls::ShowListing(m_app, fileName);
}
