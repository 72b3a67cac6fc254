#pragma once

#include "maintenance/CheckHost.h"

namespace maintenancetest {

// Runs every check of the main database in the dialog's order on either form of the checks.
template <typename Checks> void runAllChecks(Checks& checks) {
    checks.ListUnreferencedProcessors();
    checks.ListUnreferencedCountries();
    checks.ListUnreferencedClients();
    checks.ListUnreferencedContractors();
    checks.ListUnreferencedProjections();
    checks.ListUnreferencedProcessingTypes();
    checks.CheckPpLink();
    checks.CheckLink3Dpps();
    checks.CheckPpLinkVSP();
    checks.CheckRlLink2D();
    checks.CheckProjectsReferences();
    checks.CheckLinesReferences();
    checks.CheckALinesReferences();
    checks.CheckAProjects3DReferences();
    checks.CheckAvspReferences();
    checks.CheckWellsReferences();
    checks.CheckPoligons3DReferences();
    checks.CheckGrids3DReferences();
    checks.CheckCdpcoordsReferences();
    checks.CheckSwathesReferences();
    checks.CheckContoures2DReferences();
}

} // namespace maintenancetest
