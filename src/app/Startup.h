#pragma once

namespace app {

// Runs the program: creates the application object and the main window and enters the event loop.
int run(int argc, char** argv);

} // namespace app
