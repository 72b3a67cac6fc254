#pragma once

#include "mapview/ViewState.h"

#include <QString>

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
};

// Loads the requested objects from the main database into the view's display lists. Loaders append;
// only a clear screen removes anything. Progress is reported per requested object and a cancel keeps
// what was read.
class DisplayLoader {
public:
    static constexpr const char* kNoData = "No data to display!";
    static constexpr const char* kZeroCoordinates = "Zero coordinates are encountered!";

    DisplayLoader(ViewState& state, CSqliteDB& mainDb, platform::Progress& progress);

    // Runs every loader in order, stopping at the first failure (which leaves the earlier loaders'
    // records and the failed loader's request list in place), then fits the map to the new extent.
    ReloadResult ReloadDisplayedObjects();

    // Each returns 1 on success (also with an empty request list) and 0 when a query failed, with the
    // message in errorText(). The CDP-line loader reads m_lineIdsToDisplay and empties it when done.
    int LoadCdpLines();
    // Kinds this view cannot load yet: their requests are dropped and the result is 1.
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
    // LoadCdpLines on a connection that only runs text: each query's rows come as one result.
    int LoadCdpLinesAsResults();

    ViewState& m_state;
    CSqliteDB& m_db;
    platform::Progress& m_progress;
    QString m_errorText;
};

} // namespace mapview
