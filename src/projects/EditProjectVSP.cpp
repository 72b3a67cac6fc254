/*
 * Lets a user view and change a VSP processing project and the acquisitions linked to it.
 * setFields copies the project in, OnInitDialog loads the linked acquisitions, and ShowSelectedVsp
 * then reads the chosen acquisition, its well and its offsets into members, which
 * UpdateData(false) puts into the controls. The queries made through RunQuery share m_recordSet,
 * so cells have to be copied out before the next query runs. Acquisition and well comments go to
 * the database as soon as their dialog is accepted, while the project's own values only travel
 * back to the caller through fields().
 */
#include "projects/EditProjectVSP.h"

#include "app/Numbers.h"
#include "app/zelmorApp.h"
#include "controls/ChildControl.h"
#include "controls/ColorStatic.h"
#include "controls/Comment.h"
#include "controls/ListCtrlEx.h"
#include "controls/Listing.h"
#include "db/EditOutcomeText.h"
#include "db/Factory.h"
#include "db/SqliteDBRecordSet.h"
#include "db/Statement.h"
#include "platform/Ui.h"
#include "projects/ProjectValues.h"
#include "projects/SelectAVSP.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>

using controls::child;
using platform::ui;

// Builds the menu, the controls and their connections with fixed positions, but loads no data. The
// values come later, through setFields and then OnInitDialog. The record set is created once here
// and reused by each RunQuery call.
CEditProjectVSP::CEditProjectVSP(CzelmorApp& app, QWidget* parent)
    : CProjectFieldsDialog(app, Variant::Refresh,
                           {IDC_LABEL_MOREPROCESSORS, IDC_LABEL_STARTDATE, IDC_LABEL_PLANDATE,
                            IDC_LABEL_ENDDATE, IDC_LABEL_PROJECTNUMBER, 0},
                           parent),
      m_recordSet(db::CreateRecordSet()) {
    setObjectName(QString::number(IDD));
    m_menuBar = child(this, IDR_MENU, new QMenuBar);
    m_menuBar->setGeometry(0, 0, 860, 24);
    QMenu* listing = m_menuBar->addMenu(QStringLiteral("Listing"));
    QAction* list = listing->addAction(QStringLiteral("List of the project"));
    list->setObjectName(QString::number(ID_LIST_PROJECT));
    connect(list, &QAction::triggered, this, &CEditProjectVSP::OnListProject);
    // The same listing under its second command id.
    auto* list2 = new QAction(this);
    // This action belongs to the dialog and not to the menu, so the menu shows a single entry
    // while both ids lead to OnListProject.
    list2->setObjectName(QString::number(ID_LIST_PROJECT2));
    connect(list2, &QAction::triggered, this, &CEditProjectVSP::OnListProject);
    addAction(list2);

    auto* projectBox = new QGroupBox(QStringLiteral("Processing project"), this);
    projectBox->setGeometry(4, 28, 852, 330);
    // The returned height is the base for everything placed below, so the acquisition and well
    // parts move along when the project fields take more or less room.
    int bottom = buildProjectFields(16, 56, true, false);
    clickable(IDC_LABEL_COMMENT)->setText(QStringLiteral("comment of processing"));

    auto place = [](QWidget* w, int x, int y, int width, int height = 22) {
        w->setGeometry(x, y, width, height);
    };
    auto plain = [this](const QString& text) { return new QLabel(text, this); };
    auto value = [this](int id) {
        auto* v = addControl(id, new QLabel);
        v->setFrameShape(QFrame::Panel);
        v->setFrameShadow(QFrame::Sunken);
        return v;
    };

    // The acquisition on the left, its well on the right.
    int y = bottom + 30;
    auto* acquisitionBox = new QGroupBox(QStringLiteral("VSP acquisition"), this);
    acquisitionBox->setGeometry(8, y - 20, 420, 400);
    place(addClickable(IDC_LABEL_VSPNAME, QStringLiteral("VSP name:"), [this] { OnSelectVspAcquisitions(); }),
          16, y, 110);
    m_vspCombo = addControl(IDC_VSP, new QComboBox);
    place(m_vspCombo, 130, y, 280);
    // Qt also emits this signal when code changes the index, not only when the user does. Code
    // that refills the combo therefore has to block it, as LoadVspAcquisitions does.
    connect(m_vspCombo, &QComboBox::currentIndexChanged, this, [this] { ShowSelectedVsp(); });
    const std::pair<const char*, int> rows[] = {
        {"type of VSP:", IDC_VSPTYPE},    {"source:", IDC_SOURCE},          {"offset:", IDC_OFFSET},
        {"lower depth:", IDC_LOWERDEPTH}, {"upper depth:", IDC_UPPERDEPTH}, {"step (m):", IDC_STEP}};
    for (const auto& [text, id] : rows) {
        // y is advanced before placing, which puts the first row under the VSP name line. With
        // bottom at 300 the name sits at 330, the type row at 356 and the sixth row, the step, at
        // 486.
        y += 26;
        place(plain(QString::fromUtf8(text)), 16, y, 110);
        place(value(id), 130, y, 160);
    }
    y += 30;
    place(addClickable(IDC_LABEL_ACQUISITION_COMMENT, QStringLiteral("comment of acquisition"),
                       [this] { OnAcquisitionComment(); }),
          16, y, 160);
    auto* acquisitionComment = addControl(IDC_ACQUISITION_COMMENT, new QPlainTextEdit);
    // Read-only because the text changes only through the clickable label above it, whose dialog
    // writes to the database at once. Text typed straight into this box would reach neither the
    // member nor the row.
    acquisitionComment->setReadOnly(true);
    place(acquisitionComment, 16, y + 22, 394, 60);
    y += 90;
    place(plain(QStringLiteral("offset coordinates")), 16, y, 160);
    m_offsetList = addControl(IDC_OFFSETS, new CListCtrlEx(nullptr, CListCtrlEx::Mode::OwnItems));
    place(m_offsetList, 16, y + 22, 394, 110);

    // Back to the starting height of the left column, so that the well's rows line up with the
    // acquisition's.
    y = bottom + 30;
    auto* wellBox = new QGroupBox(QStringLiteral("well"), this);
    wellBox->setGeometry(436, y - 20, 420, 400);
    auto* wellLabel = plain(QStringLiteral("well name:"));
    registerControl(IDC_LABEL_WELLNAME, wellLabel);
    place(wellLabel, 444, y, 130);
    place(value(IDC_WELLNAME), 580, y, 260);
    const std::pair<const char*, int> wellRows[] = {{"projection system:", IDC_WELLPROJECTION},
                                                    {"easting top:", IDC_EASTING_TOP},
                                                    {"northing top:", IDC_NORTHING_TOP},
                                                    {"easting bottom:", IDC_EASTING_BOTTOM},
                                                    {"northing bottom:", IDC_NORTHING_BOTTOM}};
    for (const auto& [text, id] : wellRows) {
        y += 26;
        place(plain(QString::fromUtf8(text)), 444, y, 130);
        place(value(id), 580, y, 160);
    }
    y += 30;
    place(
        addClickable(IDC_LABEL_WELL_COMMENT, QStringLiteral("comment of well"), [this] { OnWellComment(); }),
        444, y, 160);
    auto* wellComment = addControl(IDC_WELL_COMMENT, new QPlainTextEdit);
    wellComment->setReadOnly(true);
    place(wellComment, 444, y + 22, 394, 60);

    bottom += 420;
    auto* ok = addControl(IDC_OK, new QPushButton(QStringLiteral("OK")));
    ok->setDefault(true);
    place(ok, 16, bottom, 90, 28);
    auto* cancel = addControl(IDC_CANCEL, new QPushButton(QStringLiteral("Cancel")));
    place(cancel, 116, bottom, 90, 28);
    resize(864, bottom + 40);
    connect(ok, &QPushButton::clicked, this, &CEditProjectVSP::OnClickedOk);
    connect(cancel, &QPushButton::clicked, this, &CEditProjectVSP::reject);
}

// Defined here and not in the header because the header only forward-declares CSqliteDBRecordSet,
// and destroying the unique_ptr needs the complete type.
CEditProjectVSP::~CEditProjectVSP() = default;

QString CEditProjectVSP::commentCaption() const {
    return QStringLiteral("Comment on %1 VSP processing project").arg(m_project);
}

// A dialog can receive several show events, and RunEditProjectVSP has already initialised it
// before the first one. The flag keeps the list columns from being added twice.
void CEditProjectVSP::showEvent(QShowEvent* event) {
    if (!m_initialised) OnInitDialog();
    QDialog::showEvent(event);
}

// Replaces whatever m_recordSet held, so a reference to the set shows the new result after this
// call. Callers treat 0 as a failed query; a query that finds no row is told apart by
// GetRowCount().
int CEditProjectVSP::RunQuery(const QString& sql, const std::vector<QString>& values) {
    return queryInto(*m_recordSet, sql, values);
}

// Has to run before OnInitDialog, which needs m_rowid to find the linked acquisitions, m_project
// for the title and the project's own projection as the fallback in clearWell. The projection is
// read from the database here and not taken from f.
void CEditProjectVSP::setFields(const projects::ProjectFields& f) {
    m_rowid = f.rowid;
    m_project = f.project;
    m_projectNumber1 = f.typeCode;
    m_projectNumber2 = f.runningNumber;
    m_reportNumber = f.reportNumber;
    m_country = f.countryName;
    m_countryId = f.countryId;
    m_client = f.clientName;
    m_clientId = f.clientId;
    m_projectType = f.projectTypeName;
    m_projectTypeId = f.projectTypeId;
    m_processor = f.leaderName;
    m_processorId = f.leaderId;
    m_clientCountryId = f.clientCountryId;
    m_clientCountry = f.clientCountryName;
    m_otherProcessors = f.otherProcessors;
    m_startDateText = f.startText;
    m_planDateText = f.plannedText;
    m_endDateText = f.finishedText;
    m_startDate = f.startUnix;
    m_planDate = f.plannedUnix;
    m_endDate = f.finishedUnix;
    m_comment = f.comment;
    // Without a well to show, the project keeps its own projection.
    m_ownProjectionId = m_app.SelectValue(QStringLiteral("projection_id"), QStringLiteral("projects"),
                                          QStringLiteral("rowid"), m_rowid);
    m_ownProjection = m_app.GetProjectionName(m_ownProjectionId);
    // m_projection and m_projectionId change with the well on display, so the project's own pair
    // is kept apart to be restored when there is no well.
    m_projection = m_ownProjection;
    m_projectionId = m_ownProjectionId;
}

// The order matters: the offset list needs its columns before LoadVspAcquisitions fills them, and
// the controls are refreshed only after the data has been loaded.
void CEditProjectVSP::OnInitDialog() {
    if (m_initialised) return;
    m_initialised = true;
    setWindowTitle(QStringLiteral("%1 VSP processing project").arg(m_project));
    m_offsetList->SetHeaderDragDrop(true);
    // The hidden column 0 takes the rowid of the coordinate row, and column 1 its running number,
    // which is why neither has a heading.
    m_offsetList->AddColumn(0, QString(), LVCFMT_RIGHT, 40, -1, LCX_COL_HIDDEN);
    m_offsetList->AddColumn(1, QString(), LVCFMT_RIGHT, 40, -1, LCX_COL_NUMERIC);
    m_offsetList->AddColumn(2, QStringLiteral("easting"), LVCFMT_RIGHT, 60, -1, LCX_COL_NUMERIC);
    m_offsetList->AddColumn(3, QStringLiteral("northing"), LVCFMT_RIGHT, 60, -1, LCX_COL_NUMERIC);
    // Clearing first gives the members a defined empty state, since LoadVspAcquisitions returns
    // early when its query fails.
    clearAcquisition();
    clearWell();
    LoadVspAcquisitions();
    colourClickableLabels();
    loadDescription();
    fillProcessorsCombo();
    // LoadVspAcquisitions has normally refreshed the controls already, but that was before the
    // processors combo was filled, so the members are put into the controls once more.
    UpdateData(false);
    disableWithoutEditRight({IDC_PROJECT, IDC_PROJECTNUMBER, IDC_REPORTNUMBER, IDC_COMMENT,
                             IDC_ACQUISITION_COMMENT, IDC_LABEL_PROJECTTYPE, IDC_LABEL_TYPECODE,
                             IDC_LABEL_COUNTRY, IDC_LABEL_CLIENT, IDC_LABEL_LEADER, IDC_LABEL_MOREPROCESSORS,
                             IDC_LABEL_STARTDATE, IDC_LABEL_PLANDATE, IDC_LABEL_ENDDATE, IDC_LABEL_VSPNAME,
                             IDC_LABEL_COMMENT, IDC_LABEL_ACQUISITION_COMMENT, IDC_LABEL_WELL_COMMENT});
}

// Empties the members and, at once, the offset list; the other controls keep their old text until
// the next UpdateData(false). m_wellId is cleared here because it is a column of the acquisition's
// row.
void CEditProjectVSP::clearAcquisition() {
    m_avspRowid.clear();
    m_wellId.clear();
    m_vspTypeId.clear();
    m_vspSourceId.clear();
    m_vspType.clear();
    m_vspSource.clear();
    m_offset.clear();
    m_lowerDepth.clear();
    m_upperDepth.clear();
    m_depthInterval.clear();
    m_acquisitionComment.clear();
    if (m_offsetList) m_offsetList->DeleteAllItems();
}

// Leaves m_wellId alone on purpose: ShowSelectedVsp calls this after reading the id from the
// acquisition and still needs it to find the well. The projection falls back to the project's own
// and is not emptied, because fields() hands it back.
void CEditProjectVSP::clearWell() {
    m_wellName.clear();
    m_wellComment.clear();
    m_wellProjectionId.clear();
    m_eastingTop.clear();
    m_northingTop.clear();
    m_eastingBottom.clear();
    m_northingBottom.clear();
    m_projection = m_ownProjection;
    m_projectionId = m_ownProjectionId;
}

// The LEFT JOIN keeps a link whose acquisition row no longer exists, so such an entry is listed
// without a name. Selecting it finds no row in ShowSelectedVsp and shows an empty acquisition.
void CEditProjectVSP::LoadVspAcquisitions() {
    // Each entry keeps the acquisition's rowid: two acquisitions may share a name.
    if (!RunQuery(
            QStringLiteral("SELECT l.avsp_id, v.vsp_name FROM ppLinkVSP l LEFT JOIN avsp v ON v.rowid = "
                           "l.avsp_id WHERE l.project_id = ? ORDER BY l.rowid"),
            {m_rowid}))
        return;
    // Clearing the combo and adding the first item both change the current index. Unblocked, each
    // change would run ShowSelectedVsp, whose queries would overwrite m_recordSet while the loop
    // below is still reading it.
    const QSignalBlocker blocker(m_vspCombo);
    m_vspCombo->clear();
    const CSqliteDBRecordSet& set = *m_recordSet;
    for (int r = 0; r < set.GetRowCount(); ++r)
        m_vspCombo->addItem(set.cell(r, 1).toString(), set.cell(r, 0).toString());
    // With signals blocked the selection does not load anything by itself, hence the explicit call
    // that follows. An index of -1 makes that call empty the acquisition and the well.
    m_vspCombo->setCurrentIndex(m_vspCombo->count() > 0 ? 0 : -1);
    ShowSelectedVsp();
}

// Divides by the application's coordinate factor, or by 100 when that is 0, which also avoids a
// division by zero. With a factor of 100, a stored 12345678 becomes 123456.78 and is shown as
// "123456.8".
QString CEditProjectVSP::metres(const QString& stored) const {
    const double factor = m_app.m_coordinateFactor != 0 ? m_app.m_coordinateFactor : 100;
    return QString::asprintf("%.1f", app::LeadingNumber(stored) / factor);
}

// Loads in the order of dependence: the acquisition gives the well's id and its own rowid, which
// the well query and the offset query then use. The controls are refreshed last, when the members
// agree with each other.
void CEditProjectVSP::ShowSelectedVsp() {
    const int index = m_vspCombo->currentIndex();
    if (index < 0) {
        clearAcquisition();
        clearWell();
        UpdateData(false);
        return;
    }
    const QString rowid = m_vspCombo->itemData(index).toString();
    if (!RunQuery(QStringLiteral("SELECT rowid, well_id, type_id, source_id, offset, lowerdepth, upperdepth, "
                                 "depthinterval, comment FROM avsp WHERE rowid = ?"),
                  {rowid}))
        return;
    // Also covers a query that succeeds without finding a row: the ids then stay empty, and the
    // steps below skip the comment row, the well and the offsets.
    clearAcquisition();
    if (m_recordSet->GetRowCount() > 0) {
        const CSqliteDBRecordSet& set = *m_recordSet;
        // Returns strings that are assigned to members, so the values survive the well query,
        // which reuses the same record set.
        auto cell = [&set](int column) { return set.cell(0, column).toString(); };
        m_avspRowid = cell(0);
        m_wellId = cell(1);
        m_vspTypeId = cell(2);
        m_vspSourceId = cell(3);
        m_offset = cell(4);
        m_lowerDepth = cell(5);
        m_upperDepth = cell(6);
        m_depthInterval = cell(7);
        m_acquisitionComment = cell(8);
    }
    // Starts from a fresh EditedRow, so that an acquisition that was not found cannot leave the
    // previous one's row behind for editComment to write to. The well's row is replaced for the
    // same reason.
    m_acquisitionRow = db::EditedRow();
    if (!m_avspRowid.isEmpty())
        m_acquisitionRow.read(*m_app.m_mainDb, QStringLiteral("avsp"), m_avspRowid.toLongLong(),
                              {QStringLiteral("comment")});
    m_vspType = m_app.GetOffsetTypeName(m_vspTypeId);
    m_vspSource = m_app.GetSourceTypeName(m_vspSourceId);

    clearWell();
    m_wellRow = db::EditedRow();
    if (!m_wellId.isEmpty()) {
        if (!RunQuery(
                QStringLiteral("SELECT rowid, well, comment, projection_id, easting, northing, e_bottom, "
                               "n_bottom FROM wells WHERE rowid = ?"),
                {m_wellId})) {
            UpdateData(false);
            return;
        }
        const CSqliteDBRecordSet& set = *m_recordSet;
        if (set.GetRowCount() > 0) {
            auto cell = [&set](int column) { return set.cell(0, column).toString(); };
            m_wellName = cell(1);
            m_wellComment = cell(2);
            m_wellProjectionId = cell(3);
            // From here on the well's projection takes the place of the project's own, in fields()
            // as well. The projection handed back after OK therefore depends on which acquisition
            // was selected last.
            m_projection = m_app.GetProjectionName(m_wellProjectionId);
            m_projectionId = m_wellProjectionId;
            m_eastingTop = metres(cell(4));
            m_northingTop = metres(cell(5));
            m_eastingBottom = metres(cell(6));
            m_northingBottom = metres(cell(7));
            // A bottom coordinate that rounds to zero is shown as blank. With a factor of 100 this
            // applies to a stored 0 and also to 4, which gives 0.04 and so "0.0". The top
            // coordinates keep their "0.0".
            if (m_eastingBottom == QStringLiteral("0.0")) m_eastingBottom.clear();
            if (m_northingBottom == QStringLiteral("0.0")) m_northingBottom.clear();
            m_wellRow.read(*m_app.m_mainDb, QStringLiteral("wells"), m_wellId.toLongLong(),
                           {QStringLiteral("comment")});
        } else {
            // A well that is gone is no well.
            m_wellId.clear();
        }
    }
    // Runs another query on m_recordSet, so the well's cells must have been copied by now.
    LoadOffsetCoordinates();
    UpdateData(false);
}

// The list is emptied before the early returns, so neither a missing acquisition nor a failed
// query leaves another acquisition's coordinates on display.
void CEditProjectVSP::LoadOffsetCoordinates() {
    m_offsetList->DeleteAllItems();
    if (m_avspRowid.isEmpty()) return;
    if (!RunQuery(
            QStringLiteral("SELECT rowid, easting, northing FROM vspcoords WHERE vsp_id=? ORDER BY rowid"),
            {m_avspRowid}))
        return;
    const CSqliteDBRecordSet& set = *m_recordSet;
    for (int r = 0; r < set.GetRowCount(); ++r) {
        const int row = m_offsetList->InsertItem(m_offsetList->GetItemCount(), set.cell(r, 0).toString());
        // The number shown is the position in rowid order, not the rowid: rows 7 and 12 appear as
        // 1 and 2.
        m_offsetList->SetItemText(row, 1, QString::number(r + 1));
        m_offsetList->SetItemText(row, 2, metres(set.cell(r, 1).toString()));
        m_offsetList->SetItemText(row, 3, metres(set.cell(r, 2).toString()));
    }
}

// Saving concerns only the base class's project fields. The acquisition and well controls are for
// display, and their members are filled from the database, so only the direction from members to
// controls is extended here.
bool CEditProjectVSP::UpdateData(bool save) {
    if (save) return CProjectFieldsDialog::UpdateData(true);
    CProjectFieldsDialog::UpdateData(false);
    const std::pair<int, const QString*> values[] = {
        {IDC_VSPTYPE, &m_vspType},
        {IDC_SOURCE, &m_vspSource},
        {IDC_OFFSET, &m_offset},
        {IDC_LOWERDEPTH, &m_lowerDepth},
        {IDC_UPPERDEPTH, &m_upperDepth},
        {IDC_STEP, &m_depthInterval},
        {IDC_WELLNAME, &m_wellName},
        {IDC_WELLPROJECTION, &m_projection},
        {IDC_EASTING_TOP, &m_eastingTop},
        {IDC_NORTHING_TOP, &m_northingTop},
        {IDC_EASTING_BOTTOM, &m_eastingBottom},
        {IDC_NORTHING_BOTTOM, &m_northingBottom},
    };
    for (const auto& [id, text] : values)
        setStatic(id, *text);
    // The well's projection shows only with a well.
    if (m_wellId.isEmpty()) setStatic(IDC_WELLPROJECTION, QString());
    qobject_cast<QPlainTextEdit*>(control(IDC_ACQUISITION_COMMENT))->setPlainText(m_acquisitionComment);
    qobject_cast<QPlainTextEdit*>(control(IDC_WELL_COMMENT))->setPlainText(m_wellComment);
    // A comment can be written only to a row that is shown.
    const bool mayEdit = m_app.m_mayEdit != 0;
    // The edit right is tested again because this runs for each acquisition shown. Enabling the
    // label on the rowid alone would give it back to a user who may not edit.
    control(IDC_LABEL_ACQUISITION_COMMENT)->setEnabled(mayEdit && !m_avspRowid.isEmpty());
    control(IDC_LABEL_WELL_COMMENT)->setEnabled(mayEdit && !m_wellId.isEmpty());
    return true;
}

void CEditProjectVSP::OnSelectVspAcquisitions() {
    CSelectAVSP dlg(m_app, this);
    dlg.m_caption = QStringLiteral("Select VSP acqusitions for %1 processing project!").arg(m_project);
    dlg.m_projectId = m_rowid;
    dlg.OnInitDialog();
    // After a reload the first entry is selected, whichever acquisition was shown before the
    // picker opened. Any other result leaves the list and the selection as they are.
    if (ui().runModal(dlg) == platform::IDOK) LoadVspAcquisitions();
}

// Serves both comments: member and row are references to the acquisition's or the well's own
// fields, so a successful write updates what the dialog shows. Both are refilled when
// ShowSelectedVsp runs after a refusal.
void CEditProjectVSP::editComment(const QString& caption, QString& member, db::EditedRow& row,
                                  const QString& what) {
    // Without a row read earlier there is nothing to compare with or write to. This happens, for
    // example, when the well query failed and left m_wellId set but m_wellRow fresh.
    if (!row.isRead()) return;
    CComment dlg(this);
    dlg.m_caption = caption;
    dlg.m_comment = member;
    if (ui().runModal(dlg) == platform::IDCANCEL) return;
    const db::EditedRow::TypedValues typed = {{QStringLiteral("comment"), dlg.m_comment}};
    // Collected before the write, because the message for a refused write is built from these
    // edits and the reload afterwards replaces the member with the stored comment.
    const std::vector<db::ColumnEdit> edits = row.edits(typed);
    const db::RowEditOutcome outcome = row.write(*m_app.m_mainDb, typed);
    if (outcome.kind == db::RowEditOutcome::Kind::Unchanged) return;
    if (outcome.kind == db::RowEditOutcome::Kind::Written) {
        // The member changes only after the write has succeeded, so the dialog does not show a
        // comment that the database refused.
        member = dlg.m_comment;
        UpdateData(false);
        return;
    }
    ui().messageBox(db::EditOutcomeText(what, outcome, edits));
    // A deleted row can be the acquisition's or the well's. The list of links is read again
    // because the selected entry may no longer be valid, and the selection returns to the first
    // entry.
    if (outcome.kind == db::RowEditOutcome::Kind::Deleted) {
        LoadVspAcquisitions();
        return;
    }
    // The acquisition and its well as the file holds them.
    ShowSelectedVsp();
}

void CEditProjectVSP::OnAcquisitionComment() {
    editComment(QStringLiteral("Comment on %1 VSP acquisition project").arg(m_project), m_acquisitionComment,
                m_acquisitionRow, QStringLiteral("VSP acquisition %1").arg(m_vspCombo->currentText()));
}

void CEditProjectVSP::OnWellComment() {
    editComment(QStringLiteral("Comment on %1 well").arg(m_wellName), m_wellComment, m_wellRow,
                QStringLiteral("Well %1").arg(m_wellName));
}

// Writes nothing itself. A false result from UpdateData(true) keeps the dialog open; otherwise it
// closes with IDOK, and RunEditProjectVSP collects the values through fields().
void CEditProjectVSP::OnClickedOk() {
    if (!UpdateData(true)) return;
    done(platform::IDOK);
}

// Composes the whole text first and writes it in one go. When the listing cannot be opened, the
// method ends without writing or showing anything.
void CEditProjectVSP::OnListProject() {
    const QString fileName = listingFileName();
    std::unique_ptr<controls::ReportFile> listing = controls::OpenListing(m_app, fileName, m_project);
    if (!listing) return;
    // Contains its own newline because it is passed in the place where other lines pass their line
    // ending.
    const QString metre = QStringLiteral(" méter\n");
    QString text;
    text += listingLine(QStringLiteral("project:"), m_project);
    text += listingLine(QStringLiteral("country:"), m_country);
    text += listingLine(QStringLiteral("task:"), m_projectType);
    // Type code and running number are joined without a separator, so "5" and "012" give "5012".
    text += listingLine(QStringLiteral("Zedovudado project number:"), m_projectNumber1 + m_projectNumber2);
    text += listingLine(QStringLiteral("client:"), m_client);
    text += listingLine(QStringLiteral("country:"), m_clientCountry);
    text += listingLine(QStringLiteral("project leader"), m_processor);
    text += listingProcessors(m_otherProcessors);
    text += QStringLiteral("\n");
    text += listingLine(QStringLiteral("start of project:"), m_startDateText);
    text += listingLine(QStringLiteral("planned deadline:"), m_planDateText);
    text += listingLine(QStringLiteral("finished:"), m_endDateText, QStringLiteral("\n\n"));
    text += listingLine(QStringLiteral("report number:"), m_reportNumber, QStringLiteral("\n\n"));
    text += listingLine(QStringLiteral("comment:"), m_comment, QStringLiteral("\n\n\n"));
    text += listingLine(QStringLiteral("Welle:"), m_wellName);
    // Without a well this lists the project's own projection, whereas the dialog leaves its
    // projection field blank in that case.
    text += listingLine(QStringLiteral("Projection system:"), m_projection);
    text += listingLine(QStringLiteral("Easting:"), m_eastingTop);
    text += listingLine(QStringLiteral("Northing:"), m_northingTop, QStringLiteral("\n\n"));
    text += listingLine(QStringLiteral("Type:"), m_vspType);
    text += listingLine(QStringLiteral("Offset:"), m_offset, metre);
    text += listingLine(QStringLiteral("Source:"), m_vspSource);
    text += listingLine(QStringLiteral("Lower depth:"), m_lowerDepth, metre);
    text += listingLine(QStringLiteral("Upper depth:"), m_upperDepth, metre);
    text += listingLine(QStringLiteral("Step:"), m_depthInterval, QStringLiteral(" méter\n\n"));
    listing->write(text);
    controls::CloseAndShowListing(m_app, *listing, fileName);
}

// Starts from a copy of what was handed in, so values this editor does not set, such as the rowid,
// pass through unchanged.
projects::ProjectFields CEditProjectVSP::fields(const projects::ProjectFields& handedIn) const {
    projects::ProjectFields f = handedIn;
    f.project = m_project;
    f.countryName = m_country;
    f.countryId = m_countryId;
    f.typeCode = m_projectNumber1;
    f.runningNumber = m_projectNumber2;
    f.projectTypeName = m_projectType;
    f.projectTypeId = m_projectTypeId;
    f.clientName = m_client;
    f.clientId = m_clientId;
    f.clientCountryId = m_clientCountryId;
    f.clientCountryName = m_clientCountry;
    f.projectionName = m_projection;
    f.projectionId = m_projectionId;
    f.leaderName = m_processor;
    f.leaderId = m_processorId;
    f.otherProcessors = m_otherProcessors;
    f.reportNumber = m_reportNumber;
    f.startText = m_startDateText;
    f.plannedText = m_planDateText;
    f.finishedText = m_endDateText;
    // A date counts only when it has both a text and a time value. If the text is empty while the
    // time still holds 1700000000, the result is "0", so a cleared date does not come back through
    // its old number.
    auto unixOf = [](const QString& text, const QString& time) {
        return text.isEmpty() || time.isEmpty() ? QStringLiteral("0") : time;
    };
    f.startUnix = unixOf(m_startDateText, m_startDate);
    f.plannedUnix = unixOf(m_planDateText, m_planDate);
    f.finishedUnix = unixOf(m_endDateText, m_endDate);
    f.comment = m_comment;
    return f;
}

namespace projects {

// Keeps the required order: members first, then initialisation, then the modal run. Because
// OnInitDialog has set its flag, the show event does not repeat it. On IDCANCEL the caller's
// fields stay untouched, although comments already written from within the dialog remain in the
// database.
int RunEditProjectVSP(QWidget* parent, CzelmorApp& app, ProjectFields& fields) {
    CEditProjectVSP dlg(app, parent);
    dlg.setFields(fields);
    dlg.OnInitDialog();
    const int result = ui().runModal(dlg);
    if (result != platform::IDCANCEL) fields = dlg.fields(fields);
    return result;
}

} // namespace projects

#include "moc_EditProjectVSP.cpp"
