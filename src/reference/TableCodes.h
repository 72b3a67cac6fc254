#pragma once

#include "reference/ReferenceTable.h"

// The project codes with their descriptions, edited in CEditCode; open to everyone.
class CTableCodes : public CReferenceTable {
    Q_OBJECT
public:
    enum : int { IDD = 434, IDR_MENU = 435, IDC_LIST = 1001 };

    explicit CTableCodes(CzelmorApp& app, QWidget* parent = nullptr);

    void OnInsert() override;
    void OnUpdate() override;
    void OnDelete() override;
    void EditRow(const QString& rowid);
};
