#pragma once

#include <QStringList>

namespace app {

// What a window hands the SPS table checks: acquired 2D lines (mode 2) or swathes (mode 3) by rowid.
struct SpsTableCheckFields {
    int mode = 2;
    QStringList rowids;
};

} // namespace app
