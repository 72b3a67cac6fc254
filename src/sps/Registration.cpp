#include "sps/Registration.h"

#include "app/Windows.h"
#include "app/zelmorApp.h"
#include "platform/Ui.h"
#include "sps/CleanTxt.h"
#include "sps/SpsExportRun.h"

namespace sps {

void registerSps() {
    app::Windows::setModal(app::ModalWindow::CleanTxt, [](QWidget* parent) {
        CCleanTxt dlg(theApp(), parent);
        dlg.OnInitDialog();
        return platform::ui().runModal(dlg);
    });
    app::Windows::setModal(app::ModalWindow::ShowSpsFiles,
                           [](QWidget* parent) { return ShowSpsFiles(theApp(), parent); });
}

} // namespace sps
