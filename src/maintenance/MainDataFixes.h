#pragma once

#include "maintenance/CheckHost.h"

#include <QString>
#include <QStringList>

class CzelmorApp;

namespace controls {
class ReportFile;
}

namespace maintenance {

// The small fixes and listings of the main database: well coordinates cut to whole decimetres, the border
// and river intervals of a country, and the years and processors of processed lines taken from their 2D
// project. Changes run in transactions that roll back on failure; failures are shown through the host.
class MainDataFixes {
public:
    MainDataFixes(CzelmorApp& app, CheckHost& host);

    // The wells whose coordinates the truncation changes.
    bool CountWellsToTruncate(long long& wells);
    // Cuts easting and northing (metres times 100) toward zero to a multiple of 10, in one transaction.
    CheckEnd TruncateWellCoordinates();

    // Lists the intervals of table ("borders" or "rivers") of the first projection of the country.
    CheckEnd ListIntervals(controls::ReportFile& report, const QString& table, const QString& countryRowid);

    // What the two passes of the line years did.
    struct YearsOutcome {
        long long years = 0;
        long long processors = 0;
        // Project numbers whose first four characters are not a year.
        QStringList skipped;
        bool yearsDone = false;
        bool processorsDone = false;
    };
    // Fills the empty year, then the empty processor_id, of the lines of 2D projects: two transactions.
    YearsOutcome SetYearOfLines();
    static QString YearsMessage(const YearsOutcome& outcome);
    static QString ProcessorsMessage(const YearsOutcome& outcome);

private:
    CzelmorApp& m_app;
    CheckHost& m_host;
};

} // namespace maintenance
