/*
 * Describes the processing types to CNameTable in three parts: dialog settings, columns, and the
 * texts and SQL of the edit commands. The table name stands in the spec, in both statements and in
 * the texts, so these have to be changed together.
 */
#include "reference/TableProcessingTypes.h"

#include "controls/ListCtrlDefs.h"

namespace {

reference::ReferenceFamily processingTypesFamily() {
    reference::ReferenceFamily f;
    f.dialogId = CTableProcessingTypes::IDD;
    f.menuId = CTableProcessingTypes::IDR_MENU;
    f.listId = CTableProcessingTypes::IDC_LIST;
    // Column 0 is the rowid and column 1 the name, so both fill settings point at the rowid.
    f.fillSortColumn = 0;
    f.fillMarkedColumn = 0;
    return f;
}

controls::TableSpec processingTypesSpec() {
    return reference::ReferenceTableSpec(
        QStringLiteral("processingtypes"),
        {{QStringLiteral("rowid"), LVCFMT_RIGHT, 50, LCX_COL_NUMERIC},
         {QStringLiteral("processing type"), LVCFMT_LEFT, 250, LCX_COL_TEXT}},
        {0, 2});
}

NameTableTexts processingTypesTexts() {
    NameTableTexts t;
    t.insertCaption = QStringLiteral("Insert new processing type!");
    t.updateCaption = QStringLiteral("Update processing type!");
    t.insertSql = QStringLiteral("INSERT INTO processingtypes ( processingtype ) VALUES ( ?)");
    t.table = QStringLiteral("processingtypes");
    t.column = QStringLiteral("processingtype");
    t.rowName = QStringLiteral("Processing type %1");
    t.what = QStringLiteral("processing type");
    t.deleteQuestion = QStringLiteral("Do you really want to delete processing type: %1 '%2'?");
    // The question's %1 is the rowid and %2 the name: row 7 called Stack is asked about as 7
    // 'Stack'.
    t.rowidFirst = true;
    t.deleteSql = {QStringLiteral("DELETE FROM processingtypes WHERE rowid=?")};
    return t;
}

} // namespace

CTableProcessingTypes::CTableProcessingTypes(CzelmorApp& app, QWidget* parent)
    : CNameTable(app, processingTypesFamily(), processingTypesSpec(), processingTypesTexts(), parent) {}

QString CTableProcessingTypes::FilledTitle() const {
    return QStringLiteral("List of processing types");
}

#include "moc_TableProcessingTypes.cpp"
