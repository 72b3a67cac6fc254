#pragma once

#include "projects/SelectLinkedRows.h"

// Picks the VSP acquisitions whose data a VSP processing project processed (the ppLinkVSP rows).
class CSelectAVSP : public CSelectLinkedRows {
    Q_OBJECT
public:
    // Columns of both lists.
    enum : int { VC_ROWID, VC_VSP, VC_YEAR, VC_COUNT };

    explicit CSelectAVSP(CzelmorApp& app, QWidget* parent = nullptr);

protected:
    void addColumns(CListCtrlEx& list) override;
};
