#include "reference/TableCodes.h"

#include "app/zelmorApp.h"
#include "controls/ListCtrlDefs.h"
#include "db/ListedRow.h"
#include "platform/Ui.h"
#include "reference/EditCode.h"

using platform::ui;

namespace {

reference::ReferenceFamily codesFamily() {
    reference::ReferenceFamily f;
    f.dialogId = CTableCodes::IDD;
    f.templateTitle = QStringLiteral("Project codes");
    f.menuId = CTableCodes::IDR_MENU;
    f.listId = CTableCodes::IDC_LIST;
    f.multipleSelection = true;
    f.sortedStyle = true;
    f.contextMenuNeedsRight = false;
    f.editMenuNeedsRight = false;
    f.answersColours = false;
    f.selectAfterFill = false;
    return f;
}

controls::TableSpec codesSpec() {
    return reference::ReferenceTableSpec(QStringLiteral("projectcodes"),
                                         {{QStringLiteral("code"), LVCFMT_LEFT, 45, LCX_COL_TEXT},
                                          {QStringLiteral("description"), LVCFMT_LEFT, 170, LCX_COL_TEXT},
                                          {QStringLiteral("rowid"), LVCFMT_LEFT, 70, LCX_COL_HIDDEN}},
                                         {1, 2, 0});
}

const QString kNoSelection = QStringLiteral("No selected project code!");

} // namespace

CTableCodes::CTableCodes(CzelmorApp& app, QWidget* parent)
    : CReferenceTable(app, codesFamily(), codesSpec(), parent) {}

void CTableCodes::OnInsert() {
    EditRow(QString());
}

void CTableCodes::OnUpdate() {
    const int row = selectedRow();
    if (row < 0) {
        ui().messageBox(kNoSelection);
        return;
    }
    EditRow(cellText(row, 2));
}

void CTableCodes::EditRow(const QString& rowid) {
    CEditCode dlg(m_app, this);
    dlg.m_rowid = rowid;
    if (ui().runModal(dlg) != platform::IDOK) {
        // An edit refused or no longer possible: the list shows what the file holds.
        if (!rowid.isEmpty()) {
            FillList();
            selectOnly(findRow(2, rowid));
        }
        return;
    }
    FillList();
    selectOnly(findRow(0, dlg.m_code));
}

void CTableCodes::OnDelete() {
    const int row = selectedRow();
    if (row < 0) {
        ui().messageBox(kNoSelection);
        return;
    }
    const QString code = cellText(row, 0);
    if (ui().messageBox(QStringLiteral("Really want to delete %1 project code?").arg(code), QString(),
                        platform::MB_YESNO) != platform::IDYES)
        return;
    // The selected row goes by its rowid while it still holds the code listed: a code held by several rows,
    // or one that reads as SQL, takes no other row with it, and a row another program stored under the id
    // since stays.
    const QString rowid = cellText(row, 2);
    DeleteListedRow(row, QStringLiteral("projectcodes"),
                    listedRow(rowid.toLongLong(), {{QStringLiteral("projectcode"), code}},
                              QStringLiteral("Project code %1 (%2)").arg(code, rowid)),
                    {QStringLiteral("DELETE FROM projectcodes WHERE rowid=?1")});
}

#include "moc_TableCodes.cpp"
