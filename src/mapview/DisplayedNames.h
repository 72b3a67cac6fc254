#pragma once

#include "mapview/MapRecords.h"

#include <QString>

#include <functional>

namespace mapview {

struct ViewState;

// What the map currently shows, in words, for the exports' titles and file names: the names of the
// drawn projects of each kind joined with "-", and the client of the first drawn project of a kind.
class DisplayedNames {
public:
    // The client name of a processing project (projects rowid); empty when it has none.
    using ClientOfProject = std::function<QString(RowId projectId)>;

    // Names of the drawn entries of vP2D, vP2DSPS, m_projects3D and m_spsProjects3D in list order,
    // joined with "-"; empty when none is drawn.
    static QString GetDisplayed2DProjectNames(const ViewState& view);
    static QString GetDisplayed2DSpsProjectNames(const ViewState& view);
    static QString GetDisplayed3DProjectNames(const ViewState& view);
    static QString GetDisplayed3DSpsProjectNames(const ViewState& view);

    // The project of the first 2D receiver whose project is drawn (a drawn project without receivers
    // is never chosen), of the first drawn 3D processing project, and of the first drawn 3D acquisition
    // project; false when there is none.
    static bool First2DSpsClientProject(const ViewState& view, RowId& projectId);
    static bool First3DClientProject(const ViewState& view, RowId& projectId);
    static bool First3DSpsClientProject(const ViewState& view, RowId& projectId);

    // The client of that project through clientOf; empty when there is no such project.
    static QString Get2DSpsClientName(const ViewState& view, const ClientOfProject& clientOf);
    static QString Get3DProjectClientName(const ViewState& view, const ClientOfProject& clientOf);
    static QString Get3DSpsClientName(const ViewState& view, const ClientOfProject& clientOf);
};

} // namespace mapview
