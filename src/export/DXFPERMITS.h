#pragma once

#include "export/DxfLinePage.h"

class CListCtrlEx;

namespace mapview {
struct ViewState;
}

namespace mapexport {

class DxfPermitsKind;

// The "Permits" page of the DXF export: the height of permit names and the layer number of each permit.
class CDXFPERMITS : public CDxfLinePage {
    Q_OBJECT
public:
    enum : int { IDD = 432, IDC_PERMITS = 1001, IDC_NAMESIZE = 1493 };
    enum : int { P_NAME = 0, P_ID = 1, P_LAYER = 2 };

    CDXFPERMITS(DxfPermitsKind& kind, mapview::ViewState& view, QWidget* parent = nullptr);

    void OnInitDialog();
    // Row i is permit i of the view's list, drawn or not.
    void FillList();
    void cellEdited(CListCtrlEx& list, bool changed, int row, int column, const QString& text) override;

    CListCtrlEx* m_permitList;

private:
    DxfPermitsKind& m_kind;
    mapview::ViewState& m_view;
};

} // namespace mapexport
