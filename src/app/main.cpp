#include "app/Startup.h"
#include "controls/ProgressWnd.h"
#include "maintenance/Registration.h"

int main(int argc, char** argv) {
    // Long jobs show the progress window.
    controls::installProgressWindow();
    // The subsystems' windows reach the application's commands through app::Windows.
    maintenance::registerEveryFolder();
    return app::run(argc, argv);
}
