/*
 * Lets the user pick one column, an operation and a value, and closes with IDOK only when the
 * three fit together. The constructor makes one radio button per entry of the column table, and
 * the entry's index serves as button id, as position in m_buttons and as m_columnIndex.
 * OnInitDialog loads the controls from the members and OnOK reads them back and tests them. The
 * relations flag tells the value tests which column table the index belongs to.
 */
#include "sps/SelectSpsColumn.h"

#include "platform/Ui.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using platform::ui;

// The span does not own the column table, so the table has to outlive the dialog.
CSelectSpsColumn::CSelectSpsColumn(int idd, std::span<const sps::SpsModColumn> columns, bool relations,
                                   QWidget* parent)
    : QDialog(parent), m_columns(columns), m_relations(relations) {
    setObjectName(QString::number(idd));
    setWindowTitle(QStringLiteral("Select column to modify!"));
    m_group = new QButtonGroup(this);
    m_group->setExclusive(true);
    constexpr int rowHeight = 24;
    for (std::size_t i = 0; i < m_columns.size(); ++i) {
        auto* button = new QRadioButton(QString::fromUtf8(m_columns[i].label), this);
        button->setObjectName(QString::number(IDC_FIRST_COLUMN + int(i)));
        button->setGeometry(10, 10 + int(i) * rowHeight, 180, 22);
        m_group->addButton(button, int(i));
        m_buttons.push_back(button);
    }
    m_operations = new QComboBox(this);
    m_operations->setObjectName(QString::number(IDC_OPERATION));
    m_operations->setGeometry(200, 10, 150, 24);
    auto* valueLabel = new QLabel(QStringLiteral("value:"), this);
    valueLabel->setGeometry(200, 44, 150, 22);
    m_value = new QLineEdit(this);
    m_value->setObjectName(QString::number(IDC_VALUE));
    m_value->setGeometry(200, 68, 150, 24);

    // The dialog grows with the table: 14 columns put the buttons at 20 + 14 * 24 = 356 and make
    // the height 392.
    const int buttonsTop = 20 + int(m_columns.size()) * rowHeight;
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QString::number(platform::IDOK));
    ok->setGeometry(160, buttonsTop, 90, 26);
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QString::number(platform::IDCANCEL));
    cancel->setGeometry(260, buttonsTop, 90, 26);
    setFixedSize(360, buttonsTop + 36);
    connect(ok, &QPushButton::clicked, this, &CSelectSpsColumn::OnOK);
    connect(cancel, &QPushButton::clicked, this, &CSelectSpsColumn::reject);
}

CSelectSpsColumn::~CSelectSpsColumn() = default;

// Gives null for an index outside the table, so a stale m_columnIndex checks no button in
// OnInitDialog.
QRadioButton* CSelectSpsColumn::columnButton(int index) const {
    return index >= 0 && index < int(m_buttons.size()) ? m_buttons[std::size_t(index)] : nullptr;
}

void CSelectSpsColumn::OnInitDialog() {
    m_initialised = true;
    m_operations->clear();
    for (const QString& text : sps::spsOperationTexts())
        m_operations->addItem(text);
    m_operations->setCurrentIndex(0);
    if (QRadioButton* button = columnButton(m_columnIndex)) button->setChecked(true);
    m_value->setText(m_newValue);
}

void CSelectSpsColumn::OnOK() {
    // checkedId is -1 when no button is checked; the first column is then taken, which keeps the
    // table lookup below in range as long as the table is not empty.
    m_columnIndex = std::max(0, m_group->checkedId());
    m_newValue = m_value->text();
    m_operation = std::max(0, m_operations->currentIndex());
    const QString name = QString::fromLatin1(m_columns[std::size_t(m_columnIndex)].column);
    if (m_newValue.isEmpty()) {
        // An empty value only makes sense as a replacement, where it empties the field, so that
        // case asks for confirmation and the computing operations are refused.
        if (m_operation != sps::SPS_OP_REPLACE) {
            ui().messageBox(QStringLiteral("Add meg az oszlop értékét!"));
            return;
        }
        if (ui().messageBox(QStringLiteral("Tényleg törölni akarod a %1 mezőt?").arg(name), QString(),
                            platform::MB_YESNO) != platform::IDYES)
            return;
    } else {
        // The whole text must be the number: nothing is stored from a leading part of it.
        const platform::Status readable =
            sps::CheckSpsTypedValue(m_relations, m_columnIndex, m_operation, m_newValue);
        if (!readable) {
            ui().messageBox(readable.message());
            return;
        }
        // Tested after the readability check, so the divisor is known to be a readable value here.
        if (m_operation == sps::SPS_OP_DIVIDE &&
            sps::DivisorRefused(m_relations, m_columnIndex, m_newValue)) {
            ui().messageBox(QStringLiteral("Nullával nem lehet osztani!"));
            return;
        }
    }
    // Set only on acceptance, whereas the index, value and operation already hold the latest input
    // after a refused OK.
    m_columnName = name;
    done(platform::IDOK);
}

// Escape also ends here, so it gives IDCANCEL like the Cancel button instead of QDialog's own
// code.
void CSelectSpsColumn::reject() {
    done(platform::IDCANCEL);
}

void CSelectSpsColumn::showEvent(QShowEvent* event) {
    // The flag keeps a later show from resetting the controls to the members.
    if (!m_initialised) OnInitDialog();
    QDialog::showEvent(event);
}

#include "moc_SelectSpsColumn.cpp"
