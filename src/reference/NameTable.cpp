#include "reference/NameTable.h"

#include "app/zelmorApp.h"
#include "controls/GetString.h"
#include "controls/ListCtrlEx.h"
#include "db/RowEdit.h"
#include "platform/Ui.h"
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
        if (!m_app.ExecuteMainSql(m_texts.insertSql, {text})) return;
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
    const QString question = m_texts.rowidFirst ? m_texts.deleteQuestion.arg(rowid, name)
                                                : m_texts.deleteQuestion.arg(name, rowid);
    if (ui().messageBox(question, QString(), platform::MB_YESNO) != platform::IDYES) return;
    const reference::ChainResult result =
        reference::RunStatementChain(*m_app.m_mainDb, m_texts.deleteSql, {rowid});
    if (!result.ok) {
        ui().messageBox(QStringLiteral("%1\n%2").arg(result.failedSql, result.errorText));
        return;
    }
    RemoveRowSelectingAbove(row);
}
