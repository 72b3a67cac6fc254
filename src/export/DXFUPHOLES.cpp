/*
 * Lists the view's upholes and lets the user change their layers, one cell at a time or all
 * together. Both ways end in SetLayer, which updates the cell and the uphole in the view. Each row
 * carries its uphole's index in a hidden column, so the two are matched by that index and not by
 * the row number. OnInitDialog must run after construction to create the columns that FillList
 * writes to.
 */
#include "export/DXFUPHOLES.h"

#include "app/zelmorApp.h"
#include "controls/ColorStatic.h"
#include "controls/ListCtrlEx.h"
#include "export/DxfKinds2D.h"
#include "export/DxfKindsWells.h"
#include "export/GetLayer.h"
#include "mapview/ViewState.h"
#include "platform/Ui.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace mapexport {

CDXFUPHOLES::CDXFUPHOLES(DxfUpholesKind& kind, mapview::ViewState& view, QWidget* parent)
    : CDxfLinePage(parent), m_kind(kind), m_view(view) {
    setObjectName(QString::number(IDD));
    auto* top = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    auto* sizes = new QGroupBox(QStringLiteral("size in mm:"), this);
    auto* grid = new QGridLayout(sizes);
    AddSizeEdit(grid, 0, IDC_NAMESIZE, QStringLiteral("uphole names:"), m_kind.m_upholeNameSizeText);
    AddSizeEdit(grid, 1, IDC_DIAMETER, QStringLiteral("symbol diameter:"), m_kind.m_symbolDiameter);
    left->addWidget(sizes);
    auto* all = new QHBoxLayout;
    m_setLayerLabel = new CColorStatic(QStringLiteral("set layer for all upholes:"), this);
    m_setLayerLabel->setObjectName(QString::number(IDC_SETLAYER_LABEL));
    m_layerForAllStatic = new CColorStatic(m_layerForAll, this);
    m_layerForAllStatic->setObjectName(QString::number(IDC_LAYERFORALL));
    all->addWidget(m_setLayerLabel);
    all->addWidget(m_layerForAllStatic);
    left->addLayout(all);
    left->addStretch(1);
    top->addLayout(left);
    m_upholeList = MakeList(IDC_UPHOLES);
    m_upholeList->m_sortable = 0;
    top->addWidget(m_upholeList, 1);
    // Caption and value open the same picker, so a click on either works.
    connect(m_setLayerLabel, &CColorStatic::clicked, this, &CDXFUPHOLES::OnSetLayerForAll);
    connect(m_layerForAllStatic, &CColorStatic::clicked, this, &CDXFUPHOLES::OnSetLayerForAll);
}

void CDXFUPHOLES::OnInitDialog() {
    m_upholeList->AddColumn(U_NAME, QStringLiteral("uphole"), LVCFMT_LEFT, 100, -1, LCX_COL_TEXT);
    m_upholeList->AddColumn(U_ID, QStringLiteral("uphole_id"), LVCFMT_RIGHT, 40, -1, LCX_COL_HIDDEN);
    m_upholeList->AddColumn(U_INDEX, QStringLiteral("uindex"), LVCFMT_RIGHT, 40, -1, LCX_COL_HIDDEN);
    m_upholeList->AddColumn(U_LAYER, QStringLiteral("layer"), LVCFMT_RIGHT, 40, -1, LCX_COL_COMBOBOX);
    // The page can also open without an application object; it then uses a fixed click colour.
    const platform::ColorRef click = hasTheApp() ? theApp().m_colorclick : platform::ColorRef(0xff0000);
    m_setLayerLabel->SetClickable(click);
    m_layerForAllStatic->SetClickable(click);
    m_setLayerLabel->update();
    FillList();
}

// The stored index is the position in m_upholes, so the third uphole carries "2". After the vector
// changes in size or order the list must be filled again.
void CDXFUPHOLES::FillList() {
    m_upholeList->DeleteAllItems();
    for (std::size_t i = 0; i < m_view.m_upholes.size(); ++i) {
        const mapview::MapUphole& u = m_view.m_upholes[i];
        const int row = m_upholeList->InsertItem(m_upholeList->GetItemCount(), u.uphole);
        m_upholeList->SetItemText(row, U_ID, QString::number(u.uphole_id));
        m_upholeList->SetItemText(row, U_INDEX, QString::number(i));
        m_upholeList->SetItemText(row, U_LAYER, QString::number(u.layer));
    }
}

// Offers the layers 0 to 7 in the layer column; other columns get no items.
void CDXFUPHOLES::getComboItems(CListCtrlEx&, int column, ComboItemsRequest& request) {
    if (column != U_LAYER) return;
    for (int i = 0; i < 8; ++i)
        request.items << QString::number(i);
}

void CDXFUPHOLES::SetLayer(int row, const QString& layer) {
    m_upholeList->SetItemText(row, U_LAYER, layer);
    // toLongLong gives 0 for text that is not a number, and 0 is a valid index, so the hidden cell
    // must be filled for each row.
    const long long index = m_upholeList->GetItemText(row, U_INDEX).toLongLong();
    // The size is cast to a signed type so that both comparisons work on signed values.
    if (index >= 0 && index < (long long)m_view.m_upholes.size())
        m_view.m_upholes[std::size_t(index)].layer = DxfCount(layer);
}

void CDXFUPHOLES::cellEdited(CListCtrlEx& list, bool changed, int row, int column, const QString& text) {
    if (&list != m_upholeList || !changed || column != U_LAYER) return;
    SetLayer(row, text);
}

// Overwrites layers that were set row by row before. Cancel leaves the rows and the remembered
// layer alone, and the next picker starts from the last layer chosen.
void CDXFUPHOLES::OnSetLayerForAll() {
    CGetLayer picker(this);
    picker.m_layer = m_layerForAll;
    if (platform::ui().runModal(picker) == platform::IDCANCEL) return;
    m_layerForAll = picker.m_layer;
    m_layerForAllStatic->setText(m_layerForAll);
    for (int row = 0; row < m_upholeList->GetItemCount(); ++row)
        SetLayer(row, m_layerForAll);
    m_upholeList->viewport()->update();
}

} // namespace mapexport

#include "moc_DXFUPHOLES.cpp"
