#pragma once

#include "export/DxfLinePage.h"

class CListCtrlEx;

namespace mapview {
struct ViewState;
}

namespace mapexport {

class DxfCdp3DKind;

// The "3D CDP" page of the DXF export: the sizes of project names, IL/XL labels, corners and ticks, the
// tick spacing, and the layer numbers of each project's poligon, inlines and crosslines. The choices go
// into the view's project, inline and crossline lists.
class CDXF3DCDP : public CDxfLinePage {
    Q_OBJECT
public:
    enum : int {
        IDD = 421,
        IDC_PROJECTS = 1001,
        IDC_INLINES = 1428,
        IDC_XLINES = 1476,
        IDC_PROJECTNAMESIZE = 1117,
        IDC_MIDDLESIZE = 1118,
        IDC_ENDSIZE = 1120,
        IDC_CORNERSIZE = 1119,
        IDC_TICKSIZE = 1645,
        IDC_TICKSBETWEEN = 1644,
    };
    // Columns of the project list and of the two line lists.
    enum : int { P_ID = 0, P_NAME = 1, P_NUMBER = 2, P_LAYERP = 3, P_LAYERI = 4, P_LAYERX = 5 };
    enum : int { L_PROJECT = 0, L_INDEX = 1, L_NUMBER = 2, L_LAYER = 3 };

    CDXF3DCDP(DxfCdp3DKind& kind, mapview::ViewState& view, QWidget* parent = nullptr);

    void OnInitDialog();
    // Every project, drawn or not; the first becomes the selected one.
    void FillProjectList();
    // One row per line number of the selected project on its step grid.
    void FillIlXlLists();
    void OnProjectDblClk(int row);
    void OnInlineDblClk(int row);
    void OnXlineDblClk(int row);

    QString m_selectedProject;
    long long m_selectedProjectId = 0;
    CListCtrlEx* m_projectList;
    CListCtrlEx* m_inlineList;
    CListCtrlEx* m_xlineList;

private:
    void FillLineList(bool inlines);
    void OnLineDblClk(bool inlines, int row);
    // Gives layer to every entry of the inline (or crossline) list of the project numbered number.
    void SetLineLayer(bool inlines, long long projectId, int number, int layer);

    DxfCdp3DKind& m_kind;
    mapview::ViewState& m_view;
};

} // namespace mapexport
