#include "projects/Registration.h"
#include "app/Windows.h"
#include "projects/GlobalTableProjects.h"
#include "projects/TableGrids.h"

namespace projects {

void registerProjects() {
    GlobalTableProjects::registerAs(app::GlobalTable::Projects);
    app::Windows::setModal(app::ModalWindow::Grids, RunGridsWindow);
}

} // namespace projects
