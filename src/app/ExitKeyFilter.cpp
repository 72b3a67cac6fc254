#include "app/ExitKeyFilter.h"

#include "app/Windows.h"
#include "platform/Ui.h"

#include <QKeyEvent>

namespace app {

ExitKeyFilter::ExitKeyFilter(QObject* parent) : QObject(parent) {}

bool ExitKeyFilter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    // The modifiers travel with the key press itself: a Ctrl released while another program had the
    // focus cannot leave a stale state behind that would end the program on a plain "E".
    if (key->key() != Qt::Key_E || !(key->modifiers() & Qt::ControlModifier))
        return QObject::eventFilter(watched, event);
    // What the person must still decide on (a transaction their own SQL left open) is asked first.
    Windows::runBeforeExit();
    Windows::destroyCreatedTables();
    platform::ui().exitProcess(kExitCode);
    // Only reached when the Ui records the exit instead of ending the process.
    return true;
}

} // namespace app

#include "moc_ExitKeyFilter.cpp"
