#pragma once

#include "sps/SpsRecordWindow.h"

// The receivers or sources of one acquired 2D line or one swath: search, stepping through the selected
// rows, the record editor, deleting records, exchanging easting and northing and changing a column of the
// selected records.
class CTablePointRecords : public CSpsRecordWindow {
    Q_OBJECT
public:
    enum : int { IDD = 444, IDC_EXCHANGE = 1594, IDC_SET_FIELDS = 1662, ID_DELETE_SELECTED = 34010 };

    explicit CTablePointRecords(CzelmorApp& app, QWidget* parent = nullptr);
    ~CTablePointRecords() override;

    // "receivers" or "sources"; any other text is taken as "receivers".
    QString m_table;

    // (Re)loads the rows from the SPS database; true when rows were loaded.
    bool FillList();

    void OnExchangeEN();
    void OnDeleteSelected();
    void OnSetFields();
    void OnEdit() { editRecord(); }

    QString table() const;
    // What a delete says: the line's or swath's stored figures are out of date, and how to renew them.
    QString staleFiguresMessage() const;

protected:
    bool fillOwnRows() override;
    QString errorPrefix() const override { return QStringLiteral("TablePointRecords: "); }
    void editRecord() override;
};
