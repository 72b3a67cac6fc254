/*
 * Shows the acquired 2D lines with their projects and contractors and writes layer choices into
 * the view's vAL. Opening the page first puts the lines back on layer 0, then adds the columns and
 * fills the lists, in that order. Hidden cells tie a line row to its project, its contractor and
 * its position in vAL. Edits of a single cell and double-clicks on an owner both end in
 * StoreLayer, which changes the entry.
 */
#include "export/DXF2DSPS.h"

#include "app/zelmorApp.h"
#include "controls/ListCtrlEx.h"
#include "export/DxfKinds2D.h"
#include "mapview/ViewState.h"
#include "platform/Ui.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>

namespace mapexport {

CDXF2DSPS::CDXF2DSPS(DxfSps2DKind& kind, mapview::ViewState& view, QWidget* parent)
    : CDxfLinePage(parent), m_kind(kind), m_view(view) {
    setObjectName(QString::number(IDD));
    auto* top = new QHBoxLayout(this);
    QGridLayout* sizeGrid = Add2DLineTexts(top, QStringLiteral("numbert of receivers "), m_kind);
    // The radius goes into row 4 of the grid that Add2DLineTexts returns. The label is fetched
    // from that same row just below, so the two row numbers must change together.
    m_radiusEdit = AddSizeEdit(sizeGrid, 4, IDC_SOURCERADIUS, QStringLiteral("radius of source points:"),
                               m_kind.m_sourcePointRadius);
    m_radiusLabel = qobject_cast<QLabel*>(sizeGrid->itemAtPosition(4, 0)->widget());
    m_radiusLabel->setObjectName(QString::number(IDC_SOURCERADIUS_LABEL));
    AddLayerLists(
        top, m_projectList, IDC_PROJECTS, m_contractorList, IDC_CONTRACTORS, m_lineList, IDC_LINES,
        [this] { OnProjectDoubleClick(); }, [this] { OnContractorDoubleClick(); });
}

void CDXF2DSPS::OnInitDialog() {
    // Must come before FillLists, which copies these layers into the rows. Choices from an earlier
    // opening are dropped here.
    for (mapview::MapSpsLine2D& line : m_view.vAL)
        line.layer = 0;
    AddProjectColumns(*m_projectList);
    AddOwnerColumns(*m_contractorList, QStringLiteral("contractor_id"), QStringLiteral("contractors"));
    // The project id is column 0 on this page, so it is the text a new row is inserted with, and
    // the line name is set afterwards.
    m_lineList->AddColumn(LINE_PROJECT, QStringLiteral("project_id"), LVCFMT_RIGHT, 40, -1, LCX_COL_HIDDEN);
    m_lineList->AddColumn(LINE_NAME, QStringLiteral("lines"), LVCFMT_LEFT, 140, -1, LCX_COL_TEXT);
    m_lineList->AddColumn(LINE_LAYER, QStringLiteral("layer"), LVCFMT_LEFT, 40, -1, LCX_COL_COMBOBOX);
    m_lineList->AddColumn(LINE_CONTRACTOR, QStringLiteral("client_id"), LVCFMT_RIGHT, 40, -1, LCX_COL_HIDDEN);
    m_lineList->AddColumn(LINE_VLINDEX, QStringLiteral("vlindex"), LVCFMT_RIGHT, 40, -1, LCX_COL_HIDDEN);
    FillLists();
    // The radius can be edited only if the map drew 2D sources; otherwise label and field are
    // greyed together.
    const bool sources = m_view.m_drawnSources2D != 0;
    m_radiusLabel->setEnabled(sources);
    m_radiusEdit->setEnabled(sources);
}

void CDXF2DSPS::FillLists() {
    QString cell;
    for (const mapview::MapSpsProject2D& p : m_view.vP2DSPS) {
        const int row =
            m_projectList->InsertItem(m_projectList->GetItemCount(), QString::number(p.project_id));
        m_projectList->SetItemText(row, 1, p.project);
        m_projectList->SetItemText(row, 2, QString::number(p.projectnumber));
        m_projectList->SetItemText(row, 3, QString::number(p.layer));
        // An error here leaves the page with the project rows so far and neither lines nor
        // contractors.
        if (!QueryWithErrorBox(QStringLiteral("SELECT client_id FROM projects WHERE rowid=?"), p.project_id,
                               cell))
            return;
        m_projectList->SetItemText(row, 4, cell);
    }
    std::vector<long long> contractors;
    for (std::size_t i = 0; i < m_view.vAL.size(); ++i) {
        const mapview::MapSpsLine2D& l = m_view.vAL[i];
        // Rows are appended in the order of vAL. The index is still stored in the row, so that an
        // edit doesn't depend on where the row stands.
        const int row = m_lineList->InsertItem(m_lineList->GetItemCount(), QString::number(l.project_id));
        m_lineList->SetItemText(row, LINE_NAME, l.line);
        m_lineList->SetItemText(row, LINE_LAYER, QString::number(l.layer));
        m_lineList->SetItemText(row, LINE_VLINDEX, QString::number(i));
        if (!QueryWithErrorBox(QStringLiteral("SELECT contractor_id FROM alines WHERE rowid=?"), l.line_id,
                               cell))
            return;
        m_lineList->SetItemText(row, LINE_CONTRACTOR, cell);
        // A line without a contractor is listed but adds no contractor row.
        if (cell.isEmpty()) continue;
        const long long id = cell.toLongLong();
        // Each contractor is kept once, in order of first appearance: 5, 9, 5 becomes 5, 9.
        if (std::find(contractors.begin(), contractors.end(), id) == contractors.end())
            contractors.push_back(id);
    }
    for (const long long id : contractors) {
        const int row = m_contractorList->InsertItem(m_contractorList->GetItemCount(), QString::number(id));
        // Without an application object there is nobody to ask for the name, and the cell stays
        // empty.
        m_contractorList->SetItemText(
            row, 1, hasTheApp() ? theApp().GetContractorName(QString::number(id)) : QString());
        m_contractorList->SetItemText(row, 2, QStringLiteral("0"));
    }
}

// Edits in the project and contractor lists, and in other columns, are ignored here.
void CDXF2DSPS::cellEdited(CListCtrlEx& list, bool changed, int row, int column, const QString& text) {
    if (&list != m_lineList || !changed || column != LINE_LAYER) return;
    m_lineList->SetItemText(row, LINE_LAYER, text);
    StoreLayer(m_lineList->GetItemText(row, LINE_VLINDEX).toLongLong(), text);
}

void CDXF2DSPS::StoreLayer(long long index, const QString& layer) {
    // Both bounds are checked, so an index outside vAL changes nothing.
    if (index >= 0 && index < (long long)m_view.vAL.size())
        m_view.vAL[std::size_t(index)].layer = DxfCount(layer);
}

void CDXF2DSPS::SetLineLayers(int column, const QString& id, const QString& layer) {
    CDxfLinePage::SetLineLayers(*m_lineList, column, id, layer,
                                [this](long long index, const QString& l) { StoreLayer(index, l); });
}

// Picking layer 4 for project 12 sets 4 in the line rows whose project cell is 12 and in their vAL
// entries. If PickRowLayer returns false, nothing changes.
void CDXF2DSPS::OnProjectDoubleClick() {
    QString id, layer;
    if (!PickRowLayer(*m_projectList, 3, id, layer)) return;
    SetLineLayers(LINE_PROJECT, id, layer);
}

// Only line rows follow a contractor. Column 4 of the project list holds a client id, so it can't
// be matched against a contractor.
void CDXF2DSPS::OnContractorDoubleClick() {
    QString id, layer;
    if (!PickRowLayer(*m_contractorList, 2, id, layer)) return;
    SetLineLayers(LINE_CONTRACTOR, id, layer);
}

} // namespace mapexport

#include "moc_DXF2DSPS.cpp"
