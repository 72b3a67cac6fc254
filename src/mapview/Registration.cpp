/*
 * Hands app::Windows a factory that builds the map view on a main frame and runs its initial
 * update before returning it.
 */
#include "mapview/Registration.h"

#include "app/MainFrame.h"
#include "app/Windows.h"
#include "app/zelmorApp.h"
#include "mapview/zelmorView.h"

namespace mapview {

void registerMapView() {
    app::Windows::setViewFactory([](CMainFrame& frame) -> app::View* {
        auto* view = new CzelmorView(theApp(), &frame);
        view->OnInitialUpdate(&frame);
        return view;
    });
}

} // namespace mapview
