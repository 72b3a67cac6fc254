#pragma once

#include "maintenance/CheckHost.h"

#include <QStringList>

class CzelmorApp;

namespace maintenance {

// Drops the program's named indexes from the main database and the SPS block files, and lays them out
// again by reopening every file (the openings create the indexes they need).
class IndexTools {
public:
    IndexTools(CzelmorApp& app, CheckHost& host);

    static const QStringList& MainIndexes();
    static const QStringList& Sps2DIndexes();
    static const QStringList& Sps3DIndexes();

    // The main database's drops, then in separated mode every block file's; false after a failure (shown).
    bool DropIndexes();
    // DropIndexes, then the main database reopened with the key held in memory and every block file
    // reopened.
    bool Reindex();

private:
    CzelmorApp& m_app;
    CheckHost& m_host;
};

} // namespace maintenance
