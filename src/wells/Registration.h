#pragma once

namespace wells {

// Registers the wells windows with app::Windows: the wells table window the "Wells" command and the
// map's Ctrl+W run.
void registerWells();

} // namespace wells
