#pragma once

class QWidget;

namespace app {

// A table window with one global instance whose modeless window is created on first use and then
// lives until the program ends (projects, processed lines, acquired lines, 3D acquisition projects).
class GlobalTableWindow {
public:
    virtual ~GlobalTableWindow() = default;

    // Makes the modeless window, with parent as its owner.
    virtual void Create(QWidget* parent) = 0;
    // The window Create made is there: a window whose opening failed is not kept.
    virtual bool IsCreated() const { return true; }
    // Shows the window restored and activates it.
    virtual void ShowRestored() = 0;
    // Counts and lists the rows again with the saved filter (or all rows when unfiltered loading is on).
    virtual void RefreshTable() = 0;
    // Destroys the window; the instance stays.
    virtual void DestroyWindow() = 0;
};

} // namespace app
