#include "app/Startup.h"
#include "controls/ProgressWnd.h"
#include "db/DatabaseFile.h"
#include "maintenance/Registration.h"
#include "platform/Ui.h"

int main(int argc, char** argv) {
    // Long jobs show the progress window.
    controls::installProgressWindow();
    // A wait for another program's lock longer than a moment shows the progress window, with its Cancel.
    db::SetLockWaitWindow([] { return platform::ui().createProgress(nullptr); });
    // The subsystems' windows reach the application's commands through app::Windows.
    maintenance::registerEveryFolder();
    return app::run(argc, argv);
}
