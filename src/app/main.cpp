#include "app/Startup.h"
#include "controls/ProgressWnd.h"
#include "export/KmlCommands.h"
#include "lines/GlobalTableLines.h"
#include "maintenance/MaintenanceCommands.h"
#include "mapview/Registration.h"

int main(int argc, char** argv) {
    // Long jobs show the progress window.
    controls::installProgressWindow();
    // The subsystems' windows reach the application's commands through app::Windows.
    lines::registerTableLines();
    mapview::registerMapView();
    mapexport::KmlCommands::install();
    maintenance::MaintenanceCommands::install();
    return app::run(argc, argv);
}
