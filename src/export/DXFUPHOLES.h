#pragma once

#include "export/DxfLinePage.h"

class CColorStatic;
class CListCtrlEx;

namespace mapview {
struct ViewState;
}

namespace mapexport {

class DxfUpholesKind;

// The "Upholes" page of the DXF export: the name height and symbol diameter, and the layer number of each
// uphole, one by one or all at once.
class CDXFUPHOLES : public CDxfLinePage {
    Q_OBJECT
public:
    enum : int {
        IDD = 441,
        IDC_UPHOLES = 1001,
        IDC_NAMESIZE = 1502,
        IDC_DIAMETER = 1503,
        IDC_SETLAYER_LABEL = 1504,
        IDC_LAYERFORALL = 1505,
    };
    enum : int { U_NAME = 0, U_ID = 1, U_INDEX = 2, U_LAYER = 3 };

    CDXFUPHOLES(DxfUpholesKind& kind, mapview::ViewState& view, QWidget* parent = nullptr);

    void OnInitDialog();
    // Every uphole, drawn or not, in list order.
    void FillList();
    // Asks for one layer for all upholes; Cancel changes nothing.
    void OnSetLayerForAll();
    void getComboItems(CListCtrlEx& list, int column, ComboItemsRequest& request) override;
    void cellEdited(CListCtrlEx& list, bool changed, int row, int column, const QString& text) override;

    QString m_layerForAll = QStringLiteral("0");
    CListCtrlEx* m_upholeList;
    CColorStatic* m_setLayerLabel;
    CColorStatic* m_layerForAllStatic;

private:
    void SetLayer(int row, const QString& layer);

    DxfUpholesKind& m_kind;
    mapview::ViewState& m_view;
};

} // namespace mapexport
