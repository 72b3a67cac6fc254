#pragma once

namespace maintenance {

// Registers the windows, runners and commands of every subsystem folder with app::Windows, as the
// program does before it builds its main window. The maintenance folder is the highest, the one that
// sees them all.
void registerEveryFolder();

} // namespace maintenance
