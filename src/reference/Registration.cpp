/*
 * Ties each kind of reference window to the dialog class that serves it. registerReferenceWindows
 * hands app::Windows one callback per table kind and one more for the projection question; no
 * dialog is built at that point. When a callback runs, it builds its dialog on the stack, runs it
 * through platform::ui() and returns the modal code, so no dialog object outlives its run.
 */
#include "reference/Registration.h"

#include "app/Windows.h"
#include "app/zelmorApp.h"
#include "platform/Ui.h"
#include "reference/CheckProjection.h"
#include "reference/Contractors.h"
#include "reference/TableClients.h"
#include "reference/TableCodes.h"
#include "reference/TableCountries.h"
#include "reference/TableGroups.h"
#include "reference/TableInstruments.h"
#include "reference/TableProcessingTypes.h"
#include "reference/TableProcessors.h"
#include "reference/TableProjections.h"
#include "reference/TableUsers.h"

namespace reference {

namespace {

// A window that lives for one modal run: built, filled, run and destroyed.
template <class T> void registerModal(app::ModalWindow kind) {
    app::Windows::setModal(kind, [](QWidget* parent) {
        // OnInitDialog has to come before runModal, so that the window is set up by the time it is
        // shown.
        T window(theApp(), parent);
        window.OnInitDialog();
        return platform::ui().runModal(window);
    });
}

// The question the map and the exports ask for an object in another projection system.
int askProjection(QWidget* parent, app::ProjectionQuestionFields& fields) {
    CCheckProjection dialog(parent);
    dialog.m_objectProjection = fields.objectProjection;
    dialog.m_displayedProjection = fields.displayedProjection;
    dialog.m_objectName = fields.objectName;
    dialog.m_choice = fields.choice;
    const int code = platform::ui().runModal(dialog);
    // fields is the caller's own object, so the choice is copied back on OK alone; after any other
    // code the caller still has the choice it passed in.
    if (code == platform::IDOK) fields.choice = dialog.m_choice;
    return code;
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
    registerModal<CTableProjections>(app::ModalWindow::Projections);
    registerModal<CTableCountries>(app::ModalWindow::Countries);
    registerModal<CTableClients>(app::ModalWindow::Clients);
    app::Windows::provide<app::ProjectionQuestionFields>(askProjection);
}

} // namespace reference
