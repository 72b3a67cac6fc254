#pragma once

#include "controls/ListCtrlOwner.h"
#include "controls/TableSpec.h"
#include "db/CellTable.h"
#include "db/ListedRow.h"
#include "db/Statement.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

class CColorStatic;
class CListCtrlEx;
class CSqliteDBRecordSet;
class CzelmorApp;
class QAction;
class QKeyEvent;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPushButton;

namespace controls {
class DialogLayout;
}

// The common table window: a sortable owner-data list of the rows a TableSpec describes, with the search
// box, the five selection buttons and their Ctrl keys, the filter joined, saved and restored, the fill
// under the progress window, refresh and in-place row updates. A table window adds its own menus and
// handlers.
class CTableWindow : public QDialog, public ListCtrlOwner {
    Q_OBJECT
public:
    // Controls (their objectName).
    enum : int {
        IDC_SEARCH = 1000,
        IDC_LIST = 1001,
        IDC_SEARCH_LABEL = 1097,
        IDC_SELECT_ALL = 1332,
        IDC_UNSELECT_ALL = 1333,
        IDC_SHOW_SELECTED = 1573,
        IDC_FILTER_SELECTED = 1589,
        IDC_SELECT_FROM_TEXTFILE = 1604,
    };
    // What ApplyFilter did.
    enum : int { FILTER_FAILED = -1, FILTER_CANCELLED = 0, FILTER_LISTED = 1 };

    CTableWindow(CzelmorApp& app, controls::TableSpec spec, QWidget* parent = nullptr);
    ~CTableWindow() override;

    // Counts the rows and lists them with the saved filter (or all of them when unfiltered loading is
    // on). Runs once; later calls do nothing. Returns 0: the fill has set the focus.
    int OnInitDialog();
    bool initialised() const { return m_initialised; }
    // The opening stopped before anything could be listed (no main database, its bookkeeping refused):
    // such a window is not kept, the next command opens the table anew.
    bool openingFailed() const { return m_openingFailed; }

    // A statement into the window's record set on the main database; a failure shows "%s\n%s" and gives
    // 0. Texts run as one read-only SELECT; the form with values binds them.
    int RunQuery(const QString& sql);
    int RunQuery(const QString& sql, const std::vector<db::SqlValue>& values);
    // The record set of the last RunQuery.
    const CSqliteDBRecordSet& recordSet() const { return *m_set; }

    // Joins added to the current filter (asking how where needed), lists the rows it keeps, and only
    // then makes the joined filter current and saves it.
    int ApplyFilter(const controls::TableFilter& added);
    // Lists every row and saves the empty filter.
    void OnFilterUnfiltered();
    // Counts the rows again and re-applies the saved filter (or lists all rows when unfiltered loading
    // is on).
    void RefreshTable();
    // Counts the rows again and lists them under the current filter, asking nothing.
    void ReloadRows();
    // Reads the listed rows among rowids again and rewrites their cells in place.
    void UpdateRows(const QStringList& rowids);
    // Lists a row just inserted into the table (whatever the filter), counted as listed and as stored;
    // the caption follows. The display row it got, or -1 when it could not be read.
    int AppendRow(const QString& rowid);
    // Takes a deleted row out of the list and the counts; the row at its display position (or the last
    // row) is selected. False when the row is not listed.
    bool RemoveRow(const QString& rowid);
    // Says the rows a write by listed id left as stored (db::ListedRowsOutcome: intro, then a line naming
    // each) and shows them as the file holds them now: a row deleted elsewhere leaves the list, a row
    // changed elsewhere (another row under its id) is read again.
    void ShowRowsLeft(const db::ListedRowsOutcome& outcome, const QString& intro);
    // When the rows were listed (db::ListedRowCheck::setListedAt, db::DeleteListedRows): a row found
    // otherwise since is another program's change only where another connection wrote the file.
    const db::ListingMark& listedAt() const { return m_listedAt; }
    // A row of the list as the window listed it, with its listing's mark: what a write by listed id looks at.
    db::ListedRow listedRow(std::int64_t rowid, std::vector<std::pair<QString, QString>> identity,
                            const QString& what) const;
    // Lists the rows again, as stored, when the program committed the main database from elsewhere (another
    // window, the map, an editor) since the window last listed or wrote them; the selected rows and the
    // current row stay where they are still listed. True when it listed them again. A window's own commands
    // keep their rows in step themselves: what they write is not listed again.
    bool TakeUpOwnWrites();
    // Lists the rows again as the file holds them, under the current filter (the rows "Filter selected" kept
    // are read again); the selected rows, the current row and the scroll stay where the rows are still
    // listed, and a selected row that is gone leaves nothing selected in its place.
    void ListAgain();
    // A command found the listed row what names deleted: says so, naming another user only where another
    // connection wrote the file since the listing, and lists the rows again as stored, as the message says.
    void SayListedRowGone(const QString& what);
    // After a delete by listed ids: a failure is said; the rows left are said and shown (ShowRowsLeft).
    // True when a row was deleted (the caller takes it out of the list).
    bool SayListedDelete(const db::ListedRowsOutcome& deleted, const QString& intro);
    // Takes the row at a display row out of the list and selects the row above it (the first row when it
    // was the first); counts and caption stay.
    void RemoveListedRow(int row);

    const controls::TableFilter& filter() const { return m_filter; }
    // The filter the last filter command asked for (current once listed).
    const controls::TableFilter& pendingFilter() const { return m_pending; }
    int totalCount() const { return m_totalCount; }
    int listedCount() const { return m_listedCount; }
    int columnCount() const { return m_columnCount; }
    int sortColumn() const { return m_sortColumn; }
    int selectedCursor() const { return m_selectedCursor; }
    void setSelectedCursor(int cursor) { m_selectedCursor = cursor; }
    const QString& searchText() const { return m_searchText; }
    const controls::TableSpec& spec() const { return m_spec; }

    // ----- the selection tools
    // A click in the list at a display row (-1 below the rows), after the list applied it.
    virtual void OnListClick(int row);
    virtual void OnShowNextSelected();
    virtual void OnSelectAll();
    virtual void OnUnselectAll();
    virtual void OnFilterSelected();
    virtual void OnSelectFromTextFile();

    // ----- list and search box
    virtual void OnColumnClick(int column);
    virtual void OnSearchChange(const QString& text);
    void OnDblClick();

    // A key press or release seen by one of the window's controls; true when handled and not passed on.
    // Ctrl is read from the event's own modifiers.
    bool OnKey(QKeyEvent* event);

    // ----- menus and commands. A command without a handler stays disabled.
    QMenu* addMenu(const QString& title);
    QAction* addCommand(QMenu* menu, int id, const QString& label);
    QAction* commandAction(int id) const;
    // Gives the command its handler and enables it.
    void setCommandHandler(int id, std::function<void()> handler);
    // Runs the command when it is enabled and, for an edit command, the edit right is held.
    bool runCommand(int id);

    CListCtrlEx* list() const { return m_list; }
    QLineEdit* searchEdit() const { return m_searchEdit; }
    QPushButton* button(int id) const;
    QMenuBar* menuBar() const { return m_menuBar; }
    QMenu* menu(const QString& title) const;
    const PackedCellTable& rows() const { return m_rows; }

    // ListCtrlOwner
    void getColumnColors(CListCtrlEx& list, int column, CellColors& colors) override;
    void sortColumnChanged(CListCtrlEx& list, int column) override;
    void contextMenu(CListCtrlEx& list, const QPoint& globalPos) override;

public slots:
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;
    // A window whose rows are not the main database's listing (another connection, stored values
    // formatted when shown) fills and attaches them here at opening; true when it did, and the kit then
    // runs no count or listing query of its own.
    virtual bool fillOwnRows() { return false; }
    // Attaches rows the window holds itself and sorts them by the list's current keys.
    void showCells(CellTable* cells);

    // The area below the menu bar that holds the controls: a window's own controls go in it, placed
    // where the kit's controls are.
    QWidget* clientArea() const { return m_client; }
    // Runs after every fill, once the rows are shown, the caption set and the first row selected.
    virtual void OnListFilled() {}
    // Replaces the text of a listed cell (display row); the rows keep their places.
    void setListedCell(int row, int column, const QString& text);
    // Takes a listed row (display row) out of the list; the other rows keep their order.
    void removeListedRow(int row);
    // Orders the listed rows by the text of a column, as a list of the ascending style keeps them
    // (equal texts in listing order); a sort chosen later by the person still applies on top.
    void orderRowsByText(int column);
    // Runs once the window's record set exists, before its columns are added; false stops the opening
    // with an empty window.
    virtual bool openingStarts();
    // For a window whose columns depend on what it opens: replaces the columns before they are added.
    void setColumns(std::vector<controls::TableColumn> columns) { m_spec.columns = std::move(columns); }
    // Runs after the first fill of the opening; false leaves the list unsorted and unselected.
    virtual bool firstFillDone();
    // For a window's own changes of its rows in place: the rows, then attached to the list again with the
    // sort re-applied. The selected rows and the current row stay with their rowids wherever the sort puts
    // them; after rows were taken out nothing stays selected (the window selects what it means to).
    PackedCellTable& editableRows() { return m_rows; }
    void reattachRows();
    // The counts after the window removed rows itself; the caption follows.
    void setCounts(int listed, int total);

    CzelmorApp& m_app;

private:
    void buildControls();
    // The window's first showing: where its kind was last closed ("Workspace"/"Table<objectName>Left",
    // ...), else cascaded below the main window's ribbon.
    void placeAtOpening();
    QString placementKey() const;
    QPoint cascadedPosition(QSize size) const;
    void updateEditPopup();
    bool needsEditRight(QAction* action, int id) const;
    int countRows();
    int runListingQuery(const QString& sql);
    void fillList();
    void showRows(PackedCellTable&& rows);
    void setCaption();
    void selectFirstRow();
    void setShowSelectedText(const QString& text);
    void applyStartFilter(bool refreshing = false);
    int askFilterJoin(const controls::TableFilter& added);
    void showMessages(const QStringList& messages);
    void watchKeys(QWidget* widget);
    // Lays the listed rows out in display order, so that data rows and display rows are the same.
    void takeDisplayOrder();
    // The program committed the main database somewhere: a window on the screen, not running a command and
    // not under another modal window, lists what is stored at once; the others when next shown or used.
    void ownCommitsMade();
    // The main database's commits by the program's own connections so far (0 where they are not counted).
    std::uint64_t ownCommitsNow() const;

    controls::TableSpec m_spec;
    std::unique_ptr<CSqliteDBRecordSet> m_set;
    CListCtrlEx* m_list = nullptr;
    QLineEdit* m_searchEdit = nullptr;
    CColorStatic* m_searchLabel = nullptr;
    QMenuBar* m_menuBar = nullptr;
    QWidget* m_client = nullptr;
    std::map<int, QPushButton*> m_buttons;
    std::map<int, QAction*> m_actions;
    std::map<int, std::function<void()>> m_handlers;
    controls::DialogLayout* m_layout = nullptr;
    PackedCellTable m_rows;
    controls::TableFilter m_filter;
    controls::TableFilter m_pending;
    QString m_searchText;
    int m_columnCount = 0;
    int m_totalCount = 0;
    int m_listedCount = 0;
    // The opening or a refresh has just counted the table: the listing that follows need not count again.
    bool m_countedForListing = false;
    int m_sortColumn = 1;
    int m_selectedCursor = 1;
    bool m_initialised = false;
    bool m_openingFailed = false;
    bool m_placed = false;
    // The rows come from the window itself (fillOwnRows), not from a listing of the main database.
    bool m_ownRows = false;
    // The rows are those "Filter selected" kept, not a listing of the current filter.
    bool m_selectedListing = false;
    db::ListingMark m_listedAt;
    // The program's commits of the main database the rows show (the listing's, and the window's own
    // commands' since).
    std::uint64_t m_ownSeen = 0;
    int m_commandDepth = 0;
    int m_ownCommitListener = 0;
};
