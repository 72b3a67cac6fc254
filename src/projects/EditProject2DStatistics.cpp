// The 2D project editor's line statistics and the values it sets on many selected lines at once.
#include "projects/EditProject2D.h"

#include "app/Numbers.h"
#include "app/zelmorApp.h"
#include "controls/Comment.h"
#include "controls/GetString.h"
#include "controls/ListCtrlEx.h"
#include "controls/SelectOne.h"
#include "db/ListedRow.h"
#include "db/SqliteApi.h"
#include "db/SqliteDB.h"
#include "db/SqliteDBRecordSet.h"
#include "db/Statement.h"
#include "platform/Progress.h"
#include "platform/Strings.h"
#include "platform/Ui.h"
#include "projects/LineFigures.h"
#include "projects/ProjectValues.h"

#include <cmath>
#include <functional>
#include <memory>
#include <optional>

using platform::ui;

// Unlike the SPS commands, these open no window that may be unregistered, so they are wired
// without a condition.
void CEditProject2D::enableStatisticsCommands() {
    setCommandHandler(ID_SET_GFP_DATA, [this] { OnSetGfpData(); });
    setCommandHandler(ID_SET_CDP_DATA, [this] { OnSetCdpData(); });
    setCommandHandler(ID_SET_PROCESSORS, [this] { OnSetProcessors(); });
    setCommandHandler(ID_SET_PROCESSING_TYPE, [this] { OnSetProcessingType(); });
    setCommandHandler(ID_SET_GFP_GAP, [this] { OnSetGfpGap(); });
    setCommandHandler(ID_SET_CDP_GAP, [this] { OnSetCdpGap(); });
    setCommandHandler(ID_ADD_COMMENT, [this] { OnAddComment(); });
    setCommandHandler(ID_CLEAR_COMMENTS, [this] { OnClearComments(); });
}

// Recomputing ------------------------------------------------------------------------------------

CEditProject2D::ListedLinesRun CEditProject2D::onListedLines(const QString& title,
                                                             const std::function<bool(int row)>& work,
                                                             QStringList& left) {
    // Calls work for the listed rows one after another and counts its successes in run.done. A
    // line that no longer matches the list goes to left and is not counted, while Cancel, a failed
    // look or a false from work ends the loop.
    CSqliteDB& db = *m_app.m_mainDb;
    const int rows = m_list->GetItemCount();
    std::unique_ptr<platform::Progress> progress = ui().createProgress(this);
    progress->start(title, 0, rows);
    ListedLinesRun run;
    std::optional<QString> commitError;
    {
        // One transaction for speed only: the lines done before a Cancel or a failure stay stored.
        // Immediate: no other program's commit falls between the look at a line and its write.
        Transaction transaction(db, Transaction::Begin::Immediate);
        // The progress window is closed before the message on this way out too, so the error does
        // not appear behind a bar that has stopped.
        if (!transaction.ok()) {
            progress->finish();
            showError(QStringLiteral("BEGIN"), db.m_errorText);
            run.failed = true;
            return run;
        }
        // Only a line still this project's line chosen is worked on; another program's is left.
        db::ListedRowCheck check(db, QStringLiteral("lines"), listedLineColumns());
        for (int r = 0; r < rows; ++r) {
            // A false from step() is the user's Cancel. It is asked before the row is touched, so
            // no line is half done when the loop ends.
            if (!progress->step()) {
                run.cancelled = true;
                break;
            }
            const platform::Result<db::ListedRowState> state = check.look(listedLine(r));
            if (!state) {
                showError(state.message());
                run.failed = true;
                break;
            }
            if (!state->stillChosen()) {
                left.append(state->text);
                continue;
            }
            // Nothing is shown here for a false, so work has to report its own error before it
            // returns.
            if (!work(r)) {
                run.failed = true;
                break;
            }
            ++run.done;
        }
        // Reached after a break as well, which is how the lines done so far get stored. The error
        // text is only kept here: the message and LoadLines wait until the block has ended the
        // transaction and the progress window is closed.
        if (transaction.commit() != 0) commitError = transaction.errorText();
    }
    progress->finish();
    if (commitError) {
        // The transaction is rolled back: nothing was stored, and the list shows the lines as stored.
        showError(QStringLiteral("COMMIT"), *commitError);
        // The count returns to 0 since the rollback took the lines back: ten lines worked on and a
        // failed COMMIT report none done. The cancel flag is kept as it was.
        run = ListedLinesRun{0, run.cancelled, true};
        LoadLines();
    }
    return run;
}

// A line with a link takes its figures from the acquired line through RecomputeLineGfp. A line
// without one has its figures emptied in the list and in the table, so old values do not outlive
// the link.
void CEditProject2D::OnSetGfpData() {
    CSqliteDB& db = *m_app.m_mainDb;
    // Each line decides from its link as stored now.
    Statement link(db, QStringLiteral("SELECT aline_id FROM lines WHERE rowid=?"));
    QStringList left;
    onListedLines(
        QStringLiteral("Calculating min-max for receivers..."),
        [&](int r) {
            const QString lineId = m_list->GetCellText(r, LC_ROWID);
            // One prepared statement serves all rows. It has to be reset after each read, on the
            // error path too, because SQLite refuses new bindings on a statement that has been
            // stepped and not reset.
            if (!link.ok() || link.bindAll({lineId.toLongLong()}).step() != db::SQLITE_ROW) {
                showError(link.renderedSql(), link.errorText());
                link.reset();
                return false;
            }
            const QString alineId = link.columnText(0);
            // The link is copied out first: a column's value is gone once the statement is reset.
            link.reset();
            // The stored link is read as a text by its leading number: an empty text or "0" means
            // no link, "57" means row 57 of alines.
            if (std::trunc(app::LeadingNumber(alineId)) != 0) {
                RecomputeLineGfp(lineId, r);
                return true;
            }
            for (int c = LC_RECORDS; c <= LC_GFPLENGTH; ++c)
                m_list->SetItemText(r, c, QString());
            return m_app.ExecuteMainSql(
                       QStringLiteral(
                           "UPDATE lines SET\t\t\tnumberofrecords = '',\t\t\tgfpgap\t='',\t\t\tmingfp\t='',"
                           "\t\t\tmaxgfp\t=''\t\t\tWHERE rowid=?"),
                       {lineId}) != 0;
        },
        left);
    sayLinesLeft(QStringLiteral("These lines are left as stored:"), left);
}

// Reads the link into m_set, then the acquired line's figures into m_set2, and lets GfpFigures
// turn them into cells and stored values. A failed or empty read returns before anything is
// changed, in the list as in the table.
void CEditProject2D::RecomputeLineGfp(const QString& lineId, int row) {
    if (!RunQuery(QStringLiteral("SELECT aline_id FROM lines WHERE rowid=?"), {lineId})) return;
    if (m_set->GetRowCount() == 0) return;
    const QString alineId = m_set->cell(0, 0).toString();
    if (!RunQuery2(QStringLiteral("SELECT numberofrecords, gfpgap, mingfp, maxgfp FROM alines WHERE rowid=?"),
                   {alineId}))
        return;
    // A link to an acquired line that is gone changes nothing.
    if (m_set2->GetRowCount() == 0) return;
    projects::GfpFigures figures;
    const CSqliteDBRecordSet& set = *m_set2;
    auto number = [&set](int column) { return app::LeadingNumber(set.cell(0, column).toString()); };
    // Counts and point numbers are cut to whole numbers while the gap keeps its fraction: stored
    // texts "120.7" and "25.5" enter as 120 records and a gap of 25.5.
    figures.add(std::int64_t(std::trunc(number(0))), number(1), std::int32_t(std::trunc(number(2))),
                std::int32_t(std::trunc(number(3))));
    const std::vector<QString> cells = figures.cells();
    // The cells are laid over the list from LC_RECORDS onwards, so their order must be that of the
    // list's columns.
    for (int c = 0; c < int(cells.size()); ++c)
        m_list->SetItemText(row, LC_RECORDS + c, cells[std::size_t(c)]);
    // The table receives the rounded gap, not the one that was read.
    m_app.ExecuteMainSql(
        QStringLiteral("UPDATE lines SET\tnumberofrecords = ?,\tgfpgap =?,\tmingfp =?,\tmaxgfp "
                       "=?\tWHERE rowid=?"),
        {figures.records, std::int64_t(figures.roundedGap), std::int64_t(figures.minGfp),
         std::int64_t(figures.maxGfp), lineId});
}

void CEditProject2D::OnSetCdpData() {
    float total = 0.0f;
    QStringList left;
    // Only a line still this project's line chosen is recomputed and counted.
    const ListedLinesRun run = onListedLines(
        QStringLiteral("Calculating min-max for cdps..."),
        [&](int r) {
            if (!RecomputeLineCdp(m_list->GetCellText(r, LC_ROWID), r)) return false;
            // RecomputeLineCdp has just filled this cell, so the sum is made of the lengths as
            // shown. The total loses its fraction only at the end: 12.5 and 7.25 add up to 19.75
            // and are shown as 19.
            total += float(app::LeadingNumber(m_list->GetCellText(r, LC_CDPLENGTH)));
            return true;
        },
        left);
    m_cdpLengthText = FormatThousands(std::int64_t(total));
    setLengthStatic(IDC_CDPLENGTH, m_cdpLengthText);
    // A commit that failed was said and stored nothing: no count is given for it.
    if (!run.failed || run.done > 0) {
        // A run that stopped with an error on its fourth line still reports the three before it,
        // since those were committed.
        QString text = QStringLiteral("CDP min-max-gap-length values of %1 line are recalculated.").arg(run.done);
        if (run.cancelled) text += QStringLiteral("\nCancelled: the lines after these are left as stored.");
        ui().messageBox(text);
    }
    sayLinesLeft(QStringLiteral("These lines are left as stored:"), left);
}

// Fills the row's cells and then stores the figures. The length is shown but has no column in the
// UPDATE, while the number of coordinates is stored and not shown. Success means that
// ExecuteMainSql returned 1.
bool CEditProject2D::RecomputeLineCdp(const QString& lineId, int row) {
    projects::CdpFiguresReader reader(*m_app.m_mainDb, m_app.m_coordinateFactor);
    projects::CdpFigures figures;
    if (!reader.read(lineId.toLongLong(), figures))
        return showError(projects::CdpFiguresReader::sql(), reader.errorText());
    m_list->SetItemText(row, LC_MINCDP, figures.first);
    m_list->SetItemText(row, LC_MAXCDP, figures.last);
    m_list->SetItemText(row, LC_CDPGAP, figures.gap);
    m_list->SetItemText(row, LC_CDPLENGTH, figures.length);
    return m_app.ExecuteMainSql(
               QStringLiteral("UPDATE lines SET\t\t\tcdpcoords\t\t\t=?,\t\t\tcdpgap\t\t\t\t=?,\t\t\t"
                              "firstcdp\t\t\t=?,\t\t\tlastcdp\t\t\t\t=?\t\t\tWHERE rowid=?"),
               {std::int64_t(figures.count), figures.gap, figures.first, figures.last, lineId}) == 1;
}

// Settings on the selected lines -----------------------------------------------------------------

bool CEditProject2D::writeListedLines(const std::vector<int>& rows, const QString& sql,
                                      const std::function<std::vector<db::SqlValue>(int, QString&)>& valuesOf,
                                      std::vector<int>& written, QStringList& left) {
    // Writes the rows as one unit, unlike onListedLines: a failed look, value or write returns
    // before the commit and takes the earlier rows back. A line that no longer matches the list is
    // only noted in left and does not stop the others.
    CSqliteDB& db = *m_app.m_mainDb;
    Transaction transaction(db, Transaction::Begin::Immediate);
    if (!transaction.ok()) return showError(QStringLiteral("BEGIN"), db.m_errorText);
    Statement update(db, sql);
    if (!update.ok()) return showError(sql, update.errorText());
    db::ListedRowCheck check(db, QStringLiteral("lines"), listedLineColumns());
    for (const int row : rows) {
        // Only a line still in this project under its listed name: another program's line is left.
        const db::ListedRow line = listedLine(row);
        const platform::Result<db::ListedRowState> state = check.look(line);
        if (!state) return showError(state.message());
        if (!state->stillChosen()) {
            left.append(state->text);
            continue;
        }
        QString failure;
        std::vector<db::SqlValue> values = valuesOf(row, failure);
        if (!failure.isEmpty()) return showError(failure);
        // The rowid is bound last, so the SQL handed in must have its own values first and end
        // with WHERE rowid=?. With one value, the first parameter is the value and the second the
        // rowid.
        values.emplace_back(line.rowid);
        // A failure rolls every line back.
        if (update.bindAll(values).exec() != 0) return showError(sql, update.errorText());
        written.push_back(row);
    }
    if (transaction.commit() != 0) return showError(QStringLiteral("COMMIT"), transaction.errorText());
    return true;
}

bool CEditProject2D::setOnSelectedLines(const QString& sql, int column,
                                        const std::function<LineSetting(int row)>& valueOf) {
    std::vector<int> written;
    std::vector<QString> cells;
    QStringList left;
    const auto values = [&](int row, QString& failure) -> std::vector<db::SqlValue> {
        // Called once per row that is still chosen, so cells and written grow side by side and
        // cells[i] belongs to written[i]. If rows 3, 5 and 8 are selected and 5 is left, written
        // holds 3 and 8 and cells holds two texts.
        LineSetting setting = valueOf(row);
        failure = setting.failure;
        cells.push_back(std::move(setting.cell));
        return {setting.value};
    };
    // The list keeps its old cells after a failure; it takes the new ones only after COMMIT.
    if (!writeListedLines(m_list->GetSelectedRows(), sql, values, written, left)) return false;
    for (std::size_t i = 0; i < written.size(); ++i)
        m_list->SetItemText(written[i], column, cells[i]);
    sayLinesLeft(QStringLiteral("These lines are left as stored:"), left);
    return true;
}

void CEditProject2D::OnSetProcessors() {
    // A cancelled choice keeps the current leader, who is then given to the lines.
    OnPickLeader();
    // The id goes to the table and the name to the list cell, the same pair for all the selected
    // lines.
    const QString leaderId = m_leaderId;
    const QString leaderName = m_leaderName;
    setOnSelectedLines(QStringLiteral("UPDATE lines SET processor_id=? WHERE rowid=?"), LC_PROCESSOR,
                       [&](int) {
                           return LineSetting{leaderId, leaderName};
                       });
}

// The chosen type's rowid is what the lines store; its name goes only to the list cell.
void CEditProject2D::OnSetProcessingType() {
    CSelectOne dlg(m_app, this);
    dlg.m_caption = QStringLiteral("Select line type!");
    dlg.m_table = QStringLiteral("processingtypes");
    dlg.m_column = QStringLiteral("processingtype");
    if (ui().runModal(dlg) != platform::IDOK) return;
    const QString rowid = dlg.m_rowid;
    const QString name = dlg.m_value;
    setOnSelectedLines(QStringLiteral("UPDATE lines SET processingtype_id=? WHERE rowid=?"), LC_TYPE,
                       [&](int) {
                           return LineSetting{rowid, name};
                       });
}

// The text is stored and shown exactly as typed once IsGapText accepts it; no number is made of it
// here. A refused text ends the command before a line is touched.
void CEditProject2D::setGapOnSelectedLines(const QString& column, int listColumn) {
    CGetString dlg(this);
    if (ui().runModal(dlg) != platform::IDOK) return;
    const QString text = dlg.m_text;
    if (!projects::IsGapText(text)) {
        ui().messageBox(QStringLiteral("Wrong gap: '%1'!").arg(text));
        return;
    }
    // Only the column name comes from here; the gap is bound.
    setOnSelectedLines(QStringLiteral("UPDATE lines SET %1=? WHERE rowid=?").arg(column), listColumn,
                       [&](int) {
                           return LineSetting{text, text};
                       });
}

void CEditProject2D::OnSetGfpGap() {
    setGapOnSelectedLines(QStringLiteral("gfpgap"), LC_GFPGAP);
}

void CEditProject2D::OnSetCdpGap() {
    setGapOnSelectedLines(QStringLiteral("cdpgap"), LC_CDPGAP);
}

void CEditProject2D::OnAddComment() {
    CComment dlg(this);
    dlg.m_caption = QStringLiteral("Add comment of selected lines");
    if (ui().runModal(dlg) != platform::IDOK) return;
    const QString added = dlg.m_comment;
    // The comment is added to the comment as stored now, inside the write: another program's words stay.
    Statement stored(*m_app.m_mainDb, QStringLiteral("SELECT comment FROM lines WHERE rowid=?"));
    setOnSelectedLines(QStringLiteral("UPDATE lines SET comment=? WHERE rowid=?"), LC_COMMENT, [&](int row) {
        const int rc = stored.ok() ? stored.bindAll({m_list->GetCellText(row, LC_ROWID).toLongLong()}).step()
                                   : db::SQLITE_ERROR;
        // Anything but a row, a missing line included, becomes a failure text. writeListedLines
        // shows it and gives up the whole write, so the comment is added to all the lines still
        // chosen or to none.
        const QString old = rc == db::SQLITE_ROW ? stored.columnText(0) : QString();
        const QString failure =
            rc == db::SQLITE_ROW ? QString() : stored.renderedSql() + QLatin1Char('\n') + stored.errorText();
        // The column and the error text have been copied by now, and the next row needs the
        // statement ready for a new binding.
        stored.reset();
        // A first comment gets no line end before it. With "checked" stored, adding "gap set"
        // gives "checked", a line end and "gap set".
        const QString comment = old.isEmpty() ? added : old + QStringLiteral("\r\n") + added;
        return LineSetting{comment, comment, failure};
    });
}

// Asked once for the whole selection, since the lines are then cleared in one transaction with no
// further question.
void CEditProject2D::OnClearComments() {
    if (ui().messageBox(QStringLiteral("Do you really want to clear comments of the %1 selected lines?")
                            .arg(m_list->GetSelectedCount()),
                        QString(), platform::MB_YESNO) != platform::IDYES)
        return;
    setOnSelectedLines(QStringLiteral("UPDATE lines SET comment=? WHERE rowid=?"), LC_COMMENT, [](int) {
        return LineSetting{QStringLiteral(""), QString()};
    });
}
