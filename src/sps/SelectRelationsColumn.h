#pragma once

#include "sps/SelectSpsColumn.h"

// Picks the relation column that "Modify fields" changes, its operation and value.
class CSelectRelationsColumn : public CSelectSpsColumn {
    Q_OBJECT
public:
    enum : int { IDD = 470 };
    explicit CSelectRelationsColumn(QWidget* parent = nullptr);
};
