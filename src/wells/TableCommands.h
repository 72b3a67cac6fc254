#pragma once

#include "app/DisplayRequests.h"
#include "reference/StoredRow.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class CListCtrlEx;
class CSqliteDB;
class CTableWindow;
class CzelmorApp;
class QMenu;
class QPoint;
class QWidget;

namespace wells {

struct ListedWell;

// Where a list keeps the cells the listings and checks read.
struct ListedColumns {
    int rowid = 0;
    int name = 1;
    int country = -1;
    int projection = -1;
    int easting = -1;
    int northing = -1;
};
// The cells of rows (display rows) as the listings and checks read them; a column of -1 reads empty.
std::vector<ListedWell> ListedRowsOf(const CListCtrlEx& list, const std::vector<int>& rows,
                                     const ListedColumns& columns);
// Every listed row, in display order.
std::vector<int> AllRows(const CListCtrlEx& list);
// Writes a report into the working directory under title and opens it in the text editor.
void WriteReport(CzelmorApp& app, const QString& fileName, const QString& title, const QString& body);

// CSelectOne over a reference table, preselecting the value given; the end code, with the picked rowid and
// value on OK (both empty after Clear).
int SelectOne(CzelmorApp& app, QWidget* parent, const QString& caption, const QString& table,
              const QString& column, QString& rowid, QString& value, const QString& preselected = QString());
// The same, true only for a real pick (not Cancel, not Clear).
bool PickOne(CzelmorApp& app, QWidget* parent, const QString& caption, const QString& table,
             const QString& column, QString& rowid, QString& value);
// CGetString under caption; true with the typed text on OK.
bool AskString(QWidget* parent, const QString& caption, QString& text);

// The context menu of the folder's table windows: Edit with Update and Delete, greyed without a selected
// row, shown only with the edit right. It replaces previous, and is returned.
QMenu* ShowEditContextMenu(CTableWindow& window, CzelmorApp& app, QMenu* previous, const QPoint& globalPos,
                           int contextMenuId, int updateId, int deleteId);

// The first selected row of the list; without one, noSelectionText is shown and -1 returned.
int FirstSelectedRow(CListCtrlEx& list, const QString& noSelectionText);

// Lists a row just inserted as a reload would show it, alone selected, scrolled into view, the list
// focused.
void ListInsertedRow(CTableWindow& window, std::int64_t rowid);

// Reads columns of the listed row of rowid in table as the file holds it now, for an editor to open on.
// Without it nothing is to be edited: the engine's text is shown, or, when another user deleted the row,
// that message (what names the row) and the row leaves window's list.
std::optional<reference::StoredRow> ReadRowToEdit(CSqliteDB& db, CTableWindow& window, const QString& table,
                                                  const QString& rowid, const QStringList& columns,
                                                  const QString& what);

// After an edit's write, with the editor closed: says why the edit is not in the file when it is not
// (the message keeps what the person gave), and shows the row as the file holds it; a row another
// program deleted leaves the list.
void FinishRowEdit(CTableWindow& window, const db::RowEditOutcome& edit, const QString& rowid,
                   const QString& what, const QStringList& given);

// One listed row as the map is asked to show it.
struct DisplayItem {
    QString projection;
    // Empty: looked up by the projection's name.
    QString projectionId;
    QString name;
    std::int64_t id = 0;
};
// Where the view keeps the ids of one kind of object to show.
using DisplayList = std::vector<std::int64_t> app::DisplayRequests::*;
// Hands the selected rows to the map: each row whose projection the person accepts is requested (itemOf
// false passes a row over); a cancelled question requests nothing. With a request the window ends with
// IDOK and the view reloads; otherwise it stays open. Without a selected row noSelectionText, when given,
// is shown.
void DisplaySelectedRows(CTableWindow& window, CzelmorApp& app, DisplayList list,
                         const QString& noSelectionText,
                         const std::function<bool(int row, DisplayItem& item)>& itemOf);

} // namespace wells
