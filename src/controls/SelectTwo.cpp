/*
 * Shows two columns of a database table in a list and returns the chosen row's texts and rowid.
 * The caller sets the table, columns, caption and match members first; OnInitDialog then prepares
 * the list and fill() queries the rows and preselects the matching one. The rowid travels in a
 * hidden third column, so OnOK needs only the list to build its result.
 */
#include "controls/SelectTwo.h"

#include "app/zelmorApp.h"
#include "controls/ListCtrlEx.h"
#include "controls/PickerSql.h"
#include "db/Factory.h"
#include "platform/Ui.h"

#include <QItemSelectionModel>
#include <QPushButton>

CSelectTwo::CSelectTwo(CzelmorApp& app, QWidget* parent) : QDialog(parent), m_app(app) {
    setObjectName(QString::number(IDD));
    setFixedSize(340, 400);

    m_list = new CListCtrlEx(this, CListCtrlEx::Mode::OwnItems);
    m_list->setObjectName(QString::number(IDC_LIST));
    m_list->setGeometry(10, 10, 320, 340);
    m_list->SetSingleSelection(true);
    m_list->SetHeaderDragDrop(true);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QString::number(platform::IDOK));
    ok->setGeometry(140, 362, 90, 26);
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QString::number(platform::IDCANCEL));
    cancel->setGeometry(240, 362, 90, 26);

    connect(ok, &QPushButton::clicked, this, &CSelectTwo::OnOK);
    connect(cancel, &QPushButton::clicked, this, &CSelectTwo::reject);
}

// Defined here because the header only forward-declares the type m_recordSet owns.
CSelectTwo::~CSelectTwo() = default;

QString CSelectTwo::BuildQuery() const {
    // The names go into the SQL as they are: columns a and b of table t give "SELECT rowid,a,b
    // FROM t".
    return QStringLiteral("SELECT rowid,%1,%2 FROM %3").arg(m_column1, m_column2, m_table);
}

void CSelectTwo::fill() {
    const QString sql = BuildQuery();
    m_recordSet = db::CreateRecordSet();
    const QString error =
        controls::QueryPicker(*m_app.m_mainDb, *m_recordSet, sql, m_table, {m_column1, m_column2});
    // An empty text means success. On failure the message and the SQL appear in two boxes and the
    // list stays empty.
    if (!error.isEmpty()) {
        platform::ui().messageBox(error);
        platform::ui().messageBox(sql);
        return;
    }
    for (int r = 0; r < m_recordSet->GetRowCount(); ++r) {
        // The query returns rowid first but the list keeps it last: fields 1, 2, 0 go to columns
        // 0, 1, 2.
        const int row = m_list->InsertItem(r, m_recordSet->cell(r, 1).toString());
        m_list->SetItemText(row, 1, m_recordSet->cell(r, 2).toString());
        m_list->SetItemText(row, 2, m_recordSet->cell(r, 0).toString());
    }
    // Already 0-based here; a value other than 0 or 1 means no preselection, so the person has to
    // pick a row before OK works.
    if (m_matchColumn < 0 || m_matchColumn > 1) return;
    for (int r = 0; r < m_list->GetItemCount(); ++r) {
        if (m_list->GetCellText(r, m_matchColumn) != m_matchValue) continue;
        m_list->SetItemSelected(r, true);
        m_list->selectionModel()->setCurrentIndex(m_list->model()->index(r, m_matchColumn),
                                                  QItemSelectionModel::NoUpdate);
        m_list->EnsureVisible(r);
        break;
    }
}

void CSelectTwo::OnInitDialog() {
    m_initialised = true;
    setWindowTitle(m_caption);
    m_list->m_sortable = 1;
    if (m_list->GetColumnCount() == 0) {
        m_list->AddColumn(0, QString(), LVCFMT_LEFT, 50, -1, LCX_COL_TEXT);
        m_list->AddColumn(1, QString(), LVCFMT_LEFT, 250, -1, LCX_COL_TEXT);
        m_list->AddColumn(2, QString(), LVCFMT_LEFT, 30, -1, LCX_COL_HIDDEN);
    }
    // Turns the caller's 1 or 2 into list column 0 or 1 and must come before fill(). Each call
    // subtracts again, so set m_matchColumn anew before running OnInitDialog a second time.
    m_matchColumn -= 1;
    m_list->DeleteAllItems();
    fill();
    m_list->setFocus();
}

void CSelectTwo::OnOK() {
    const std::vector<int> rows = m_list->GetSelectedRows();
    if (rows.empty()) {
        platform::ui().messageBox(QStringLiteral("No selection!"));
        return;
    }
    // Read from the row's own cells, not from m_recordSet by index, since sorting can change the
    // row order.
    m_rowid = m_list->GetCellText(rows.front(), 2);
    m_value1 = m_list->GetCellText(rows.front(), 0);
    m_value2 = m_list->GetCellText(rows.front(), 1);
    done(platform::IDOK);
}

void CSelectTwo::reject() {
    done(platform::IDCANCEL);
}

void CSelectTwo::showEvent(QShowEvent* event) {
    if (!m_initialised) OnInitDialog();
    QDialog::showEvent(event);
}

#include "moc_SelectTwo.cpp"
