#pragma once

#include "lines/SameNamePicker.h"

// Picks one of the acquired lines of a name, for linking SPS data to a processed line.
class CMoreAlines : public CSameNamePicker {
    Q_OBJECT
public:
    enum : int { IDD = 426 };
    explicit CMoreAlines(CzelmorApp& app, QWidget* parent = nullptr);

protected:
    QString caption() const override;
    void addColumns() override;
    void fill() override;
    QString noSelectionMessage() const override;
};
