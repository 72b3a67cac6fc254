// The 2D project editor's command that imports SPS files and makes processed lines of this project of
// them.
#include "projects/EditProject2D.h"

#include "app/EditorRequests.h"
#include "app/Windows.h"
#include "platform/Ui.h"

using platform::ui;

void CEditProject2D::InstallSpsImportCommand() {
    // The import lives above this folder: without it the command stays greyed.
    if (!app::Windows::has<app::SpsImport2DFields>()) return;
    setCommandHandler(ID_INSERT_SPS_FILES, [this] { OnInsertSpsFiles(); });
}

void CEditProject2D::OnInsertSpsFiles() {
    // The new lines take the project's projection, country and client.
    if (m_projectionId.isEmpty()) {
        ui().messageBox(QStringLiteral("First specify projection of the project!"));
        return;
    }
    if (m_countryId.isEmpty()) {
        ui().messageBox(QStringLiteral("First specify country of the project!"));
        return;
    }
    if (m_clientId.isEmpty()) {
        ui().messageBox(QStringLiteral("First specify client of the project!"));
        return;
    }
    app::SpsImport2DFields fields;
    fields.spsOnly = 0;
    fields.projectId = m_projectId;
    fields.projectName = m_projectName;
    fields.projectionId = m_projectionId;
    fields.projectionName = m_projectionName;
    fields.countryId = m_countryId;
    fields.countryName = m_countryName;
    fields.clientId = m_clientId;
    fields.clientName = m_clientName;
    fields.m_titleAfterPick =
        QStringLiteral("Insert SPS files and create processed lines with same names for "
                       "%1 (%2) project and link SPS to the processed lines")
            .arg(m_projectName, m_projectNumber);
    app::Windows::run<app::SpsImport2DFields>(this, fields);
    // Whatever the import did before it ended shows in the list.
    LoadLines();
}
