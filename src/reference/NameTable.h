#pragma once

#include "db/ListedRow.h"
#include "reference/ReferenceTable.h"

#include <QStringList>

// What a one-name reference window says and runs: prompt captions, statements and the delete question.
struct NameTableTexts {
    QString insertCaption;
    QString updateCaption;
    // The name bound first.
    QString insertSql;
    // "%1" and "%2": the name and the rowid, or the rowid and the name when rowidFirst is set.
    QString deleteQuestion;
    bool rowidFirst = false;
    // Each with the rowid; all or none of them take effect.
    QStringList deleteSql;
    // The delete also clears, with the statements above, every column that refers to the row (the columns
    // the delete's question counts), so that no row keeps the deleted id.
    bool clearsReferences = false;
    // The table, which a new row enters with an id no stored row refers to (reference::InsertNewRow), a
    // delete counts the rows that use the row of (naming it as "<name> <what>"), and an update reads when
    // the prompt opens and writes back only when the person changed the name.
    QString table;
    // Its name column.
    QString column;
    // "%1" the name: how the messages of an update name the row ("Contractor %1").
    QString rowName;
    // How a delete's question names the kind of row ("contractor"); empty: the table's ids are kept by
    // no other table and a delete asks as before.
    QString what;
};

// A reference window over a table that holds one name per row, typed into the one-line prompt.
class CNameTable : public CReferenceTable {
    Q_OBJECT
public:
    CNameTable(CzelmorApp& app, reference::ReferenceFamily family, controls::TableSpec spec,
               NameTableTexts texts, QWidget* parent = nullptr);

    void OnInsert() override;
    void OnUpdate() override;
    void OnDelete() override;
    void EditRow(const QString& caption);

    const NameTableTexts& texts() const { return m_texts; }

    QString m_name;

private:
    NameTableTexts m_texts;
    // The row an update edits and its name as the file held it when the prompt opened.
    QString m_rowid;
    db::SqlValue m_stored;
    // When m_stored was read.
    db::ListingMark m_storedAt;
};
