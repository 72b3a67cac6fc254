/*
 * Runs a dialog that picks one row of a table, or none, and hands back its text and rowid in
 * m_value and m_rowid. On the first show OnInitDialog runs the query and preselects the row whose
 * text equals the m_value the caller passed in. The person can narrow down the row by typing a
 * prefix; OK, Clear and Cancel then differ in what they leave in the two members and in the result
 * code.
 */
#include "controls/SelectOne.h"

#include "app/zelmorApp.h"
#include "controls/ListCtrlEx.h"
#include "controls/ListSearch.h"
#include "controls/PickerSql.h"
#include "db/Factory.h"
#include "platform/Ui.h"

#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>

CSelectOne::CSelectOne(CzelmorApp& app, QWidget* parent) : QDialog(parent), m_app(app) {
    setObjectName(QString::number(IDD));
    setFixedSize(300, 400);

    m_search = new QLineEdit(this);
    m_search->setObjectName(QString::number(IDC_SEARCH));
    m_search->setGeometry(10, 10, 280, 24);

    m_list = new CListCtrlEx(this, CListCtrlEx::Mode::OwnItems);
    m_list->setObjectName(QString::number(IDC_LIST));
    m_list->setGeometry(10, 42, 280, 308);
    m_list->SetSingleSelection(true);
    m_list->SetHeaderDragDrop(true);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QString::number(platform::IDOK));
    ok->setGeometry(10, 362, 85, 26);
    ok->setDefault(true);
    auto* clear = new QPushButton(QStringLiteral("Clear"), this);
    clear->setObjectName(QString::number(IDC_CLEAR));
    clear->setGeometry(107, 362, 85, 26);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QString::number(platform::IDCANCEL));
    cancel->setGeometry(205, 362, 85, 26);

    connect(ok, &QPushButton::clicked, this, &CSelectOne::OnOK);
    connect(clear, &QPushButton::clicked, this, &CSelectOne::OnClear);
    connect(cancel, &QPushButton::clicked, this, &CSelectOne::reject);
    connect(m_search, &QLineEdit::textEdited, this, &CSelectOne::OnSearchChanged);
}

CSelectOne::~CSelectOne() = default;

QString CSelectOne::BuildQuery() const {
    if (m_condition.isEmpty()) return QStringLiteral("SELECT rowid,%1 FROM %2").arg(m_column, m_table);
    // The condition becomes part of the SQL as it stands; values for its placeholders travel
    // separately in m_conditionValues and are bound by the query.
    return QStringLiteral("SELECT rowid,%1 FROM %2 WHERE %3").arg(m_column, m_table, m_condition);
}

void CSelectOne::fill() {
    const QString sql = BuildQuery();
    m_recordSet = db::CreateRecordSet();
    const QString error =
        controls::QueryPicker(*m_app.m_mainDb, *m_recordSet, sql, m_table, {m_column}, m_conditionValues);
    if (!error.isEmpty()) {
        platform::ui().messageBox(
            QStringLiteral("%1\n%2").arg(controls::ReadableSql(sql, m_conditionValues), error));
        // Returns before the list is emptied, so after a failed query it keeps the rows it had.
        return;
    }
    m_list->DeleteAllItems();
    for (int r = 0; r < m_recordSet->GetRowCount(); ++r) {
        // The query gives rowid then text, the list holds text then rowid: cell 1 goes to column 0
        // and cell 0 to hidden column 1, where OnOK reads it back.
        const int row = m_list->InsertItem(r, m_recordSet->cell(r, 1).toString());
        m_list->SetItemText(row, 1, m_recordSet->cell(r, 0).toString());
    }
}

void CSelectOne::OnInitDialog() {
    m_initialised = true;
    setWindowTitle(m_caption);
    // The columns are added once, so a repeated call refills the rows without adding the columns
    // again.
    if (m_list->GetColumnCount() == 0) {
        m_list->AddColumn(0, QString(), LVCFMT_LEFT, 240, -1, LCX_COL_TEXT);
        m_list->AddColumn(1, QString(), LVCFMT_LEFT, 40, -1, LCX_COL_HIDDEN);
    }
    fill();
    m_markedColumn = 0;
    m_list->SetSortColumns({1});

    int found = -1;
    // Stops at the first exact match. An empty m_value can match a row with an empty text, which
    // is why the focus choice below tests both m_value and found.
    for (int r = 0; r < m_list->GetItemCount() && found < 0; ++r)
        if (m_list->GetCellText(r, 0) == m_value) found = r;
    if (found >= 0) {
        m_list->SetItemSelected(found, true);
        m_list->selectionModel()->setCurrentIndex(m_list->model()->index(found, 0),
                                                  QItemSelectionModel::NoUpdate);
        m_list->EnsureVisible(found);
    }
    // With a row to confirm the list takes the keys; otherwise the person starts by typing.
    if (!m_value.isEmpty() && found >= 0)
        m_list->setFocus();
    else
        m_search->setFocus();
}

void CSelectOne::OnSearchChanged(const QString& text) {
    m_searchText = text;
    controls::SearchListByPrefix(text, m_markedColumn, *m_list);
}

void CSelectOne::getColumnColors(CListCtrlEx&, int column, CellColors& colors) {
    // Other columns keep the colours they came in with. OnSearchChanged searches this same column,
    // so the marking shows where typing looks.
    if (column == m_markedColumn) {
        colors.background = controls::kMarkedColumnBackground;
        colors.text = controls::kMarkedColumnText;
    }
}

void CSelectOne::OnOK() {
    const std::vector<int> rows = m_list->GetSelectedRows();
    // Without a selection the dialog stays open and m_value and m_rowid are untouched; emptying
    // them is left to Clear.
    if (rows.empty()) {
        platform::ui().messageBox(QStringLiteral("Nincs kijelölés!"));
        return;
    }
    m_value = m_list->GetCellText(rows.front(), 0);
    m_rowid = m_list->GetCellText(rows.front(), 1);
    done(platform::IDOK);
}

// Ends with IDOK like a choice, so the caller recognises "none" by the empty m_value and m_rowid.
void CSelectOne::OnClear() {
    m_value.clear();
    m_rowid.clear();
    done(platform::IDOK);
}

// Leaves m_value and m_rowid as they were; the Escape key comes through here too.
void CSelectOne::reject() {
    done(platform::IDCANCEL);
}

void CSelectOne::showEvent(QShowEvent* event) {
    // A caller may run OnInitDialog before showing the dialog; the flag then prevents a second
    // query.
    if (!m_initialised) OnInitDialog();
    QDialog::showEvent(event);
}

#include "moc_SelectOne.cpp"
