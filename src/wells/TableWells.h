#pragma once

#include "controls/TableWindow.h"

#include <vector>

class CEditWell;
class CzelmorApp;

namespace wells {
struct ListedWell;
}

// The table window of wells: lists the wells the current filter keeps, inserts, updates and deletes them
// through the well editor, writes listings and the two checks, and hands selected wells to the map.
class CTableWells : public CTableWindow {
    Q_OBJECT
public:
    enum : int {
        IDD = 366,
        IDR_MENU = 367,
        IDR_CONTEXT_MENU = 440,
    };
    enum : int {
        ID_FILTER_BYCOUNTRY = 32997,
        ID_FILTER_BYPROJECTION = 32999,
        ID_FILTER_UNFILTERED = 33001,
        ID_FILTER_SUBSTRING = 33003,
        ID_FILTER_WITHVSP = 33004,
        ID_EDIT_INSERT = 33005,
        ID_EDIT_UPDATE = 33006,
        ID_EDIT_DELETE = 32869,
        ID_EDIT_READ3COLUMNS = 33013,
        ID_EDIT_READ5COLUMNS = 33012,
        ID_LISTINGS_3SELECTED = 33021,
        ID_LISTINGS_3ALL = 33022,
        ID_LISTINGS_5SELECTED = 33024,
        ID_LISTINGS_5ALL = 33025,
        ID_CHECK_SAMENAME = 34023,
        ID_CHECK_COORDINATES = 34027,
        ID_EXPORT_SELECTED = 33062,
        ID_EXPORT_ALL = 34078,
        ID_EXPORT_FROMTEXTFILE = 34223,
        ID_RELOAD = 34025,
        ID_DISPLAY_SELECTED = 33014,
        ID_DISPLAY_ALL = 33016,
    };

    explicit CTableWells(CzelmorApp& app, QWidget* parent = nullptr);

    // ----- Filter
    void OnFilterByCountry();
    void OnFilterByProjection();
    void OnFilterSubstring();
    void OnFilterWithVsp();
    // "Reload table": the filter last chosen is applied again, asking how to join as for a new one.
    void OnReload();

    // ----- Edit
    void OnInsert();
    void OnUpdate();
    void OnDelete();
    // "Read wells from 3 columns text file": CReadWells in wells mode; the list is not reloaded.
    void OnReadThreeColumns();
    // "Read wells from 5 columns text file": inserts the wells of a TAB separated file whose names are not
    // stored yet and reports the rows it passed over; the list is not reloaded.
    void OnReadFiveColumns();

    // ----- Listings and checks
    void OnListThreeColumns();
    void OnListFiveColumns();
    void OnCheckSameName();
    void OnCheckCoordinates();

    // ----- Export
    void OnExportSelected();
    void OnExportAll();
    void OnExportFromTextFile();

    // ----- Display
    // The selected wells whose projection the person accepts go to the map; the window then closes.
    void OnDisplaySelected();
    void OnDisplayAll();

    void contextMenu(CListCtrlEx& list, const QPoint& globalPos) override;
    // The last context menu opened.
    QMenu* lastContextMenu() const { return m_contextMenu; }

private:
    void buildMenus();
    std::vector<wells::ListedWell> listedRows(const std::vector<int>& rows) const;
    void writeListing(const QString& fileName, const QString& title, const QString& body);
    void check(bool sameName);

    QMenu* m_contextMenu = nullptr;
};
