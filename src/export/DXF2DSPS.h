#pragma once

#include "export/DxfLinePage.h"

class CListCtrlEx;
class QLabel;
class QLineEdit;

namespace mapview {
struct ViewState;
}

namespace mapexport {

class DxfSps2DKind;

// The "2D SPS" page of the DXF export: the sizes and steps of the acquired lines and the radius of the
// source points, and the lines' layer numbers, one line at a time or for every line of a project or
// contractor. Every opening starts the acquired lines on layer 0.
class CDXF2DSPS : public CDxfLinePage {
    Q_OBJECT
public:
    enum : int {
        IDD = 420,
        IDC_PROJECTS = 1399,
        IDC_CONTRACTORS = 1428,
        IDC_LINES = 1458,
        IDC_PROJECTNAMESIZE = 1451,
        IDC_LINENAMESIZE = 1452,
        IDC_POINTNUMBERSIZE = 1454,
        IDC_TICKSIZE = 1455,
        IDC_TICKSBETWEEN = 1463,
        IDC_ANNOTATIONSBETWEEN = 1442,
        IDC_SOURCERADIUS = 1457,
        IDC_SOURCERADIUS_LABEL = 1479,
    };
    // Columns of the line list; "client_id" holds the line's contractor.
    enum : int { LINE_PROJECT = 0, LINE_NAME = 1, LINE_LAYER = 2, LINE_CONTRACTOR = 3, LINE_VLINDEX = 4 };

    CDXF2DSPS(DxfSps2DKind& kind, mapview::ViewState& view, QWidget* parent = nullptr);

    void OnInitDialog();
    // Every project and line, drawn or not, with the lines' contractors.
    void FillLists();
    void OnProjectDoubleClick();
    void OnContractorDoubleClick();
    void cellEdited(CListCtrlEx& list, bool changed, int row, int column, const QString& text) override;

    CListCtrlEx* m_projectList;
    CListCtrlEx* m_contractorList;
    CListCtrlEx* m_lineList;
    QLabel* m_radiusLabel;
    QLineEdit* m_radiusEdit;

private:
    void SetLineLayers(int column, const QString& id, const QString& layer);
    void StoreLayer(long long index, const QString& layer);

    DxfSps2DKind& m_kind;
    mapview::ViewState& m_view;
};

} // namespace mapexport
