#pragma once

#include "controls/ShownDefault.h"
#include "db/ListedRow.h"
#include "db/RowEdit.h"
#include "projects/ProjectFields.h"
#include "projects/ProjectFieldsDialog.h"

#include <array>
#include <functional>
#include <map>
#include <memory>

class CListCtrlEx;
class CSqliteDBRecordSet;
class QAction;
class QMenu;
class QMenuBar;
namespace controls {
class ReportFile;
}
namespace geo {
struct BinGrid;
}

// The editor of a 3D processing project: the project's fields as the projects window hands them over, its
// bin grid with the poligon's area and bins, its projection, its outline vertices and the acquisition
// swathes linked to it, with the commands on those swathes and the map display. It stores the grid itself;
// the opening window stores the project from the values handed back.
class CEditProject3D : public CProjectFieldsDialog {
    Q_OBJECT
public:
    enum : int { IDD = 33201, IDR_MENU = 202 };
    enum : int {
        IDC_LABEL_MOREPROCESSORS = 1061,
        IDC_LABEL_STARTDATE = 33152,
        IDC_LABEL_PLANDATE = 33154,
        IDC_LABEL_ENDDATE = 33156,
        IDC_PROJECTION = 1132,
        IDC_ORIGO_EASTING = 33204,
        IDC_ORIGO_NORTHING = 33205,
        IDC_IL_ANGLE = 33206,
        IDC_XL_ANGLE = 33207,
        IDC_ANGLE_CHECK = 33231,
        IDC_IL_BINSIZE = 33208,
        IDC_XL_BINSIZE = 33209,
        IDC_MIN_INLINE = 33212,
        IDC_MAX_INLINE = 33210,
        IDC_MIN_XLINE = 33213,
        IDC_MAX_XLINE = 33211,
        IDC_RECORDS = 33159,
        IDC_TRACES = 33215,
        IDC_BINS = 33220,
        IDC_NKM = 33214,
        IDC_POLIGON = 33203,
        IDC_SWATHES = 1032,
    };
    // Menu commands.
    enum : int {
        ID_READ_LIBRI_GR = 33443,
        ID_READ_MASTER_GRID = 33460,
        ID_CONVERT_ORIGO = 33543,
        ID_CONVERT_MASTER_GRID = 33544,
        ID_CREATE_LIBRI_GR = 34229,
        ID_CREATE_MASTER_GRID = 34230,
        ID_READ_LIBRI_GD = 33446,
        ID_READ_POLIGON_TEXT = 33445,
        ID_POLIGON_FROM_RANGES = 33457,
        ID_DELETE_POLIGON = 34374,
        ID_LIST_POLIGON = 33448,
        ID_COORDINATES_OF_ILXL = 33455,
        ID_ILXL_OF_POINT = 34295,
        ID_LIST_PROJECT_INFO = 33144,
        ID_LIST_BIN_GRID = 33223,
        ID_LINK_SWATHES = 33393,
        ID_UNLINK_ALL_SWATHES = 33417,
        ID_CHECK_SPS_TABLES = 34322,
        ID_CREATE_SPS_SELECTED = 33994,
        ID_CREATE_SPS_ALL = 33995,
        ID_DISPLAY = 33396,
    };
    // Columns of the swath list.
    enum : int {
        SW_ROWID,
        SW_APROJECT_ID,
        SW_AREA,
        SW_SWATH,
        SW_YEAR,
        SW_FFIDS,
        SW_SOURCES,
        SW_RECEIVERS,
        SW_RL,
        SW_TRACES,
        SW_COUNT
    };

    explicit CEditProject3D(CzelmorApp& app, QWidget* parent = nullptr);
    ~CEditProject3D() override;

    // Fills the members from the projects window's values.
    void setFields(const projects::ProjectFields& f);
    // The values the opening window reads after IDOK, with their ids.
    projects::ProjectFields fields(const projects::ProjectFields& handedIn) const;

    // Creates the missing grid row and loads grid, vertices, swathes and projections; runs when first shown
    // unless the caller ran it already.
    void OnInitDialog();
    // One SELECT with bound values into the first record set; a failure shows "%s\n%s" and gives 0.
    int RunQuery(const QString& sql, const std::vector<QString>& values);
    void LoadGrid();
    void LoadIlXlRanges();
    void LoadPoligonList();
    void LoadSwathes();
    void UpdateAngleCheck();
    // The poligon's area and bins from the current grid texts; then the grid is stored.
    void ComputePoligonArea();
    // Stores the grid fields that differ from the stored row (after taking the controls' texts when
    // readControls); 1 when they were stored (or nothing was to be stored), else 0 after a message: a
    // typed field that is not wholly a number, a row another program deleted or changed meanwhile, or
    // the engine's refusal.
    int SaveGrid(bool readControls = true);
    void FillProjectionCombo(const QString& countryId);
    void SelectProjection(const QString& name, const QString& rowid);
    void OnProjectionChange();
    void OnOkButton();
    bool UpdateData(bool save) override;

    // ----- menu 202
    void OnLinkSwathes();
    void OnUnlinkAllSwathes();
    void OnDisplayPoligonSps();
    void OnCreateSpsSelected();
    void OnCreateSpsAll();
    void OnCheckSpsTables();
    // ----- grid files (menu "Grid")
    void OnReadLibriGr();
    void OnReadMasterGrid();
    void OnConvertOrigo();
    void OnConvertMasterGrid();
    void OnCreateLibriGr();
    void OnCreateMasterGrid();
    // Poligon and coordinates: the first four need the edit right, the others a vertex.
    void OnReadLibriGd();
    void OnReadPoligonText();
    void OnCreatePoligonFromRanges();
    void OnDeletePoligon();
    void OnListPoligon();
    void OnCoordinatesOfIlXl();
    void OnIlXlOfPoint();
    bool OnUpdateNeedsPoligon() const;
    // Listings.
    void OnListProjectInfo();
    void OnListBinGrid();
    // The bin grid of the six grid texts as held.
    geo::BinGrid binGrid() const;
    // Runs a command when it has a handler and its rule holds; true when it ran.
    bool RunCommand(int id);
    bool CommandRuleHolds(int id) const;
    QAction* commandAction(int id) const;
    QMenuBar* menuBar() const { return m_menuBar; }

    CListCtrlEx* poligonList() const { return m_poligonList; }
    CListCtrlEx* swathList() const { return m_swathList; }
    QComboBox* projectionCombo() const { return m_projectionCombo; }

    QString m_clientCountryId;
    QString m_clientCountry;
    QString m_projectionName;
    QString m_projectionId;
    // The projection shown for a project stored without one (its grid's, or its country's first): the
    // editor's default, stored only where the row (or the grid) still holds none, until the person chooses.
    controls::ShownDefault* m_projectionDefault = nullptr;
    bool showsDefaultProjection() const;
    QString m_origoEasting;
    QString m_origoNorthing;
    QString m_ilAngle;
    QString m_xlAngle;
    QString m_angleCheck;
    QString m_ilBinSize;
    QString m_xlBinSize;
    QString m_minInline;
    QString m_maxInline;
    QString m_minXline;
    QString m_maxXline;
    QString m_numberOfRecords;
    QString m_tracesPerRecord;
    QString m_numberOfBins;
    QString m_nkm;
    int m_poligonCount = 0;
    int m_gridDefined = 0;
    int m_hasSwathes = 0;
    QString m_lastAproject;
    QString m_lastAprojectId;

protected:
    QString commentCaption() const override;
    void countryPicked() override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void buildMenu();
    void setCommandHandler(int id, std::function<void()> handler);
    // Greys the SPS popup unless the grid has vertices or a swath is linked; enables it when one holds.
    void updateSpsPopup(bool greyWhenFalse);
    QMenu* popupAt(int position) const;
    // A grid edit left: ',' becomes '.'.
    void normaliseGridEdit(int id);
    // The grid row's columns, in the order the editor reads and writes them.
    enum GridColumn {
        G_RECORDS,
        G_TRACES,
        G_BINS,
        G_NKM,
        G_ORIGOEAST,
        G_ORIGONORTH,
        G_IL_EASTING,
        G_XL_EASTING,
        G_IL_BINSIZE,
        G_XL_BINSIZE,
        G_PROJECTION,
        G_COUNT
    };
    // The member that holds a figure column's text.
    QString& gridText(int column);
    // The grid's columns with the values OK would store: a field still showing the text it was filled
    // with keeps the stored value exactly; a typed grid field is read whole (false after the refusal was
    // shown, naming the field); a computed figure replaces the stored one only when it is a number.
    bool gridEdits(std::vector<db::ColumnEdit>& edits, bool storing = true);
    // The six grid fields read whole, for what is computed or written from them; false after the refusal.
    bool gridFieldsValid(bool storing = true);
    // What the messages call the grid row.
    QString gridName() const;
    // Grid files: the handlers of the Grid popup, the taking of a new grid (true when it was stored) and
    // the zones of a conversion.
    void wireGridCommands();
    bool takeGrid(bool computeArea);
    bool conversionSourceZone(int& source);
    bool chooseTargetZone(int source, int& target, QString& projectionRowid);
    void wirePoligonCommands();
    void wireListingCommands();
    // After the vertices changed: the list, the ranges when asked, the SPS popup and the area.
    void poligonChanged(bool reloadRanges);
    // Every row of list as a table into listing; true for a list without rows, false when cancelled.
    bool writeWholeList(controls::ReportFile& listing, CListCtrlEx& list);

    std::unique_ptr<CSqliteDBRecordSet> m_set;
    QMenuBar* m_menuBar = nullptr;
    QComboBox* m_projectionCombo = nullptr;
    CListCtrlEx* m_poligonList = nullptr;
    CListCtrlEx* m_swathList = nullptr;
    std::map<int, QAction*> m_actions;
    std::map<int, std::function<void()>> m_handlers;
    std::map<int, QString*> m_gridMembers;
    bool m_initialised = false;
    // False when the opening could not read the grid or the swathes: nothing then stores the grid.
    bool m_mayStoreGrid = false;
    // With the project's projection still the default shown: fills the project's projection, inside the
    // grid's transaction, and makes what the project then holds the grid's too. False after a message.
    bool projectionForGrid(std::vector<db::ColumnEdit>& edits);
    // The grid row as last read or stored, and the texts its figures were shown with.
    std::int64_t m_gridRowid = 0;
    std::array<db::SqlValue, G_COUNT> m_gridStored{};
    // When the grid (and with it the project) was read: a row found deleted or changed at a write is
    // another program's doing only where another connection wrote the file since.
    db::ListingMark m_gridReadAt;
    std::array<QString, G_COUNT> m_gridShown{};
    // When the swath list was read: a swath found otherwise at the unlink is another program's doing only
    // where another connection wrote the file since.
    db::ListingMark m_swathesListedAt;
};

namespace projects {

// Runs the 3D editor on fields; after IDOK fields hold its values and ids.
int RunEditProject3D(QWidget* parent, CzelmorApp& app, ProjectFields& fields);

} // namespace projects
