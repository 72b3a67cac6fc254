#pragma once

#include "app/GlobalTableWindow.h"

#include <QPointer>
#include <QStringList>

class CTableLines;

namespace lines {

// The program's one processed-lines table: its modeless window is made on the first "Lines" command
// and lives until the program ends. Other windows reach it through app::Windows.
class GlobalTableLines : public app::GlobalTableWindow {
public:
    static GlobalTableLines& instance();

    void Create(QWidget* parent) override;
    void ShowRestored() override;
    void RefreshTable() override;
    void DestroyWindow() override;
    // Rewrites the cells of the listed lines among rowids (the 2D SPS import calls it when it closes).
    void UpdateRows(const QStringList& rowids);

    // The window, while it exists.
    CTableLines* window() const;

private:
    QPointer<CTableLines> m_window;
};

// Registers the processed-lines table with app::Windows: the global window, the modal window the
// "Lines" command runs when modeless lines are off, and the line-name and CDP-coordinate imports that
// windows of lower folders run by kind.
void registerTableLines();

} // namespace lines
