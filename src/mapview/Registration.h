#pragma once

namespace mapview {

// Registers the map view with app::Windows: the main window makes its view through it.
void registerMapView();

} // namespace mapview
