#pragma once

#include "export/DxfLinePage.h"

class CListCtrlEx;

namespace mapview {
struct ViewState;
}

namespace mapexport {

class DxfCdp2DKind;

// The "2D CDP" page of the DXF export: the sizes and steps of the processed lines, and their layer
// numbers, one line at a time or for every line of a project or client. Layer choices go into the view's
// line list, where they stay for the next export.
class CDXF2DCDP : public CDxfLinePage {
    Q_OBJECT
public:
    enum : int {
        IDD = 425,
        IDC_PROJECTS = 1399,
        IDC_CLIENTS = 1428,
        IDC_LINES = 1458,
        IDC_PROJECTNAMESIZE = 1451,
        IDC_LINENAMESIZE = 1452,
        IDC_POINTNUMBERSIZE = 1454,
        IDC_TICKSIZE = 1455,
        IDC_TICKSBETWEEN = 1463,
        IDC_ANNOTATIONSBETWEEN = 1442,
    };
    // Columns of the line list.
    enum : int { LINE_NAME = 0, LINE_PROJECT = 1, LINE_LAYER = 2, LINE_CLIENT = 3, LINE_VLINDEX = 4 };

    CDXF2DCDP(DxfCdp2DKind& kind, mapview::ViewState& view, QWidget* parent = nullptr);

    void OnInitDialog();
    // The drawn projects and lines with their clients; nothing unless a line was drawn.
    void FillLists();
    void OnProjectDoubleClick();
    void OnClientDoubleClick();
    void cellEdited(CListCtrlEx& list, bool changed, int row, int column, const QString& text) override;

    CListCtrlEx* m_projectList;
    CListCtrlEx* m_clientList;
    CListCtrlEx* m_lineList;

private:
    // Writes layer into every line row whose column holds id, and into the rows' vL entries.
    void SetLineLayers(int column, const QString& id, const QString& layer);
    // Writes layer into the vL entry at index, when there is one.
    void StoreLayer(long long index, const QString& layer);

    DxfCdp2DKind& m_kind;
    mapview::ViewState& m_view;
};

} // namespace mapexport
