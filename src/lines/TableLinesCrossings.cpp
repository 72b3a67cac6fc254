// The processed-lines table's commands that list where the chosen lines cross each other.
#include "lines/TableLines.h"

#include "app/View.h"
#include "app/Windows.h"
#include "app/zelmorApp.h"
#include "controls/ListCtrlEx.h"
#include "controls/Listing.h"
#include "controls/ReportFile.h"
#include "lines/LinesListing.h"
#include "platform/Ui.h"

#include <QDir>

using platform::ui;

void CTableLines::InstallCrossingsCommands() {
    // The report is the map view's: without one that writes it the popup stays greyed.
    const app::View* view = app::Windows::view();
    if (!view || !view->canListCrossings()) return;
    setCommandHandler(ID_CROSSINGS_ALL, [this] { OnCrossingsOfAllLines(); });
    setCommandHandler(ID_CROSSINGS_SELECTED, [this] { OnCrossingsOfSelectedLines(); });
}

void CTableLines::OnCrossingsOfAllLines() {
    // The rows stay selected after the report.
    list()->selectAll();
    OnCrossingsOfSelectedLines();
}

void CTableLines::OnCrossingsOfSelectedLines() {
    const QString path =
        QDir(m_app.m_workingDirectory).filePath(QString::fromLatin1(app::kCrossingsHandOverFile));
    controls::ReportFile file(path);
    if (!file.open()) {
        ui().messageBox(QStringLiteral("%1 file open error!\n%2").arg(path, file.errorString()));
        return;
    }
    // Rows from the top of the list down.
    int count = 0;
    for (const int row : list()->GetSelectedRows()) {
        file.write(list()->GetCellText(row, lines::LC_ROWID) + QLatin1Char('\n'));
        ++count;
    }
    // A hand-over cut short would name fewer lines than were chosen.
    if (!controls::CloseReport(file)) return;
    app::View* view = app::Windows::view();
    if (!view) return;
    view->ListLineCrossings(QStringLiteral("%1 selected lines").arg(count));
}
