#pragma once

namespace acquisition {

// Registers the acquisition windows with app::Windows: the global acquired-lines table.
void registerAcquisition();

} // namespace acquisition
