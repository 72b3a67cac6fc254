/*
 * Declares the list window for processing types; CNameTable carries the commands, and this class
 * gives its ids and title.
 */
#pragma once

#include "reference/NameTable.h"

// The processing types of processed lines.
class CTableProcessingTypes : public CNameTable {
    Q_OBJECT
public:
    enum : int { IDD = 371, IDR_MENU = 33380, IDC_LIST = 1193 };

    explicit CTableProcessingTypes(CzelmorApp& app, QWidget* parent = nullptr);

protected:
    QString FilledTitle() const override;
};
