/*
 * Shows a modal list of projects read from the main database and hands the chosen one back in
 * public members. OnInitDialog sets up the columns, has fill() run the query, sorts the rows and
 * then preselects the caller's project. The marked column ties the rest together: it is the one
 * the search looks in and the one drawn in special colours, and it follows the column the list is
 * sorted by. OnOK copies the selected row into the result members before it closes the dialog.
 */
#include "controls/SelectProject.h"

#include "app/zelmorApp.h"
#include "controls/ListCtrlEx.h"
#include "controls/ListSearch.h"
#include "db/Factory.h"
#include "platform/Ui.h"

#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// LIKE compares the number as text, so 2, 20 and 215 match while 12 does not.
constexpr const char* k2DProjects =
    "SELECT rowid,project,projectnumber1,projectnumber2 FROM projects WHERE projectnumber1 LIKE('2%')";

} // namespace

CSelectProject::CSelectProject(CzelmorApp& app, QWidget* parent) : QDialog(parent), m_app(app) {
    setObjectName(QString::number(IDD));
    setWindowTitle(QStringLiteral("Select project!"));
    setFixedSize(300, 420);

    m_search = new QLineEdit(this);
    m_search->setObjectName(QString::number(IDC_SEARCH));
    m_search->setGeometry(10, 10, 280, 24);

    m_list = new CListCtrlEx(this, CListCtrlEx::Mode::OwnItems);
    m_list->setObjectName(QString::number(IDC_LIST));
    m_list->setGeometry(10, 42, 280, 328);
    m_list->SetSingleSelection(true);
    m_list->SetHeaderDragDrop(true);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QString::number(platform::IDOK));
    ok->setGeometry(100, 382, 90, 26);
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QString::number(platform::IDCANCEL));
    cancel->setGeometry(200, 382, 90, 26);

    connect(ok, &QPushButton::clicked, this, &CSelectProject::OnOK);
    connect(cancel, &QPushButton::clicked, this, &CSelectProject::reject);
    connect(m_list, &QAbstractItemView::doubleClicked, this, [this] { OnOK(); });
    // textEdited fires only for typing by the person; a setText() from code starts no search.
    connect(m_search, &QLineEdit::textEdited, this, &CSelectProject::OnSearchChanged);
}

// Defined here because the header only forward-declares the type m_recordSet owns.
CSelectProject::~CSelectProject() = default;

void CSelectProject::fill() {
    // With another mode the list stays empty, and OnOK can then only report that nothing is
    // selected.
    if (m_mode != Mode2D) return;
    const QString sql = QString::fromLatin1(k2DProjects);
    m_recordSet = db::CreateRecordSet();
    if (m_recordSet->Query(sql, *m_app.m_mainDb) != CSqliteDBRecordSet::SRS_OK) {
        // The two-argument arg() fills both places in one pass, so a percent sign inside the SQL
        // is not taken for a placeholder.
        platform::ui().messageBox(QStringLiteral("%1\n%2").arg(sql, m_recordSet->m_errorText));
        return;
    }
    // Cleared only after the query succeeded; a failed one leaves the earlier rows in place.
    m_list->DeleteAllItems();
    for (int r = 0; r < m_recordSet->GetRowCount(); ++r) {
        const int row = m_list->InsertItem(r, m_recordSet->cell(r, 0).toString());
        m_list->SetItemText(row, 1, m_recordSet->cell(r, 1).toString());
        // The last two fields swap places: list column 2 takes projectnumber2 (field 3) and list
        // column 3 takes projectnumber1 (field 2). OnOK relies on this order.
        m_list->SetItemText(row, 2, m_recordSet->cell(r, 3).toString());
        m_list->SetItemText(row, 3, m_recordSet->cell(r, 2).toString());
    }
    if (m_list->GetItemCount() > 0) m_list->SetItemSelected(0, true);
}

void CSelectProject::OnInitDialog() {
    m_initialised = true;
    m_list->m_sortable = 1;
    m_list->m_keepSorted = 1;
    if (m_list->GetColumnCount() == 0) {
        // The hidden column carries the rowid, which OnOK reads back from the selected row.
        m_list->AddColumn(0, QString(), LVCFMT_LEFT, 0, -1, LCX_COL_HIDDEN);
        m_list->AddColumn(1, QStringLiteral("project"), LVCFMT_LEFT, 150, -1, LCX_COL_TEXT);
        m_list->AddColumn(2, QStringLiteral("project#"), LVCFMT_LEFT, 70, -1, LCX_COL_NUMERIC);
        m_list->AddColumn(3, QString(), LVCFMT_LEFT, 30, -1, LCX_COL_TEXT);
    }
    fill();
    m_markedColumn = 1;
    m_list->SetSortColumns({2});

    // Runs after the sort columns are set. The first row with the same name wins; if none has it,
    // the row fill() selected stays selected.
    if (!m_project.isEmpty()) {
        for (int r = 0; r < m_list->GetItemCount(); ++r) {
            if (m_list->GetCellText(r, 1) != m_project) continue;
            controls::UnselectAllRows(*m_list);
            m_list->SetItemSelected(r, true);
            // NoUpdate moves the current cell without touching the selection made just above.
            m_list->selectionModel()->setCurrentIndex(m_list->model()->index(r, 1),
                                                      QItemSelectionModel::NoUpdate);
            m_list->EnsureVisible(r);
            break;
        }
        m_list->setFocus();
    } else {
        m_search->setFocus();
    }
}

void CSelectProject::OnSearchChanged(const QString& text) {
    m_searchText = text;
    controls::SearchListByPrefix(text, m_markedColumn, *m_list);
}

void CSelectProject::getColumnColors(CListCtrlEx&, int column, CellColors& colors) {
    if (column == m_markedColumn) {
        colors.background = controls::kMarkedColumnBackground;
        colors.text = controls::kMarkedColumnText;
    }
}

void CSelectProject::sortColumnChanged(CListCtrlEx& list, int column) {
    m_markedColumn = column;
    // The colours from getColumnColors depend on m_markedColumn, so the visible cells need
    // repainting.
    list.viewport()->update();
}

void CSelectProject::OnOK() {
    const std::vector<int> rows = m_list->GetSelectedRows();
    if (rows.empty()) {
        platform::ui().messageBox(QStringLiteral("No selection!"));
        return;
    }
    m_rowid = m_list->GetCellText(rows.front(), 0);
    m_project = m_list->GetCellText(rows.front(), 1);
    m_projectNumber = m_list->GetCellText(rows.front(), 2);
    done(platform::IDOK);
}

// Escape and the window's close button also end up here, so they give IDCANCEL like the Cancel
// button.
void CSelectProject::reject() {
    done(platform::IDCANCEL);
}

void CSelectProject::showEvent(QShowEvent* event) {
    if (!m_initialised) OnInitDialog();
    QDialog::showEvent(event);
}

#include "moc_SelectProject.cpp"
