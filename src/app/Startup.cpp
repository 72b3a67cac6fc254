#include "app/Startup.h"

#include "app/MainFrame.h"
#include "app/zelmorApp.h"

#include <QApplication>
#include <QFileInfo>

#include <clocale>

namespace app {

int run(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("zelmor"));
    QApplication::setApplicationName(QStringLiteral("zelmor"));
    // Numbers are always written and read with a decimal point.
    std::setlocale(LC_NUMERIC, "C");

    CzelmorApp theApplication;
    theApplication.m_networkMode = 0;
    theApplication.ReadSettings();

    CMainFrame frame;
    // There is no login: both rights are on for everybody.
    theApplication.m_isRoot = 1;
    theApplication.m_mayEdit = 1;
    theApplication.m_groupName = QStringLiteral("root");
    if (QFileInfo::exists(theApplication.m_seismicDatabase))
        theApplication.OpenMainDatabase(theApplication.m_seismicDatabase, theApplication.m_dbPass);
    frame.UpdateCommandStates();
    frame.show();
    frame.UpdateTitle();
    return application.exec();
}

} // namespace app
