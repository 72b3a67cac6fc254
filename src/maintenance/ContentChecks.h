#pragma once

#include "maintenance/CheckHost.h"

#include <QString>

class CzelmorApp;
class CSqliteDB;

namespace controls {
class ReportFile;
}

namespace maintenance {

// The content checks of the databases: zero coordinates in the 3D SPS point tables, processed lines
// whose GFP range repeats their CDP range, GFP limits stored 100 times too large (with their repair), and
// 2D receiver numbers that decrease along a line. The SPS checks visit every existing block file in
// separated mode and no file in united mode; they stream their rows.
class ContentChecks {
public:
    // repair: ListDivisibleGfps divides the limits it lists by 100.
    ContentChecks(CzelmorApp& app, controls::ReportFile& report, CheckHost& host, bool repair);

    CheckEnd ListZeroCoordinates();
    CheckEnd ListSameFirstLast();
    CheckEnd ListDivisibleGfps();
    CheckEnd ListDecreasingReceivers();

private:
    // One part of the zero-coordinate check (receivers or sources); false when a query failed.
    bool zeroCoordinates(bool sources, bool& found, bool& headingWritten);
    void showStatementError(const QString& sql, const QString& message);
    void write(const QString& text);

    CzelmorApp& m_app;
    controls::ReportFile& m_report;
    CheckHost& m_host;
    bool m_repair;
};

} // namespace maintenance
