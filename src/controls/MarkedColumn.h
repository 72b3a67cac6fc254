#pragma once

#include "controls/ListCtrlDefs.h"

namespace controls {

// The column a table window marks after a heading click, and the colours it paints it with.
class MarkedColumn {
public:
    void remember(int column) { m_column = column; }
    int column() const { return m_column; }
    // Colours cells of the marked column; leaves the others as they are.
    void colour(int column, CellColors& colors) const {
        if (column == m_column && m_column >= 0) {
            colors.background = kMarkedColumnBackground;
            colors.text = kMarkedColumnText;
        }
    }

private:
    int m_column = -1;
};

} // namespace controls
