#include "controls/ChildInPlace.h"

#include <QDialog>
#include <QPointer>
#include <QVariant>
#include <QWidget>

namespace controls {

namespace {

// Set on a window hidden in place until it is shown again.
constexpr char kHiddenInPlace[] = "zelmorHiddenInPlace";

void showAgain(QWidget& window) {
    window.setProperty(kHiddenInPlace, QVariant());
    window.show();
}

} // namespace

bool RunInPlaceOf(QWidget& window, int& reshowFlag, const std::function<void()>& child) {
    reshowFlag = 1;
    const QPointer<QWidget> guard(&window);
    const bool shown = window.isVisible();
    if (shown) HideInPlace(window);
    child();
    const bool goesOn = reshowFlag == 1;
    // Shown again as the hand-over wants, also when it was not on the screen before.
    if (goesOn && guard) showAgain(*guard);
    return goesOn;
}

void RunInPlaceOf(QWidget& window, const std::function<void()>& child) {
    const QPointer<QWidget> guard(&window);
    const bool shown = window.isVisible();
    if (shown) HideInPlace(window);
    child();
    if (shown && guard) showAgain(*guard);
}

void HideInPlace(QWidget& window) {
    // QDialog's own setVisible(false) ends the loop of its exec(); the widget's hides the window only.
    window.setProperty(kHiddenInPlace, true);
    window.QWidget::setVisible(false);
}

void EndRun(QDialog& dialog, int code) {
    if (dialog.isVisible() || !dialog.property(kHiddenInPlace).toBool()) {
        dialog.done(code);
        return;
    }
    // A dialog hidden in place is still in its run, which only the hiding of a shown dialog ends: it is
    // shown without reaching the screen and ended at once.
    const bool offScreen = dialog.testAttribute(Qt::WA_DontShowOnScreen);
    dialog.setAttribute(Qt::WA_DontShowOnScreen, true);
    showAgain(dialog);
    dialog.done(code);
    dialog.setAttribute(Qt::WA_DontShowOnScreen, offScreen);
}

} // namespace controls
