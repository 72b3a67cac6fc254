#pragma once

#include "reference/NameTable.h"

// The geophysical contractors; a deletion also clears the references of the acquisition tables.
class CContractors : public CNameTable {
    Q_OBJECT
public:
    enum : int { IDD = 33378, IDR_MENU = 33380, IDC_LIST = 33383 };

    explicit CContractors(CzelmorApp& app, QWidget* parent = nullptr);

protected:
    QString FilledTitle() const override;
};
