/*
 * Declares the clients window, whose string members carry a row from OnInsert or OnUpdate into
 * EditRow.
 */
#pragma once

#include "reference/ReferenceTable.h"

// The clients with their countries, edited in CEditClient.
class CTableClients : public CReferenceTable {
    Q_OBJECT
public:
    enum : int { IDD = 33362, IDR_MENU = 33385, IDC_LIST = 33374 };

    explicit CTableClients(CzelmorApp& app, QWidget* parent = nullptr);

    void OnInsert() override;
    void OnUpdate() override;
    void OnDelete() override;
    void EditRow(const QString& caption);

    // Empty while a new client is being entered, otherwise the rowid of the client under edit.
    QString m_rowid;
    QString m_name;
    QString m_shortName;
    QString m_countryName;
    QString m_countryId;

protected:
    QString FilledTitle() const override;
};
