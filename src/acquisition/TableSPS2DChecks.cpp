// The acquired-lines window's checks of the SPS data behind its lines, the recount of their statistics,
// the octal FFID repair and the developer's commands that take attributes from the SPS headers.
#include "acquisition/AlinesHeaders.h"
#include "acquisition/AlinesNaturalia.h"
#include "acquisition/AlinesOctal.h"
#include "acquisition/Sps2DListing.h"
#include "acquisition/TableSPS2D.h"
#include "app/MissingSpsFiles.h"
#include "app/SpsTableCheckFields.h"
#include "app/Windows.h"
#include "app/zelmorApp.h"
#include "controls/ListCtrlEx.h"
#include "controls/Listing.h"
#include "db/SqliteDB.h"
#include "db/Statement.h"
#include "platform/Ui.h"
#include "sps/AcquisitionStatistics.h"

#include <QDate>

#include <algorithm>

using namespace acquisition;
using platform::ui;

namespace {

// The report names of the octal FFID commands, with the time.
QString octalReportName(CzelmorApp& app) {
    // The %1 takes the current Unix time, so two runs in different seconds get different file
    // names. Both octal commands, the check and the conversion, share this name pattern.
    return QStringLiteral("Check octal FFIDs in selected lines_%1.txt").arg(app.GetUnixTimeNow());
}

} // namespace

// Ties the menu ids of the checking, recounting and header commands to their methods. An id
// without a handler here does nothing through this table, so a new command of this group needs its
// own line.
void CTableSPS2D::bindCheckCommands() {
    // The handler is set only if a window for these fields is registered at this moment, since
    // OnCheckSpsTables does nothing but fill the fields and run that window.
    if (app::Windows::has<app::SpsTableCheckFields>())
        setCommandHandler(ID_CHECK_TABLES, [this] { OnCheckSpsTables(); });
    setCommandHandler(ID_NATURALIA_ALL, [this] { OnUpdateNaturalia(true); });
    setCommandHandler(ID_NATURALIA_SELECTED, [this] { OnUpdateNaturalia(false); });
    setCommandHandler(ID_CHECK_OCTAL, [this] { OnCheckOctalFfids(); });
    setCommandHandler(ID_SPS_CONVERT_OCTAL, [this] { OnConvertOctalFfids(); });
    setCommandHandler(ID_CHECK_NATURALIA, [this] { OnCheckStrangeNaturalia(); });
    setCommandHandler(ID_CHECK_INTEGER, [this] { OnCheckIntegerReceivers(); });
    // The enumerator travels as an int because the header only knows the method's int parameter.
    // OnHeaderAttribute turns it back and also uses it as an index into its text table.
    setCommandHandler(ID_PRIVATE_CONTRACTOR, [this] { OnHeaderAttribute(int(HeaderAttribute::Contractor)); });
    setCommandHandler(ID_PRIVATE_INSTRUMENT, [this] { OnHeaderAttribute(int(HeaderAttribute::Instrument)); });
    setCommandHandler(ID_PRIVATE_YEAR, [this] { OnHeaderAttribute(int(HeaderAttribute::Year)); });
    setCommandHandler(ID_PRIVATE_CORRECT_CONTRACTORS, [this] { OnCorrectReferences(true); });
    setCommandHandler(ID_PRIVATE_CORRECT_INSTRUMENTS, [this] { OnCorrectReferences(false); });
}

// The loops call this afresh for every row and use the pointer only within that row's pass,
// because the next call makes another line's connection the current one. The line name serves the
// failure message; the rowid finds the file.
platform::Result<CSqliteDB*> CTableSPS2D::lineSps(const QString& rowid, const QString& line) {
    return app::OwnerSps(m_app, db::SpsKind::TwoD, rowid, line);
}

// Check SPS tables -------------------------------------------------------------------------------

void CTableSPS2D::OnCheckSpsTables() {
    const std::vector<int> rows = list()->GetSelectedRows();
    if (rows.empty()) {
        ui().messageBox(QStringLiteral("No selected line!"));
        return;
    }
    // The window receives rowids, not display rows, so it does not depend on the order or filter
    // of this list.
    app::SpsTableCheckFields fields;
    fields.mode = 2;
    for (const int row : rows)
        fields.rowids.append(list()->GetCellText(row, AC_ROWID));
    app::Windows::run(this, fields);
}

// Update naturalia --------------------------------------------------------------------------------

void CTableSPS2D::OnUpdateNaturalia(bool all) {
    std::vector<int> rows;
    if (all) {
        // All means the rows the list holds now, so lines hidden by a filter are not recounted. An
        // empty list gives an empty vector, and UpdateNaturalia then passes straight through its
        // loop.
        for (int row = 0; row < list()->GetItemCount(); ++row)
            rows.push_back(row);
    } else {
        rows = list()->GetSelectedRows();
        if (rows.empty()) {
            ui().messageBox(QStringLiteral("No selected line!"));
            return;
        }
    }
    UpdateNaturalia(rows);
}

// For each row the figures are counted from the SPS database, compared with the cells shown,
// written to the main database and only then put into the cells. The rows are display rows, so the
// list must not be sorted or refilled while this runs.
void CTableSPS2D::UpdateNaturalia(const std::vector<int>& rows) {
    CListCtrlEx& l = *list();
    CSqliteDB& main = *m_app.m_mainDb;
    std::unique_ptr<platform::Progress> progress = ui().createProgress(this);
    // The range is the number of rows, so each row has to take exactly one step, including those
    // skipped below; otherwise the bar would stop short of its end.
    progress->start(QStringLiteral("Updateing acquired lines naturalia"), 0, int(rows.size()));
    QString error;
    QStringList missing;
    {
        // Each line is one UPDATE; the lines written before a Cancel or a failure are committed.
        Transaction transaction(main);
        // Nothing has been changed yet at this point, so this is the one way out that does not
        // need reattachRows.
        if (!transaction.ok()) {
            progress->finish();
            ui().messageBox(QStringLiteral("BEGIN\n%1").arg(main.m_errorText));
            return;
        }
        for (const int row : rows) {
            const QString rowid = l.GetCellText(row, AC_ROWID);
            // A missing SPS file is not created: the line keeps its stored figures, and the box says so.
            if (const QString file = m_app.MissingSpsFile(db::SpsKind::TwoD, rowid); !file.isEmpty()) {
                missing.append(app::MissingSpsFileEntry(l.GetCellText(row, AC_LINE), file));
                if (!progress->step()) break;
                continue;
            }
            // A line that never had SPS imported has nothing to count, and no file is made for it.
            if (m_app.SpsFileNeverMade(db::SpsKind::TwoD, rowid)) {
                if (!progress->step()) break;
                continue;
            }
            // Reached only after both file tests above, so a line without a file never gets this
            // far and does not end the run as a failure.
            const platform::Result<CSqliteDB*> sps = lineSps(rowid, l.GetCellText(row, AC_LINE));
            if (!sps) {
                error = sps.message();
                break;
            }
            // The same coordinate factor goes into the count, the comparison and the cell texts;
            // changing it in one place only would make the check column report differences that do
            // not exist.
            const platform::Result<sps::AcquisitionFigures> figures =
                sps::ComputeAcquisitionFigures(**sps, QStringLiteral("0"), rowid, m_app.m_coordinateFactor);
            if (!figures) {
                error = figures.message();
                break;
            }
            // The old figures are read back from the cell texts, and this must happen before the
            // loop below overwrites those cells. Read afterwards, the new figures would be
            // compared with themselves and no difference would show.
            ShownNaturalia shown;
            shown.records = LeadingInt(l.GetCellText(row, AC_RECORDS));
            shown.traces = LeadingInt(l.GetCellText(row, AC_TRACES));
            shown.sources = LeadingInt(l.GetCellText(row, AC_SOURCES));
            shown.gap = LeadingInt(l.GetCellText(row, AC_GFPGAP));
            shown.minGfp = LeadingInt(l.GetCellText(row, AC_MINGFP));
            shown.maxGfp = LeadingInt(l.GetCellText(row, AC_MAXGFP));
            const QString check = NaturaliaCheck(shown, *figures, m_app.m_coordinateFactor);
            setListedCell(row, AC_CHECK, check);
            const platform::Status written = WriteNaturalia(main, rowid.toLongLong(), *figures);
            if (!written) {
                // A break, not a return: the code after the loop must still commit the earlier
                // lines, reattach the rows and close the progress window.
                error = written.message();
                break;
            }
            // The cells go into consecutive columns from AC_RECORDS on: cells[0] into AC_RECORDS,
            // cells[2] into AC_RECORDS + 2. The order of NaturaliaCells and that of the column
            // enumerators must therefore stay the same. A failed write leaves the loop before
            // this, so these columns keep their former figures.
            const QStringList cells = NaturaliaCells(*figures, m_app.m_coordinateFactor);
            for (int i = 0; i < cells.size(); ++i)
                setListedCell(row, AC_RECORDS + i, cells[i]);
            if (!progress->step()) break;
        }
        // The commit also runs after a Cancel or a failed line. An earlier error keeps its place
        // in the message, because it is the cause that ended the loop.
        if (transaction.commit() != 0 && error.isEmpty())
            error = QStringLiteral("COMMIT\n%1").arg(transaction.errorText());
    }
    // Comes after the transaction's block has closed and before the message box, for a full run, a
    // Cancel and a failure alike.
    reattachRows();
    progress->finish();
    // With an error and missing files the box shows the error, a blank line and then the list of
    // files; with missing files alone, the list takes the place of the completion text.
    const QString left = app::LeftAsTheyWere(missing);
    if (!error.isEmpty())
        ui().messageBox(left.isEmpty() ? error : error + QStringLiteral("\n\n") + left);
    else
        ui().messageBox(left.isEmpty() ? QStringLiteral("Update is completed") : left);
}

// Octal FFIDs -------------------------------------------------------------------------------------

int CTableSPS2D::selectedNameWidth(const std::vector<int>& rows) const {
    // Seven is the length of the heading word "decimal", which stands in this column. Names of 5
    // and 12 characters give 12; names of 5 and 6, or no rows at all, give 7.
    int width = 7;
    for (const int row : rows)
        width = std::max(width, int(list()->GetCellText(row, AC_LINE).size()));
    return width;
}

void CTableSPS2D::OnCheckOctalFfids() {
    const std::vector<int> rows = list()->GetSelectedRows();
    // The name is kept in a variable because it is needed again to show the listing; asking for it
    // a second time could return a later time and so another file name.
    const QString name = octalReportName(m_app);
    std::unique_ptr<controls::ReportFile> report =
        controls::OpenListing(m_app, name, QStringLiteral("Check octal FFIDs in selected lines"));
    if (!report) return;
    const int width = selectedNameWidth(rows);
    *report << QString::asprintf("%-*s   %s\n", width, "decimal", "octal");
    std::unique_ptr<platform::Progress> progress = ui().createProgress(this);
    progress->start(QStringLiteral("Check FFID number system of selected lines..."), 0, int(rows.size()));
    for (const int row : rows) {
        const QString line = list()->GetCellText(row, AC_LINE);
        const QString rowid = list()->GetCellText(row, AC_ROWID);
        // A line that never had SPS imported has no FFID at all; no file is made for it.
        const platform::Result<CSqliteDB*> sps = m_app.SpsFileNeverMade(db::SpsKind::TwoD, rowid)
                                                     ? platform::Result<CSqliteDB*>(nullptr)
                                                     : lineSps(rowid, line);
        // Three cases in one expression: a failed connection passes its message on, a null pointer
        // stands for a line without any SPS and counts as not octal, and only a real connection is
        // examined.
        const platform::Result<bool> octal = !sps   ? platform::Result<bool>::failure(sps.message())
                                             : *sps ? LineMayBeOctal(**sps, rowid.toLongLong())
                                                    : platform::Result<bool>(false);
        // The first failure ends the whole check. The report is closed without being shown, so a
        // partial listing is not taken for a complete one.
        if (!octal) {
            progress->finish();
            report->close();
            ui().messageBox(octal.message());
            return;
        }
        // An octal line leaves the first column blank. With a width of 7, the 7 blanks and 3
        // spaces put its name at the eleventh character, under "octal"; a decimal line's name
        // starts at the first.
        if (*octal)
            *report << QString::asprintf("%-*s   %s\n", width, " ", qUtf8Printable(line));
        else
            *report << QString::asprintf("%-*s\n", width, qUtf8Printable(line));
        // After a Cancel the listing is still closed and shown, with the lines examined so far.
        if (!progress->step()) break;
    }
    progress->finish();
    controls::CloseAndShowListing(m_app, *report, name);
}

void CTableSPS2D::OnConvertOctalFfids() {
    const std::vector<int> rows = list()->GetSelectedRows();
    std::unique_ptr<controls::ReportFile> report = controls::OpenListing(
        m_app, octalReportName(m_app), QStringLiteral("Check octal FFIDs in selected lines"));
    if (!report) return;
    const int width = selectedNameWidth(rows);
    *report << QString::asprintf("%-*s   %s\n", width, "decimal", "octal");
    std::unique_ptr<platform::Progress> progress = ui().createProgress(this);
    progress->start(QStringLiteral("Check FFID number system of selected lines..."), 0, int(rows.size()));
    // Stays true until a line has really been converted; skipped lines and lines left as they are
    // do not use up the sample.
    bool first = true;
    QStringList missing;
    QStringList left;
    for (const int row : rows) {
        const QString line = list()->GetCellText(row, AC_LINE);
        // A missing SPS file is not created: there is nothing to convert, nor to record as converted.
        if (const QString file = m_app.MissingSpsFile(db::SpsKind::TwoD, list()->GetCellText(row, AC_ROWID));
            !file.isEmpty()) {
            missing.append(app::MissingSpsFileEntry(line, file));
            if (!progress->step()) break;
            continue;
        }
        // A line that never had SPS imported has no FFID to convert; no file is made for it.
        if (m_app.SpsFileNeverMade(db::SpsKind::TwoD, list()->GetCellText(row, AC_ROWID))) {
            if (!progress->step()) break;
            continue;
        }
        // A failed connection is carried over into the conversion result below, so a single test
        // handles both kinds of failure.
        const platform::Result<CSqliteDB*> sps = lineSps(list()->GetCellText(row, AC_ROWID), line);
        // Each line is converted in a transaction of its own: the lines before a failure stay converted.
        const platform::Result<OctalConversion> conversion =
            sps ? ConvertLineFfids(**sps, *m_app.m_mainDb, list()->GetCellText(row, AC_ROWID).toLongLong())
                : platform::Result<OctalConversion>::failure(sps.message());
        if (!conversion) {
            progress->finish();
            controls::CloseReport(*report);
            ui().messageBox(conversion.message());
            return;
        }
        // The outcomes are tested in this order, and a line gets one kind of entry at most. A line
        // to which none of the three applies leaves no trace in the listing.
        if (conversion->converted) {
            *report << line << QStringLiteral("\n");
            // The first converted line shows its FFIDs before and after, as a sample.
            if (first)
                for (const auto& [before, after] : conversion->pairs)
                    *report << QString::asprintf("%10s %10s\n", qUtf8Printable(before),
                                                 qUtf8Printable(after));
            first = false;
        } else if (conversion->convertedBefore) {
            *report << line << QStringLiteral(" was converted before: left as it is\n");
        } else if (!conversion->left.isEmpty()) {
            // Not this main database's line as it knows it: left, listed, and the others go on.
            *report << line << QStringLiteral(" left as it is: ") << conversion->left << QStringLiteral("\n");
            // The reason is also kept for the box at the end, since this command closes its
            // listing without showing it.
            left.append(conversion->left);
        }
        if (!progress->step()) break;
    }
    progress->finish();
    // A listing that could not be written whole is said; the lines stay converted and recorded.
    controls::CloseReport(*report);
    // Missing files and lines left unconverted are told in separate boxes, one after the other,
    // once the progress window is gone.
    if (!missing.isEmpty()) ui().messageBox(app::LeftAsTheyWere(missing));
    if (!left.isEmpty())
        ui().messageBox(QStringLiteral("These lines were left as they are, not converted:\n\n%1")
                            .arg(left.join(QStringLiteral("\n\n"))));
}

// Strange naturalia and integer receivers ---------------------------------------------------------

void CTableSPS2D::OnCheckStrangeNaturalia() {
    const QString name = QStringLiteral("Check point numbers_%1.txt").arg(m_app.GetUnixTimeNow());
    std::unique_ptr<controls::ReportFile> report =
        controls::OpenListing(m_app, name, QStringLiteral("Check point numbers of acquired lines"));
    if (!report) return;
    *report << StrangeNaturaliaHeading();
    std::unique_ptr<platform::Progress> progress = ui().createProgress(this);
    // The range is totalCount, not the number of selected rows, because the selection plays no
    // part in this check.
    progress->start(QStringLiteral("Check point numbers..."), 0, totalCount());
    // Every acquired line of the database, whatever the list shows.
    const platform::Result<QStringList> rows = StrangeNaturaliaRows(
        *m_app.m_mainDb, [this](const QString& id) { return m_app.GetCountryName(id); },
        [&progress] { return progress->step(); });
    progress->finish();
    if (!rows) {
        report->close();
        ui().messageBox(rows.message());
        return;
    }
    // The rows are written only after the whole search has succeeded; on a failure the file holds
    // no more than its headings.
    for (const QString& row : *rows)
        *report << row;
    controls::CloseAndShowListing(m_app, *report, name);
}

void CTableSPS2D::OnCheckIntegerReceivers() {
    const std::vector<int> rows = list()->GetSelectedRows();
    const QString name = QStringLiteral("Check integer receiverpoints_%1.txt").arg(m_app.GetUnixTimeNow());
    std::unique_ptr<controls::ReportFile> report =
        controls::OpenListing(m_app, name, QStringLiteral("Acquired lines having floating point receivers"));
    if (!report) return;
    *report << QString::asprintf("%-*s %s %s\n", 15, "line", "rowid", "country");
    std::unique_ptr<platform::Progress> progress = ui().createProgress(this);
    progress->start(QStringLiteral("Check integer receiver points..."), 0, int(rows.size()));
    for (const int row : rows) {
        const QString rowid = list()->GetCellText(row, AC_ROWID);
        const QString line = list()->GetCellText(row, AC_LINE);
        // A line that never had SPS imported has no receiver at all; no file is made for it.
        const platform::Result<CSqliteDB*> sps = m_app.SpsFileNeverMade(db::SpsKind::TwoD, rowid)
                                                     ? platform::Result<CSqliteDB*>(nullptr)
                                                     : lineSps(rowid, line);
        // As in the octal check, a null connection means there are no receivers to look at and
        // gives false, while a failed one keeps its message.
        const platform::Result<bool> fractional = !sps ? platform::Result<bool>::failure(sps.message())
                                                  : *sps
                                                      ? LineHasFractionalReceivers(**sps, rowid.toLongLong())
                                                      : platform::Result<bool>(false);
        if (!fractional) {
            progress->finish();
            report->close();
            ui().messageBox(fractional.message());
            return;
        }
        // Only lines with fractional receivers are listed, so a listing with nothing under its
        // headings means that none was found among the lines examined. The rowid is right-aligned
        // to the five letters of its heading, 42 becoming three spaces and "42"; a line name
        // longer than 15 characters pushes the later columns to the right.
        if (*fractional)
            *report << QString::asprintf("%-*s %5s %s\n", 15, qUtf8Printable(line), qUtf8Printable(rowid),
                                         qUtf8Printable(list()->GetCellText(row, AC_COUNTRY)));
        if (!progress->step()) break;
    }
    progress->finish();
    controls::CloseAndShowListing(m_app, *report, name);
}

// Private: attributes from the SPS headers and the reference corrections --------------------------

void CTableSPS2D::OnHeaderAttribute(int which) {
    // The value is not checked, so callers must pass a HeaderAttribute enumerator; it also indexes
    // the three texts below.
    const auto attribute = HeaderAttribute(which);
    const std::vector<int> rows = list()->GetSelectedRows();
    if (rows.empty()) {
        ui().messageBox(QStringLiteral("No selected line!"));
        return;
    }
    // In file, %1 takes the time. In last, the first %d takes the number of updated lines and the
    // second the number of selected ones, so every text needs both in this order.
    struct Texts {
        const char* file;
        const char* title;
        const char* progress;
        const char* last;
    };
    // The entries must follow the numeric order of HeaderAttribute, contractor, instrument, year,
    // since the enumerator's value picks the entry.
    static const Texts texts[] = {
        {"CONTRACTORFROMHAEDER_%1.txt", "CONTRACTORS FROM HAEDER", "Geting contractors from headers...",
         "Contractor of %d lines are updated from %d lines."},
        {"INSTRUMENTSFROMHAEDER_%1.txt", "INSTRUMENTS FROM HAEDER", "Geting instruments from headers...",
         "Instrument of %d lines are found from %d lines."},
        {"YEARFROMHAEDER_%1.txt", "YEAR FROM HAEDER", "Geting years from headers...",
         "Year of %d lines are updated from %d lines."}};
    const Texts& t = texts[which];
    const QString name = QString::fromLatin1(t.file).arg(m_app.GetUnixTimeNow());
    std::unique_ptr<controls::ReportFile> report =
        controls::OpenListing(m_app, name, QString::fromLatin1(t.title));
    if (!report) return;
    if (attribute == HeaderAttribute::Year)
        *report << QStringLiteral("The following lines had different year then in the header:\n");
    // Filled completely before TakeFromHeaders runs, whose callback reads it by reference; it
    // holds only the lines that have an SPS file to open.
    std::vector<HeaderLine> lines;
    QStringList missing;
    const int shownColumn = attribute == HeaderAttribute::Year ? AC_YEAR : AC_CONTRACTOR;
    for (const int row : rows) {
        const QString rowid = list()->GetCellText(row, AC_ROWID);
        // A line whose SPS file is missing has its header records there: it keeps its values (an
        // instrument is not emptied for want of an instrument record).
        if (const QString file = m_app.MissingSpsFile(db::SpsKind::TwoD, rowid); !file.isEmpty()) {
            missing.append(app::MissingSpsFileEntry(list()->GetCellText(row, AC_LINE), file));
            continue;
        }
        // A line that never had SPS imported has no header record: it keeps its values, and no file is made.
        if (m_app.SpsFileNeverMade(db::SpsKind::TwoD, rowid)) continue;
        lines.push_back({rowid, list()->GetCellText(row, AC_LINE), list()->GetCellText(row, shownColumn)});
    }
    std::unique_ptr<platform::Progress> progress = ui().createProgress(this);
    progress->start(QString::fromLatin1(t.progress), 0, int(rows.size()));
    const platform::Result<HeaderOutcome> outcome = TakeFromHeaders(
        *m_app.m_mainDb, attribute, lines,
        [this, &lines](const QString& rowid) {
            // The callback is given only a rowid, so the name for a possible failure message is
            // looked up here; if the rowid is not in the list, the rowid itself stands in for the
            // name.
            const auto line = std::find_if(lines.begin(), lines.end(),
                                           [&rowid](const HeaderLine& l) { return l.rowid == rowid; });
            return lineSps(rowid, line != lines.end() ? line->name : rowid);
        },
        [&progress] { return progress->step(); }, QDate::currentDate().year());
    progress->finish();
    if (!outcome) {
        report->close();
        ui().messageBox(outcome.message());
        return;
    }
    // New contractors and instruments reach the pickers.
    m_app.LoadLookupCaches();
    // The closing sentence counts against all selected rows, including those skipped above: 3
    // updated lines out of 10 selected give "Year of 3 lines are updated from 10 lines."
    for (const QString& row : outcome->rows)
        *report << row;
    *report << QString::asprintf(t.last, outcome->updated, int(rows.size()));
    controls::CloseAndShowListing(m_app, *report, name);
    if (!missing.isEmpty()) ui().messageBox(app::LeftAsTheyWere(missing));
}

// Works on the whole main database, not on the selection.
void CTableSPS2D::OnCorrectReferences(bool contractors) {
    const platform::Result<int> corrected =
        contractors ? CorrectContractors(*m_app.m_mainDb) : CorrectInstruments(*m_app.m_mainDb);
    // The lookup caches are read again only after a success, because merged or dropped entries
    // would otherwise still be offered. The number returned serves only as a sign of success and
    // is not shown.
    if (corrected) m_app.LoadLookupCaches();
    ui().messageBox(corrected ? QStringLiteral("completed") : corrected.message());
}
