#pragma once

#include "controls/ShownDefault.h"
#include "db/EditedRow.h"
#include "db/ListedRow.h"
#include "projects/ProjectFields.h"
#include "projects/ProjectFieldsDialog.h"

class QMenuBar;
class QPushButton;

// The editor of a processing project that is neither 2D, 3D nor VSP, and of every new project: it reads
// its row itself and on OK writes the fields that differ from what it showed. The pickers show their
// choice in the controls; OK takes it.
class CEditProjectOther : public CProjectFieldsDialog {
    Q_OBJECT
public:
    enum : int {
        IDD = 33267,
        IDR_MENU = 33268,
        ID_LIST_PROJECT = 33269,
        IDC_LABEL_MOREPROCESSORS = 1172,
        IDC_LABEL_STARTDATE = 1164,
        IDC_LABEL_PLANDATE = 1165,
        IDC_LABEL_ENDDATE = 1166,
        IDC_LABEL_PROJECTNUMBER = 1173,
        IDC_LABEL_REPORTNUMBER = 33171,
    };

    explicit CEditProjectOther(CzelmorApp& app, QWidget* parent = nullptr);
    ~CEditProjectOther() override;

    // Reads the row m_rowid into the fields; runs when first shown unless the caller ran it already.
    void OnInitDialog();
    // OK follows the project number: enabled with text, disabled without.
    void OnKillFocusProjectNumber();
    // "List of project": the project's fields into a listing shown in the text editor.
    void OnListProject();
    // Writes the fields the person changed and closes with IDOK; stays open after a failure or when another
    // program changed one of them too (named); a project deleted meanwhile ends it with IDCANCEL.
    void OnClickedOk();

    // The values the opening window reads after IDOK, with their ids; starts from what it handed in.
    projects::ProjectFields fields(const projects::ProjectFields& handedIn) const;

    QMenuBar* menuBar() const { return m_menuBar; }
    QPushButton* okButton() const { return m_ok; }

    // The projection OK writes: the stored one; a picked country's first one; the country's first for a row
    // that has none.
    QString m_projectionId;
    // The country's first projection put in for a project stored without one: a default, stored only where
    // the row still holds none, never by a user who may not edit.
    controls::ShownDefault m_projectionDefault{QStringLiteral("projection_id"), nullptr};
    // A project the projects window has just inserted: OK writes every field into its row.
    bool m_isNew = false;
    // When the opening window listed the project (or inserted it): a project found gone at the opening is
    // another user's doing only where another connection wrote the file since.
    db::ListingMark m_listedAt;

protected:
    QString commentCaption() const override;
    void countryPicked() override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The fields as the stored row gives them, which OK compares the controls with.
    struct Stored {
        QStringList texts;
        QStringList ids;
    };
    QStringList controlTexts() const;
    QStringList idsNow() const;
    // The written columns with the values of texts (controlTexts()) and the ids the editor holds.
    db::EditedRow::TypedValues rowValues(const QStringList& texts) const;
    QString firstProjectionOf(const QString& countryId);

    QMenuBar* m_menuBar = nullptr;
    QPushButton* m_ok = nullptr;
    Stored m_stored;
    // The row as read when the editor opened, which OK writes against, and the values it showed.
    db::EditedRow m_storedRow;
    db::EditedRow::TypedValues m_openedRow;
    bool m_initialised = false;
    bool m_written = false;
    // The columns OK wrote, with their values.
    std::vector<std::pair<QString, QString>> m_writtenRow;
};

namespace projects {

// Runs the other-type editor on fields.rowid (a new project keeps fields.runningNumber); after IDOK
// fields hold its values and ids.
int RunEditProjectOther(QWidget* parent, CzelmorApp& app, ProjectFields& fields);

} // namespace projects
