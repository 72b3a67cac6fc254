#pragma once

#include "projects/SelectLinkedRows.h"

// Picks the acquisition swathes whose data a 3D processing project processed (the link3Dpps rows).
class CSelectSwathes : public CSelectLinkedRows {
    Q_OBJECT
public:
    // Columns of both lists.
    enum : int { SC_PROJECT, SC_YEAR, SC_SWATH, SC_ROWID, SC_COUNT };

    explicit CSelectSwathes(CzelmorApp& app, QWidget* parent = nullptr);

    // How the swathes belong to a processing project (its link3Dpps rows), for every write of them.
    static controls::PickerMembership membership();

protected:
    void addColumns(CListCtrlEx& list) override;
};
