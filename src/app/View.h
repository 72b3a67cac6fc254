#pragma once

#include "app/DisplayRequests.h"

#include <QString>

class QWidget;

namespace app {

// The hand-over file in the working directory: the rowids of the lines whose crossings are wanted, one a
// row, written by the window that asks just before it calls View::ListLineCrossings.
inline constexpr const char* kCrossingsHandOverFile = "coords2D.txt";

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

// The map view as the windows below it see it: request lists that they fill, the reload that draws
// what was requested, and the crossing listing of processed lines.
class View {
public:
    virtual ~View() = default;

    // The widget the main window shows in its map area.
    virtual QWidget* widget() = 0;
    // The request lists; the view's loaders read these same lists.
    virtual DisplayRequests& requests() = 0;
    // Loads every requested object kind; false when a loader failed or nothing could be shown.
    virtual bool ReloadDisplayedObjects() = 0;
    // Intersects the processed lines listed in the working directory's hand-over file and reports it.
    virtual void ListLineCrossings(const QString& title) = 0;
    // Whether ListLineCrossings writes a report; windows enable their crossing commands on it.
    virtual bool canListCrossings() const { return false; }
    // Whether this view has a loader for the kind; windows ask instead of assuming.
    virtual bool canLoad(ObjectKind kind) const = 0;
};

} // namespace app
