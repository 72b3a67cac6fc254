// The 2D project editor's commands that show the project on the map, reached through app::View: the CDP
// lines of its lines (with the SPS points of their acquired lines) and its SPS envelope.
#include "projects/EditProject2D.h"

#include "app/View.h"
#include "app/Windows.h"
#include "app/zelmorApp.h"
#include "controls/ListCtrlEx.h"
#include "db/SqliteDBRecordSet.h"
#include "platform/Ui.h"
#include "projects/RegionalProjectTaken.h"

#include <cstdint>
#include <vector>

using platform::ui;

namespace {

bool isRegionalProject(const QString& typeCode) {
    return typeCode == QStringLiteral("2R");
}

} // namespace

void CEditProject2D::enableDisplayCommands() {
    // The map draws what it has loaders for: without them the commands stay greyed.
    const app::View* view = app::Windows::view();
    if (!view) return;
    if (view->canLoad(app::ObjectKind::CdpLines)) {
        setCommandHandler(ID_DISPLAY_SELECTED, [this] { OnDisplaySelectedLines(); });
        setCommandHandler(ID_DISPLAY_ALL, [this] { OnDisplayAllLines(); });
    }
    if (view->canLoad(app::ObjectKind::Envelopes2D))
        setCommandHandler(ID_DISPLAY_ENVELOPE, [this] { OnDisplayEnvelope(); });
}

void CEditProject2D::abandonLineDisplay() {
    // A display that stops half-way leaves nothing behind for the next one to load.
    if (app::View* view = app::Windows::view()) {
        view->requests().m_lineIdsToDisplay.clear();
        view->requests().m_spsLinesToDisplay.clear();
    }
}

bool CEditProject2D::takeRegionalProject(app::DisplayRequests& requests) {
    const platform::Result<bool> taken = projects::TakeRegionalProject(m_app, requests, m_projectId);
    if (taken) return true;
    ui().messageBox(taken.message());
    return false;
}

void CEditProject2D::OnDisplaySelectedLines() {
    if (m_list->GetSelectedCount() == 0) {
        ui().messageBox(QStringLiteral("No line is selected to display!"));
        return;
    }
    app::View* view = app::Windows::view();
    if (!view) return;
    app::DisplayRequests& requests = view->requests();
    m_app.m_askProjection = 1;
    requests.m_lineIdsToDisplay.clear();
    requests.m_spsLinesToDisplay.clear();
    if (m_app.CheckProjection(m_projectionName, m_projectionId, m_projectName) == 0) {
        abandonLineDisplay();
        return;
    }
    const bool spsShown = view->canLoad(app::ObjectKind::SpsLines2D);
    int lines = 0;
    if (m_app.m_projectionAccepted != 0) {
        m_list->SetSortColumns({LC_LINE + 1});
        requests.m_spsLinesToDisplay.clear();
        for (const int row : m_list->GetSelectedRows()) {
            const std::int64_t lineId = m_list->GetCellText(row, LC_ROWID).toLongLong();
            requests.m_lineIdsToDisplay.push_back(lineId);
            ++lines;
            if (!RunQuery(QStringLiteral("SELECT aline_id FROM lines WHERE rowid=?"), {lineId})) {
                abandonLineDisplay();
                return;
            }
            // Acquired lines are collected only where the view can draw their SPS points.
            if (!spsShown) continue;
            for (int r = 0; r < m_set->GetRowCount(); ++r) {
                const QString alineId = m_set->cell(r, 0).toString();
                if (!alineId.isEmpty())
                    requests.m_spsLinesToDisplay.push_back(
                        app::SpsLineRequest{lineId, alineId.toLongLong(), 0, 0});
            }
        }
    }
    if (!requests.m_spsLinesToDisplay.empty()) {
        const QString question =
            QStringLiteral("%1 out of %2 lines have SPS coordinates. Do you want to display them?")
                .arg(requests.m_spsLinesToDisplay.size())
                .arg(lines);
        if (ui().messageBox(question, QString(), platform::MB_YESNO) == platform::IDNO)
            requests.m_spsLinesToDisplay.clear();
    }
    // The map takes the project as stored: a name typed here and not stored is not the map's.
    if (isRegionalProject(m_typeCode) && !takeRegionalProject(requests)) {
        abandonLineDisplay();
        return;
    }
    if (view->ReloadDisplayedObjects()) {
        m_app.m_reshowParent = 0;
        done(platform::IDCANCEL);
    }
}

void CEditProject2D::OnDisplayAllLines() {
    selectAllLines();
    OnDisplaySelectedLines();
}

void CEditProject2D::OnDisplayEnvelope() {
    app::View* view = app::Windows::view();
    if (!view) return;
    app::DisplayRequests& requests = view->requests();
    m_app.m_askProjection = 1;
    requests.m_envelopeProjectIdsToDisplay2D.clear();
    if (m_app.CheckProjection(m_projectionName, m_projectionId, m_projectName) == 0) return;
    if (m_app.m_projectionAccepted != 0)
        requests.m_envelopeProjectIdsToDisplay2D.push_back(m_projectId.toLongLong());
    if (view->ReloadDisplayedObjects()) {
        m_app.m_reshowParent = 0;
        // The controls are read into the members; the OK button's work is not done.
        UpdateData();
        done(platform::IDOK);
    }
}
