/*
 * Stores a window's rectangle as four profile integers and gives it back only when it is still
 * usable. Both functions build the same keys from the prefix, so the suffixes must stay in step.
 */
#include "app/WindowPlacement.h"

#include "platform/Profile.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace app {

namespace {

QString workspace() {
    return QString::fromLatin1(platform::Profile::kWorkspace);
}

} // namespace

void SaveWindowRect(const QString& prefix, const QWidget& window) {
    using platform::Profile;
    // Both geometries leave out the window frame, so the rectangle suits setGeometry.
    const QRect placed = window.isMaximized() ? window.normalGeometry() : window.geometry();
    // An empty rectangle writes nothing, and the one kept earlier remains.
    if (!placed.isValid()) return;
    Profile::writeInt(workspace(), prefix + QStringLiteral("Left"), placed.x());
    Profile::writeInt(workspace(), prefix + QStringLiteral("Top"), placed.y());
    Profile::writeInt(workspace(), prefix + QStringLiteral("Width"), placed.width());
    Profile::writeInt(workspace(), prefix + QStringLiteral("Height"), placed.height());
}

std::optional<QRect> KeptWindowRect(const QString& prefix, QSize minimum) {
    using platform::Profile;
    const QString width = prefix + QStringLiteral("Width");
    const QString height = prefix + QStringLiteral("Height");
    // Width and height decide whether a rectangle was kept; a missing Left or Top reads as 0.
    if (!Profile::contains(workspace(), width) || !Profile::contains(workspace(), height)) return std::nullopt;
    const QRect placed(Profile::getInt(workspace(), prefix + QStringLiteral("Left"), 0),
                       Profile::getInt(workspace(), prefix + QStringLiteral("Top"), 0),
                       Profile::getInt(workspace(), width, 0), Profile::getInt(workspace(), height, 0));
    bool visible = false;
    for (const QScreen* screen : QGuiApplication::screens())
        visible = visible || screen->availableGeometry().intersects(placed);
    // With the default minimum, 200 by 150 passes and 199 by 150 does not. Touching one screen's
    // available area is enough, so a partly hidden window is accepted.
    if (placed.width() < minimum.width() || placed.height() < minimum.height() || !visible) return std::nullopt;
    return placed;
}

} // namespace app
