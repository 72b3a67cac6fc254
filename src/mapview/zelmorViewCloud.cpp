// CzelmorView: the CDP cloud of the shown acquired 2D lines.
#include "mapview/zelmorView.h"

#include "app/CommandTable.h"
#include "mapview/CdpCloud.h"
#include "mapview/SpsConnections.h"
#include "platform/Progress.h"
#include "platform/Ui.h"

#include <QAction>

using platform::ui;

// Gathers the CDP midpoints of the acquired 2D lines on the map into vector_cloud and switches
// their display on. Line by line, the relations are read into m_relations2D, handed to
// AddMidpoints and dropped again, so that shared list holds one line at a time. A failed read ends
// the command with false. RegisterCloudCommands offers the command while vR2D has entries and
// vector_cloud is still empty.
bool CzelmorView::OnCdpCloud() {
    mapview::ViewState& s = m_state;
    const int lines = int(s.vAL.size());
    // Up to 10 lines go ahead without a question; from 11 on the user has to agree.
    if (lines > 10 &&
        ui().messageBox(
            QStringLiteral("This function will display each CDP points of the acquired lines.\nIf many "
                           "lines are displayed, this will slow down the program.\nNow there are %1 "
                           "lines on the screen.\nDo you still insist to display CDP points?")
                .arg(lines),
            QString(), platform::MB_YESNO) != platform::IDYES)
        return false;
    std::unique_ptr<platform::Progress> progress = ui().createProgress(this);
    progress->start(QStringLiteral("Reading relation files of %1 acquired line").arg(lines), 0, 0);
    s.vector_cloud.clear();
    const mapview::CdpCloud cloud(s);
    bool cancelled = false;
    if (m_spsConnections) m_spsConnections->newLoad();
    for (int i = 0; i < lines; ++i) {
        const mapview::RowId alineId = s.vAL[std::size_t(i)].line_id;
        CSqliteDB* sps = m_spsConnections ? m_spsConnections->sps2DFor(alineId) : nullptr;
        QString error;
        bool loaded = false;
        {
            std::unique_ptr<platform::Progress> reading = ui().createProgress(this);
            loaded = mapview::CdpCloud::LoadLineRelations(s, sps, alineId, *reading, error);
        }
        if (!loaded) {
            // Drops what the failed read may have left, so that it is not taken for relations of
            // another line.
            s.m_relations2D.clear();
            progress->finish();
            ui().messageBox(error);
            UpdateCommandStates();
            return false;
        }
        s.vAL[std::size_t(i)].relationsRead = 1;
        progress->setMessage(
            QStringLiteral("Reading relation files of %1/%2 acquired line").arg(i + 1).arg(lines));
        // The bar starts anew for this line, because the number of its relations is known only
        // after the read.
        progress->start(QStringLiteral("Reading relation files of %1 acquired line").arg(lines), 0,
                        int(s.m_relations2D.size()));
        // A cancel skips the rest: the later lines are still read and add nothing.
        if (!cancelled) cancelled = !cloud.AddMidpoints(s, i, *progress);
        s.m_relations2D.clear();
    }
    progress->finish();
    if (!s.vector_cloud.empty()) s.m_showCdpCloud = 1;
    InvalidateMap();
    UpdateCommandStates();
    // A click toggles a checkable action by itself. Setting it from the flag brings the mark back
    // when no midpoint was added.
    if (m_commands)
        if (QAction* action = m_commands->action(ID_CDPCLOUD)) action->setChecked(s.m_showCdpCloud != 0);
    return true;
}

void CzelmorView::RegisterCloudCommands() {
    if (!m_commands) return;
    m_commands->setHandler(
        ID_CDPCLOUD, [this] { OnCdpCloud(); },
        [this] { return !m_state.vR2D.empty() && m_state.vector_cloud.empty(); });
    if (QAction* action = m_commands->action(ID_CDPCLOUD)) action->setCheckable(true);
}
