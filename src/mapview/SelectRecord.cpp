/*
 * Lists the shot records of m_spreadSources under a first row that stands for no record, and
 * copies the chosen row into the members. OnOK() takes the values from the text of the cells, not
 * from the view state, so each column must be written in OnInitDialog() in a form that OnOK() can
 * read back. Changing a column's number or format means changing both methods.
 */
#include "mapview/SelectRecord.h"

#include "controls/ListCtrlEx.h"
#include "platform/Ui.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

CSelectRecord::CSelectRecord(const mapview::ViewState& state, QWidget* parent)
    : QDialog(parent), m_state(state) {
    setObjectName(QString::number(IDD));
    setWindowTitle(QStringLiteral("Select record!"));
    resize(300, 400);
    m_list = new CListCtrlEx(this, CListCtrlEx::Mode::OwnItems);
    m_list->setObjectName(QString::number(IDC_LIST));
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QString::number(platform::IDOK));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QString::number(platform::IDCANCEL));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &CSelectRecord::OnOK);
    connect(cancel, &QPushButton::clicked, this, &CSelectRecord::reject);
}

CSelectRecord::~CSelectRecord() = default;

void CSelectRecord::OnInitDialog() {
    // A caller that runs this before showing the dialog, to preselect a row for example, keeps
    // that selection, since showEvent() then skips it.
    m_initialised = true;
    m_list->SetSingleSelection(true);
    m_list->setShowGrid(true);
    m_list->m_sortable = 0;
    m_list->m_keepSorted = 1;
    if (m_list->GetColumnCount() == 0) {
        m_list->AddColumn(0, QString(), LVCFMT_RIGHT, 40, -1, LCX_COL_NUMERIC);
        m_list->AddColumn(1, QStringLiteral("sourcepoint"), LVCFMT_RIGHT, 70, -1, LCX_COL_NUMERIC);
        m_list->AddColumn(2, QStringLiteral("index"), LVCFMT_RIGHT, 40, -1, LCX_COL_NUMERIC);
        m_list->AddColumn(3, QStringLiteral("code"), LVCFMT_LEFT, 40, -1, LCX_COL_TEXT);
        m_list->AddColumn(4, QStringLiteral("FFID"), LVCFMT_RIGHT, 45, -1, LCX_COL_NUMERIC);
    }
    m_list->DeleteAllItems();
    // Only the first cell of this row is written. OnOK() reads text that is not a number as 0.
    m_list->InsertItem(0, QStringLiteral("-1"));
    for (std::size_t i = 0; i < m_state.m_spreadSources.size(); ++i) {
        const mapview::SpreadSource& s = m_state.m_spreadSources[i];
        // The row "-1" above shifts the list by one: record 0 goes in at position 1, while its
        // first cell holds 0.
        const int row = m_list->InsertItem(int(i) + 1, QString::number(i));
        m_list->SetItemText(row, 1, QString::asprintf("%.2f", s.sourcePoint / 100.0));
        m_list->SetItemText(row, 2, QString::number(s.pointIndex));
        m_list->SetItemText(row, 3, s.pointCode);
        m_list->SetItemText(row, 4, QString::number(s.ffid));
    }
}

void CSelectRecord::OnOK() {
    const std::vector<int> rows = m_list->GetSelectedRows();
    if (rows.empty()) return;
    const int row = rows.front();
    m_record = m_list->GetCellText(row, 0).toInt();
    // Rounds because the product can fall just short: 115 is shown as 1.15, and 1.15 * 100.0 comes
    // out slightly below 115, which a plain cast would cut to 114.
    m_sourcePoint = int(std::lround(m_list->GetCellText(row, 1).toDouble() * 100.0));
    m_pointIndex = m_list->GetCellText(row, 2).toInt();
    m_pointCode = m_list->GetCellText(row, 3);
    m_ffid = m_list->GetCellText(row, 4).toInt();
    done(platform::IDOK);
}

void CSelectRecord::reject() {
    done(platform::IDCANCEL);
}

void CSelectRecord::showEvent(QShowEvent* event) {
    if (!m_initialised) OnInitDialog();
    QDialog::showEvent(event);
}

#include "moc_SelectRecord.cpp"
