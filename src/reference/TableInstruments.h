#pragma once

#include "reference/NameTable.h"

// The recording instruments; a deletion also clears the references of the acquired lines.
class CTableInstruments : public CNameTable {
    Q_OBJECT
public:
    enum : int { IDD = 442, IDR_MENU = 443, IDC_LIST = 1001 };

    explicit CTableInstruments(CzelmorApp& app, QWidget* parent = nullptr);

protected:
    QString FilledTitle() const override;
};
