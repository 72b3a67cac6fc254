#pragma once

#include "app/DisplayRequests.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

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
    // The elevation and spread profiles of an acquired line.
    Profiles,
};

// Display and annotation switches of the map that windows set (m_showInlines, m_showXlines,
// m_annInlineEnds, m_annXlineEnds, m_annWellNames).
enum class ViewSwitch { Inlines, Xlines, InlineEnds, XlineEnds, WellNames };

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
    // Empties the map: display lists, frame and current projection.
    virtual void OnClearScreen() {}
    // Takes processed lines (lines rowids) a window deleted and committed off the map and its lists.
    virtual void LinesDeleted(const std::vector<std::int64_t>& lineIds) { (void)lineIds; }
    // A window deleted the project of rowid projectId and committed: the map lets go of it.
    virtual void ProjectDeleted(std::int64_t projectId) { (void)projectId; }
    // Sets a switch and redraws the map without erasing it.
    virtual void SetSwitch(ViewSwitch which, int value) {
        (void)which;
        (void)value;
    }
    virtual int Switch(ViewSwitch which) const {
        (void)which;
        return 0;
    }
    // The elevation profile, respectively the active spread, of an acquired 2D line (its alines rowid);
    // false when the view cannot show it. Windows offer them while canLoad(ObjectKind::Profiles) holds.
    virtual bool DisplayElevations(std::int64_t alineId) {
        (void)alineId;
        return false;
    }
    virtual bool DisplaySpread(std::int64_t alineId) {
        (void)alineId;
        return false;
    }
    // The names of the well symbol shapes, in index order (m_wellShapeNames).
    virtual QStringList wellShapeNames() const { return {}; }
};

} // namespace app
