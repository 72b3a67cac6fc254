/*
 * Connects two menu commands to their KML dialogs. install() leaves registerIn with the main
 * window, which uses it to bind the handlers and their shared enable rule. Each handler looks up
 * the active view at the moment it runs and passes its state to a dialog.
 */
#include "export/KmlCommands.h"

#include "app/CommandTable.h"
#include "app/Windows.h"
#include "app/zelmorApp.h"
#include "export/CreateKML.h"
#include "export/KML.h"
#include "export/KmlDialogLogic.h"
#include "mapview/zelmorView.h"
#include "platform/Ui.h"

namespace mapexport {

const mapview::ViewState* KmlCommands::ActiveViewState() {
    // The main window's map area holds the view; an empty area has no lists.
    const auto* view = dynamic_cast<const CzelmorView*>(app::Windows::view());
    return view ? &view->state() : nullptr;
}

bool KmlCommands::OnUpdateGoogleEarth() {
    const mapview::ViewState* view = ActiveViewState();
    // The order matters: view must be known to be non-null before it is dereferenced for the rule.
    return hasTheApp() && view && KmlDialogLogic::OnUpdateGoogleEarth(*view);
}

void KmlCommands::OnGoogleEarth(QWidget* parent) {
    RunGoogleEarth(ActiveViewState(), parent);
}

void KmlCommands::OnGoogle(QWidget* parent) {
    RunGoogle(ActiveViewState(), parent);
}

void KmlCommands::RunGoogleEarth(const mapview::ViewState* view, QWidget* parent) {
    CCreateKML dialog(view, theApp(), parent);
    if (!dialog.OnInitDialog()) return;
    platform::ui().runModal(dialog);
}

void KmlCommands::RunGoogle(const mapview::ViewState* view, QWidget* parent) {
    CKML dialog(view, theApp(), parent);
    // A failed start must end here, because the pages that CKML needs may not have been created.
    if (!dialog.OnInitDialog()) return;
    platform::ui().runModal(dialog);
}

void KmlCommands::registerIn(app::CommandTable& commands, QWidget* mainWindow) {
    // The handlers keep the bare mainWindow pointer, so the window must outlive its entries in the
    // table.
    commands.setHandler(
        ID_BUTTON_KML, [mainWindow] { OnGoogleEarth(mainWindow); }, &KmlCommands::OnUpdateGoogleEarth);
    commands.setHandler(
        ID_GOOGLE, [mainWindow] { OnGoogle(mainWindow); }, &KmlCommands::OnUpdateGoogleEarth);
}

void KmlCommands::install() {
    app::Windows::addCommandBinder(&KmlCommands::registerIn);
}

} // namespace mapexport
