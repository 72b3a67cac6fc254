#pragma once

#include "controls/GlobalTable.h"
#include "lines/TableLines.h"

namespace lines {

// The program's one processed-lines table.
using GlobalTableLines = controls::GlobalTable<CTableLines>;

// Registers the processed-lines table with app::Windows: the global window, the modal window the
// "Lines" command runs when modeless lines are off, and the line-name and CDP-coordinate imports that
// windows of lower folders run.
void registerTableLines();

} // namespace lines
