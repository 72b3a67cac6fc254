#include "export/DxfCommands.h"

#include "app/CommandTable.h"
#include "app/Windows.h"
#include "app/zelmorApp.h"
#include "export/DXF.h"
#include "mapview/ViewMode.h"
#include "mapview/zelmorView.h"
#include "platform/Ui.h"

namespace mapexport {

mapview::ViewState* DxfCommands::ActiveViewState() {
    auto* view = dynamic_cast<CzelmorView*>(app::Windows::view());
    return view ? &view->state() : nullptr;
}

bool DxfCommands::OnUpdateCreateDxf() {
    const mapview::ViewState* view = ActiveViewState();
    return hasTheApp() && view && view->m_viewMode == mapview::VIEW_MODE_MAP;
}

void DxfCommands::OnCreateDxf(QWidget* parent) {
    mapview::ViewState* view = ActiveViewState();
    if (!view || !hasTheApp()) return;
    CDXF dialog(theApp(), *view, parent);
    dialog.OnInitDialog();
    platform::ui().runModal(dialog);
}

void DxfCommands::registerIn(app::CommandTable& commands, QWidget* mainWindow) {
    commands.setHandler(
        ID_BUTTON_DXFNEW, [mainWindow] { OnCreateDxf(mainWindow); }, &DxfCommands::OnUpdateCreateDxf);
}

void DxfCommands::install() {
    app::Windows::addCommandBinder(&DxfCommands::registerIn);
}

} // namespace mapexport
