/*
 * Builds the reference check dialog from one table of boxes and runs the ticked checks into a
 * report. The position of a check in kBoxes, its run number, ties everything together: it picks
 * the check box in m_boxes, the option member through option() and the case in RunChecks(). Option
 * values move between members and controls through DoDataExchange(), while m_action decides
 * whether the checks repair or just list. OnOK() takes the controls first, then opens the report,
 * runs the checks, closes the report and ends the dialog.
 */
#include "maintenance/CheckDatabase.h"

#include "app/DialogFields.h"
#include "app/zelmorApp.h"
#include "controls/Listing.h"
#include "maintenance/CheckReport.h"
#include "maintenance/CheckText.h"
#include "maintenance/MainCheckTables.h"
#include "maintenance/MainChecks.h"
#include "maintenance/SpsChecks.h"
#include "platform/Ui.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace maintenance {

namespace {

// The numeric values index groups, grids and rows in the constructor, so their order must match
// the order in which the three group boxes are created there.
enum class Group { Main, Sps2D, Sps3D };

// One check box with the action label beside it.
struct Box {
    // Serves as the object name of the check box and as the case label in RunChecks(), so a new
    // entry needs a case there and a member in option() at the same position.
    int id;
    const char* label;
    int actionId; // 0: the label has no id and is never greyed
    const char* action;
    Group group;
};

constexpr const char* kDeleteEntries = "delete entries pointing to nonexisting item";
constexpr const char* kResetReference = "reset reference pointing to nonexisting item";

// In run order.
constexpr std::array<Box, CCheckDatabase::kCheckCount> kBoxes = {{
    {CCheckDatabase::IDC_CHECK_UNREFERENCED,
     "Check all entries in processors, countries, clients, contractors, projections are referenced", 0,
     "list nonreferenced items, do nothing", Group::Main},
    {CCheckDatabase::IDC_CHECK_PPLINK, "ppLink ( processor_id, project_id )", 1359, kDeleteEntries,
     Group::Main},
    {CCheckDatabase::IDC_CHECK_LINK3DPPS, "link3Dpps( project_id, swath_id)", 1360, kDeleteEntries,
     Group::Main},
    {CCheckDatabase::IDC_CHECK_PPLINKVSP, "ppLinkVSP( project_id, avsp_id )", 1361, kDeleteEntries,
     Group::Main},
    {CCheckDatabase::IDC_CHECK_RLLINK2D, "rlLink2D ( line_id, rline_id exist in lines )", 1362,
     kDeleteEntries, Group::Main},
    {CCheckDatabase::IDC_CHECK_PROJECTS,
     "'projects' table ( client_id,country_id,processor_id,projection_id,projecttype_id)", 1354,
     kResetReference, Group::Main},
    {CCheckDatabase::IDC_CHECK_LINES,
     "'lines' table ( project_id, country_id, client_id,processor_id,projection_id,aline_id, "
     "processingtype_id ) ",
     1355, kResetReference, Group::Main},
    {CCheckDatabase::IDC_CHECK_ALINES, "alines table ( client_id, contractor_id, country_id, projection_id )",
     1346, kResetReference, Group::Main},
    {CCheckDatabase::IDC_CHECK_APROJECTS3D,
     "'aprojects3D' table ( client_id, contractor_id, country_id, projection_id  )", 1348, kResetReference,
     Group::Main},
    {CCheckDatabase::IDC_CHECK_AVSP, "'avsp\" table (contractor_id,country_id,well_id )", 1349,
     kResetReference, Group::Main},
    {CCheckDatabase::IDC_CHECK_WELLS, "'wells' table( projection_id, country_id )", 1350, kResetReference,
     Group::Main},
    {CCheckDatabase::IDC_CHECK_POLIGONS3D, "'poligons3d' table ( project_id exist in projects)", 1356,
     "delete poligon referencing nonexisting project", Group::Main},
    {CCheckDatabase::IDC_CHECK_GRIDS3D, "'grid3d' ( project_id, projection_id )", 1357,
     "delete grid referencing nonexisting project", Group::Main},
    {CCheckDatabase::IDC_CHECK_CDPCOORDS, "'cdpcoords' table ( line_id  exist in lines )", 1358,
     "delete coordintes referencing nonexisting line", Group::Main},
    {CCheckDatabase::IDC_CHECK_SWATHES, "swathes ( aproject_id )", 1363, kDeleteEntries, Group::Main},
    {CCheckDatabase::IDC_CHECK_CONTOURES2D, "contoures2D( project_id exist in projects )", 1369,
     kDeleteEntries, Group::Main},
    {CCheckDatabase::IDC_CHECK_ALINES_HAVE_SPS,
     "All acquired lines have 2D SPS ( receivers,sources,relations) tables?", 1365,
     "Delete acquired line having no SPS files", Group::Sps2D},
    {CCheckDatabase::IDC_CHECK_SPS2D_BELONG,
     "All 2D SPS ( receivers,sources,relations) belong to an existing acquired line?", 1364,
     "Delete SPS files pointing to nonexisting acquired line", Group::Sps2D},
    {CCheckDatabase::IDC_CHECK_SWATHES_HAVE_SPS,
     "All swathes points to existing SPS tables(  sources, receivers, relations ) ?", 1367,
     "Delete swath entry pointing to nonexisting SPS files", Group::Sps3D},
    {CCheckDatabase::IDC_CHECK_SPS3D_BELONG,
     "All 3D SPS ( receivers,sources,realtions,header,contoures) belong to an existing 3D acqusition "
     "project?",
     1366, "Delete SPS files pointing to nonexisting acquired project", Group::Sps3D},
}};

// The action labels that follow the action radios.
constexpr int kActionLabels[] = {1346, 1348, 1349, 1350, 1354, 1355, 1356, 1357, 1358, 1359,
                                 1360, 1361, 1362, 1363, 1364, 1365, 1366, 1367, 1369};

// Control ids double as Qt object names; EnableActionLabels() finds a label again by the same
// text, for example "1359" for id 1359.
QString idName(int id) {
    return QString::number(id);
}

} // namespace

// Creates the controls from kBoxes and shows the member defaults. OnInitDialog() has to come last,
// because it uses the boxes, both radios and the action labels.
CCheckDatabase::CCheckDatabase(CzelmorApp& app, QWidget* parent) : QDialog(parent), m_app(app) {
    setObjectName(idName(IDD));
    setWindowTitle(QStringLiteral("Check references in database "));

    auto* top = new QVBoxLayout(this);
    QGroupBox* groups[3] = {new QGroupBox(QStringLiteral("Main database"), this),
                            new QGroupBox(QStringLiteral("2D SPS "), this),
                            new QGroupBox(QStringLiteral("3D SPS"), this)};
    QGridLayout* grids[3];
    for (int g = 0; g < 3; ++g) {
        grids[g] = new QGridLayout(groups[g]);
        grids[g]->setColumnStretch(0, 3);
        grids[g]->setColumnStretch(1, 2);
    }
    // The heading of the column of action labels.
    grids[0]->addWidget(new QLabel(QStringLiteral("action to be taken"), groups[0]), 0, 1);
    // The next free row of each grid. The first grid starts at 1 because its row 0 holds the
    // heading: runs 0 to 15 fill rows 1 to 16 there, and run 16, the first 2D check, goes to row 0
    // of the second grid.
    int rows[3] = {1, 0, 0};
    for (int run = 0; run < kCheckCount; ++run) {
        const Box& box = kBoxes[size_t(run)];
        const int g = int(box.group);
        auto* check = new QCheckBox(QString::fromLatin1(box.label), groups[g]);
        check->setObjectName(idName(box.id));
        // Stored by run number, not by id, so that DoDataExchange() can pair the box with
        // option(run).
        m_boxes[size_t(run)] = check;
        auto* action = new QLabel(QString::fromLatin1(box.action), groups[g]);
        if (box.actionId) action->setObjectName(idName(box.actionId));
        grids[g]->addWidget(check, rows[g], 0);
        grids[g]->addWidget(action, rows[g], 1);
        ++rows[g];
    }
    for (QGroupBox* group : groups)
        top->addWidget(group);

    auto* actionGroup = new QGroupBox(QStringLiteral("Action to be taken"), this);
    auto* actionLayout = new QVBoxLayout(actionGroup);
    // Both radios have actionGroup as their parent, which makes them exclude each other without a
    // button group.
    m_listOnly = new QRadioButton(QStringLiteral("Do not do anything, just list the errors."), actionGroup);
    m_listOnly->setObjectName(idName(IDC_LIST_ONLY));
    m_performAction = new QRadioButton(
        QStringLiteral("Perform the above listed action in case of bad reference"), actionGroup);
    m_performAction->setObjectName(idName(IDC_PERFORM_ACTION));
    actionLayout->addWidget(m_listOnly);
    actionLayout->addWidget(m_performAction);
    top->addWidget(actionGroup);

    auto* buttons = new QHBoxLayout;
    auto* selectAll = new QPushButton(QStringLiteral("Select all"), this);
    selectAll->setObjectName(idName(IDC_SELECT_ALL));
    auto* unselectAll = new QPushButton(QStringLiteral("Unselect all"), this);
    unselectAll->setObjectName(idName(IDC_UNSELECT_ALL));
    buttons->addWidget(selectAll);
    buttons->addWidget(unselectAll);
    QPushButton* ok = nullptr;
    QHBoxLayout* okCancel = app::makeOkCancelRow(*this, &ok);
    buttons->addLayout(okCancel, 1);
    top->addLayout(buttons);

    // OK goes through OnOK, which decides whether the dialog ends.
    disconnect(ok, nullptr, this, nullptr);
    // accept() calls OnOK() as well, so a click that also reached accept() would run the checks
    // twice.
    connect(ok, &QPushButton::clicked, this, &CCheckDatabase::OnOK);
    connect(selectAll, &QPushButton::clicked, this, &CCheckDatabase::OnSelectAll);
    connect(unselectAll, &QPushButton::clicked, this, &CCheckDatabase::OnUnselectAll);
    connect(m_listOnly, &QRadioButton::clicked, this, &CCheckDatabase::OnListOnly);
    connect(m_performAction, &QRadioButton::clicked, this, &CCheckDatabase::OnPerformAction);

    OnInitDialog();
}

CCheckDatabase::~CCheckDatabase() = default;

// run must lie in 0 to kCheckCount - 1; nothing is checked here, and the same holds for option().
int CCheckDatabase::boxId(int run) {
    return kBoxes[size_t(run)].id;
}

// The pointers follow the order of kBoxes, and a swap in one of the two lists would tie a box to
// another check's option. For example, run 5 is IDC_CHECK_PROJECTS there and m_checkProjects here.
// The returned reference lets callers write the option too.
int& CCheckDatabase::option(int run) {
    int* const members[kCheckCount] = {
        &m_checkUnreferenced,  &m_checkPpLink,      &m_checkLink3Dpps,      &m_checkPpLinkVSP,
        &m_checkRlLink2D,      &m_checkProjects,    &m_checkLines,          &m_checkALines,
        &m_checkAProjects3D,   &m_checkAvsp,        &m_checkWells,          &m_checkPoligons3D,
        &m_checkGrids3D,       &m_checkCdpcoords,   &m_checkSwathes,        &m_checkContoures2D,
        &m_checkALinesHaveSps, &m_checkSps2DBelong, &m_checkSwathesHaveSps, &m_checkSps3DBelong};
    return *members[run];
}

void CCheckDatabase::DoDataExchange(bool saveAndValidate) {
    for (int run = 0; run < kCheckCount; ++run) {
        if (saveAndValidate)
            option(run) = m_boxes[size_t(run)]->isChecked() ? 1 : 0;
        else
            m_boxes[size_t(run)]->setChecked(option(run) != 0);
    }
    if (saveAndValidate) {
        takeAction();
    } else {
        // With m_action at 1, checking the second radio is what clears the first, since the pair
        // is exclusive.
        m_listOnly->setChecked(m_action == 0);
        m_performAction->setChecked(m_action == 1);
    }
}

void CCheckDatabase::takeAction() {
    m_action = m_performAction->isChecked() ? 1 : 0;
}

bool CCheckDatabase::UpdateData(bool saveAndValidate) {
    DoDataExchange(saveAndValidate);
    return true;
}

bool CCheckDatabase::OnInitDialog() {
    UpdateData(false);
    // The labels are set by hand, because setChecked() does not emit clicked() and so OnListOnly()
    // does not run when the radios are filled.
    EnableActionLabels(false);
    return true;
}

void CCheckDatabase::OnSelectAll() {
    // The action stays as the person chose it.
    takeAction();
    for (int run = 0; run < kCheckCount; ++run)
        option(run) = 1;
    // This sets the boxes and the radios without a clicked() signal, so the action labels keep the
    // state they had.
    UpdateData(false);
}

// takeAction() must run before UpdateData(false), which sets the radios from m_action. If the
// person has picked repair while m_action is still 0, the dialog would otherwise jump back to
// listing.
void CCheckDatabase::OnUnselectAll() {
    takeAction();
    for (int run = 0; run < kCheckCount; ++run)
        option(run) = 0;
    UpdateData(false);
}

// Changes just the look of the labels; m_action follows later, when takeAction() reads the radios.
void CCheckDatabase::OnListOnly() {
    EnableActionLabels(false);
}

void CCheckDatabase::OnPerformAction() {
    EnableActionLabels(true);
}

// The labels are children of the group boxes, not of the dialog itself; findChild() reaches them
// because it searches the whole tree below the dialog. An id without a label is passed over.
void CCheckDatabase::EnableActionLabels(bool enable) {
    for (int id : kActionLabels)
        if (auto* label = findChild<QLabel*>(idName(id))) label->setEnabled(enable);
}

void CCheckDatabase::OnOK() {
    // The options must be taken before m_action and option() are used below, as ticking a box does
    // not change its member.
    UpdateData(true);
    // The name is made once and kept, because CloseCheckReport() and m_reportName need the same
    // one that opened the report.
    const QString fileName = formatText((text::kReportName), {QString::number(m_app.GetUnixTimeNow())});
    std::unique_ptr<controls::ReportFile> report =
        controls::OpenListing(m_app, fileName, QString::fromLatin1(text::kReportTitle));
    // Leaving here keeps the dialog open with its options taken, and m_reportName still names the
    // previous report, if there was one.
    if (!report) return;
    // Repairs start without a question; the report says so first.
    if (m_action == 1) report->write(QString::fromLatin1(text::kRepairWarning));
    RunChecks(*report);
    // The report is closed after the last check has written to it and before the dialog ends.
    CloseCheckReport(m_app, *report, fileName, m_action == 1);
    m_reportName = fileName;
    done(platform::IDOK);
}

// Ends the dialog without taking the controls into the members; Escape arrives here as well.
void CCheckDatabase::reject() {
    done(platform::IDCANCEL);
}

void CCheckDatabase::RunChecks(controls::ReportFile& report) {
    // Both objects live for the whole run and write to the same report. They get the dialog as
    // their CheckHost, so their progress windows and error boxes come from createProgress() and
    // showError() below.
    MainChecks checks(*m_app.m_mainDb, report, *this, m_action == 1);
    SpsChecks spsChecks(m_app, report, *this, m_action == 1);
    // Ascending run numbers give the report its order, whatever order the person ticked the boxes
    // in. Nothing leaves this loop early, so a check that fails does not keep the next ticked one
    // from being called.
    for (int run = 0; run < kCheckCount; ++run) {
        if (!option(run)) continue;
        switch (boxId(run)) {
        // This box stands for six listings in a row; the other boxes call one method each.
        case IDC_CHECK_UNREFERENCED:
            checks.ListUnreferencedProcessors();
            checks.ListUnreferencedCountries();
            checks.ListUnreferencedClients();
            checks.ListUnreferencedContractors();
            checks.ListUnreferencedProjections();
            checks.ListUnreferencedProcessingTypes();
            break;
        case IDC_CHECK_PPLINK:
            checks.CheckPpLink();
            break;
        case IDC_CHECK_LINK3DPPS:
            checks.CheckLink3Dpps();
            break;
        case IDC_CHECK_PPLINKVSP:
            checks.CheckPpLinkVSP();
            break;
        case IDC_CHECK_RLLINK2D:
            checks.CheckRlLink2D();
            break;
        case IDC_CHECK_PROJECTS:
            checks.CheckProjectsReferences();
            break;
        case IDC_CHECK_LINES:
            checks.CheckLinesReferences();
            break;
        case IDC_CHECK_ALINES:
            checks.CheckALinesReferences();
            break;
        case IDC_CHECK_APROJECTS3D:
            checks.CheckAProjects3DReferences();
            break;
        case IDC_CHECK_AVSP:
            checks.CheckAvspReferences();
            break;
        case IDC_CHECK_WELLS:
            checks.CheckWellsReferences();
            break;
        case IDC_CHECK_POLIGONS3D:
            checks.CheckPoligons3DReferences();
            break;
        case IDC_CHECK_GRIDS3D:
            checks.CheckGrids3DReferences();
            break;
        case IDC_CHECK_CDPCOORDS:
            checks.CheckCdpcoordsReferences();
            break;
        case IDC_CHECK_SWATHES:
            checks.CheckSwathesReferences();
            break;
        case IDC_CHECK_CONTOURES2D:
            checks.CheckContoures2DReferences();
            break;
        case IDC_CHECK_ALINES_HAVE_SPS:
            spsChecks.CheckALinesHaveSps();
            break;
        case IDC_CHECK_SPS2D_BELONG:
            spsChecks.CheckSps2DBelongToALines();
            break;
        case IDC_CHECK_SWATHES_HAVE_SPS:
            spsChecks.CheckSwathesHaveSps();
            break;
        case IDC_CHECK_SPS3D_BELONG:
            spsChecks.CheckSps3DBelongToAProjects();
            break;
        // Not reached with the present table, since each of its twenty ids has a case above.
        default:
            break;
        }
    }
}

// The dialog is handed over as the parent for the progress window.
std::unique_ptr<platform::Progress> CCheckDatabase::createProgress() {
    return platform::ui().createProgress(this);
}

void CCheckDatabase::showError(const QString& text) {
    platform::ui().messageBox(text, QString(), platform::MB_OK);
}

} // namespace maintenance

#include "moc_CheckDatabase.cpp"
