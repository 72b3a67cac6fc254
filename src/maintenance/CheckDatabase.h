#pragma once

#include "maintenance/CheckHost.h"

#include <QDialog>
#include <QString>

#include <array>

class CzelmorApp;
class QCheckBox;
class QRadioButton;

namespace controls {
class ReportFile;
}

namespace maintenance {

// "Check references in database ": the administrator ticks the checks of the database's references and
// chooses to list the errors or to repair them as well; OK runs the ticked checks into the integrity report
// and opens it in the text editor.
class CCheckDatabase : public QDialog, public CheckHost {
    Q_OBJECT
public:
    enum : int {
        IDD = 396,
        IDC_SELECT_ALL = 1332,
        IDC_UNSELECT_ALL = 1333,
        IDC_LIST_ONLY = 1345,
        IDC_PERFORM_ACTION = 1347,
        IDC_CHECK_UNREFERENCED = 1323,
        IDC_CHECK_PPLINK = 1322,
        IDC_CHECK_LINK3DPPS = 1335,
        IDC_CHECK_PPLINKVSP = 1336,
        IDC_CHECK_RLLINK2D = 1337,
        IDC_CHECK_PROJECTS = 1324,
        IDC_CHECK_LINES = 1325,
        IDC_CHECK_ALINES = 1339,
        IDC_CHECK_APROJECTS3D = 1326,
        IDC_CHECK_AVSP = 1327,
        IDC_CHECK_WELLS = 1328,
        IDC_CHECK_POLIGONS3D = 1330,
        IDC_CHECK_GRIDS3D = 1329,
        IDC_CHECK_CDPCOORDS = 1331,
        IDC_CHECK_SWATHES = 1342,
        IDC_CHECK_CONTOURES2D = 1375,
        IDC_CHECK_ALINES_HAVE_SPS = 1334,
        IDC_CHECK_SPS2D_BELONG = 1338,
        IDC_CHECK_SWATHES_HAVE_SPS = 1343,
        IDC_CHECK_SPS3D_BELONG = 1340,
    };
    // The checks, in the order OK runs them.
    static constexpr int kCheckCount = 20;

    CCheckDatabase(CzelmorApp& app, QWidget* parent = nullptr);
    ~CCheckDatabase() override;

    // Exchanges the options with the controls: true takes the controls into the members.
    void DoDataExchange(bool saveAndValidate);
    bool UpdateData(bool saveAndValidate = true);
    // Greys the action labels (listing only is the default) and shows the members.
    bool OnInitDialog();
    void OnSelectAll();
    void OnUnselectAll();
    void OnListOnly();
    void OnPerformAction();
    // Enables or greys the action labels beside the boxes (the unreferenced listing's label stays).
    void EnableActionLabels(bool enable);
    // Runs the ticked checks into the report and opens it; the dialog stays open when the report cannot
    // be created.
    void OnOK();
    void accept() override { OnOK(); }
    void reject() override;

    // The box id of a check (by run order) and its option member.
    static int boxId(int run);
    int& option(int run);

    // CheckHost: the progress windows and error boxes of the checks.
    std::unique_ptr<platform::Progress> createProgress() override;
    void showError(const QString& text) override;

    int m_checkUnreferenced = 0;
    int m_checkPpLink = 1;
    int m_checkLink3Dpps = 1;
    int m_checkPpLinkVSP = 1;
    int m_checkRlLink2D = 1;
    int m_checkProjects = 1;
    int m_checkLines = 1;
    int m_checkALines = 1;
    int m_checkAProjects3D = 1;
    int m_checkAvsp = 1;
    int m_checkWells = 1;
    int m_checkPoligons3D = 1;
    int m_checkGrids3D = 1;
    int m_checkCdpcoords = 1;
    int m_checkSwathes = 1;
    int m_checkContoures2D = 1;
    int m_checkALinesHaveSps = 0;
    int m_checkSps2DBelong = 0;
    int m_checkSwathesHaveSps = 0;
    int m_checkSps3DBelong = 0;
    // 0: only list the errors; 1: repair them as well.
    int m_action = 0;
    // The report the last OK wrote (empty before).
    QString m_reportName;

private:
    // m_action from the radios, so that showing the boxes again keeps the person's choice.
    void takeAction();
    // Runs the ticked checks in their order.
    void RunChecks(controls::ReportFile& report);

    CzelmorApp& m_app;
    std::array<QCheckBox*, kCheckCount> m_boxes{};
    QRadioButton* m_listOnly = nullptr;
    QRadioButton* m_performAction = nullptr;
};

} // namespace maintenance
