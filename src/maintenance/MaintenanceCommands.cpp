#include "maintenance/MaintenanceCommands.h"

#include "app/CommandTable.h"
#include "app/Windows.h"
#include "app/zelmorApp.h"
#include "controls/Listing.h"
#include "maintenance/Browse.h"
#include "maintenance/CheckContent.h"
#include "maintenance/CheckDatabase.h"
#include "maintenance/CheckText.h"
#include "maintenance/CurrentUsers.h"
#include "maintenance/DatabaseInfo.h"
#include "maintenance/MasterTable.h"
#include "maintenance/MissingPoints.h"
#include "maintenance/MissingPointsCheck.h"
#include "maintenance/Pragmas.h"
#include "maintenance/Recompute.h"
#include "maintenance/RelationChecks.h"
#include "maintenance/SeparateSps.h"
#include "maintenance/UniteSps.h"
#include "platform/Ui.h"

namespace maintenance {

namespace {

// The window side of a command's job: progress windows over the main window and error boxes.
class CommandHost : public CheckHost {
public:
    explicit CommandHost(QWidget* parent) : m_parent(parent) {}
    std::unique_ptr<platform::Progress> createProgress() override {
        return platform::ui().createProgress(m_parent);
    }
    void showError(const QString& text) override {
        platform::ui().messageBox(text, QString(), platform::MB_OK);
    }

private:
    QWidget* m_parent;
};

void showClosing(const SpsMoveOutcome& outcome) {
    if (!outcome.message.isEmpty()) platform::ui().messageBox(outcome.message, QString(), platform::MB_OK);
}

void showClosing(const RecomputeOutcome& outcome) {
    if (!outcome.message.isEmpty()) platform::ui().messageBox(outcome.message, QString(), platform::MB_OK);
}

QString reportName(const char* prefix) {
    return formatText("%1_%2.txt", {QString::fromUtf8(prefix), QString::number(theApp().GetUnixTimeNow())});
}

} // namespace

void MaintenanceCommands::OnCheckReferences(QWidget* parent) {
    CCheckDatabase dialog(theApp(), parent);
    platform::ui().runModal(dialog);
}

void MaintenanceCommands::OnCheckContent(QWidget* parent) {
    CCheckContent dialog(theApp(), parent);
    platform::ui().runModal(dialog);
}

void MaintenanceCommands::OnCalculateAlinesGfps(QWidget* parent) {
    CommandHost host(parent);
    showClosing(Recompute(theApp(), host).CalculateAlinesGfps());
}

void MaintenanceCommands::OnCalculateLinesCdps(QWidget* parent) {
    CommandHost host(parent);
    showClosing(Recompute(theApp(), host).CalculateLinesCdps());
}

void MaintenanceCommands::OnSetLinesGfpsFromAlines(QWidget* parent) {
    CommandHost host(parent);
    showClosing(Recompute(theApp(), host).SetLinesGfpsFromAlines());
}

void MaintenanceCommands::OnSetLineNumbersToOne(QWidget* parent) {
    CommandHost host(parent);
    showClosing(Recompute(theApp(), host).SetLineNumbersToOne());
}

void MaintenanceCommands::OnCheckSpsVersion(QWidget* parent) {
    CzelmorApp& app = theApp();
    const QString name = reportName("spsversion");
    std::unique_ptr<controls::ReportFile> report =
        controls::OpenListing(app, name, QStringLiteral("Checking correctness of SPS version during input"));
    if (!report) return;
    CommandHost host(parent);
    RelationChecks(app, host).CheckSpsVersion(*report);
    report->close();
    controls::ShowListing(app, name);
}

void MaintenanceCommands::OnCheckOctalFfids(QWidget* parent) {
    CzelmorApp& app = theApp();
    const QString name = reportName("Check octal FFIDs");
    std::unique_ptr<controls::ReportFile> report =
        controls::OpenListing(app, name, QStringLiteral("Check octal FFIDs"));
    if (!report) return;
    CommandHost host(parent);
    std::vector<OctalLine> lines;
    // A scan that ends early still lists what it found.
    RelationChecks(app, host).ScanOctalFfids(false, lines);
    RelationChecks::WriteOctalList(*report, lines);
    report->close();
    controls::ShowListing(app, name);
}

void MaintenanceCommands::OnConvertOctalFfids(QWidget* parent) {
    CzelmorApp& app = theApp();
    CommandHost host(parent);
    RelationChecks checks(app, host);
    std::vector<OctalLine> lines;
    if (checks.ScanOctalFfids(true, lines) != CheckEnd::Completed) return;
    const QString question = formatText(
        "Convert the FFIDs of %1 lines from octal to decimal? A second conversion converts them again.",
        {QString::number(RelationChecks::ConvertibleCount(lines))});
    if (platform::ui().messageBox(question, QString(), platform::MB_YESNO) != platform::IDYES) return;
    const QString name = reportName("Convert octal FFIDs");
    std::unique_ptr<controls::ReportFile> report =
        controls::OpenListing(app, name, QStringLiteral("Convert octal FFIDs"));
    if (!report) return;
    checks.ConvertOctalFfids(*report, lines);
    report->close();
    controls::ShowListing(app, name);
}

void MaintenanceCommands::OnListMissingPoints(QWidget* parent) {
    CMissingPoints dialog(parent);
    if (platform::ui().runModal(dialog) != platform::IDOK) return;
    CzelmorApp& app = theApp();
    const QString name = reportName("Check source and receiver points");
    std::unique_ptr<controls::ReportFile> report = controls::OpenListing(
        app, name, QStringLiteral("X tábla pontok létezésének ellenőrzése az S és R táblákban"));
    if (!report) return;
    CommandHost host(parent);
    // The listing is closed and shown whichever way the walk ended.
    MissingPointsCheck(app, *report, host, dialog.m_countOnly == 1).Run();
    controls::CloseListing(app, *report, name);
}

void MaintenanceCommands::OnUniteSps2D(QWidget* parent) {
    CommandHost host(parent);
    showClosing(UniteSps(theApp(), host, db::SpsKind::TwoD).Run());
}

void MaintenanceCommands::OnUniteSps3D(QWidget* parent) {
    CommandHost host(parent);
    showClosing(UniteSps(theApp(), host, db::SpsKind::ThreeD).Run());
}

void MaintenanceCommands::OnOutOfMemory(QWidget* parent) {
    CommandHost host(parent);
    showClosing(UniteSps(theApp(), host, db::SpsKind::ThreeD, true).Run());
}

void MaintenanceCommands::OnSeparateSps2D(QWidget* parent) {
    CommandHost host(parent);
    showClosing(SeparateSps(theApp(), host, db::SpsKind::TwoD).Run());
}

void MaintenanceCommands::OnSeparateSps3D(QWidget* parent) {
    CommandHost host(parent);
    showClosing(SeparateSps(theApp(), host, db::SpsKind::ThreeD).Run());
}

void MaintenanceCommands::registerIn(app::CommandTable& commands, QWidget* mainWindow) {
    const std::pair<int, void (*)(QWidget*)> handlers[] = {
        {ID_CHECK_REFERENCES, &OnCheckReferences},
        {ID_CHECK_CONTENT, &OnCheckContent},
        {ID_MAINTENANCE_MINMAXSPS, &OnCalculateAlinesGfps},
        {ID_MAINTENANCE_SETMINMAXCDP, &OnCalculateLinesCdps},
        {ID_BUTTON_LINESALINES, &OnSetLinesGfpsFromAlines},
        {ID_BUTTON_SETLINENAME, &OnSetLineNumbersToOne},
        {ID_BUTTON_SPSVERSION, &OnCheckSpsVersion},
        {ID_BUTTON_CHECKOCTAL, &OnCheckOctalFfids},
        {ID_CONVERT_OCTALFFIDS, &OnConvertOctalFfids},
        {ID_BUTTON_STRANGE2DSPS, &OnListMissingPoints},
        {ID_UNITE_SPS2D, &OnUniteSps2D},
        {ID_UNITE_SPS3D, &OnUniteSps3D},
        {ID_BUTTON_OUTOFMEMORY, &OnOutOfMemory},
        {ID_SEPARATE2DSPS, &OnSeparateSps2D},
        {ID_SEPARATE3DSPS, &OnSeparateSps3D},
    };
    for (const auto& [id, handler] : handlers)
        commands.setHandler(
            id, [mainWindow, handler = handler] { handler(mainWindow); }, &hasTheApp);
}

void MaintenanceCommands::install() {
    app::Windows::addCommandBinder(&MaintenanceCommands::registerIn);
    registerWindows();
}

void MaintenanceCommands::registerWindows() {
    app::Windows::setModal(app::ModalWindow::DatabaseInfo, [](QWidget* parent) {
        CDatabaseInfo dialog(theApp(), parent);
        return platform::ui().runModal(dialog);
    });
    app::Windows::setModal(app::ModalWindow::Pragmas, [](QWidget* parent) {
        CPragmas dialog(theApp(), parent);
        return platform::ui().runModal(dialog);
    });
    app::Windows::setModal(app::ModalWindow::Browse, [](QWidget* parent) {
        CBrowse dialog(theApp(), parent);
        return platform::ui().runModal(dialog);
    });
    app::Windows::setModal(app::ModalWindow::MasterTable, [](QWidget* parent) {
        CMasterTable dialog(theApp(), parent);
        return platform::ui().runModal(dialog);
    });
    app::Windows::setModal(app::ModalWindow::CurrentUsers, [](QWidget* parent) {
        CCurrentUsers dialog(theApp().m_usersDirectory, parent);
        return platform::ui().runModal(dialog);
    });
}

} // namespace maintenance
