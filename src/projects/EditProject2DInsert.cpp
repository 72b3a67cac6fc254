// The 2D project editor's commands that add lines to the project (one named line, a line-name file,
// CDP-coordinate files), link acquired namesakes to its lines and open a line's SEG-Y file.
#include "projects/EditProject2D.h"

#include "app/Windows.h"
#include "app/zelmorApp.h"
#include "controls/GetString.h"
#include "controls/ListCtrlEx.h"
#include "controls/SegyViewers.h"
#include "db/ListedRow.h"
#include "db/ReferenceIds.h"
#include "db/SqliteDBRecordSet.h"
#include "db/Statement.h"
#include "platform/Ui.h"

#include <cstdint>
#include <vector>

using platform::ui;

namespace {

// byOther: another connection wrote the file since the list was read.
QString leftText(const QStringList& left, bool byOther) {
    return (byOther ? QStringLiteral("Not linked, another program changed them since the list was read:\n")
                    : QStringLiteral("Not linked, they changed since the list was read:\n")) +
           left.join(QLatin1Char('\n'));
}

} // namespace

void CEditProject2D::enableInsertCommands() {
    setCommandHandler(ID_INSERT_NEW_LINE, [this] { OnInsertNewLine(); });
    setCommandHandler(ID_SEISEE, [this] { OnSeisee(); });
    setCommandHandler(ID_CIRCE_TO_UKOOA, [this] { OnConvertCirceToUkooa(); });
    // The imports and the acquired-line picker live above this folder: without them the commands stay
    // greyed.
    if (app::Windows::has<app::LineNameImportFields>())
        setCommandHandler(ID_INSERT_LINES_FROM_TEXTFILE, [this] { OnInsertLinesFromText(); });
    if (app::Windows::has<app::CdpImportFields>())
        setCommandHandler(ID_READ_UKOOA, [this] { OnReadUkooaFiles(); });
    if (app::Windows::has<app::MoreAlinesFields>())
        setCommandHandler(ID_LINK_SPS_TO_LINES, [this] { OnLinkSpsToLines(); });
}

void CEditProject2D::OnInsertNewLine() {
    CGetString ask(this);
    ask.m_caption = QStringLiteral("Give the name of the line to be processed!");
    if (ui().runModal(ask) != platform::IDOK) return;
    const QString name = ask.m_text;

    if (!RunQuery(QStringLiteral("SELECT line, project_id FROM lines WHERE line = ?"), {name})) return;
    const int count = m_set->GetRowCount();
    if (count > 0) {
        const QString projectId = m_set->cell(0, 1).toString();
        QString question;
        if (!projectId.isEmpty()) {
            if (!RunQuery(QStringLiteral("SELECT project FROM projects WHERE rowid=?"), {projectId})) return;
            const QString project = m_set->GetRowCount() > 0 ? m_set->cell(0, 0).toString() : QString();
            question =
                QStringLiteral("'%1' line name already exists in database %2 times!\nThe existing line "
                               "belongs to project %3\nDo you want to create another line with the "
                               "same name?")
                    .arg(name)
                    .arg(count)
                    .arg(project);
        } else {
            question =
                QStringLiteral("'%1' line name already exists in database %2 times!\nThe existing line "
                               "does not belong to project.\nDo you want to create another line with "
                               "the same name?")
                    .arg(name)
                    .arg(count);
        }
        if (ui().messageBox(question, QString(), platform::MB_YESNO) != platform::IDYES) return;
    }

    // The year of a project number that begins with one.
    // The new line takes an id no stored CDP coordinates or regional-line links still refer to.
    const platform::Result<std::int64_t> inserted = db::InsertAboveReferences(
        *m_app.m_mainDb, QStringLiteral("lines"),
        {QStringLiteral("line"), QStringLiteral("project_id"), QStringLiteral("country_id"),
         QStringLiteral("projection_id"), QStringLiteral("client_id"), QStringLiteral("processor_id"),
         QStringLiteral("year")},
        {name, m_projectId, m_countryId, m_projectionId, m_clientId, m_leaderId, m_projectNumber.left(4)});
    if (!inserted) {
        ui().messageBox(inserted.message());
        return;
    }
    LoadLines();
}

void CEditProject2D::OnInsertLinesFromText() {
    app::LineNameImportFields fields;
    fields.projectRowid = m_projectId;
    app::Windows::run<app::LineNameImportFields>(this, fields);
    // Whatever the import wrote before it ended shows in the list.
    LoadLines();
}

void CEditProject2D::OnReadUkooaFiles() {
    app::CdpImportFields fields;
    fields.title =
        QStringLiteral("Insert\\update lines and cdp coordinates from UKOOA file in project %1 (%2)")
            .arg(m_projectName, m_projectNumber);
    fields.projectRowid = m_projectId;
    app::Windows::run<app::CdpImportFields>(this, fields);
    LoadLines();
}

void CEditProject2D::OnSeisee() {
    const std::vector<int> selected = m_list->GetSelectedRows();
    if (selected.empty()) return;
    // The viewer runs on its own: this editor stays open (hiding a modal dialog would end it).
    controls::OpenSegyInSeiSee(m_app, m_list->GetCellText(selected.front(), LC_LINE));
}

void CEditProject2D::OnLinkSpsToLines() {
    CSqliteDB& db = *m_app.m_mainDb;
    const QString storedSql = QStringLiteral(
        "SELECT line, aline_id, (SELECT a.line FROM alines a WHERE a.rowid = lines.aline_id) FROM lines "
        "WHERE rowid=?");
    // The listed line, still named as listed and still holding the link the person was asked about; the
    // acquired line still there.
    const QString updateSql = QStringLiteral("UPDATE lines SET aline_id=?1 WHERE rowid=?2 AND line=?3 AND "
                                             "aline_id IS ?4 AND EXISTS (SELECT 1 FROM "
                                             "alines WHERE rowid=?1)");
    int linked = 0;
    QStringList left;
    // A line found deleted or renamed is another program's doing only where another connection wrote the
    // file since the lines were listed.
    const auto byOther = [&db, this] {
        return db::WrittenSince(db, m_linesListedAt) == db::WritesSince::Other;
    };
    const auto by = [&byOther] { return byOther() ? QStringLiteral(" by another program") : QString(); };
    for (const int row : m_list->GetSelectedRows()) {
        const QString lineId = m_list->GetCellText(row, LC_ROWID);
        const QString line = m_list->GetCellText(row, LC_LINE);
        const std::int64_t lineRowid = lineId.toLongLong();
        // Looked at as stored before each question and each write: another program's link is asked about as
        // it is now, and a write that finds the line changed since asks again.
        constexpr int kAttempts = 5;
        const db::ListingMark firstReadAt = db::MarkListing(db);
        for (int attempt = 0;; ++attempt) {
            Statement stored(db, storedSql);
            const int rc = stored.ok() ? stored.bindAll({lineRowid}).step() : db::SQLITE_ERROR;
            if (rc == db::SQLITE_DONE) {
                left.append(QStringLiteral("%1: deleted%2").arg(line, by()));
                break;
            }
            if (rc != db::SQLITE_ROW) {
                showError(storedSql, stored.errorText());
                return;
            }
            if (stored.columnText(0) != line) {
                left.append(QStringLiteral("%1: renamed to %2%3").arg(line, stored.columnText(0), by()));
                break;
            }
            const db::SqlValue currentValue = stored.columnValue(1);
            const QString current = stored.columnText(1);
            const QString currentName = stored.columnText(2);
            // The list shows the link as stored whatever the person answers.
            m_list->SetItemText(row, LC_ALINE_ID, current);
            m_list->SetItemText(row, LC_ALINE, currentName);
            if (attempt == kAttempts) {
                left.append(db::SaidSince(db, firstReadAt,
                                          QStringLiteral("%1: changed by another program while being linked"),
                                          QStringLiteral("%1: changed while being linked"))
                                .arg(line));
                break;
            }
            if (!current.isEmpty()) {
                const QString question = QStringLiteral("%1(%2) acquired line already linked to %3 processed "
                                                        "line,\nDo you want  to replace it?")
                                             .arg(currentName, current, line);
                if (ui().messageBox(question, QString(), platform::MB_YESNO) != platform::IDYES) break;
                // The old link stays until the new one replaces it: a line without a namesake keeps it.
            }
            if (!RunQuery(QStringLiteral("SELECT rowid,* FROM alines WHERE line=?"), {line})) return;
            const int namesakes = m_set->GetRowCount();
            if (namesakes == 0) break;
            QString alineId;
            if (namesakes == 1) {
                alineId = m_set->cell(0, 0).toString();
            } else {
                app::MoreAlinesFields pick;
                pick.lineName = line;
                if (app::Windows::run<app::MoreAlinesFields>(this, pick) != platform::IDOK) {
                    // A Cancel ends the command without the count; what was left as stored is still said.
                    if (!left.isEmpty()) ui().messageBox(leftText(left, byOther()));
                    return;
                }
                alineId = pick.alineRowid;
            }
            bool isRowid = false;
            const std::int64_t alineRowid = alineId.toLongLong(&isRowid);
            if (!isRowid) break;
            Statement update(db, updateSql);
            if (!update.ok() || update.bindAll({alineRowid, lineRowid, line, currentValue}).exec() != 0) {
                showError(update.renderedSql(), update.errorText());
                return;
            }
            if (db.Changes() == 0) continue;
            ++linked;
            m_list->SetItemText(row, LC_ALINE_ID, QString::number(alineRowid));
            m_list->SetItemText(row, LC_ALINE, line);
            break;
        }
    }
    QString text = QStringLiteral("%1 acquired lines are linked to processed lines").arg(linked);
    if (!left.isEmpty()) text += QStringLiteral("\n\n") + leftText(left, byOther());
    ui().messageBox(text);
}
