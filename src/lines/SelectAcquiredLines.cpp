/*
 * Lists the acquired lines of one country and returns the rowid and name of the one chosen.
 * OnInitDialog fills the list, sorts it and then preselects the row named like m_lineName, so the
 * caller must set the country id and the names before it runs. m_markedColumn ties the parts
 * together: sorting by a header moves it, the colour callback highlights it, and the search box
 * looks in it.
 */
#include "lines/SelectAcquiredLines.h"

#include "app/zelmorApp.h"
#include "controls/ChildControl.h"
#include "controls/ColorStatic.h"
#include "controls/ListCtrlEx.h"
#include "controls/ListSearch.h"
#include "db/Factory.h"
#include "db/SqliteDBRecordSet.h"
#include "db/Statement.h"
#include "platform/Progress.h"
#include "platform/Ui.h"

#include <QLineEdit>
#include <QPushButton>

using controls::child;
using platform::ui;

CSelectAcquiredLines::CSelectAcquiredLines(CzelmorApp& app, QWidget* parent) : QDialog(parent), m_app(app) {
    setObjectName(QString::number(IDD));
    resize(400, 480);
    m_searchLabel = child(this, IDC_SEARCH_LABEL, new CColorStatic(QStringLiteral("search:")));
    m_searchLabel->setGeometry(10, 12, 50, 20);
    m_search = child(this, IDC_SEARCH, new QLineEdit);
    m_search->setGeometry(65, 10, 325, 24);
    m_list = child(this, IDC_LIST, new CListCtrlEx(nullptr, CListCtrlEx::Mode::OwnItems));
    m_list->setGeometry(10, 42, 380, 384);
    // With one row at most selected, the first selected row that OnOK reads is the whole choice.
    m_list->SetSingleSelection(true);
    auto* ok = child(this, platform::IDOK, new QPushButton(QStringLiteral("OK")));
    ok->setGeometry(200, 440, 90, 28);
    ok->setDefault(true);
    auto* cancel = child(this, platform::IDCANCEL, new QPushButton(QStringLiteral("Cancel")));
    cancel->setGeometry(300, 440, 90, 28);
    // Qt makes buttons in a dialog auto-default, so without this Enter on a focused Cancel would
    // cancel; now Enter goes to the default button, OK.
    cancel->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &CSelectAcquiredLines::OnOK);
    connect(cancel, &QPushButton::clicked, this, &CSelectAcquiredLines::reject);
    connect(m_search, &QLineEdit::textEdited, this, &CSelectAcquiredLines::OnSearchChanged);
    connect(m_searchLabel, &CColorStatic::clicked, this, [this] { m_list->setFocus(); });
}

CSelectAcquiredLines::~CSelectAcquiredLines() = default;

void CSelectAcquiredLines::OnInitDialog() {
    m_initialised = true;
    // A caption of "Lines" and a country of "Norway" give "Lines (Norway)".
    setWindowTitle(QStringLiteral("%1 (%2)").arg(m_caption, m_countryName));
    m_list->SetHeaderDragDrop(true);
    if (m_list->GetColumnCount() == 0) {
        m_list->AddColumn(0, QString(), LVCFMT_RIGHT, 40, -1, LCX_COL_TEXT);
        m_list->AddColumn(1, QStringLiteral("line"), LVCFMT_LEFT, 90, -1, LCX_COL_TEXT);
        m_list->AddColumn(2, QStringLiteral("projection"), LVCFMT_LEFT, 90, -1, LCX_COL_TEXT);
        m_list->AddColumn(3, QStringLiteral("contractor"), LVCFMT_LEFT, 90, -1, LCX_COL_TEXT);
        m_list->AddColumn(4, QStringLiteral("year"), LVCFMT_RIGHT, 40, -1, LCX_COL_NUMERIC);
    }
    FillList();
    // Search and highlight go back to the line name column, also when the dialog is set up a
    // second time after the user sorted by another one.
    m_markedColumn = 1;
    m_list->SetSortColumns({2});
    // This has to follow the sorting, which changes the row numbers. The comparison is exact and
    // case-sensitive, and the first match wins; without a match nothing is preselected and OK asks
    // for a selection.
    for (int r = 0; r < m_list->GetItemCount(); ++r) {
        if (m_list->GetCellText(r, 1) == m_lineName) {
            m_list->SetItemSelected(r, true);
            m_list->setCurrentIndex(m_list->model()->index(r, 1));
            m_list->EnsureVisible(r);
            break;
        }
    }
    m_list->setFocus();
}

void CSelectAcquiredLines::FillList() {
    std::unique_ptr<platform::Progress> progress = ui().createProgress(this);
    progress->start(QStringLiteral("Creating table of acquired lines..."), 0, 10);
    const QString sql =
        QStringLiteral("SELECT rowid,line,projection_id,contractor_id,year FROM alines WHERE country_id =?");
    Statement statement(*m_app.m_mainDb, sql);
    auto set = db::CreateRecordSet();
    // The -1 stands for a statement that could not be prepared, so both kinds of failure share the
    // branch below.
    const int rc = statement.ok() ? set->Query(statement.bindAll({m_countryId})) : -1;
    if (rc != CSqliteDBRecordSet::SRS_OK) {
        ui().messageBox(sql);
        // The message comes from whichever step failed: the record set if the query ran, the
        // statement if it was never prepared.
        ui().messageBox(statement.ok() ? set->m_errorText : statement.errorText());
        progress->finish();
        return;
    }
    // The first start used a provisional range of 10, since the number of rows is known only after
    // the query. The old rows are cleared below, after the error check, so a failed query leaves
    // the list as it was.
    progress->start(QStringLiteral("Creating table of acquired lines..."), 0, set->GetRowCount());
    m_list->DeleteAllItems();
    for (int r = 0; r < set->GetRowCount(); ++r) {
        const int row = m_list->InsertItem(r, set->cell(r, 0).toString());
        m_list->SetItemText(row, 1, set->cell(r, 1).toString());
        m_list->SetItemText(row, 2, m_app.GetProjectionName(set->cell(r, 2).toString()));
        m_list->SetItemText(row, 3, m_app.GetContractorName(set->cell(r, 3).toString()));
        m_list->SetItemText(row, 4, set->cell(r, 4).toString());
        // Cancel keeps the rows listed so far.
        if (!progress->step()) break;
    }
    progress->finish();
}

// After a sort by contractor (column 3) the typed prefix is looked up among the contractors, not
// the line names.
void CSelectAcquiredLines::OnSearchChanged(const QString& text) {
    m_searchText = text;
    controls::SearchListByPrefix(text, m_markedColumn, *m_list);
}

void CSelectAcquiredLines::OnOK() {
    const std::vector<int> rows = m_list->GetSelectedRows();
    if (rows.empty()) {
        ui().messageBox(QStringLiteral("No selection!"));
        return;
    }
    m_alineId = m_list->GetCellText(rows.front(), 0);
    m_alineName = m_list->GetCellText(rows.front(), 1);
    done(platform::IDOK);
}

void CSelectAcquiredLines::reject() {
    // Escape and closing the window also arrive here, and callers compare the result with
    // IDCANCEL.
    done(platform::IDCANCEL);
}

void CSelectAcquiredLines::showEvent(QShowEvent* event) {
    // A caller that ran OnInitDialog before showing the dialog keeps its list and preselection; a
    // second run would query again.
    if (!m_initialised) OnInitDialog();
    QDialog::showEvent(event);
}

void CSelectAcquiredLines::getColumnColors(CListCtrlEx& list, int column, CellColors& colors) {
    (void)list;
    if (column == m_markedColumn) {
        colors.background = controls::kMarkedColumnBackground;
        colors.text = controls::kMarkedColumnText;
    }
}

void CSelectAcquiredLines::sortColumnChanged(CListCtrlEx& list, int column) {
    (void)list;
    m_markedColumn = column;
}

#include "moc_SelectAcquiredLines.cpp"
