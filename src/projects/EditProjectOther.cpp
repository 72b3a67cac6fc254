/*
 * Edits the general fields of one project and hands them back to the caller. RunEditProjectOther
 * sets the row id and the new-project flag, calls OnInitDialog to read the row and fill the
 * controls, runs the dialog and copies the result out unless it was cancelled. OnInitDialog also
 * keeps two snapshots: m_stored decides whether anything changed, m_openedRow decides which
 * columns did. OnClickedOk writes all columns of a new project but only the differing ones of an
 * existing one, and fields() reports what was written.
 */
#include "projects/EditProjectOther.h"

#include "app/Numbers.h"
#include "app/zelmorApp.h"
#include "controls/ChildControl.h"
#include "controls/ColorStatic.h"
#include "controls/Listing.h"
#include "db/EditOutcomeText.h"
#include "db/Statement.h"
#include "platform/Ui.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>

using controls::child;
using platform::ui;

CEditProjectOther::CEditProjectOther(CzelmorApp& app, QWidget* parent)
    : CProjectFieldsDialog(app, Variant::Label,
                           {IDC_LABEL_MOREPROCESSORS, IDC_LABEL_STARTDATE, IDC_LABEL_PLANDATE,
                            IDC_LABEL_ENDDATE, IDC_LABEL_PROJECTNUMBER, IDC_LABEL_REPORTNUMBER},
                           parent) {
    setObjectName(QString::number(IDD));
    resize(860, 420);
    m_menuBar = child(this, IDR_MENU, new QMenuBar);
    m_menuBar->setGeometry(0, 0, 860, 24);
    QMenu* listings = m_menuBar->addMenu(QStringLiteral("Listings"));
    QAction* list = listings->addAction(QStringLiteral("List of project"));
    list->setObjectName(QString::number(ID_LIST_PROJECT));
    connect(list, &QAction::triggered, this, &CEditProjectOther::OnListProject);

    // The field block returns its lower edge, from which the buttons and the final height are
    // placed; the height given at the start is provisional.
    const int bottom = buildProjectFields(16, 56, true, false);
    m_ok = addControl(IDC_OK, new QPushButton(QStringLiteral("OK")));
    m_ok->setDefault(true);
    m_ok->setGeometry(16, bottom + 8, 90, 28);
    auto* cancel = addControl(IDC_CANCEL, new QPushButton(QStringLiteral("Cancel")));
    cancel->setGeometry(116, bottom + 8, 90, 28);
    resize(860, bottom + 48);
    connect(m_ok, &QPushButton::clicked, this, &CEditProjectOther::OnClickedOk);
    connect(cancel, &QPushButton::clicked, this, &CEditProjectOther::reject);
    // The filter lets eventFilter see the focus leave the number field, which is when OK is
    // enabled or disabled.
    m_numberEdit->installEventFilter(this);
}

CEditProjectOther::~CEditProjectOther() = default;

QString CEditProjectOther::commentCaption() const {
    return QStringLiteral("Comment on %1 project").arg(m_project);
}

QString CEditProjectOther::firstProjectionOf(const QString& countryId) {
    // The first projection of the country as the database returns them; empty without one.
    return m_app.SelectValue(QStringLiteral("rowid"), QStringLiteral("projections"),
                             QStringLiteral("country_id"), countryId);
}

void CEditProjectOther::countryPicked() {
    // The person's pick brings its country's projection: an edit, no longer a default.
    m_projectionId = firstProjectionOf(m_countryId);
    m_projectionDefault.clear();
}

// Covers a dialog shown without a prior OnInitDialog. RunEditProjectOther calls it before the
// dialog runs, and then this does nothing.
void CEditProjectOther::showEvent(QShowEvent* event) {
    if (!m_initialised) OnInitDialog();
    QDialog::showEvent(event);
}

void CEditProjectOther::OnInitDialog() {
    if (m_initialised) return;
    // Set before the row is read, so a failed read is not repeated when the dialog is shown. The
    // guard also keeps a second call from overwriting what the person has typed.
    m_initialised = true;
    const QStringList columns = {
        QStringLiteral("project"),        QStringLiteral("projectnumber1"), QStringLiteral("projectnumber2"),
        QStringLiteral("projecttype_id"), QStringLiteral("reportnumber"),   QStringLiteral("country_id"),
        QStringLiteral("client_id"),      QStringLiteral("processor_id"),   QStringLiteral("projection_id"),
        QStringLiteral("startdate"),      QStringLiteral("plandate"),       QStringLiteral("enddate"),
        QStringLiteral("comment")};
    const db::EditedRow::Read read =
        m_storedRow.read(*m_app.m_mainDb, QStringLiteral("projects"), m_rowid.toLongLong(), columns);
    if (read != db::EditedRow::Read::Found) {
        ui().messageBox(read == db::EditedRow::Read::Gone
                            ? db::DeletedSinceListingMessage(*m_app.m_mainDb, m_listedAt,
                                                             QStringLiteral("Project %1").arg(m_rowid))
                            : m_storedRow.errorText());
        // Nothing was read, so there is nothing OK could write back.
        m_ok->setEnabled(false);
        return;
    }
    auto cell = [this](const char* column) { return m_storedRow.text(QString::fromLatin1(column)); };
    m_project = cell("project");
    m_countryId = cell("country_id");
    m_clientId = cell("client_id");
    m_processorId = cell("processor_id");
    m_projectTypeId = cell("projecttype_id");
    m_projectNumber1 = cell("projectnumber1");
    m_startDate = cell("startdate");
    m_planDate = cell("plandate");
    m_endDate = cell("enddate");
    m_reportNumber = cell("reportnumber");
    m_comment = cell("comment");
    const QString storedNumber = cell("projectnumber2");
    // A number preset by RunEditProjectOther for a new project wins over the stored one; without a
    // preset the stored number is shown.
    if (m_projectNumber2.isEmpty()) m_projectNumber2 = storedNumber;

    loadDescription();
    m_otherProcessors = m_app.GetOtherProcessorNames(m_rowid, m_processorId);
    m_country = m_app.GetCountryName(m_countryId);
    m_client = m_app.GetClientName(m_clientId);
    m_processor = m_app.GetProcessorName(m_processorId);
    m_projectType = m_app.SelectValue(QStringLiteral("projecttype"), QStringLiteral("projecttypes"),
                                      QStringLiteral("rowid"), m_projectTypeId);
    m_startDateText = m_app.UnixToDate(m_startDate);
    m_planDateText = m_app.UnixToDate(m_planDate);
    m_endDateText = m_app.UnixToDate(m_endDate);
    // The stored projection stays the project's own; only a row without one takes its country's first,
    // and a new country brings its first (countryPicked).
    m_projectionId = cell("projection_id");
    if (m_projectionId.isEmpty()) {
        m_projectionId = firstProjectionOf(m_countryId);
        // Registers the projection as a default rather than an edit, which OnClickedOk later asks
        // for through fills().
        m_projectionDefault.show(m_projectionId);
    }

    setWindowTitle(m_project);
    UpdateData(false);
    // OK compares with the row as stored, not with a preset number.
    m_stored.texts = controlTexts();
    // Index 6 is the project number in controlTexts(). With a preset "57" and an empty stored
    // number, the control says "57" and the snapshot is empty, so OK finds a change and writes
    // even if nothing was typed.
    m_stored.texts[6] = storedNumber;
    m_stored.ids = idsNow();
    // Taken after the default projection was put into m_projectionId, so that default equals its
    // opened value and is not picked up as a typed edit.
    m_openedRow = rowValues(m_stored.texts);
    fillProcessorsCombo();
    disableWithoutEditRight({IDC_PROJECT, IDC_PROJECTNUMBER, IDC_REPORTNUMBER, IDC_COMMENT,
                             IDC_LABEL_PROJECTTYPE, IDC_LABEL_TYPECODE, IDC_LABEL_PROJECTNUMBER,
                             IDC_LABEL_COUNTRY, IDC_LABEL_CLIENT, IDC_LABEL_LEADER, IDC_LABEL_MOREPROCESSORS,
                             IDC_LABEL_COMMENT, IDC_LABEL_STARTDATE, IDC_LABEL_PLANDATE, IDC_LABEL_ENDDATE});
    // A project without a number cannot be confirmed; OnKillFocusProjectNumber lifts this once the
    // field has text.
    if (m_projectNumber2.isEmpty()) m_ok->setEnabled(false);
    colourClickableLabels();
}

// The order is a contract: rowValues, OnListProject and the snapshot in OnInitDialog pick texts by
// position, such as 0 for the project, 6 for its number and 11 for the comment. A control added in
// the middle shifts them all.
QStringList CEditProjectOther::controlTexts() const {
    QStringList texts;
    for (const int id :
         {IDC_PROJECT, IDC_COUNTRY, IDC_CLIENT, IDC_LEADER, IDC_PROJECTTYPE, IDC_TYPECODE, IDC_PROJECTNUMBER,
          IDC_STARTDATE, IDC_PLANDATE, IDC_ENDDATE, IDC_REPORTNUMBER, IDC_COMMENT})
        texts.append(controlText(id));
    return texts;
}

QStringList CEditProjectOther::idsNow() const {
    // One name may stand for several rows, and a date may move within its day.
    return {m_countryId, m_clientId, m_processorId, m_projectTypeId, m_startDate, m_planDate, m_endDate};
}

// Runs when the focus leaves the field, not at each keystroke, so OK keeps its earlier state while
// the person is still typing.
void CEditProjectOther::OnKillFocusProjectNumber() {
    m_ok->setEnabled(!m_numberEdit->text().isEmpty());
}

bool CEditProjectOther::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_numberEdit && event->type() == QEvent::FocusOut) OnKillFocusProjectNumber();
    // The event is passed on after it was looked at; returning true here would keep it from the
    // edit itself.
    return QDialog::eventFilter(watched, event);
}

// Ends in one of four ways: nothing to write, a new row filled, changed columns written, or the
// dialog left open after a refusal. The snapshots from OnInitDialog are the base for all
// comparisons.
void CEditProjectOther::OnClickedOk() {
    if (!m_ok->isEnabled()) return;
    const QStringList texts = controlTexts();
    // The default projection, while it is still the one put in, goes only where the row holds none.
    const db::EditedRow::TypedValues defaults =
        m_projectionDefault.fills(m_projectionId, m_app.m_mayEdit != 0);
    // The texts show what was typed, the ids show a pick whose name reads the same as before.
    // Either one is enough.
    const bool changed = texts != m_stored.texts || idsNow() != m_stored.ids;
    if (!UpdateData(true)) return;
    // An unchanged existing project still goes on if a default projection waits to be filled in.
    // An unchanged new project closes without a write, and m_written stays false, so fields()
    // keeps the projection handed in.
    if (!changed && (defaults.empty() || m_isNew)) {
        done(platform::IDOK);
        return;
    }
    const db::EditedRow::TypedValues now = rowValues(texts);
    if (m_isNew) {
        // The row the projects window has just inserted for the new project takes every field.
        QStringList sets;
        std::vector<db::SqlValue> values;
        for (const auto& [column, value] : now) {
            sets << column + QStringLiteral("=?");
            values.emplace_back(value);
        }
        // The row id is bound last because its placeholder stands in the WHERE clause, behind
        // those of the columns.
        values.emplace_back(m_rowid);
        // On failure the dialog stays open with the person's entries, and m_written stays false.
        if (!m_app.ExecuteMainSql(
                QStringLiteral("UPDATE projects SET %1 WHERE rowid=?").arg(sets.join(QStringLiteral(", "))),
                values))
            return;
        m_written = true;
        m_writtenRow = now;
        done(platform::IDOK);
        return;
    }
    // Only the fields that differ from what the editor showed are written: another program's value in
    // the others stays, one in a field the person changed too is named and nothing is written.
    db::EditedRow::TypedValues typed;
    // Both lists come from rowValues, so position i names the same column in each. Picking another
    // country usually makes two entries, country_id and the projection_id that countryPicked
    // brought along.
    for (std::size_t i = 0; i < now.size(); ++i)
        if (now[i].second != m_openedRow[i].second) typed.push_back(now[i]);
    // The edits are taken before the write and serve afterwards to word the refusal.
    const std::vector<db::ColumnEdit> edits = m_storedRow.edits(typed);
    const db::RowEditOutcome outcome = m_storedRow.write(*m_app.m_mainDb, typed, defaults);
    const QString refused = db::EditOutcomeText(
        QStringLiteral("Project %1").arg(m_storedRow.text(QStringLiteral("project"))), outcome, edits);
    if (!refused.isEmpty()) ui().messageBox(refused);
    // The project no longer exists, so the dialog ends as cancelled and RunEditProjectOther leaves
    // the caller's fields alone. Other refusals keep it open.
    if (outcome.kind == db::RowEditOutcome::Kind::Deleted) {
        done(platform::IDCANCEL);
        return;
    }
    if (!outcome.ok()) return;
    m_written = true;
    m_writtenRow.clear();
    // The values are taken from the outcome, not from the controls, so the caller learns what the
    // row holds after the write.
    for (const db::ColumnEdit& e : outcome.changed)
        m_writtenRow.emplace_back(e.column, db::StoredText(e.after));
    // A default left out for another program's projection: the row holds that one, which the projects
    // window takes as known, not as an edit to write.
    for (int k = 0; k < outcome.keptColumns.size(); ++k) {
        const QString value = db::StoredText(outcome.keptValues[std::size_t(k)]);
        // The member follows the row, so that fields() returns the projection that was kept and
        // its name instead of the default that gave way.
        if (outcome.keptColumns[k] == QLatin1String("projection_id")) m_projectionId = value;
        m_writtenRow.emplace_back(outcome.keptColumns[k], value);
    }
    done(platform::IDOK);
}

// Pairs each column with its present value: free texts come from the argument, ids and dates from
// the members. OnInitDialog and OnClickedOk both build their lists here, and the comparison by
// position relies on the fixed order.
db::EditedRow::TypedValues CEditProjectOther::rowValues(const QStringList& texts) const {
    return {{QStringLiteral("project"), texts[0]},
            {QStringLiteral("country_id"), m_countryId},
            {QStringLiteral("projection_id"), m_projectionId},
            {QStringLiteral("projecttype_id"), m_projectTypeId},
            {QStringLiteral("client_id"), m_clientId},
            {QStringLiteral("processor_id"), m_processorId},
            {QStringLiteral("startdate"), m_startDate},
            {QStringLiteral("plandate"), m_planDate},
            {QStringLiteral("enddate"), m_endDate},
            {QStringLiteral("comment"), texts[11]},
            {QStringLiteral("projectnumber1"), texts[5]},
            {QStringLiteral("projectnumber2"), texts[6]},
            {QStringLiteral("reportnumber"), texts[10]}};
}

// Lists what the controls show at this moment, typed but unsaved text included. Neither the row
// nor the members for those texts are read.
void CEditProjectOther::OnListProject() {
    const QStringList t = controlTexts();
    // The report number is printed as the number read from the text, narrowed to 32 bits, and not
    // as typed.
    const long long report = std::int32_t(app::IntegerValue(t[10]));
    const QString fileName = listingFileName();
    std::unique_ptr<controls::ReportFile> listing = controls::OpenListing(m_app, fileName, m_project);
    if (!listing) return;
    QString text;
    text += listingLine(QStringLiteral("project:"), t[0]);
    text += listingLine(QStringLiteral("country:"), t[1]);
    text += listingLine(QStringLiteral("task:"), t[4]);
    // The running number comes before the type code, without a separator: "57" and "AB" give
    // "57AB".
    text += listingLine(QStringLiteral("Zedovudado project number:"), t[6] + t[5]);
    text += listingLine(QStringLiteral("client:"), t[2]);
    text += listingLine(QStringLiteral("project leader:"), t[3]);
    text += listingProcessors(m_otherProcessors);
    text += QStringLiteral("\n");
    text += listingLine(QStringLiteral("start of project:"), t[7]);
    text += listingLine(QStringLiteral("planned deadline:"), t[8]);
    text += listingLine(QStringLiteral("finished:"), t[9], QStringLiteral("\n\n"));
    text += listingLine(QStringLiteral("report number:"), QString::number(report), QStringLiteral("\n\n"));
    text += listingLine(QStringLiteral("comment:"), t[11], QStringLiteral("\n\n\n"));
    listing->write(text);
    controls::CloseAndShowListing(m_app, *listing, fileName);
}

projects::ProjectFields CEditProjectOther::fields(const projects::ProjectFields& handedIn) const {
    // Starting from the caller's values keeps everything this dialog does not edit, such as the
    // row id, and also the projection when nothing was written.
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
    // The dialog keeps no country for the client, so it is looked up from the client as now
    // chosen, and the name below follows from that id.
    f.clientCountryId = m_app.SelectValue(QStringLiteral("country_id"), QStringLiteral("clients"),
                                          QStringLiteral("rowid"), m_clientId);
    f.clientCountryName = m_app.GetCountryName(f.clientCountryId);
    f.leaderName = m_processor;
    f.leaderId = m_processorId;
    f.otherProcessors = m_otherProcessors;
    f.reportNumber = m_reportNumber;
    f.startText = m_startDateText;
    f.plannedText = m_planDateText;
    f.finishedText = m_endDateText;
    // As written: a date never set stays empty.
    f.startUnix = m_startDate;
    f.plannedUnix = m_planDate;
    f.finishedUnix = m_endDate;
    f.comment = m_comment;
    // The projection the row holds after OK: the stored one, or a new country's first once written (a
    // default where the row held none, or another program's projection that the default gave way to).
    if (m_written) {
        // The row holds this edit already: the projects window writes nothing more of it.
        f.writtenAtOnce = m_writtenRow;
        f.projectionId = m_projectionId;
        f.projectionName = m_app.GetProjectionName(m_projectionId);
    }
    return f;
}

namespace projects {

// Sets the members before OnInitDialog, which needs the row id to read the project and the listing
// time for its message about a deleted one. Returns the dialog's result.
int RunEditProjectOther(QWidget* parent, CzelmorApp& app, ProjectFields& fields) {
    CEditProjectOther dlg(app, parent);
    dlg.m_rowid = fields.rowid;
    dlg.m_isNew = fields.isNew;
    dlg.m_listedAt = fields.listedAt;
    // Only a new project brings its number along. For an existing one the member stays empty and
    // OnInitDialog takes the number from the row.
    if (fields.isNew) dlg.m_projectNumber2 = fields.runningNumber;
    dlg.OnInitDialog();
    const int result = ui().runModal(dlg);
    // After a cancel, or when the project turned out to be deleted, the caller's fields stay as
    // they were. An OK without changes still copies the values read from the row, which may be
    // newer than the caller's.
    if (result != platform::IDCANCEL) fields = dlg.fields(fields);
    return result;
}

} // namespace projects

#include "moc_EditProjectOther.cpp"
