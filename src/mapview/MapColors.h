#pragma once

#include "platform/Color.h"
#include "platform/Result.h"

#include <QString>

#include <array>
#include <optional>
#include <span>

namespace mapview {

// The colours of the map, in the order of their settings keys; Click is the colour of the dialogs'
// clickable labels, which the application holds.
enum class MapColor : int {
    Background,
    Axis,
    AxisText,
    CdpLines,
    CdpLineNames,
    CdpLinesInFrame,
    Regional,
    Components,
    Selected,
    Poligons,
    IxLines,
    XLines,
    Contoures,
    Contoures2D,
    Wells,
    Vsps,
    Upholes,
    ProjectNames,
    MarkedPoint,
    Grid,
    Border,
    Rivers,
    Frame,
    Permits,
    ReceiverPoints,
    ReceiverPointsX,
    SourcePoints,
    SourcePointsX,
    SpsLineName,
    CdpCloud,
    Click,
};

// What the drawing makes from a colour.
enum : unsigned {
    MADE_NOTHING = 0,
    MADE_PEN = 0x1,
    MADE_BRUSH = 0x2,
    MADE_DOTTED_PEN = 0x4,
    MADE_TEXT = 0x8, // a text colour only
};

// When a colour command of the ribbon is enabled.
enum class ColorEnable {
    Always,
    WhileShown, // something is displayed (view mode not 0)
    MapOnly,    // the map mode
};

// One colour: its settings key, built-in default (0x00BBGGRR), ribbon command and label (0 and
// empty when it has none), and what is made from it.
struct MapColorSpec {
    MapColor color;
    const char* key;
    platform::ColorRef defaultColor;
    int commandId;
    const char* label;
    unsigned made;
    ColorEnable enable;
};

// The map colours of the view and the click colour: read from Settings, changed one by one, put back
// to the defaults, and written only on request.
class MapColors {
public:
    static constexpr int kCount = 31;
    static constexpr int kSetDefaultColorsCommand = 32847;
    static constexpr int kSaveCurrentColorsCommand = 32930;
    static constexpr const char* kSavedMessage = "Current color selection is saved on your PC.\nNex time you "
                                                 "enter zelmor these colors will be active!";

    // Every colour in enum order.
    static std::span<const MapColorSpec> Specs();
    static const MapColorSpec& Spec(MapColor color);
    // The colour a ribbon colour button changes.
    static std::optional<MapColor> ForCommand(int commandId);
    // Whether a command of the Colors tab (a colour button, "Set default colors", "Save current colors")
    // is enabled in the view mode; false for other ids.
    static bool CommandEnabled(int commandId, int viewMode);

    // Starts with the defaults.
    MapColors();

    platform::ColorRef color(MapColor c) const { return m_colors[std::size_t(c)]; }
    void setColor(MapColor c, platform::ColorRef value) { m_colors[std::size_t(c)] = value; }

    // Reads every key from Settings; a missing or unreadable key gives its default.
    void LoadColors();
    // Puts every colour back to its default; nothing is written.
    void SetDefaultColors();
    // Writes all 31 keys to Settings as the integer values of their colours. Every key is tried; a
    // failure names the keys not written and the settings file.
    platform::Status SaveCurrentColors() const;

    // Turns these into the colours of a printed map: background and axis band white; axis texts, CDP
    // lines, polygons, the marked point, the border and project names black; the others unchanged.
    void applyPrintColors();

private:
    std::array<platform::ColorRef, kCount> m_colors{};
};

} // namespace mapview
