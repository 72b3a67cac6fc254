// The "Edit" popup of the projects table: insert through the other-type editor, update through the editor
// of the project's kind, and delete with what hangs on the project.
#include "projects/TableProjects.h"

#include "app/Numbers.h"
#include "app/Windows.h"
#include "app/zelmorApp.h"
#include "controls/ListCtrlEx.h"
#include "db/SqliteDBRecordSet.h"
#include "db/Statement.h"
#include "platform/Progress.h"
#include "platform/Ui.h"
#include "projects/ProjectDelete.h"
#include "projects/ProjectEditors.h"
#include "projects/ProjectsListing.h"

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
    // projection name in two countries).
    if (m_app.QueryMainSql(
            QStringLiteral("SELECT country_id, projecttype_id, client_id, projection_id, "
                           "processor_id, startDate, planDate, endDate FROM projects WHERE rowid=?"),
            {f.rowid}) &&
        m_app.m_querySet->GetRowCount() > 0) {
        const CSqliteDBRecordSet& set = *m_app.m_querySet;
        auto stored = [&set](int column) { return set.cell(0, column).toString(); };
        f.countryId = stored(0);
        f.projectTypeId = stored(1);
        f.clientId = stored(2);
        f.projectionId = stored(3);
        f.leaderId = stored(4);
        auto unixOf = [](const QString& text, const QString& time) {
            return text.isEmpty() || app::IntegerValue(time) == 0 ? QStringLiteral("0") : time;
        };
        f.startUnix = unixOf(f.startText, stored(5));
        f.plannedUnix = unixOf(f.plannedText, stored(6));
        f.finishedUnix = unixOf(f.finishedText, stored(7));
    }
    f.clientCountryId = m_app.SelectValue(QStringLiteral("country_id"), QStringLiteral("clients"),
                                          QStringLiteral("rowid"), f.clientId);
    f.clientCountryName = m_app.GetCountryName(f.clientCountryId);
    return f;
}

bool CTableProjects::UpdateRow(const ProjectFields& f) {
    return m_app.ExecuteMainSql(
               QStringLiteral(
                   "UPDATE projects SET\tproject\t\t\t=?,\tcountry_id\t\t=?,\tprojecttype_id\t=?,\t"
                   "client_id\t\t=?,\tprojection_id\t=?,\tprocessor_id\t=?,\tstartdate\t\t=?,\t"
                   "plandate\t\t=?,\tenddate\t\t\t=?,\tcomment\t\t\t=?,\tprojectnumber1\t=?,\t"
                   "projectnumber2\t=?,\treportnumber\t=?\tWHERE rowid\t\t=?"),
               {f.project, f.countryId, f.projectTypeId, f.clientId, f.projectionId, f.leaderId, f.startUnix,
                f.plannedUnix, f.finishedUnix, f.comment, f.typeCode, f.runningNumber, f.reportNumber,
                f.rowid}) != 0;
}

void CTableProjects::OnUpdate() {
    const std::vector<int> selected = list()->GetSelectedRows();
    if (selected.empty()) {
        ui().messageBox(QStringLiteral("No selected project!"));
        return;
    }
    const ProjectFields before = LoadRowFields(selected.front());
    const ProjectEditors::Entry* editor = ProjectEditors::forTypeCode(before.typeCode);
    if (!editor) return;

    const std::int64_t pid = m_app.m_processId;
    if (!m_app.ExecuteMainSql(QStringLiteral("INSERT INTO table_user VALUES ( ?, 'projects', ? )"),
                              {pid, m_app.m_userName}))
        return;
    ProjectFields after = before;
    if (editor->hidesWindow) {
        m_app.m_reshowParent = 1;
        hide();
    }
    const int result = editor->run(this, m_app, after);
    // Its result is of no consequence: the row only says who was editing.
    ExecuteBound(*m_app.m_mainDb,
                 QStringLiteral("DELETE FROM table_user WHERE pid=? AND tabla='projects' AND user=?"),
                 {pid, m_app.m_userName});
    if (editor->hidesWindow) {
        if (m_app.m_reshowParent == 1)
            show();
        else
            // The editor ended the chain of windows to show something on the map.
            done(platform::IDOK);
    }

    if (result == platform::IDCANCEL) {
        // Pickers may have written the row at once; the row shows what is stored.
        UpdateRows({before.rowid});
        return;
    }
    const int row = displayRowOf(before.rowid);
    if (row < 0) return;
    const struct {
        int column;
        const QString& was;
        const QString& now;
    } values[] = {
        {projects::PC_PROJECT, before.project, after.project},
        {projects::PC_COUNTRY, before.countryName, after.countryName},
        {projects::PC_TYPECODE, before.typeCode, after.typeCode},
        {projects::PC_PRNUM, before.runningNumber, after.runningNumber},
        {projects::PC_PROJECTTYPE, before.projectTypeName, after.projectTypeName},
        {projects::PC_CLIENT, before.clientName, after.clientName},
        {projects::PC_PROJECTION, before.projectionName, after.projectionName},
        {projects::PC_LEADER, before.leaderName, after.leaderName},
        {projects::PC_OTHER_PROCESSORS, before.otherProcessors, after.otherProcessors},
        {projects::PC_REPORTNUMBER, before.reportNumber, after.reportNumber},
        {projects::PC_START, before.startText, after.startText},
        {projects::PC_FINISHED, before.finishedText, after.finishedText},
        {projects::PC_PLANNED, before.plannedText, after.plannedText},
        {projects::PC_COMMENT, before.comment, after.comment},
    };
    bool changed = false;
    for (const auto& v : values) {
        if (v.was == v.now) continue;
        setListedCell(row, v.column, v.now);
        if (v.column != projects::PC_OTHER_PROCESSORS) changed = true;
    }
    // A name may stay while the row behind it changes.
    changed = changed || before.countryId != after.countryId || before.clientId != after.clientId ||
              before.projectionId != after.projectionId || before.leaderId != after.leaderId ||
              before.projectTypeId != after.projectTypeId;
    if (changed) UpdateRow(after);
}

void CTableProjects::OnInsert() {
    const ProjectEditors::Entry* editor = ProjectEditors::forInsert();
    if (!editor) return;
    if (!RunQuery(QStringLiteral("SELECT max(projectnumber2) FROM projects"))) return;
    const long long next =
        (recordSet().GetRowCount() > 0 ? app::IntegerValue(recordSet().cell(0, 0)) : 0) + 1;
    CSqliteDB& db = *m_app.m_mainDb;
    if (!m_app.ExecuteMainSql(QStringLiteral("INSERT INTO projects DEFAULT VALUES"))) return;
    // The row this connection inserted, whatever other processes or triggers inserted meanwhile.
    const QString rowid = QString::number(db.LastInsertRowid());

    ProjectFields fields;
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
    if (typeCode.contains(QLatin1Char('2')))
        deleteLines =
            ui().messageBox(
                QStringLiteral("Do you want to delete processed lines belonging to project %1 '%2'?")
                    .arg(name, rowid),
                QString(), platform::MB_YESNO) == platform::IDYES;

    std::unique_ptr<platform::Progress> progress = ui().createProgress(this);
    const projects::ProjectDeleteResult result =
        projects::DeleteProject(*m_app.m_mainDb, rowid, typeCode, deleteLines, *progress);
    switch (result.outcome) {
    case projects::ProjectDeleteResult::Outcome::Failed:
        ui().messageBox(result.message);
        return;
    case projects::ProjectDeleteResult::Outcome::Cancelled:
        return;
    case projects::ProjectDeleteResult::Outcome::Deleted:
        break;
    }
    RemoveListedRow(displayRowOf(rowid));
    if (result.linesChanged) app::Windows::refreshIfCreated(app::GlobalTable::Lines);
}
