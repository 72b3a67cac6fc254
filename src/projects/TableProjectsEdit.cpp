// The "Edit" popup of the projects table: insert through the other-type editor, update through the editor
// of the project's kind, and delete with what hangs on the project.
#include "projects/TableProjects.h"

#include "app/DisplayRequests.h"
#include "app/Numbers.h"
#include "app/View.h"
#include "app/Windows.h"
#include "app/zelmorApp.h"
#include "controls/ChildInPlace.h"
#include "controls/ListCtrlEx.h"
#include "db/EditOutcomeText.h"
#include "db/ListedRow.h"
#include "db/ReferenceIds.h"
#include "db/SqliteDBRecordSet.h"
#include "db/Statement.h"
#include "platform/Progress.h"
#include "platform/Ui.h"
#include "projects/ProjectDelete.h"
#include "projects/ProjectEditors.h"
#include "projects/ProjectsListing.h"
#include "projects/RegionalProjectTaken.h"

#include <QAction>
#include <QItemSelectionModel>

using platform::ui;
using projects::ProjectEditors;
using projects::ProjectFields;

void CTableProjects::enableEditCommands() {
    setCommandHandler(ID_EDIT_UPDATE, [this] { OnUpdate(); });
    setCommandHandler(ID_EDIT_DELETE, [this] { OnDelete(); });
    // Insert needs the editor of new projects.
    if (ProjectEditors::forInsert()) setCommandHandler(ID_EDIT_INSERT, [this] { OnInsert(); });
    addCommand(nullptr, ID_OPEN_PROJECT, QStringLiteral("Update"));
    setCommandHandler(ID_OPEN_PROJECT, [this] { OnUpdate(); });
}

int CTableProjects::displayRowOf(const QString& rowid) const {
    for (int r = 0; r < list()->GetItemCount(); ++r)
        if (list()->GetCellText(r, projects::PC_ROWID) == rowid) return r;
    return -1;
}

namespace {

// The columns of a project row an editor hands back, with the field that holds each.
struct ProjectColumn {
    const char* column;
    QString ProjectFields::*field;
};
const ProjectColumn kProjectColumns[] = {
    {"project", &ProjectFields::project},
    {"country_id", &ProjectFields::countryId},
    {"projecttype_id", &ProjectFields::projectTypeId},
    {"client_id", &ProjectFields::clientId},
    {"projection_id", &ProjectFields::projectionId},
    {"processor_id", &ProjectFields::leaderId},
    {"startdate", &ProjectFields::startUnix},
    {"plandate", &ProjectFields::plannedUnix},
    {"enddate", &ProjectFields::finishedUnix},
    {"comment", &ProjectFields::comment},
    {"projectnumber1", &ProjectFields::typeCode},
    {"projectnumber2", &ProjectFields::runningNumber},
    {"reportnumber", &ProjectFields::reportNumber},
};

} // namespace

ProjectFields CTableProjects::LoadRowFields(int row) {
    auto cell = [this, row](int column) { return list()->GetCellText(row, column); };
    ProjectFields f;
    f.rowid = cell(projects::PC_ROWID);
    f.project = cell(projects::PC_PROJECT);
    f.countryName = cell(projects::PC_COUNTRY);
    f.runningNumber = cell(projects::PC_PRNUM);
    f.typeCode = cell(projects::PC_TYPECODE);
    f.projectTypeName = cell(projects::PC_PROJECTTYPE);
    f.clientName = cell(projects::PC_CLIENT);
    f.projectionName = cell(projects::PC_PROJECTION);
    f.leaderName = cell(projects::PC_LEADER);
    f.otherProcessors = cell(projects::PC_OTHER_PROCESSORS);
    f.startText = cell(projects::PC_START);
    f.plannedText = cell(projects::PC_PLANNED);
    f.finishedText = cell(projects::PC_FINISHED);
    f.reportNumber = cell(projects::PC_REPORTNUMBER);
    f.comment = cell(projects::PC_COMMENT);

    // The ids come from the stored row: a name may stand for several rows (two clients of one name, one
    // projection name in two countries). The row is kept: an edit writes against it.
    QStringList columns;
    for (const ProjectColumn& c : kProjectColumns)
        columns << QString::fromLatin1(c.column);
    if (m_editedRow.read(*m_app.m_mainDb, QStringLiteral("projects"), f.rowid.toLongLong(), columns) ==
        db::EditedRow::Read::Found) {
        auto stored = [this](const char* column) { return m_editedRow.text(QString::fromLatin1(column)); };
        f.countryId = stored("country_id");
        f.projectTypeId = stored("projecttype_id");
        f.clientId = stored("client_id");
        f.projectionId = stored("projection_id");
        f.leaderId = stored("processor_id");
        auto unixOf = [](const QString& text, const QString& time) {
            return text.isEmpty() || app::IntegerValue(time) == 0 ? QStringLiteral("0") : time;
        };
        f.startUnix = unixOf(f.startText, stored("startdate"));
        f.plannedUnix = unixOf(f.plannedText, stored("plandate"));
        f.finishedUnix = unixOf(f.finishedText, stored("enddate"));
    }
    f.clientCountryId = m_app.SelectValue(QStringLiteral("country_id"), QStringLiteral("clients"),
                                          QStringLiteral("rowid"), f.clientId);
    f.clientCountryName = m_app.GetCountryName(f.clientCountryId);
    return f;
}

void CTableProjects::writeEditedRow(const ProjectFields& before, const ProjectFields& after) {
    // What the editor wrote itself is part of this edit: the row is compared against it, and only what
    // the person changed besides is written now.
    for (const auto& [column, value] : after.writtenAtOnce)
        m_editedRow.wrote(column, value);
    db::EditedRow::TypedValues typed;
    for (const ProjectColumn& c : kProjectColumns)
        // A field the editor handed back as it was given is not written: another user's value stays.
        if (before.*c.field != after.*c.field)
            typed.emplace_back(QString::fromLatin1(c.column), after.*c.field);
    const QString what = QStringLiteral("Project %1").arg(before.project);
    const std::vector<db::ColumnEdit> edits = m_editedRow.edits(typed);
    // A default the editor showed is stored only where the row still holds nothing, and never by a user
    // without the edit right.
    db::EditedRow::TypedValues defaults;
    if (m_app.m_mayEdit != 0) defaults = after.defaults;
    const db::RowEditOutcome outcome = m_editedRow.write(*m_app.m_mainDb, typed, defaults);
    if (outcome.kind == db::RowEditOutcome::Kind::Deleted) {
        // Deleted meanwhile (the map's commands run while the editor gives them its place): said, naming
        // another user only where another connection wrote, and the list shows what is stored.
        SayListedRowGone(what);
        return;
    }
    const QString refused = db::EditOutcomeText(what, outcome, edits, m_editedRow.ownWrites());
    if (!refused.isEmpty()) ui().messageBox(refused);
    // The map knows its regional project by its stored name too: a rename here is still that project.
    if (app::View* view = app::Windows::view(); view && outcome.kind == db::RowEditOutcome::Kind::Written &&
                                                view->requests().m_regionalProjectId == before.rowid) {
        const platform::Result<bool> taken =
            projects::TakeRegionalProject(m_app, view->requests(), before.rowid);
        if (!taken) ui().messageBox(taken.message());
    }
    // Written or not, the row shows what the file holds.
    UpdateRows({before.rowid});
}

void CTableProjects::OnUpdate() {
    const std::vector<int> selected = list()->GetSelectedRows();
    if (selected.empty()) {
        ui().messageBox(QStringLiteral("No selected project!"));
        return;
    }
    // The editor opens on the row as stored now, not as it was when the grid was filled.
    const QString rowid = list()->GetCellText(selected.front(), projects::PC_ROWID);
    const QString name = list()->GetCellText(selected.front(), projects::PC_PROJECT);
    UpdateRows({rowid});
    const int row = displayRowOf(rowid);
    if (row < 0) return;
    const ProjectFields before = LoadRowFields(row);
    if (!m_editedRow.isRead()) {
        if (!m_editedRow.errorText().isEmpty()) {
            ui().messageBox(m_editedRow.errorText());
            return;
        }
        SayListedRowGone(QStringLiteral("Project %1").arg(name));
        return;
    }
    const ProjectEditors::Entry* editor = ProjectEditors::forTypeCode(before.typeCode);
    if (!editor) return;

    const std::int64_t pid = m_app.m_processId;
    // Rows another program's lock kept at the opening go before this edit's own row is written.
    if (ownTableUserRowsLeft()) clearOwnTableUserRows();
    if (!m_app.ExecuteMainSql(QStringLiteral("INSERT INTO table_user VALUES ( ?, 'projects', ? )"),
                              {pid, m_app.m_userName}))
        return;
    ProjectFields after = before;
    after.listedAt = listedAt();
    int result = platform::IDCANCEL;
    const auto runEditor = [&] { result = editor->run(this, m_app, after); };
    // The editors that give this window's place to the map run in its place; the others over it.
    const bool goesOn = editor->hidesWindow ? controls::RunInPlaceOf(*this, m_app.m_reshowParent, runEditor)
                                            : (runEditor(), true);
    // Its result is of no consequence: the row only says who was editing.
    ExecuteBound(*m_app.m_mainDb,
                 QStringLiteral("DELETE FROM table_user WHERE pid=? AND tabla='projects' AND user=?"),
                 {pid, m_app.m_userName});
    // The editor ended the chain of windows to show something on the map.
    if (!goesOn) controls::EndRun(*this, platform::IDOK);

    if (result == platform::IDCANCEL) {
        // Pickers may have written the row at once, an editor's refused OK leaves another program's
        // values: the row shows what is stored, and goes when the project is no longer there.
        Statement still(*m_app.m_mainDb, QStringLiteral("SELECT 1 FROM projects WHERE rowid=?"));
        if (still.ok() && still.bindAll({before.rowid}).step() == db::SQLITE_DONE)
            // The editor may have said that the list is refreshed: it lists what is stored.
            ListAgain();
        else
            UpdateRows({before.rowid});
        return;
    }
    writeEditedRow(before, after);
}

void CTableProjects::OnInsert() {
    const ProjectEditors::Entry* editor = ProjectEditors::forInsert();
    if (!editor) return;
    if (!RunQuery(QStringLiteral("SELECT max(projectnumber2) FROM projects"))) return;
    const long long next =
        (recordSet().GetRowCount() > 0 ? app::IntegerValue(recordSet().cell(0, 0)) : 0) + 1;
    CSqliteDB& db = *m_app.m_mainDb;
    // An id no stored line, link or outline of a deleted project refers to.
    const platform::Result<std::int64_t> inserted =
        db::InsertAboveReferences(db, QStringLiteral("projects"), {}, {});
    if (!inserted) {
        ui().messageBox(inserted.message());
        return;
    }
    const QString rowid = QString::number(inserted.value());

    ProjectFields fields;
    fields.listedAt = db::MarkListing(db);
    fields.rowid = rowid;
    fields.runningNumber = QString::number(next);
    fields.isNew = true;
    if (editor->run(this, m_app, fields) == platform::IDCANCEL) {
        Transaction transaction(db);
        QString failure;
        if (!transaction.ok()) {
            failure = QStringLiteral("BEGIN\n") + db.m_errorText;
        } else {
            for (const QString& sql : {QStringLiteral("DELETE FROM projects WHERE rowid=?"),
                                       QStringLiteral("DELETE FROM ppLink WHERE project_id =?")}) {
                if (ExecuteBound(db, sql, {rowid}) != 0) {
                    failure = sql + QLatin1Char('\n') + db.m_errorText;
                    break;
                }
            }
            if (failure.isEmpty() && transaction.commit() != 0)
                failure = QStringLiteral("COMMIT\n") + transaction.errorText();
        }
        if (!failure.isEmpty()) ui().messageBox(failure);
        return;
    }
    // The new row as stored, with the names behind its ids.
    AppendRow(rowid);
    CListCtrlEx& l = *list();
    l.clearSelection();
    if (l.GetItemCount() > 0) {
        l.SetItemSelected(0, true);
        l.selectionModel()->setCurrentIndex(l.model()->index(0, 0), QItemSelectionModel::NoUpdate);
        l.EnsureVisible(0);
    }
    l.setFocus();
}

void CTableProjects::OnDelete() {
    const std::vector<int> selected = list()->GetSelectedRows();
    if (selected.empty()) return;
    const int row = selected.front();
    const QString rowid = list()->GetCellText(row, projects::PC_ROWID);
    const QString name = list()->GetCellText(row, projects::PC_PROJECT);
    const QString typeCode = list()->GetCellText(row, projects::PC_TYPECODE);
    if (ui().messageBox(QStringLiteral("Really want to delete %1 '%2' project?").arg(name, rowid), QString(),
                        platform::MB_YESNO) != platform::IDYES)
        return;
    bool deleteLines = false;
    // The lines the question is about: the delete takes no other.
    std::vector<db::ListedRow> linesAsked;
    if (typeCode.contains(QLatin1Char('2'))) {
        const platform::Result<std::vector<db::ListedRow>> lines =
            projects::ProjectLinesAsked(*m_app.m_mainDb, rowid);
        if (!lines) {
            ui().messageBox(lines.message());
            return;
        }
        linesAsked = *lines;
        deleteLines =
            ui().messageBox(
                QStringLiteral("Do you want to delete processed lines belonging to project %1 '%2'?")
                    .arg(name, rowid),
                QString(), platform::MB_YESNO) == platform::IDYES;
    }

    std::unique_ptr<platform::Progress> progress = ui().createProgress(this);
    const db::ListedRow listed =
        listedRow(rowid.toLongLong(), {{QStringLiteral("project"), name}, {QStringLiteral("projectnumber1"), typeCode}},
                  QStringLiteral("Project %1 (%2)").arg(name, rowid));
    const projects::ProjectDeleteResult result =
        projects::DeleteProject(*m_app.m_mainDb, listed, typeCode, deleteLines, linesAsked, *progress);
    switch (result.outcome) {
    case projects::ProjectDeleteResult::Outcome::Failed:
        ui().messageBox(result.message);
        return;
    case projects::ProjectDeleteResult::Outcome::Cancelled:
        return;
    case projects::ProjectDeleteResult::Outcome::Left:
        ShowRowsLeft({{}, {listed.rowid}, {result.projectLeft}, {}}, QStringLiteral("Nothing is deleted:"));
        return;
    case projects::ProjectDeleteResult::Outcome::Deleted:
        break;
    }
    if (!result.left.isEmpty())
        ui().messageBox(QStringLiteral("Project %1 is deleted; %2 of its lines are not deleted with it:\n%3")
                            .arg(name)
                            .arg(result.left.size())
                            .arg(result.left.join(QLatin1Char('\n'))));
    if (app::View* view = app::Windows::view()) {
        if (!result.deletedLineIds.empty()) view->LinesDeleted(result.deletedLineIds);
        view->ProjectDeleted(rowid.toLongLong());
    }
    RemoveListedRow(displayRowOf(rowid));
    if (result.linesChanged) app::Windows::refreshIfCreated(app::GlobalTable::Lines);
}
