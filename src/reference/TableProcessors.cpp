/*
 * Lists the processors and lets them be inserted, updated and deleted. OnInsert and OnUpdate load
 * the members m_rowid, m_name and m_initials and then call EditRow, which runs the editor on them
 * and refills the list. OnDelete counts the rows that refer to the processor, asks a question that
 * depends on the counts, and passes the outcome to FinishDelete.
 */
#include "reference/TableProcessors.h"

#include "app/zelmorApp.h"
#include "controls/ListCtrlEx.h"
#include "db/ListedRow.h"
#include "db/RowEdit.h"
#include "db/SqliteApi.h"
#include "db/Statement.h"
#include "platform/Result.h"
#include "platform/Ui.h"
#include "reference/EditProcessor.h"
#include "reference/ReferenceDelete.h"

#include <cstdint>
#include <optional>
#include <vector>

using platform::ui;

namespace {

reference::ReferenceFamily processorsFamily() {
    reference::ReferenceFamily f;
    f.dialogId = CTableProcessors::IDD;
    f.menuId = CTableProcessors::IDR_MENU;
    f.listId = CTableProcessors::IDC_LIST;
    // Column 1 is the processor's name, the column EditRow also searches after a successful edit.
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

// The empty rowid is what tells EditRow that this is a new processor; a value left from an earlier
// update would make it edit that row.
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

// Works from the members alone, so they have to be set before the call. With a rowid the stored
// row is read first; without one that step is skipped, as there is nothing to read yet.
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
        ui().messageBox(reference::NotReadMessage(*m_app.m_mainDb, listedAt(), dlg.m_stored,
                                                  QStringLiteral("Processor %1").arg(m_name)));
        // The list is out of date once the row could not be read, so it is filled again before
        // leaving.
        FillList();
        return;
    }
    if (ui().runModal(dlg) != platform::IDOK) {
        // An edit refused or no longer possible: the list shows what the file holds.
        if (!m_rowid.isEmpty()) {
            FillList();
            // Filling the list again loses the place, so the row is looked up by its rowid, which
            // an edit of the name does not change.
            selectOnly(findRow(0, m_rowid));
        }
        return;
    }
    FillList();
    // A new row's rowid is not known here, so the row is found by the name as it stands in the
    // editor, not by the older m_name.
    selectOnly(findRow(1, dlg.m_name));
}

void CTableProcessors::OnDelete() {
    const int row = selectedRow();
    if (row < 0) return;
    const QString rowid = cellText(row, 0);
    m_name = cellText(row, 1);
    // A local copy, so the question and the messages keep the name read from the row whatever
    // happens to the member.
    const QString name = m_name;
    CSqliteDB& db = *m_app.m_mainDb;
    const QString deleteSql = QStringLiteral("DELETE FROM processors WHERE rowid=?");
    // The projects led by the processor, and every row that keeps its id (lines and project numbers as
    // well): the person is told before answering, and both are counted again inside the delete.
    const reference::ReferenceCounts rows =
        reference::RowsReferringTo(db, QStringLiteral("processors"), rowid.toLongLong());
    // Gives two numbers in a fixed order, projects led and then all referring rows, which the
    // question below reads by position. It holds db and rows by reference, so it must not outlive
    // this call.
    const reference::ReferenceCounts counts = [&db, &rows,
                                               rowid]() -> platform::Result<std::vector<std::int64_t>> {
        Statement projects(db, QStringLiteral("SELECT count() FROM projects WHERE processor_id=?"));
        if (!projects.ok() || projects.bindAll({rowid}).step() != db::SQLITE_ROW)
            return platform::Result<std::vector<std::int64_t>>::failure(
                projects.renderedSql() + QLatin1Char('\n') + projects.errorText());
        const std::int64_t led = projects.columnInt64(0);
        // The step stopped on a result row, which leaves the SELECT active; the reset ends it
        // before rows() runs its own queries.
        projects.reset();
        const platform::Result<std::vector<std::int64_t>> users = rows();
        if (!users) return users;
        return std::vector<std::int64_t>{led, users->front()};
    };
    // With 2 projects and 5 referring rows the question names 5 rows; with 2 and 2 it names 2
    // projects; with 0 and 0 it is the plain one. The text in changed goes in front, and an empty
    // result means the person did not say yes.
    const reference::ReferenceQuestion ask = [&](const std::vector<std::int64_t>& asked,
                                                 const QString& changed) -> std::optional<QStringList> {
        const std::int64_t count = asked[0];
        const std::int64_t users = asked[1];
        // Both values go into one arg call, so a name that itself contains %2 is not filled in a
        // second time.
        QString question =
            QStringLiteral("Do you really want to delete processor %1 (%2) ?").arg(name, rowid);
        if (users > count)
            question = QStringLiteral("%1 processor is referenced in %2 rows.\nStill want to delete it?")
                           .arg(name, QString::number(users));
        else if (count > 0)
            question = QStringLiteral("%1 processor is referenced in %2 projects.\nStill want to delete it?")
                           .arg(name, QString::number(count));
        if (ui().messageBox(changed + question, QString(), platform::MB_YESNO) != platform::IDYES)
            return std::nullopt;
        return QStringList{deleteSql};
    };
    // A refused delete shows the engine's text, then the statement with its value, each in a box of its own.
    const auto tell = [&](const QString& text) {
        if (!text.startsWith(deleteSql + QLatin1Char('\n'))) {
            ui().messageBox(text);
            return;
        }
        // Skips the statement and the line break after it, leaving the engine's text.
        ui().messageBox(text.mid(deleteSql.size() + 1));
        ui().messageBox(QStringLiteral("DELETE FROM processors WHERE rowid=%1").arg(db::literal(rowid)));
    };
    // The name goes along with the rowid, so the delete is tied to the processor the person saw in
    // the list.
    FinishDelete(row, reference::AskAndDeleteReference(
                          db, counts, ask, QStringLiteral("processors"),
                          listedRow(rowid.toLongLong(), {{QStringLiteral("processor"), name}},
                                    QStringLiteral("Processor %1 (%2)").arg(name, rowid)),
                          db::DeletedByAnotherUserMessage(QStringLiteral("Processor %1").arg(name)), tell));
}

#include "moc_TableProcessors.cpp"
