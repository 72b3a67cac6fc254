#pragma once

#include <QString>

#include <cstdint>
#include <vector>

class QWidget;

namespace app {

// Object kinds the map view can be asked to load.
enum class ObjectKind {
    CdpLines,
    SpsLines2D,
    Envelopes2D,
    Projects3D,
    Swathes,
    Envelopes3D,
    Wells,
    Upholes,
    Permits,
};

// A processed line with its acquired line, whose SPS points are to be drawn.
struct SpsLineRequest {
    std::int64_t lineId = 0;
    std::int64_t alineId = 0;
    std::int32_t first = 0;
    std::int32_t second = 0;
};

// A 3D acquisition project whose swathes may be drawn.
struct SpsProjectRequest {
    QString name;
    std::int64_t rowid = 0;
    int draw = 0;
};

// A swath of a project in m_spsProjects3D.
struct SwathRequest {
    int projectIndex = 0;
    QString rowid;
    QString name;
    int draw = 0;
};

// The map view as the windows below it see it: request lists that they fill, the reload that draws
// what was requested, and the crossing listing of processed lines.
class View {
public:
    virtual ~View() = default;

    // The widget the main window shows in its map area.
    virtual QWidget* widget() = 0;
    // Loads every requested object kind; false when a loader failed or nothing could be shown.
    virtual bool ReloadDisplayedObjects() = 0;
    // Intersects the processed lines listed in the working directory's hand-over file and reports it.
    virtual void ListLineCrossings(const QString& title) = 0;
    // Whether this view has a loader for the kind; windows ask instead of assuming.
    virtual bool canLoad(ObjectKind kind) const = 0;

    std::vector<std::int64_t> m_lineIdsToDisplay;
    std::vector<SpsLineRequest> m_spsLinesToDisplay;
    std::vector<std::int64_t> m_projectIdsToDisplay3D;
    std::vector<SpsProjectRequest> m_spsProjects3D;
    std::vector<SwathRequest> m_swathesToDisplay;
    std::vector<std::int64_t> m_wellIdsToDisplay;
    std::vector<std::int64_t> m_envelopeProjectIdsToDisplay2D;
    // Rowid of the regional 2D project whose lines the map marks; empty for none.
    QString m_regionalProjectId;

    // Empties every request list.
    void clearRequests() {
        m_lineIdsToDisplay.clear();
        m_spsLinesToDisplay.clear();
        m_projectIdsToDisplay3D.clear();
        m_spsProjects3D.clear();
        m_swathesToDisplay.clear();
        m_wellIdsToDisplay.clear();
        m_envelopeProjectIdsToDisplay2D.clear();
    }
};

} // namespace app
