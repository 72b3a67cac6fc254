/*
 * Shows the drawn 2D projects, lines and clients in three lists and carries layer choices back
 * into the view's vL. Each line row has hidden cells for its project, its client and its position
 * in vL. A double-click on a project or client finds the line rows by the first two, and
 * StoreLayer uses the last to reach the entry to change. The columns must be added before
 * FillLists runs.
 */
#include "export/DXF2DCDP.h"

#include "app/zelmorApp.h"
#include "controls/ListCtrlEx.h"
#include "export/DxfKinds2D.h"
#include "mapview/ViewState.h"
#include "platform/Ui.h"

#include <QHBoxLayout>

#include <algorithm>

namespace mapexport {

CDXF2DCDP::CDXF2DCDP(DxfCdp2DKind& kind, mapview::ViewState& view, QWidget* parent)
    : CDxfLinePage(parent), m_kind(kind), m_view(view) {
    setObjectName(QString::number(IDD));
    auto* top = new QHBoxLayout(this);
    Add2DLineTexts(top, QStringLiteral("number of CDP"), m_kind);
    AddLayerLists(
        top, m_projectList, IDC_PROJECTS, m_clientList, IDC_CLIENTS, m_lineList, IDC_LINES,
        [this] { OnProjectDoubleClick(); }, [this] { OnClientDoubleClick(); });
}

void CDXF2DCDP::OnInitDialog() {
    AddProjectColumns(*m_projectList);
    AddOwnerColumns(*m_clientList, QStringLiteral("client_id"), QStringLiteral("clients"));
    m_lineList->AddColumn(LINE_NAME, QStringLiteral("lines"), LVCFMT_LEFT, 140, -1, LCX_COL_TEXT);
    m_lineList->AddColumn(LINE_PROJECT, QStringLiteral("project_id"), LVCFMT_RIGHT, 40, -1, LCX_COL_HIDDEN);
    m_lineList->AddColumn(LINE_LAYER, QStringLiteral("layer"), LVCFMT_LEFT, 40, -1, LCX_COL_COMBOBOX);
    m_lineList->AddColumn(LINE_CLIENT, QStringLiteral("client_id"), LVCFMT_RIGHT, 40, -1, LCX_COL_HIDDEN);
    m_lineList->AddColumn(LINE_VLINDEX, QStringLiteral("vlindex"), LVCFMT_RIGHT, 40, -1, LCX_COL_HIDDEN);
    FillLists();
}

void CDXF2DCDP::FillLists() {
    // With no line drawn the lists stay empty, projects included.
    if (!m_view.m_drawn2DLines) return;
    QString cell;
    for (const mapview::MapProject2D& p : m_view.vP2D) {
        if (!p.draw) continue;
        const int row =
            m_projectList->InsertItem(m_projectList->GetItemCount(), QString::number(p.project_id));
        m_projectList->SetItemText(row, 1, p.project);
        m_projectList->SetItemText(row, 2, QString::number(p.projectnumber));
        m_projectList->SetItemText(row, 3, QString::number(p.layer));
        // A failed query ends the whole fill: rows already added stay, and no client row is made,
        // because clients come last.
        if (!QueryWithErrorBox(QStringLiteral("SELECT client_id FROM projects WHERE rowid=?"), p.project_id,
                               cell))
            return;
        m_projectList->SetItemText(row, 4, cell);
    }
    std::vector<long long> clients;
    for (std::size_t i = 0; i < m_view.vL.size(); ++i) {
        const mapview::MapLine2D& l = m_view.vL[i];
        if (!l.draw) continue;
        // Each row goes in at the top, so entries 0, 1, 2 of vL are listed as 2, 1, 0.
        // LINE_VLINDEX therefore holds the position in vL; the row number can't stand in for it.
        const int row = m_lineList->InsertItem(0, l.linename);
        m_lineList->SetItemText(row, LINE_PROJECT, QString::number(l.project_id));
        m_lineList->SetItemText(row, LINE_LAYER, QString::number(l.layer));
        m_lineList->SetItemText(row, LINE_VLINDEX, QString::number(i));
        if (!QueryWithErrorBox(QStringLiteral("SELECT client_id FROM lines WHERE rowid=?"), l.line_id, cell))
            return;
        m_lineList->SetItemText(row, LINE_CLIENT, cell);
        // A line without a client keeps its row but adds no client; converted, the empty text
        // would count as client 0.
        if (cell.isEmpty()) continue;
        const long long id = cell.toLongLong();
        // Keeps the order of first appearance without repeats: clients 7, 3, 7 give the rows 7 and
        // 3.
        if (std::find(clients.begin(), clients.end(), id) == clients.end()) clients.push_back(id);
    }
    for (const long long id : clients) {
        const int row = m_clientList->InsertItem(m_clientList->GetItemCount(), QString::number(id));
        m_clientList->SetItemText(row, 1,
                                  hasTheApp() ? theApp().GetClientName(QString::number(id)) : QString());
        // Clients have no layer of their own in the view, so their cell starts at 0 whatever their
        // lines hold.
        m_clientList->SetItemText(row, 2, QStringLiteral("0"));
    }
}

// Takes changed cells of the line list's layer column only. The row shows the new text first, then
// its hidden index leads to the entry in vL.
void CDXF2DCDP::cellEdited(CListCtrlEx& list, bool changed, int row, int column, const QString& text) {
    if (&list != m_lineList || !changed || column != LINE_LAYER) return;
    m_lineList->SetItemText(row, LINE_LAYER, text);
    StoreLayer(m_lineList->GetItemText(row, LINE_VLINDEX).toLongLong(), text);
}

void CDXF2DCDP::StoreLayer(long long index, const QString& layer) {
    // The test for a negative index comes before the cast, which would turn -1 into a huge
    // position.
    if (index >= 0 && index < (long long)m_view.vL.size())
        m_view.vL[std::size_t(index)].layer = DxfCount(layer);
}

void CDXF2DCDP::SetLineLayers(int column, const QString& id, const QString& layer) {
    // The qualified name picks the base method, which this class's method of the same name hides.
    // The callback is what carries the layer on into vL.
    CDxfLinePage::SetLineLayers(*m_lineList, column, id, layer,
                                [this](long long index, const QString& l) { StoreLayer(index, l); });
}

void CDXF2DCDP::OnProjectDoubleClick() {
    QString id, layer;
    if (!PickRowLayer(*m_projectList, 3, id, layer)) return;
    SetLineLayers(LINE_PROJECT, id, layer);
}

void CDXF2DCDP::OnClientDoubleClick() {
    QString id, layer;
    if (!PickRowLayer(*m_clientList, 2, id, layer)) return;
    SetLineLayers(LINE_CLIENT, id, layer);
    // Column 4 is the project's client from the projects table, while the line rows were matched
    // by the client in the lines table. With layer 3 picked for client 7, project rows with 7 in
    // that column show 3 as well.
    for (int p = 0; p < m_projectList->GetItemCount(); ++p)
        if (m_projectList->GetItemText(p, 4) == id) m_projectList->SetItemText(p, 3, layer);
    m_projectList->viewport()->update();
}

} // namespace mapexport

#include "moc_DXF2DCDP.cpp"
