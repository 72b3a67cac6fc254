#pragma once

#include "controls/TableWindow.h"
#include "platform/Result.h"

#include <QString>

#include <vector>

class CzelmorApp;
class CSqliteDB;
namespace acquisition {
enum class AlineColumn;
}
class QMenu;

// The table window of the acquired 2D lines: lists them with their acquisition statistics, edits and
// deletes them, converts their SPS coordinates between Lambert zones, sets attributes of many lines at
// once, opens a line's SPS records and shows lines on the map.
class CTableSPS2D : public CTableWindow {
    Q_OBJECT
public:
    enum : int {
        IDD = 339,
        IDR_MENU = 338,
    };
    enum : int {
        ID_FILTER_BYCOUNTRY = 32882,
        ID_FILTER_BYPROJECTION = 33085,
        ID_FILTER_UNFILTERED = 32881,
        ID_FILTER_BYYEAR = 33088,
        ID_FILTER_INLINENAME = 33041,
        ID_EDIT_UPDATE = 33006,
        ID_EDIT_DELETE = 32869,
        ID_SPS_INSERT = 33548,
        ID_SPS_CREATE_SELECTED = 33096,
        ID_SPS_CREATE_FROMTEXTFILE = 34225,
        ID_SPS_RECEIVERS = 34132,
        ID_SPS_SOURCES = 34133,
        ID_SPS_RELATIONS = 34134,
        ID_SPS_HEADER = 34135,
        ID_SPS_CONVERT_OCTAL = 34326,
        ID_PROJECTION_CONVERT = 33742,
        ID_CHECK_TABLES = 34322,
        ID_CHECK_OCTAL = 34293,
        ID_CHECK_SAMENAMES = 33691,
        ID_CHECK_NATURALIA = 34307,
        ID_CHECK_INTEGER = 34342,
        ID_NATURALIA_SELECTED = 33979,
        ID_NATURALIA_ALL = 33978,
        ID_EXPORT_SELECTED = 33062,
        ID_EXPORT_ALL = 34078,
        ID_EXPORT_FROMTEXTFILE = 34223,
        ID_SET_PROJECTION = 33930,
        ID_SET_CONTRACTOR = 34168,
        ID_SET_COUNTRY = 34185,
        ID_SET_YEAR = 34171,
        ID_SET_INSTRUMENT = 34189,
        ID_DISPLAY_SELECTED = 33030,
        ID_DISPLAY_ALL = 33032,
        ID_DISPLAY_SPREAD = 33992,
        ID_DISPLAY_ELEVATION = 33961,
        ID_PRIVATE_CONTRACTOR = 34063,
        ID_PRIVATE_INSTRUMENT = 34064,
        ID_PRIVATE_YEAR = 34065,
        ID_PRIVATE_CORRECT_CONTRACTORS = 34067,
        ID_PRIVATE_CORRECT_INSTRUMENTS = 34074,
    };

    explicit CTableSPS2D(CzelmorApp& app, QWidget* parent = nullptr);
    ~CTableSPS2D() override;

    // ----- Filter
    void OnFilterByCountry();
    void OnFilterByProjection();
    void OnFilterByYear();
    void OnFilterInLineName();

    // ----- Edit
    // The first selected line in CEditSPS2D; nothing without a selected row.
    void OnUpdate();
    // The first selected line with its SPS rows (root right).
    void OnDelete();

    // ----- SPS
    void OnReceiverTable();
    void OnSourceTable();
    void OnRelationTable();
    // The listing of the first selected line's SPS header records.
    void OnHeader();

    // ----- Projection
    // The first selected line's SPS coordinates into another Lambert zone.
    void OnConvertProjection();

    // ----- Set selected
    void OnSetProjection();
    void OnSetContractor();
    void OnSetCountry();
    void OnSetYear();
    void OnSetInstrument();

    // ----- Display
    // The SPS points of the selected lines whose projection the person accepts go to the map; the window
    // then hides.
    void OnDisplaySelected();
    // Elevation (spread false) or Spread of the first selected line, in place of the map.
    void OnDisplayProfile(bool spread);
    void OnDisplayAll();

    // ----- Check SPS, naturalia, octal FFIDs, Private (TableSPS2DChecks.cpp)
    // The SPS table checks over the selected lines.
    void OnCheckSpsTables();
    // Recounts the statistics of every listed line (all) or of the selected ones.
    void OnUpdateNaturalia(bool all);
    // Recounts the statistics of the display rows from their SPS rows, writes them and shows the
    // differences in the check column.
    void UpdateNaturalia(const std::vector<int>& rows);
    void OnCheckOctalFfids();
    void OnConvertOctalFfids();
    // Every acquired line of the database, whatever the list shows.
    void OnCheckStrangeNaturalia();
    void OnCheckIntegerReceivers();
    // Contractor, instrument or year of the selected lines from their SPS headers (acquisition::
    // HeaderAttribute).
    void OnHeaderAttribute(int attribute);
    // Merges duplicate contractors or instruments by their id maps, then drops the unused ones.
    void OnCorrectReferences(bool contractors);
    // ----- SPS files and listings
    // The SPS import for acquired lines only; the list is read again afterwards under its filter.
    void OnInsertSpsFiles();
    // The R, S and X files of the selected lines, with the file list at the end.
    void CreateSpsFilesOfSelected();
    void OnCreateSpsFilesFromTextFile();
    void OnExportSelected();
    void OnExportAll();
    void OnExportFromTextFile();
    // The listing of neighbouring rows (sorted by line) with equal line names.
    void ListSameLineNames();

    void contextMenu(CListCtrlEx& list, const QPoint& globalPos) override;
    // The last context menu opened.
    QMenu* lastContextMenu() const { return m_contextMenu; }
    // The country of the row last opened by Update: the country filter's preselection.
    const QString& lastCountryName() const { return m_lastCountryName; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool openingStarts() override;
    bool firstFillDone() override;

private:
    void buildMenus();
    void bindCheckCommands();
    // The line's 2D SPS connection made current, or the failure naming line and file (a missing file is
    // not made).
    platform::Result<CSqliteDB*> lineSps(const QString& rowid, const QString& line);
    // The widest selected line name, at least 7.
    int selectedNameWidth(const std::vector<int>& rows) const;
    void InstallSpsFileCommands();
    // The first selected display row, or -1.
    int firstSelected() const;
    // The first selected display row; "No selected line!" and -1 without one.
    int firstSelectedOrTold() const;
    void openRecordTable(bool relations, const QString& table);
    // Writes column of the selected rows; listColumn shows name.
    void setSelected(acquisition::AlineColumn column, const db::SqlValue& value, int listColumn,
                     const QString& name, const std::vector<int>& rows);
    // Selects and focuses a display row and scrolls it into view.
    void reselect(int row);

    QMenu* m_contextMenu = nullptr;
    QString m_lastCountryName;
};
