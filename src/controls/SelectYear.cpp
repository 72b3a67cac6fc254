/*
 * Offers a list of years and returns the chosen one as text in m_year. Depending on m_mode,
 * OnInitDialog fills the list from a query made by BuildQuery or by counting up from 1970, then
 * selects the first row. OK and a double click share takeSelection, which differs for them only in
 * the message shown when nothing is selected.
 */
#include "controls/SelectYear.h"

#include "app/zelmorApp.h"
#include "controls/ListCtrlEx.h"
#include "controls/PickerSql.h"
#include "db/Factory.h"
#include "platform/Ui.h"

#include <QItemSelectionModel>
#include <QPushButton>

CSelectYear::CSelectYear(CzelmorApp& app, QWidget* parent) : QDialog(parent), m_app(app) {
    setObjectName(QString::number(IDD));
    setWindowTitle(QStringLiteral("Select year"));
    setFixedSize(160, 300);

    m_list = new CListCtrlEx(this, CListCtrlEx::Mode::OwnItems);
    m_list->setObjectName(QString::number(IDC_LIST));
    m_list->setGeometry(10, 10, 140, 245);
    m_list->SetSingleSelection(true);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QString::number(platform::IDOK));
    ok->setGeometry(10, 265, 65, 25);
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QString::number(platform::IDCANCEL));
    cancel->setGeometry(85, 265, 65, 25);

    connect(ok, &QPushButton::clicked, this, &CSelectYear::OnOK);
    connect(cancel, &QPushButton::clicked, this, &CSelectYear::reject);
    connect(m_list, &QAbstractItemView::doubleClicked, this, [this] { OnDoubleClick(); });
}

// Defined here because the header only forward-declares the type m_recordSet owns.
CSelectYear::~CSelectYear() = default;

QString CSelectYear::BuildQuery() const {
    // Column c of table t gives "SELECT DISTINCT strftime('%Y',c,'unixepoch','localtime') FROM t".
    // The year is that of local time: 1704067199 is the last second of 2023 in UTC but counts as
    // 2024 one hour further east.
    if (m_mode == ModeUnixTime)
        return QStringLiteral("SELECT DISTINCT strftime('%Y',") +
               QStringLiteral("%1,'unixepoch','localtime') FROM %2").arg(m_column, m_table);
    if (m_mode == ModeDistinct) return QStringLiteral("SELECT DISTINCT %1 FROM %2").arg(m_column, m_table);
    return QString();
}

void CSelectYear::OnInitDialog() {
    m_initialised = true;
    m_list->SetHeaderDragDrop(true);
    if (m_list->GetColumnCount() == 0) m_list->AddColumn(0, QString(), LVCFMT_LEFT, 40, -1, LCX_COL_TEXT);
    m_list->DeleteAllItems();
    // Emptied so that m_year holds a value only after a row was taken.
    m_year.clear();

    if (m_mode == ModeUnixTime || m_mode == ModeDistinct) {
        const QString sql = BuildQuery();
        // Table and column names cannot be bound as SQL parameters and are pasted into the text,
        // so they are checked before the query runs.
        if (!controls::IsPlainName(m_table) || !controls::IsPlainName(m_column)) {
            platform::ui().messageBox(
                QStringLiteral("%1\n%2").arg(sql, QStringLiteral("invalid table or column name")));
        } else {
            m_recordSet = db::CreateRecordSet();
            // The null test comes first because the call dereferences m_mainDb; without a database
            // the same message box appears and no query runs.
            if (!m_app.m_mainDb || m_recordSet->Query(sql, *m_app.m_mainDb) != CSqliteDBRecordSet::SRS_OK) {
                platform::ui().messageBox(QStringLiteral("%1\n%2").arg(sql, m_recordSet->m_errorText));
            } else {
                for (int r = 0; r < m_recordSet->GetRowCount(); ++r)
                    m_list->InsertItem(r, m_recordSet->cell(r, 0).toString());
            }
        }
    } else if (m_mode == ModeAllYears) {
        // toInt() gives 0 for text that is not a number, and the loop then adds nothing. With 2024
        // it adds 55 rows, 1970 at row 0 to 2024 at row 54.
        const int current = m_app.GetCurrentYear().toInt();
        int row = 0;
        for (int year = 1970; year <= current; ++year)
            m_list->InsertItem(row++, QString::number(year));
    }

    // With the first row selected, OK works right away; an empty list has nothing to select.
    if (m_list->GetItemCount() > 0) {
        m_list->SetItemSelected(0, true);
        m_list->selectionModel()->setCurrentIndex(m_list->model()->index(0, 0),
                                                  QItemSelectionModel::NoUpdate);
        m_list->EnsureVisible(0);
    }
}

// Returns true if a row was taken and the dialog closed, false if it stays open.
bool CSelectYear::takeSelection(const QString& noSelection) {
    const std::vector<int> rows = m_list->GetSelectedRows();
    if (rows.empty()) {
        platform::ui().messageBox(noSelection);
        return false;
    }
    m_year = m_list->GetCellText(rows.front(), 0);
    done(platform::IDOK);
    return true;
}

void CSelectYear::OnOK() {
    takeSelection(QStringLiteral("No selection"));
}

void CSelectYear::OnDoubleClick() {
    takeSelection(QStringLiteral("No selection!"));
}

void CSelectYear::reject() {
    done(platform::IDCANCEL);
}

void CSelectYear::showEvent(QShowEvent* event) {
    if (!m_initialised) OnInitDialog();
    QDialog::showEvent(event);
}

#include "moc_SelectYear.cpp"
