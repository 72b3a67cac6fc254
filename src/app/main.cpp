#include "app/Startup.h"
#include "controls/ProgressWnd.h"

int main(int argc, char** argv) {
    // Long jobs show the progress window.
    controls::installProgressWindow();
    return app::run(argc, argv);
}
