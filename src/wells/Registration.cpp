#include "wells/Registration.h"

#include "app/Windows.h"
#include "app/zelmorApp.h"
#include "platform/Ui.h"
#include "wells/TableWells.h"

namespace wells {

void registerWells() {
    app::Windows::setModal(app::ModalWindow::Wells, [](QWidget* parent) {
        CzelmorApp& app = theApp();
        // The flag tells the rest of the program that the wells window runs.
        app.m_wellsOpen = 1;
        int rc = platform::IDCANCEL;
        {
            CTableWells window(app, parent);
            window.OnInitDialog();
            rc = platform::ui().runModal(window);
        }
        app.m_wellsOpen = 0;
        return rc;
    });
}

} // namespace wells
