#include "mapview/Registration.h"

#include "app/MainFrame.h"
#include "app/Windows.h"
#include "app/zelmorApp.h"
#include "mapview/CheckProjection.h"
#include "mapview/zelmorView.h"
#include "platform/Ui.h"

namespace mapview {

namespace {

int askProjection(QWidget* parent, app::ProjectionQuestionFields& fields) {
    CCheckProjection dialog(parent);
    dialog.m_objectProjection = fields.objectProjection;
    dialog.m_displayedProjection = fields.displayedProjection;
    dialog.m_objectName = fields.objectName;
    dialog.m_choice = fields.choice;
    const int code = platform::ui().runModal(dialog);
    if (code == platform::IDOK) fields.choice = dialog.m_choice;
    return code;
}

} // namespace

void registerMapView() {
    app::Windows::setViewFactory([](CMainFrame& frame) -> app::View* {
        auto* view = new CzelmorView(theApp(), &frame);
        view->OnInitialUpdate(&frame);
        return view;
    });
    app::Windows::provide<app::ProjectionQuestionFields>(askProjection);
}

} // namespace mapview
