#pragma once

namespace projects {

// Registers the windows of processing projects with app::Windows: the global projects table and the
// modal grids table; and the editors of projects by kind.
void registerProjects();

} // namespace projects
