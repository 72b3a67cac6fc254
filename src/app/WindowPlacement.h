#pragma once

#include <QRect>
#include <QString>

#include <optional>

class QWidget;

namespace app {

// Window rectangles kept in the "Workspace" section between runs, each under a prefix of its own
// ("<prefix>Left", "<prefix>Top", "<prefix>Width", "<prefix>Height").

// Keeps the window's rectangle; a maximised window keeps the one it goes back to.
void SaveWindowRect(const QString& prefix, const QWidget& window);

// The kept rectangle, when there is one that some screen still shows and that is at least
// minimum large; screens change between runs.
std::optional<QRect> KeptWindowRect(const QString& prefix, QSize minimum = QSize(200, 150));

} // namespace app
