#pragma once

#include "controls/GlobalTable.h"
#include "projects/TableProjects.h"

namespace projects {

// The program's one projects table.
using GlobalTableProjects = controls::GlobalTable<CTableProjects>;

} // namespace projects
