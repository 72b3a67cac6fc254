/*
 * Supplies what the shared CNameTable needs to list and edit the contractors table: dialog ids and
 * behaviour, column layout, and the captions and SQL. Three free functions build these
 * descriptions, and the constructor passes them to the base. Apart from that, the class only words
 * its own title.
 */
#include "reference/Contractors.h"

#include "controls/ListCtrlDefs.h"

namespace {

reference::ReferenceFamily contractorsFamily() {
    reference::ReferenceFamily f;
    f.dialogId = CContractors::IDD;
    f.templateTitle = QStringLiteral("Geophysical Contractors");
    f.menuId = CContractors::IDR_MENU;
    f.listId = CContractors::IDC_LIST;
    f.multipleSelection = true;
    f.contextMenuNeedsRight = false;
    return f;
}

// The columns pair with the table's own names: the rowid on the right in 50 units, the contractor
// on the left in 180.
controls::TableSpec contractorsSpec() {
    return reference::ReferenceTableSpec(QStringLiteral("contractors"),
                                         {{QStringLiteral("rowid"), LVCFMT_RIGHT, 50, LCX_COL_NUMERIC},
                                          {QStringLiteral("contractor"), LVCFMT_LEFT, 180, LCX_COL_TEXT}},
                                         {0, 2});
}

NameTableTexts contractorsTexts() {
    NameTableTexts t;
    t.insertCaption = QStringLiteral("Insert new contrcator");
    t.updateCaption = QStringLiteral("Update contractor");
    t.insertSql = QStringLiteral("INSERT INTO contractors ( contractor ) VALUES ( ?)");
    t.table = QStringLiteral("contractors");
    t.column = QStringLiteral("contractor");
    t.rowName = QStringLiteral("Contractor %1");
    t.deleteQuestion = QStringLiteral("Do you really want to delete contractor %1 '%2'?");
    t.deleteSql = {QStringLiteral("DELETE FROM contractors WHERE rowid=?")};
    t.clearsReferences = true;
    t.what = QStringLiteral("contractor");
    return t;
}

} // namespace

// The descriptions are built before the base class exists, so they must not depend on the state of
// this object.
CContractors::CContractors(CzelmorApp& app, QWidget* parent)
    : CNameTable(app, contractorsFamily(), contractorsSpec(), contractorsTexts(), parent) {}

// With 12 contractors listed the title reads "Contractors (12)".
QString CContractors::FilledTitle() const {
    return QStringLiteral("Contractors (%1)").arg(listedCount());
}

#include "moc_Contractors.cpp"
