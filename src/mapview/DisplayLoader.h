#pragma once

#include "mapview/ViewState.h"

#include <QString>
#include <QStringList>

#include <functional>

class CSqliteDB;

namespace platform {
class Progress;
}

namespace mapview {

// How a reload ended, and what the view shows the person about it.
struct ReloadResult {
    enum class Outcome {
        Shown,           // the map holds the objects and is fitted to the extent
        LoaderFailed,    // a query failed; message is "statement\nengine text"
        NoData,          // nothing that makes a map was loaded
        ZeroCoordinates, // the largest easting or northing is 0
    };

    int result = 0; // 1 when the map was reloaded and shown, else 0
    Outcome outcome = Outcome::LoaderFailed;
    // The text of the message box to show (OK button); empty when the map was shown.
    QString message;
    // The caller empties the application's current projection id (nothing could be shown).
    bool clearCurrentProjection = false;
    // Messages about what could not be shown, for the caller to show after the reload (OK button).
    QStringList notices;
    // The lists of the displayed-objects dialog whose contents the loaders changed (DisplayedList bits).
    unsigned changedLists = 0;
};

// The display lists that the displayed-objects dialog and the ribbon's lists point into, as bits of
// ReloadResult::changedLists: a loader sets the bit of every list it touched, also when it failed half-way.
enum DisplayedList : unsigned {
    kListProjects2D = 1u << 0,
    kListLines2D = 1u << 1,
    kListSpsProjects2D = 1u << 2,
    kListSpsLines2D = 1u << 3,
    kListPoligons3D = 1u << 4,
    kListSpsProjects3D = 1u << 5,
    kListSwathes = 1u << 6,
    kListEnvelopes3D = 1u << 7,
    kListWells = 1u << 8,
    kListProjects2DInFrame = 1u << 9,
    kListLines2DInFrame = 1u << 10,
    kListPoligons3DInFrame = 1u << 11,
    kListWellsInFrame = 1u << 12,
    kListUpholes = 1u << 13,
    kListPermits = 1u << 14,
    kListEnvelopes2D = 1u << 15,
    kListAll = (1u << 16) - 1,
};

class SpsConnections;

// Loads the requested objects from the main database into the view's display lists. Loaders append;
// only a clear screen removes anything. Progress is reported per requested object and a cancel keeps
// what was read.
class DisplayLoader {
public:
    static constexpr const char* kNoData = "No data to display!";
    static constexpr const char* kZeroCoordinates = "Zero coordinates are encountered!";
    static constexpr const char* kNoBinGrid =
        "The following 3D projects have no bin grid and are not displayed:\n%1";
    static constexpr const char* kReceiverOrder =
        "In line %1\n%2 receiver point number is smaller then previous point number(%3)";

    DisplayLoader(ViewState& state, CSqliteDB& mainDb, platform::Progress& progress);

    // Where the SPS points are read; without it acquired lines and swathes come without points.
    void setSpsConnections(SpsConnections* connections) { m_sps = connections; }
    // Receives the warnings the person answers with OK or Cancel while loading goes on; they are also
    // kept in warnings().
    void setWarningSink(std::function<void(const QString&)> sink) { m_warn = std::move(sink); }
    const QStringList& warnings() const { return m_warnings; }
    // 3D projects of the last reload that were not shown for want of a bin grid.
    const QStringList& projectsWithoutGrid() const { return m_projectsWithoutGrid; }
    unsigned changedLists() const { return m_changedLists; }

    // Runs every loader in order, stopping at the first failure (which leaves the earlier loaders'
    // records and the failed loader's request list in place), then fits the map to the new extent.
    ReloadResult ReloadDisplayedObjects();

    // Each returns 1 on success (also with an empty request list) and 0 when a query failed, with the
    // message in errorText(). The CDP-line loader reads m_lineIdsToDisplay and empties it when done.
    int LoadCdpLines();
    // Empties the processed-line lists (projects, lines and CDPs, in the frame or not) and loads the
    // requested lines in their place.
    int ReplaceCdpLines();
    // The other kinds, in the reload's order. Each reads its request list under a progress window of its
    // own, appends, and at the end empties the list and sets the kind's switches; a failed query keeps
    // the list and the switches.
    int Load2DSpsLines();
    int Load2DEnvelopes();
    int Load3DProjects();
    int Load3DSpsSwathes();
    int Load3DEnvelopes();
    int LoadWells();
    int LoadUpholes();
    int LoadPermits();

    // "statement\nengine text" of the last failed query.
    const QString& errorText() const { return m_errorText; }

private:
    int fail(const QString& sql, const QString& engineText);
    void warn(const QString& text);
    // Starts the loader's progress window over count requests.
    void startProgress(const QString& caption, std::size_t count);
    // LoadCdpLines on a connection that only runs text: each query's rows come as one result.
    int LoadCdpLinesAsResults();

    ViewState& m_state;
    CSqliteDB& m_db;
    platform::Progress& m_progress;
    SpsConnections* m_sps = nullptr;
    std::function<void(const QString&)> m_warn;
    QString m_errorText;
    QStringList m_warnings;
    QStringList m_projectsWithoutGrid;
    unsigned m_changedLists = 0;
};

} // namespace mapview
