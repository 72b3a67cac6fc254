/*
 * Builds and runs the wells tab of the DXF export: three size fields tied to the kind's texts, and
 * a list of the drawn wells with a symbol shape for each. A row finds its well through the index
 * kept as item data, and a shape's index doubles as the well's layer number. Choices made in a
 * cell's combo box and choices made with the two buttons both end in SetRowShape, which writes
 * straight into the view's wells. OnInitDialog has to run after the constructor, because it adds
 * the columns and rows.
 */
#include "export/DXFWELLS.h"

#include "app/WellShapeFields.h"
#include "app/Windows.h"
#include "controls/ListCtrlEx.h"
#include "export/DxfKindsWells.h"
#include "mapview/ViewState.h"
#include "platform/Ui.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace mapexport {

// The kind and the view are held by reference, so both must outlive the page.
CDXFWELLS::CDXFWELLS(DxfWellsKind& kind, mapview::ViewState& view, QWidget* parent)
    : CDxfLinePage(parent), m_kind(kind), m_view(view) {
    setObjectName(QString::number(IDD));
    auto* top = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    auto* sizes = new QGroupBox(QStringLiteral("size in mm"), this);
    auto* grid = new QGridLayout(sizes);
    AddSizeEdit(grid, 0, IDC_NAMESIZE, QStringLiteral("well name:"), m_kind.m_wellNameSizeText);
    AddSizeEdit(grid, 1, IDC_SHAPESIZE, QStringLiteral("well shape:"), m_kind.m_wellCircleRadiusText);
    AddSizeEdit(grid, 2, IDC_OFFSETRADIUS, QStringLiteral("radius of offsets:"), m_kind.m_offsetRadius);
    left->addWidget(sizes);
    m_vspButton = new QPushButton(QStringLiteral("select shape of VSP wells"), this);
    m_vspButton->setObjectName(QString::number(IDC_VSPSHAPE));
    m_nonVspButton = new QPushButton(QStringLiteral("select shape of non VSP wells"), this);
    m_nonVspButton->setObjectName(QString::number(IDC_NONVSPSHAPE));
    left->addWidget(m_vspButton);
    left->addWidget(m_nonVspButton);
    left->addStretch(1);
    top->addLayout(left);
    m_wellList = MakeList(IDC_WELLS);
    m_wellList->m_sortable = 0;
    top->addWidget(m_wellList, 1);
    connect(m_vspButton, &QPushButton::clicked, this, &CDXFWELLS::OnSelectVspWellShape);
    connect(m_nonVspButton, &QPushButton::clicked, this, &CDXFWELLS::OnSelectNonVspWellShape);
}

void CDXFWELLS::OnInitDialog() {
    // The names must be in place before FillWellList, which takes the text of each shape cell from
    // them.
    m_view.m_wellShapeNames = DxfWellsKind::ShapeNames();
    m_wellList->AddColumn(W_NAME, QStringLiteral("well"), LVCFMT_LEFT, 100, -1, LCX_COL_TEXT);
    m_wellList->AddColumn(W_ID, QStringLiteral("well_id"), LVCFMT_RIGHT, 40, -1, LCX_COL_HIDDEN);
    m_wellList->AddColumn(W_VSP, QStringLiteral("VSP"), LVCFMT_LEFT, 40, -1, LCX_COL_TEXT);
    m_wellList->AddColumn(W_SHAPE, QStringLiteral("shape"), LVCFMT_LEFT, 120, -1, LCX_COL_COMBOBOX);
    m_wellList->AddColumn(W_LAYER, QStringLiteral("layer"), LVCFMT_RIGHT, 40, -1, LCX_COL_NUMERIC);
    // Column 1 is the hidden well_id, so no visible column is coloured at first.
    m_sortColumn = 1;
    FillWellList();
    // The picker is another window's; without it the two buttons have nothing to run.
    const bool picker = app::Windows::has<app::WellShapeFields>();
    m_vspButton->setEnabled(picker);
    m_nonVspButton->setEnabled(picker);
}

// Undrawn wells are skipped, so a row number is not a well index: with wells 0 and 2 drawn, row 1
// stands for well 2.
void CDXFWELLS::FillWellList() {
    m_wellList->DeleteAllItems();
    for (std::size_t i = 0; i < m_view.m_wells.size(); ++i) {
        mapview::MapWell& w = m_view.m_wells[i];
        if (!w.draw) continue;
        const int row = m_wellList->InsertItem(m_wellList->GetItemCount(), w.well);
        // Has to come before SetRowShape, which reads this index back to find the well.
        m_wellList->SetItemData(row, std::int64_t(i));
        m_wellList->SetItemText(row, W_ID, QString::number(w.well_id));
        // The cell stays empty for a well without VSP, and SelectShape tells the two groups apart
        // by that.
        if (w.vsp_id != 0) m_wellList->SetItemText(row, W_VSP, QString::number(w.vsp_id));
        SetRowShape(row,
                    w.vsp_id != 0 ? DxfWellsKind::WELL_SHAPE_FILLED_CIRCLE : DxfWellsKind::WELL_SHAPE_CIRCLE);
    }
}

// Keeps the shape text, the layer text and the well's layer in step; index 3, for example, shows
// the fourth shape name and layer 3.
void CDXFWELLS::SetRowShape(int row, int index) {
    m_wellList->SetItemText(row, W_SHAPE, m_view.m_wellShapeNames.value(index));
    m_wellList->SetItemText(row, W_LAYER, QString::number(index));
    const std::int64_t well = m_wellList->GetItemData(row);
    if (well >= 0 && std::size_t(well) < m_view.m_wells.size())
        m_view.m_wells[std::size_t(well)].layer = index;
}

void CDXFWELLS::getComboItems(CListCtrlEx&, int column, ComboItemsRequest& request) {
    if (column == W_SHAPE) request.items << m_view.m_wellShapeNames;
}

void CDXFWELLS::cellEdited(CListCtrlEx& list, bool changed, int row, int column, const QString& text) {
    if (&list != m_wellList || !changed || column != W_SHAPE) return;
    m_wellList->SetItemText(row, W_SHAPE, text);
    // A text that is not among the shape names gives -1 and leaves the layer alone.
    const int index = int(m_view.m_wellShapeNames.indexOf(text));
    if (index >= 0) SetRowShape(row, index);
    m_wellList->viewport()->update();
}

void CDXFWELLS::getColumnColors(CListCtrlEx&, int column, CellColors& colors) {
    if (column != m_sortColumn) return;
    colors.background = platform::Rgb(250, 250, 250);
    colors.text = platform::Rgb(250, 0, 0);
}

void CDXFWELLS::sortColumnChanged(CListCtrlEx&, int column) {
    m_sortColumn = column;
}

// Cancelling the picker, or an index outside the known shapes, leaves the wells as they are.
void CDXFWELLS::SelectShape(bool vsp) {
    app::WellShapeFields fields;
    fields.title =
        vsp ? QStringLiteral("Select shape of VSP wells!") : QStringLiteral("Select shape of non-VSP wells!");
    fields.shapeNames = m_view.m_wellShapeNames;
    if (app::Windows::run(this, fields) != platform::IDOK) return;
    if (fields.shapeIndex < 0 || fields.shapeIndex >= DxfWellsKind::kShapeCount) return;
    // With vsp true the test passes for rows whose VSP cell is filled, with vsp false for rows
    // where it is empty.
    for (int row = 0; row < m_wellList->GetItemCount(); ++row)
        if (m_wellList->GetItemText(row, W_VSP).isEmpty() != vsp) SetRowShape(row, fields.shapeIndex);
    m_wellList->viewport()->update();
}

void CDXFWELLS::OnSelectVspWellShape() {
    SelectShape(true);
}

void CDXFWELLS::OnSelectNonVspWellShape() {
    SelectShape(false);
}

} // namespace mapexport

#include "moc_DXFWELLS.cpp"
