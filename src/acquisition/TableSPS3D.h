#pragma once

#include "controls/TableWindow.h"

#include <QString>

class CzelmorApp;
class QMenu;

// The table window of the 3D acquisition projects: lists them with their swath and envelope counts,
// deletes a project with its SPS data, builds envelope polygons, writes listings and shows the projects'
// SPS points or envelopes on the map.
class CTableSPS3D : public CTableWindow {
    Q_OBJECT
public:
    enum : int {
        IDD = 332,
        IDR_MENU = 333,
        IDR_CONTEXT_MENU = 440,
    };
    enum : int {
        ID_FILTER_BYCOUNTRY = 32882,
        ID_FILTER_BYPROJECTION = 33085,
        ID_FILTER_UNFILTERED = 32881,
        ID_FILTER_BYCONTRACTOR = 33090,
        ID_FILTER_BYYEAR = 33088,
        ID_EDIT_INSERT = 33005,
        ID_EDIT_UPDATE = 33006,
        ID_EDIT_DELETE = 32869,
        ID_SPS_CHECK = 34320,
        ID_ENVELOPE_SELECTED = 33937,
        ID_ENVELOPE_ALL = 33938,
        ID_EXPORT_SELECTED = 33062,
        ID_EXPORT_ALL = 34078,
        ID_EXPORT_FROMTEXTFILE = 34223,
        ID_RELOAD = 33951,
        ID_DISPLAY_SPS_SELECTED = 32786,
        ID_DISPLAY_SPS_ALL = 32787,
        ID_DISPLAY_ENVELOPE_SELECTED = 33562,
        ID_DISPLAY_ENVELOPE_ALL = 33564,
    };

    explicit CTableSPS3D(CzelmorApp& app, QWidget* parent = nullptr);
    ~CTableSPS3D() override;

    // ----- Filter
    void OnFilterByCountry();
    void OnFilterByContractor();

    // ----- Edit
    // A new project through the project editor, listed after OK.
    void OnInsert();
    // The first selected project through the project editor; its row follows what the editor did.
    void OnUpdate();
    // The first selected project with its swathes, envelope and SPS rows (root right).
    void OnDelete();
    // "Check SPS tables": the SPS table checks over the swathes of the selected projects.
    void OnCheckSpsTables();

    // ----- Envelop
    // Builds the envelope polygon of every selected project that has swathes.
    void OnCreateEnvelopes();

    // ----- Export
    void OnExportSelected();
    void OnExportAll();
    void OnExportFromTextFile();

    // ----- Display
    // The swathes of the selected projects whose projection the person accepts go to the map.
    void OnDisplaySps();
    // The envelopes of the selected projects whose projection the person accepts go to the map.
    void OnDisplayEnvelopes();

    void contextMenu(CListCtrlEx& list, const QPoint& globalPos) override;
    QMenu* lastContextMenu() const { return m_contextMenu; }

private:
    void buildMenus();

    QMenu* m_contextMenu = nullptr;
};
