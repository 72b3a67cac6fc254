/*
 * Shows one schema entry in a dialog: four captioned values and a list of the fields cut out of
 * its CREATE statement. The constructor builds the widgets and names them after their numeric ids.
 * OnInitDialog finds the labels by those names and fills the list through ParseFields, so the
 * public strings must be set before it is called. SplitFields does the cutting on plain text and
 * touches no widget.
 */
#include "maintenance/InfoTable.h"

#include "controls/ListCtrlEx.h"
#include "maintenance/CheckText.h"
#include "platform/Ui.h"

#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace maintenance {

CInfoTable::CInfoTable(QWidget* parent) : QDialog(parent) {
    setObjectName(QString::number(IDD));
    setWindowTitle(QStringLiteral("Table info"));
    auto* top = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    const std::pair<const char*, int> labels[] = {
        {"Type:", IDC_TYPE}, {"Name:", IDC_NAME}, {"Tbl_name:", IDC_TBL_NAME}, {"Rootpage:", IDC_ROOTPAGE}};
    for (const auto& [text, id] : labels) {
        auto* value = new QLabel(this);
        value->setObjectName(QString::number(id));
        form->addRow(QString::fromLatin1(text), value);
    }
    top->addLayout(form);
    m_list = new CListCtrlEx(this, CListCtrlEx::Mode::OwnItems);
    m_list->setObjectName(QString::number(IDC_FIELD_LIST));
    top->addWidget(m_list, 1);
    resize(360, 320);
}

CInfoTable::~CInfoTable() = default;

bool CInfoTable::OnInitDialog() {
    const std::pair<int, const QString*> values[] = {
        {IDC_TYPE, &m_type}, {IDC_NAME, &m_name}, {IDC_TBL_NAME, &m_tblName}, {IDC_ROOTPAGE, &m_rootpage}};
    // The result of findChild is used unchecked, so each id here needs a label that the
    // constructor named with the same number.
    for (const auto& [id, value] : values)
        findChild<QLabel*>(QString::number(id))->setText(*value);
    m_list->m_sortable = 1;
    m_list->m_keepSorted = 1;
    m_list->SetHeaderDragDrop(true);
    m_list->AddColumn(0, QStringLiteral("field"), LVCFMT_LEFT, 100, -1, LCX_COL_TEXT);
    m_list->AddColumn(1, QStringLiteral("type"), LVCFMT_LEFT, 200, -1, LCX_COL_TEXT);
    ParseFields();
    return true;
}

std::vector<std::pair<QString, QString>> CInfoTable::SplitFields(const QString& sql, int& stoppedAt) {
    stoppedAt = -1;
    std::vector<std::pair<QString, QString>> fields;
    const qsizetype open = sql.indexOf(QLatin1Char('('));
    const qsizetype close = sql.indexOf(QLatin1Char(')'));
    if (open < 0 || close < 0 || close < open) return fields;
    const QString columns = sql.mid(open + 1, close - open - 1);
    const bool bracketed = columns.contains(QLatin1Char(']'));
    const QStringList pieces = columns.split(QLatin1Char(','), Qt::KeepEmptyParts);
    for (int k = 0; k < pieces.size(); ++k) {
        QStringList parts;
        if (bracketed) {
            // "[id] INTEGER" becomes "[id" and " INTEGER", so a bracketed name may contain spaces;
            // in the other branch the first space ends the name.
            parts = pieces[k].split(QLatin1Char(']'), Qt::KeepEmptyParts);
            parts[0].remove(QLatin1Char('['));
        } else {
            parts = pieces[k].split(QLatin1Char(' '), Qt::SkipEmptyParts);
        }
        // Blank pieces end the reading, as after a trailing comma. The trimmed test serves the
        // bracketed branch, where keeping empty parts yields at least one part even from an empty
        // piece.
        if (parts.isEmpty() || pieces[k].trimmed().isEmpty()) {
            stoppedAt = k;
            return fields;
        }
        QString type;
        for (int p = 1; p < parts.size(); ++p)
            type += parts[p] + QLatin1Char(' ');
        fields.emplace_back(parts[0], type);
    }
    return fields;
}

void CInfoTable::ParseFields() {
    int stoppedAt = -1;
    for (const auto& [field, type] : SplitFields(m_sql, stoppedAt)) {
        const int row = m_list->InsertItem(m_list->GetItemCount(), field);
        m_list->SetItemText(row, 1, type);
    }
    if (!m_list->GetSortColumns().empty()) {
        m_list->SortRows();
        m_list->UpdateHeaderSortMarks();
    }
    if (m_list->GetItemCount() > 0) {
        m_list->SetItemSelected(0, true);
        m_list->EnsureVisible(0);
    }
    m_list->setFocus();
    // The fields before the unreadable piece are already in the list at this point. The number
    // counts from 0: in "a INT,,b INT" the empty second piece is reported as column 1.
    if (stoppedAt >= 0)
        platform::ui().messageBox(
            formatText("Column %1 of %2 cannot be read", {QString::number(stoppedAt), m_name}), QString(),
            platform::MB_OK);
}

} // namespace maintenance

#include "moc_InfoTable.cpp"
