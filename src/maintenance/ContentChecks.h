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

class SpsFileWalk;

// The content checks of the databases: zero coordinates in the 3D SPS point tables, processed lines
// whose GFP range repeats their CDP range, GFP limits stored 100 times too large (with their repair), and
// 2D receiver numbers that decrease along a line. The SPS checks visit every existing block file in
// separated mode and the existing united file otherwise, and stream their rows; the report names each file
// that was not read (it cannot be opened, Cancel came first, or it lies on a server that cannot list it)
// and claims nothing for it.
class ContentChecks {
public:
    // repair: ListDivisibleGfps divides the limits it lists by 100.
    ContentChecks(CzelmorApp& app, controls::ReportFile& report, CheckHost& host, bool repair);

    CheckEnd ListZeroCoordinates();
    CheckEnd ListSameFirstLast();
    CheckEnd ListDivisibleGfps();
    CheckEnd ListDecreasingReceivers();

private:
    // Opens every SPS file of walk in turn (none after an earlier Cancel, when skip is set) and reads it
    // with read, which is false when a query failed; Failed then, Cancelled after Cancel.
    CheckEnd walkSps(const QString& title, bool skip, const std::function<bool()>& read, SpsFileWalk& walk);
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
