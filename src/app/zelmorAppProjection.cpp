// CzelmorApp: the projection check of objects about to be drawn or exported.
#include "app/zelmorApp.h"

#include "app/Windows.h"
#include "platform/Ui.h"

int CzelmorApp::CheckProjection(const QString& projectionName, const QString& projectionId,
                                const QString& objectName) {
    if (m_currentProjectionId.isEmpty()) m_currentProjectionId = projectionId;
    if (projectionId == m_currentProjectionId) {
        m_projectionAccepted = 1;
        return 1;
    }
    if (m_askProjection == 1) {
        app::ProjectionQuestionFields fields;
        fields.objectProjection = projectionName;
        fields.displayedProjection = GetProjectionName(m_currentProjectionId);
        fields.objectName = objectName;
        fields.choice = m_projectionChoice;
        if (app::Windows::run(m_pMainWnd, fields) != platform::IDOK) return 0;
        m_projectionChoice = fields.choice;
        // All or only the shown projection answer for the rest of the caller's loop; the other two
        // answer for this object and ask again.
        switch (m_projectionChoice) {
        case 0:
            m_askProjection = 0;
            m_projectionAccepted = 1;
            break;
        case 1:
            m_askProjection = 0;
            m_projectionAccepted = 0;
            break;
        case 2:
            m_askProjection = 1;
            m_projectionAccepted = 1;
            break;
        case 3:
            m_askProjection = 1;
            m_projectionAccepted = 0;
            break;
        default:
            break;
        }
        return 1;
    }
    if (m_projectionChoice == 0)
        m_projectionAccepted = 1;
    else if (m_projectionChoice == 1)
        m_projectionAccepted = 0;
    return 1;
}
