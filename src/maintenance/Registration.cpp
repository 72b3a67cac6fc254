/*
 * Calls the register and install functions of the subsystem folders in one fixed sequence, with
 * the maintenance commands last. It keeps no state of its own and returns nothing, so the caller
 * gets no result to test afterwards.
 */
#include "maintenance/Registration.h"

#include "acquisition/Registration.h"
#include "export/DxfCommands.h"
#include "export/KmlCommands.h"
#include "lines/GlobalTableLines.h"
#include "maintenance/MaintenanceCommands.h"
#include "mapview/Registration.h"
#include "projects/Registration.h"
#include "reference/Registration.h"
#include "sps/Registration.h"
#include "wells/Registration.h"

namespace maintenance {

void registerEveryFolder() {
    lines::registerTableLines();
    reference::registerReferenceWindows();
    mapview::registerMapView();
    sps::registerSps();
    acquisition::registerAcquisition();
    wells::registerWells();
    projects::registerProjects();
    mapexport::KmlCommands::install();
    mapexport::DxfCommands::install();
    MaintenanceCommands::install();
}

} // namespace maintenance
