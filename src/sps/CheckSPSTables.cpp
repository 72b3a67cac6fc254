/*
 * Runs the SPS table checks for each line or swath in the shared list and gathers them into one
 * text report. OnCheck first looks up every entry, since the report name and column widths depend
 * on them, then opens the report, resolves each entry's SPS database and hands it to
 * RunSpsTableChecks. Record counts go into the report as the run proceeds, while the summary and
 * the error details are collected in strings and written after the loop, so that each forms a
 * section of its own.
 */
#include "sps/CheckSPSTables.h"

#include "app/MissingSpsFiles.h"
#include "app/zelmorApp.h"
#include "controls/Listing.h"
#include "db/SqliteApi.h"
#include "db/SqliteDB.h"
#include "db/Statement.h"
#include "platform/Ui.h"
#include "sps/SpsRecordEdits.h"
#include "sps/SpsTableChecks.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <algorithm>
#include <optional>
#include <vector>

using platform::ui;

namespace {

// Holds accented UTF-8 text, so OnInitDialog converts it with fromUtf8; the legend below is plain
// ASCII and can go through fromLatin1.
const char* const kHelpLines[] = {
    "Az alábbi ellenőrzéseket végzi el a program:",
    "",
    " 1. A geofon pontok sorrendje az R táblában: linenumber,pointnumber,pointindex szigorúan monoton "
    "növekvőek-e?",
    " 2. A forrás pontok egyediek-e az S táblában?",
    " 3. A forrás pontok sorrendje az X és S táblákban: azonos sorrendben vannak-e?",
    " 4. Az X tábla egy sorában a csatornák száma és a geofon pontok száma azonos-e?",
    " 5. Az R táblában lévő geofon pontok megtalálhatóak-e az X táblában?",
    " 6. Az X táblában lévő geofon pontok megtalálhatóak-e az R táblában?",
    " 7. Az X tábla azonos forráspontú soraiban az FFID-k is azonosak-e?",
    " 8. Az X tábla azonos FFID-jú soraiban a forrás pontok is azonosak-e?",
    " 9. Az R tábla geofon pontjainak koordinátája 0-tól különböző-e?",
    "10. Az S tábla forrás pontjainak koordinátája 0-tól különböző-e?",
};

const char* const kLegend = " 1. Order of receiver points in R\n"
                            " 2. Uniquness of source points in S\n"
                            " 3. Order of source points in S and X\n"
                            " 4. Number of channels and number of receivers in X\n"
                            " 5. Existence of receiver points of X in R\n"
                            " 6. Existence of receiver points of R in X\n"
                            " 7. Same source points have same FFID in X\n"
                            " 8. Same FFID have same source point in X\n"
                            " 9. Zero coordinates in R\n"
                            "10. Zero coordinates in S\n\n";

// One line or swath as the report names it.
struct Entry {
    QString rowid;
    QString name;
    // Lines have no project lookup: they keep this "0", which OnCheck passes on as the project id,
    // and an empty project name.
    QString projectId = QStringLiteral("0");
    QString projectName;
};

// The first cells of a bound query on db, or nothing after "%s\n%s".
std::optional<std::vector<QString>> firstRow(CSqliteDB& db, const QString& sql, const QString& key,
                                             int columns) {
    // The values are kept in a vector because the error message renders the same ones into the SQL
    // text.
    const std::vector<db::SqlValue> values = {sps::spsKeyValue(key)};
    Statement s(db, sql);
    s.bindAll(values);
    // A statement that could not be prepared or bound gets -1, which is neither ROW nor DONE and
    // so takes the error path below.
    const int rc = s.ok() ? s.step() : -1;
    if (rc != db::SQLITE_ROW && rc != db::SQLITE_DONE) {
        ui().messageBox(QStringLiteral("%1\n%2").arg(
            sps::spsRenderedSql(sql, values), s.errorText().isEmpty() ? db.m_errorText : s.errorText()));
        return std::nullopt;
    }
    // A query that finds no row is not a failure: the cells come back as empty strings, and an
    // entry whose rowid is gone gets an empty name. Only a database error returns nothing.
    std::vector<QString> cells(static_cast<std::size_t>(columns));
    if (rc == db::SQLITE_ROW)
        for (int c = 0; c < columns; ++c)
            cells[std::size_t(c)] = s.columnText(c);
    return cells;
}

// Looks up the name (and for a swath its project) of the entry with rowid.
std::optional<Entry> lookUp(CSqliteDB& db, int mode, const QString& rowid) {
    // A swath needs two steps, first its name and project id from swathes, then the project name
    // by that id. If either query fails the whole lookup fails, after firstRow has shown the
    // message.
    Entry entry;
    entry.rowid = rowid;
    if (mode == CCheckSPSTables::CHECK_LINES) {
        const auto line = firstRow(db, QStringLiteral("SELECT line FROM alines WHERE rowid = ?"), rowid, 1);
        if (!line) return std::nullopt;
        entry.name = line->front();
        return entry;
    }
    const auto swath =
        firstRow(db, QStringLiteral("SELECT swath, aproject_id FROM swathes WHERE rowid = ?"), rowid, 2);
    if (!swath) return std::nullopt;
    entry.name = (*swath)[0];
    entry.projectId = (*swath)[1];
    const auto project =
        firstRow(db, QStringLiteral("SELECT project FROM aprojects3D WHERE rowid = ?"), entry.projectId, 1);
    if (!project) return std::nullopt;
    entry.projectName = project->front();
    return entry;
}

} // namespace

// The controls have fixed places, which is why the window size is fixed as well. The title set
// here is provisional; OnInitDialog replaces it once the mode and the number of entries are known.
CCheckSPSTables::CCheckSPSTables(CzelmorApp& app, QWidget* parent) : QDialog(parent), m_app(app) {
    setObjectName(QString::number(IDD));
    setWindowTitle(QStringLiteral("SPS táblák ellenőrzése"));
    m_help = new QPlainTextEdit(this);
    m_help->setObjectName(QString::number(IDC_HELP));
    m_help->setReadOnly(true);
    m_help->setGeometry(10, 10, 620, 230);
    auto* label = new QLabel(
        QStringLiteral("Egy ellenőrzésés fajta során listázott hibák száma vonalanként ill. swathonként:"),
        this);
    label->setGeometry(10, 250, 520, 22);
    m_limit = new QLineEdit(this);
    m_limit->setObjectName(QString::number(IDC_MAX_ERRORS));
    m_limit->setAlignment(Qt::AlignRight);
    m_limit->setGeometry(540, 250, 90, 22);
    auto* check = new QPushButton(QStringLiteral("Check"), this);
    check->setObjectName(QString::number(IDC_CHECK));
    check->setGeometry(440, 285, 90, 26);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QString::number(platform::IDCANCEL));
    cancel->setGeometry(540, 285, 90, 26);
    setFixedSize(640, 320);
    connect(check, &QPushButton::clicked, this, &CCheckSPSTables::OnCheck);
    connect(cancel, &QPushButton::clicked, this, &CCheckSPSTables::reject);
}

CCheckSPSTables::~CCheckSPSTables() = default;

// Reads m_checkMode, m_maxListedErrors and the shared list, so the opener must have set them
// before this runs. The flag is set first, so the later showEvent does not run it again and
// overwrite the limit box.
void CCheckSPSTables::OnInitDialog() {
    m_initialised = true;
    QStringList lines;
    for (const char* line : kHelpLines)
        lines << QString::fromUtf8(line);
    m_help->setPlainText(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n\r\n"));
    m_limit->setText(QString::number(m_maxListedErrors));
    const int n = int(m_app.m_sharedStrings.size());
    setWindowTitle(m_checkMode == CHECK_LINES
                       ? QStringLiteral("%1 mért vonal SPS tábláinak ellenőrzése").arg(n)
                       : QStringLiteral("%1 swath SPS tábláinak ellenőrzése").arg(n));
}

void CCheckSPSTables::OnCheck() {
    // Works on its own copy, so the run does not depend on the shared list staying the same.
    const QStringList rowids = m_app.m_sharedStrings;
    if (rowids.isEmpty()) return;
    // Taken once, so the report's file name carries the time the check began.
    const long long t = m_app.GetUnixTimeNow();
    bool ok = false;
    const int limit = m_limit->text().trimmed().toInt(&ok);
    // Text that is not a number, an empty box and a negative number all give a limit of 0. The
    // value is stored in the member, and the report states it.
    m_maxListedErrors = ok ? std::max(0, limit) : 0;
    CSqliteDB& mainDb = *m_app.m_mainDb;
    const bool lines = m_checkMode == CHECK_LINES;
    const QString unit = lines ? QStringLiteral("line") : QStringLiteral("swath");

    // Every entry's names first: they name the report and set the widths of its columns.
    std::vector<Entry> entries;
    int nameWidth = 0, projectWidth = 0;
    for (const QString& rowid : rowids) {
        std::optional<Entry> entry = lookUp(mainDb, m_checkMode, rowid);
        // Nothing has been written yet at this point, so a failed lookup ends the check without
        // leaving a report behind.
        if (!entry) return;
        nameWidth = std::max(nameWidth, int(entry->name.size()));
        projectWidth = std::max(projectWidth, int(entry->projectName.size()));
        entries.push_back(*entry);
    }
    QString title;
    // One line named A12 gives "A12 SPS check 2D_<time>.txt"; three lines beginning with it give
    // "A12 and 2 more lines SPS check 2D_<time>.txt". Swathes are named after the project of the
    // first entry and the number of swathes.
    if (lines) {
        title = QStringLiteral("Check SPS tables of 2D acquired lines");
        m_reportName = entries.size() == 1
                           ? QStringLiteral("%1 SPS check 2D_%2.txt").arg(entries[0].name).arg(t)
                           : QStringLiteral("%1 and %2 more lines SPS check 2D_%3.txt")
                                 .arg(entries[0].name)
                                 .arg(entries.size() - 1)
                                 .arg(t);
    } else {
        title = QStringLiteral("Check SPS tables of 3D acquisition projects");
        m_reportName = QStringLiteral("%1(%2 swathes) SPS check 3D_%3.txt")
                           .arg(entries[0].projectName)
                           .arg(entries.size())
                           .arg(t);
    }
    std::unique_ptr<controls::ReportFile> report = controls::OpenListing(m_app, m_reportName, title);
    if (!report) return;

    // The label of an entry is the project name, one space and the entry name, each padded to its
    // widest, so it takes width + 1 characters. The empty field of that size in the heading puts
    // R, S and X to the right of the labels.
    const int width = nameWidth + projectWidth;
    *report << QStringLiteral("\nList file: %1\n").arg(m_reportName)
            << QStringLiteral("\nThe first %1 errors are listed.\n\n").arg(m_maxListedErrors)
            << QStringLiteral("Number of records in SPS tables:\n")
            << QStringLiteral("\n%1 %2%3%4\n")
                   .arg(QString(), width + 1)
                   .arg(QStringLiteral("R"), 10)
                   .arg(QStringLiteral("S"), 10)
                   .arg(QStringLiteral("X"), 10);
    QString summary = QString::fromLatin1(kLegend) +
                      QStringLiteral("Number of errors encountered in checking:\n\n") +
                      QStringLiteral("%1").arg(unit, width + 8);
    for (int i = 1; i <= 10; ++i)
        summary += QString::asprintf("%6d", i);
    summary += u'\n';
    QString errors;
    QStringList unopened;

    // The run: the checks of every entry under one progress window.
    std::unique_ptr<platform::Progress> progress = ui().createProgress(this);
    progress->start(QStringLiteral("Checking SPS tables of %1 %2").arg(entries.size()).arg(unit), 0, 100);
    const int n = int(entries.size());
    for (int e = 0; e < n; ++e) {
        // Each row begins with its line break instead of ending with one. After the break that
        // closes the heading, this leaves one blank line before the first entry.
        summary += u'\n';
        // The names are read again, as the run finds them.
        std::optional<Entry> entry = lookUp(mainDb, m_checkMode, entries[std::size_t(e)].rowid);
        // Unlike the first lookup, a failure here only ends the loop: the report is already open,
        // so it is still completed and closed with the entries checked so far.
        if (!entry) break;
        // A missing SPS file is not made: the entry is named in the report and the closing box, not
        // checked as if it had no records.
        const platform::Result<CSqliteDB*> sps =
            lines ? app::OwnerSps(m_app, db::SpsKind::TwoD, entry->rowid, entry->name)
                  : app::OwnerSps(m_app, db::SpsKind::ThreeD, entry->projectId,
                                  QStringLiteral("%1-%2").arg(entry->projectName, entry->name));
        const QString progressText =
            lines ? QStringLiteral("%1: (%2/%3)").arg(entry->name).arg(e + 1).arg(n)
                  : QStringLiteral("%1 %2: (%3/%4)").arg(entry->projectName, entry->name).arg(e + 1).arg(n);
        const QString label =
            QStringLiteral("%1 %2").arg(entry->projectName, projectWidth).arg(entry->name, nameWidth);
        summary += QStringLiteral("%1. %2").arg(e + 1, 5).arg(label);
        if (!sps) {
            // The message may span several lines; its breaks become spaces so that the entry keeps
            // to one row of the summary. The original text is kept for the box after the run.
            summary +=
                QStringLiteral("  ") + QString(sps.message()).replace(QLatin1Char('\n'), QLatin1Char(' '));
            unopened.append(sps.message());
            continue;
        }
        CSqliteDB* spsDb = *sps;
        const sps::SpsCheckOutput out = sps::RunSpsTableChecks(*spsDb, entry->projectId, entry->rowid, label,
                                                               progressText, m_maxListedErrors, *progress);
        // A failure is shown but does not stop the run; whatever the checks returned for this
        // entry still goes into the report.
        if (!out.failure.isEmpty()) ui().messageBox(out.failure);
        *report << out.recordLine;
        summary += out.counts;
        errors += out.errors;
    }
    progress->finish();

    *report << QStringLiteral("\n\n") << summary << QStringLiteral("\n") << QStringLiteral("\n\n") << errors
            << QStringLiteral("\n");
    controls::CloseListing(m_app, *report, m_reportName);
    // Shown once after the report is closed, so entries that could not be opened do not interrupt
    // the run with a box each.
    if (!unopened.isEmpty()) ui().messageBox(unopened.join(QLatin1Char('\n')));
}

// Gives Cancel and the Escape key the same result code.
void CCheckSPSTables::reject() {
    done(platform::IDCANCEL);
}

void CCheckSPSTables::showEvent(QShowEvent* event) {
    if (!m_initialised) OnInitDialog();
    QDialog::showEvent(event);
}

#include "moc_CheckSPSTables.cpp"
