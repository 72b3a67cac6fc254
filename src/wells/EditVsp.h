#pragma once

#include "controls/ListCtrlOwner.h"
#include "db/ListedRow.h"
#include "wells/VspCoords.h"

#include <QDialog>
#include <QHash>
#include <QString>

class CColorStatic;
class CListCtrlEx;
class CzelmorApp;
class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;

// The editor of one VSP acquisition: name, country, contractor, well, year, offset and source type, depths,
// comment, and the acquisition's offset points, which it stores at once. The VSP table stores what it hands
// back.
class CEditVsp : public QDialog, public ListCtrlOwner {
    Q_OBJECT
public:
    enum : int {
        IDD = 33307,
        IDR_MENU = 400,
        IDR_CONTEXT_MENU = 440,
        IDC_LIST = 1001,
        IDC_VSP_NAME = 33314,
        IDC_COUNTRY_LABEL = 1169,
        IDC_COUNTRY = 1016,
        IDC_CONTRACTOR_LABEL = 1510,
        IDC_CONTRACTOR = 33328,
        IDC_YEAR = 33321,
        IDC_TYPE = 1058,
        IDC_SOURCE = 1069,
        IDC_OFFSET = 33315,
        IDC_UPPERDEPTH = 33319,
        IDC_LOWERDEPTH = 33320,
        IDC_STEP = 33317,
        IDC_COMMENT_LABEL = 1159,
        IDC_COMMENT = 33312,
        IDC_WELL_LABEL = 1081,
        IDC_WELL = 33310,
        IDC_PROJECTION = 33161,
        IDC_EASTING_TOP = 33204,
        IDC_NORTHING_TOP = 33205,
        IDC_EASTING_BOTTOM = 33207,
        IDC_NORTHING_BOTTOM = 33206,
        IDC_WELL_COMMENT_LABEL = 1160,
        IDC_WELL_COMMENT = 33313,
    };
    enum : int {
        ID_INSERT_COORDINATES = 33005,
        ID_UPDATE_COORDINATES = 33006,
        ID_DELETE_COORDINATES = 32869,
        ID_READ_COORDINATES = 34194,
        ID_DELETE_ALL_COORDINATES = 34196,
        ID_NEAREST_2DLINE = 33861,
        ID_NEAREST_3DINLINE = 33859,
    };

    explicit CEditVsp(CzelmorApp& app, QWidget* parent = nullptr);
    ~CEditVsp() override;

    // Shows the members and loads the offset points; runs when first shown unless the caller ran it already.
    void OnInitDialog();
    void OnCountry();
    void OnContractor();
    // Picks a well and shows its projection system, position and comment.
    void OnWell();
    void OnComment();
    // Refuses a year, offset, depth or step that is not a whole number; otherwise ends with IDOK.
    void OnOK();

    // ----- offset points (written at once)
    void OnInsertOffsetPoint();
    // Edits the point of a list row; true when it was stored.
    bool EditOffsetPoint(int row);
    void OnUpdateOffsetPoint();
    void OnDeleteOffsetPoint();
    void OnDeleteAllOffsetPoints();
    void ImportVspCoordinates();
    void LoadOffsetPoints();

    void OnNearest2DLine();
    void OnNearest3DInline();

    void contextMenu(CListCtrlEx& list, const QPoint& globalPos) override;
    QMenu* lastContextMenu() const { return m_contextMenu; }
    QAction* menuAction(int id) const;
    QMenu* coordinatesMenu() const { return m_coordinatesMenu; }
    QLineEdit* edit(int id) const;
    QComboBox* combo(int id) const;
    CListCtrlEx* coordList() const { return m_coordList; }
    QLabel* label(int id) const;

    QString m_rowid;
    QString m_vspName;
    QString m_country, m_countryId;
    QString m_contractor, m_contractorId;
    QString m_year;
    QString m_typeName, m_typeId;
    QString m_sourceName, m_sourceId;
    QString m_offset;
    QString m_upperDepth;
    QString m_lowerDepth;
    QString m_step;
    QString m_comment;
    QString m_well, m_wellId;
    QString m_projection, m_projectionId;
    QString m_eastingTop, m_northingTop;
    QString m_eastingBottom, m_northingBottom;
    QString m_wellComment;
    int m_inlineListed = 0;

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void takeBoxes();
    void showMembers();
    CColorStatic* clickable(int id, const QString& text);

    CzelmorApp& m_app;
    QMenuBar* m_menuBar = nullptr;
    QMenu* m_coordinatesMenu = nullptr;
    QMenu* m_contextMenu = nullptr;
    CListCtrlEx* m_coordList = nullptr;
    // Each listed point as stored, by rowid: an edit or delete writes only the point still stored so.
    QHash<QString, wells::StoredPoint> m_listedPoints;
    // Taken before the points were read: a point found otherwise since names who wrote the file meanwhile.
    db::ListingMark m_pointsListedAt;
    QComboBox* m_type = nullptr;
    QComboBox* m_source = nullptr;
    bool m_initialised = false;
    // Set while the opening selects the stored codes, which is no choice of the person.
    bool m_showingCodes = false;
    // The person chose an entry: only then does a stored code give way to the combo's.
    bool m_typeChosen = false;
    bool m_sourceChosen = false;
};
