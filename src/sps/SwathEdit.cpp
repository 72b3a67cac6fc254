/*
 * Lets a person edit the name and comment of one swath row and tells the caller how that ended.
 * The first read fills the dialog and stays the baseline that the typed values are compared with.
 * After the write a second read fills the result, so what goes back is taken from the database and
 * not from the dialog.
 */
#include "sps/SwathEdit.h"

#include "db/EditOutcomeText.h"
#include "db/EditedRow.h"
#include "platform/Ui.h"
#include "sps/EditSwath.h"

namespace sps {

SwathEdit EditSwathRow(CSqliteDB& mainDb, QWidget* parent, const QString& project, std::int64_t rowid,
                       const QString& listedName) {
    using platform::ui;
    SwathEdit result;
    const QString table = QStringLiteral("swathes");
    const QStringList columns = {QStringLiteral("swath"), QStringLiteral("comment")};
    // The swath as stored now: only what the person changes is written back.
    db::EditedRow stored;
    const db::EditedRow::Read read = stored.read(mainDb, table, rowid, columns);
    if (read == db::EditedRow::Read::Failed) {
        ui().messageBox(stored.errorText());
        return result;
    }
    if (read == db::EditedRow::Read::Gone) {
        ui().messageBox(db::DeletedByAnotherUserMessage(QStringLiteral("Swath %1").arg(listedName)));
        result.end = SwathEdit::End::Deleted;
        return result;
    }
    CEditSwath dlg(parent);
    dlg.m_projectName = project;
    dlg.m_swathName = stored.text(columns[0]);
    dlg.m_comment = stored.text(columns[1]);
    dlg.OnInitDialog();
    if (ui().runModal(dlg) != platform::IDOK) return result;
    const db::EditedRow::TypedValues typed = {{columns[0], dlg.m_swathName}, {columns[1], dlg.m_comment}};
    // Both the list of edits for the message and the write below start from the same typed values
    // and the same baseline.
    const std::vector<db::ColumnEdit> edits = stored.edits(typed);
    // The message uses the name read before the edit: if 12 is renamed to 15 and refused, it
    // speaks of "Swath 12".
    const QString what = QStringLiteral("Swath %1").arg(stored.text(columns[0]));
    const db::RowEditOutcome outcome = stored.write(mainDb, typed);
    const QString refused = db::EditOutcomeText(what, outcome, edits);
    if (!refused.isEmpty()) ui().messageBox(refused);
    // Only a deleted row ends here. Another refusal has been told by now and goes on to the second
    // read.
    if (outcome.kind == db::RowEditOutcome::Kind::Deleted) {
        result.end = SwathEdit::End::Deleted;
        return result;
    }
    // The row shows what the file holds, written or not.
    db::EditedRow now;
    if (now.read(mainDb, table, rowid, columns) != db::EditedRow::Read::Found) return result;
    result.end = SwathEdit::End::Done;
    result.swath = now.text(columns[0]);
    result.comment = now.text(columns[1]);
    return result;
}

} // namespace sps
