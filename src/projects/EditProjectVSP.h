#pragma once

#include "db/EditedRow.h"
#include "projects/ProjectFields.h"
#include "projects/ProjectFieldsDialog.h"

#include <memory>

class CListCtrlEx;
class CSqliteDBRecordSet;
class QMenuBar;

// The editor of a VSP processing project: the project's fields as the projects window hands them over,
// and the VSP acquisitions linked to it, each with its data, its well and its offset coordinates. It
// writes only the links, the acquisition's and the well's comments and the other processors; the opening
// window writes the project from the values handed back.
class CEditProjectVSP : public CProjectFieldsDialog {
    Q_OBJECT
public:
    enum : int {
        IDD = 33254,
        IDR_MENU = 33255,
        ID_LIST_PROJECT = 33265,
        ID_LIST_PROJECT2 = 33144,
        IDC_LABEL_MOREPROCESSORS = 1061,
        IDC_LABEL_STARTDATE = 33152,
        IDC_LABEL_PLANDATE = 33154,
        IDC_LABEL_ENDDATE = 33156,
        IDC_LABEL_PROJECTNUMBER = 33266,
        IDC_LABEL_VSPNAME = 1068,
        IDC_VSP = 1057,
        IDC_VSPTYPE = 33263,
        IDC_SOURCE = 1070,
        IDC_OFFSET = 33259,
        IDC_LOWERDEPTH = 33260,
        IDC_UPPERDEPTH = 33261,
        IDC_STEP = 1063,
        IDC_LABEL_ACQUISITION_COMMENT = 1162,
        IDC_ACQUISITION_COMMENT = 1062,
        IDC_OFFSETS = 1001,
        IDC_LABEL_WELLNAME = 33256,
        IDC_WELLNAME = 33310,
        IDC_WELLPROJECTION = 33161,
        IDC_EASTING_TOP = 33204,
        IDC_NORTHING_TOP = 33205,
        IDC_EASTING_BOTTOM = 33207,
        IDC_NORTHING_BOTTOM = 33206,
        IDC_LABEL_WELL_COMMENT = 1160,
        IDC_WELL_COMMENT = 33313,
    };

    explicit CEditProjectVSP(CzelmorApp& app, QWidget* parent = nullptr);
    ~CEditProjectVSP() override;

    // Sets up the lists and shows the first linked acquisition; runs when first shown unless the caller
    // ran it already.
    void OnInitDialog();
    // The linked acquisitions into the drop-down list, each entry keeping its rowid; the first shown.
    void LoadVspAcquisitions();
    // The selected acquisition, its well and its offsets.
    void ShowSelectedVsp();
    void LoadOffsetCoordinates();
    // "VSP name:": the acquisitions picker, then the list read again.
    void OnSelectVspAcquisitions();
    // The comments of the shown acquisition and of its well, written at once.
    void OnAcquisitionComment();
    void OnWellComment();
    // "List of the project": the project's fields into a listing shown in the text editor.
    void OnListProject();
    void OnClickedOk();

    bool UpdateData(bool save) override;

    // Fills the members from the projects window's values; reads the project's own projection.
    void setFields(const projects::ProjectFields& f);
    // The values the opening window reads after IDOK, with their ids.
    projects::ProjectFields fields(const projects::ProjectFields& handedIn) const;

    QComboBox* vspCombo() const { return m_vspCombo; }
    CListCtrlEx* offsetList() const { return m_offsetList; }
    QMenuBar* menuBar() const { return m_menuBar; }

    QString m_clientCountryId;
    QString m_clientCountry;
    // The projection handed back: the shown well's, else the project's own.
    QString m_projection;
    QString m_projectionId;
    QString m_avspRowid;
    QString m_wellId;
    QString m_vspTypeId;
    QString m_vspSourceId;
    QString m_vspType;
    QString m_vspSource;
    QString m_offset;
    QString m_lowerDepth;
    QString m_upperDepth;
    QString m_depthInterval;
    QString m_acquisitionComment;
    QString m_wellName;
    QString m_wellComment;
    QString m_wellProjectionId;
    QString m_eastingTop;
    QString m_northingTop;
    QString m_eastingBottom;
    QString m_northingBottom;

protected:
    QString commentCaption() const override;
    void showEvent(QShowEvent* event) override;

private:
    // One SELECT with bound values into m_recordSet; a failure shows "%s\n%s" and gives 0.
    int RunQuery(const QString& sql, const std::vector<QString>& values);
    void clearAcquisition();
    void clearWell();
    // A stored coordinate as metres with one decimal.
    QString metres(const QString& stored) const;
    // A comment dialog, then the comment written at once into row (as read when it was shown) when
    // the person changed it; after a refusal the acquisition and its well show what the file holds and
    // the message keeps the typed comment. what names the row in messages.
    void editComment(const QString& caption, QString& member, db::EditedRow& row, const QString& what);

    std::unique_ptr<CSqliteDBRecordSet> m_recordSet;
    QMenuBar* m_menuBar = nullptr;
    QComboBox* m_vspCombo = nullptr;
    CListCtrlEx* m_offsetList = nullptr;
    QString m_ownProjection;
    QString m_ownProjectionId;
    bool m_initialised = false;
    // The shown acquisition's and well's rows as read: their comments are written against them.
    db::EditedRow m_acquisitionRow;
    db::EditedRow m_wellRow;
};

namespace projects {

// Runs the VSP editor on fields; after IDOK fields hold its values and ids.
int RunEditProjectVSP(QWidget* parent, CzelmorApp& app, ProjectFields& fields);

} // namespace projects
