#pragma once

#include <QString>

#include <cstdint>
#include <vector>

namespace app {

// An acquired 2D line whose SPS points are to be drawn, shown under a processed line (0 when the
// request comes from the acquired-lines table or a text file). Point numbers are times 100.
struct SpsLineRequest {
    std::int64_t lineId = 0;
    std::int64_t alineId = 0;
    std::int32_t firstPoint = 0;
    std::int32_t lastPoint = 0;
};

// A 3D acquisition project: the parent of requested swathes, or a project whose envelope is requested.
struct SpsProjectRequest {
    QString project;
    std::int64_t project_id = 0;
    std::int32_t draw = 1;
};

// A swath of a project in m_spsProjects3D, by its rowid as text and its name.
struct SwathRequest {
    std::int32_t project_index = 0;
    QString swath_id;
    QString swath;
    std::int32_t draw = 1;
};

// What the windows below the map view hand it: the request lists of every object kind (64-bit rowids),
// the 3D acquisition projects of requested swathes, and the current regional project. The view's loaders
// consume the requests; one set is shared by the view and every window that fills it.
struct DisplayRequests {
    std::vector<std::int64_t> m_lineIdsToDisplay;
    std::vector<SpsLineRequest> m_spsLinesToDisplay;
    std::vector<std::int64_t> m_envelopeProjectIdsToDisplay2D;
    std::vector<std::int64_t> m_projectIdsToDisplay3D;
    std::vector<SwathRequest> m_swathesToDisplay;
    std::vector<SpsProjectRequest> m_envelopeProjectsToDisplay3D;
    std::vector<std::int64_t> m_wellIdsToDisplay;
    std::vector<std::int64_t> m_upholeIdsToDisplay;
    std::vector<std::int64_t> m_permitIdsToDisplay;

    // 3D acquisition projects whose swathes are shown or requested; their windows fill it before a reload.
    std::vector<SpsProjectRequest> m_spsProjects3D;
    // Rowid of the regional 2D project whose lines the map marks; empty for none.
    QString m_regionalProjectId;

    // Empties every request list (not m_spsProjects3D, which the shown swathes refer to).
    void ClearRequests() {
        m_lineIdsToDisplay.clear();
        m_spsLinesToDisplay.clear();
        m_envelopeProjectIdsToDisplay2D.clear();
        m_projectIdsToDisplay3D.clear();
        m_swathesToDisplay.clear();
        m_envelopeProjectsToDisplay3D.clear();
        m_wellIdsToDisplay.clear();
        m_upholeIdsToDisplay.clear();
        m_permitIdsToDisplay.clear();
    }
};

} // namespace app
