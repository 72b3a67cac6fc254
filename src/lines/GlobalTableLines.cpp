/*
 * Keeps a single modeless table of processed lines and makes it, its modal twin and two line
 * imports reachable through app::Windows. Create builds the window and the other calls pass on to
 * it, doing nothing while there is none. registerTableLines has to run before other code can reach
 * these windows through app::Windows.
 */
#include "lines/GlobalTableLines.h"

#include "app/Windows.h"
#include "app/zelmorApp.h"
#include "lines/ReadLines.h"
#include "lines/ReadUKOOA.h"
#include "lines/TableLines.h"
#include "platform/Ui.h"

namespace lines {

// Built on the first call and kept until the program ends, so the address registered below stays
// valid.
GlobalTableLines& GlobalTableLines::instance() {
    static GlobalTableLines global;
    return global;
}

CTableLines* GlobalTableLines::window() const {
    return m_window.data();
}

void GlobalTableLines::Create(QWidget* parent) {
    // A second call keeps the existing window and ignores the new parent.
    if (m_window) return;
    m_window = new CTableLines(theApp(), parent);
    m_window->OnInitDialog();
}

// Restores a minimized window, lifts it above the others and gives it the focus; it does not
// create one.
void GlobalTableLines::ShowRestored() {
    if (!m_window) return;
    m_window->showNormal();
    m_window->raise();
    m_window->activateWindow();
}

void GlobalTableLines::RefreshTable() {
    if (m_window) m_window->RefreshTable();
}

// Without a window this deletes a null pointer, which does nothing.
void GlobalTableLines::DestroyWindow() {
    delete m_window.data();
}

void GlobalTableLines::UpdateRows(const QStringList& rowids) {
    if (m_window) m_window->UpdateRows(rowids);
}

void registerTableLines() {
    app::Windows::setTable(app::GlobalTable::Lines, &GlobalTableLines::instance());
    // The modal table is a local object that ends with the call and never becomes the global
    // window.
    app::Windows::setModal(app::ModalWindow::Lines, [](QWidget* parent) {
        CTableLines dlg(theApp(), parent);
        dlg.OnInitDialog();
        return platform::ui().runModal(dlg);
    });
    // An empty project rowid runs an import in free mode; the caller reads its rows back from the database.
    app::Windows::setLineImport(app::LineImport::LineNames,
                                [](QWidget* parent, app::LineImportFields& fields) {
                                    CReadLines dlg(theApp(), parent);
                                    // The project has to be in place before OnInitDialog sets the
                                    // dialog up.
                                    dlg.m_projectId = fields.projectRowid;
                                    dlg.OnInitDialog();
                                    return platform::ui().runModal(dlg);
                                });
    app::Windows::setLineImport(app::LineImport::CdpCoordinates,
                                [](QWidget* parent, app::LineImportFields& fields) {
                                    CReadUKOOA dlg(theApp(), parent);
                                    // An empty title leaves the dialog the caption it already has.
                                    if (!fields.title.isEmpty()) dlg.m_caption = fields.title;
                                    dlg.m_projectId = fields.projectRowid;
                                    dlg.OnInitDialog();
                                    return platform::ui().runModal(dlg);
                                });
}

} // namespace lines
