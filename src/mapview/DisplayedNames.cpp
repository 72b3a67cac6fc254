/*
 * Turns the draw flags of a ViewState into joined project names and a client name. A joined name
 * comes from one pass over a display list that skips entries not drawn. A client name takes two
 * steps: a First... method picks a project rowid, then the caller's clientOf turns that rowid into
 * text. The view is only read and nothing is kept between calls.
 */
#include "mapview/DisplayedNames.h"

#include "mapview/ViewState.h"

namespace mapview {

namespace {

// An empty name after a non-empty one still adds its separator, so "A" and "" give "A-".
template <typename List> QString joinDrawn(const List& list) {
    // Names are not made unique: drawn A, A and an undrawn B give "A-A". An empty name in front
    // adds no separator, so "" and "A" give "A".
    QString text;
    for (const auto& entry : list) {
        if (!entry.draw) continue;
        if (text.isEmpty())
            text = entry.project;
        else
            text += QLatin1Char('-') + entry.project;
    }
    return text;
}

// List order decides which project wins. projectId is written only when an entry is found, so on
// false the caller's value stays as it was.
template <typename List> bool firstDrawn(const List& list, RowId& projectId) {
    for (const auto& entry : list) {
        if (entry.draw) {
            projectId = entry.project_id;
            return true;
        }
    }
    return false;
}

// clientOf is called only when a project was found and a function is set, so a caller may pass an
// empty std::function.
QString clientOrEmpty(bool found, RowId projectId, const DisplayedNames::ClientOfProject& clientOf) {
    return found && clientOf ? clientOf(projectId) : QString();
}

} // namespace

QString DisplayedNames::GetDisplayed2DProjectNames(const ViewState& view) {
    return joinDrawn(view.vP2D);
}

QString DisplayedNames::GetDisplayed2DSpsProjectNames(const ViewState& view) {
    return joinDrawn(view.vP2DSPS);
}

QString DisplayedNames::GetDisplayed3DProjectNames(const ViewState& view) {
    return joinDrawn(view.m_projects3D);
}

QString DisplayedNames::GetDisplayed3DSpsProjectNames(const ViewState& view) {
    return joinDrawn(view.m_spsProjects3D);
}

// Receiver order decides here, not project order: if the first receiver with a drawn project leads
// to vP2DSPS[2], that project is chosen even when vP2DSPS[0] is drawn too.
bool DisplayedNames::First2DSpsClientProject(const ViewState& view, RowId& projectId) {
    // The project is the one of the receiver's line; a point whose indexes point outside the lists
    // belongs to nothing shown.
    for (const MapSpsPoint& point : view.vR2D) {
        if (point.line_index < 0 || std::size_t(point.line_index) >= view.vAL.size()) continue;
        const int projectIndex = view.vAL[std::size_t(point.line_index)].project_index;
        if (projectIndex < 0 || std::size_t(projectIndex) >= view.vP2DSPS.size()) continue;
        const MapSpsProject2D& project = view.vP2DSPS[std::size_t(projectIndex)];
        if (project.draw) {
            projectId = project.project_id;
            return true;
        }
    }
    return false;
}

bool DisplayedNames::First3DClientProject(const ViewState& view, RowId& projectId) {
    return firstDrawn(view.m_projects3D, projectId);
}

bool DisplayedNames::First3DSpsClientProject(const ViewState& view, RowId& projectId) {
    return firstDrawn(view.m_spsProjects3D, projectId);
}

QString DisplayedNames::Get2DSpsClientName(const ViewState& view, const ClientOfProject& clientOf) {
    RowId id = 0;
    const bool found = First2DSpsClientProject(view, id);
    return clientOrEmpty(found, id, clientOf);
}

QString DisplayedNames::Get3DProjectClientName(const ViewState& view, const ClientOfProject& clientOf) {
    RowId id = 0;
    const bool found = First3DClientProject(view, id);
    return clientOrEmpty(found, id, clientOf);
}

QString DisplayedNames::Get3DSpsClientName(const ViewState& view, const ClientOfProject& clientOf) {
    // The entry's id is looked up among the processing projects, as the other two kinds are.
    RowId id = 0;
    const bool found = First3DSpsClientProject(view, id);
    return clientOrEmpty(found, id, clientOf);
}

} // namespace mapview
