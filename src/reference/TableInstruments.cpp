/*
 * Sets up the instruments list by passing dialog settings, columns, and a set of texts and
 * statements to CNameTable. Insert, update and delete have no code here and work from what
 * instrumentsTexts supplies, so a new table or column name has to go into its SQL as well as into
 * its table and column fields.
 */
#include "reference/TableInstruments.h"

#include "controls/ListCtrlDefs.h"

namespace {

reference::ReferenceFamily instrumentsFamily() {
    reference::ReferenceFamily f;
    f.dialogId = CTableInstruments::IDD;
    f.menuId = CTableInstruments::IDR_MENU;
    f.listId = CTableInstruments::IDC_LIST;
    f.sortedStyle = true;
    f.contextMenuNeedsRight = false;
    f.answersColours = false;
    return f;
}

controls::TableSpec instrumentsSpec() {
    return reference::ReferenceTableSpec(QStringLiteral("instruments"),
                                         {{QStringLiteral("rowid"), LVCFMT_RIGHT, 50, LCX_COL_NUMERIC},
                                          {QStringLiteral("instruments"), LVCFMT_LEFT, 180, LCX_COL_TEXT}},
                                         {0, 2});
}

NameTableTexts instrumentsTexts() {
    NameTableTexts t;
    t.insertCaption = QStringLiteral("Insert new instrument!");
    t.updateCaption = QStringLiteral("Update instrument");
    t.insertSql = QStringLiteral("INSERT INTO instruments ( instrument ) VALUES ( ?)");
    t.table = QStringLiteral("instruments");
    t.column = QStringLiteral("instrument");
    t.rowName = QStringLiteral("Instrument %1");
    t.what = QStringLiteral("instrument");
    t.deleteQuestion = QStringLiteral("Do you really want to delete instrument %1 '%2'?");
    t.deleteSql = {QStringLiteral("DELETE FROM instruments WHERE rowid=?")};
    // The statement above touches the instruments table alone; the references kept by acquired
    // lines are covered by this flag.
    t.clearsReferences = true;
    return t;
}

} // namespace

CTableInstruments::CTableInstruments(CzelmorApp& app, QWidget* parent)
    : CNameTable(app, instrumentsFamily(), instrumentsSpec(), instrumentsTexts(), parent) {}

QString CTableInstruments::FilledTitle() const {
    // With 12 listed rows the title reads Instruments (12).
    return QStringLiteral("Instruments (%1)").arg(listedCount());
}

#include "moc_TableInstruments.cpp"
