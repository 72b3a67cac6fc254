#pragma once

#include <QObject>

namespace app {

// Ctrl+E anywhere in the program, modal dialogs included: asks the questions windows left for the end,
// destroys the global table windows that exist and ends the process with exit code 1. Installed on the
// application object, so it sees every key press before the window it is meant for.
class ExitKeyFilter : public QObject {
    Q_OBJECT
public:
    static constexpr int kExitCode = 1;

    explicit ExitKeyFilter(QObject* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace app
