#include "app/Startup.h"

#include <QApplication>
#include <QMainWindow>

#include <clocale>

namespace app {

int run(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("zelmor"));
    QApplication::setApplicationName(QStringLiteral("zelmor"));
    // Numbers are always written and read with a decimal point.
    std::setlocale(LC_NUMERIC, "C");

    QMainWindow frame;
    frame.setWindowTitle(QStringLiteral("zelmor - Seismic processing database"));
    frame.resize(1024, 768);
    frame.show();
    return application.exec();
}

} // namespace app
