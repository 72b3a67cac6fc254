#pragma once

namespace mapview {

// Registers the map view with app::Windows: the main window makes its view through it, the projection
// question is asked with CCheckProjection, and the processed-lines table windows (the global one and the
// modal ones) get their display commands. Runs after the lines table registered itself.
void registerMapView();

} // namespace mapview
