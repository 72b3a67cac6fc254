/*
 * Shows the relation records of one line or swath and lets them be edited singly or by column.
 * Loading and writing are left to the base class; this class supplies the table name, the columns
 * and the scale of the fields. Opening runs through fillOwnRows and FillList to loadRows. Both
 * editing commands collect input in a dialog and pass it on with a callback that says how a value
 * is to be changed or scaled.
 */
#include "sps/TableRelations.h"

#include "app/zelmorApp.h"
#include "controls/ListCtrlEx.h"
#include "controls/ListCtrlModel.h"
#include "db/SqliteDB.h"
#include "platform/Ui.h"
#include "sps/EditRelation.h"
#include "sps/SelectRelationsColumn.h"
#include "sps/SpsLayout.h"

#include <QPushButton>

using platform::ui;

namespace {

// The editor fields stored times 100.
bool scaledField(int field) {
    // Editor field 0 stands in grid column 2, hence the shift. editRecord and OnModifyFields use
    // the same one, so a column inserted before the fields affects all three places.
    switch (field + 2) {
    case sps::RC_SOURCE_LINE:
    case sps::RC_SOURCE_POINT:
    case sps::RC_RECEIVER_LINE:
    case sps::RC_FROM_RECEIVER:
    case sps::RC_TO_RECEIVER:
        return true;
    default:
        return false;
    }
}

} // namespace

CTableRelations::CTableRelations(CzelmorApp& app, QWidget* parent)
    : CSpsRecordWindow(app, recordSpec(IDD, sps::relationColumns(), false), sps::relationColumns(), parent) {
    QPushButton* modify = addButton(IDC_MODIFY_FIELDS, QStringLiteral("Modify fields"), IDC_FILTER_SELECTED);
    connect(modify, &QPushButton::clicked, this, &CTableRelations::OnModifyFields);
}

CTableRelations::~CTableRelations() = default;

bool CTableRelations::fillOwnRows() {
    if (is2D())
        setWindowTitle(QStringLiteral("Relation records of line %1").arg(m_lineName));
    else
        setWindowTitle(
            QStringLiteral("Relation records of swath %1 of project %2").arg(m_swathName, m_projectName));
    // The result is not passed on: the window opens even when no rows were loaded.
    FillList();
    return true;
}

bool CTableRelations::FillList() {
    // Done here and not in fillOwnRows, so that a later reload also switches before it reads.
    switchDatabase();
    // A line without relation records simply shows an empty list.
    return loadRows(QStringLiteral("relations"), QStringLiteral("Creating relation table from database..."),
                    QString());
}

void CTableRelations::OnModifyFields() {
    const std::vector<int> selected = selectedOrTold();
    if (selected.empty()) return;
    CSelectRelationsColumn dlg(this);
    dlg.m_columnIndex = 0;
    dlg.OnInitDialog();
    if (ui().runModal(dlg) != platform::IDOK) return;
    const QString column =
        QString::fromLatin1(sps::relationModColumns()[std::size_t(dlg.m_columnIndex)].column);
    // The callback holds dlg by reference, so it can be used only until this method returns.
    changeColumnOfRows(selected, dlg.m_columnIndex + 2, sps::RC_ROWID, QStringLiteral("relations"), column,
                       [&dlg](QStringView stored) {
                           return sps::RelationColumnChange(dlg.m_columnIndex, dlg.m_operation,
                                                            dlg.m_newValue, stored);
                       });
}

// Edits the first selected row, even when several are selected. With none selected the dialog
// still opens, with empty fields, and OK writes nothing.
void CTableRelations::editRecord() {
    const std::vector<int> selected = selectedRows();
    const int row = selected.empty() ? -1 : selected.front();
    const auto cellAt = [&](int column) { return row < 0 ? QString() : list()->GetCellText(row, column); };
    CEditRelation dlg(this);
    dlg.m_order = cellAt(sps::RC_ONUMBER);
    std::array<QString, CEditRelation::FIELD_COUNT> before;
    for (int i = 0; i < CEditRelation::FIELD_COUNT; ++i)
        before[std::size_t(i)] = cellAt(i + 2);
    dlg.m_fields = before;
    dlg.m_rpoints = cellAt(sps::RC_RPOINTS);
    const QString rowid = cellAt(sps::RC_ROWID);
    dlg.OnInitDialog();
    if (ui().runModal(dlg) != platform::IDOK) return;
    if (row < 0 || !m_connection) return;

    // The texts from before the dialog go along so that changed fields can be told from untouched
    // ones. With factor 100 a typed 12.5 stands for a stored 1250.
    writeChangedFields(row, QStringLiteral("relations"), rowid, before, dlg.m_fields, sps::relationColumns(),
                       [](int field, const QString&) { return scaledField(field) ? 100 : 1; });
}

#include "moc_TableRelations.cpp"
