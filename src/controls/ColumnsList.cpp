/*
 * Lets the user tick which columns of another list are wanted. The constructor only builds the
 * controls; rows are filled from the source list's header texts when the dialog is first shown, so
 * that list must still exist then. Ticks live in the list widget until OK turns them into flags,
 * while the replace setting follows its box click by click.
 */
#include "controls/ColumnsList.h"

#include "controls/ListCtrlEx.h"
#include "platform/Ui.h"

#include <QCheckBox>
#include <QPushButton>

CColumnsList::CColumnsList(CListCtrlEx& sourceList, int selectedCount, QWidget* parent)
    : QDialog(parent), m_sourceList(&sourceList), m_selectedCount(selectedCount) {
    setObjectName(QString::number(IDD));
    setWindowTitle(m_caption);
    setFixedSize(250, 340);

    m_columnList = new CListCtrlEx(this, CListCtrlEx::Mode::OwnItems);
    m_columnList->setObjectName(QString::number(IDC_COLUMNLIST));
    m_columnList->setGeometry(10, 10, 230, 250);

    m_replaceBox = new QCheckBox(QStringLiteral("replace spaces with underline"), this);
    m_replaceBox->setObjectName(QString::number(IDC_REPLACESPACES));
    m_replaceBox->setGeometry(10, 268, 230, 22);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QString::number(platform::IDOK));
    ok->setGeometry(50, 302, 90, 26);
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QString::number(platform::IDCANCEL));
    cancel->setGeometry(150, 302, 90, 26);

    connect(m_replaceBox, &QCheckBox::clicked, this, &CColumnsList::OnReplaceSpaces);
    connect(ok, &QPushButton::clicked, this, &CColumnsList::OnOK);
    connect(cancel, &QPushButton::clicked, this, &CColumnsList::reject);
}

CColumnsList::~CColumnsList() = default;

void CColumnsList::OnInitDialog() {
    m_initialised = true;
    m_columnCount = m_sourceList->GetColumnCount();
    m_caption = QStringLiteral("List %1 selected lines").arg(m_selectedCount);
    setWindowTitle(m_caption);
    m_columnList->EnableCheckBoxes();
    // On a repeated call the column is already there, so only the rows are rebuilt.
    if (m_columnList->GetColumnCount() == 0)
        m_columnList->AddColumn(0, QStringLiteral("column name"), LVCFMT_LEFT, 100, -1, LCX_COL_TEXT);
    m_columnList->DeleteAllItems();
    const QAbstractItemModel* source = m_sourceList->model();
    for (int c = 0; c < m_columnCount; ++c) {
        const int row = m_columnList->InsertItem(c, source->headerData(c, Qt::Horizontal).toString());
        m_columnList->SetCheck(row, true);
    }
    m_replaceBox->setChecked(m_replaceSpaces != 0);
}

void CColumnsList::OnReplaceSpaces() {
    // A click has already flipped the box; the flag is flipped on its own and the box set from it,
    // so a direct call moves both too. setChecked emits no clicked signal, so this does not run
    // again.
    m_replaceSpaces = m_replaceSpaces ? 0 : 1;
    m_replaceBox->setChecked(m_replaceSpaces != 0);
}

void CColumnsList::OnOK() {
    // Rows went in by source column number, so a flag's position is its column: three columns with
    // the middle one unticked append 1, 0, 1.
    for (int row = 0; row < m_columnCount; ++row)
        m_chosenColumns.push_back(m_columnList->GetCheck(row) ? 1 : 0);
    done(platform::IDOK);
}

// Escape and the window's close button come here too, so they also end with IDCANCEL.
void CColumnsList::reject() {
    done(platform::IDCANCEL);
}

void CColumnsList::showEvent(QShowEvent* event) {
    if (!m_initialised) OnInitDialog();
    QDialog::showEvent(event);
}

#include "moc_ColumnsList.cpp"
