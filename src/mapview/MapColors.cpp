/*
 * Holds the map's current colours in an array indexed by MapColor, with one constant table giving
 * each colour's settings key, default, menu command and enabling rule. A new object starts from
 * the table's defaults; LoadColors() then replaces them from the settings, and only
 * SaveCurrentColors() writes them back. Menu handling uses the same table to turn a command into a
 * colour and to decide whether the command is enabled.
 */
#include "mapview/MapColors.h"

#include "mapview/ViewMode.h"
#include "platform/Profile.h"

#include <QStringList>

namespace mapview {

namespace {

using E = ColorEnable;
constexpr unsigned PB = MADE_PEN | MADE_BRUSH;

// Rows must follow the order of MapColor, because Spec() uses the enum value as an index. A
// command id of 0 marks a colour without a command; the other ids must differ, as ForCommand()
// returns the first match. The keys name the stored settings, so respelling one, even
// "colorpoligons", would lose the values users have saved under it.
constexpr MapColorSpec kSpecs[] = {
    {MapColor::Background, "colorbackground", 0x000000, 32895, "Background", MADE_BRUSH, E::WhileShown},
    {MapColor::Axis, "coloraxis", 0xEDDECC, 32896, "Axis background", MADE_BRUSH, E::WhileShown},
    {MapColor::AxisText, "coloraxistext", 0x000000, 32897, "Axis text", MADE_PEN, E::WhileShown},
    {MapColor::CdpLines, "colorcdplines", 0x00FFFF, 32898, "CDP lines", PB, E::WhileShown},
    {MapColor::CdpLineNames, "colorcdplinenames", 0xFF80FF, 32899, "CDP line names", MADE_TEXT,
     E::WhileShown},
    {MapColor::CdpLinesInFrame, "colorcdplinesinframe", 0xFEEB00, 32900, "CDP lines in frame", PB,
     E::WhileShown},
    {MapColor::Regional, "colorregional", 0x0000FF, 33737, "Regional line", PB, E::WhileShown},
    {MapColor::Components, "colorcomponents", 0xFEEB00, 0, "", MADE_NOTHING, E::WhileShown},
    {MapColor::Selected, "colorselected", 0xFFFFFF, 0, "", PB, E::WhileShown},
    {MapColor::Poligons, "colorpoligons", 0xFFFFFF, 32901, "Poligons", PB, E::WhileShown},
    {MapColor::IxLines, "colorixlines", 0x00FF00, 32902, "I lines", PB, E::WhileShown},
    {MapColor::XLines, "colorxlines", 0x00FFFF, 34287, "X lines", PB, E::WhileShown},
    {MapColor::Contoures, "colorcontoures", 0x00FF00, 33569, "Contoures 3D", MADE_PEN, E::WhileShown},
    {MapColor::Contoures2D, "colorcontoures2D", 0xFEEB00, 33722, "Contoures 2D", PB, E::WhileShown},
    {MapColor::Wells, "colorwells", 0xFFFFFF, 32906, "Wells", PB, E::WhileShown},
    {MapColor::Vsps, "colorvsps", 0x0080FF, 32907, "VSP", PB | MADE_DOTTED_PEN, E::WhileShown},
    {MapColor::Upholes, "colorupholes", 0xFEEB00, 34129, "Upholes", PB, E::MapOnly},
    {MapColor::ProjectNames, "colorprojectnames", 0xFFFFFF, 32908, "Project names", MADE_TEXT, E::WhileShown},
    {MapColor::MarkedPoint, "colormarkedpoint", 0xFFFFFF, 32909, "Marked point", PB, E::WhileShown},
    {MapColor::Grid, "colorgrid", 0xFFFFFF, 32910, "Grid", MADE_PEN, E::WhileShown},
    {MapColor::Border, "colorborder", 0x0000FF, 32911, "Country border", MADE_PEN, E::WhileShown},
    {MapColor::Rivers, "colorrivers", 0xD89000, 32912, "Rivers", MADE_PEN, E::WhileShown},
    {MapColor::Frame, "colorframe", 0x00FFFF, 33929, "Frame", MADE_PEN, E::Always},
    {MapColor::Permits, "colorpermits", 0x00FF00, 34130, "Permits", MADE_PEN, E::MapOnly},
    {MapColor::ReceiverPoints, "colorreceiverpoints", 0x00FF00, 32904, "Receiver points", PB, E::WhileShown},
    {MapColor::ReceiverPointsX, "colorreceiverpointsx", 0x00FFFF, 33574, "Receiver points indexed", PB,
     E::WhileShown},
    {MapColor::SourcePoints, "colorsourcepoints", 0xFF80FF, 32903, "Source points", PB, E::WhileShown},
    {MapColor::SourcePointsX, "colorsourcepointsx", 0x00FFFF, 0, "", MADE_NOTHING, E::WhileShown},
    {MapColor::SpsLineName, "colorspslinename", 0xFF80FF, 0, "", MADE_TEXT, E::WhileShown},
    {MapColor::CdpCloud, "colorcdpcloud", 0xFFFFFF, 32905, "CDP cloud", PB, E::WhileShown},
    {MapColor::Click, "colorclick", 0xFF0000, 33551, "Click", MADE_NOTHING, E::Always},
};
// A colour added to the enum count without a row stops the build here instead of letting Spec()
// read past the table.
static_assert(std::size(kSpecs) == MapColors::kCount);

// Runs at compile time and catches rows that are swapped or repeated, which the size check alone
// would let through.
constexpr bool inEnumOrder() {
    for (int i = 0; i < MapColors::kCount; ++i)
        if (int(kSpecs[i].color) != i) return false;
    return true;
}
static_assert(inEnumOrder());

// WhileShown leaves the switch for the final return, so it holds in every mode except
// VIEW_MODE_NONE.
bool enabledIn(ColorEnable rule, int viewMode) {
    switch (rule) {
    case ColorEnable::Always:
        return true;
    case ColorEnable::MapOnly:
        return viewMode == VIEW_MODE_MAP;
    case ColorEnable::WhileShown:
        break;
    }
    return viewMode != VIEW_MODE_NONE;
}

} // namespace

// The span refers to a constant table with static lifetime, so callers may keep it.
std::span<const MapColorSpec> MapColors::Specs() {
    return kSpecs;
}

// The index is not checked; the colour must be a real MapColor with a row.
const MapColorSpec& MapColors::Spec(MapColor color) {
    return kSpecs[std::size_t(color)];
}

std::optional<MapColor> MapColors::ForCommand(int commandId) {
    // Without this test 0 would match the first row that has no command, Components.
    if (commandId == 0) return std::nullopt;
    for (const MapColorSpec& s : kSpecs)
        if (s.commandId == commandId) return s.color;
    return std::nullopt;
}

// The two commands that act on all colours have no row, so they are tested first. Of the rest,
// 33929 (Frame) is enabled even in VIEW_MODE_NONE, 34130 (Permits) only in VIEW_MODE_MAP, and an
// id without a row is disabled.
bool MapColors::CommandEnabled(int commandId, int viewMode) {
    if (commandId == kSetDefaultColorsCommand || commandId == kSaveCurrentColorsCommand)
        return viewMode != VIEW_MODE_NONE;
    if (const auto c = ForCommand(commandId)) return enabledIn(Spec(*c).enable, viewMode);
    return false;
}

// Saved colours are not read here; they take effect only once LoadColors() is called.
MapColors::MapColors() {
    SetDefaultColors();
}

void MapColors::LoadColors() {
    for (const MapColorSpec& s : kSpecs) {
        const int value = platform::Profile::settingInt(QString::fromLatin1(s.key), int(s.defaultColor));
        m_colors[std::size_t(s.color)] = platform::ColorRef(value);
    }
}

void MapColors::SetDefaultColors() {
    for (const MapColorSpec& s : kSpecs)
        m_colors[std::size_t(s.color)] = s.defaultColor;
}

// Goes on after a failed write, so one bad key does not keep the others from being saved and the
// message can list every key that failed.
platform::Status MapColors::SaveCurrentColors() const {
    QStringList failed;
    for (const MapColorSpec& s : kSpecs) {
        const QString key = QString::fromLatin1(s.key);
        if (!platform::Profile::writeSettingInt(key, int(m_colors[std::size_t(s.color)]))) failed.append(key);
    }
    if (failed.isEmpty()) return platform::Status();
    // Passing both values to one arg() call fills the places in a single pass, so a "%2" inside
    // the file name is not replaced.
    return platform::Status::failure(
        QStringLiteral("The current colors could not be saved!\n%1\n%2")
            .arg(platform::Profile::fileName(), failed.join(QStringLiteral(", "))));
}

// Overwrites eight current colours and keeps no copy of the old ones. Calling SaveCurrentColors()
// on the same object afterwards would store the print colours as the user's own.
void MapColors::applyPrintColors() {
    constexpr platform::ColorRef kWhite = 0xFFFFFF;
    constexpr platform::ColorRef kBlack = 0x000000;
    setColor(MapColor::Background, kWhite);
    setColor(MapColor::Axis, kWhite);
    // Several of these are white by default, such as Poligons and ProjectNames, and would vanish
    // on the white background.
    for (const MapColor c : {MapColor::AxisText, MapColor::CdpLines, MapColor::Poligons,
                             MapColor::MarkedPoint, MapColor::Border, MapColor::ProjectNames})
        setColor(c, kBlack);
}

} // namespace mapview
