/*
 * Connects the SPS windows to the application's registry: registerSps gives app::Windows one
 * handler per field struct or modal window id, and a command reaches its window through that
 * handler. Handlers that build a dialog here create it on the stack, copy the request into its
 * members, call OnInitDialog and then run it modally, so the members have to be set before
 * OnInitDialog reads them. The export handler also writes its outcome back into the caller's
 * struct.
 */
#include "sps/Registration.h"

#include "app/SpsTableCheckFields.h"
#include "app/Windows.h"
#include "app/zelmorApp.h"
#include "platform/Ui.h"
#include "sps/CheckSPSTables.h"
#include "sps/CheckSPSfiles.h"
#include "sps/CleanTxt.h"
#include "sps/ReadSPS2D.h"
#include "sps/SpsExportRun.h"
#include "sps/TablePointRecords.h"
#include "sps/TableRelations.h"
#include "sps/TableSwathes.h"

#include <type_traits>
#include <vector>

namespace sps {

namespace {

// Fills either the swath half or the line half, chosen by the swath flag; the other half keeps its
// defaults. Row ids become decimal text, so 42 is passed on as "42".
SpsExportItem toExportItem(const app::SpsExportFields::Item& item) {
    SpsExportItem out;
    if (item.swath) {
        out.projectName = item.projectName;
        out.aprojectId = QString::number(item.projectRowid);
        out.swathName = item.swathName;
        out.swathId = QString::number(item.swathRowid);
    } else {
        out.lineName = item.lineName;
        out.lineId = QString::number(item.lineRowid);
    }
    return out;
}

// Opens the record window of one line or swath modally.
template <class Window>
int runRecordWindow(QWidget* parent, const app::SpsRecordTableFields& fields, const QString& table) {
    Window window(theApp(), parent);
    // The condition is settled at compile time, so the relations window needs no m_table member
    // for this template to build.
    if constexpr (std::is_same_v<Window, CTablePointRecords>) window.m_table = table;
    window.m_dimension = fields.dimension;
    window.m_id = QString::number(fields.id);
    window.m_aprojectId = fields.aprojectId;
    window.m_lineName = fields.lineName;
    window.m_projectName = fields.projectName;
    window.m_swathName = fields.swathName;
    // Called here rather than left to the first show, because connection() has to be tested before
    // the window appears.
    window.OnInitDialog();
    // A line or swath whose SPS file could not be opened has nothing to show; the opening said why.
    if (!window.connection()) return platform::IDCANCEL;
    return platform::ui().runModal(window);
}

} // namespace

// Any kind other than Relations opens the point-records window, and only that branch passes on
// fields.table.
int RunSpsRecordTable(QWidget* parent, app::SpsRecordTableFields& fields) {
    if (fields.kind == app::SpsRecordTableFields::Kind::Relations)
        return runRecordWindow<CTableRelations>(parent, fields, QString());
    return runRecordWindow<CTablePointRecords>(parent, fields, fields.table);
}

void registerSps() {
    app::Windows::provide<app::SpsRecordTableFields>(RunSpsRecordTable);
    app::Windows::provide<app::SpsImport2DFields>(RunReadSPS2D);
    app::Windows::setModal(app::ModalWindow::CleanTxt, [](QWidget* parent) {
        CCleanTxt dlg(theApp(), parent);
        dlg.OnInitDialog();
        return platform::ui().runModal(dlg);
    });
    app::Windows::setModal(app::ModalWindow::CheckSpsFiles, [](QWidget* parent) {
        CCheckSPSfiles dlg(theApp(), parent);
        dlg.OnInitDialog();
        return platform::ui().runModal(dlg);
    });
    app::Windows::setModal(app::ModalWindow::Swathes, RunSwathesWindow);
    // The windows below this folder hand their lines or swathes to the SPS table checks.
    app::Windows::provide<app::SpsTableCheckFields>([](QWidget* parent, app::SpsTableCheckFields& fields) {
        // The row ids travel in the application's shared string list, not in a dialog member. The
        // assignment replaces whatever the list held, and CShowFiles takes its file names from the
        // same list.
        theApp().m_sharedStrings = fields.rowids;
        CCheckSPSTables dlg(theApp(), parent);
        dlg.m_checkMode = fields.mode;
        dlg.OnInitDialog();
        return platform::ui().runModal(dlg);
    });
    app::Windows::setModal(app::ModalWindow::ShowSpsFiles,
                           [](QWidget* parent) { return ShowSpsFiles(theApp(), parent); });
    // One run per call: the file list follows, also after a cancel.
    app::Windows::provide<app::SpsExportFields>([](QWidget* parent, app::SpsExportFields& fields) {
        std::vector<SpsExportItem> items;
        items.reserve(fields.items.size());
        for (const app::SpsExportFields::Item& item : fields.items)
            items.push_back(toExportItem(item));
        const SpsExportOutcome outcome = RunSpsExport(theApp(), parent, items, fields.offerConversion,
                                                      fields.progressTitle, 0, fields.progressRange);
        // Both results are stored whatever the end code, so a caller can still read written after
        // IDCANCEL.
        fields.written = outcome.written;
        fields.cancelled = outcome.cancelled;
        return int(outcome.cancelled ? platform::IDCANCEL : platform::IDOK);
    });
}

} // namespace sps
