#pragma once

#include <QString>

class CzelmorApp;

namespace controls {
class ReportFile;
}

namespace maintenance {

// Closes the report of a check dialog and shows it (controls::CloseListing). With repairs on, the report
// is the only record of the rows the checks changed: a report that could not be written says so plainly.
void CloseCheckReport(CzelmorApp& app, controls::ReportFile& report, const QString& fileName, bool repairs);

} // namespace maintenance
