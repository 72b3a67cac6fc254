/*
 * Gives the DXF line pages their common widgets and the steps that change a layer. A derived page
 * builds its edits and lists here, and the lists turn to the page for the choices in their layer
 * column. A double click on a project or an owner runs the page's handler, which can ask for a
 * layer with PickRowLayer and spread it over the matching lines with SetLineLayers. Database
 * look-ups share one record set, so each query replaces the result of the one before.
 */
#include "export/DxfLinePage.h"

#include "app/zelmorApp.h"
#include "controls/ListCtrlEx.h"
#include "db/Factory.h"
#include "db/SqliteDB.h"
#include "db/SqliteDBRecordSet.h"
#include "db/Statement.h"
#include "export/DxfKinds2D.h"
#include "export/GetLayer.h"
#include "platform/Ui.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace mapexport {

CDxfLinePage::CDxfLinePage(QWidget* parent) : QWidget(parent), m_recordSet(db::CreateRecordSet()) {}

// Defined here because destroying the unique_ptr needs the complete CSqliteDBRecordSet, which the
// header only declares.
CDxfLinePage::~CDxfLinePage() = default;

// Clearing cell first means a failed query can't leave an old value behind. A result of 1 with an
// empty cell can mean that no row was found, so callers that need a row must test the cell too.
int CDxfLinePage::QueryWithErrorBox(const QString& sql, mapview::RowId key, QString& cell) {
    cell.clear();
    // The statement as the person reads it: the key written in where it is bound.
    m_sql = QString(sql).replace(QLatin1Char('?'), QStringLiteral("'%1'").arg(key));
    QString error;
    if (!hasTheApp() || !theApp().m_mainDb) {
        error = QStringLiteral("no database is open");
    } else {
        // The statement that runs is sql with the key bound as parameter 1; m_sql, where key 12
        // reads as '12', serves only for display.
        Statement statement(*theApp().m_mainDb, sql);
        statement.bind(1, std::int64_t(key));
        if (m_recordSet->Query(statement) == CSqliteDBRecordSet::SRS_OK) {
            if (m_recordSet->GetRowCount() > 0 && m_recordSet->columnCount() > 0)
                cell = m_recordSet->cell(0, 0).toString();
            return 1;
        }
        // The statement's own error text is used only when the record set has none, and must be
        // read while the statement is still in scope.
        error = m_recordSet->m_errorText.isEmpty() ? statement.errorText() : m_recordSet->m_errorText;
    }
    // Both texts go into one arg call, which substitutes in a single pass, so a %2 inside the SQL
    // is left as it is.
    platform::ui().messageBox(QStringLiteral("%1\n%2").arg(m_sql, error));
    return 0;
}

void CDxfLinePage::getComboItems(CListCtrlEx&, int column, ComboItemsRequest& request) {
    // For other columns the request stays untouched.
    if (column != kLayerColumn) return;
    for (int i = 0; i < 8; ++i)
        request.items << QString::number(i);
}

int CDxfLinePage::SelectedRow(const CListCtrlEx& list) {
    for (int row = 0; row < list.GetItemCount(); ++row)
        if (list.IsItemSelected(row)) return row;
    return -1;
}

QLineEdit* CDxfLinePage::AddSizeEdit(QGridLayout* grid, int row, int id, const QString& label,
                                     QString& member) {
    auto* edit = new QLineEdit(member, this);
    edit->setObjectName(QString::number(id));
    auto* text = new QLabel(label, this);
    grid->addWidget(text, row, 0);
    grid->addWidget(edit, row, 1);
    // The connection keeps the address of member, so that string must stay in place for as long as
    // the edit can send changes. The text is copied as typed, without a check that it is a number.
    QString* target = &member;
    connect(edit, &QLineEdit::textChanged, this, [target](const QString& t) { *target = t; });
    return edit;
}

CListCtrlEx* CDxfLinePage::MakeList(int id) {
    auto* list = new CListCtrlEx(this, CListCtrlEx::Mode::OwnItems);
    list->setObjectName(QString::number(id));
    list->setShowGrid(true);
    list->m_sortable = 1;
    // Makes this page the one that answers the list's requests, such as getComboItems.
    list->setOwner(this);
    return list;
}

QGridLayout* CDxfLinePage::Add2DLineTexts(QHBoxLayout* top, const QString& countsCaption,
                                          Dxf2DLineTexts& texts) {
    // The ids are those of both 2D pages.
    enum : int {
        IDC_PROJECTNAMESIZE = 1451,
        IDC_LINENAMESIZE = 1452,
        IDC_POINTNUMBERSIZE = 1454,
        IDC_TICKSIZE = 1455,
        IDC_TICKSBETWEEN = 1463,
        IDC_ANNOTATIONSBETWEEN = 1442,
    };
    auto* left = new QVBoxLayout;
    auto* counts = new QGroupBox(countsCaption, this);
    auto* countGrid = new QGridLayout(counts);
    AddSizeEdit(countGrid, 0, IDC_TICKSBETWEEN, QStringLiteral("between ticks:"), texts.m_ticksBetween);
    AddSizeEdit(countGrid, 1, IDC_ANNOTATIONSBETWEEN, QStringLiteral("between annotations:"),
                texts.m_annotationsBetween);
    auto* sizes = new QGroupBox(QStringLiteral("size in mm:"), this);
    auto* sizeGrid = new QGridLayout(sizes);
    AddSizeEdit(sizeGrid, 0, IDC_PROJECTNAMESIZE, QStringLiteral("project names:"), texts.m_projectNameSize);
    AddSizeEdit(sizeGrid, 1, IDC_LINENAMESIZE, QStringLiteral("line names:"), texts.m_lineNameSize);
    AddSizeEdit(sizeGrid, 2, IDC_POINTNUMBERSIZE, QStringLiteral("point number:"), texts.m_pointNumberSize);
    AddSizeEdit(sizeGrid, 3, IDC_TICKSIZE, QStringLiteral("ticks:"), texts.m_tickSize);
    left->addWidget(counts);
    left->addWidget(sizes);
    left->addStretch(1);
    // The column's layout has no parent until it is added to top, which then owns it.
    top->addLayout(left);
    // A page with further sizes can add them to this grid from row 4 on.
    return sizeGrid;
}

void CDxfLinePage::AddLayerLists(QHBoxLayout* top, CListCtrlEx*& projects, int projectsId,
                                 CListCtrlEx*& owners, int ownersId, CListCtrlEx*& lines, int linesId,
                                 std::function<void()> projectClicked, std::function<void()> ownerClicked) {
    // The lists are stored through the caller's pointers before any signal is connected, so the
    // handlers can rely on them.
    projects = MakeList(projectsId);
    owners = MakeList(ownersId);
    lines = MakeList(linesId);
    auto* lists = new QVBoxLayout;
    lists->addWidget(projects, 1);
    lists->addWidget(owners, 1);
    top->addLayout(lists, 1);
    top->addWidget(lines, 1);
    // The handlers take no arguments, so the clicked index is dropped and they have to find the
    // row through the selection.
    connect(projects, &QAbstractItemView::doubleClicked, this, std::move(projectClicked));
    connect(owners, &QAbstractItemView::doubleClicked, this, std::move(ownerClicked));
}

void CDxfLinePage::AddProjectColumns(CListCtrlEx& projects) {
    projects.AddColumn(0, QStringLiteral("project_id"), LVCFMT_RIGHT, 40, -1, LCX_COL_HIDDEN);
    projects.AddColumn(1, QStringLiteral("projects"), LVCFMT_LEFT, 140, -1, LCX_COL_TEXT);
    projects.AddColumn(2, QStringLiteral("project#"), LVCFMT_RIGHT, 60, -1, LCX_COL_NUMERIC);
    // The layer sits in column 3 here, not in kLayerColumn, so this list's layer column must be
    // passed to PickRowLayer explicitly.
    projects.AddColumn(3, QStringLiteral("layer"), LVCFMT_RIGHT, 40, -1, LCX_COL_NUMERIC);
    projects.AddColumn(4, QStringLiteral("client_id"), LVCFMT_RIGHT, 40, -1, LCX_COL_HIDDEN);
}

void CDxfLinePage::AddOwnerColumns(CListCtrlEx& owners, const QString& idHeading, const QString& heading) {
    owners.AddColumn(0, idHeading, LVCFMT_RIGHT, 40, -1, LCX_COL_HIDDEN);
    owners.AddColumn(1, heading, LVCFMT_LEFT, 140, -1, LCX_COL_TEXT);
    owners.AddColumn(2, QStringLiteral("layer"), LVCFMT_LEFT, 40, -1, LCX_COL_NUMERIC);
}

bool CDxfLinePage::PickRowLayer(CListCtrlEx& list, int layerColumn, QString& id, QString& layer) {
    const int row = SelectedRow(list);
    // On false, id and layer keep whatever the caller had in them.
    if (row < 0) return false;
    id = list.GetItemText(row, 0);
    CGetLayer picker(this);
    picker.m_name = list.GetItemText(row, 1);
    picker.m_layer = list.GetItemText(row, layerColumn);
    platform::ui().runModal(picker);
    // The picker's number counts even after Cancel: it is then the row's own.
    layer = picker.m_layer;
    list.SetItemText(row, layerColumn, layer);
    list.viewport()->update();
    return true;
}

void CDxfLinePage::SetLineLayers(CListCtrlEx& lines, int column, const QString& id, const QString& layer,
                                 const std::function<void(long long index, const QString& layer)>& store) {
    // Runs through all rows, since several lines can belong to the same project or owner. The ids
    // are compared as text.
    for (int row = 0; row < lines.GetItemCount(); ++row) {
        if (lines.GetItemText(row, column) != id) continue;
        lines.SetItemText(row, kLayerColumn, layer);
        // The index comes from the row's own cell, not from its position, because sorting moves
        // rows: row 0 may hold index 5. That cell must hold a number, as toLongLong turns other
        // text into 0, which store would take for an index.
        store(lines.GetItemText(row, kLineIndexColumn).toLongLong(), layer);
    }
    lines.viewport()->update();
}

} // namespace mapexport

#include "moc_DxfLinePage.cpp"
