#pragma once

namespace mapview {

// Registers the map view with app::Windows: the main window makes its view through it, and the
// projection question is asked with CCheckProjection.
void registerMapView();

} // namespace mapview
