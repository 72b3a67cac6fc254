/*
 * Edits the layers of 3D projects and of their inlines and crosslines. The project list shows all
 * projects of the view, while the two line lists show one project at a time, the one in
 * m_selectedProjectId. A double-click on a project switches both line lists to it and then offers
 * its three layers; a double-click on a line offers that line's layer alone. Accepted layers go to
 * the cells and to the view, where SetLineLayer finds lines by project id and number. Inlines and
 * crosslines share the same methods, told apart by a flag.
 */
#include "export/DXF3DCDP.h"

#include "controls/ListCtrlEx.h"
#include "export/DxfKinds2D.h"
#include "export/DxfKinds3D.h"
#include "export/GetLayer.h"
#include "export/Layers3DCDP.h"
#include "mapview/ViewState.h"
#include "platform/Ui.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace mapexport {

CDXF3DCDP::CDXF3DCDP(DxfCdp3DKind& kind, mapview::ViewState& view, QWidget* parent)
    : CDxfLinePage(parent), m_kind(kind), m_view(view) {
    setObjectName(QString::number(IDD));
    auto* top = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    auto* sizes = new QGroupBox(QStringLiteral("size in mm"), this);
    auto* sizeGrid = new QGridLayout(sizes);
    AddSizeEdit(sizeGrid, 0, IDC_PROJECTNAMESIZE, QStringLiteral("project name:"), m_kind.m_projectNameSize);
    AddSizeEdit(sizeGrid, 1, IDC_MIDDLESIZE, QStringLiteral("IL/XL middle:"), m_kind.m_ilxlMiddleSizeText);
    AddSizeEdit(sizeGrid, 2, IDC_ENDSIZE, QStringLiteral("IL/XL end:"), m_kind.m_ilxlEndSizeText);
    AddSizeEdit(sizeGrid, 3, IDC_CORNERSIZE, QStringLiteral("corners:"), m_kind.m_cornerSize);
    AddSizeEdit(sizeGrid, 4, IDC_TICKSIZE, QStringLiteral("ticks:"), m_kind.m_tickSize);
    auto* counts = new QGroupBox(QStringLiteral("number of IL/XL between"), this);
    auto* countGrid = new QGridLayout(counts);
    AddSizeEdit(countGrid, 0, IDC_TICKSBETWEEN, QStringLiteral("ticks:"), m_kind.m_ticksBetween);
    left->addWidget(sizes);
    left->addWidget(counts);
    left->addStretch(1);
    top->addLayout(left);
    m_projectList = MakeList(IDC_PROJECTS);
    m_inlineList = MakeList(IDC_INLINES);
    m_xlineList = MakeList(IDC_XLINES);
    // With sorting off, the lines stay in the order in which the view holds them.
    m_inlineList->m_sortable = 0;
    m_xlineList->m_sortable = 0;
    top->addWidget(m_projectList, 2);
    top->addWidget(m_inlineList, 1);
    top->addWidget(m_xlineList, 1);
    // The handlers take a row number instead of the signal's index and check its range themselves,
    // so a call without a valid row does nothing.
    connect(m_projectList, &QAbstractItemView::doubleClicked, this,
            [this] { OnProjectDblClk(SelectedRow(*m_projectList)); });
    connect(m_inlineList, &QAbstractItemView::doubleClicked, this,
            [this] { OnInlineDblClk(SelectedRow(*m_inlineList)); });
    connect(m_xlineList, &QAbstractItemView::doubleClicked, this,
            [this] { OnXlineDblClk(SelectedRow(*m_xlineList)); });
}

void CDXF3DCDP::OnInitDialog() {
    m_projectList->AddColumn(P_ID, QStringLiteral("project_id"), LVCFMT_LEFT, 40, -1, LCX_COL_HIDDEN);
    m_projectList->AddColumn(P_NAME, QStringLiteral("poligon"), LVCFMT_LEFT, 100, -1, LCX_COL_TEXT);
    m_projectList->AddColumn(P_NUMBER, QStringLiteral("project#"), LVCFMT_LEFT, 70, -1, LCX_COL_TEXT);
    m_projectList->AddColumn(P_LAYERP, QStringLiteral("layerp"), LVCFMT_LEFT, 50, -1, LCX_COL_NUMERIC);
    m_projectList->AddColumn(P_LAYERI, QStringLiteral("layeri"), LVCFMT_LEFT, 50, -1, LCX_COL_NUMERIC);
    m_projectList->AddColumn(P_LAYERX, QStringLiteral("layerx"), LVCFMT_LEFT, 50, -1, LCX_COL_NUMERIC);
    // Both lists get the same columns, which lets FillLineList and OnLineDblClk work on either.
    for (auto [list, heading] : {std::pair{m_inlineList, "IL"}, std::pair{m_xlineList, "XL"}}) {
        list->AddColumn(L_PROJECT, QStringLiteral("project_id"), LVCFMT_LEFT, 70, -1, LCX_COL_HIDDEN);
        list->AddColumn(L_INDEX, QStringLiteral("index"), LVCFMT_LEFT, 70, -1, LCX_COL_HIDDEN);
        list->AddColumn(L_NUMBER, QString::fromLatin1(heading), LVCFMT_LEFT, 40, -1, LCX_COL_NUMERIC);
        list->AddColumn(L_LAYER, QStringLiteral("layer"), LVCFMT_RIGHT, 40, -1, LCX_COL_NUMERIC);
    }
    FillProjectList();
    // Row 0 is also the project FillProjectList took as the selected one, so the highlight agrees
    // with the line lists.
    if (m_projectList->GetItemCount() > 0) {
        m_projectList->SetItemSelected(0, true);
        m_projectList->setFocus();
    }
}

void CDXF3DCDP::FillProjectList() {
    m_projectList->DeleteAllItems();
    for (const mapview::MapProject3D& p : m_view.m_projects3D) {
        const int row =
            m_projectList->InsertItem(m_projectList->GetItemCount(), QString::number(p.project_id));
        m_projectList->SetItemText(row, P_NAME, p.project);
        m_projectList->SetItemText(row, P_NUMBER, p.projectnumber);
        m_projectList->SetItemText(row, P_LAYERP, QString::number(p.layer));
        // The inline and crossline layers start at 0 whatever layers the lines have; these cells
        // hold the last choice made for the project as a whole.
        m_projectList->SetItemText(row, P_LAYERI, QStringLiteral("0"));
        m_projectList->SetItemText(row, P_LAYERX, QStringLiteral("0"));
    }
    m_selectedProject.clear();
    // Without any project the id is 0 and the name empty. Otherwise the first project is selected
    // before the line lists are filled, because they filter by this id.
    m_selectedProjectId = 0;
    if (m_projectList->GetItemCount() > 0) {
        m_selectedProject = m_projectList->GetItemText(0, P_NAME);
        m_selectedProjectId = m_projectList->GetItemText(0, P_ID).toLongLong();
    }
    FillIlXlLists();
}

void CDXF3DCDP::FillIlXlLists() {
    FillLineList(true);
    FillLineList(false);
}

void CDXF3DCDP::FillLineList(bool inlines) {
    CListCtrlEx* list = inlines ? m_inlineList : m_xlineList;
    const auto& lines = inlines ? m_view.m_inlines : m_view.m_xlines;
    list->DeleteAllItems();
    long long previous = -1;
    for (std::size_t j = 0; j < lines.size(); ++j) {
        const mapview::MapIlXlLine& l = lines[j];
        // A line whose project index points outside m_projects3D is passed over before the index
        // is used.
        if (l.project_index < 0 || std::size_t(l.project_index) >= m_view.m_projects3D.size()) continue;
        const mapview::MapProject3D& p = m_view.m_projects3D[std::size_t(l.project_index)];
        // A step of 0 would make the remainder below a division by zero, so such a project lists
        // no lines.
        if (p.ilxl_step == 0) continue;
        const long long shift = inlines ? p.extra_il : p.extra_xl;
        if ((l.lineNumber - shift) % p.ilxl_step != 0) continue;
        // Compares with the last row added only, which is enough to drop repeats that follow each
        // other: 100, 100, 110 gives the rows 100 and 110.
        if (l.lineNumber == previous) continue;
        if (p.project_id != m_selectedProjectId) continue;
        const int row = list->InsertItem(list->GetItemCount(), QString::number(p.project_id));
        list->SetItemText(row, L_INDEX, QString::number(j));
        list->SetItemText(row, L_NUMBER, QString::number(l.lineNumber));
        list->SetItemText(row, L_LAYER, QString::number(l.layer));
        previous = l.lineNumber;
    }
}

// Sets the layer of every entry with this number in the project, so entries that FillLineList
// merged into one row change together. The project id is compared too, since two projects may use
// the same line numbers.
void CDXF3DCDP::SetLineLayer(bool inlines, long long projectId, int number, int layer) {
    auto& lines = inlines ? m_view.m_inlines : m_view.m_xlines;
    for (mapview::MapIlXlLine& l : lines) {
        if (l.lineNumber != number || l.project_index < 0 ||
            std::size_t(l.project_index) >= m_view.m_projects3D.size())
            continue;
        if (m_view.m_projects3D[std::size_t(l.project_index)].project_id == projectId) l.layer = layer;
    }
}

void CDXF3DCDP::OnProjectDblClk(int row) {
    if (row < 0 || row >= m_projectList->GetItemCount()) return;
    m_selectedProject = m_projectList->GetItemText(row, P_NAME);
    m_selectedProjectId = m_projectList->GetItemText(row, P_ID).toLongLong();
    // The lists must show this project before the dialog opens, because the loop at the end walks
    // their rows. They stay switched after Cancel as well.
    FillIlXlLists();
    CLayers3DCDP dialog(this);
    dialog.m_project = m_selectedProject;
    // The old texts are kept so that only a layer that was really changed is passed on.
    const QString oldPoligon = m_projectList->GetItemText(row, P_LAYERP);
    const QString oldInline = m_projectList->GetItemText(row, P_LAYERI);
    const QString oldXline = m_projectList->GetItemText(row, P_LAYERX);
    // The dialog gets its values before its OnInitDialog runs.
    dialog.m_poligonLayer = oldPoligon;
    dialog.m_inlineLayer = oldInline;
    dialog.m_xlineLayer = oldXline;
    dialog.OnInitDialog();
    if (platform::ui().runModal(dialog) != platform::IDOK) return;
    m_projectList->SetItemText(row, P_LAYERP, dialog.m_poligonLayer);
    m_projectList->SetItemText(row, P_LAYERI, dialog.m_inlineLayer);
    m_projectList->SetItemText(row, P_LAYERX, dialog.m_xlineLayer);
    m_projectList->viewport()->update();
    // Writes to each project entry with this id, and only after a change.
    if (dialog.m_poligonLayer != oldPoligon)
        for (mapview::MapProject3D& p : m_view.m_projects3D)
            if (p.project_id == m_selectedProjectId) p.layer = DxfCount(dialog.m_poligonLayer);
    for (const bool inlines : {true, false}) {
        const QString& chosen = inlines ? dialog.m_inlineLayer : dialog.m_xlineLayer;
        CListCtrlEx* list = inlines ? m_inlineList : m_xlineList;
        // An unchanged layer is skipped so that layers given to single lines survive. If layeri
        // stays 0 while one inline was set to 5, changing only the polygon layer leaves that 5 in
        // place.
        if (chosen == (inlines ? oldInline : oldXline) || list->GetItemCount() == 0) continue;
        // Only the listed lines are changed; those off the project's step have no row and keep
        // their layer.
        for (int r = 0; r < list->GetItemCount(); ++r) {
            list->SetItemText(r, L_LAYER, chosen);
            SetLineLayer(inlines, m_selectedProjectId, int(list->GetItemText(r, L_NUMBER).toLongLong()),
                         DxfCount(chosen));
        }
        list->viewport()->update();
    }
}

void CDXF3DCDP::OnLineDblClk(bool inlines, int row) {
    CListCtrlEx* list = inlines ? m_inlineList : m_xlineList;
    if (row < 0 || row >= list->GetItemCount()) return;
    // The project id comes from the row itself, so the change goes to the project the line was
    // listed for.
    const long long projectId = list->GetItemText(row, L_PROJECT).toLongLong();
    const QString number = list->GetItemText(row, L_NUMBER);
    CGetLayer picker(this);
    picker.m_name = number;
    picker.m_layer = list->GetItemText(row, L_LAYER);
    platform::ui().runModal(picker);
    // The picker's number counts even after Cancel: it is then the row's own.
    list->SetItemText(row, L_LAYER, picker.m_layer);
    list->viewport()->update();
    // The view is updated by number, not by the row's stored index, so repeats of this line get
    // the layer too.
    SetLineLayer(inlines, projectId, int(number.toLongLong()), DxfCount(picker.m_layer));
}

void CDXF3DCDP::OnInlineDblClk(int row) {
    OnLineDblClk(true, row);
}

void CDXF3DCDP::OnXlineDblClk(int row) {
    OnLineDblClk(false, row);
}

} // namespace mapexport

#include "moc_DXF3DCDP.cpp"
