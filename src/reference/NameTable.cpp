#include "reference/NameTable.h"

#include "app/zelmorApp.h"
#include "controls/GetString.h"
#include "controls/ListCtrlEx.h"
#include "db/ListedRow.h"
#include "db/ReferenceIds.h"
#include "db/RowEdit.h"
#include "platform/Ui.h"
#include "reference/InsertNewRow.h"
#include "reference/ReferenceDelete.h"
#include "reference/StatementChain.h"
#include "reference/StoredRow.h"

#include <cstdint>
#include <optional>
#include <vector>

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
        SayListedRowGone(m_texts.rowName.arg(cellText(row, 1)));
        return;
    }
    m_stored = stored.values.front();
    m_storedAt = stored.readAt;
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
                                                        {{m_texts.column, m_stored, text}}, m_storedAt);
    FinishRowEdit(outcome, m_rowid, m_texts.rowName.arg(m_name), {db::literal(text)});
}

void CNameTable::OnDelete() {
    const int row = selectedRow();
    if (row < 0) return;
    const QString rowid = cellText(row, 0);
    const QString name = cellText(row, 1);
    CSqliteDB& db = *m_app.m_mainDb;
    // The rows that keep its id, as the question states them, counted again inside the delete; a table
    // whose ids no other table keeps has no figure.
    const reference::ReferenceCounts counts =
        m_texts.what.isEmpty()
            ? reference::ReferenceCounts(
                  []() -> platform::Result<std::vector<std::int64_t>> { return std::vector<std::int64_t>{}; })
            : reference::RowsReferringTo(db, m_texts.table, rowid.toLongLong());
    const reference::ReferenceQuestion ask = [&](const std::vector<std::int64_t>& asked,
                                                 const QString& changed) -> std::optional<QStringList> {
        QString question = m_texts.rowidFirst ? m_texts.deleteQuestion.arg(rowid, name)
                                              : m_texts.deleteQuestion.arg(name, rowid);
        if (!asked.empty() && asked.front() > 0)
            question = QStringLiteral("%1 %2 is referenced in %3 rows.\nStill want to delete it?")
                           .arg(name, m_texts.what, QString::number(asked.front()));
        if (ui().messageBox(changed + question, QString(), platform::MB_YESNO) != platform::IDYES)
            return std::nullopt;
        // The references are cleared first: the row's own delete comes last.
        QStringList statements;
        if (m_texts.clearsReferences) statements += reference::ClearReferencesSql(m_texts.table);
        statements += m_texts.deleteSql;
        return statements;
    };
    // The row listed under that id, not one another program stored under it since.
    FinishDelete(row, reference::AskAndDeleteReference(
                          db, counts, ask, m_texts.table,
                          listedRow(rowid.toLongLong(), {{m_texts.column, name}},
                                    m_texts.rowName.arg(name) + QStringLiteral(" (%1)").arg(rowid)),
                          db::DeletedByAnotherUserMessage(m_texts.rowName.arg(name)),
                          [](const QString& text) { ui().messageBox(text); }));
}

#include "moc_NameTable.cpp"
