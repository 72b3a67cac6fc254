#pragma once

#include "mapview/ViewState.h"

#include <QDialog>
#include <QString>

#include <array>
#include <functional>

class CListCtrlEx;
class QAbstractButton;
class QRadioButton;

// The modeless "Displayed objects" dialog: the objects of the map's display lists kind by kind, each with
// a check box that switches its drawing, and buttons that switch whole kinds of points and lines.
class CDisplayedObjects : public QDialog {
    Q_OBJECT
public:
    enum : int { IDD = 372 };
    // The lists, in the order the dialog fills them first.
    enum : int {
        IDC_2DPROJECTS = 1204,
        IDC_2DLINES = 1194,
        IDC_2DSPSPROJECTS = 1222,
        IDC_2DSPSLINES = 1206,
        IDC_2DPROJECTSFRAME = 1205,
        IDC_2DLINESFRAME = 1201,
        IDC_3DPOLIGONS = 1210,
        IDC_3DPOLIGONSFRAME = 1211,
        IDC_3DSPS = 1214,
        IDC_SWATHES = 1215,
        IDC_3DENVELOPES = 1219,
        IDC_WELLS = 1001,
        IDC_WELLSFRAME = 32794,
        IDC_UPHOLES = 1521,
        IDC_PERMITS = 1395,
    };
    // The kind buttons.
    enum : int {
        IDC_2DRECEIVERS = 1207,
        IDC_2DSOURCES = 1208,
        IDC_INLINES = 1212,
        IDC_XLINES = 1213,
        IDC_3DRECEIVERS = 1216,
        IDC_3DSOURCES = 1217,
        IDC_BORDER = 1519,
        IDC_RIVERS = 1520,
        IDC_PERMITSBUTTON = 1527,
        IDC_UPHOLESBUTTON = 1526,
        IDC_WELLSBUTTON = 1524,
        IDC_WELLSINFRAME = 1525,
    };
    static constexpr std::array<int, 15> kListIds = {
        IDC_2DPROJECTS,   IDC_2DLINES,    IDC_2DSPSPROJECTS,   IDC_2DSPSLINES, IDC_2DPROJECTSFRAME,
        IDC_2DLINESFRAME, IDC_3DPOLIGONS, IDC_3DPOLIGONSFRAME, IDC_3DSPS,      IDC_SWATHES,
        IDC_3DENVELOPES,  IDC_WELLS,      IDC_WELLSFRAME,      IDC_UPHOLES,    IDC_PERMITS};
    static constexpr std::array<int, 12> kButtonIds = {IDC_2DRECEIVERS,   IDC_2DSOURCES,   IDC_INLINES,
                                                       IDC_XLINES,        IDC_3DRECEIVERS, IDC_3DSOURCES,
                                                       IDC_BORDER,        IDC_RIVERS,      IDC_PERMITSBUTTON,
                                                       IDC_UPHOLESBUTTON, IDC_WELLSBUTTON, IDC_WELLSINFRAME};
    static constexpr const char* kFillingTitle = "Filling displayed object's names...";

    // listedUpholes: how many upholes the uphole list shows; drawFlagsChanged is told after a tick or a
    // button changed what is drawn, with the display list whose draw flags changed (mapview::DisplayedList
    // bits; 0 for a button's switch).
    CDisplayedObjects(mapview::ViewState& state, int listedUpholes,
                      std::function<void(unsigned lists)> drawFlagsChanged, QWidget* parent = nullptr);
    ~CDisplayedObjects() override;

    // Sets up the lists and fills all fifteen under a progress window, then shows the switches.
    void OnInitDialog();

    void Fill2DProjects();
    void Fill2DLines();
    void Fill2DProjectsInFrame();
    void Fill2DLinesInFrame();
    void Fill2DSpsProjects();
    void Fill2DSpsLines();
    void Fill3DProjects();
    void Fill3DProjectsInFrame();
    void Fill3DSpsProjects();
    void FillSwathes();
    void Fill3DEnvelopes();
    void FillWells();
    void FillWellsInFrame();
    void FillUpholes();
    void FillPermits();
    // Refills the lists over the display lists that changed (mapview::DisplayedList bits), headings
    // included, and shows the switches.
    void RefillChanged(unsigned lists);
    // The display list (a mapview::DisplayedList bit) whose records a list's rows name; 0 for other ids.
    static unsigned DisplayListOf(int id);

    // A kind button's click: flips the view's switch and shows it.
    void OnButton(int id);
    // The buttons show the view's switches.
    void RefreshButtons();

    CListCtrlEx* list(int id) const;
    QAbstractButton* button(int id) const;

private:
    struct Row {
        int index;
        QString text;
        bool draw;
        QString projectId;
    };
    // The rows and the header count of a list.
    std::vector<Row> Rows(int id, int& count) const;
    // The draw flag a list's row writes; null when the index is outside the display list.
    bool SetDrawFlag(int id, int index, bool draw);
    int* Switch(int id) const;
    void Fill(int id);
    void CheckChanged(int id, int firstRow, int lastRow);

    mapview::ViewState& m_state;
    int m_listedUpholes;
    std::function<void(unsigned lists)> m_drawFlagsChanged;
    QString m_text;
    int m_filling = 0;
    std::array<CListCtrlEx*, 15> m_lists{};
    std::array<QRadioButton*, 12> m_buttons{};
};
