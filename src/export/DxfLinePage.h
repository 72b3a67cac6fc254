#pragma once

#include "controls/ListCtrlOwner.h"
#include "mapview/MapRecords.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class CListCtrlEx;
class CSqliteDBRecordSet;
class QGridLayout;
class QHBoxLayout;
class QLineEdit;

namespace mapexport {

struct Dxf2DLineTexts;

// What the DXF pages of lines share: the look-ups on the main database with their error box, the layer
// drop-down of the lists ("0" to "7"), size edits that copy their text at every change, and the
// selected row of a list.
class CDxfLinePage : public QWidget, public ListCtrlOwner {
    Q_OBJECT
public:
    static constexpr int kLayerColumn = 2;
    // The column of a line row holding its index in the view's lines.
    static constexpr int kLineIndexColumn = 4;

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

    // The left column of a 2D lines page: the counts under countsCaption (between ticks, between
    // annotations), then the sizes in mm; gives the sizes grid, whose rows 0 to 3 are taken.
    QGridLayout* Add2DLineTexts(QHBoxLayout* top, const QString& countsCaption, Dxf2DLineTexts& texts);
    // The projects over the owners of the lines, then the lines, with their double clicks.
    void AddLayerLists(QHBoxLayout* top, CListCtrlEx*& projects, int projectsId, CListCtrlEx*& owners,
                       int ownersId, CListCtrlEx*& lines, int linesId, std::function<void()> projectClicked,
                       std::function<void()> ownerClicked);
    // The columns of the projects list (the layer in column 3, the client in column 4), and of the owners
    // list under idHeading and heading (the layer in column 2).
    static void AddProjectColumns(CListCtrlEx& projects);
    static void AddOwnerColumns(CListCtrlEx& owners, const QString& idHeading, const QString& heading);
    // Asks for the layer of the selected row of list (id in column 0, name in column 1, layer in
    // layerColumn) and writes it into the row; false when no row is selected.
    bool PickRowLayer(CListCtrlEx& list, int layerColumn, QString& id, QString& layer);
    // Writes layer into the layer column of every row of lines whose column holds id, hands each such
    // row's view index (column 4) to store, then repaints the list.
    static void SetLineLayers(CListCtrlEx& lines, int column, const QString& id, const QString& layer,
                              const std::function<void(long long index, const QString& layer)>& store);

    std::unique_ptr<CSqliteDBRecordSet> m_recordSet;
};

} // namespace mapexport
