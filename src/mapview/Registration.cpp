#include "mapview/Registration.h"

#include "app/MainFrame.h"
#include "app/Windows.h"
#include "app/zelmorApp.h"
#include "lines/GlobalTableLines.h"
#include "lines/TableLines.h"
#include "mapview/CheckProjection.h"
#include "mapview/DisplayLines.h"
#include "mapview/zelmorView.h"
#include "platform/Ui.h"

namespace mapview {

namespace {

// The global processed-lines table as registered by its folder, with the display commands given to its
// window when the window is made.
class LinesTableWithDisplay : public app::GlobalTableWindow {
public:
    void Create(QWidget* parent) override {
        lines::GlobalTableLines& table = lines::GlobalTableLines::instance();
        table.Create(parent);
        if (CTableLines* window = table.window()) InstallDisplayCommands(*window);
    }
    void ShowRestored() override { lines::GlobalTableLines::instance().ShowRestored(); }
    void RefreshTable() override { lines::GlobalTableLines::instance().RefreshTable(); }
    void DestroyWindow() override { lines::GlobalTableLines::instance().DestroyWindow(); }
};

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
    app::Windows::setProjectionQuestion(askProjection);

    static LinesTableWithDisplay linesTable;
    app::Windows::setTable(app::GlobalTable::Lines, &linesTable);
    app::Windows::setModal(app::ModalWindow::Lines, [](QWidget* parent) {
        CTableLines dialog(theApp(), parent);
        dialog.OnInitDialog();
        InstallDisplayCommands(dialog);
        return platform::ui().runModal(dialog);
    });
}

} // namespace mapview
