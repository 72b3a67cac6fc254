/*
 * Lists the view's permits and writes an edited layer back to the permit with the same number as
 * the row. OnInitDialog must run once after construction, as it creates the columns before filling
 * the rows. If permits are added, removed or reordered, FillList has to run again, or edits reach
 * the wrong permit.
 */
#include "export/DXFPERMITS.h"

#include "controls/ListCtrlEx.h"
#include "export/DxfKinds2D.h"
#include "export/DxfKindsWells.h"
#include "mapview/ViewState.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace mapexport {

CDXFPERMITS::CDXFPERMITS(DxfPermitsKind& kind, mapview::ViewState& view, QWidget* parent)
    : CDxfLinePage(parent), m_kind(kind), m_view(view) {
    setObjectName(QString::number(IDD));
    auto* top = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    AddSizeEdit(grid, 0, IDC_NAMESIZE, QStringLiteral("size of permit name:"), m_kind.m_permitNameSizeText);
    top->addLayout(grid);
    m_permitList = MakeList(IDC_PERMITS);
    // Sorting stays off because cellEdited uses the row number as the index into m_permits.
    m_permitList->m_sortable = 0;
    top->addWidget(m_permitList, 1);
}

void CDXFPERMITS::OnInitDialog() {
    m_permitList->AddColumn(P_NAME, QStringLiteral("permit"), LVCFMT_RIGHT, 150, -1, LCX_COL_TEXT);
    m_permitList->AddColumn(P_ID, QStringLiteral("permit_id"), LVCFMT_LEFT, 40, -1, LCX_COL_HIDDEN);
    m_permitList->AddColumn(P_LAYER, QStringLiteral("layer"), LVCFMT_RIGHT, 40, -1, LCX_COL_COMBOBOX);
    FillList();
}

void CDXFPERMITS::FillList() {
    m_permitList->DeleteAllItems();
    for (const mapview::MapPermit& p : m_view.m_permits) {
        const int row = m_permitList->InsertItem(m_permitList->GetItemCount(), p.permit);
        m_permitList->SetItemText(row, P_ID, QString::number(p.permit_id));
        m_permitList->SetItemText(row, P_LAYER, QString::number(p.layer));
    }
}

// Only a real change in the layer column of this list goes further.
void CDXFPERMITS::cellEdited(CListCtrlEx& list, bool changed, int row, int column, const QString& text) {
    if (&list != m_permitList || !changed || column != P_LAYER) return;
    m_permitList->SetItemText(row, P_LAYER, text);
    // A row beyond the permits changes the cell alone.
    if (row >= 0 && std::size_t(row) < m_view.m_permits.size())
        m_view.m_permits[std::size_t(row)].layer = DxfCount(text);
}

} // namespace mapexport

#include "moc_DXFPERMITS.cpp"
