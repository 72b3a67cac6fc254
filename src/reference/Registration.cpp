#include "reference/Registration.h"

#include "app/Windows.h"
#include "app/zelmorApp.h"
#include "platform/Ui.h"
#include "reference/Contractors.h"
#include "reference/TableCodes.h"
#include "reference/TableGroups.h"
#include "reference/TableInstruments.h"
#include "reference/TableProcessingTypes.h"
#include "reference/TableProcessors.h"
#include "reference/TableUsers.h"

namespace reference {

namespace {

// A window that lives for one modal run: built, filled, run and destroyed.
template <class T> void registerModal(app::ModalWindow kind) {
    app::Windows::setModal(kind, [](QWidget* parent) {
        T window(theApp(), parent);
        window.OnInitDialog();
        return platform::ui().runModal(window);
    });
}

} // namespace

void registerReferenceWindows() {
    registerModal<CTableProcessors>(app::ModalWindow::Processors);
    registerModal<CContractors>(app::ModalWindow::Contractors);
    registerModal<CTableProcessingTypes>(app::ModalWindow::ProcessingTypes);
    registerModal<CTableInstruments>(app::ModalWindow::Instruments);
    registerModal<CTableCodes>(app::ModalWindow::ProjectCodes);
    registerModal<CTableUsers>(app::ModalWindow::Users);
    registerModal<CTableGroups>(app::ModalWindow::Groups);
}

} // namespace reference
