#pragma once

#include "controls/TableWindow.h"

#include <cstdint>
#include <functional>
#include <vector>

class CEditUphole;
class CzelmorApp;

namespace wells {
enum class UpholeField;
struct UpholeValues;
} // namespace wells

// The table window of upholes: lists the upholes the current filter keeps, inserts, updates and deletes them
// through the uphole editor, reads them from text files, sets columns of many at once, checks their layers
// and their closeness, writes listings and hands selected upholes to the map.
class CTableUpholes : public CTableWindow {
    Q_OBJECT
public:
    enum : int {
        IDD = 437,
        IDR_MENU = 438,
        IDR_CONTEXT_MENU = 440,
    };
    enum : int {
        ID_FILTER_UNFILTERED = 32881,
        ID_FILTER_BYCOUNTRY = 32882,
        ID_FILTER_BYPROJECTION = 33085,
        ID_FILTER_SUBSTRING = 34049,
        ID_EDIT_INSERT = 33005,
        ID_EDIT_UPDATE = 33006,
        ID_EDIT_DELETE = 32869,
        ID_EDIT_FROMTEXTFILE = 33545,
        ID_CHECK_CLOSE = 34123,
        ID_SET_COUNTRY = 34185,
        ID_SET_YEAR = 34171,
        ID_SET_PROJECTION = 33930,
        ID_SET_COMMENT = 34212,
        ID_LAYERS_CHECK = 34116,
        ID_EXPORT_SELECTED = 33062,
        ID_EXPORT_ALL = 34078,
        ID_EXPORT_FROMTEXTFILE = 34223,
        ID_DISPLAY_SELECTED = 34052,
        ID_DISPLAY_ALL = 34053,
    };

    explicit CTableUpholes(CzelmorApp& app, QWidget* parent = nullptr);

    // ----- Filter
    void OnFilterByCountry();
    void OnFilterByProjection();
    void OnFilterSubstring();

    // ----- Edit
    void OnInsert();
    void OnUpdate();
    void OnDelete();
    // "Insert from text file": CReadWells in uphole mode, then every uphole is listed.
    void OnInsertFromTextFile();

    // ----- Set selected: one column of every selected uphole, in one transaction.
    void OnSetCountry();
    void OnSetYear();
    void OnSetProjection();
    void OnSetComment();

    // ----- Checks
    // "Layers/Check": counts and checks the layers of every listed uphole and stores both.
    void OnLayersCheck();
    // "Upholes close": reports every pair of listed upholes at most 1 m apart.
    void OnCheckClose();

    // ----- Export
    void OnExportSelected();
    void OnExportAll();
    void OnExportFromTextFile();

    // ----- Display
    // The selected upholes whose projection the person accepts go to the map; the window then closes.
    void OnDisplaySelected();
    void OnDisplayAll();

    void contextMenu(CListCtrlEx& list, const QPoint& globalPos) override;
    QMenu* lastContextMenu() const { return m_contextMenu; }

private:
    void buildMenus();
    // The editor's values for storing.
    static wells::UpholeValues valuesOf(const CEditUphole& dlg);
    // The selected rows' rowids (display order); empty after the "No upholes are selected!" message.
    std::vector<std::int64_t> selectedRowids();
    // Stores value in one column of the selected upholes; the cells show text once it is stored.
    void setSelected(const std::vector<std::int64_t>& rowids, wells::UpholeField field, int column,
                     const db::SqlValue& value, const QString& text);

    // Changes cells of display rows through set (the row's place in rows and its data row), then shows them
    // with the sort re-applied; the selected rows stay selected.
    void changeCells(const std::vector<int>& rows, const std::function<void(int index, int data)>& set);

    QMenu* m_contextMenu = nullptr;
};
