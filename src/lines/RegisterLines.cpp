#include "app/Windows.h"
#include "app/zelmorApp.h"
#include "lines/GlobalTableLines.h"
#include "lines/ReadLines.h"
#include "lines/ReadUKOOA.h"
#include "platform/Ui.h"

namespace lines {

void registerTableLines() {
    GlobalTableLines::registerAs(app::GlobalTable::Lines, app::ModalWindow::Lines);
    // An empty project rowid runs an import in free mode; the caller reads its rows back from the database.
    app::Windows::provide<app::LineNameImportFields>([](QWidget* parent, app::LineNameImportFields& fields) {
        CReadLines dlg(theApp(), parent);
        dlg.m_projectId = fields.projectRowid;
        dlg.OnInitDialog();
        return platform::ui().runModal(dlg);
    });
    app::Windows::provide<app::CdpImportFields>([](QWidget* parent, app::CdpImportFields& fields) {
        CReadUKOOA dlg(theApp(), parent);
        if (!fields.title.isEmpty()) dlg.m_caption = fields.title;
        dlg.m_projectId = fields.projectRowid;
        dlg.OnInitDialog();
        return platform::ui().runModal(dlg);
    });
}

} // namespace lines
