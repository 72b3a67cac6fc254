#pragma once

#include "db/ListedRow.h"
#include "wells/PermitWrite.h"

#include <QDialog>
#include <QHash>
#include <QString>

#include <vector>

class CColorStatic;
class CCountryProjection;
class CListCtrlEx;
class CzelmorApp;
class QPushButton;

// Reads permit outlines from text files for one country and projection system, compares each permit with
// the stored one of the same name, and on "Insert" writes the checked permits; it stays open until "Exit".
class CReadPermit : public QDialog {
    Q_OBJECT
public:
    enum : int {
        IDD = 433,
        IDC_COUNTRY_LABEL = 1486,
        IDC_COUNTRY = 1016,
        IDC_PROJECTION = 1132,
        IDC_FILES_LABEL = 1494,
        IDC_PATH = 33252,
        IDC_HELP1 = 1281,
        IDC_HELP2 = 1282,
        IDC_HELP3 = 1284,
        IDC_HELP4 = 1285,
        IDC_LIST = 1001,
        IDC_FILE_COORDS = 1428,
        IDC_DB_COORDS = 1429,
    };
    // Columns of the permits list.
    enum : int {
        RC_PERMIT,
        RC_IN_DB,
        RC_SAME,
        RC_ACTIVITY,
        RC_STATUS,
        RC_INDEX,
        RC_POINTS,
        RC_POINTS_DB,
        RC_PERMIT_ID,
    };

    explicit CReadPermit(CzelmorApp& app, QWidget* parent = nullptr);
    ~CReadPermit() override;

    // Help texts, columns and "Insert" disabled; runs when first shown unless the caller ran it already.
    void OnInitDialog();
    // Picks permit files and reads them.
    void OnSelectFiles();
    // Reads the files in order into the list, comparing each permit with the stored one.
    void ReadFiles(const QStringList& paths);
    // Lists entries, each compared with the stored permit of its name in the chosen country and projection
    // system; false (the list as it was) after the message of a failed query. A row with something to do is
    // ticked unless unticked (by entry index) says the person unticked it.
    bool CompareAndList(std::vector<wells::PermitEntry> entries, std::vector<bool> unticked = {});
    // After another country or projection system: the permits read are compared again under it, keeping
    // the rows the person unticked, or the list is emptied when there is none or the comparison failed.
    void CompareAgain();
    // Shows the file and stored outlines of a list row.
    void ShowCoordinates(int row);
    // Writes the checked permits and says how many were inserted and replaced; the dialog stays open.
    void OnInsert();

    CListCtrlEx* list() const { return m_list; }
    CListCtrlEx* fileCoords() const { return m_fileCoords; }
    CListCtrlEx* dbCoords() const { return m_dbCoords; }
    QPushButton* insertButton() const { return m_insert; }
    CCountryProjection& countryProjection() const { return *m_picker; }

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The planned activity of a row after its check box changed, and "Insert" enabled as any row plans one.
    void OnPermitItemChanged(int row);
    void updateInsert();
    // Empties the permits read and the lists.
    void clearList();
    // The row's entry index (hidden column).
    int entryOf(int row) const;

    CzelmorApp& m_app;
    CCountryProjection* m_picker = nullptr;
    CColorStatic* m_filesLabel = nullptr;
    CColorStatic* m_path = nullptr;
    CListCtrlEx* m_list = nullptr;
    CListCtrlEx* m_fileCoords = nullptr;
    CListCtrlEx* m_dbCoords = nullptr;
    QPushButton* m_insert = nullptr;
    std::vector<wells::PermitEntry> m_entries;
    std::vector<wells::PermitComparison> m_compared;
    // By entry index: the person unticked the row. It holds under every country and projection system until
    // the person ticks the row again or reads files again.
    std::vector<bool> m_unticked;
    // By name: the permit this window wrote since the list was filled. A name the files give again further
    // on is that permit's correction, written as a replace of it, not a second permit.
    QHash<QString, QString> m_written;
    // When the listed permits were compared with the stored ones.
    db::ListingMark m_comparedAt;
    // The country and projection system as the picker last reported them.
    QString m_country;
    QString m_countryId;
    QString m_projection;
    QString m_projectionId;
    bool m_updating = false;
    bool m_initialised = false;
};
