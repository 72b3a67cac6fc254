// The processed-lines table's command that imports 2D SPS files and makes processed lines of them.
#include "lines/TableLines.h"

#include "app/Windows.h"

void CTableLines::InstallSpsImportCommand() {
    // The import lives above this folder: without it the command stays greyed.
    if (!app::Windows::has<app::SpsImport2DFields>()) return;
    setCommandHandler(ID_SPS_INSERT, [this] { OnInsertSpsFiles(); });
}

void CTableLines::OnInsertSpsFiles() {
    app::SpsImport2DFields fields;
    fields.spsOnly = 0;
    fields.projectId.clear();
    fields.m_titleAfterPick = QStringLiteral(
        "Insert or replace SPS files bellow and create processed line with same names and link SPS to them");
    app::Windows::run<app::SpsImport2DFields>(this, fields);
    // Whatever the import did before it ended shows in the list.
    ReloadRows();
}
