#pragma once

#include "controls/TableWindow.h"

class CEditVsp;
class CzelmorApp;

namespace wells {
struct VspValues;
}

// The table window of VSP acquisitions: lists the acquisitions the current filter keeps, inserts, updates
// and deletes them through the VSP editor, writes listings and hands the wells of selected acquisitions to
// the map.
class CTableVsps : public CTableWindow {
    Q_OBJECT
public:
    enum : int {
        IDD = 340,
        IDR_MENU = 341,
        IDR_CONTEXT_MENU = 440,
    };
    enum : int {
        ID_FILTER_BYCOUNTRY = 32882,
        ID_FILTER_BYPROJECTION = 33085,
        ID_FILTER_UNFILTERED = 32881,
        ID_FILTER_BYCLIENT = 33047,
        ID_FILTER_BYYEAR = 33088,
        ID_EDIT_INSERT = 33005,
        ID_EDIT_UPDATE = 33006,
        ID_EDIT_DELETE = 32869,
        ID_EXPORT_SELECTED = 33062,
        ID_EXPORT_ALL = 34078,
        ID_EXPORT_FROMTEXTFILE = 34223,
        ID_DISPLAY_SELECTED = 32786,
        ID_DISPLAY_ALL = 33391,
    };

    explicit CTableVsps(CzelmorApp& app, QWidget* parent = nullptr);

    void OnFilterByCountry();
    void OnFilterByClient();
    void OnFilterByYear();

    void OnInsert();
    void OnUpdate();
    void OnDelete();

    void OnExportSelected();
    void OnExportAll();
    void OnExportFromTextFile();

    // The wells of the selected acquisitions whose projection the person accepts go to the map; rows
    // without a well are passed over.
    void OnDisplaySelected();
    void OnDisplayAll();

    void contextMenu(CListCtrlEx& list, const QPoint& globalPos) override;
    QMenu* lastContextMenu() const { return m_contextMenu; }

private:
    void buildMenus();
    static wells::VspValues valuesOf(const CEditVsp& dlg);
    // The well's name, projection, stored position and comment into the editor.
    void readWell(CEditVsp& dlg, const QString& wellId);

    QMenu* m_contextMenu = nullptr;
};
