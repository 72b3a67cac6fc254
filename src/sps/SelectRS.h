#pragma once

#include "sps/SelectSpsColumn.h"

// Picks the point-record column that "Set fields" changes, its operation and value.
class CSelectRS : public CSelectSpsColumn {
    Q_OBJECT
public:
    enum : int { IDD = 471 };
    explicit CSelectRS(QWidget* parent = nullptr);
};
