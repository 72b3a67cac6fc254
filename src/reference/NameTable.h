#pragma once

#include "reference/ReferenceTable.h"

#include <QStringList>

// What a one-name reference window says and runs: prompt captions, statements and the delete question.
struct NameTableTexts {
    QString insertCaption;
    QString updateCaption;
    // The name bound first.
    QString insertSql;
    // The name, then the rowid as an integer.
    QString updateSql;
    // "%1" and "%2": the name and the rowid, or the rowid and the name when rowidFirst is set.
    QString deleteQuestion;
    bool rowidFirst = false;
    // Each with the rowid; all or none of them take effect.
    QStringList deleteSql;
    // Set for a table whose ids other tables keep: a new row takes an id none of them holds
    // (reference::InsertNewRow into table's nameColumn), and a delete first says how many rows use the
    // row, naming it as "<name> <what>".
    QString table;
    QString nameColumn;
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
};
