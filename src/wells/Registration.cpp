#include "wells/Registration.h"

#include "app/WellShapeFields.h"
#include "app/Windows.h"
#include "app/zelmorApp.h"
#include "platform/Ui.h"
#include "wells/TablePermits.h"
#include "wells/TableUpholes.h"
#include "wells/TableVsps.h"
#include "wells/TableWells.h"
#include "wells/WellShape.h"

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
    app::Windows::setModal(app::ModalWindow::Upholes, [](QWidget* parent) {
        CTableUpholes window(theApp(), parent);
        window.OnInitDialog();
        return platform::ui().runModal(window);
    });
    app::Windows::setModal(app::ModalWindow::Vsps, [](QWidget* parent) {
        CzelmorApp& app = theApp();
        // The flag tells the rest of the program that the VSP window runs.
        app.m_vspOpen = 1;
        int rc = platform::IDCANCEL;
        {
            CTableVsps window(app, parent);
            window.OnInitDialog();
            rc = platform::ui().runModal(window);
        }
        app.m_vspOpen = 0;
        return rc;
    });
    app::Windows::setModal(app::ModalWindow::Permits, [](QWidget* parent) {
        CzelmorApp& app = theApp();
        // The flag tells the rest of the program that the permits window runs.
        app.m_permitsOpen = 1;
        int rc = platform::IDCANCEL;
        {
            CTablePermits window(app, parent);
            window.OnInitDialog();
            rc = platform::ui().runModal(window);
        }
        app.m_permitsOpen = 0;
        return rc;
    });
    // The DXF wells page picks the symbol of its VSP and non-VSP wells here.
    app::Windows::provide<app::WellShapeFields>([](QWidget* parent, app::WellShapeFields& fields) {
        CWellShape dialog(parent);
        dialog.m_caption = fields.title;
        dialog.m_shapeNames = fields.shapeNames;
        dialog.OnInitDialog();
        const int rc = platform::ui().runModal(dialog);
        if (rc == platform::IDOK) {
            fields.shapeIndex = dialog.m_shapeIndex;
            fields.shapeName = dialog.m_shape;
        }
        return rc;
    });
}

} // namespace wells
