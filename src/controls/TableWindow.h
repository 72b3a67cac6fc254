#pragma once

#include "controls/ListCtrlOwner.h"
#include "controls/TableSpec.h"
#include "db/CellTable.h"
#include "db/Statement.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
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
    void OnListClick(int row);
    void OnShowNextSelected();
    void OnSelectAll();
    void OnUnselectAll();
    void OnFilterSelected();
    void OnSelectFromTextFile();

    // ----- list and search box
    void OnColumnClick(int column);
    void OnSearchChange(const QString& text);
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
    void resizeEvent(QResizeEvent* event) override;
    // The top of the client area below the menu bar.
    int clientTop() const;
    // Runs once the window's record set exists, before its columns are added; false stops the opening
    // with an empty window.
    virtual bool openingStarts();
    // Runs after the first fill of the opening; false leaves the list unsorted and unselected.
    virtual bool firstFillDone();

    CzelmorApp& m_app;

private:
    void buildControls();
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

    controls::TableSpec m_spec;
    std::unique_ptr<CSqliteDBRecordSet> m_set;
    CListCtrlEx* m_list = nullptr;
    QLineEdit* m_searchEdit = nullptr;
    CColorStatic* m_searchLabel = nullptr;
    QMenuBar* m_menuBar = nullptr;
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
    int m_sortColumn = 1;
    int m_selectedCursor = 1;
    bool m_initialised = false;
};
