#pragma once

#include "lines/SameNamePicker.h"

// Picks one of the acquired lines of a name to display on the map.
class CSelectAline : public CSameNamePicker {
    Q_OBJECT
public:
    enum : int { IDD = 459 };
    explicit CSelectAline(CzelmorApp& app, QWidget* parent = nullptr);

protected:
    QString caption() const override;
    void addColumns() override;
    void fill() override;
    QString noSelectionMessage() const override;
};
