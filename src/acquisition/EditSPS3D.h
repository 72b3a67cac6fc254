#pragma once

#include "controls/ListCtrlOwner.h"
#include "controls/MarkedColumn.h"
#include "controls/ShownDefault.h"
#include "db/ListedRow.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <map>
#include <utility>
#include <vector>

class CColorStatic;
class CListCtrlEx;
class CSqliteDB;
class CzelmorApp;
class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QKeyEvent;
class QPlainTextEdit;

namespace app {
class View;
}

// The editor of one 3D acquisition project: its reference attributes, which the projects window writes
// after OK, and its swathes, whose SPS data the menu commands insert, delete, write, check, convert and
// show on the map at once.
class CEditSPS3D : public QDialog, public ListCtrlOwner {
    Q_OBJECT
public:
    enum : int {
        IDD = 33308,
        IDR_MENU = 344,
        IDC_PROJECT = 33167,
        IDC_COUNTRY = 1016,
        IDC_COUNTRY_LABEL = 1169,
        IDC_CONTRACTOR = 33328,
        IDC_CONTRACTOR_LABEL = 1508,
        IDC_PROJECTION = 1132,
        IDC_PROJECTION_LABEL = 1174,
        IDC_YEAR = 33309,
        IDC_COMMENT = 1005,
        IDC_COMMENT_LABEL = 1158,
        IDC_RECORDS = 33159,
        IDC_SWATHES = 1033,
    };
    enum : int {
        ID_SPS_INSERT = 33407,
        ID_SPS_DELETE = 33094,
        ID_SPS_CREATE_FILES = 1039,
        ID_SPS_RECEIVERS = 34132,
        ID_SPS_SOURCES = 34133,
        ID_SPS_RELATIONS = 34134,
        ID_SPS_HEADER = 34135,
        ID_SPS_CHECK = 34319,
        ID_ENVELOPE_CREATE = 33732,
        ID_PROJECTION_CONVERT = 33743,
        ID_COORDINATES_DISTANCES = 33572,
        ID_COORDINATES_SWAP = 34301,
        ID_DISPLAY_SPS = 33578,
        ID_DISPLAY_ENVELOPE = 33586,
    };
    // The popups of the menu bar, by position.
    enum : int { MENU_SPS, MENU_ENVELOPE, MENU_PROJECTION, MENU_COORDINATES, MENU_DISPLAY };
    // The swath list's columns.
    enum : int {
        SW_ROWID,
        SW_SWATH,
        SW_FFIDS,
        SW_SOURCES,
        SW_RECEIVERS,
        SW_LINES,
        SW_TRACES,
        SW_GAP,
        SW_COMMENT,
        SW_COUNT
    };

    explicit CEditSPS3D(CzelmorApp& app, QWidget* parent = nullptr);
    ~CEditSPS3D() override;

    // Title, columns, rights, projections, SPS block and swathes; runs when first shown unless the caller
    // ran it already.
    void OnInitDialog();
    void FillProjections(const QString& countryId);
    // Selects the item of the name, or the first one; the members stay.
    void SelectProjection(const QString& name);
    void FillSwathList();
    void EnableSpsCommands(bool enable);

    // Runs a menu command under its enable rule; false when the rule or a grey item kept it from running.
    bool runCommand(int id);
    QAction* commandAction(int id) const;
    QMenu* popup(int position) const;

    // ----- SPS
    void OnInsertSps();
    void OnDeleteSps();
    void OnCreateSpsFiles();
    void OnSpsTable(int command);
    void OnHeaderListing();
    void OnCheckSpsTables();
    void OnEditSwath();
    // ----- Envelop, Projection, Coordinates
    void CreateEnvelope3D();
    void ConvertProjectProjection();
    void OnIndexedPointDistances();
    void SwapSourceLinePoint();
    // ----- Display
    void OnDisplaySps();
    void OnDisplayEnvelope();
    // ----- clickable labels and fields
    void OnCountry();
    void OnContractor();
    void OnComment();
    void OnProjectionChanged(int index);
    // Takes the boxes into the members, hands them to m_apply and ends with IDOK; a refused write keeps
    // the editor open with them.
    void OnOK();

    CListCtrlEx* list() const { return m_list; }
    QComboBox* projectionCombo() const { return m_projection; }
    QLineEdit* edit(int id) const;
    QPlainTextEdit* commentEdit() const { return m_commentEdit; }
    QLabel* valueLabel(int id) const;

    QString m_project;
    QString m_countryName;
    QString m_countryId;
    QString m_contractorName;
    QString m_contractorId;
    QString m_projectionName;
    QString m_projectionId;
    // The projection shown for a project stored without one (its country's first): a default, no edit of
    // the person's until they choose in the combo.
    controls::ShownDefault* m_projectionDefault = nullptr;
    QString m_year;
    QString m_comment;
    int m_numberOfRecords = 0;
    QString m_rowid;
    // When the project was read (db::MarkListing before the read; db::EditedRow::readAt): a project found
    // deleted or in another projection since is another program's doing only where another connection wrote
    // the file meanwhile. Not known: every change counts as another program's.
    db::ListingMark m_readAt;
    int m_hasSwathes = 0;
    int m_hasEnvelope = 0;
    int m_sortColumn = -1;
    // Writes the values taken from the boxes (the 3D projects table's write); false keeps the editor open.
    std::function<bool()> m_apply;
    // What the editor wrote into the project row at once (column, value): the projection a conversion
    // set. The write behind m_apply counts it as part of this edit.
    std::vector<std::pair<QString, QString>> m_writtenAtOnce;

    // ListCtrlOwner
    void getColumnColors(CListCtrlEx& list, int column, CellColors& colors) override;
    void sortColumnChanged(CListCtrlEx& list, int column) override;

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMenus();
    QAction* addCommand(QMenu* menu, int id, const QString& label, std::function<void()> handler);
    // Writes the members into the controls.
    void showMembers();
    // What was typed survives a pick: the boxes go into the members first.
    void takeBoxes();
    // The first selected swath row, or -1 after message (none when empty).
    int firstSelected(const QString& message) const;
    // The Ctrl-then-Enter shortcut; true when the key was taken.
    bool shortcutKey(QKeyEvent* event);
    // The project's SPS file made current; null (told, "project: SPS file missing (file)" for one that is
    // not there, which is not made) when it could not be opened.
    CSqliteDB* spsDatabase();
    // "project: SPS file missing (file)" when the project's SPS file is gone (the main database counts its
    // rows), else empty: a command that writes from or into it leaves everything as it was and says so.
    QString missingSpsFile() const;

    CzelmorApp& m_app;
    app::View* m_view = nullptr;
    QMenuBar* m_menuBar = nullptr;
    std::map<int, QAction*> m_commands;
    std::map<int, std::function<void()>> m_handlers;
    std::map<int, QMenu*> m_popups;
    CListCtrlEx* m_list = nullptr;
    QLineEdit* m_projectEdit = nullptr;
    QLineEdit* m_yearEdit = nullptr;
    QPlainTextEdit* m_commentEdit = nullptr;
    CColorStatic* m_countryValue = nullptr;
    CColorStatic* m_contractorValue = nullptr;
    CColorStatic* m_countryLabel = nullptr;
    CColorStatic* m_contractorLabel = nullptr;
    CColorStatic* m_commentLabel = nullptr;
    QLabel* m_projectionLabel = nullptr;
    QLabel* m_records = nullptr;
    QComboBox* m_projection = nullptr;
    bool m_filling = false;
    bool m_initialised = false;
    bool m_ctrlArmed = false;
};
