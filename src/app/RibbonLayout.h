#pragma once

#include "platform/Color.h"

#include <QString>

#include <vector>

namespace app {

enum class RibbonKind {
    Button,
    CheckBox,
    Combo,
    ColorButton,
    Slider,
    Edit,
    Link,
    Label,
    Separator,
    ProgressBar
};

// One element of a ribbon panel. Elements without a label are known by their resource symbol.
struct RibbonElement {
    RibbonKind kind = RibbonKind::Button;
    int id = 0; // 0 for labels and separators, which send no command
    const char* label = "";
    const char* symbol = "";
    int width = 0;         // combo boxes
    bool editable = false; // combo boxes with an edit field
    int minimum = 0;       // sliders and progress bars
    int maximum = 0;
    int position = 0;
    platform::ColorRef color = 0;      // colour buttons: start and automatic colour
    const char* automaticLabel = "";   // colour buttons
    const char* otherColorsLabel = ""; // colour buttons; empty: no button for other colours
    const char* target = "";           // links; empty: the link has no target of its own
};

struct RibbonPanel {
    const char* caption;
    std::vector<RibbonElement> elements;
};

struct RibbonCategory {
    const char* name;
    std::vector<RibbonPanel> panels;
};

// The main window's ribbon: categories in order, their panels and elements.
const std::vector<RibbonCategory>& ribbonLayout();

// The application button sits left of the tabs and only opens its menu of recent documents.
inline constexpr int kApplicationButtonId = 33929;
inline constexpr int kApplicationMenuWidth = 300;
inline constexpr const char* kRecentDocumentsLabel = "Recent Documents";
// The one button beside the tabs.
inline constexpr int kAboutCommandId = 57664;
inline constexpr const char* kAboutKeyTip = "A";

// Every command id of the layout (the About button's included), each once, in layout order.
std::vector<int> ribbonCommandIds();

// Targets of the ribbon's links.
inline constexpr const char* kHomePageLink = "https://zelmor.example.org/";
inline constexpr const char* kEmailLink = "mailto:zelmor@example.org";

} // namespace app
