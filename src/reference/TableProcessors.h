/*
 * Declares the processors list, whose commands share the three public strings below as the input
 * of the editor.
 */
#pragma once

#include "reference/ReferenceTable.h"

// The processors: their names and initials, edited in CEditProcessor.
class CTableProcessors : public CReferenceTable {
    Q_OBJECT
public:
    enum : int { IDD = 33363, IDR_MENU = 33367, IDC_LIST = 33202 };

    explicit CTableProcessors(CzelmorApp& app, QWidget* parent = nullptr);

    void OnInsert() override;
    void OnUpdate() override;
    void OnDelete() override;
    // Takes the row from m_rowid, m_name and m_initials; an empty m_rowid means a new processor.
    void EditRow(const QString& caption);

    QString m_rowid;
    QString m_name;
    QString m_initials;

protected:
    QString FilledTitle() const override;
};
