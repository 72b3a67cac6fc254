#include "app/Startup.h"

#include "app/zelmorApp.h"

#include <QApplication>

namespace app {

int run(int argc, char** argv) {
    QApplication application(argc, argv);
    CzelmorApp theApplication;
    // A start that could not complete has said why; it ends without entering the event loop.
    if (!theApplication.InitInstance()) return 1;
    return application.exec();
}

} // namespace app
