#include "reference/NameTable.h"

#include "app/zelmorApp.h"
#include "controls/GetString.h"
#include "controls/ListCtrlEx.h"
#include "db/ReferenceIds.h"
#include "db/RowEdit.h"
#include "platform/Ui.h"
#include "reference/InsertNewRow.h"
#include "reference/StatementChain.h"
#include "reference/StoredRow.h"

using platform::ui;

CNameTable::CNameTable(CzelmorApp& app, reference::ReferenceFamily family, controls::TableSpec spec,
                       NameTableTexts texts, QWidget* parent)
    : CReferenceTable(app, std::move(family), std::move(spec), parent), m_texts(std::move(texts)) {}

void CNameTable::OnInsert() {
    m_name.clear();
    EditRow(m_texts.insertCaption);
}

void CNameTable::OnUpdate() {
    const int row = selectedRow();
    if (row < 0) return;
    // The prompt shows the name as the file holds it now, not as the list was filled.
    m_rowid = cellText(row, 0);
    const reference::StoredRow stored =
        reference::ReadStoredRow(*m_app.m_mainDb, m_texts.table, m_rowid.toLongLong(), {m_texts.column});
    if (!stored.read) {
        ui().messageBox(stored.error);
        return;
    }
    if (!stored.found) {
        ui().messageBox(db::DeletedByAnotherUserMessage(m_texts.rowName.arg(cellText(row, 1))));
        FillList();
        return;
    }
    m_stored = stored.values.front();
    m_name = stored.text(0);
    EditRow(m_texts.updateCaption);
}

void CNameTable::EditRow(const QString& caption) {
    CGetString prompt(this);
    prompt.m_caption = caption;
    prompt.m_text = m_name;
    if (ui().runModal(prompt) != platform::IDOK) return;
    const QString text = prompt.m_text;

    if (caption.contains(QStringLiteral("Insert"))) {
        const int inserted = m_texts.table.isEmpty()
                                 ? m_app.ExecuteMainSql(m_texts.insertSql, {text})
                                 : reference::InsertNewRow(m_app, m_texts.table, {m_texts.column}, {text});
        if (!inserted) return;
        FillList();
        selectOnly(findRow(1, text));
        return;
    }

    if (text == m_name) return;
    // Written only while the row still holds the name the prompt showed; whatever happened, the list
    // then shows what the file holds.
    const db::RowEditOutcome outcome = db::WriteRowEdit(*m_app.m_mainDb, m_texts.table, m_rowid.toLongLong(),
                                                        {{m_texts.column, m_stored, text}});
    FinishRowEdit(outcome, m_rowid, m_texts.rowName.arg(m_name), {db::literal(text)});
}

void CNameTable::OnDelete() {
    const int row = selectedRow();
    if (row < 0) return;
    const QString rowid = cellText(row, 0);
    const QString name = cellText(row, 1);
    QString question = m_texts.rowidFirst ? m_texts.deleteQuestion.arg(rowid, name)
                                          : m_texts.deleteQuestion.arg(name, rowid);
    if (!m_texts.what.isEmpty()) {
        const platform::Result<std::int64_t> users =
            db::CountReferences(*m_app.m_mainDb, m_texts.table, rowid.toLongLong());
        if (!users) {
            ui().messageBox(users.message());
            return;
        }
        if (users.value() > 0)
            question = QStringLiteral("%1 %2 is referenced in %3 rows.\nStill want to delete it?")
                           .arg(name, m_texts.what, QString::number(users.value()));
    }
    if (ui().messageBox(question, QString(), platform::MB_YESNO) != platform::IDYES) return;
    QStringList statements = m_texts.deleteSql;
    if (m_texts.clearsReferences) statements += reference::ClearReferencesSql(m_texts.table);
    const reference::ChainResult result = reference::RunStatementChain(*m_app.m_mainDb, statements, {rowid});
    if (!result.ok) {
        ui().messageBox(QStringLiteral("%1\n%2").arg(result.failedSql, result.errorText));
        return;
    }
    RemoveRowSelectingAbove(row);
}

#include "moc_NameTable.cpp"
