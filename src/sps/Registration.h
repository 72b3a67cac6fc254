#pragma once

namespace sps {

// Registers the SPS windows that the application's commands run with app::Windows.
void registerSps();

} // namespace sps
