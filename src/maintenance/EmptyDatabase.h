#pragma once

#include "maintenance/CheckHost.h"

#include <QStringList>

class CzelmorApp;

namespace maintenance {

// Empties the main database down to its reference tables (the 21 tables of geophysical data dropped) and,
// when asked, every SPS file, as one unit: the SPS files are attached to the main connection and SQLite's
// multi-file commit changes all of them or none. More SPS files than one connection attaches are emptied in
// further units after the first, which holds the main database; a failure there says exactly which files
// were emptied and which were not.
class EmptyDatabase {
public:
    EmptyDatabase(CzelmorApp& app, CheckHost& host);

    // The tables dropped, in order.
    static const QStringList& DroppedTables();
    // The main database's records of its identity and its lines' marks, dropped with the data: an emptied
    // database starts as a new main database.
    static const QStringList& OwnershipTables();
    // The SPS tables emptied in every SPS file.
    static const QStringList& SpsTables();

    // The SPS files emptied in one unit; the engine attaches at most ten files to a connection.
    static constexpr int kFilesPerUnit = 8;

    // True when everything was emptied; spsToo empties every SPS file as well.
    bool Run(bool spsToo);

private:
    // The SPS files there are to empty, each opened (and so laid out) once; false after a failure shown.
    bool spsFiles(QStringList& paths);
    // One unit on the main connection: the SPS tables of files emptied and, with dropMain, the main tables
    // dropped. The failure text, empty on success.
    QString emptyUnit(const QStringList& files, bool dropMain);

    CzelmorApp& m_app;
    CheckHost& m_host;
};

} // namespace maintenance
