#pragma once

namespace mapview {

struct ViewState;

// The state of the map view the exports work on: the view sets itself here when it is created and
// clears itself when it goes, and the export commands read it when they run.
class ActiveView {
public:
    static void set(ViewState* state);
    // Clears the entry only when it still names state (a newer view may have replaced it).
    static void clear(const ViewState* state);
    // nullptr while no map view exists.
    static ViewState* state();
};

} // namespace mapview
