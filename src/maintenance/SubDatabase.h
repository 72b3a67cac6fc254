#pragma once

#include "db/DatabaseFile.h"
#include "maintenance/CheckHost.h"

#include <QString>

#include <cstdint>
#include <vector>

class CSqliteDB;
class CzelmorApp;

namespace platform {
class Progress;
}

namespace maintenance {

// Makes a copy of the database that holds only the objects of some countries, in a subdirectory beside
// the main database, and switches the program to it. The copies are cleaned while nothing refers to them
// yet (the main copy in one transaction, each SPS copy in one); only a complete copy is opened and written
// to the settings. Every SPS file's owner is decided first: a file of another main database stops the run
// before anything is made. A failure reopens the original and says which copy is incomplete.
class SubDatabase {
public:
    // The subdirectories of the two commands.
    static constexpr const char* kFrench = "FR";
    static constexpr const char* kHungarian = "HU";

    SubDatabase(CzelmorApp& app, CheckHost& host);

    // What a run ended with: the message to show, and whether the copy is now the main database.
    struct Outcome {
        bool switched = false;
        QString message;
    };
    // The copy of the main database that a run in the subdirectory makes.
    static QString CopyPath(const QString& mainDatabase, const QString& subdirectory);
    // Keeps the rows of the countries whose rowids are kept.
    Outcome Create(const QString& subdirectory, const std::vector<std::int64_t>& keptCountries);

    // The main database's deletes in their order; %1 is the condition true for the other countries' rows.
    static const std::vector<QString>& MainDeletes();

    // How long each file's copy waits for a write another program has under way, in milliseconds.
    void SetLockWait(int milliseconds) { m_lockWaitMs = milliseconds; }

private:
    // Copies the main database and every SPS file from one state; cancelled tells a Cancel from a failure
    // (which was shown).
    bool copyFiles(const QString& subdirectory, const QString& copyPath, QStringList& spsCopies2D,
                   QStringList& spsCopies3D, bool& cancelled);
    bool cleanMain(const QString& copyPath, const std::vector<std::int64_t>& keptCountries,
                   std::vector<std::int64_t>& lines, std::vector<std::int64_t>& projects3D);
    bool cleanSps(CSqliteDB& db, const QString& path, const QString& column,
                  const std::vector<std::int64_t>& kept, platform::Progress& progress);

    CzelmorApp& m_app;
    CheckHost& m_host;
    int m_lockWaitMs = db::kLockWaitMs;
};

} // namespace maintenance
