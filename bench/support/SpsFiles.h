// SPS block files of a benchmark's set-up, made as the program makes them.
#pragma once

#include "app/zelmorApp.h"
#include "db/SpsBlocks.h"
#include "platform/Result.h"

#include <QString>

#include <cstdio>
#include <cstdlib>

namespace benchsupport {

// Opens the block file of the id on app's 2D (kind TwoD) or 3D SPS connection, made when missing by the
// import's creating opening: only an import makes an SPS file, so a set-up that fills a block file
// directly opens it the way the import does. A file that cannot be made or opened ends the program.
inline void openSpsBlockForImport(CzelmorApp& app, db::SpsKind kind, const QString& id) {
    const platform::Status opened = kind == db::SpsKind::TwoD
                                        ? app.TrySwitchSps2DDatabase(id, db::SpsOpening::Create)
                                        : app.TrySwitchSps3DDatabase(id, db::SpsOpening::Create);
    if (!opened) {
        std::fprintf(stderr, "cannot make the SPS block file of %s: %s\n", qPrintable(id),
                     qPrintable(opened.message()));
        std::exit(1);
    }
}

} // namespace benchsupport
