#pragma once

#include "acquisition/TableSPS3D.h"
#include "controls/GlobalTable.h"

namespace acquisition {

// The program's one 3D acquisition projects table.
using GlobalTableSps3D = controls::GlobalTable<CTableSPS3D>;

} // namespace acquisition
