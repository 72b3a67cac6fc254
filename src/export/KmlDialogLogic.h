#pragma once

#include <QString>

namespace mapview {
struct ViewState;
}

namespace mapexport {

// The decisions of the two KML dialogs and their commands that need no window.
class KmlDialogLogic {
public:
    // The enable rule of "Google Earth" and "Google": the last drawing showed 2D receivers, 2D sources,
    // CDP lines, 3D receivers, 3D sources or wells, or permits, upholes or 3D outlines are loaded.
    static bool OnUpdateGoogleEarth(const mapview::ViewState& view);
    // The number in the application's current projection id; empty or not a number gives 0.
    static int ProjectionIdOf(const QString& currentProjectionId);
    // The "Google Earth" dialog's proposal: the drawn 2D SPS project names when 2D lines are loaded,
    // else the drawn 3D SPS project names when 3D points are, else "wells" when wells are; "tempfile"
    // when that is empty.
    static QString ProposeFileName(const mapview::ViewState& view);
    // The tabbed dialog's proposal: the first 3D project's name when 3D outlines are loaded, else
    // "tmpfile"; shown tells whether the name goes into the edit too.
    static QString ProposeTabbedFileName(const mapview::ViewState& view, bool& shown);
    // A name typed by the person reduced to a plain file name in the working directory: the part after
    // the last '/' or '\', control characters replaced by '_'; empty when nothing follows the last
    // separator.
    static QString PlainFileName(const QString& text);
    // The KML dialogs' ending rule: ".kml" is appended unless the name already ends in it, in either
    // case.
    static QString WithKmlEnding(const QString& name);
};

} // namespace mapexport
