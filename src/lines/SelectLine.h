#pragma once

#include "lines/SameNamePicker.h"

// Picks one of the processed lines of a name to display on the map, showing the project of each.
class CSelectLine : public CSameNamePicker {
    Q_OBJECT
public:
    enum : int { IDD = 458 };
    explicit CSelectLine(CzelmorApp& app, QWidget* parent = nullptr);

protected:
    QString caption() const override;
    void addColumns() override;
    void fill() override;
    QString noSelectionMessage() const override;
};
