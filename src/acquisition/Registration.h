#pragma once

namespace acquisition {

// Registers the acquisition windows with app::Windows: the global acquired-lines and 3D acquisition projects
// tables.
void registerAcquisition();

} // namespace acquisition
