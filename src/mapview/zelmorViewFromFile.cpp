// CzelmorView: processed lines, acquired lines, wells and upholes named in a text file, added to the map.
#include "mapview/zelmorView.h"

#include "app/CommandTable.h"
#include "app/zelmorApp.h"
#include "controls/Listing.h"
#include "controls/ReportFile.h"
#include "controls/SelectTxtFile.h"
#include "db/SqliteDBRecordSet.h"
#include "lines/SelectAline.h"
#include "lines/SelectLine.h"
#include "mapview/DisplayLoader.h"
#include "mapview/TextFileObjects.h"
#include "platform/FileRows.h"
#include "platform/Ui.h"
#include "reference/SelectCountry.h"

namespace textfile = mapview::textfile;
using platform::ui;

namespace {

// Adds objects listed in a text file to the map. ChooseTextFile picks and reads the file;
// processed lines, acquired lines and wells are then looked up by name, and their row ids go into
// request lists of m_state that ReloadDisplayedObjects loads. Upholes bring their coordinates in
// the file and go straight into m_upholes without a query. A request list is emptied before it is
// filled and again when a query fails. The lookups share m_querySet1, so its rows must be used
// before the next RunQuery1.
const char* const kLinesByNameSql = "SELECT rowid FROM lines WHERE line=? ORDER BY rowid";
const char* const kAlinesByNameSql = "SELECT rowid FROM alines WHERE line=? ORDER BY rowid";
// A name alone may fit several wells, so the chosen country and projection narrow it down. Rows
// that still share the name are taken together.
const char* const kWellsByNameSql =
    "SELECT rowid FROM wells WHERE well=? AND country_id=? AND projection_id=? ORDER BY rowid";

} // namespace

// Returns false when the dialog is cancelled or the file cannot be read. m_chosenTextFile changes
// only on success, and the callers use it afterwards in messages and in the listing title.
bool CzelmorView::ChooseTextFile(const QString& caption, const QString& description, QStringList& rows,
                                 QList<int>* lineNumbers) {
    CSelectTxtFile dlg(m_app, this);
    dlg.m_caption = caption;
    dlg.m_description = description;
    if (ui().runModal(dlg) != platform::IDOK) return false;
    if (!textfile::ReadRows(dlg.m_path, rows, lineNumbers)) {
        ui().messageBox(QStringLiteral("Cannot open %1").arg(dlg.m_path));
        return false;
    }
    m_chosenTextFile = dlg.m_path;
    return true;
}

// Brings each name down to one row: an unknown name is reported and passed over, a single match is
// taken, and several matches open a choice. A file with one name of each sort gives one message,
// one dialog and, after OK, two requests.
bool CzelmorView::OnAdd2DCdpLinesFromFile() {
    QStringList rows;
    if (!ChooseTextFile(QStringLiteral("Select file containing 2D CDP line names to display!"),
                        QStringLiteral("File should conatain one line name per row."), rows))
        return false;
    std::vector<std::int64_t>& requests = m_state.m_lineIdsToDisplay;
    requests.clear();
    for (const QString& name : rows) {
        if (!RunQuery1(QString::fromLatin1(kLinesByNameSql), {name})) {
            // Nothing is left behind for the next display to load.
            requests.clear();
            return false;
        }
        const int found = m_querySet1->GetRowCount();
        if (found == 0) {
            ui().messageBox(QStringLiteral("%1 processed line does not exists!").arg(name));
        } else if (found == 1) {
            requests.push_back(m_querySet1->GetItem(0).toLongLong());
        } else {
            CSelectLine dlg(m_app, this);
            dlg.m_line = name;
            // Cancelling the choice gives up the whole file, including the names already matched.
            // For acquired lines the same cancel skips just that name.
            if (ui().runModal(dlg) != platform::IDOK) {
                requests.clear();
                return false;
            }
            requests.push_back(dlg.m_rowid.toLongLong());
        }
    }
    if (requests.empty()) return false;
    return ReloadDisplayedObjects();
}

bool CzelmorView::OnAdd2DSpsLinesFromFile() {
    std::vector<app::SpsLineRequest>& requests = m_state.m_spsLinesToDisplay;
    // Emptied before the file dialog, so that a cancel there leaves no earlier request waiting.
    requests.clear();
    QStringList rows;
    QList<int> lineNumbers;
    if (!ChooseTextFile(
            QStringLiteral("Select file containing 2D SPS line names to display!"),
            QStringLiteral("File should conatain 3 columns separated by spaces or tabs:\nline_name "
                           "firstgfp lastgfp"),
            rows, &lineNumbers))
        return false;
    // GFP numbers are stored times 100. The whole file is read before any line is looked up, so that a
    // file refused at a later row asks nothing first.
    const textfile::NumberRows read = textfile::ReadNumberRows(rows, lineNumbers, 100, m_chosenTextFile);
    // A refused row gives up the whole file, unlike the upholes, whose rows before the refusal are
    // kept.
    if (!read.refusal.isEmpty()) {
        ui().messageBox(read.refusal);
        return false;
    }
    if (!read.header.isEmpty())
        ui().messageBox(platform::headerSkippedMessage(m_chosenTextFile, read.header));
    for (const textfile::NumberRow& row : read.rows) {
        if (!RunQuery1(QString::fromLatin1(kAlinesByNameSql), {row.name})) {
            requests.clear();
            return false;
        }
        const int found = m_querySet1->GetRowCount();
        std::int64_t rowid = 0;
        // An unknown name is skipped without a message and the remaining rows go on.
        if (found == 0) continue;
        if (found == 1) {
            rowid = m_querySet1->GetItem(0).toLongLong();
        } else {
            CSelectAline dlg(m_app, this);
            dlg.m_line = row.name;
            if (ui().runModal(dlg) != platform::IDOK) continue;
            rowid = dlg.m_rowid.toLongLong();
        }
        // The two numbers are already scaled by ReadNumberRows: a first GFP of 101 in the file is
        // requested as 10100.
        requests.push_back(app::SpsLineRequest{0, rowid, row.first, row.second});
    }
    if (requests.empty()) return false;
    return ReloadDisplayedObjects();
}

// Asks for country and projection first, because both are bound in the query of each name. A name
// that matches several wells adds them all without a question, and names not found are gathered in
// a listing while the others are still loaded.
bool CzelmorView::OnAddWellsFromFile() {
    CSelectCountry country(m_app, this);
    if (ui().runModal(country) != platform::IDOK) return false;
    QStringList rows;
    if (!ChooseTextFile(QStringLiteral("Select file containing well names to display!"),
                        QStringLiteral("File should conatain one well per row."), rows))
        return false;
    // The time in the name keeps the listings of different runs apart.
    const QString fileName = QStringLiteral("addwell_fromfile_%1.txt").arg(m_app.GetUnixTimeNow());
    bool missing = false;
    std::vector<std::int64_t>& requests = m_state.m_wellIdsToDisplay;
    requests.clear();
    {
        // Closed however the reading ends.
        std::unique_ptr<controls::ReportFile> listing = controls::OpenListing(
            m_app, fileName, QStringLiteral("Add wells from %1 file").arg(m_chosenTextFile));
        if (!listing) return false;
        for (const QString& row : rows) {
            const QStringList columns = textfile::Columns(row);
            if (columns.isEmpty()) continue; // separators only
            // The name is the first column; further columns in the row are ignored.
            const QString& name = columns[0];
            if (!RunQuery1(QString::fromLatin1(kWellsByNameSql),
                           {name, country.m_countryId, country.m_projectionId})) {
                requests.clear();
                return false;
            }
            if (m_querySet1->GetRowCount() == 0) {
                // The flag is still false at the first unknown name, so the heading is written
                // once, and a run without unknown names shows no listing.
                if (!missing) *listing << QStringLiteral("The following wells does not exist in database:\n");
                missing = true;
                *listing << QStringLiteral("%1\n").arg(name);
                continue;
            }
            for (int r = 0; r < m_querySet1->GetRowCount(); ++r)
                requests.push_back(m_querySet1->cell(r, 0).toLongLong());
        }
        // A listing not written whole is said and not shown.
        if (!controls::CloseReport(*listing)) missing = false;
    }
    // Stands after the block because the listing has to be closed before it is shown.
    if (missing) controls::ShowListing(m_app, fileName);
    if (requests.empty()) return false;
    // Switched on before the reload, and only when at least one well was found.
    m_state.m_annWellNames = 1;
    return ReloadDisplayedObjects();
}

bool CzelmorView::OnAddUpholesFromFile() {
    QStringList rows;
    QList<int> lineNumbers;
    if (!ChooseTextFile(
            QStringLiteral("Select file containing upholes to display!"),
            QStringLiteral("File should conatain one uphole per row.\nOne row has 3 columns separated "
                           "by spaces or tabs:\nname easting northing"),
            rows, &lineNumbers))
        return false;
    // Same reader as for the GFP numbers, here with the map's coordinate factor in place of 100.
    // With a factor of 10 an easting of 650000 is stored as 6500000.
    const textfile::NumberRows read =
        textfile::ReadNumberRows(rows, lineNumbers, m_state.m_coordinateFactor, m_chosenTextFile);
    for (const textfile::NumberRow& row : read.rows)
        m_state.m_upholes.push_back(textfile::UpholeOf(row));
    const bool complete = read.refusal.isEmpty();
    if (!complete) {
        ui().messageBox(read.refusal);
    } else {
        if (!read.header.isEmpty())
            ui().messageBox(platform::headerSkippedMessage(m_chosenTextFile, read.header));
        m_state.m_showUpholes = 1;
    }
    // The rows read before a refused one stay on the map and are counted and listed with the others.
    ObjectsChanged(mapview::kListUpholes);
    InvalidateMap();
    return complete;
}

void CzelmorView::RegisterFromFileCommands() {
    if (!m_commands) return;
    // Evaluated when the command table asks, not at registration, so the answer follows the
    // current view mode. SPS lines and wells carry no such condition.
    const auto mapMode = [this] { return m_state.m_viewMode == mapview::VIEW_MODE_MAP; };
    m_commands->setHandler(
        ID_ADD_2DCDP_FROMFILE, [this] { OnAdd2DCdpLinesFromFile(); }, mapMode);
    m_commands->setHandler(ID_ADD_2DSPS, [this] { OnAdd2DSpsLinesFromFile(); });
    m_commands->setHandler(ID_ADD_WELLS_FROMFILE, [this] { OnAddWellsFromFile(); });
    m_commands->setHandler(
        ID_BUTTON_UPHOLE, [this] { OnAddUpholesFromFile(); }, mapMode);
}
