/*
 * Connects the app's window registry with the line dialogs, so that callers open a window by
 * passing a struct of fields and need not know the dialog class. registerTableLines hands over a
 * handler for each struct type. A handler builds its dialog on the stack, copies the inputs in,
 * runs OnInitDialog, then shows the dialog modally and returns its result code. The two editors
 * and the acquired-line chooser also copy results back into the struct, while the two imports give
 * back only the code.
 */
#include "app/Windows.h"
#include "app/zelmorApp.h"
#include "lines/EditLine.h"
#include "lines/EditRLine.h"
#include "lines/GlobalTableLines.h"
#include "lines/MoreAlines.h"
#include "lines/ReadLines.h"
#include "lines/ReadUKOOA.h"
#include "platform/Ui.h"

namespace lines {

namespace {

// The dialog works on its own members, so fields changes only after the dialog has ended. A value
// added to the editor needs a line before OnInitDialog, after the cancel check, or both:
// projectNumber travels both ways, listedAt only in, year only out.
int runLineEditor(QWidget* parent, app::LineEditorFields& fields) {
    CEditLine dlg(theApp(), parent);
    dlg.m_caption = fields.caption;
    dlg.m_rowid = fields.rowid;
    dlg.m_countryName = fields.countryName;
    dlg.m_clientName = fields.clientName;
    dlg.m_projectionName = fields.projectionName;
    dlg.m_projectionId = fields.projectionId;
    dlg.m_cdpLength = fields.cdpLengthText;
    dlg.m_projectNumber = fields.projectNumber;
    dlg.m_listedAt = fields.listedAt;
    dlg.OnInitDialog();
    const int result = platform::ui().runModal(dlg);
    // A cancelled edit leaves the struct as the caller filled it. Every other result code goes on
    // to the copying, not just IDOK.
    if (result == platform::IDCANCEL) return result;
    fields.lineName = dlg.m_lineName;
    fields.countryName = dlg.m_countryName;
    fields.clientName = dlg.m_clientName;
    fields.projectionName = dlg.m_projectionName;
    fields.projectionId = dlg.m_projectionId;
    fields.processorName = dlg.m_processorName;
    fields.numberOfRecords = dlg.m_numberOfRecords;
    fields.minGfp = dlg.m_minGfp;
    fields.maxGfp = dlg.m_maxGfp;
    fields.gfpGap = dlg.m_gfpGap;
    fields.gfpLength = dlg.m_gfpLength;
    fields.cdpGap = dlg.m_cdpGap;
    fields.firstCdp = dlg.m_firstCdp;
    fields.lastCdp = dlg.m_lastCdp;
    fields.cdpLength = dlg.m_cdpLength;
    // The same text goes into two fields. cdpLengthText is also the one read on the way in, so a
    // struct passed again opens with the length shown last.
    fields.cdpLengthText = dlg.m_cdpLength;
    fields.processingTypeName = dlg.m_processingTypeName;
    fields.comment = dlg.m_comment;
    fields.projectId = dlg.m_projectId;
    fields.projectName = dlg.m_projectName;
    fields.projectNumber = dlg.m_projectNumber;
    fields.countryId = dlg.m_countryId;
    fields.clientId = dlg.m_clientId;
    fields.processorId = dlg.m_processorId;
    fields.processingTypeId = dlg.m_processingTypeId;
    fields.year = dlg.m_year;
    fields.stackedSegy = dlg.m_stackedSegy;
    fields.migratedSegy = dlg.m_migratedSegy;
    fields.alineId = dlg.m_alineId;
    fields.alineName = dlg.m_alineName;
    fields.minGfpStored = dlg.m_minGfpStored;
    fields.maxGfpStored = dlg.m_maxGfpStored;
    return result;
}

// Unlike the line editor, this one returns country, client and projection in separate fields
// (countryNameOut, clientNameOut, resultProjectionId, resultProjectionName), so the input names
// and the input projection id stay as passed even after OK.
int runRegionalLineEditor(QWidget* parent, app::RegionalLineEditorFields& fields) {
    CEditRLine dlg(theApp(), parent);
    dlg.m_caption = fields.caption;
    dlg.m_rowid = fields.rowid;
    dlg.m_country = fields.countryName;
    dlg.m_client = fields.clientName;
    dlg.m_projection = fields.projectionName;
    dlg.m_projectionId = fields.projectionId;
    dlg.m_listedAt = fields.listedAt;
    dlg.OnInitDialog();
    const int result = platform::ui().runModal(dlg);
    if (result == platform::IDCANCEL) return result;
    fields.lineName = dlg.m_line;
    fields.countryId = dlg.m_countryId;
    fields.clientId = dlg.m_clientId;
    fields.projectId = dlg.m_projectId;
    fields.processorId = dlg.m_processorId;
    fields.processingTypeId = dlg.m_processingTypeId;
    fields.cdpGap = dlg.m_cdpGap;
    fields.firstCdp = dlg.m_firstCdp;
    fields.lastCdp = dlg.m_lastCdp;
    fields.year = dlg.m_year;
    fields.comment = dlg.m_comment;
    fields.processorName = dlg.m_processor;
    fields.processingTypeName = dlg.m_processingType;
    fields.cdpLength = dlg.m_cdpLength;
    fields.projectName = dlg.m_project;
    fields.countryNameOut = dlg.m_country;
    fields.clientNameOut = dlg.m_client;
    fields.resultProjectionId = dlg.m_projectionId;
    fields.resultProjectionName = dlg.m_projection;
    return result;
}

} // namespace

void registerTableLines() {
    GlobalTableLines::registerAs(app::GlobalTable::Lines, app::ModalWindow::Lines);
    // An empty project rowid runs an import in free mode; the caller reads its rows back from the database.
    app::Windows::provide<app::LineNameImportFields>([](QWidget* parent, app::LineNameImportFields& fields) {
        CReadLines dlg(theApp(), parent);
        dlg.m_projectId = fields.projectRowid;
        dlg.OnInitDialog();
        return platform::ui().runModal(dlg);
    });
    // The body runs when a window is asked for, not at registration, so theApp() and parent are
    // those of that moment.
    app::Windows::provide<app::CdpImportFields>([](QWidget* parent, app::CdpImportFields& fields) {
        CReadUKOOA dlg(theApp(), parent);
        // An empty title leaves the caption as the dialog's constructor set it.
        if (!fields.title.isEmpty()) dlg.m_caption = fields.title;
        dlg.m_projectId = fields.projectRowid;
        dlg.OnInitDialog();
        return platform::ui().runModal(dlg);
    });
    app::Windows::provide<app::LineEditorFields>(runLineEditor);
    app::Windows::provide<app::RegionalLineEditorFields>(runRegionalLineEditor);
    app::Windows::provide<app::MoreAlinesFields>([](QWidget* parent, app::MoreAlinesFields& fields) {
        CMoreAlines dlg(theApp(), parent);
        dlg.m_line = fields.lineName;
        dlg.OnInitDialog();
        const int result = platform::ui().runModal(dlg);
        // Results other than IDOK leave alineRowid at the caller's value, so the caller must look
        // at the code before using it.
        if (result == platform::IDOK) fields.alineRowid = dlg.m_rowid;
        return result;
    });
}

} // namespace lines
