#pragma once

#include "controls/DialogLayout.h"
#include "controls/ShownDefault.h"
#include "db/ListedRow.h"
#include "db/Statement.h"
#include "projects/ProjectFields.h"

#include <QDialog>
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

class CColorStatic;
class CListCtrlEx;
class CSqliteDBRecordSet;
class CzelmorApp;
class QAction;
class QComboBox;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPlainTextEdit;
class QPushButton;

namespace app {
struct DisplayRequests;
class View;
} // namespace app
namespace platform {
class Progress;
}
namespace controls {
class ReportFile;
}
namespace projects {
class ProjectCdpWriter;
}
class CConvert;
namespace geo {
struct IntPoint;
}

// The editor of one 2D processing project: its fields, each changed through a picker, its statistics and
// the list of its processed lines, with the menu of commands on those lines. The client and country
// pickers write the project at once; OK gives the project's country and client to its lines, and the
// opening window writes the rest of the project from the values handed back.
class CEditProject2D : public QDialog {
    Q_OBJECT
public:
    enum : int { IDD = 309, IDR_MENU = 310 };
    // Controls (their objectName).
    enum : int {
        IDC_LIST = 1001,
        IDC_PROJECT = 33167,
        IDC_TYPECODE = 33149,
        IDC_TYPECODE_DESCRIPTION = 1018,
        IDC_PROJECTNUMBER = 33169,
        IDC_PROJECTTYPE = 33150,
        IDC_COUNTRY = 1016,
        IDC_CLIENT = 33151,
        IDC_PROJECTION = 1132,
        IDC_LEADER = 33165,
        IDC_MOREPROCESSORS = 1056,
        IDC_STARTDATE = 33153,
        IDC_PLANDATE = 33155,
        IDC_ENDDATE = 33157,
        IDC_REPORTNUMBER = 33170,
        IDC_COMMENT = 1005,
        IDC_LINECOUNT = 33158,
        IDC_RECORDS = 33159,
        IDC_GFPLENGTH = 1059,
        IDC_CDPLENGTH = 33160,
        IDC_LABEL_PROJECTTYPE = 1168,
        IDC_LABEL_TYPECODE = 1167,
        IDC_LABEL_COUNTRY = 1169,
        IDC_LABEL_CLIENT = 1170,
        IDC_LABEL_LEADER = 1171,
        IDC_LABEL_MOREPROCESSORS = 1061,
        IDC_LABEL_STARTDATE = 33152,
        IDC_LABEL_PLANDATE = 33154,
        IDC_LABEL_ENDDATE = 33156,
        IDC_LABEL_COMMENT = 1158,
        IDC_LABEL_PROJECTION = 1174,
        IDC_LABEL_REPORTNUMBER = 33171,
        IDC_LABEL_LINES = 33148,
        IDC_OK = 1,
        IDC_CANCEL = 2,
    };
    // Menu commands.
    enum : int {
        ID_INSERT_NEW_LINE = 33869,
        ID_INSERT_LINES_FROM_TEXTFILE = 34029,
        ID_LINES_TO_PROJECT = 33863,
        ID_UNLINK_ALL = 33865,
        ID_UNLINK_SELECTED = 33867,
        ID_INSERT_SPS_FILES = 33410,
        ID_CREATE_SPS_SELECTED = 33870,
        ID_CREATE_SPS_ALL = 33871,
        ID_RECEIVER_TABLE = 34132,
        ID_SOURCE_TABLE = 34133,
        ID_RELATION_TABLE = 34134,
        ID_SPS_HEADER = 34135,
        ID_CONVEX_ENVELOPE = 33721,
        ID_CONCAVE_ENVELOPE = 33719,
        ID_CHECK_SPS_TABLES = 34322,
        ID_READ_UKOOA = 33809,
        ID_UKOOA_SELECTED = 33686,
        ID_UKOOA_ALL = 33469,
        ID_CIRCE_TO_UKOOA = 34376,
        ID_CIRCE_SELECTED = 33766,
        ID_CIRCE_ALL = 33770,
        ID_SEISEE = 33783,
        ID_CROSSINGS_ALL = 33145,
        ID_CROSSINGS_SELECTED = 34315,
        ID_LIST_PROJECT = 34036,
        ID_SET_CDP_DATA = 33500,
        ID_SET_GFP_DATA = 33499,
        ID_SET_PROCESSORS = 33554,
        ID_SET_PROCESSING_TYPE = 33560,
        ID_SET_GFP_GAP = 33760,
        ID_SET_CDP_GAP = 33762,
        ID_ADD_COMMENT = 33556,
        ID_CLEAR_COMMENTS = 33558,
        ID_LINK_SPS_TO_LINES = 33999,
        ID_DISPLAY_SELECTED = 33030,
        ID_DISPLAY_ALL = 33441,
        ID_DISPLAY_ENVELOPE = 33586,
    };
    // Columns of the lines list.
    enum : int {
        LC_ROWID,
        LC_LINE,
        LC_RLINE,
        LC_PROCESSOR,
        LC_RECORDS,
        LC_MINGFP,
        LC_MAXGFP,
        LC_GFPGAP,
        LC_GFPLENGTH,
        LC_CDPCOORDS,
        LC_MINCDP,
        LC_MAXCDP,
        LC_CDPGAP,
        LC_CDPLENGTH,
        LC_ALINE_ID,
        LC_ALINE,
        LC_TYPE,
        LC_COMMENT,
        LC_COUNT
    };

    explicit CEditProject2D(CzelmorApp& app, QWidget* parent = nullptr);
    ~CEditProject2D() override;

    // Reads the project m_projectId and its lines into the controls; runs when first shown unless the
    // caller ran it already.
    void OnInitDialog();

    // Refills the lines list and the statistics from the database, under a progress window whose Cancel
    // keeps the rows read.
    void LoadLines();
    // Recomputes and shows the statistics from the list and the database.
    void ComputeNaturalia();
    // One SELECT with bound values into m_set (main database), m_set2 (main database) or m_set (2D SPS
    // database). 1 on success; a failure shows "%s\n%s" and gives 0.
    int RunQuery(const QString& sql, const std::vector<db::SqlValue>& values = {});
    int RunQuery2(const QString& sql, const std::vector<db::SqlValue>& values = {});
    int RunSps2DQuery(const QString& sql, const std::vector<db::SqlValue>& values = {});
    // The names of this project's regional lines that contain the line m_currentLineId, joined by ','.
    QString GetRegionalLineNames() const;

    // The projection combo: the country's projections (each entry keeping its rowid), the stored one
    // selected, and a new selection taken as name and id.
    void FillProjectionCombo(const QString& countryId);
    void SelectProjection(const QString& name, const QString& rowid);
    void OnProjectionChange();

    // ----- field pickers
    void OnPickClient();
    void OnPickCountry();
    void OnPickLeader();
    void OnPickProcessors();
    void OnPickStartDate();
    void OnPickPlanDate();
    void OnPickEndDate();
    void OnPickProjectType();
    void OnPickTypeCode();
    void OnEditComment();
    void OnProjectNumberKillFocus();

    // OK: gives the project's country and client to its lines in one transaction, then closes with IDOK
    // (close false: the dialog stays open, as Esc wants). False when something failed and the dialog
    // stays open.
    bool OnOkButton(bool close = true);
    // Copies the controls into the members; false (with the message) when the project number is longer
    // than 7 characters.
    bool UpdateData();

    // ----- menu 310
    QMenuBar* menuBar() const { return m_menuBar; }
    QMenu* popup(const QString& title) const;
    QAction* commandAction(int id) const;
    // Gives a command its handler and enables it.
    void setCommandHandler(int id, std::function<void()> handler);
    // Runs a command when it has a handler and its rule holds; true when it ran.
    bool RunCommand(int id);
    // The update rule of a command: the edit right, a selected line, lines at all or the root right.
    bool CommandRuleHolds(int id) const;

    // ----- the project's lines
    // Enter on the list: the selected line into the processed-line editor, its values back into the row.
    void EditSelectedLine();
    // The selected regional line into the regional-line editor; the row is written again with its values.
    void EditSelectedRegionalLine();
    // A double click: the editor the line's processing type needs, then the list read again.
    void OnLineDoubleClick();
    // "Lines to project": the picker of the project's lines, then the list read again.
    void OnLinkLines();
    // Take the selected lines, or every line, out of the project (each in one transaction).
    void OnUnlinkSelectedLines();
    void OnUnlinkAllLines();
    // "Insert selected SPS files and create linenames": the 2D SPS import making this project's lines
    // (enabled when the import is registered), then the list read again.
    void InstallSpsImportCommand();
    void OnInsertSpsFiles();

    // ----- line statistics: the receiver figures from the acquired lines, the CDP figures from the CDP
    // coordinates, each stored in `lines` and shown in the row
    void OnSetGfpData();
    void OnSetCdpData();
    void RecomputeLineGfp(const QString& lineId, int row);
    // False after a failure, which is said.
    bool RecomputeLineCdp(const QString& lineId, int row);
    // ----- one value set on every selected line, all in one transaction
    void OnSetProcessors();
    void OnSetProcessingType();
    void OnSetGfpGap();
    void OnSetCdpGap();
    void OnAddComment();
    void OnClearComments();
    // ----- the project's files: CDP coordinates for other programs and the project listing
    void OnCreateUkooaFile();
    void OnCreateUkooaFileOfAll();
    void OnCreateCirceFile();
    void OnCreateCirceFileOfAll();
    void OnListProject();
    // ----- the project's envelope from the SPS receivers of its lines: the convex hull without the "KL"
    // receivers, or every receiver in angular order
    void OnCreateConvexEnvelope();
    void OnCreateConcaveEnvelope();
    // ----- the crossings of the project's lines, listed by the map view
    void OnListCrossingsOfAllLines();
    void OnListCrossingsOfSelectedLines();
    // ----- new lines: one named line, a line-name file or CDP-coordinate files, each into this project
    void OnInsertNewLine();
    void OnInsertLinesFromText();
    void OnReadUkooaFiles();
    // ----- the selected line's SEG-Y file in the outside viewer, and the acquired namesakes of the
    // selected lines linked to them
    void OnSeisee();
    void OnLinkSpsToLines();
    // ----- the SPS files and tables of the lines' acquired lines, run by the SPS windows
    void OnCreateSpsSelected();
    void OnCreateSpsAll();
    void OnReceiverTable();
    void OnSourceTable();
    void OnRelationTable();
    void OnSpsHeader();
    void OnCheckSpsTables();
    // ----- the map: the CDP lines (and SPS lines) of the selected or all lines, the project's envelope
    void OnDisplaySelectedLines();
    void OnDisplayAllLines();
    void OnDisplayEnvelope();
    // ----- a Circé point file converted into a CDP-coordinate file beside it
    void OnConvertCirceToUkooa();

    // The values as the opening window reads them after IDOK, with their ids.
    projects::ProjectFields fields() const;

    CListCtrlEx* list() const { return m_list; }
    QComboBox* projectionCombo() const { return m_projectionCombo; }
    QComboBox* processorsCombo() const { return m_processorsCombo; }
    QWidget* control(int id) const;
    QString controlText(int id) const;

    QString m_projectId;
    QString m_projectName;
    QString m_typeCode;
    QString m_typeCodeDescription;
    QString m_projectNumber;
    QString m_projectTypeId;
    QString m_projectTypeName;
    QString m_countryId;
    QString m_countryName;
    QString m_clientId;
    QString m_clientName;
    QString m_projectionId;
    QString m_projectionName;
    // The projection shown for a project stored without one (its country's first): the editor's default,
    // which its commands use and OK stores only where the row still holds none, until the person chooses.
    controls::ShownDefault* m_projectionDefault = nullptr;
    QString m_leaderId;
    QString m_leaderName;
    QString m_moreProcessors;
    QString m_startDate;
    QString m_planDate;
    QString m_endDate;
    QString m_startDateText;
    QString m_planDateText;
    QString m_endDateText;
    QString m_reportNumber;
    // What the pickers wrote into the project row at once (column, value), handed back with fields().
    std::vector<std::pair<QString, QString>> m_writtenAtOnce;
    QString m_comment;
    QString m_lineCountText;
    QString m_recordsText;
    QString m_gfpLengthText;
    QString m_cdpLengthText;
    int m_lineCount = 0;
    // When the lines list was read (listedLine): a line found otherwise since is another program's change
    // only where another connection wrote the file meanwhile.
    db::ListingMark m_linesListedAt;
    // When the project's row was read: a row gone at a write made at once is another program's doing only
    // where another connection wrote the file since.
    db::ListingMark m_projectReadAt;
    QString m_currentLineId;
    bool m_ctrlPressed = false;
    app::View* m_view = nullptr;

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Stores a picker's choice in the project's row at once, as part of the edit; false when nothing was
    // stored (said).
    bool WriteAtOnce(const QString& column, const QString& value);
    void buildControls();
    void buildMenu();
    void enableLineCommands();
    void enableStatisticsCommands();
    void enableExportCommands();
    void enableCrossingsCommands();
    void enableEnvelopeCommands();
    void enableInsertCommands();
    void enableSpsCommands();
    void enableDisplayCommands();
    // The first selected row whose acquired line is linked: its row, or -1 after "No selected line!" or
    // "No acquired line is linked to line %s".
    int selectedRowWithAcquiredLine();
    // One of the SPS record windows of the first selected line's acquired line.
    void openSpsRecordTable(int command);
    // Empties the view's line request lists after a display that stopped half-way.
    void abandonLineDisplay();
    // Makes this project the map's regional project as the file stores it; false after a message.
    bool takeRegionalProject(app::DisplayRequests& requests);
    // The receivers of every listed line under the progress title; false (after any message) when the
    // command is to end: a failure, a Cancel or no receiver at all.
    bool collectEnvelopePoints(const QString& title, bool skipKl, std::vector<geo::IntPoint>& points);
    // Hands the lines of rows to the map view's crossing listing.
    void listCrossings(const std::vector<int>& rows);
    // Selects every row of the lines list, the last one focused.
    void selectAllLines();
    // The line of a list row as listed: this project's line of that name (db::ListedRowCheck with
    // listedLineColumns()). A write by the row's id touches the line only while it is still the line chosen.
    db::ListedRow listedLine(int row) const;
    static QStringList listedLineColumns();
    // What onListedLines did: the rows worked on and stored, and whether a Cancel or a failure ended it.
    struct ListedLinesRun {
        int done = 0;
        bool cancelled = false;
        // A failure was said; a commit that failed stored nothing (done is then 0).
        bool failed = false;
    };
    // Runs work(row) on every listed line still the line chosen, in one immediate transaction under the
    // progress title, stepping for each: what is done before a Cancel or a failure (work false) stays
    // stored; left gets the texts of the lines left as stored.
    ListedLinesRun onListedLines(const QString& title, const std::function<bool(int row)>& work,
                                 QStringList& left);
    // Says the lines a write left as stored (intro, then one line each); nothing when none was left.
    static void sayLinesLeft(const QString& intro, const QStringList& left);
    // Runs sql with valuesOf(row) and the line's rowid bound, for each of rows whose line is still the
    // line listed, in one immediate transaction: written gets the rows written, left the texts of the lines
    // left as stored. valuesOf runs inside the transaction; a failure it gives rolls all back. False (after
    // the message) when a statement failed and all rolled back.
    bool writeListedLines(const std::vector<int>& rows, const QString& sql,
                          const std::function<std::vector<db::SqlValue>(int row, QString& failure)>& valuesOf,
                          std::vector<int>& written, QStringList& left);
    // One UPDATE with (value, line rowid) per selected line that is still the line listed
    // (writeListedLines); the column takes the new texts only after COMMIT, and the lines left are named.
    struct LineSetting {
        db::SqlValue value;
        QString cell;
        QString failure = {};
    };
    bool setOnSelectedLines(const QString& sql, int column,
                            const std::function<LineSetting(int row)>& valueOf);
    // The gap commands: the text asked, checked and stored in the column.
    void setGapOnSelectedLines(const QString& column, int listColumn);
    // Writes the CDP coordinates of the selected lines, sorted by name, a whole line at a time through write
    // (converted when convert is given); false after a failed query (shown) or when write said false.
    // Cancel stops after a whole line.
    bool writeSelectedLineCoordinates(projects::ProjectCdpWriter& writer,
                                      const std::function<bool(QByteArrayView)>& write,
                                      const CConvert* convert, platform::Progress& progress);
    void selectLine(int row);
    // After a line editor: shows this editor again while the hand-over flag is 1, otherwise closes it with
    // IDOK; true when it stays open.
    bool afterLineEditor(int& flag);
    void addColumns();
    void watchKeys(QWidget* widget);
    // Copies the members into the controls.
    void showMembers();
    void fillProcessorsCombo();
    // A date picker on one of the three dates.
    void pickDate(const QString& caption, QString& date, QString& text, int staticId);
    // Loads the names of this project's regional lines, by component line, in link order.
    bool loadRegionalLineNames();
    void setStatic(int id, const QString& text);
    // Shows a metre sum ("14,961") under a "(km)" label as kilometres with three decimals ("14.961").
    void setLengthStatic(int id, const QString& metres);
    bool showError(const QString& sql, const QString& error);
    bool showError(const QString& message);

    CzelmorApp& m_app;
    std::unique_ptr<CSqliteDBRecordSet> m_set;
    std::unique_ptr<CSqliteDBRecordSet> m_set2;
    std::unique_ptr<CSqliteDBRecordSet> m_set3;
    QMenuBar* m_menuBar = nullptr;
    CListCtrlEx* m_list = nullptr;
    QComboBox* m_projectionCombo = nullptr;
    QComboBox* m_processorsCombo = nullptr;
    QLineEdit* m_projectEdit = nullptr;
    QLineEdit* m_numberEdit = nullptr;
    QLineEdit* m_reportEdit = nullptr;
    QPlainTextEdit* m_commentEdit = nullptr;
    std::map<int, QWidget*> m_controls;
    std::map<int, QAction*> m_actions;
    std::map<int, std::function<void()>> m_handlers;
    QHash<QString, QStringList> m_regionalNames;
    controls::DialogLayout m_layout;
    bool m_initialised = false;
    bool m_checkingNumber = false;
};

namespace projects {

// Runs the 2D editor on the project fields.rowid; after IDOK fields hold its values and ids.
int RunEditProject2D(QWidget* parent, CzelmorApp& app, ProjectFields& fields);

} // namespace projects
