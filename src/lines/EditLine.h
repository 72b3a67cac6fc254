#pragma once

#include "controls/ShownDefault.h"
#include "db/EditedRow.h"
#include "db/ListedRow.h"
#include "lines/LineRecord.h"
#include "lines/WellSearch.h"

#include <QDialog>
#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

class CColorStatic;
class CListCtrlEx;
class CzelmorApp;
class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenuBar;
class QPlainTextEdit;
class QPushButton;

namespace app {
class View;
}

// The modal editor of one processed 2D line: its reference fields, figures, SEG-Y names and comment,
// its CDP coordinates and the acquired line it is linked to. With a rowid OK writes the fields the person
// changed into that row, without one it inserts a new line.
class CEditLine : public QDialog {
    Q_OBJECT
public:
    enum : int {
        IDD = 33183,
        IDR_MENU = 352,
        IDC_LINE = 33194,
        IDC_PROJECT = 33167,
        IDC_PROJECT_LABEL = 1076,
        IDC_COUNTRY = 1016,
        IDC_COUNTRY_LABEL = 1082,
        IDC_CLIENT = 33151,
        IDC_CLIENT_LABEL = 1084,
        IDC_PROJECTION = 1132,
        IDC_PROJECTION_LABEL = 1174,
        IDC_PROCESSOR = 33165,
        IDC_PROCESSOR_LABEL = 33185,
        IDC_PROCESSINGTYPE = 33200,
        IDC_PROCESSINGTYPE_LABEL = 1083,
        IDC_YEAR = 33309,
        IDC_YEAR_LABEL = 1093,
        IDC_RECORDS = 33159,
        IDC_MINGFP = 1049,
        IDC_MAXGFP = 1051,
        IDC_GFPGAP = 1048,
        IDC_GFPLENGTH = 1059,
        IDC_FIRSTCDP = 1050,
        IDC_LASTCDP = 1052,
        IDC_CDPGAP = 33197,
        IDC_CDPLENGTH = 33160,
        IDC_STACKED = 1319,
        IDC_MIGRATED = 1320,
        IDC_STACKED_LABEL = 1317,
        IDC_MIGRATED_LABEL = 1318,
        IDC_COMMENT = 1005,
        IDC_COMMENT_LABEL = 1158,
        IDC_ALINE_GROUP = 1424,
        IDC_ALINE_RECORDS = 1268,
        IDC_ALINE_MINGFP = 1269,
        IDC_ALINE_MAXGFP = 1270,
        IDC_ALINE_GFPGAP = 1271,
        IDC_ALINE_GFPLENGTH = 1272,
        IDC_ALINE_TRACES = 1274,
        IDC_ALINE_PROJECTION = 1275,
        IDC_ALINE_SPS = 1276,
        IDC_ALINE_COMMENT = 1267,
        IDC_CDP_GROUP = 33190,
        IDC_CDP_LIST = 33191,
    };
    // Menu commands.
    enum : int {
        ID_UKOOA_READ = 33503,
        ID_UKOOA_CREATE = 33504,
        ID_UKOOA_DELETE = 33906,
        ID_SPS_CREATE = 1039,
        ID_SPS_RECEIVERS = 34132,
        ID_SPS_SOURCES = 34133,
        ID_SPS_RELATIONS = 34134,
        ID_SPS_HEADER = 34135,
        ID_NATURALIA_GFPS = 33506,
        ID_NEAREST_WELL = 33682,
        ID_NEAREST_WELLS = 33683,
        ID_SEGY_STACKED = 33843,
        ID_SEGY_MIGRATED = 33844,
        ID_ALINE_LINK = 33958,
        ID_ALINE_UNLINK = 33957,
        ID_DISPLAY_COORDINATES = 33501,
        ID_DISPLAY_ELEVATION = 34267,
        ID_DISPLAY_SPREAD = 33992,
    };

    explicit CEditLine(CzelmorApp& app, QWidget* parent = nullptr);
    ~CEditLine() override;

    // Loads the line and fills the controls; runs when first shown unless the caller ran it already.
    void OnInitDialog();
    // OK: writes the line unless nothing changed; stays open after a failure.
    void OnOK();

    // The label pickers.
    void OnSelectProcessor();
    void OnSelectProcessingType();
    void OnSelectCountry();
    void OnSelectClient();
    void OnSelectProject();
    void OnSelectYear();
    void OnComment();
    void OnSelectStackedSegy();
    void OnSelectMigratedSegy();

    // The projection combo.
    void FillProjectionCombo(const QString& countryId);
    // Selects the projection the editor holds: by its rowid when there is one (added to the list when the
    // country does not have it), else by name; the first item when nothing matches.
    void SelectProjection(const QString& name);
    void OnProjectionChanged();

    // "Acquired line/Link" and "Acquired line/Unlink".
    void OnLinkAcquiredLine();
    void OnUnlinkAcquiredLine();
    // "SPS/Create SPS files", "Receiver table", "Source table", "Relation table", "Display/Elevation" and
    // "Display/Spread": the acquired line through the SPS windows and the map's profiles.
    void OnCreateSpsFiles();
    void OnReceiverTable();
    void OnSourceTable();
    void OnRelationTable();
    void OnDisplayElevation();
    void OnDisplaySpread();
    // Runs a menu command as the menu does: nothing when its gate is closed or it has no handler.
    void RunCommand(int id);
    // Whether the gate of a menu command lets it run.
    bool CommandAllowed(int id) const;

    void LoadCdpList();
    void LoadAcquiredLine(const QString& alineId);

    // ----- the commands on CDP files, the acquired line's figures and header, wells, SEG-Y and the map
    // Gives those commands their handlers.
    void InstallEditorCommands();
    void OnReadUkooaFile();
    void OnCreateUkooaFile();
    void OnDeleteCdpCoordinates();
    void OnSetGfpsFromAlines();
    void OnHeader();
    void OnStackedSegy();
    void OnMigratedSegy();
    void OnFindNearestWell();
    void OnFindWellsInDistance();
    void OnDisplayCoordinates();
    // Fills m_wellDistances with every well of the line's projection system and its nearest segment of
    // the line; false after a failure the person was told of.
    bool ComputeWellDistances(const QString& lineRowid);
    std::vector<lines::WellDistance> m_wellDistances;

    QMenuBar* menu() const { return m_menu; }
    QAction* commandAction(int id) const;
    QComboBox* projectionCombo() const { return m_projectionCombo; }
    CListCtrlEx* cdpList() const { return m_cdpList; }
    QGroupBox* alineGroup() const { return m_alineGroup; }
    QGroupBox* cdpGroup() const { return m_cdpGroup; }
    QPushButton* okButton() const { return m_ok; }
    // Whether the line was found deleted by another program (the editor then ends with IDCANCEL).
    bool rowDeleted() const { return m_rowDeleted; }

    // ----- set by the caller (see the opening), read back after IDOK
    QString m_caption;
    QString m_rowid;
    // When the caller listed the line: a line gone at the opening is another program's doing only where
    // another connection wrote the file since (not known: another program's).
    db::ListingMark m_listedAt;
    QString m_lineName;
    QString m_projectId;
    QString m_projectName;
    QString m_projectNumber;
    QString m_countryId;
    QString m_countryName;
    QString m_clientId;
    QString m_clientName;
    QString m_projectionId;
    QString m_projectionName;
    QString m_processorId;
    QString m_processorName;
    QString m_processingTypeId;
    QString m_processingTypeName;
    QString m_year;
    QString m_numberOfRecords;
    // The gfp range as shown (point numbers).
    QString m_minGfp;
    QString m_maxGfp;
    QString m_gfpGap;
    QString m_gfpLength;
    QString m_firstCdp;
    QString m_lastCdp;
    QString m_cdpGap;
    QString m_cdpLength;
    QString m_stackedSegy;
    QString m_migratedSegy;
    QString m_comment;
    QString m_alineId;
    QString m_alineName;
    // The gfp range as the row stores it (point numbers times 100): loaded, or written by OK.
    std::int64_t m_minGfpStored = 0;
    std::int64_t m_maxGfpStored = 0;
    // The rowid of the line OK inserted (insert mode).
    std::int64_t m_insertedRowid = 0;

    // The acquired-line panel.
    QString m_alineNumberOfRecords;
    QString m_alineMinGfp;
    QString m_alineMaxGfp;
    QString m_alineGfpGap;
    QString m_alineGfpLength;
    std::int64_t m_alineMinGfpStored = 0;
    std::int64_t m_alineMaxGfpStored = 0;
    QString m_alineProjectionId;
    QString m_alineProjectionName;
    QString m_alineTracesPerRecord;
    QString m_alineComment;
    QString m_alineSps;

    int m_cdpCount = 0;
    int m_projectChoosable = 0;
    app::View* m_view = nullptr;

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void buildMenu();
    // The handlers of the SPS and profile commands whose windows are provided.
    void installSpsCommands();
    // The linked acquired line's rowid; nothing, after message, when no acquired line is linked.
    std::optional<std::int64_t> acquiredLineRowid(const QString& message) const;
    // The receivers or sources (table), or the relations, of the acquired line in their window.
    void openSpsRecordTable(bool relations, const QString& table, const QString& message);
    // Writes the members into the controls.
    void showMembers();
    void showAcquiredLine();
    void clearAcquiredLine();
    // The values OK would write, from the controls and the ids the editor holds.
    // problem says why nothing can be written.
    bool collectValues(lines::LineWrite& values, QString& problem);
    // The id of a name where the editor holds none (insert mode: the caller gave names).
    QString heldOrLookedUp(const QString& id, const QString& name, QString (CzelmorApp::*lookUp)(QString));
    QString pickSegyFile();
    // Opens a SEG-Y file of the SEG-Y folder in the viewer while the editor is hidden.
    void showSegy(const QString& fileName);
    // The line's CDP points and the wells of the last well computation.
    std::vector<app::CdpPoint> m_polyline;
    std::vector<lines::WellRow> m_wells;

    // A typed figure for OK: the stored form of a field the person left as it was shown at opening, else
    // the whole text read as a number (an empty field stays empty). problem names the field otherwise.
    bool typedGfp(const QLineEdit* edit, const QString& shown, std::int64_t stored, std::int64_t& value,
                  QString& problem) const;
    bool typedFigure(const QLineEdit* edit, const QString& shown, const QString& caption, bool whole,
                     QString& value, QString& problem) const;

    CzelmorApp& m_app;
    bool m_initialised = false;
    bool m_loaded = false;
    // The figures' texts as the fields showed them at opening: a field still showing its text keeps the
    // stored value, which the shown text may have cut (a half-station gfp).
    QString m_minGfpShown;
    QString m_maxGfpShown;
    QString m_recordsShown;
    QString m_gfpGapShown;
    lines::LineWrite m_opened;
    // The projection the editor put in for a line stored without one (its country's first): a default,
    // stored only where the line still has none in the file, until the person chooses in the combo.
    controls::ShownDefault* m_projectionDefault = nullptr;
    // The written defaults, as the file now holds them (another program's value in place of a default
    // included): the editor shows them.
    db::EditedRow::TypedValues projectionDefault();
    void showStoredProjection(const db::RowEditOutcome& outcome);
    // The row as it was read when the editor opened (and as the editor wrote it since): OK and the
    // acquired-line link write against it.
    db::EditedRow m_storedRow;
    bool m_rowDeleted = false;
    // What a refused write says about the line.
    QString rowWhat() const;
    // Says outcome when it was not written (edits are the person's values it did not store, ownWrites
    // what the editor had written at once); a deleted line ends the editor. True when written or unchanged.
    bool acceptOutcome(const db::RowEditOutcome& outcome, const std::vector<db::ColumnEdit>& ownWrites);
    std::map<int, std::function<void()>> m_handlers;

    QMenuBar* m_menu = nullptr;
    QLineEdit* m_lineEdit = nullptr;
    QLabel* m_projectStatic = nullptr;
    QLabel* m_countryStatic = nullptr;
    QLabel* m_clientStatic = nullptr;
    QComboBox* m_projectionCombo = nullptr;
    QLabel* m_processorStatic = nullptr;
    QLabel* m_processingTypeStatic = nullptr;
    QLabel* m_yearStatic = nullptr;
    QLineEdit* m_recordsEdit = nullptr;
    QLineEdit* m_minGfpEdit = nullptr;
    QLineEdit* m_maxGfpEdit = nullptr;
    QLineEdit* m_gfpGapEdit = nullptr;
    QLabel* m_gfpLengthStatic = nullptr;
    QLabel* m_firstCdpStatic = nullptr;
    QLabel* m_lastCdpStatic = nullptr;
    QLabel* m_cdpGapStatic = nullptr;
    QLabel* m_cdpLengthStatic = nullptr;
    QLabel* m_stackedStatic = nullptr;
    QLabel* m_migratedStatic = nullptr;
    QPlainTextEdit* m_commentEdit = nullptr;
    CColorStatic* m_labels[9] = {};
    QGroupBox* m_alineGroup = nullptr;
    QLabel* m_alineRecords = nullptr;
    QLabel* m_alineMinGfpStatic = nullptr;
    QLabel* m_alineMaxGfpStatic = nullptr;
    QLabel* m_alineGfpGapStatic = nullptr;
    QLabel* m_alineGfpLengthStatic = nullptr;
    QLabel* m_alineTraces = nullptr;
    QLabel* m_alineProjection = nullptr;
    QLabel* m_alineSpsStatic = nullptr;
    QPlainTextEdit* m_alineCommentEdit = nullptr;
    QGroupBox* m_cdpGroup = nullptr;
    CListCtrlEx* m_cdpList = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};
