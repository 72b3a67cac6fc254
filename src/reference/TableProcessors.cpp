#include "reference/TableProcessors.h"

#include "app/zelmorApp.h"
#include "controls/ListCtrlEx.h"
#include "db/ReferenceIds.h"
#include "db/RowEdit.h"
#include "db/SqliteDBRecordSet.h"
#include "platform/Ui.h"
#include "reference/EditProcessor.h"

using platform::ui;

namespace {

reference::ReferenceFamily processorsFamily() {
    reference::ReferenceFamily f;
    f.dialogId = CTableProcessors::IDD;
    f.menuId = CTableProcessors::IDR_MENU;
    f.listId = CTableProcessors::IDC_LIST;
    f.fillSortColumn = 1;
    f.fillMarkedColumn = 1;
    return f;
}

controls::TableSpec processorsSpec() {
    return reference::ReferenceTableSpec(QStringLiteral("processors"),
                                         {{QStringLiteral("rowid"), LVCFMT_RIGHT, 50, LCX_COL_NUMERIC},
                                          {QStringLiteral("processor"), LVCFMT_LEFT, 140, LCX_COL_TEXT},
                                          {QStringLiteral("initials"), LVCFMT_LEFT, 40, LCX_COL_TEXT}},
                                         {0, 2, 3});
}

} // namespace

CTableProcessors::CTableProcessors(CzelmorApp& app, QWidget* parent)
    : CReferenceTable(app, processorsFamily(), processorsSpec(), parent) {}

QString CTableProcessors::FilledTitle() const {
    return QStringLiteral("%1 processors").arg(listedCount());
}

void CTableProcessors::OnInsert() {
    m_rowid.clear();
    m_name.clear();
    m_initials.clear();
    EditRow(QStringLiteral("Insert new processor"));
}

void CTableProcessors::OnUpdate() {
    const int row = selectedRow();
    if (row < 0) return;
    m_rowid = cellText(row, 0);
    m_name = cellText(row, 1);
    m_initials = cellText(row, 2);
    EditRow(QStringLiteral("Update processor"));
}

void CTableProcessors::EditRow(const QString& caption) {
    if (m_app.m_mayEdit == 0) return;
    CEditProcessor dlg(m_app, this);
    dlg.m_caption = caption;
    dlg.m_rowid = m_rowid;
    dlg.m_name = m_name;
    dlg.m_initials = m_initials;
    if (!m_rowid.isEmpty() && !dlg.ReadStored()) {
        // The editor shows the processor as the file holds it; a row another program deleted is not
        // edited.
        ui().messageBox(reference::NotReadMessage(dlg.m_stored, QStringLiteral("Processor %1").arg(m_name)));
        FillList();
        return;
    }
    if (ui().runModal(dlg) != platform::IDOK) {
        // An edit refused or no longer possible: the list shows what the file holds.
        if (!m_rowid.isEmpty()) {
            FillList();
            selectOnly(findRow(0, m_rowid));
        }
        return;
    }
    FillList();
    selectOnly(findRow(1, dlg.m_name));
}

void CTableProcessors::OnDelete() {
    const int row = selectedRow();
    if (row < 0) return;
    const QString rowid = cellText(row, 0);
    m_name = cellText(row, 1);
    if (!RunQuery(QStringLiteral("SELECT count() FROM projects WHERE processor_id=?"), {rowid})) return;
    const int count = recordSet().GetItem(0).toInt();
    // Lines and project numbers keep the processor's id as well: every row that uses it is counted.
    const platform::Result<std::int64_t> users =
        db::CountReferences(*m_app.m_mainDb, QStringLiteral("processors"), rowid.toLongLong());
    if (!users) {
        ui().messageBox(users.message());
        return;
    }
    QString question = QStringLiteral("Do you really want to delete processor %1 (%2) ?").arg(m_name, rowid);
    if (users.value() > count)
        question = QStringLiteral("%1 processor is referenced in %2 rows.\nStill want to delete it?")
                       .arg(m_name, QString::number(users.value()));
    else if (count > 0)
        question = QStringLiteral("%1 processor is referenced in %2 projects.\nStill want to delete it?")
                       .arg(m_name, QString::number(count));
    if (ui().messageBox(question, QString(), platform::MB_YESNO) != platform::IDYES) return;
    if (!ExecuteWithTwoBoxes(QStringLiteral("DELETE FROM processors WHERE rowid=?"), {rowid})) return;
    RemoveRowSelectingAbove(row);
}

#include "moc_TableProcessors.cpp"
