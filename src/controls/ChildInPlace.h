#pragma once

#include <functional>

class QDialog;
class QWidget;

namespace controls {

// How a window gives its place on the screen to a window or program it opens, and takes it back.
//
// A QDialog hidden with hide() inside its modal run leaves that run, and one shown again afterwards is a
// modal window no loop runs: the window is hidden here without leaving its run, stays in it while the child
// runs, and comes back shown with everything the person typed. The opened window may end the whole chain
// of windows, to show something on the map, by setting the application's hand-over flag to 0: the window
// then stays hidden and its caller ends it with EndRun.

// Runs child with reshowFlag set to 1 and window hidden in place; true when window goes on (the flag is
// still 1: it is shown, also when it was not before), false when the child ended the chain (it stays
// hidden).
bool RunInPlaceOf(QWidget& window, int& reshowFlag, const std::function<void()>& child);

// Runs child, which starts another program or opens another window, with window hidden in place and shown
// again afterwards.
void RunInPlaceOf(QWidget& window, const std::function<void()>& child);

// Hides window without ending the modal run it may be in.
void HideInPlace(QWidget& window);

// Ends dialog with code, shown or hidden in place: done() alone does not end the modal run of a dialog
// hidden in place.
void EndRun(QDialog& dialog, int code);

} // namespace controls
