/*
 * Holds the whole ribbon as data: small helpers each make one kind of element, one function nests
 * them into categories and panels, and two accessors serve the result. The table is built on the
 * first call and shared from then on, so every reader sees the same elements in the same order.
 * The list of command ids is derived from that table rather than kept beside it, so an element
 * added to a panel gets its id into the list without a second edit.
 */
#include "app/RibbonLayout.h"

#include <set>

namespace app {

namespace {

// The kind stays at its default, Button. As with the other helpers, the element stores the pointer
// and not the characters, so the text has to live as long as the layout; string literals and the
// constexpr constants do.
RibbonElement button(int id, const char* label) {
    RibbonElement e;
    e.id = id;
    e.label = label;
    return e;
}

// A button known only by its symbol: it shows no text.
RibbonElement blank(int id, const char* symbol) {
    // The kind is again the default Button, so only the missing label sets this apart from
    // button(). It still has an id and therefore counts as a command.
    RibbonElement e;
    e.id = id;
    e.symbol = symbol;
    return e;
}

// The layout has no field for a checked state, so whether the box starts ticked has to be decided
// by the code that builds or updates the widget.
RibbonElement check(int id, const char* label) {
    RibbonElement e;
    e.kind = RibbonKind::CheckBox;
    e.id = id;
    e.label = label;
    return e;
}

// The label stays empty, so a combo is known by its id and symbol. The width is 135 throughout the
// table except for the frame combo 33911, which asks for 100. Passing true as the last argument
// gives the box an edit field, as for 33911 and 33934; leaving it out gives a pure selection list.
RibbonElement combo(int id, const char* symbol, int width, bool editable = false) {
    RibbonElement e;
    e.kind = RibbonKind::Combo;
    e.id = id;
    e.symbol = symbol;
    e.width = width;
    e.editable = editable;
    return e;
}

// The one colour given here serves as both the start and the automatic colour, so the two cannot
// differ in the layout. The last two arguments name the drop-down's entries: color(32897, "Axis
// text", 0, 0, 0) gets "Default" and "More colors", while 32900 passes an empty last text and so
// has no picker for other colours. To change only that last text, the automatic one must be
// written out too, because default arguments can be dropped only from the end.
RibbonElement color(int id, const char* label, int r, int g, int b, const char* automatic = "Default",
                    const char* other = "More colors") {
    RibbonElement e;
    e.kind = RibbonKind::ColorButton;
    e.id = id;
    e.label = label;
    e.color = platform::Rgb(r, g, b);
    e.automaticLabel = automatic;
    e.otherColorsLabel = other;
    return e;
}

// The three numbers are stored unchecked, so the caller has to keep minimum <= position <=
// maximum. The tick size slider 34255, for example, runs from 0 to 1000 and starts at 500, while
// the point size slider 34261 starts at its minimum, 0.
RibbonElement slider(int id, const char* symbol, int minimum, int maximum, int position) {
    RibbonElement e;
    e.kind = RibbonKind::Slider;
    e.id = id;
    e.symbol = symbol;
    e.minimum = minimum;
    e.maximum = maximum;
    e.position = position;
    return e;
}

// An edit field is identified either by a label, as "source point:" for 34282, or by a symbol with
// an empty label, as the three annotation size fields, whose captions are separate label elements
// in the same panel.
RibbonElement edit(int id, const char* label, const char* symbol = "") {
    RibbonElement e;
    e.kind = RibbonKind::Edit;
    e.id = id;
    e.label = label;
    e.symbol = symbol;
    return e;
}

// The target belongs to the element and not to its id: 34344 appears in three categories, and only
// the one under Settings carries a target. Code that handles a link therefore has to look at the
// element that was clicked, not just at its id.
RibbonElement link(int id, const char* label, const char* target = "") {
    RibbonElement e;
    e.kind = RibbonKind::Link;
    e.id = id;
    e.label = label;
    e.target = target;
    return e;
}

// The id stays 0, which keeps the text out of ribbonCommandIds(). Inside this namespace the name
// is also that of a RibbonElement field, but e.label always means the field.
RibbonElement label(const char* text) {
    RibbonElement e;
    e.kind = RibbonKind::Label;
    e.label = text;
    return e;
}

// Carries nothing but its kind; the id of 0 marks it as sending no command.
RibbonElement separator() {
    RibbonElement e;
    e.kind = RibbonKind::Separator;
    return e;
}

// Takes no start value, so position keeps its default of 0. That fits the one bar in the table,
// 34312, whose range is 0 to 100.
RibbonElement progress(int id, const char* symbol, int minimum, int maximum) {
    RibbonElement e;
    e.kind = RibbonKind::ProgressBar;
    e.id = id;
    e.symbol = symbol;
    e.minimum = minimum;
    e.maximum = maximum;
    return e;
}

// Shared by the blank elements with id 34295, which recurs in several panels and twice within one,
// so neither this symbol nor that id picks out a single element.
constexpr const char* kToltelek = "ID_TOLTELEK";

// Builds the complete table from nested braces: a category is a name and its panels, a panel is a
// caption and its elements. The braces fill RibbonCategory and RibbonPanel by position, so
// reordering the fields of those structs would break this table. Order matters here, since
// ribbonCommandIds() returns ids in the sequence in which they are written.
std::vector<RibbonCategory> buildLayout() {
    // Neither ids nor captions are unique. 32807 and 32866 occur under both Tables and Display,
    // where they stand for the same commands, and captions such as "More" and "Panel1" repeat,
    // even within one category. Look elements up by id with several results in mind, and address
    // panels by position rather than by caption. Braced lists copy their elements into the
    // vectors, a cost paid once because ribbonLayout() keeps the result.
    return {
        {"Tables",
         {
             {"Processing", {button(32774, "Projects"), button(33663, "Lines"), button(33399, "Grids")}},
             {"Acquisition",
              {button(33840, "2D lines"), button(33839, "3D projects"), button(1033, "Swathes"), separator(),
               button(33390, "VSP"), button(33841, "Wells"), button(34040, "Upholes")}},
             {"Permits", {button(33883, "perMits")}},
             {"Display", {button(32807, "Border"), button(32866, "Rivers"), button(32944, "griD")}},
             {"Clear screen", {button(32839, "Clear screen"), blank(33845, "")}},
             {"Exit", {button(57665, "Exit")}},
         }},
        {"Display",
         {
             {"Zoom", {button(32779, "Zoom"), button(32780, "Unzoom"), button(32781, "Reset")}},
             {"Point size", {button(32788, "Larger"), button(32789, "Smaller"), button(32790, "Reset")}},
             {"Display CDP points", {button(33673, "CDP cloud")}},
             {"Display IL-XL",
              {button(34288, "Set density for all"), button(34286, "Set density for  selected")}},
             {"Add objects into frame",
              {button(33853, "Specify frame"), button(33908, "Clear frame"),
               combo(33911, "ID_COMBO_FRAME", 100, true)}},
             {"Add from text file",
              {button(33862, "2D CDP lines"), button(33877, "Wells"), button(34000, "Upholes"),
               button(34208, "2D SPS lines")}},
             {"Map",
              {button(32941, "Create bitmap"), button(34032, "Create DXF"), blank(34295, kToltelek),
               button(33746, "for Global Mapper"), button(34377, "Google Earth"), button(34379, "Google")}},
             {"Displayed objects",
              {button(33667, "Displayed objects"), button(33670, "List displayed objects"),
               button(33666, "Crossings of displayed lines")}},
             {"Panel1", {button(32807, "Border"), button(32866, "Rivers")}},
         }},
        {"Objects displayed",
         {
             {"2D processing objects",
              {combo(32981, "ID_COMBO_2DCDPPROJECTS", 135), combo(32982, "ID_COMBO_2DCDPLINES", 135)}},
             {"Lines in frame",
              {combo(33480, "ID_COMBO_2DPROJECTSFRAME", 135), combo(33118, "ID_COMBO_CDPLINESFRAME", 135)}},
             {"2D acquisition objects",
              {combo(33801, "ID_COMBO_2DSPSPROJECTS", 135), combo(32985, "ID_COMBO_2DSPSLINES", 135),
               combo(33934, "ID_COMBO_2DCONTOURES", 135, true), check(33121, "receivers"),
               check(33122, "sources")}},
             {"3D processing objects",
              {combo(32986, "ID_COMBO_3DCDPPROJECTS", 135), combo(33119, "ID_COMBO_POLIGONSFRAME", 135, true),
               blank(34295, kToltelek), check(33127, "inlines"), check(33128, "xlines")}},
             {"3D acquisition objects",
              {combo(32987, "ID_COMBO_3DSPSPROJECTS", 135), combo(32988, "ID_COMBO_3DSWATHES", 135),
               combo(33567, "ID_COMBO_3DCONTOURES", 135, true), check(33112, "receivers"),
               check(33113, "sources")}},
             {"Wells objects",
              {combo(32995, "ID_COMBO_WELLS", 135), combo(33120, "ID_COMBO_WELLSFRAME", 135),
               combo(34127, "ID_COMBO_UPHOLES", 135)}},
             {"Misc.", {check(33117, "CDP cloud"), check(33907, "border"), check(34126, "rivers")}},
         }},
        {"Annotation",
         {
             {"For all objects",
              {button(32955, "Defaults"), button(32956, "Set all"), button(32957, "Clear all")}},
             {"2D CDP",
              {check(32958, "line name"), check(32959, "point # at ends"),
               button(34258, "point # frequency")}},
             {"2D SPS receivers",
              {check(32961, "line name"), check(32962, "point # at ends"),
               button(33896, "point # frequency")}},
             {"2D SPS sources",
              {check(32964, "line name"), check(32965, "point # at ends"),
               button(33899, "point # frequency")}},
             {"3D poligons",
              {check(32967, "area name"), check(33942, "corners"), blank(34295, kToltelek),
               check(32968, "inline # at ends"), check(32969, "xline # at ends"),
               button(34281, "point #frequency")}},
             {"3D SPS receivers",
              {check(32971, "line number"), check(32972, "point # at ends"),
               button(34285, "point # frequency")}},
             {"3D SPS sources",
              {check(32974, "line number"), check(32975, "point # at ends"),
               button(34280, "point # frequency")}},
             {"annotation size",
              {slider(33902, "ID_SLIDER_FONTSIZE", 0, 100, 50),
               slider(34255, "ID_SLIDER_TICKSIZE", 0, 1000, 500),
               slider(34261, "ID_SLIDER_POINTSIZE", 0, 100, 0), label("font"), label("tick"), label("point"),
               edit(34335, "", "ID_EDIT_FONTSIZE"), edit(34336, "", "ID_EDIT_TICKSIZE"),
               edit(34337, "", "ID_EDIT_POINTSIZE")}},
             {"project names", {check(32977, "2D CDP"), check(32978, "2D SPS"), check(32979, "3D SPS")}},
             {"wells", {check(32980, "well names"), check(34122, "upholes"), check(34124, "permits")}},
             {"Orientation", {button(34259, "tilted........")}},
         }},
        {"Connection",
         {
             {"Connect", {check(34296, "3D receiver points"), check(34297, "3D source points")}},
         }},
        {"Colors",
         {
             {"Default colors",
              {button(32847, "Set default colors"), button(32930, "Save current colors"),
               color(33551, "Click", 0, 128, 255, "Default", "More color")}},
             {"Drawing area",
              {color(32895, "Background", 0, 0, 0, "Default color"),
               color(32896, "Axis background", 204, 222, 237, "Default "),
               color(32897, "Axis text", 0, 0, 0)}},
             {"CDP lines",
              {color(32898, "CDP lines", 255, 255, 0, "Default", "More color"),
               color(32899, "CDP line names", 0, 255, 0, "Default", "More color"),
               color(32900, "CDP lines in frame", 0, 235, 254, "Default", "")}},
             {"3D",
              {color(32901, "Poligons", 255, 255, 255), color(32902, "I lines", 0, 255, 0),
               color(34287, "X lines", 255, 255, 0)}},
             {"SPS ",
              {color(32903, "Source points", 255, 128, 255), color(32904, "Receiver points", 0, 255, 0),
               color(33574, "Receiver points indexed", 255, 255, 0), color(32905, "CDP cloud", 255, 255, 255),
               color(33569, "Contoures 3D", 0, 255, 0), color(33722, "Contoures 2D", 0, 255, 255)}},
             {"Wells",
              {color(32906, "Wells", 255, 255, 255), color(32907, "VSP", 255, 128, 0),
               color(34129, "Upholes", 0, 235, 254)}},
             {"Other",
              {color(32908, "Project names", 255, 255, 255), color(32909, "Marked point", 255, 255, 255)}},
             {"More",
              {color(32910, "Grid", 255, 255, 255), color(32911, "Country border", 255, 0, 0),
               color(32912, "Rivers", 15, 156, 240)}},
             {"More",
              {color(33929, "Frame", 255, 255, 0), color(33737, "Regional line", 255, 0, 128),
               color(34130, "Permits", 0, 255, 0)}},
         }},
        {"Settings",
         {
             {"Settings", {button(32785, "Select database"), button(33833, "Set system variables")}},
             {"Server", {button(33830, "Set network connection")}},
             {"Link", {link(34344, "e-mail", kEmailLink)}},
         }},
        {"Administrator",
         {
             {"Tables",
              {button(32848, "Countries"), button(33129, "Clients"), button(33133, "Processors"),
               button(33329, "Projection systems"), button(33665, "Processing types"),
               button(34034, "Project codes"), button(33132, "Contractors"), button(34069, "Instruments")}},
             {"Pragma", {button(33639, "Pragma")}},
             {"Info",
              {button(33644, "Info on database"), button(33649, "Browse"), button(33334, "Master tables")}},
             {"root", {button(33706, "Users"), button(33704, "Groups"), button(32784, "Change db pass")}},
             {"Create DB", {button(33943, "Empty DB")}},
             {"Current users", {button(33939, "Current users")}},
             {"DB modification", {button(34108, "Modification time")}},
             {"Link", {link(34344, "email")}},
         }},
        {"Maintenance",
         {
             {"Check database",
              {button(33829, "Check database references"), button(33846, "Check database content")}},
             {"2D SPS",
              {button(34298, "Check octal FFIDs"), button(34313, "Convert octal FFIDs"),
               button(34290, "List missing points"), button(34243, "Set linenumbers to 1")}},
             {"Wells", {button(34289, "Truncate to .1f")}},
             {"Check SPS tables", {button(34219, "SPS version")}},
             {"Check SPS files", {progress(34312, "ID_PROGRESS2", 0, 100), button(34153, "Check")}},
             {"Clear txt", {button(34167, "Clean txt")}},
             {"Set fields of tables",
              {button(33491, "Calculate  lines.cdps from cdpcoords"),
               button(33490, "Calculate alines.gfps from SPS"), button(33952, "Set lines.gfps from alines")}},
         }},
        {"Regional",
         {
             {"Regional project",
              {button(33784, "Create regional project from screen"),
               button(34033, "Create regional project from frame"),
               button(33956, "Update project from screen")}},
             {"Regional line",
              {button(34002, "Create new"), button(34003, "Add selected lines"),
               button(34010, "Delete selected line")}},
             {"Remove from screen",
              {button(34004, "Selected lines"), button(34005, "Nonselected lines"),
               button(34006, "Not belonging to regionals")}},
             {"Display on screen",
              {button(34007, "All lines"), button(34008, "Selected regional lines"),
               button(34031, "All regional lines")}},
             {"Miscellenous", {button(34009, "Unselect lines")}},
         }},
        {"Spread",
         {
             {"Line name", {blank(34283, "ID_BUTTON4"), button(34270, "........................")}},
             {"Select",
              {button(34271, "Select record from list"), edit(34282, "source point:"),
               edit(34278, "record number")}},
             {"Select record",
              {blank(34295, kToltelek), slider(34279, "ID_SLIDER_FFID", 0, 100, 0), blank(34295, kToltelek),
               label("")}},
             {"Elevation", {button(34284, "R and S or R/S"), button(34265, "Toggle")}},
         }},
        {"Private",
         {
             {"Unite",
              {button(33652, "SPS 2D files"), button(33703, "SPS 3D files"), button(34209, "Out of memory")}},
             {"Separate", {button(33852, "SPS 2D file"), button(33855, "SPS 3D file")}},
             {"SPS 3D", {button(33963, "SPS3DNew"), check(33969, "new sps")}},
             {"SPS 2D", {button(33970, "SPS2DNEW"), button(34242, "Big file"), button(33430, "Test")}},
             {"Panel1",
              {button(33904, "Set year of lines from project"), button(34241, "Empty zero values")}},
             {"Objects in memory",
              {button(33748, "2DCDP"), button(33745, "2DSPS"), button(33744, "2DFrame"),
               button(33671, "2DCDP cloud"), button(33754, "2DCDP envelop"), blank(34295, kToltelek),
               button(33749, "3DPoligons"), button(33750, "3DSPS"), button(33552, "3DSPS envelope"),
               button(33484, "Wells"), button(33677, "Wells in frame"), button(34264, "Elevation"),
               button(33993, "Spread"), button(33332, "Border"), button(34378, "Permits")}},
             {"index", {button(33650, "Reindexing"), button(33651, "Drop indexes")}},
             {"Geo", {button(34169, "Check border"), button(34056, "Check rivers")}},
             {"Subdatabase", {button(33765, "French database"), button(33820, "Hungarian database")}},
             {"Panel1", {button(34352, "Separate dayofyear"), button(34353, "Convert coordinates to real")}},
             {"Links", {link(34343, "Home page", kHomePageLink), link(34344, "Contact")}},
         }},
    };
}

} // namespace

// Returns a reference to one table that lasts until the program's static objects are destroyed, so
// callers may keep pointers into it and need not copy it.
const std::vector<RibbonCategory>& ribbonLayout() {
    // A local static is initialised on the first call, and the language makes concurrent first
    // calls wait for that to finish.
    static const std::vector<RibbonCategory> layout = buildLayout();
    return layout;
}

// Walks the table from the first category to the last and keeps the first occurrence of each id.
// The list is rebuilt on every call and handed over by value, so a caller may change its copy.
std::vector<int> ribbonCommandIds() {
    std::vector<int> ids;
    // The set only answers whether an id was met before; the vector holds the result, because a
    // set would sort the ids and lose the layout order.
    std::set<int> seen;
    // Id 0 is tested first, so labels and separators never reach the set. insert() reports true
    // only for a new id: 32807 is added at the Border button under Tables, and its second
    // appearance under Display is skipped. The result starts 32774, 33663, 33399.
    for (const RibbonCategory& category : ribbonLayout())
        for (const RibbonPanel& panel : category.panels)
            for (const RibbonElement& element : panel.elements)
                if (element.id != 0 && seen.insert(element.id).second) ids.push_back(element.id);
    // The About button is not an element of any panel, so its id, 57664, is added by hand. It
    // comes last, and the same test would keep it single if a panel ever used it too.
    if (seen.insert(kAboutCommandId).second) ids.push_back(kAboutCommandId);
    return ids;
}

} // namespace app
