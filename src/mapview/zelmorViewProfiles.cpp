// CzelmorView: the elevation profile and the recording spread of an acquired line, the Spread tab's
// commands and the listings of both.
#include "mapview/zelmorView.h"

#include "app/CommandTable.h"
#include "app/EnableRules.h"
#include "app/zelmorApp.h"
#include "controls/Listing.h"
#include "mapview/LargeAllocator.h"
#include "mapview/MapRecords.h"
#include "mapview/Profiles.h"
#include "mapview/SelectRecord.h"
#include "mapview/SpsConnections.h"
#include "platform/Ui.h"

#include <QLineEdit>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>

#include <algorithm>

using mapview::ProfileResult;
using mapview::Profiles;
using platform::ui;

// Shows one acquired line as an elevation profile or as a recording spread, and lets the user step
// through the spread's records. Both displays clear the screen, look up the line's SPS database,
// load into m_state and only then switch tab and view mode. In the spread view
// m_currentSpreadRecord is the shared position: the dialog, the two edit boxes and the slider set
// it, and ShowSpreadRecord copies it back to the controls. The tab is found by its text "Spread",
// so a renamed tab would no longer come forward.
void CzelmorView::ActivateSpreadTab() {
    if (!m_ribbon) return;
    for (int i = 0; i < m_ribbon->categoryCount(); ++i)
        if (m_ribbon->categoryName(i) == QLatin1String("Spread")) m_ribbon->setCurrentCategory(i);
}

bool CzelmorView::DisplayElevations(mapview::RowId alineId) {
    // The old picture goes before anything is loaded, so a failed load does not leave it standing
    // under the message.
    OnClearScreen();
    // Announced before the database is asked for, so that saidWhy below speaks of this load and
    // not of an earlier one.
    if (m_spsConnections) m_spsConnections->newLoad();
    CSqliteDB* sps = m_spsConnections ? m_spsConnections->sps2DFor(alineId) : nullptr;
    // sps may be null here; the load is still called, and its result brings the message to show.
    const ProfileResult r = Profiles::LoadElevations(m_state, sps, alineId);
    if (r.outcome != ProfileResult::Outcome::Shown) {
        // A file refused has been said once already: its rows are not "not entered".
        if (!sps && m_spsConnections && m_spsConnections->saidWhy()) return false;
        ui().messageBox(r.message);
        return false;
    }
    ActivateSpreadTab();
    m_state.m_zoomWindow.setNull();
    // Set before UpdateCommandStates, because the enabling tests of the profile commands read the
    // view mode.
    m_state.m_viewMode = mapview::VIEW_MODE_ELEVATION;
    InvalidateMap();
    UpdateCommandStates();
    return true;
}

bool CzelmorView::DisplaySpread(mapview::RowId alineId) {
    // The clear screen gives back the memory of what the map showed, but a spread's receiver list keeps
    // its own for the next spread: a line's spread is millions of receivers, and memory fresh from the
    // system costs a fault and a clearing of every page on its first write.
    mapview::FillList<mapview::SpreadReceiver> receivers;
    // The list is outside m_state while OnClearScreen runs, out of its reach. The second swap puts
    // it back, emptied but with its memory.
    receivers.swap(m_state.m_spreadReceivers);
    receivers.clear();
    OnClearScreen();
    m_state.m_spreadReceivers.swap(receivers);
    QString name;
    // The name comes from the main database and is fetched first; if that fails, the name box and
    // the slider are left alone.
    const ProfileResult named = Profiles::LineName(*m_app.m_mainDb, alineId, name);
    if (named.outcome != ProfileResult::Outcome::Shown) {
        ui().messageBox(named.message);
        return false;
    }
    if (m_spreadLineName) m_spreadLineName->setText(name);
    if (m_spsConnections) m_spsConnections->newLoad();
    CSqliteDB* sps = m_spsConnections ? m_spsConnections->sps2DFor(alineId) : nullptr;
    const ProfileResult r = Profiles::LoadSpread(m_state, sps, alineId);
    if (r.outcome != ProfileResult::Outcome::Shown) {
        if (!sps && m_spsConnections && m_spsConnections->saidWhy()) return false;
        ui().messageBox(r.message);
        return false;
    }
    if (m_spreadSlider) {
        // Setting the range and value would otherwise send signals as if the user had moved the
        // slider.
        const QSignalBlocker block(m_spreadSlider);
        // The slider's value is an index into m_spreadSources: 240 sources give 0 to 239.
        m_spreadSlider->setRange(0, int(m_state.m_spreadSources.size()) - 1);
        m_spreadSlider->setPageStep(1);
        m_spreadSlider->setValue(0);
    }
    // Has to come before ShowSpreadRecord: an index left from a longer spread could lie past the
    // end of this one.
    m_state.m_currentSpreadRecord = 0;
    ShowSpreadRecord();
    ActivateSpreadTab();
    m_state.m_zoomWindow.setNull();
    m_state.m_viewMode = mapview::VIEW_MODE_SPREAD;
    InvalidateMap();
    UpdateCommandStates();
    return true;
}

void CzelmorView::ShowSpreadRecord() {
    const int current = m_state.m_currentSpreadRecord;
    // An index outside the list empties both boxes instead of reading beyond m_spreadSources.
    const bool valid = current >= 0 && std::size_t(current) < m_state.m_spreadSources.size();
    // Source points are stored in hundredths as whole numbers: 10150 shows as 101.50.
    if (m_sourcePointEdit)
        m_sourcePointEdit->setText(
            valid
                ? QString::asprintf("%.2f", m_state.m_spreadSources[std::size_t(current)].sourcePoint / 100.0)
                : QString());
    if (m_recordEdit)
        m_recordEdit->setText(valid ? QString::number(m_state.m_spreadSources[std::size_t(current)].ffid)
                                    : QString());
    if (m_spreadSlider) {
        // This also runs when the slider itself was moved, so writing the value back must not send
        // a new signal.
        const QSignalBlocker block(m_spreadSlider);
        // Only the slider is held to its ends; m_currentSpreadRecord stays as it is. With a range
        // of 0 to 239, an index of -1 puts the slider at 0.
        m_spreadSlider->setValue(std::clamp(current, m_spreadSlider->minimum(), m_spreadSlider->maximum()));
    }
    InvalidateMap();
}

// Clears the source switch as well, so a change to one kind always starts with
// m_elevationShowSources at 0.
void CzelmorView::OnBothOrOne() {
    m_state.m_elevationShowSources = 0;
    m_state.m_elevationOneKind = m_state.m_elevationOneKind ? 0 : 1;
    InvalidateMap();
}

// Works from the view of both kinds too, as it forces one kind. Written as one kind, sources: 0,0
// becomes 1,1; a second call gives 1,0.
void CzelmorView::OnToggle() {
    m_state.m_elevationOneKind = 1;
    m_state.m_elevationShowSources = m_state.m_elevationShowSources ? 0 : 1;
    InvalidateMap();
}

void CzelmorView::OnSelectRecord() {
    CSelectRecord dialog(m_state, this);
    dialog.OnInitDialog();
    if (ui().runModal(dialog) != platform::IDOK) return;
    // The record is taken over only after OK; a cancel keeps the one on show.
    m_state.m_currentSpreadRecord = dialog.m_record;
    ShowSpreadRecord();
}

void CzelmorView::OnSourcePointEdit() {
    // Without an edit box the search is for 0. The value is in hundredths, like the stored source
    // points, so the message divides it by 100.
    int stored = 0;
    if (m_sourcePointEdit) Profiles::ParseSourcePoint(m_sourcePointEdit->text(), stored);
    const int record = Profiles::FindSourcePoint(m_state, stored);
    // When nothing matches, the current record stays and the typed text is left in the box.
    if (record < 0) {
        ui().messageBox(QString::asprintf("%.2f source point not found!", stored / 100.0));
        return;
    }
    m_state.m_currentSpreadRecord = record;
    ShowSpreadRecord();
}

void CzelmorView::OnFfidEdit() {
    // Text that is not a number turns into 0, so the search and the message are then about FFID 0.
    const int ffid = m_recordEdit ? m_recordEdit->text().trimmed().toInt() : 0;
    const int record = Profiles::FindFfid(m_state, ffid);
    if (record < 0) {
        ui().messageBox(QStringLiteral("FFID %1 not found!").arg(ffid));
        return;
    }
    m_state.m_currentSpreadRecord = record;
    ShowSpreadRecord();
}

void CzelmorView::OnFfidSlider() {
    if (!m_spreadSlider) return;
    // The value is used directly as the record's index, which holds because DisplaySpread set the
    // range from the number of sources.
    m_state.m_currentSpreadRecord = m_spreadSlider->value();
    ShowSpreadRecord();
}

// The shared way out for both profile listings. The text is already complete when it arrives; if
// the report cannot be opened it is dropped.
void CzelmorView::WriteProfileListing(const QString& fileName, const QString& title, const QString& text) {
    std::unique_ptr<controls::ReportFile> report = controls::OpenListing(m_app, fileName, title);
    if (!report) return;
    *report << text;
    controls::CloseAndShowListing(m_app, *report, fileName);
}

void CzelmorView::OnListElevation() {
    WriteProfileListing(QStringLiteral("elevations_%1.txt").arg(m_app.GetUnixTimeNow()),
                        QStringLiteral("elevations"), Profiles::ElevationListing(m_state));
}

void CzelmorView::OnListSpread() {
    WriteProfileListing(QStringLiteral("spreads_%1.txt").arg(m_app.GetUnixTimeNow()),
                        QStringLiteral("spreads"), Profiles::SpreadListing(m_state));
}

void CzelmorView::RegisterProfileCommands() {
    if (!m_commands) return;
    app::CommandTable& table = *m_commands;
    // The two view modes exclude each other, so the elevation switches and the record controls are
    // never enabled together.
    const auto elevation = [this] { return m_state.m_viewMode == mapview::VIEW_MODE_ELEVATION; };
    const auto spread = [this] { return m_state.m_viewMode == mapview::VIEW_MODE_SPREAD; };
    table.setHandler(
        ID_SPREAD_BOTHONE, [this] { OnBothOrOne(); }, elevation);
    table.setHandler(
        ID_SPREAD_TOGGLE, [this] { OnToggle(); }, elevation);
    table.setHandler(
        ID_SELECT_RECORD, [this] { OnSelectRecord(); }, spread);
    table.setHandler(
        ID_EDIT_SOURCEPOINT, [this] { OnSourcePointEdit(); }, spread);
    table.setHandler(
        ID_EDIT_RECORD, [this] { OnFfidEdit(); }, spread);
    table.setHandler(
        ID_SLIDER_FFID, [this] { OnFfidSlider(); }, spread);
    // The listings depend on loaded data and not on the view mode, and need m_networkMode to be 0.
    table.setHandler(
        ID_LIST_ELEVATION, [this] { OnListElevation(); },
        [this] { return m_app.m_networkMode == 0 && !m_state.m_elevationReceivers.empty(); });
    table.setRule(ID_LIST_ELEVATION, app::EnableRule::Private);
    table.setHandler(
        ID_LIST_SPREAD, [this] { OnListSpread(); },
        [this] { return m_app.m_networkMode == 0 && !m_state.m_spreadSources.empty(); });
    table.setRule(ID_LIST_SPREAD, app::EnableRule::Private);
}
