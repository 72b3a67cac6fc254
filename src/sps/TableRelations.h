#pragma once

#include "sps/SpsRecordWindow.h"

// The relation records of one acquired 2D line or one swath: search, stepping through the selected rows,
// the relation editor and changing a column of the selected records.
class CTableRelations : public CSpsRecordWindow {
    Q_OBJECT
public:
    enum : int { IDD = 446, IDC_MODIFY_FIELDS = 1662 };

    explicit CTableRelations(CzelmorApp& app, QWidget* parent = nullptr);
    ~CTableRelations() override;

    // Makes the SPS database of the line or swath current and loads the rows; true when rows were loaded.
    bool FillList();

    void OnModifyFields();
    void OnEdit() { editRecord(); }

protected:
    bool fillOwnRows() override;
    QString errorPrefix() const override { return QStringLiteral("sps2DNew: "); }
    void editRecord() override;
};
