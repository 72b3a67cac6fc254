/*
 * Lists the 3D projects of the view state and hands back the chosen ones as positions in
 * m_projects3D. FillList() writes each project's position into an index column and OnOK() reads it
 * back from the selected rows, so the result does not depend on the order in which the list shows
 * them. The list is filled on the first show, and both ways out end in done() with a platform
 * code.
 */
#include "mapview/SelectPoligon.h"

#include "controls/ListCtrlEx.h"
#include "platform/Ui.h"

#include <QPushButton>

CSelectPoligon::CSelectPoligon(const mapview::ViewState& state, QWidget* parent)
    : QDialog(parent), m_state(state) {
    setObjectName(QString::number(IDD));
    setWindowTitle(QStringLiteral("Select 3D poligons for IL-XL display!"));
    setFixedSize(300, 360);

    m_list = new CListCtrlEx(this, CListCtrlEx::Mode::OwnItems);
    m_list->setObjectName(QString::number(IDC_LIST));
    m_list->setGeometry(10, 10, 280, 300);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QString::number(platform::IDOK));
    ok->setGeometry(100, 322, 90, 26);
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QString::number(platform::IDCANCEL));
    cancel->setGeometry(200, 322, 90, 26);

    connect(ok, &QPushButton::clicked, this, &CSelectPoligon::OnOK);
    connect(cancel, &QPushButton::clicked, this, &CSelectPoligon::reject);
}

CSelectPoligon::~CSelectPoligon() = default;

void CSelectPoligon::OnInitDialog() {
    // Keeps showEvent() from running this again: a second run would empty the list and lose a
    // selection made before.
    m_initialised = true;
    m_list->SetHeaderDragDrop(true);
    m_list->m_sortable = 1;
    m_list->m_keepSorted = 1;
    if (m_list->GetColumnCount() == 0) {
        m_list->AddColumn(COL_PROJECT, QStringLiteral("projects"), LVCFMT_LEFT, 140, -1, LCX_COL_TEXT);
        m_list->AddColumn(COL_PROJECTNUMBER, QStringLiteral("project#"), LVCFMT_RIGHT, 70, -1,
                          LCX_COL_NUMERIC);
        m_list->AddColumn(COL_INDEX, QStringLiteral("project_index"), LVCFMT_RIGHT, 10, -1, LCX_COL_NUMERIC);
    }
    FillList();
    m_list->setFocus();
}

void CSelectPoligon::FillList() {
    m_list->DeleteAllItems();
    for (std::size_t i = 0; i < m_state.m_projects3D.size(); ++i) {
        const mapview::MapProject3D& project = m_state.m_projects3D[i];
        // The other cells go to the row InsertItem() returns, not to i, so they stay with their
        // project wherever the list places it.
        const int row = m_list->InsertItem(int(i), project.project);
        m_list->SetItemText(row, COL_PROJECTNUMBER, project.projectnumber);
        m_list->SetItemText(row, COL_INDEX, QString::number(i));
    }
}

void CSelectPoligon::OnOK() {
    // Without this a second OK on the same dialog would add to the earlier choice.
    m_selectedIndexes.clear();
    for (const int row : m_list->GetSelectedRows())
        m_selectedIndexes.push_back(m_list->GetCellText(row, COL_INDEX).toInt());
    done(platform::IDOK);
}

void CSelectPoligon::reject() {
    done(platform::IDCANCEL);
}

void CSelectPoligon::showEvent(QShowEvent* event) {
    if (!m_initialised) OnInitDialog();
    QDialog::showEvent(event);
}

#include "moc_SelectPoligon.cpp"
