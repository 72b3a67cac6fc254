#pragma once

#include "controls/TableWindow.h"
#include "sps/SwathesListing.h"

#include <vector>

class CzelmorApp;

// The table window of the swathes of every 3D acquisition project: edits and deletes swathes, opens their
// SPS records and headers, writes their SPS files, recounts their statistics and shows them on the map.
// Each "Swathes" command runs a fresh one modally.
class CTableSwathes : public CTableWindow {
    Q_OBJECT
public:
    enum : int { IDD = 413, IDR_MENU = 414 };
    // Menu commands, and the swath edit of Enter and the double click.
    enum : int {
        ID_FILTER_UNFILTERED = 32881,
        ID_EDIT_DELETE = 32869,
        ID_SPS_RECEIVERS = 34132,
        ID_SPS_SOURCES = 34133,
        ID_SPS_RELATIONS = 34134,
        ID_SPS_HEADER = 34135,
        ID_SPS_CREATE = 1039,
        ID_SPS_CHECK = 34320,
        ID_CHECK_NATURALIA = 33967,
        ID_UPDATE_ALL = 33964,
        ID_UPDATE_SELECTED = 33965,
        ID_EXPORT_SELECTED = 33062,
        ID_EXPORT_ALL = 34078,
        ID_EXPORT_FROMTEXTFILE = 34223,
        ID_DISPLAY_SELECTED = 33981,
        ID_EDIT_SWATH = 33006,
    };

    explicit CTableSwathes(CzelmorApp& app, QWidget* parent = nullptr);

    // The name and comment of the first selected swath through the swath editor.
    void OnEditSwath();
    // Deletes the first selected swath with its SPS rows and processing-project links.
    void OnDelete();
    // The receivers, sources or relations window of the first selected swath.
    void OnSpsTable(int command);
    // The swath's SPS header lines as a listing.
    void OnSpsHeader();
    // The R, S and X files of the selected swathes.
    void OnCreateFiles();
    // The SPS table checks of the selected swathes.
    void OnCheckSpsTables();
    // Recounts the statistics of the rows at these display positions and notes the differences; the
    // update mode also stores the recount.
    void CheckNaturalia(sps::SwathCheckMode mode, const std::vector<int>& rows);
    void OnCheckSelected();
    void OnUpdateSelected();
    void OnUpdateAll();
    void OnListSelected();
    void OnListAll();
    void OnListFromTextFile();
    // Hands the selected swathes with their projects to the map, closes the window and reloads the map.
    void OnDisplaySelected();

    void OnShowNextSelected() override;

    // Gives the display command its handler when the map view can load swathes.
    void InstallOptionalCommands();

private:
    void buildMenus();
    // The first selected display row, or -1 after the message (none when it is empty).
    int firstSelected(const QString& message) const;
};

namespace sps {

// Builds the swathes window, runs it modally and destroys it.
int RunSwathesWindow(QWidget* parent);

} // namespace sps
