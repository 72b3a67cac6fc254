#pragma once

#include "controls/ShownDefault.h"
#include "db/EditedRow.h"
#include "db/ListedRow.h"
#include "lines/WellSearch.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <map>
#include <vector>

class CColorStatic;
class CListCtrlEx;
class CzelmorApp;
class QAction;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPlainTextEdit;
class QPushButton;

namespace app {
class View;
}

// The modal editor of a regional line: a processed line of a regional project that stands for a chain of
// component lines. It keeps the line's own row, its own CDP coordinates and the figures computed from
// them, and its component lines.
class CEditRLine : public QDialog {
    Q_OBJECT
public:
    enum : int {
        IDD = 382,
        IDR_MENU = 384,
        IDC_LINE = 33194,
        IDC_PROJECT = 33167,
        IDC_PROJECT_LABEL = 1076,
        IDC_COUNTRY = 1016,
        IDC_COUNTRY_LABEL = 1082,
        IDC_CLIENT = 33151,
        IDC_CLIENT_LABEL = 1084,
        IDC_PROJECTION = 33161,
        IDC_PROJECTION_LABEL = 1174,
        IDC_PROCESSOR = 33165,
        IDC_PROCESSOR_LABEL = 33185,
        IDC_PROCESSINGTYPE = 33200,
        IDC_PROCESSINGTYPE_LABEL = 1083,
        IDC_YEAR = 33309,
        IDC_YEAR_LABEL = 1093,
        IDC_COMMENT = 1005,
        IDC_COMMENT_LABEL = 1158,
        IDC_CDPGAP = 33197,
        IDC_FIRSTCDP = 1050,
        IDC_LASTCDP = 1052,
        IDC_CDPLENGTH = 33160,
        IDC_COMPONENT_COUNT = 33158,
        IDC_CDP_GROUP = 33190,
        IDC_CDP_LIST = 33191,
        IDC_COMPONENTS = 1234,
    };
    enum : int {
        ID_UKOOA_CREATE = 33504,
        ID_UKOOA_READ = 33503,
        ID_COMPONENT_LINES = 33741,
        ID_NEAREAS_CROSSINGS = 33739,
        ID_NEAREAS_WELL = 33682,
        ID_NEAREAS_WELLS = 33683,
        ID_LIST_REGIONAL = 34164,
        ID_DISPLAY_DRAW = 33501,
    };

    explicit CEditRLine(CzelmorApp& app, QWidget* parent = nullptr);
    ~CEditRLine() override;

    // Loads the line, its CDP points and its components; runs when first shown unless the caller ran it
    // already.
    void OnInitDialog();
    void OnOK();
    void FillCdpList();
    void UpdateCdpNaturalia();
    void FillComponentList();
    // Double click on a component: the line editor on it; its row follows the editor's values.
    void OnComponentDblClk();
    // "Component lines/Add/delete lines".
    void OnComponentLines();

    // "UKOOA/Create UKOOA file" and "UKOOA/Read UKOOA file".
    void OnCreateUkooaFile();
    void OnReadUkooaFile();
    // "Neareas/Line crossings", "Find nearest well" and "Find wells in a distance".
    void OnLineCrossings();
    void OnFindNearestWell();
    void OnFindWellsInDistance();
    // Fills m_lineWells with the wells of the line's projection; no distances after a message.
    void ComputeWellDistances();
    // "Display/Draw line".
    void OnDrawLine();
    // "List/List regional line".
    void OnListRegionalLine();
    // The file "Create UKOOA file" writes and "Read UKOOA file" offers first.
    QString UkooaFilePath() const;

    void OnSelectProcessor();
    void OnSelectProcessingType();
    void OnSelectCountry();
    void OnSelectClient();
    void OnSelectProjection();
    void OnSelectProject();
    void OnSelectYear();
    void OnComment();

    // Runs a menu command as the menu does: nothing when its gate is closed or it has no handler.
    void RunCommand(int id);
    bool CommandAllowed(int id) const;

    QMenuBar* menu() const { return m_menu; }
    QAction* commandAction(int id) const;
    QMenu* popup(const QString& title) const;
    CListCtrlEx* cdpList() const { return m_cdpList; }
    CListCtrlEx* componentList() const { return m_componentList; }
    QGroupBox* cdpGroup() const { return m_cdpGroup; }

    // ----- set by the caller, read back after IDOK
    QString m_caption;
    QString m_rowid;
    // When the caller listed the line: a line gone at the opening is another program's doing only where
    // another connection wrote the file since (not known: another program's).
    db::ListingMark m_listedAt;
    QString m_line;
    QString m_projectId;
    QString m_project;
    QString m_processorId;
    QString m_processor;
    QString m_processingTypeId;
    QString m_processingType;
    QString m_countryId;
    QString m_country;
    QString m_clientId;
    QString m_client;
    QString m_projectionId;
    QString m_projection;
    QString m_year;
    QString m_comment;
    QString m_cdpGap;
    QString m_firstCdp;
    QString m_lastCdp;
    QString m_cdpLength;
    int m_componentCount = 0;
    int m_cdpCount = 0;
    int m_noProject = 0;
    app::View* m_view = nullptr;
    // The line's CDP polyline and the wells' distances from it, made by ComputeWellDistances.
    lines::LineWells m_lineWells;
    // True after OK found the line deleted by another program (the editor ended with IDCANCEL).
    bool rowDeleted() const { return m_rowDeleted; }

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildControls();
    void buildMenu();
    // The handlers of the UKOOA, Neareas, Display and List commands.
    void installCommands();
    void showMembers();
    // Empties the view's line and SPS-line requests after a display that stopped half-way.
    void abandonDisplay();

    CzelmorApp& m_app;
    bool m_initialised = false;
    // The line's row as read when the editor opened: OK writes only what differs from it.
    db::EditedRow m_storedRow;
    // The caller's projection for a line stored without one: a default, stored only where the line still
    // holds none, never by a user who may not edit, until the person picks a projection.
    controls::ShownDefault* m_projectionDefault = nullptr;
    bool m_rowDeleted = false;
    std::map<int, std::function<void()>> m_handlers;

    QMenuBar* m_menu = nullptr;
    QLineEdit* m_lineEdit = nullptr;
    QLabel* m_projectStatic = nullptr;
    QLabel* m_countryStatic = nullptr;
    QLabel* m_clientStatic = nullptr;
    QLabel* m_projectionStatic = nullptr;
    QLabel* m_processorStatic = nullptr;
    QLabel* m_processingTypeStatic = nullptr;
    QLabel* m_yearStatic = nullptr;
    QPlainTextEdit* m_commentEdit = nullptr;
    QLabel* m_cdpGapStatic = nullptr;
    QLabel* m_firstCdpStatic = nullptr;
    QLabel* m_lastCdpStatic = nullptr;
    QLabel* m_cdpLengthStatic = nullptr;
    QLabel* m_componentCountStatic = nullptr;
    CColorStatic* m_processingTypeLabel = nullptr;
    CColorStatic* m_processorLabel = nullptr;
    CColorStatic* m_commentLabel = nullptr;
    CColorStatic* m_clientLabel = nullptr;
    CColorStatic* m_countryLabel = nullptr;
    CColorStatic* m_projectionLabel = nullptr;
    CColorStatic* m_projectLabel = nullptr;
    CColorStatic* m_yearLabel = nullptr;
    QGroupBox* m_cdpGroup = nullptr;
    CListCtrlEx* m_cdpList = nullptr;
    CListCtrlEx* m_componentList = nullptr;
    // When the component list was read: the line editor opened from it names a line gone since by who
    // deleted it.
    db::ListingMark m_componentsListedAt;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};
