/*
 * Lists the distinct projectnumber1 values of the projects table and hands the chosen one back as
 * text in m_chosenTypeCode. The list is filled before the dialog first appears; the OK button and
 * a double click share one path that stores the choice and closes with IDOK. Callers should read
 * the choice only after that result, since cancelling does not touch it.
 */
#include "projects/SelectProjectnumber.h"

#include "app/zelmorApp.h"
#include "controls/ListCtrlEx.h"
#include "db/Factory.h"
#include "db/SqliteDBRecordSet.h"
#include "platform/Ui.h"

#include <QItemSelectionModel>
#include <QPushButton>

using platform::ui;

CSelectProjectnumber::CSelectProjectnumber(CzelmorApp& app, QWidget* parent)
    : QDialog(parent), m_app(app), m_set(db::CreateRecordSet()) {
    setObjectName(QString::number(IDD));
    setWindowTitle(QStringLiteral("Dialog"));
    setFixedSize(150, 300);

    m_list = new CListCtrlEx(this, CListCtrlEx::Mode::OwnItems);
    m_list->setObjectName(QString::number(IDC_LIST));
    m_list->setGeometry(10, 10, 130, 240);
    m_list->SetSingleSelection(true);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QString::number(platform::IDOK));
    ok->setGeometry(10, 262, 60, 26);
    // As the default button OK also answers the Enter key.
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QString::number(platform::IDCANCEL));
    cancel->setGeometry(80, 262, 60, 26);

    connect(ok, &QPushButton::clicked, this, &CSelectProjectnumber::OnOK);
    connect(cancel, &QPushButton::clicked, this, &CSelectProjectnumber::reject);
    connect(m_list, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex&) { OnOK(); });
}

CSelectProjectnumber::~CSelectProjectnumber() = default;

// Has no guard of its own: showEvent tests the flag, while a direct second call reads the numbers
// again.
void CSelectProjectnumber::OnInitDialog() {
    m_initialised = true;
    m_list->m_sortable = 1;
    m_list->m_keepSorted = 1;
    m_list->SetHeaderDragDrop(true);
    // The check keeps a repeated call from adding a second column.
    if (m_list->GetColumnCount() == 0) m_list->AddColumn(0, QString(), LVCFMT_RIGHT, 50, -1, LCX_COL_NUMERIC);

    // Kept in a member so that the failure branch can show the statement after the error text.
    // DISTINCT lists a number once however many projects share it.
    m_statement = QStringLiteral("SELECT DISTINCT projectnumber1 FROM projects");
    if (m_set->Query(m_statement, *m_app.m_mainDb) != CSqliteDBRecordSet::SRS_OK) {
        ui().messageBox(m_set->m_errorText);
        ui().messageBox(m_statement);
        return;
    }
    m_list->DeleteAllItems();
    for (int r = 0; r < m_set->GetRowCount(); ++r)
        m_list->InsertItem(r, m_set->cell(r, 0).toString());
    // The list opens on its second row.
    if (m_list->GetItemCount() > 1) {
        // With one row or none nothing is preselected, so OK reports a missing choice until a row
        // is picked.
        m_list->SetItemSelected(1, true);
        // Moves the current row along with the selection, so that the arrow keys start from there;
        // NoUpdate leaves the selection as set.
        m_list->selectionModel()->setCurrentIndex(m_list->model()->index(1, 0),
                                                  QItemSelectionModel::NoUpdate);
        m_list->EnsureVisible(1);
    }
    m_list->setFocus(Qt::OtherFocusReason);
}

void CSelectProjectnumber::OnOK() {
    const std::vector<int> rows = m_list->GetSelectedRows();
    if (rows.empty()) {
        ui().messageBox(QStringLiteral("No selected project number!"));
        return;
    }
    // The list allows a single selection, so the first selected row is the choice.
    m_chosenTypeCode = m_list->GetCellText(rows.front(), 0);
    done(platform::IDOK);
}

// Leaves m_chosenTypeCode as it was and gives IDCANCEL for each way of cancelling.
void CSelectProjectnumber::reject() {
    done(platform::IDCANCEL);
}

void CSelectProjectnumber::showEvent(QShowEvent* event) {
    if (!m_initialised) OnInitDialog();
    QDialog::showEvent(event);
}

#include "moc_SelectProjectnumber.cpp"
