/*
 * Ends a check's report through the listing code and warns when the record of repairs is
 * incomplete.
 */
#include "maintenance/CheckReport.h"

#include "controls/Listing.h"
#include "controls/ReportFile.h"
#include "platform/Ui.h"

namespace maintenance {

void CloseCheckReport(CzelmorApp& app, controls::ReportFile& report, const QString& fileName, bool repairs) {
    // CloseListing() stands first in the condition, so it runs with or without repairs; after a
    // mere listing, its failure brings no box here.
    if (!controls::CloseListing(app, report, fileName) && repairs)
        platform::ui().messageBox(QStringLiteral("%1 could not be written whole. It is the only record of "
                                                 "what the repairs changed: no record of those changes "
                                                 "is left.")
                                      .arg(report.path()),
                                  QString(), platform::MB_ICONWARNING);
}

} // namespace maintenance
