#include "export/KmlCommands.h"

#include "app/CommandTable.h"
#include "app/Windows.h"
#include "app/zelmorApp.h"
#include "export/CreateKML.h"
#include "export/KML.h"
#include "export/KmlDialogLogic.h"
#include "mapview/ActiveView.h"
#include "platform/Ui.h"

namespace mapexport {

bool KmlCommands::OnUpdateGoogleEarth() {
    const mapview::ViewState* view = mapview::ActiveView::state();
    return hasTheApp() && view && KmlDialogLogic::OnUpdateGoogleEarth(*view);
}

void KmlCommands::OnGoogleEarth(QWidget* parent) {
    CCreateKML dialog(mapview::ActiveView::state(), theApp(), parent);
    if (!dialog.OnInitDialog()) return;
    platform::ui().runModal(dialog);
}

void KmlCommands::OnGoogle(QWidget* parent) {
    CKML dialog(mapview::ActiveView::state(), theApp(), parent);
    if (!dialog.OnInitDialog()) return;
    platform::ui().runModal(dialog);
}

void KmlCommands::registerIn(app::CommandTable& commands, QWidget* mainWindow) {
    commands.setHandler(
        ID_BUTTON_KML, [mainWindow] { OnGoogleEarth(mainWindow); }, &KmlCommands::OnUpdateGoogleEarth);
    commands.setHandler(
        ID_GOOGLE, [mainWindow] { OnGoogle(mainWindow); }, &KmlCommands::OnUpdateGoogleEarth);
}

void KmlCommands::install() {
    app::Windows::addCommandBinder(&KmlCommands::registerIn);
}

} // namespace mapexport
