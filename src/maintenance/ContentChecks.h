#pragma once

#include "maintenance/CheckHost.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class CzelmorApp;
class CSqliteDB;

namespace controls {
class ReportFile;
}

namespace maintenance {

// The content checks of the databases: zero coordinates in the 3D SPS point tables, processed lines
// whose GFP range repeats their CDP range, GFP limits stored 100 times too large (with their repair), and
// 2D receiver numbers that decrease along a line. The SPS checks visit every existing block file in
// separated mode and the existing united file otherwise, and stream their rows; the report names each file
// that was not read (it cannot be opened, or Cancel came first) and claims nothing for it.
class ContentChecks {
public:
    // repair: ListDivisibleGfps divides the limits it lists by 100.
    ContentChecks(CzelmorApp& app, controls::ReportFile& report, CheckHost& host, bool repair);

    CheckEnd ListZeroCoordinates();
    CheckEnd ListSameFirstLast();
    CheckEnd ListDivisibleGfps();
    CheckEnd ListDecreasingReceivers();

private:
    // What a walk over the SPS files read: how many files, and the names of those it did not read.
    struct Walk {
        int checked = 0;
        QStringList unchecked; // each with its reason
        bool cancelled = false;
    };
    // Opens every SPS file of kind in turn (none after an earlier Cancel, when skip is set) and reads it
    // with read, which is false when a query failed; Failed then, Cancelled after Cancel.
    CheckEnd walkSps(bool threeD, const QString& title, bool skip, const std::function<bool()>& read,
                     Walk& walk);
    // The closing lines of a walk: the files not read, then all when every file was read and nothing was
    // found, or checked (with the number of files read) when only some were.
    void writeWalkEnd(const Walk& walk, bool found, const QString& all, const QString& checked);
    // The zero coordinates of the receivers or sources of the open 3D SPS file; false when a query failed.
    bool zeroCoordinates(bool sources, bool& found, bool& headingWritten);
    void showStatementError(const QString& sql, const QString& message);
    void write(const QString& text);

    CzelmorApp& m_app;
    controls::ReportFile& m_report;
    CheckHost& m_host;
    bool m_repair;
    // The SPS files that could not be opened in this run: they are not opened again for the next part.
    QStringList m_unopened;
};

} // namespace maintenance
