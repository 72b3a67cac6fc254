#pragma once

#include "maintenance/CheckHost.h"

#include <QStringList>

class CzelmorApp;

namespace maintenance {

// Empties the main database down to its reference tables: the SPS files first (each in one transaction),
// then the 21 tables of geophysical data dropped in one transaction. A failure stops with its box and
// leaves the main database whole.
class EmptyDatabase {
public:
    EmptyDatabase(CzelmorApp& app, CheckHost& host);

    // The tables dropped, in order.
    static const QStringList& DroppedTables();
    // The SPS tables emptied in every SPS file.
    static const QStringList& SpsTables();

    // True when the main tables are dropped; spsToo empties every SPS file first.
    bool Run(bool spsToo);

private:
    bool emptySpsFiles();

    CzelmorApp& m_app;
    CheckHost& m_host;
};

} // namespace maintenance
