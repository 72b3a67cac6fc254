#include "acquisition/Registration.h"
#include "app/Startup.h"
#include "controls/ProgressWnd.h"
#include "export/DxfCommands.h"
#include "export/KmlCommands.h"
#include "lines/GlobalTableLines.h"
#include "maintenance/MaintenanceCommands.h"
#include "mapview/Registration.h"
#include "projects/Registration.h"
#include "reference/Registration.h"
#include "sps/Registration.h"
#include "wells/Registration.h"

int main(int argc, char** argv) {
    // Long jobs show the progress window.
    controls::installProgressWindow();
    // The subsystems' windows reach the application's commands through app::Windows.
    lines::registerTableLines();
    reference::registerReferenceWindows();
    mapview::registerMapView();
    sps::registerSps();
    acquisition::registerAcquisition();
    wells::registerWells();
    projects::registerProjects();
    mapexport::KmlCommands::install();
    mapexport::DxfCommands::install();
    maintenance::MaintenanceCommands::install();
    return app::run(argc, argv);
}
