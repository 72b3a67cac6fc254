#pragma once

#include "app/RibbonBar.h"
#include "app/View.h"
#include "mapview/MapColors.h"
#include "mapview/MapPainter.h"
#include "mapview/MapRect.h"
#include "mapview/MapTransform.h"
#include "mapview/ViewState.h"

#include <QImage>
#include <QMenu>
#include <QPointer>
#include <QString>
#include <QWidget>

#include "db/Statement.h"

#include <array>
#include <memory>
#include <unordered_set>
#include <vector>

class CDisplayedObjects;
class CMainFrame;
class CSqliteDBRecordSet;
class CzelmorApp;
class QComboBox;
class QLineEdit;

class QSlider;
class QToolButton;

namespace app {
class CommandTable;
} // namespace app

namespace mapview {
class SpsConnections;
struct InfoHit;
} // namespace mapview

// The map view in the main window's map area: it holds the display lists and the request lists the
// windows fill, reloads and draws them, and is worked with the mouse, the Ctrl shortcuts and the view
// commands of the ribbon (clear screen, annotation, zoom, point size, colours).
class CzelmorView : public QWidget, public app::View {
    Q_OBJECT
public:
    // Commands of the view.
    enum : int {
        ID_CLEAR_SCREEN = 32839,
        ID_ZOOM = 32779,
        ID_UNZOOM = 32780,
        ID_ZOOM_RESET = 32781,
        IDC_POINTSIZELARGER = 32788,
        IDC_POINTSIZESMALLER = 32789,
        IDC_POINTSIZERESET = 32790,
        ID_ANNOTATE_DEFAULTS = 32955,
        ID_ANNOTATE_SETALL = 32956,
        ID_ANNOTATE_CLEARALL = 32957,
        ID_ORIENTATION = 34259,
        ID_FRQ_2DCDP = 34258,
        ID_FRQ_3DCDP = 34281,
        ID_FRQ_2DSPSR = 33896,
        ID_FRQ_2DSPSS = 33899,
        ID_FRQ_3DSPSR = 34285,
        ID_FRQ_3DSPSS = 34280,
        ID_SLIDER_FONTSIZE = 33902,
        ID_SLIDER_TICKSIZE = 34255,
        ID_SLIDER_POINTSIZE = 34261,
        ID_EDIT_FONTSIZE = 34335,
        ID_EDIT_TICKSIZE = 34336,
        ID_EDIT_POINTSIZE = 34337,
        ID_COMBO_FRAME = 33911,
        ID_SPREAD_LINENAME = 34270,
        ID_SLIDER_FFID = 34279,
        ID_EDIT_RECORD = 34278,
        ID_EDIT_SOURCEPOINT = 34282,
        ID_SPREAD_TOGGLE = 34265,
        ID_SPREAD_BOTHONE = 34284,
        // The "Regional" popup of a Ctrl+click on a line (menu 391).
        IDR_REGIONAL_MENU = 391,
        ID_REGIONAL_ADD = 33803,
        ID_REGIONAL_REMOVE = 33805,
        ID_REGIONAL_REMOVE_FROM_SCREEN = 33802,
        ID_REGIONAL_DISPLAY_SEGY = 33782,
        ID_REGIONAL_SELECT = 33807,
        // The "Regional" ribbon tab.
        ID_REGIONAL_FROM_SCREEN = 33784,
        ID_REGIONAL_FROM_FRAME = 34033,
        ID_REGIONAL_UPDATE = 33956,
        ID_REGIONAL_NEW_LINE = 34002,
        ID_REGIONAL_ADD_SELECTED = 34003,
        ID_REGIONAL_DELETE_SELECTED = 34010,
        ID_REMOVE_SELECTED_LINES = 34004,
        ID_REMOVE_NONSELECTED_LINES = 34005,
        ID_REMOVE_NOT_REGIONAL = 34006,
        ID_DISPLAY_ALL_LINES = 34007,
        ID_DISPLAY_REGIONAL_LINE = 34008,
        ID_DISPLAY_ALL_REGIONAL = 34031,
        ID_UNSELECT_LINES = 34009,
        // Map outputs.
        ID_DISPLAYGRID = 32944,
        ID_DISPLAYEDOBJECTS = 33667,
        ID_LIST_DISPLAYEDOBJECTS = 33670,
        ID_MAP_CROSSINGS = 33666,
        IDC_CREATEBITMAP = 32941,
        IDC_CREATETXTFORKMZ = 33746,
        // Profiles of an acquired line.
        ID_SELECT_RECORD = 34271,
        ID_LIST_ELEVATION = 34264,
        ID_LIST_SPREAD = 33993,
        // The frame.
        ID_FRAME = 33853,
        ID_CLEAR_FRAME = 33908,
        ID_CDPCLOUD = 33673,
        // Objects named in text files.
        ID_ADD_2DCDP_FROMFILE = 33862,
        ID_ADD_2DSPS = 34208,
        ID_ADD_WELLS_FROMFILE = 33877,
        ID_BUTTON_UPHOLE = 34000,
    };
    // Shortcut targets of the application.
    enum : int {
        ID_LINES = 33663,
        ID_PROJECTS = 32774,
        ID_GRIDS = 33399,
        ID_SPS2D = 33840,
        ID_SPS3D = 33839,
        ID_SWATHES = 1033,
        ID_VSP = 33390,
        ID_WELLS = 33841,
        ID_UPHOLES = 34040,
        ID_PERMITS = 33883,
        ID_BORDER = 32807,
        ID_RIVERS = 32866,
    };

    static constexpr const char* kNoMoreZoom = "No more zoom!";

    explicit CzelmorView(CzelmorApp& app, QWidget* parent = nullptr);
    ~CzelmorView() override;

    // The first update, once the main window has its ribbon and commands: binds the ribbon elements,
    // resets the lists, loads the colours and registers the view's commands. frame may be null (no
    // ribbon, no status bar).
    void OnInitialUpdate(CMainFrame* frame);

    // app::View
    QWidget* widget() override { return this; }
    app::DisplayRequests& requests() override { return m_state; }
    bool ReloadDisplayedObjects() override;
    // Loads the lines of the hand-over file in place of the shown processed lines and reports where they
    // cross; the map shows them at its next paint.
    void ListLineCrossings(const QString& title) override;
    bool canListCrossings() const override { return true; }
    bool canLoad(app::ObjectKind kind) const override;
    // Writes the crossing report of the processed lines as loaded and opens it in the text editor.
    void ComputeLineCrossings(const QString& title);

    // Empties the lists and the ribbon's displayed-objects boxes, resets the sliders, the spread
    // elements and the regional project, and runs the annotation defaults.
    void ResetDisplayLists();
    // Empties the map: lists, frame, current projection; the view shows nothing.
    void OnClearScreen() override;
    // A window deleted these lines: ForgetLines.
    void LinesDeleted(const std::vector<std::int64_t>& lineIds) override;
    void ProjectDeleted(std::int64_t projectId) override;
    void SetSwitch(app::ViewSwitch which, int value) override;
    int Switch(app::ViewSwitch which) const override;
    QStringList wellShapeNames() const override { return m_state.m_wellShapeNames; }

    // ----- annotation
    void OnAnnotateDefaults();
    void OnAnnotateSetAll();
    void OnAnnotateClearAll();
    // Flips the switch of an annotation check command; false for other ids.
    bool OnAnnotationCheck(int id);
    // Asks for the point-number step of a frequency button.
    void OnFrequency(int id);
    void OnOrientation();
    void OnSizeSlider(int id);
    void OnSizeEdit(int id);
    void OnZoom();
    void OnUnzoom();
    void OnZoomReset();
    void OnPointSizeLarger();
    void OnPointSizeSmaller();
    void OnPointSizeReset();

    // ----- objects displayed on the ribbon
    // The refill of each displayed-objects list, in ribbon order.
    void Fill2DProjectsCombo();
    void FillCdpLinesCombo();
    void Fill2DProjectsInFrameCombo();
    void FillCdpLinesInFrameCombo();
    void Fill2DSpsProjectsCombo();
    void FillSpsLinesCombo();
    void Fill2DContoursCombo();
    void Fill3DProjectsCombo();
    void Fill3DProjectsInFrameCombo();
    void Fill3DSpsProjectsCombo();
    void FillSwathesCombo();
    void Fill3DContoursCombo();
    void FillWellsCombo();
    void FillWellsInFrameCombo();
    void FillUpholesCombo();
    // Refills the list of a combo id; its header first, entry 0 selected.
    void FillDisplayedCombo(int comboId);
    // Every path that adds, removes or replaces the map's objects, or switches their draw flags, ends here
    // with the display lists it touched (mapview::DisplayedList bits): the counts are taken from the lists
    // again, and the displayed-objects dialog's lists and headings and the ribbon's lists over those
    // display lists are filled again, so that every row and entry names the record it points to.
    void ObjectsChanged(unsigned lists);
    // The list's command: the chosen entry flips its object (the header all of them), then redraw.
    void OnChooseDisplayedObject(int comboId);
    // A check box's command: flips its show switch and redraws.
    void OnShowCheck(int checkId);
    // "Set density for all" and "Set density for  selected".
    void OnSetDensityAll();
    void OnSetDensitySelected();
    // The ribbon combo of a displayed-objects list; null where the ribbon lacks it.
    QComboBox* DisplayedCombo(int comboId) const;

    // ----- map outputs
    void OnDisplayGrid();
    // Creates the displayed-objects dialog on first use and shows it restored.
    void OnDisplayedObjects();
    void OnListDisplayedObjects();
    void OnMapCrossings();
    // Saves the map in print colours as a bitmap file and opens it.
    void OnCreateBitmap();
    void OnGlobalMapperText();
    // Writes the objects-in-memory listing of the command id and opens it.
    void OnObjectsInMemory(int commandId);
    // The map as the bitmap export draws it: print colours, the view's size and mapping.
    QImage RenderPrintImage();
    // The displayed-objects dialog while it exists.
    CDisplayedObjects* displayedObjects() const;

    // ----- profiles of one acquired line (alines rowid); false when nothing could be shown
    bool DisplayElevations(std::int64_t alineId) override;
    bool DisplaySpread(std::int64_t alineId) override;
    // The active record in the two edits and the slider, and the redraw.
    void ShowSpreadRecord();
    void OnBothOrOne();
    void OnToggle();
    void OnSelectRecord();
    void OnSourcePointEdit();
    void OnFfidEdit();
    void OnFfidSlider();
    void OnListElevation();
    void OnListSpread();

    // ----- the frame
    // Fills the frame dialog from the frame, or else from the shown map area, and (show) runs it; the
    // corners become the frame. False when the dialog was cancelled: the map is as before.
    bool SetFrame(bool show);
    void OnSpecifyFrame();
    void OnClearFrame();
    // The "Add objects into frame" box: runs the loader of the chosen item and shows "Draw objects" again.
    void OnAddIntoFrame();
    // Add the objects of the current projection lying in the frame (the shown area when there is no
    // frame); false when nothing could be loaded (no projection, a declined listing, a failed read).
    bool AddLinesInFrame();
    bool AddPoligonsInFrame();
    bool AddWellsInFrame();
    bool AddVspsInFrame();
    bool AddUpholesInFrame();
    bool AddPermitsInFrame();
    // The box's items after "Draw objects", in their order.
    enum FrameItem : int {
        FRAME_ITEM_LINES = 1,
        FRAME_ITEM_POLIGONS,
        FRAME_ITEM_WELLS,
        FRAME_ITEM_VSPS,
        FRAME_ITEM_UPHOLES,
        FRAME_ITEM_PERMITS,
    };
    QComboBox* frameCombo() const { return m_frameCombo; }

    // Computes the midpoints of the shown acquired lines' shots and receivers; false when it was declined
    // or a relations read failed.
    bool OnCdpCloud();

    // ----- objects named in a text file; false when nothing was added
    bool OnAdd2DCdpLinesFromFile();
    bool OnAdd2DSpsLinesFromFile();
    bool OnAddWellsFromFile();
    bool OnAddUpholesFromFile();

    // ----- regional projects
    // Make a regional project of the current projection from the drawn lines (the map then shows the
    // copies) or from the drawn lines touching the frame; it becomes current. False when nothing was made.
    bool OnCreateRegionalProjectFromScreen();
    bool OnCreateRegionalProjectFromFrame();
    // Deletes the switched-off lines of the current regional project, after asking (naming how many lines
    // and regional lines go), and copies the drawn lines whose names it lacks; false when the person said
    // No or it was rolled back.
    bool OnUpdateRegionalProject();
    // Marks the shown lines of the current regional project that belong to a regional line.
    void MarkAssignedLines();
    // Asks for a name and adds a regional line to the current regional project; its rowid, 0 when none was
    // added.
    mapview::RowId OnCreateRegionalLine();
    // Link the selected lines (or the Ctrl+clicked one) to a regional line, or unlink them from all; each
    // is one transaction, the assigned flags change after it. False when nothing changed.
    bool OnAddSelectedLinesToRegionalLine();
    bool OnDeleteSelectedLinesFromRegionalLines();
    bool OnAddClickedLineToRegionalLine();
    bool OnRemoveClickedLineFromRegionalLines();
    // Switch lines off or on by selection and membership, and refill the CDP line lists. A regional line is a
    // member of itself.
    void OnRemoveSelectedLines();
    void OnRemoveNonselectedLines();
    void OnRemoveLinesNotInRegionals();
    void OnDisplayAllLines();
    bool OnDisplayRegionalLine();
    void OnDisplayAllRegionalLines();
    void OnRemoveClickedLine();
    // Gives every line and CDP point back its loaded type and forgets the marked point.
    void OnUnselectLines();
    // Flips the selection of the Ctrl+clicked line and of each of its points.
    void OnSelectClickedLine();
    // The SEG-Y file of the Ctrl+clicked line (stacked, else migrated), "" when it has none; false when
    // the query failed (the message was shown).
    bool ClickedLineSegyFile(QString& fileName);
    // Opens the Ctrl+clicked line's SEG-Y file in SeiSee; false when nothing was started.
    bool OnDisplayClickedLineSegy();

    // ----- country border and rivers of the current projection (or of a country's first projection)
    void OnDisplayBorder();
    void OnDisplayRivers();
    // Loads the border or the rivers in place of the ones shown; false when nothing was loaded.
    bool DisplayOutline(bool rivers);

    // ----- colours
    // Reads the colours from Settings and shows them on the colour buttons.
    void LoadColors();
    // A colour button's command: takes the button's colour.
    void OnColor(int id);
    void OnSetDefaultColors();
    void OnSaveCurrentColors();

    // Ctrl shortcuts; true when the key was consumed.
    bool PreTranslateMessage(QKeyEvent* event);

    // Repaints the map from the display lists (the back buffer is drawn again).
    void InvalidateMap();
    // The world point under a pixel of the view, with the mapping of the current size and window.
    mapview::MapPoint ToWorld(const QPoint& device);
    // The mapping the view draws with now.
    mapview::MapTransform PrepareTransform();

    mapview::ViewState& state() { return m_state; }
    const mapview::ViewState& state() const { return m_state; }
    mapview::MapColors& colors() { return m_colors; }
    const QImage& backBuffer() const { return m_backBuffer; }
    // The status bar's information text as the view last set it.
    const QString& viewText() const { return m_viewText; }
    // Line under the last Ctrl+click (vL index), -1 for none.
    int clickedLine() const { return m_clickedLine; }
    // The open "Regional" popup, while it is open.
    QMenu* regionalMenu() const { return m_regionalMenu; }
    bool rubberBandShown() const { return m_rubberShown; }
    const mapview::MapRect& rubberBand() const { return m_rubberBand; }
    bool measuringLineShown() const { return m_measureShown; }

signals:
    // The loaders changed these lists of the displayed-objects dialog (mapview::DisplayedList bits).
    void displayListsChanged(unsigned lists);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

public:
    // Mouse handlers at a point of the view, with the buttons and modifiers of the message.
    void OnMouseMove(const QPoint& point, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);
    void OnLButtonDown(const QPoint& point, Qt::KeyboardModifiers modifiers);
    void OnLButtonUp(const QPoint& point, Qt::KeyboardModifiers modifiers);
    void OnRButtonDown(const QPoint& point);
    void OnRButtonUp(const QPoint& point, Qt::KeyboardModifiers modifiers);
    void OnMButtonDown();
    void OnMouseWheel(int delta, const QPoint& point);
    // An information box for every object under the point, kind by kind; false when a box was cancelled
    // or a read failed.
    bool OnLButtonDblClk(const QPoint& point);
    // No point is marked any more.
    void ClearMarkedPoint();
    // The statement of the last information read, as the error box shows it.
    const QString& viewSql() const { return m_viewSql; }

private:
    void BindRibbonElements();
    // What the reset shows on the ribbon and in the title and status bar, after the state's own reset.
    void ResetRibbonSide();
    void RegisterCommands();
    void UpdateCommandStates();
    void SetStatusText(const QString& text);
    void SyncAnnotationChecks();
    void BindFrequencyButtons();
    void SetFrequencyTexts(const QString& format);
    void ShowColorsOnButtons();
    // The hit box of a click: 3 pixels each way, in stored units, normalised.
    mapview::MapRect HitBox(const QPoint& device);
    // A point of the view held inside the map area (the right drag's confinement).
    QPoint ConfineToMapArea(const QPoint& device);
    void DrawRubberBand(const mapview::MapPoint& point);
    void OpenRegionalMenu(const QPoint& device);
    void RenderBackBuffer();
    // Runs a statement on the main database into the first record set; its failure shows the statement
    // and the engine's text. 1 success, 0 failure.
    int RunQuery1(const QString& sql, const std::vector<db::SqlValue>& values);
    // The texts of the double click that read the database; false when a read failed.
    bool LineInfoText(const mapview::InfoHit& hit, QString& text);
    void WellInfoText(const mapview::InfoHit& hit, QString& text);
    bool PoligonInfoText(const mapview::InfoHit& hit, QString& text);
    void RegisterObjectsCommands();
    void RegisterOutputCommands();
    void RegisterProfileCommands();
    void RegisterFrameCommands();
    void RegisterOutlineCommands();
    void RegisterCloudCommands();
    void RegisterFromFileCommands();
    void RegisterRegionalCommands();
    // The two create commands: the project row and the copies in one transaction.
    bool CreateRegionalProject(bool fromFrame);
    void RegisterRegionalLineCommands();
    // The regional line to link to or show: the one made at once when the project has none and
    // createWhenNone, else the one chosen from the project's. 0 when none.
    mapview::RowId ChooseRegionalLine(bool createWhenNone);
    // The rowids of the current regional project's regional lines (none without a current project); false
    // after a failed query, which is said.
    bool RegionalLineIds(std::unordered_set<mapview::RowId>& ids);
    // After the lines with these rowids were deleted or found gone: the map, its lists and counts, and the
    // assigned flags forget them.
    void ForgetLines(const std::unordered_set<mapview::RowId>& lineIds);
    // Links (or, regional 0, unlinks) the lines of vL at these indexes in one transaction; every entry
    // of a line shows it.
    bool LinkLines(const std::vector<std::size_t>& lines, mapview::RowId regional);
    // After a change of the lines' draw flags: the lists over the lines, and the map.
    void ShowDrawFlags();
    // The frame loaders' common steps around the loader of item.
    bool RunFrameLoader(FrameItem item);
    // "Do you want to select according to client?": the chosen client's rowid, or "" for every client.
    QString SelectClientFilter();
    // The text file picker; rows holds the file's non-empty rows. False when cancelled or unreadable.
    bool ChooseTextFile(const QString& caption, const QString& description, QStringList& rows,
                        QList<int>* lineNumbers = nullptr);
    // Asks for a country and takes its first projection; false (with the message none) when it has none.
    bool AskOutlineCountry(QString& country, QString& projectionId, const char* none);
    void ActivateSpreadTab();
    void WriteProfileListing(const QString& fileName, const QString& title, const QString& text);
    // Clear screen's end of the dialog.
    void DestroyDisplayedObjects();
    // Refills the ribbon's lists over these display lists (mapview::DisplayedList bits); a list with no
    // record to name is left empty.
    void RefillDisplayedCombos(unsigned lists);
    // The check boxes show their switches.
    void SyncShowChecks();
    template <typename T> T* RibbonElement(int id) const;
    QLineEdit* RibbonEdit(int id) const;

    CzelmorApp& m_app;
    mapview::ViewState m_state;
    mapview::MapColors m_colors;
    mapview::MapPainter m_painter{m_colors};
    // The bitmap export's painter, kept between exports so its labels and symbols are laid out once.
    mapview::MapColors m_printColors;
    mapview::MapPainter m_printPainter{m_printColors};
    mapview::MapTransform m_transform; // the mapping of the last paint
    CMainFrame* m_mainFrame = nullptr;
    app::RibbonBar* m_ribbon = nullptr;
    app::CommandTable* m_commands = nullptr;

    // Ribbon elements; null where the ribbon lacks one.
    std::array<QComboBox*, 15> m_displayedCombos{};
    QComboBox* m_frameCombo = nullptr;
    QToolButton* m_orientationButton = nullptr;
    std::array<QToolButton*, 6> m_frequencyButtons{};
    QSlider* m_fontSlider = nullptr;
    QSlider* m_tickSlider = nullptr;
    QSlider* m_pointSlider = nullptr;
    QLineEdit* m_fontEdit = nullptr;
    QLineEdit* m_tickEdit = nullptr;
    QLineEdit* m_pointEdit = nullptr;
    QToolButton* m_spreadLineName = nullptr;
    QSlider* m_spreadSlider = nullptr;
    QLineEdit* m_recordEdit = nullptr;
    QLineEdit* m_sourcePointEdit = nullptr;
    QToolButton* m_toggleButton = nullptr;
    QToolButton* m_bothOneButton = nullptr;

    // The off-screen image of the map, drawn again only when the lists or the mapping changed.
    QImage m_backBuffer;
    bool m_backBufferValid = false;

    // Mouse state, in stored units.
    mapview::MapPoint m_dragStart;
    mapview::MapPoint m_dragLast;
    std::array<mapview::MapPoint, 4> m_rubberCorners{};
    mapview::MapRect m_rubberBand;
    bool m_rubberShown = false;
    bool m_measureShown = false;
    bool m_leftDrag = false;  // a pan or measurement started with this press
    bool m_rightDrag = false; // a rubber band started with this press
    int m_clickedLine = -1;
    QPointer<QMenu> m_regionalMenu;

    QString m_viewText;
    QString m_viewSql;
    QString m_chosenTextFile; // the text file picked last
    // The view's own record sets of the information reads.
    std::unique_ptr<CSqliteDBRecordSet> m_querySet1;
    std::unique_ptr<CSqliteDBRecordSet> m_querySet2;
    QPointer<CDisplayedObjects> m_displayedObjects;
    // Where the loaders find the SPS points.
    std::unique_ptr<mapview::SpsConnections> m_spsConnections;
};

template <typename T> T* CzelmorView::RibbonElement(int id) const {
    if (!m_ribbon) return nullptr;
    for (QWidget* element : m_ribbon->elements(id))
        if (auto* typed = qobject_cast<T*>(element)) return typed;
    return nullptr;
}
