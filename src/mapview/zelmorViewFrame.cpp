// CzelmorView: the frame of the map, typed in the frame dialog or cleared.
#include "mapview/zelmorView.h"

#include "app/CommandTable.h"
#include "app/zelmorApp.h"
#include "mapview/Frame.h"
#include "platform/Ui.h"

using mapview::FrameCorners;
using mapview::MapRect;

// Sets the frame of the map from the frame dialog or, when show is false, from the dialog's
// starting corners without opening it. Those corners come from the frame already set or, if there
// is none, from the visible map area. Both ways end in map mode with m_frameSet at 1, while a
// cancelled dialog restores the earlier state and returns false. OnClearFrame takes the frame away
// and recomputes the extent.
bool CzelmorView::SetFrame(bool show) {
    const int f = m_state.m_coordinateFactor != 0 ? m_state.m_coordinateFactor : 1;
    CFrame dialog(m_app, this);
    if (m_state.m_frameSet)
        dialog.m_corners = FrameCorners::FromFrame(m_state.m_frame, f);
    else if (m_state.m_viewMode != mapview::VIEW_MODE_NONE)
        dialog.m_corners = FrameCorners::FromFrame(PrepareTransform().mapAreaWorld(), f);
    if (show) {
        // What the map showed before: a cancelled dialog puts it back, roundings included.
        const MapRect frame = m_state.m_frame;
        const std::uint8_t frameSet = m_state.m_frameSet;
        const MapRect zoom = m_state.m_zoomWindow;
        const int extent[] = {m_state.m_minEasting, m_state.m_maxEasting, m_state.m_minNorthing,
                              m_state.m_maxNorthing};
        // The dialog calls this while it is still open and so changes m_state before OK, which is
        // why the copies above are taken first.
        dialog.m_applyFrame = [this](const MapRect& rounded) {
            m_state.SetFrame(rounded);
            InvalidateMap();
        };
        dialog.OnInitDialog();
        if (platform::ui().runModal(dialog) != platform::IDOK) {
            m_state.m_frame = frame;
            m_state.m_frameSet = frameSet;
            m_state.m_zoomWindow = zoom;
            m_state.m_minEasting = extent[0];
            m_state.m_maxEasting = extent[1];
            m_state.m_minNorthing = extent[2];
            m_state.m_maxNorthing = extent[3];
            InvalidateMap();
            UpdateCommandStates();
            return false;
        }
    }
    const MapRect frame = dialog.m_corners.ToFrame(f);
    if (show) {
        m_state.SetFrame(frame);
        InvalidateMap();
    } else {
        // Without the dialog just the rectangle is stored; the zoom window and the picture stay as
        // they are. RunFrameLoader takes this way.
        m_state.m_frame = frame;
    }
    m_state.m_viewMode = mapview::VIEW_MODE_MAP;
    m_state.m_frameSet = 1;
    UpdateCommandStates();
    return true;
}

void CzelmorView::OnSpecifyFrame() {
    SetFrame(true);
}

void CzelmorView::OnClearFrame() {
    m_state.m_frame.setNull();
    m_state.m_frameSet = 0;
    m_state.ComputeExtent();
    // While the zoom window is null, OnMouseMove shows no coordinates and moves nothing.
    m_state.m_zoomWindow.setNull();
    InvalidateMap();
    UpdateCommandStates();
}

void CzelmorView::RegisterFrameCommands() {
    if (!m_commands) return;
    app::CommandTable& table = *m_commands;
    table.setHandler(ID_FRAME, [this] { OnSpecifyFrame(); });
    table.setHandler(
        ID_CLEAR_FRAME, [this] { OnClearFrame(); }, [this] { return m_state.m_frameSet != 0; });
    // Needs map mode but no frame: RunFrameLoader makes one from the visible area if none is set.
    table.setHandler(
        ID_COMBO_FRAME, [this] { OnAddIntoFrame(); },
        [this] { return m_state.m_viewMode == mapview::VIEW_MODE_MAP; });
}
