#include "export/DXF2DCDP.h"

#include "app/zelmorApp.h"
#include "controls/ListCtrlEx.h"
#include "export/DxfKinds2D.h"
#include "export/GetLayer.h"
#include "mapview/ViewState.h"
#include "platform/Ui.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace mapexport {

CDXF2DCDP::CDXF2DCDP(DxfCdp2DKind& kind, mapview::ViewState& view, QWidget* parent)
    : CDxfLinePage(parent), m_kind(kind), m_view(view) {
    setObjectName(QString::number(IDD));
    auto* top = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    auto* counts = new QGroupBox(QStringLiteral("number of CDP"), this);
    auto* countGrid = new QGridLayout(counts);
    AddSizeEdit(countGrid, 0, IDC_TICKSBETWEEN, QStringLiteral("between ticks:"), m_kind.m_ticksBetween);
    AddSizeEdit(countGrid, 1, IDC_ANNOTATIONSBETWEEN, QStringLiteral("between annotations:"),
                m_kind.m_annotationsBetween);
    auto* sizes = new QGroupBox(QStringLiteral("size in mm:"), this);
    auto* sizeGrid = new QGridLayout(sizes);
    AddSizeEdit(sizeGrid, 0, IDC_PROJECTNAMESIZE, QStringLiteral("project names:"), m_kind.m_projectNameSize);
    AddSizeEdit(sizeGrid, 1, IDC_LINENAMESIZE, QStringLiteral("line names:"), m_kind.m_lineNameSize);
    AddSizeEdit(sizeGrid, 2, IDC_POINTNUMBERSIZE, QStringLiteral("point number:"), m_kind.m_pointNumberSize);
    AddSizeEdit(sizeGrid, 3, IDC_TICKSIZE, QStringLiteral("ticks:"), m_kind.m_tickSize);
    left->addWidget(counts);
    left->addWidget(sizes);
    left->addStretch(1);
    top->addLayout(left);
    m_projectList = MakeList(IDC_PROJECTS);
    m_clientList = MakeList(IDC_CLIENTS);
    m_lineList = MakeList(IDC_LINES);
    auto* lists = new QVBoxLayout;
    lists->addWidget(m_projectList, 1);
    lists->addWidget(m_clientList, 1);
    top->addLayout(lists, 1);
    top->addWidget(m_lineList, 1);
    connect(m_projectList, &QAbstractItemView::doubleClicked, this, [this] { OnProjectDoubleClick(); });
    connect(m_clientList, &QAbstractItemView::doubleClicked, this, [this] { OnClientDoubleClick(); });
}

void CDXF2DCDP::OnInitDialog() {
    m_projectList->AddColumn(0, QStringLiteral("project_id"), LVCFMT_RIGHT, 40, -1, LCX_COL_HIDDEN);
    m_projectList->AddColumn(1, QStringLiteral("projects"), LVCFMT_LEFT, 140, -1, LCX_COL_TEXT);
    m_projectList->AddColumn(2, QStringLiteral("project#"), LVCFMT_RIGHT, 60, -1, LCX_COL_NUMERIC);
    m_projectList->AddColumn(3, QStringLiteral("layer"), LVCFMT_RIGHT, 40, -1, LCX_COL_NUMERIC);
    m_projectList->AddColumn(4, QStringLiteral("client_id"), LVCFMT_RIGHT, 40, -1, LCX_COL_HIDDEN);
    m_clientList->AddColumn(0, QStringLiteral("client_id"), LVCFMT_RIGHT, 40, -1, LCX_COL_HIDDEN);
    m_clientList->AddColumn(1, QStringLiteral("clients"), LVCFMT_LEFT, 140, -1, LCX_COL_TEXT);
    m_clientList->AddColumn(2, QStringLiteral("layer"), LVCFMT_LEFT, 40, -1, LCX_COL_NUMERIC);
    m_lineList->AddColumn(LINE_NAME, QStringLiteral("lines"), LVCFMT_LEFT, 140, -1, LCX_COL_TEXT);
    m_lineList->AddColumn(LINE_PROJECT, QStringLiteral("project_id"), LVCFMT_RIGHT, 40, -1, LCX_COL_HIDDEN);
    m_lineList->AddColumn(LINE_LAYER, QStringLiteral("layer"), LVCFMT_LEFT, 40, -1, LCX_COL_COMBOBOX);
    m_lineList->AddColumn(LINE_CLIENT, QStringLiteral("client_id"), LVCFMT_RIGHT, 40, -1, LCX_COL_HIDDEN);
    m_lineList->AddColumn(LINE_VLINDEX, QStringLiteral("vlindex"), LVCFMT_RIGHT, 40, -1, LCX_COL_HIDDEN);
    FillLists();
}

void CDXF2DCDP::FillLists() {
    if (!m_view.m_drawn2DLines) return;
    QString cell;
    for (const mapview::MapProject2D& p : m_view.vP2D) {
        if (!p.draw) continue;
        const int row =
            m_projectList->InsertItem(m_projectList->GetItemCount(), QString::number(p.project_id));
        m_projectList->SetItemText(row, 1, p.project);
        m_projectList->SetItemText(row, 2, QString::number(p.projectnumber));
        m_projectList->SetItemText(row, 3, QString::number(p.layer));
        if (!QueryWithErrorBox(QStringLiteral("SELECT client_id FROM projects WHERE rowid=?"), p.project_id,
                               cell))
            return;
        m_projectList->SetItemText(row, 4, cell);
    }
    std::vector<long long> clients;
    for (std::size_t i = 0; i < m_view.vL.size(); ++i) {
        const mapview::MapLine2D& l = m_view.vL[i];
        if (!l.draw) continue;
        const int row = m_lineList->InsertItem(0, l.linename);
        m_lineList->SetItemText(row, LINE_PROJECT, QString::number(l.project_id));
        m_lineList->SetItemText(row, LINE_LAYER, QString::number(l.layer));
        m_lineList->SetItemText(row, LINE_VLINDEX, QString::number(i));
        if (!QueryWithErrorBox(QStringLiteral("SELECT client_id FROM lines WHERE rowid=?"), l.line_id, cell))
            return;
        m_lineList->SetItemText(row, LINE_CLIENT, cell);
        if (cell.isEmpty()) continue;
        const long long id = cell.toLongLong();
        if (std::find(clients.begin(), clients.end(), id) == clients.end()) clients.push_back(id);
    }
    for (const long long id : clients) {
        const int row = m_clientList->InsertItem(m_clientList->GetItemCount(), QString::number(id));
        m_clientList->SetItemText(row, 1,
                                  hasTheApp() ? theApp().GetClientName(QString::number(id)) : QString());
        m_clientList->SetItemText(row, 2, QStringLiteral("0"));
    }
}

void CDXF2DCDP::cellEdited(CListCtrlEx& list, bool changed, int row, int column, const QString& text) {
    if (&list != m_lineList || !changed || column != LINE_LAYER) return;
    m_lineList->SetItemText(row, LINE_LAYER, text);
    const long long index = m_lineList->GetItemText(row, LINE_VLINDEX).toLongLong();
    if (index >= 0 && index < (long long)m_view.vL.size())
        m_view.vL[std::size_t(index)].layer = DxfCount(text);
}

void CDXF2DCDP::SetLineLayers(int column, const QString& id, const QString& layer) {
    for (int row = 0; row < m_lineList->GetItemCount(); ++row) {
        if (m_lineList->GetItemText(row, column) != id) continue;
        m_lineList->SetItemText(row, LINE_LAYER, layer);
        const long long index = m_lineList->GetItemText(row, LINE_VLINDEX).toLongLong();
        if (index >= 0 && index < (long long)m_view.vL.size())
            m_view.vL[std::size_t(index)].layer = DxfCount(layer);
    }
    m_lineList->viewport()->update();
}

void CDXF2DCDP::OnProjectDoubleClick() {
    const int row = SelectedRow(*m_projectList);
    if (row < 0) return;
    const QString id = m_projectList->GetItemText(row, 0);
    CGetLayer picker(this);
    picker.m_name = m_projectList->GetItemText(row, 1);
    picker.m_layer = m_projectList->GetItemText(row, 3);
    platform::ui().runModal(picker);
    // The picker's number counts even after Cancel: it is then the row's own.
    const QString layer = picker.m_layer;
    m_projectList->SetItemText(row, 3, layer);
    m_projectList->viewport()->update();
    SetLineLayers(LINE_PROJECT, id, layer);
}

void CDXF2DCDP::OnClientDoubleClick() {
    const int row = SelectedRow(*m_clientList);
    if (row < 0) return;
    const QString id = m_clientList->GetItemText(row, 0);
    CGetLayer picker(this);
    picker.m_name = m_clientList->GetItemText(row, 1);
    picker.m_layer = m_clientList->GetItemText(row, 2);
    platform::ui().runModal(picker);
    const QString layer = picker.m_layer;
    m_clientList->SetItemText(row, 2, layer);
    m_clientList->viewport()->update();
    SetLineLayers(LINE_CLIENT, id, layer);
    for (int p = 0; p < m_projectList->GetItemCount(); ++p)
        if (m_projectList->GetItemText(p, 4) == id) m_projectList->SetItemText(p, 3, layer);
    m_projectList->viewport()->update();
}

} // namespace mapexport
