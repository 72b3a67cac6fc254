// The line editor's commands on CDP-coordinate files, the acquired line's figures and header, the wells
// near the line, its SEG-Y files and the map.
#include "lines/EditLine.h"

#include "app/MissingSpsFiles.h"
#include "app/Numbers.h"
#include "app/View.h"
#include "app/Windows.h"
#include "app/zelmorApp.h"
#include "controls/ChildInPlace.h"
#include "controls/GetString.h"
#include "controls/ListCtrlEx.h"
#include "controls/Listing.h"
#include "controls/SegyViewers.h"
#include "lines/LineEditorData.h"
#include "lines/LineRecord.h"
#include "lines/ReadUKOOA.h"
#include "lines/UkooaFormat.h"
#include "lines/UkooaWriter.h"
#include "platform/Progress.h"
#include "platform/Ui.h"
#include "platform/WholeFile.h"

#include <QLabel>
#include <QLineEdit>

#include <algorithm>
#include <cmath>
#include <limits>

using platform::ui;

namespace {

// The CDP list's columns.
constexpr int kCdpColumn = 1;
constexpr int kEastingColumn = 2;
constexpr int kNorthingColumn = 3;

// The strip report's well names stand left-aligned in 30 places.
constexpr int kLineWellNameWidth = -30;

// A whole number typed by the person, kept within 32 bits.
int wholeNumber(const QString& text) {
    // The parsed number is clamped before it is narrowed, so a typed 3000000000 becomes 2147483647
    // instead of wrapping round to a negative width.
    return int(std::clamp<long long>(app::IntegerValue(text), std::numeric_limits<int>::min(),
                                     std::numeric_limits<int>::max()));
}

} // namespace

// Fills m_handlers, the map from which menu commands are run; a command without an entry does
// nothing. The map commands get an entry only when a view exists at this moment, so the view has
// to be registered before the editor installs its commands. Each of those handlers still asks for
// the view again when it runs.
void CEditLine::InstallEditorCommands() {
    m_handlers[ID_UKOOA_READ] = [this] { OnReadUkooaFile(); };
    m_handlers[ID_UKOOA_CREATE] = [this] { OnCreateUkooaFile(); };
    m_handlers[ID_UKOOA_DELETE] = [this] { OnDeleteCdpCoordinates(); };
    m_handlers[ID_NATURALIA_GFPS] = [this] { OnSetGfpsFromAlines(); };
    m_handlers[ID_SPS_HEADER] = [this] { OnHeader(); };
    m_handlers[ID_SEGY_STACKED] = [this] { OnStackedSegy(); };
    m_handlers[ID_SEGY_MIGRATED] = [this] { OnMigratedSegy(); };
    // The well searches and the display end on the map.
    if (app::Windows::view()) {
        m_handlers[ID_NEAREST_WELL] = [this] { OnFindNearestWell(); };
        m_handlers[ID_NEAREST_WELLS] = [this] { OnFindWellsInDistance(); };
        m_handlers[ID_DISPLAY_COORDINATES] = [this] { OnDisplayCoordinates(); };
    }
}

// CDP-coordinate files ------------------------------------------------------------------------------------

void CEditLine::OnReadUkooaFile() {
    // The caption and project are set before OnInitDialog, which is called by hand here, so the
    // window's set-up already finds them.
    CReadUKOOA dlg(m_app, this);
    dlg.m_caption = QStringLiteral("Insert\\replace lines and CDP coordinates from UKOOA files");
    dlg.m_projectId = m_projectId;
    dlg.OnInitDialog();
    ui().runModal(dlg);
}

// Exports what the CDP list holds, not a fresh read of the database, so the list must be loaded
// first. The file is opened before the rows are gathered and is shown only after its commit
// succeeded. An empty list still goes to the writer, with no rows.
void CEditLine::OnCreateUkooaFile() {
    const QString fileName = lines::UkooaWriter::editorFileName(m_lineName);
    const QString path = controls::ListingPath(m_app, fileName);
    // Written whole: a failure leaves no half file behind.
    platform::WholeFile file(path);
    if (!file.open()) {
        ui().messageBox(QStringLiteral("%1 file open error!\n%2").arg(path, file.reason()));
        return;
    }
    // The rows as the list shows them, in its order.
    std::vector<lines::UkooaOutRow> rows;
    rows.reserve(std::size_t(m_cdpList->GetItemCount()));
    for (int r = 0; r < m_cdpList->GetItemCount(); ++r) {
        lines::UkooaOutRow row;
        row.cdp = m_cdpList->GetCellText(r, kCdpColumn);
        // Rounded, not cast, because decimal text is rarely exact in binary. With a factor of 100,
        // for example, 0.29 times the factor comes out just under 29, and a cast would store 28.
        row.easting = std::llround(lines::DecimalValue(m_cdpList->GetCellText(r, kEastingColumn)) *
                                   lines::kCoordinateFactor);
        row.northing = std::llround(lines::DecimalValue(m_cdpList->GetCellText(r, kNorthingColumn)) *
                                    lines::kCoordinateFactor);
        rows.push_back(row);
    }
    lines::UkooaWriter writer(file.device(), lines::UkooaWriter::Layout::Editor);
    const platform::Status written = writer.writeLine(m_lineName, rows);
    // A failed write cancels the file, and the next test then skips commit. The message takes its
    // reason from whichever step failed: the writer's status when writing failed, the file's own
    // reason when only the commit did.
    if (!written) file.cancel();
    if (!written || !file.commit()) {
        ui().messageBox(QStringLiteral("%1 file write error!\n%2")
                            .arg(path, written ? file.reason() : written.message()));
        return;
    }
    controls::ShowListing(m_app, fileName);
}

// Acts on the database at once, after a yes, and does not wait for OK: cancelling the editor
// afterwards does not bring the points back. The list is reloaded only after a successful delete,
// so after a failure it keeps its rows.
void CEditLine::OnDeleteCdpCoordinates() {
    if (ui().messageBox(QStringLiteral("Do you really want to delete CDP coordinates?"), QString(),
                        platform::MB_YESNO) != platform::IDYES)
        return;
    const platform::Status deleted = lines::DeleteCdpCoordinates(*m_app.m_mainDb, m_rowid.toLongLong());
    if (!deleted) {
        ui().messageBox(deleted.message());
        return;
    }
    LoadCdpList();
}

// The acquired line ---------------------------------------------------------------------------------------

void CEditLine::OnSetGfpsFromAlines() {
    // Takes over the figures of the acquired-line panel, so LoadAcquiredLine must have filled
    // those members before.
    m_minGfp = m_alineMinGfp;
    m_maxGfp = m_alineMaxGfp;
    m_gfpGap = QString::number(lines::RoundedGfpGap(m_alineGfpGap));
    // Must follow the three assignments above: the length is worked out from the rounded gap and
    // the new range, so that the gap and length on screen agree with each other.
    m_gfpLength = lines::gfpLengthText(m_gfpGap, m_minGfp, m_maxGfp);
    m_numberOfRecords = m_alineNumberOfRecords;
    // Nothing is written until OK: the edits carry the figures.
    m_recordsEdit->setText(m_numberOfRecords);
    m_minGfpEdit->setText(m_minGfp);
    m_maxGfpEdit->setText(m_maxGfp);
    m_gfpGapEdit->setText(m_gfpGap);
    m_gfpLengthStatic->setText(m_gfpLength);
    // The fields show the acquired line's range cut to point numbers; untouched, OK stores its own values.
    m_minGfpStored = m_alineMinGfpStored;
    m_maxGfpStored = m_alineMaxGfpStored;
    // OK keeps a stored value only while the field still shows its remembered text, so the
    // remembered texts must change together with the fields. Example: a stored 10150 shows as 101.
    // With an old text remembered here, OK would take 101 as typed and store 10100, losing the
    // half station.
    m_minGfpShown = m_minGfp;
    m_maxGfpShown = m_maxGfp;
}

void CEditLine::OnHeader() {
    if (m_alineId.isEmpty()) {
        ui().messageBox(QStringLiteral("No acquired line belong to the processed line!"));
        return;
    }
    // The acquired line's SPS file, named before any report is begun when it is missing (and not made):
    // an empty listing would say the line has no header records.
    const platform::Result<CSqliteDB*> sps = app::OwnerSps(m_app, db::SpsKind::TwoD, m_alineId, m_alineName);
    if (!sps) {
        ui().messageBox(sps.message());
        return;
    }
    // The time in the name keeps a later report from taking the name of an earlier one, unless
    // both start within the same second.
    const QString fileName = QStringLiteral("headertable_%1.txt").arg(m_app.GetUnixTimeNow());
    std::unique_ptr<controls::ReportFile> report =
        controls::OpenListing(m_app, fileName, QStringLiteral("haedertable"));
    if (!report) return;
    // A failed read and a line without headers are different results: the first is told and leaves
    // the report unshown, the second gives a listing with no header lines.
    const auto headers = lines::ReadHeaderLines(**sps, m_alineId.toLongLong());
    if (!headers) {
        ui().messageBox(headers.message());
        return;
    }
    for (const QString& line : *headers)
        report->write(line + QLatin1Char('\n'));
    controls::CloseAndShowListing(m_app, *report, fileName);
}

// SEG-Y ---------------------------------------------------------------------------------------------------

void CEditLine::showSegy(const QString& fileName) {
    // A line with no SEG-Y name returns here, before the editor is hidden for the viewer.
    if (fileName.isEmpty()) return;
    controls::RunInPlaceOf(*this, [&] { controls::OpenSegyInYsee(m_app, fileName); });
}

void CEditLine::OnStackedSegy() {
    showSegy(m_stackedSegy);
}

void CEditLine::OnMigratedSegy() {
    showSegy(m_migratedSegy);
}

// Wells ---------------------------------------------------------------------------------------------------

bool CEditLine::ComputeWellDistances(const QString& lineRowid) {
    // The search fills a local result, and all three members are then replaced together, even
    // after a failure, so they never mix the results of two searches. Entry i of m_wells belongs
    // to entry i of m_wellDistances, so neither may be sorted or filtered alone. The projection is
    // the one the editor holds now, which may not be written yet.
    lines::LineWells found;
    const bool ok =
        lines::FindLineWells(this, m_app, lineRowid.toLongLong(), m_lineName, m_projectionId, found);
    m_polyline = std::move(found.polyline);
    m_wells = std::move(found.wells);
    m_wellDistances = std::move(found.distances);
    return ok;
}

// Writes a report on the nearest well and shows that well with the line on the map. The map is
// cleared and its requests emptied only after the search has found wells, so each earlier return
// leaves the display as it was.
void CEditLine::OnFindNearestWell() {
    app::View* view = app::Windows::view();
    if (!view) return;
    const QString fileName =
        QStringLiteral("Nearest well to the line %1_%2.txt").arg(m_lineName).arg(m_app.GetUnixTimeNow());
    std::unique_ptr<controls::ReportFile> report =
        controls::OpenListing(m_app, fileName, QStringLiteral("nearest well"));
    if (!report) return;
    if (!ComputeWellDistances(m_rowid)) return;
    if (m_wellDistances.empty()) {
        ui().messageBox(QStringLiteral("No wells having the same projection system"));
        report->close();
        return;
    }
    view->OnClearScreen();
    app::DisplayRequests& requests = view->requests();
    requests.m_lineIdsToDisplay.clear();
    requests.m_wellIdsToDisplay.clear();

    // The empty list was turned away above, so the index is valid. The record and well are taken
    // as copies because m_wellDistances is cleared before they are used.
    const int nearest = lines::NearestWellIndex(m_wellDistances);
    const lines::WellDistance record = m_wellDistances[std::size_t(nearest)];
    // Records and wells stand in the same order.
    const lines::WellRow well = m_wells[std::size_t(nearest)];
    m_wellDistances.clear();
    const int cdp = app::CdpAtNearestPoint(m_polyline, record.nearest);

    requests.m_wellIdsToDisplay.push_back(record.wellRowid);
    requests.m_lineIdsToDisplay.push_back(m_rowid.toLongLong());
    report->write(lines::FormatNearestWellReport(m_lineName, well, record, cdp, m_app.m_coordinateFactor));
    report->write(QStringLiteral("\nElapsed time: %1\n").arg(m_app.GetElapsedTime()));
    // A report that could not be written whole is said and not shown; the map still shows the wells.
    const bool reported = controls::CloseReport(*report);

    // The switch and the current projection are set before the reload, which is what draws the
    // requested objects.
    view->SetSwitch(app::ViewSwitch::WellNames, 1);
    m_app.m_currentProjectionId = m_projectionId;
    // The editor ends only when the reload succeeds. It ends through done and not OnOK, so fields
    // changed but not yet saved are not written.
    if (view->ReloadDisplayedObjects()) {
        m_app.m_reshowParent = 0;
        done(platform::IDOK);
    }
    // QDialog::done returns to its caller, so the listing opens after the editor has ended, or
    // over the open editor when the reload failed.
    if (reported) controls::ShowListing(m_app, fileName);
}

// Works as the nearest-well search does, but asks for a distance first and keeps each well inside
// it. Cancelling the question returns before a report is opened.
void CEditLine::OnFindWellsInDistance() {
    app::View* view = app::Windows::view();
    if (!view) return;
    CGetString ask(this);
    ask.m_caption = QStringLiteral("Give the distance in meter from the line!");
    ask.m_text = QStringLiteral("2000");
    if (ui().runModal(ask) != platform::IDOK) return;
    const int width = wholeNumber(ask.m_text);

    const QString fileName = QStringLiteral("Wells in a %1 meter strip of line %2_%3.txt")
                                 .arg(width)
                                 .arg(m_lineName)
                                 .arg(m_app.GetUnixTimeNow());
    std::unique_ptr<controls::ReportFile> report =
        controls::OpenListing(m_app, fileName, QStringLiteral("wells in a strip"));
    if (!report) return;
    if (!ComputeWellDistances(m_rowid)) return;
    if (m_wellDistances.empty()) {
        ui().messageBox(QStringLiteral("No wells having the same projection system"));
        report->close();
        return;
    }
    view->OnClearScreen();
    app::DisplayRequests& requests = view->requests();
    requests.m_lineIdsToDisplay.clear();
    requests.m_wellIdsToDisplay.clear();
    report->write(lines::FormatWellStripHeader(kLineWellNameWidth));

    // A factor of 0 is replaced by 1, since the distances are divided by it below.
    const int factor = m_app.m_coordinateFactor != 0 ? m_app.m_coordinateFactor : 1;
    int written = 0;
    for (std::size_t i = 0; i < m_wellDistances.size(); ++i) {
        const lines::WellDistance& record = m_wellDistances[i];
        // Distances are in stored coordinate units and the width is in metres. With a factor of
        // 100 and the offered 2000, a distance of 199900 gives 1999 and is kept, while 200000
        // gives 2000 and is skipped: the limit itself lies outside the strip.
        if (record.distance / factor >= width) continue;
        const int cdp = app::CdpAtNearestPoint(m_polyline, record.nearest);
        requests.m_wellIdsToDisplay.push_back(record.wellRowid);
        // The counter is raised before use, so rows are numbered from 1 without gaps for skipped
        // wells.
        report->write(lines::FormatWellStripRow(++written, m_wells[i], lines::SignedMetres(record, factor),
                                                cdp, factor, kLineWellNameWidth));
    }
    // The report holds only its heading here, so it is closed without being shown, and the editor
    // stays open for another distance.
    if (written == 0) {
        ui().messageBox(QStringLiteral("No wells in the %1 meter distance.").arg(width));
        report->close();
        return;
    }
    report->write(QStringLiteral("\nElapsed time: %1\n").arg(m_app.GetElapsedTime()));
    // A report that could not be written whole is said and not shown; the map still shows the wells.
    const bool reported = controls::CloseReport(*report);

    m_app.m_currentProjectionId = m_projectionId;
    requests.m_lineIdsToDisplay.push_back(m_rowid.toLongLong());
    view->SetSwitch(app::ViewSwitch::WellNames, 1);
    if (view->ReloadDisplayedObjects()) {
        m_app.m_reshowParent = 0;
        done(platform::IDOK);
    }
    if (reported) controls::ShowListing(m_app, fileName);
}

// The map -------------------------------------------------------------------------------------------------

void CEditLine::OnDisplayCoordinates() {
    // Requests the line's CDP points and, if wanted, its acquired line's SPS points, after the
    // projection check. Both request lists are emptied first, so nothing from an earlier display
    // is drawn along.
    app::View* view = app::Windows::view();
    if (!view) return;
    app::DisplayRequests& requests = view->requests();
    m_app.m_askProjection = 1;
    requests.m_lineIdsToDisplay.clear();
    requests.m_spsLinesToDisplay.clear();
    if (m_app.CheckProjection(m_projectionName, m_projectionId, m_lineName) == 0) {
        // Nothing of a display the person stopped is left for the next one to load.
        requests.m_lineIdsToDisplay.clear();
        requests.m_spsLinesToDisplay.clear();
        return;
    }
    // The check can let the command go on without the projection being accepted; then neither list
    // gets an entry.
    if (m_app.m_projectionAccepted != 0) {
        const std::int64_t lineId = m_rowid.toLongLong();
        if (m_cdpList->GetItemCount() > 0) requests.m_lineIdsToDisplay.push_back(lineId);
        // Acquired lines are requested only where the view can draw their SPS points.
        if (!m_alineId.isEmpty() && view->canLoad(app::ObjectKind::SpsLines2D))
            requests.m_spsLinesToDisplay.push_back(app::SpsLineRequest{lineId, m_alineId.toLongLong(), 0, 0});
    }
    // The question comes only when there are SPS points to request. Any answer but yes drops them
    // and keeps the CDP request.
    if (!requests.m_spsLinesToDisplay.empty() &&
        ui().messageBox(QStringLiteral("SPS coordintes belong to the line. Do you want to display them?"),
                        QString(), platform::MB_YESNO) != platform::IDYES)
        requests.m_spsLinesToDisplay.clear();
    if (view->ReloadDisplayedObjects()) {
        m_app.m_reshowParent = 0;
        m_app.m_reshowParent2 = 0;
        // Ends with IDCANCEL, unlike the well searches: a caller reads the editor's members back
        // only after IDOK.
        done(platform::IDCANCEL);
    }
}
