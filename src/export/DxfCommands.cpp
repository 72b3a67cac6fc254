/*
 * Connects the DXF export to the application: its menu command, the table of object kinds with
 * their pages, and the Global Mapper parameter dialog. install hands these over at start-up as
 * callbacks, and the work happens when they are called. Both the command and the parameter dialog
 * look up the active view at that moment instead of keeping one, so they follow whichever view the
 * main window shows.
 */
#include "export/DxfCommands.h"

#include "app/CommandTable.h"
#include "app/GlobalMapperFields.h"
#include "app/Windows.h"
#include "app/zelmorApp.h"
#include "export/DXF.h"
#include "export/DXF2DCDP.h"
#include "export/DXF2DSPS.h"
#include "export/DXF3DCDP.h"
#include "export/DXF3DSPS.h"
#include "export/DXFPERMITS.h"
#include "export/DXFUPHOLES.h"
#include "export/DXFWELLS.h"
#include "export/DxfKinds2D.h"
#include "export/DxfKinds3D.h"
#include "export/DxfKindsWells.h"
#include "export/GetParametersForGlobalMapper.h"
#include "mapview/ViewMode.h"
#include "mapview/zelmorView.h"
#include "platform/Ui.h"

#include <memory>

namespace mapexport {

// The cast gives null both when there is no view and when the view is of another type, so callers
// test one pointer for both.
mapview::ViewState* DxfCommands::ActiveViewState() {
    auto* view = dynamic_cast<CzelmorView*>(app::Windows::view());
    return view ? &view->state() : nullptr;
}

// Needs the application object, a map view and that view in map mode; the other view modes leave
// the command disabled.
bool DxfCommands::OnUpdateCreateDxf() {
    const mapview::ViewState* view = ActiveViewState();
    return hasTheApp() && view && view->m_viewMode == mapview::VIEW_MODE_MAP;
}

// Repeats the checks for view and application, since the dialog takes both by reference and this
// can be called without the update test. The map mode is not tested again here.
void DxfCommands::OnCreateDxf(QWidget* parent) {
    mapview::ViewState* view = ActiveViewState();
    if (!view || !hasTheApp()) return;
    CDXF dialog(theApp(), *view, parent);
    dialog.OnInitDialog();
    platform::ui().runModal(dialog);
}

// The handler keeps the main window pointer as the dialog's parent, so the window must outlive the
// command table's use of it.
void DxfCommands::registerIn(app::CommandTable& commands, QWidget* mainWindow) {
    commands.setHandler(
        ID_BUTTON_DXFNEW, [mainWindow] { OnCreateDxf(mainWindow); }, &DxfCommands::OnUpdateCreateDxf);
}

void DxfCommands::RegisterKinds() {
    // Each kind is registered with two functions: one makes the kind, the other makes its page.
    // The static_cast is unchecked and rests on both functions of an entry naming the same class,
    // so change them together. Pages are filled by OnInitDialog before they are handed back, ready
    // to be shown.
    DxfKinds::Register(DxfKindId::Cdp2D,
                       {[] { return std::make_unique<DxfCdp2DKind>(); },
                        [](DxfKind& kind, mapview::ViewState& view, QWidget* parent) -> QWidget* {
                            auto* page = new CDXF2DCDP(static_cast<DxfCdp2DKind&>(kind), view, parent);
                            page->OnInitDialog();
                            return page;
                        }});
    DxfKinds::Register(DxfKindId::Sps2D,
                       {[] { return std::make_unique<DxfSps2DKind>(); },
                        [](DxfKind& kind, mapview::ViewState& view, QWidget* parent) -> QWidget* {
                            auto* page = new CDXF2DSPS(static_cast<DxfSps2DKind&>(kind), view, parent);
                            page->OnInitDialog();
                            return page;
                        }});
    DxfKinds::Register(DxfKindId::Cdp3D,
                       {[] { return std::make_unique<DxfCdp3DKind>(); },
                        [](DxfKind& kind, mapview::ViewState& view, QWidget* parent) -> QWidget* {
                            auto* page = new CDXF3DCDP(static_cast<DxfCdp3DKind&>(kind), view, parent);
                            page->OnInitDialog();
                            return page;
                        }});
    DxfKinds::Register(DxfKindId::Sps3D,
                       {[] { return std::make_unique<DxfSps3DKind>(); },
                        [](DxfKind& kind, mapview::ViewState&, QWidget* parent) -> QWidget* {
                            // This page takes no view and has no OnInitDialog call; the
                            // constructor does the whole setup.
                            return new CDXF3DSPS(static_cast<DxfSps3DKind&>(kind), parent);
                        }});
    DxfKinds::Register(DxfKindId::Wells,
                       {[] { return std::make_unique<DxfWellsKind>(); },
                        [](DxfKind& kind, mapview::ViewState& view, QWidget* parent) -> QWidget* {
                            auto* page = new CDXFWELLS(static_cast<DxfWellsKind&>(kind), view, parent);
                            page->OnInitDialog();
                            return page;
                        }});
    DxfKinds::Register(DxfKindId::Upholes,
                       {[] { return std::make_unique<DxfUpholesKind>(); },
                        [](DxfKind& kind, mapview::ViewState& view, QWidget* parent) -> QWidget* {
                            auto* page = new CDXFUPHOLES(static_cast<DxfUpholesKind&>(kind), view, parent);
                            page->OnInitDialog();
                            return page;
                        }});
    DxfKinds::Register(DxfKindId::Permits,
                       {[] { return std::make_unique<DxfPermitsKind>(); },
                        [](DxfKind& kind, mapview::ViewState& view, QWidget* parent) -> QWidget* {
                            auto* page = new CDXFPERMITS(static_cast<DxfPermitsKind&>(kind), view, parent);
                            page->OnInitDialog();
                            return page;
                        }});
}

// The provider runs for each request, so the counts are those of the view at that time. The return
// value is the dialog's own code, by which the requester can tell a cancel.
void DxfCommands::ProvideGlobalMapperParameters() {
    app::Windows::provide<app::GlobalMapperFields>([](QWidget* parent, app::GlobalMapperFields& fields) {
        CGetParametersForGlobalMapper::Shown shown;
        // Without a map view the counts keep the defaults of Shown.
        if (const mapview::ViewState* view = ActiveViewState()) {
            shown.cdpLines = view->m_cdpLineCount;
            shown.receivers2D = view->m_receiver2DCount;
            shown.receivers3D = view->m_receiver3DCount;
            shown.sources2D = view->m_source2DCount;
            shown.sources3D = view->m_source3DCount;
        }
        CGetParametersForGlobalMapper dialog(shown, parent);
        // The requester's values go in before OnInitDialog, so that they are there when the dialog
        // sets itself up.
        dialog.m_fileName = fields.fileName;
        dialog.m_receiverAnnotationStep = fields.receiverAnnotationStep;
        dialog.OnInitDialog();
        const int code = platform::ui().runModal(dialog);
        // On cancel the requester's fields stay exactly as they were passed in.
        if (code != platform::IDCANCEL) {
            fields.fileName = dialog.m_fileName;
            fields.receiverAnnotation = dialog.m_receiverAnnotation;
            fields.receiverAnnotationStep = dialog.m_receiverAnnotationStep;
            fields.sourceAnnotation = dialog.m_sourceAnnotation;
            fields.sourceAnnotationStep = dialog.m_sourceAnnotationStep;
        }
        return code;
    });
}

void DxfCommands::install() {
    // The binder is only stored here; registerIn runs when the main window builds its command
    // table.
    app::Windows::addCommandBinder(&DxfCommands::registerIn);
    RegisterKinds();
    ProvideGlobalMapperParameters();
}

} // namespace mapexport
