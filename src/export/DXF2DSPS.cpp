#include "export/DXF2DSPS.h"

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
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace mapexport {

CDXF2DSPS::CDXF2DSPS(DxfSps2DKind& kind, mapview::ViewState& view, QWidget* parent)
    : CDxfLinePage(parent), m_kind(kind), m_view(view) {
    setObjectName(QString::number(IDD));
    auto* top = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    auto* counts = new QGroupBox(QStringLiteral("numbert of receivers "), this);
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
    m_radiusEdit = AddSizeEdit(sizeGrid, 4, IDC_SOURCERADIUS, QStringLiteral("radius of source points:"),
                               m_kind.m_sourcePointRadius);
    m_radiusLabel = qobject_cast<QLabel*>(sizeGrid->itemAtPosition(4, 0)->widget());
    m_radiusLabel->setObjectName(QString::number(IDC_SOURCERADIUS_LABEL));
    left->addWidget(counts);
    left->addWidget(sizes);
    left->addStretch(1);
    top->addLayout(left);
    m_projectList = MakeList(IDC_PROJECTS);
    m_contractorList = MakeList(IDC_CONTRACTORS);
    m_lineList = MakeList(IDC_LINES);
    auto* lists = new QVBoxLayout;
    lists->addWidget(m_projectList, 1);
    lists->addWidget(m_contractorList, 1);
    top->addLayout(lists, 1);
    top->addWidget(m_lineList, 1);
    connect(m_projectList, &QAbstractItemView::doubleClicked, this, [this] { OnProjectDoubleClick(); });
    connect(m_contractorList, &QAbstractItemView::doubleClicked, this, [this] { OnContractorDoubleClick(); });
}

void CDXF2DSPS::OnInitDialog() {
    for (mapview::MapSpsLine2D& line : m_view.vAL)
        line.layer = 0;
    m_projectList->AddColumn(0, QStringLiteral("project_id"), LVCFMT_RIGHT, 40, -1, LCX_COL_HIDDEN);
    m_projectList->AddColumn(1, QStringLiteral("projects"), LVCFMT_LEFT, 140, -1, LCX_COL_TEXT);
    m_projectList->AddColumn(2, QStringLiteral("project#"), LVCFMT_RIGHT, 60, -1, LCX_COL_NUMERIC);
    m_projectList->AddColumn(3, QStringLiteral("layer"), LVCFMT_RIGHT, 40, -1, LCX_COL_NUMERIC);
    m_projectList->AddColumn(4, QStringLiteral("client_id"), LVCFMT_RIGHT, 40, -1, LCX_COL_HIDDEN);
    m_contractorList->AddColumn(0, QStringLiteral("contractor_id"), LVCFMT_RIGHT, 40, -1, LCX_COL_HIDDEN);
    m_contractorList->AddColumn(1, QStringLiteral("contractors"), LVCFMT_LEFT, 140, -1, LCX_COL_TEXT);
    m_contractorList->AddColumn(2, QStringLiteral("layer"), LVCFMT_LEFT, 40, -1, LCX_COL_NUMERIC);
    m_lineList->AddColumn(LINE_PROJECT, QStringLiteral("project_id"), LVCFMT_RIGHT, 40, -1, LCX_COL_HIDDEN);
    m_lineList->AddColumn(LINE_NAME, QStringLiteral("lines"), LVCFMT_LEFT, 140, -1, LCX_COL_TEXT);
    m_lineList->AddColumn(LINE_LAYER, QStringLiteral("layer"), LVCFMT_LEFT, 40, -1, LCX_COL_COMBOBOX);
    m_lineList->AddColumn(LINE_CONTRACTOR, QStringLiteral("client_id"), LVCFMT_RIGHT, 40, -1, LCX_COL_HIDDEN);
    m_lineList->AddColumn(LINE_VLINDEX, QStringLiteral("vlindex"), LVCFMT_RIGHT, 40, -1, LCX_COL_HIDDEN);
    FillLists();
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
        if (!QueryWithErrorBox(QStringLiteral("SELECT client_id FROM projects WHERE rowid=?"), p.project_id,
                               cell))
            return;
        m_projectList->SetItemText(row, 4, cell);
    }
    std::vector<long long> contractors;
    for (std::size_t i = 0; i < m_view.vAL.size(); ++i) {
        const mapview::MapSpsLine2D& l = m_view.vAL[i];
        const int row = m_lineList->InsertItem(m_lineList->GetItemCount(), QString::number(l.project_id));
        m_lineList->SetItemText(row, LINE_NAME, l.line);
        m_lineList->SetItemText(row, LINE_LAYER, QString::number(l.layer));
        m_lineList->SetItemText(row, LINE_VLINDEX, QString::number(i));
        if (!QueryWithErrorBox(QStringLiteral("SELECT contractor_id FROM alines WHERE rowid=?"), l.line_id,
                               cell))
            return;
        m_lineList->SetItemText(row, LINE_CONTRACTOR, cell);
        if (cell.isEmpty()) continue;
        const long long id = cell.toLongLong();
        if (std::find(contractors.begin(), contractors.end(), id) == contractors.end())
            contractors.push_back(id);
    }
    for (const long long id : contractors) {
        const int row = m_contractorList->InsertItem(m_contractorList->GetItemCount(), QString::number(id));
        m_contractorList->SetItemText(
            row, 1, hasTheApp() ? theApp().GetContractorName(QString::number(id)) : QString());
        m_contractorList->SetItemText(row, 2, QStringLiteral("0"));
    }
}

void CDXF2DSPS::cellEdited(CListCtrlEx& list, bool changed, int row, int column, const QString& text) {
    if (&list != m_lineList || !changed || column != LINE_LAYER) return;
    m_lineList->SetItemText(row, LINE_LAYER, text);
    const long long index = m_lineList->GetItemText(row, LINE_VLINDEX).toLongLong();
    if (index >= 0 && index < (long long)m_view.vAL.size())
        m_view.vAL[std::size_t(index)].layer = DxfCount(text);
}

void CDXF2DSPS::SetLineLayers(int column, const QString& id, const QString& layer) {
    for (int row = 0; row < m_lineList->GetItemCount(); ++row) {
        if (m_lineList->GetItemText(row, column) != id) continue;
        m_lineList->SetItemText(row, LINE_LAYER, layer);
        const long long index = m_lineList->GetItemText(row, LINE_VLINDEX).toLongLong();
        if (index >= 0 && index < (long long)m_view.vAL.size())
            m_view.vAL[std::size_t(index)].layer = DxfCount(layer);
    }
    m_lineList->viewport()->update();
}

void CDXF2DSPS::OnProjectDoubleClick() {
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

void CDXF2DSPS::OnContractorDoubleClick() {
    const int row = SelectedRow(*m_contractorList);
    if (row < 0) return;
    const QString id = m_contractorList->GetItemText(row, 0);
    CGetLayer picker(this);
    picker.m_name = m_contractorList->GetItemText(row, 1);
    picker.m_layer = m_contractorList->GetItemText(row, 2);
    platform::ui().runModal(picker);
    const QString layer = picker.m_layer;
    m_contractorList->SetItemText(row, 2, layer);
    m_contractorList->viewport()->update();
    SetLineLayers(LINE_CONTRACTOR, id, layer);
}

} // namespace mapexport
