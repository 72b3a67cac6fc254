#pragma once

#include "controls/ListCtrlOwner.h"
#include "db/Statement.h"
#include "lines/LineReferenceNames.h"
#include "lines/LineRows.h"
#include "lines/LinesFilter.h"

#include <QDialog>
#include <QPointer>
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

// The table window of processed 2D lines: lists the lines the current filter keeps, with the names
// behind their references, and is where every command on processed lines starts. One instance lives
// as the modeless window of the "Lines" command; with modeless lines off each command runs a fresh one
// modally.
class CTableLines : public QDialog, public ListCtrlOwner {
    Q_OBJECT
public:
    // Dialog, menus and controls (the controls' objectName).
    enum : int {
        IDD = 336,
        IDR_MENU = 337,
        IDR_CONTEXT_MENU = 440,
        IDC_SEARCH = 1000,
        IDC_LIST = 1001,
        IDC_SEARCH_LABEL = 1097,
        IDC_SELECT_ALL = 1332,
        IDC_UNSELECT_ALL = 1333,
        IDC_SHOW_SELECTED = 1573,
        IDC_FILTER_SELECTED = 1589,
        IDC_SELECT_FROM_TEXTFILE = 1604,
    };
    // Menu commands.
    enum : int {
        ID_FILTER_BYCOUNTRY = 32997,
        ID_FILTER_BYPROJECTION = 32999,
        ID_FILTER_UNFILTERED = 33001,
        ID_FILTER_INLINENAME = 33041,
        ID_FILTER_BYLINETYPE = 33042,
        ID_FILTER_BYPROCESSOR = 33044,
        ID_FILTER_BYPROJECT = 33046,
        ID_FILTER_BYCLIENT = 33048,
        ID_FILTER_BYYEAR = 33052,
        ID_FILTER_NOCDPCOORDS = 33411,
        ID_FILTER_HAVECDPCOORDS = 33946,
        ID_FILTER_NOSPS = 33949,
        ID_FILTER_HAVESPS = 33948,
        ID_FILTER_BELONGINGTOPROJECT = 33474,
        ID_FILTER_NOTBELONGINGTOPROJECT = 33475,
        ID_EDIT_UPDATE = 33006,
        ID_EDIT_DELETE = 32869,
        ID_EDIT_INSERTFROMTEXTFILE = 34029,
        ID_EDIT_UPDATEYEARFROMTEXTFILE = 34054,
        ID_EDIT_SETCOUNTRYCLIENT = 34068,
        ID_EDIT_LINKACQUIREDLINES = 34170,
        ID_SPS_INSERT = 33407,
        ID_SPS_CREATE = 33472,
        ID_UKOOA_INSERT = 33815,
        ID_UKOOA_CREATE = 34058,
        ID_CROSSINGS_ALL = 33060,
        ID_CROSSINGS_SELECTED = 33061,
        ID_LIST_SAMENAMES = 33691,
        ID_LIST_CHECKLENGTH = 34266,
        ID_EXPORT_ALL = 34078,
        ID_EXPORT_SELECTED = 33062,
        ID_EXPORT_FROMTEXTFILE = 34223,
        ID_SET_PROJECTION = 33931,
        ID_SET_YEAR = 34171,
        ID_SET_PROCESSINGTYPE = 34172,
        ID_SET_COUNTRY = 34185,
        ID_SET_CLIENT = 34186,
        ID_DISPLAY_SELECTED = 33031,
        ID_DISPLAY_ALL = 33033,
    };
    // What ApplyFilter did.
    enum : int { FILTER_FAILED = -1, FILTER_CANCELLED = 0, FILTER_LISTED = 1 };

    explicit CTableLines(CzelmorApp& app, QWidget* parent = nullptr);
    ~CTableLines() override;

    // Counts the lines and lists them with the saved filter (or all of them when unfiltered loading
    // is on). Runs once; later calls do nothing. Returns 0: the fill has set the focus.
    int OnInitDialog();
    bool initialised() const { return m_initialised; }

    // A statement into m_linesSet on the main database; a failure shows "%s\n%s" and gives 0. Texts run
    // as one read-only SELECT; the form with values binds them.
    int RunQuery(const QString& sql);
    int RunQuery(const QString& sql, const std::vector<db::SqlValue>& values);
    // The same into m_projectSet.
    int RunProjectQuery(const QString& sql);

    // Joins m_newCondition to the current filter (asking how where needed), lists the lines it keeps,
    // and only then makes the joined filter current and saves it.
    int ApplyFilter();
    // Appends the cells of m_linesSet's current row to rows.
    void InsertRow(lines::LineReferenceNames& names, lines::LineRows& rows);
    // Counts the lines again and re-applies the saved filter (or lists all lines when unfiltered
    // loading is on).
    void RefreshTable();
    // Counts the lines again and lists them under the current filter, asking nothing (after an import).
    void ReloadRows();
    // Reads the listed lines among rowids again and rewrites their cells in place.
    void UpdateRows(const QStringList& rowids);

    // ----- the "Filter" menu
    void OnFilterByCountry();
    void OnFilterByProjection();
    void OnFilterUnfiltered();
    void OnFilterInLineName();
    void OnFilterByLineType();
    void OnFilterByProcessor();
    void OnFilterByProject();
    void OnFilterByClient();
    void OnFilterByYear();
    // The yes/no filters, which ask nothing.
    void ApplyFixedFilter(const lines::LinesFilter& filter);

    // ----- the selection tools
    // A click in the list at a display row (-1 below the rows), after the list applied it.
    void OnListClick(int row);
    void OnShowNextSelected();
    void OnSelectAll();
    void OnUnselectAll();
    void OnFilterSelected();
    void OnSelectFromTextFile();

    // ----- the line-name list and the CDP-coordinate files
    // "Edit/Insert lines form text fille": the line-name import in free mode, then the list is refilled.
    void OnInsertLinesFromTextFile();
    // "UKOOA/Insert CDP from more UKOOA files": the CDP-coordinate import in free mode; the list is
    // refilled when it inserted a line.
    void OnInsertCdpFromUkooaFiles();
    // "UKOOA/Create UKOOA file from selected lines": the CDP coordinates of the selected lines into
    // "<name>.ukooa" in the working directory, then shown in the text editor.
    void OnCreateUkooaFile();

    // ----- the "Crossings" popup
    // Gives the popup its commands when the map view can list crossings.
    void InstallCrossingsCommands();
    // "Crossings of all listed lines": selects every row, then lists their crossings.
    void OnCrossingsOfAllLines();
    // "Crossings of selected lines": hands the selected lines' rowids to the map view for its report.
    void OnCrossingsOfSelectedLines();

    // ----- list and search box
    // After a heading click has sorted the list.
    void OnColumnClick(int column);
    void OnSearchChange(const QString& text);
    void OnDblClick();

    // Key presses and releases anywhere in the window; true when handled and not to be passed on.
    bool PreTranslateMessage(QKeyEvent* event);

    // ----- menu commands. A command without a handler stays disabled.
    QAction* commandAction(int id) const;
    // Gives the command its handler and enables it (the Edit popup stays greyed without the edit right).
    void setCommandHandler(int id, std::function<void()> handler);
    // Runs the command when it is enabled; false when it is not.
    bool runCommand(int id);

    CListCtrlEx* list() const { return m_list; }
    QLineEdit* searchEdit() const { return m_searchEdit; }
    QPushButton* button(int id) const;
    QMenuBar* menuBar() const { return m_menuBar; }
    QMenu* menu(const QString& title) const;
    const lines::LineRows& rows() const { return m_rows; }

    // ListCtrlOwner
    void getColumnColors(CListCtrlEx& list, int column, CellColors& colors) override;
    void sortColumnChanged(CListCtrlEx& list, int column) override;
    void contextMenu(CListCtrlEx& list, const QPoint& globalPos) override;

    QString m_searchText;
    int m_columnCount = 0;
    int m_totalCount = 0;
    int m_listedCount = 0;
    int m_sortColumn = 1;
    int m_selectedCursor = 1;
    int m_ctrlDown = 0;
    QString m_condition;
    QString m_conditionText;
    QString m_newCondition;
    QString m_newConditionText;
    int m_filterIndex = 0;
    QString m_sql;
    QString m_message;
    QWidget* m_mainWnd = nullptr;
    std::unique_ptr<CSqliteDBRecordSet> m_linesSet;
    std::unique_ptr<CSqliteDBRecordSet> m_projectSet;

public slots:
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildControls();
    void buildMenus();
    QAction* addCommand(QMenu* menu, int id, const QString& label);
    void updateEditPopup();
    // Runs a listing query (progress "Querying database ..."); 1 on success.
    int runListingQuery(const QString& sql);
    // Builds the rows of m_linesSet's result under the progress window and shows them.
    void fillList();
    // Loads the project and acquired-line names for a fill; false when the projects could not be read.
    bool loadReferenceNames(lines::LineReferenceNames& names);
    // Shows rows (swapped in) sorted by the current keys.
    void showRows(lines::LineRows&& rows);
    void setCaption();
    void selectFirstRow();
    void setShowSelectedText(const QString& text);
    // Applies the saved filter, or all lines when unfiltered loading is on; a saved filter the
    // database refuses is dropped.
    void applyStartFilter();
    void runPickedFilter(const lines::LinesFilter& filter);
    // Runs CSelectOne on table and column; false when cancelled.
    bool pickOne(const QString& caption, const QString& table, const QString& column, QString& rowid,
                 QString& value);
    // Asks CFilter how the new filter joins the current one.
    int askFilterJoin();

    CzelmorApp& m_app;
    CListCtrlEx* m_list = nullptr;
    QLineEdit* m_searchEdit = nullptr;
    CColorStatic* m_searchLabel = nullptr;
    QMenuBar* m_menuBar = nullptr;
    std::map<int, QPushButton*> m_buttons;
    std::map<int, QAction*> m_actions;
    std::map<int, std::function<void()>> m_handlers;
    QMenu* m_editMenu = nullptr;
    controls::DialogLayout* m_layout = nullptr;
    lines::LineRows m_rows;
    bool m_initialised = false;
    // A key event handled on its way to a control is not handled again on its way up to the window.
    const QEvent* m_handledKey = nullptr;
    QPointer<QObject> m_handledKeyReceiver;
};
