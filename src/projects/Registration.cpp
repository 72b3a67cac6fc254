#include "projects/Registration.h"
#include "app/Windows.h"
#include "projects/GlobalTableProjects.h"

namespace projects {

void registerProjects() {
    GlobalTableProjects::registerAs(app::GlobalTable::Projects);
}

} // namespace projects
