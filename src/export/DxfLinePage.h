#pragma once

#include "controls/ListCtrlOwner.h"
#include "mapview/MapRecords.h"

#include <QString>
#include <QWidget>

#include <memory>

class CListCtrlEx;
class CSqliteDBRecordSet;
class QGridLayout;
class QLineEdit;

namespace mapexport {

// What the DXF pages of lines share: the look-ups on the main database with their error box, the layer
// drop-down of the lists ("0" to "7"), size edits that copy their text at every change, and the
// selected row of a list.
class CDxfLinePage : public QWidget, public ListCtrlOwner {
    Q_OBJECT
public:
    static constexpr int kLayerColumn = 2;

    explicit CDxfLinePage(QWidget* parent = nullptr);
    ~CDxfLinePage() override;

    // Runs sql with key bound on the main database; after a failure shows "%s\n%s" (the statement with
    // the key written in, the engine's words) and gives 0. cell is the first cell of the first row, ""
    // when there is none.
    int QueryWithErrorBox(const QString& sql, mapview::RowId key, QString& cell);
    // The layer drop-down of column 2: "0" to "7".
    void getComboItems(CListCtrlEx& list, int column, ComboItemsRequest& request) override;

    // The first selected row of list; -1 when none is.
    static int SelectedRow(const CListCtrlEx& list);

    QString m_sql;

protected:
    // An edit in grid at (row, 1) with its label at (row, 0) whose every change is copied into member.
    QLineEdit* AddSizeEdit(QGridLayout* grid, int row, int id, const QString& label, QString& member);
    // A list with grid lines that sorts on a heading click.
    CListCtrlEx* MakeList(int id);

    std::unique_ptr<CSqliteDBRecordSet> m_recordSet;
};

} // namespace mapexport
