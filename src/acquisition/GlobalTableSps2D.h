#pragma once

#include "acquisition/TableSPS2D.h"
#include "controls/GlobalTable.h"

namespace acquisition {

// The program's one acquired-lines table.
using GlobalTableSps2D = controls::GlobalTable<CTableSPS2D>;

} // namespace acquisition
