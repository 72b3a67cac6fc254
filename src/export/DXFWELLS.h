#pragma once

#include "export/DxfLinePage.h"

class CListCtrlEx;
class QPushButton;

namespace mapview {
struct ViewState;
}

namespace mapexport {

class DxfWellsKind;

// The "Wells" page of the DXF export: the name height, symbol size and offset radius, and the symbol
// shape of each drawn well, one by one or for all wells with or without VSP. Opening the page puts every
// drawn well back on its default shape.
class CDXFWELLS : public CDxfLinePage {
    Q_OBJECT
public:
    enum : int {
        IDD = 423,
        IDC_WELLS = 1001,
        IDC_NAMESIZE = 1459,
        IDC_SHAPESIZE = 1460,
        IDC_OFFSETRADIUS = 1590,
        IDC_VSPSHAPE = 1471,
        IDC_NONVSPSHAPE = 1472,
    };
    enum : int { W_NAME = 0, W_ID = 1, W_VSP = 2, W_SHAPE = 3, W_LAYER = 4 };

    CDXFWELLS(DxfWellsKind& kind, mapview::ViewState& view, QWidget* parent = nullptr);

    void OnInitDialog();
    void FillWellList();
    void OnSelectVspWellShape();
    void OnSelectNonVspWellShape();
    void getComboItems(CListCtrlEx& list, int column, ComboItemsRequest& request) override;
    void cellEdited(CListCtrlEx& list, bool changed, int row, int column, const QString& text) override;
    void getColumnColors(CListCtrlEx& list, int column, CellColors& colors) override;
    void sortColumnChanged(CListCtrlEx& list, int column) override;

    int m_sortColumn = 1;
    CListCtrlEx* m_wellList;
    QPushButton* m_vspButton;
    QPushButton* m_nonVspButton;

private:
    void SelectShape(bool vsp);
    void SetRowShape(int row, int index);

    DxfWellsKind& m_kind;
    mapview::ViewState& m_view;
};

} // namespace mapexport
