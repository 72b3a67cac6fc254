#pragma once

#include "controls/TableWindow.h"

class CzelmorApp;

// The table window of permits: lists the permits with the area of their outlines, filters them by country
// or projection system, edits and deletes them, reads new ones from text files, writes listings and hands
// selected permits to the map.
class CTablePermits : public CTableWindow {
    Q_OBJECT
public:
    enum : int {
        IDD = 402,
        IDR_MENU = 403,
    };
    enum : int {
        ID_FILTER_UNFILTERED = 32881,
        ID_FILTER_BYCOUNTRY = 32882,
        ID_FILTER_BYPROJECTION = 33085,
        ID_EDIT_EDIT = 33876,
        ID_EDIT_DELETE = 32869,
        ID_EDIT_INSERT = 33005,
        ID_EXPORT_SELECTED = 33062,
        ID_EXPORT_ALL = 34078,
        ID_EXPORT_FROMTEXTFILE = 34223,
        ID_DISPLAY_SELECTED = 33881,
        ID_DISPLAY_ALL = 33882,
    };

    explicit CTablePermits(CzelmorApp& app, QWidget* parent = nullptr);

    void OnFilterByCountry();
    void OnFilterByProjection();

    // Edits the first selected permit; nothing without a selection.
    void OnEdit();
    // Deletes the selected permits and their outlines in one transaction.
    void OnDelete();
    // "Insert": CReadPermit, then the list is read again.
    void OnInsert();

    void OnExportSelected();
    void OnExportAll();
    void OnExportFromTextFile();

    void OnDisplaySelected();
    void OnDisplayAll();

    // This window colours no column and has no context menu.
    void getColumnColors(CListCtrlEx& list, int column, CellColors& colors) override;
    void contextMenu(CListCtrlEx& list, const QPoint& globalPos) override;

protected:
    void OnListFilled() override;

private:
    void buildMenus();
};
