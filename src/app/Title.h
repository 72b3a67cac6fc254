#pragma once

#include <QString>

class CzelmorApp;
class QWidget;

namespace app {

// The main window's title: program version, database path with its modification time (joined by
// "-UNITED-" when the SPS databases are united), user and group, and the regional project when one
// is selected.
QString FormatTitle(const CzelmorApp& app);

// Reads the main database's modification time again and sets the title (kept in m_message as well)
// on the main window.
void UpdateTitle(CzelmorApp& app, QWidget* mainWindow);

} // namespace app
