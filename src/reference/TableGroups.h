/*
 * Declares the list window for groups, adding ids and a title to CReferenceTable and overriding no
 * command.
 */
#pragma once

#include "reference/ReferenceTable.h"

// The user groups, read only.
class CTableGroups : public CReferenceTable {
    Q_OBJECT
public:
    enum : int { IDD = 378, IDC_LIST = 1196 };

    explicit CTableGroups(CzelmorApp& app, QWidget* parent = nullptr);

protected:
    QString FilledTitle() const override;
};
