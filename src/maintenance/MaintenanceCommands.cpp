#include "maintenance/MaintenanceCommands.h"

#include "app/CommandTable.h"
#include "app/Windows.h"
#include "app/zelmorApp.h"
#include "maintenance/CheckContent.h"
#include "maintenance/CheckDatabase.h"
#include "platform/Ui.h"

namespace maintenance {

void MaintenanceCommands::OnCheckReferences(QWidget* parent) {
    CCheckDatabase dialog(theApp(), parent);
    platform::ui().runModal(dialog);
}

void MaintenanceCommands::OnCheckContent(QWidget* parent) {
    CCheckContent dialog(theApp(), parent);
    platform::ui().runModal(dialog);
}

void MaintenanceCommands::registerIn(app::CommandTable& commands, QWidget* mainWindow) {
    commands.setHandler(
        ID_CHECK_REFERENCES, [mainWindow] { OnCheckReferences(mainWindow); }, &hasTheApp);
    commands.setHandler(
        ID_CHECK_CONTENT, [mainWindow] { OnCheckContent(mainWindow); }, &hasTheApp);
}

void MaintenanceCommands::install() {
    app::Windows::addCommandBinder(&MaintenanceCommands::registerIn);
}

} // namespace maintenance
