#include "projects/Registration.h"
#include "app/Windows.h"
#include "projects/EditProject2D.h"
#include "projects/EditProject3D.h"
#include "projects/EditProjectOther.h"
#include "projects/EditProjectVSP.h"
#include "projects/GlobalTableProjects.h"
#include "projects/ProjectEditors.h"
#include "projects/TableGrids.h"

namespace projects {

void registerProjects() {
    GlobalTableProjects::registerAs(app::GlobalTable::Projects);
    app::Windows::setModal(app::ModalWindow::Grids, RunGridsWindow);
    // The 2D editor may end the chain of windows, so the projects window hides while it runs.
    ProjectEditors::provide(QLatin1Char('2'), RunEditProject2D, true);
    // So may the 3D editor, whose display ends it.
    ProjectEditors::provide(QLatin1Char('3'), RunEditProject3D, true);
    ProjectEditors::provide(QLatin1Char('V'), RunEditProjectVSP);
    ProjectEditors::provideOther(RunEditProjectOther);
}

} // namespace projects
