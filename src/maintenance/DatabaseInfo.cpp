/*
 * Builds a table with one row per database file plus a total row, and runs compaction, integrity
 * checks and version stamping over those rows. Rows are tied to files by the text of their name
 * and conn cells, not by position, because the table can be sorted; fileOf() matches that text
 * against m_files. OnInitDialog() must therefore have filled m_files and the rows before an
 * operation runs. The total row matches no file, which is how the later loops skip it.
 */
#include "maintenance/DatabaseInfo.h"

#include "app/Numbers.h"
#include "app/zelmorApp.h"
#include "controls/ListCtrlEx.h"
#include "db/SpsOwner.h"
#include "db/SqliteDB.h"
#include "db/Statement.h"
#include "maintenance/CheckText.h"
#include "maintenance/ProgressGuard.h"
#include "platform/RunClosing.h"
#include "platform/Strings.h"
#include "platform/Ui.h"

#include <QAction>
#include <QFileInfo>
#include <QMenuBar>
#include <QVBoxLayout>

namespace maintenance {

namespace {

// These digits fill the conn column and are half of a row's key in fileOf(), so each kind needs
// its own. The total row uses "4", which no kind may return.
QString code(DatabaseFile::Kind kind) {
    switch (kind) {
    case DatabaseFile::Kind::Main:
        return QStringLiteral("1");
    case DatabaseFile::Kind::Sps2D:
        return QStringLiteral("2");
    case DatabaseFile::Kind::Sps3D:
        return QStringLiteral("3");
    }
    return QString();
}

const QString kTotal = QStringLiteral("total:");
constexpr platform::ColorRef kMarkBackground = platform::Rgb(250, 250, 250);
constexpr platform::ColorRef kMarkText = platform::Rgb(250, 0, 0);

} // namespace

// The actions and the list must exist before OnInitDialog() runs at the end, since it enables the
// former and fills the latter.
CDatabaseInfo::CDatabaseInfo(CzelmorApp& app, QWidget* parent) : QDialog(parent), m_app(app) {
    setObjectName(QString::number(IDD));
    auto* top = new QVBoxLayout(this);
    auto* bar = new QMenuBar(this);
    QMenu* menu = bar->addMenu(QStringLiteral("Operations"));
    menu->setObjectName(QString::number(IDR_MENU));
    m_compress = menu->addAction(QStringLiteral("Compress"), this, &CDatabaseInfo::OnCompress);
    m_compress->setObjectName(QString::number(ID_COMPRESS));
    m_integrity = menu->addAction(QStringLiteral("Integrity check"), this, &CDatabaseInfo::OnIntegrityCheck);
    m_integrity->setObjectName(QString::number(ID_INTEGRITY_CHECK));
    m_userVersion =
        menu->addAction(QStringLiteral("Set user version"), this, &CDatabaseInfo::OnSetUserVersion);
    m_userVersion->setObjectName(QString::number(ID_SET_USER_VERSION));
    top->setMenuBar(bar);
    m_list = new CListCtrlEx(this, CListCtrlEx::Mode::OwnItems);
    m_list->setObjectName(QString::number(IDC_LIST));
    m_list->setOwner(this);
    top->addWidget(m_list);
    resize(1100, 360);
    OnInitDialog();
}

CDatabaseInfo::~CDatabaseInfo() = default;

// Matches the decimal id that the constructor stored as object name, so ID_COMPRESS is found as
// "33646"; an unknown id gives null.
QAction* CDatabaseInfo::action(int id) const {
    for (QAction* a : {m_compress, m_integrity, m_userVersion})
        if (a->objectName() == QString::number(id)) return a;
    return nullptr;
}

void CDatabaseInfo::showError(const QString& sql, const QString& text) {
    // The two-argument arg() fills both places in one pass, so a "%1" inside the SQL or the
    // engine's text is not taken for a placeholder.
    platform::ui().messageBox(QStringLiteral("%1\n%2").arg(sql, text), QString(), platform::MB_OK);
}

// The pointer refers into m_files and is valid only until OnInitDialog() assigns that vector
// again.
const DatabaseFile* CDatabaseInfo::fileOf(int row) const {
    const QString name = m_list->GetItemText(row, COL_DATABASE);
    const QString conn = m_list->GetItemText(row, COL_CONN);
    for (const DatabaseFile& file : m_files)
        if (file.name == name && code(file.kind) == conn) return &file;
    return nullptr;
}

CSqliteDB* CDatabaseInfo::connectionOf(int row) {
    const DatabaseFile* file = fileOf(row);
    return file ? DatabaseFiles::Open(m_app, *file) : nullptr;
}

QString CDatabaseInfo::FillPragma(int row, int column, const char* pragma) {
    const QString sql = QStringLiteral("PRAGMA %1").arg(QString::fromLatin1(pragma));
    CSqliteDB* db = connectionOf(row);
    if (!db) return QString();
    Statement statement(*db, sql);
    // A statement that failed to prepare is not stepped; SQLITE_MISUSE sends it into the same
    // error branch as a failed step.
    const int rc = statement.ok() ? statement.step() : db::SQLITE_MISUSE;
    if (rc != db::SQLITE_ROW && rc != db::SQLITE_DONE) {
        showError(sql, statement.errorText());
        return QString();
    }
    // SQLITE_DONE without a row is no error and gives an empty value. Reading the first row is
    // enough for integrity_check, which answers a single "ok" for a sound file and problem text
    // otherwise.
    const QString value = rc == db::SQLITE_ROW ? statement.columnText(0) : QString();
    // The user_version cell shows a date, because OnSetUserVersion() stores Unix seconds there;
    // the return value stays raw.
    m_list->SetItemText(row, column, column == COL_USER_VERSION ? m_app.UnixToDateTime(value) : value);
    return value;
}

// Counts distinct keys, not rows: the inner SELECT yields one row per group, so receivers with ids
// 5, 5 and 8 count as 2. A failure leaves both the cell and total as they were.
void CDatabaseInfo::countInto(int row, int column, const char* key, int& total) {
    CSqliteDB* db = connectionOf(row);
    if (!db) return;
    // Lines another main database wrote into the file are not counted.
    const QString sql = QStringLiteral("SELECT count(*) FROM (SELECT 1 FROM receivers%2 GROUP BY %1)")
                            .arg(QString::fromLatin1(key), db::spsOwner::WhereOwnLines(*db));
    Statement statement(*db, sql);
    if (!statement.ok() || statement.step() != db::SQLITE_ROW) {
        showError(sql, statement.errorText());
        return;
    }
    const int count = statement.columnInt(0);
    m_list->SetItemText(row, column, QString::number(count));
    total += count;
}

// QFileInfo is built anew on each call, so the size after a VACUUM does not come from an earlier
// object's cache.
std::int64_t CDatabaseInfo::fileSize(int row) const {
    const DatabaseFile* file = fileOf(row);
    return file ? QFileInfo(file->path).size() : 0;
}

bool CDatabaseInfo::OnInitDialog() {
    m_totalLines = 0;
    m_totalAreas = 0;
    m_compress->setEnabled(m_app.m_mayEdit != 0);
    m_userVersion->setEnabled(m_app.m_mayEdit != 0);
    ProgressGuard progress(platform::ui().createProgress(this));
    progress->start(QStringLiteral("Building table..."), 0, 21);
    m_list->DeleteAllItems();
    m_list->m_sortable = 1;
    m_list->m_keepSorted = 1;
    m_list->SetHeaderDragDrop(true);
    struct Heading {
        const char* text;
        int format;
        int width;
        unsigned flags;
    };
    // The order must follow enum Column, because the running index becomes the column number:
    // "freelist_count" is the eighth entry and gets index 7, which is COL_FREELIST.
    const Heading headings[] = {{"database", LVCFMT_LEFT, 160, LCX_COL_TEXT},
                                {"conn", LVCFMT_LEFT, 35, LCX_COL_NUMERIC},
                                {"last modification", LVCFMT_LEFT, 120, LCX_COL_TEXT},
                                {"size", LVCFMT_RIGHT, 100, LCX_COL_NUMERIC},
                                {"# lines", LVCFMT_RIGHT, 60, LCX_COL_NUMERIC},
                                {"# area", LVCFMT_RIGHT, 60, LCX_COL_NUMERIC},
                                {"page_count", LVCFMT_RIGHT, 80, LCX_COL_NUMERIC},
                                {"freelist_count", LVCFMT_RIGHT, 80, LCX_COL_NUMERIC},
                                {"integrity_check", LVCFMT_LEFT, 100, LCX_COL_TEXT},
                                {"user_version", LVCFMT_RIGHT, 100, LCX_COL_NUMERIC},
                                {"schema_version", LVCFMT_RIGHT, 100, LCX_COL_NUMERIC}};
    int index = 0;
    for (const Heading& h : headings)
        m_list->AddColumn(index++, QString::fromLatin1(h.text), h.format, h.width, -1, h.flags);
    setWindowTitle(formatText("Info on zelmor databases residing in %1", {m_app.m_dbDirectory}));
    // Has to come before the rows are filled, as FillPragma() and countInto() find their file
    // through m_files.
    m_files = DatabaseFiles::List(m_app);
    int steps = 0;
    for (const DatabaseFile& file : m_files) {
        const int row = m_list->InsertItem(m_list->GetItemCount(), file.name);
        // Until both the name and the code are set, fileOf() cannot match the row and the calls
        // below would write nothing.
        m_list->SetItemText(row, COL_CONN, code(file.kind));
        FillPragma(row, COL_PAGE_COUNT, "page_count");
        FillPragma(row, COL_FREELIST, "freelist_count");
        FillPragma(row, COL_USER_VERSION, "user_version");
        FillPragma(row, COL_SCHEMA_VERSION, "schema_version");
        if (file.kind == DatabaseFile::Kind::Sps2D) countInto(row, COL_LINES, "id", m_totalLines);
        if (file.kind == DatabaseFile::Kind::Sps3D) countInto(row, COL_AREAS, "aproject_id", m_totalAreas);
        // The main database takes no step, and stepping ends at 21, the end of the range, however
        // many SPS files there are.
        if (file.kind != DatabaseFile::Kind::Main && steps < 21) {
            ++steps;
            // A cancel ends the fill, but rows already inserted still get their time and size
            // below, and the total row then sums just those rows.
            if (!progress->step()) break;
        }
    }
    std::vector<std::int64_t> sizes;
    for (int row = 0; row < m_list->GetItemCount(); ++row) {
        const DatabaseFile* file = fileOf(row);
        if (!file) continue;
        const QFileInfo info(file->path);
        m_list->SetItemText(row, COL_MODIFIED,
                            info.lastModified().toString(QStringLiteral("yyyy.MM.dd HH:mm:ss")));
        m_list->SetItemText(row, COL_SIZE, FormatThousands(info.size()));
        sizes.push_back(info.size());
    }
    const int total = m_list->InsertItem(m_list->GetItemCount(), kTotal);
    m_list->SetItemText(total, COL_CONN, QStringLiteral("4"));
    m_list->SetItemText(total, COL_SIZE, FormatThousands(DatabaseFiles::TotalSize(sizes)));
    m_list->SetItemText(total, COL_LINES, FormatThousands(m_totalLines));
    m_list->SetItemText(total, COL_AREAS, FormatThousands(m_totalAreas));
    return true;
}

// m_mayEdit is tested here as well as on the menu action, because this public method can also be
// called directly. An error ends the run; files compacted before it stay compacted.
void CDatabaseInfo::OnCompress() {
    if (m_app.m_mayEdit == 0) return;
    ProgressGuard progress(platform::ui().createProgress(this));
    progress->start(QStringLiteral("Compressing databases..."), 0, m_list->GetItemCount());
    int compressed = 0;
    for (int row = 0; row < m_list->GetItemCount(); ++row) {
        if (fileOf(row) && app::IntegerValue(m_list->GetItemText(row, COL_FREELIST)) != 0) {
            CSqliteDB* db = connectionOf(row);
            if (!db) return;
            if (db->Execute(QStringLiteral("VACUUM")) != 0) {
                showError(QStringLiteral("VACUUM"), db->m_errorText);
                return;
            }
            FillPragma(row, COL_FREELIST, "freelist_count");
            // The new size in plain 64-bit digits.
            m_list->SetItemText(row, COL_SIZE, QString::number(fileSize(row)));
            ++compressed;
        }
        progress->step();
    }
    progress->finish();
    platform::ui().messageBox(compressed
                                  ? formatText("%1 databases are compressed.", {QString::number(compressed)})
                                  : QStringLiteral("All databases are compact, no need for compression."),
                              QString(), platform::MB_OK);
}

void CDatabaseInfo::OnIntegrityCheck() {
    ProgressGuard progress(platform::ui().createProgress(this));
    progress->start(QStringLiteral("Checking integrity of database files..."), 0, m_list->GetItemCount());
    int files = 0;
    int sound = 0;
    int checked = 0;
    bool cancelled = false;
    for (int row = 0; row < m_list->GetItemCount(); ++row) {
        if (!fileOf(row)) continue;
        ++files;
        // After a cancel the loop goes on only to count the remaining files. With five files, a
        // cancel after the second and one of those two bad, files is 5, checked 2, sound 1 and
        // errors 1.
        if (cancelled) continue;
        ++checked;
        if (FillPragma(row, COL_INTEGRITY, "integrity_check") == QLatin1String("ok")) ++sound;
        if (!progress->step()) cancelled = true;
    }
    progress->finish();
    const int errors = checked - sound;
    const platform::RunTally tally{files, checked, checked, cancelled, QString()};
    const QString errorText = formatText("There are errors in %1 database files", {QString::number(errors)});
    QString text;
    // A Cancel that left files unchecked heads the box, with how far the check got.
    if (platform::stoppedShort(tally)) {
        text = platform::runClosingHead(tally, {QStringLiteral("database file"),
                                                QStringLiteral("database files"), QStringLiteral("checked")});
        if (errors > 0) text += QStringLiteral("\n\n") + errorText;
    } else {
        text = errors > 0 ? errorText : QStringLiteral("Integrity check is OK for all database files");
    }
    platform::ui().messageBox(text, QString(), platform::MB_OK);
}

void CDatabaseInfo::OnSetUserVersion() {
    if (m_app.m_mayEdit == 0) return;
    const QString nowSql = QStringLiteral("SELECT strftime('%s','now' )");
    // The time is fetched once before the loop, so every file stamped in this run gets the same
    // number. A failure part way leaves the new value in the files already done.
    Statement now(*m_app.m_mainDb, nowSql);
    if (!now.ok() || now.step() != db::SQLITE_ROW) {
        showError(nowSql, now.errorText());
        return;
    }
    // A number the engine made, so it can stand in the pragma's text.
    const QString value = QString::number(now.columnText(0).toLongLong());
    for (int row = 0; row < m_list->GetItemCount(); ++row) {
        if (!fileOf(row)) continue;
        const QString sql = QStringLiteral("PRAGMA user_version=%1").arg(value);
        CSqliteDB* db = connectionOf(row);
        if (!db) return;
        if (db->Execute(sql) != 0) {
            showError(sql, db->m_errorText);
            return;
        }
        m_list->SetItemText(row, COL_USER_VERSION, m_app.UnixToDateTime(value));
    }
}

// m_sortColumn starts at -1, so no column is marked until sortColumnChanged() stores one.
void CDatabaseInfo::getColumnColors(CListCtrlEx&, int column, CellColors& colors) {
    if (column == m_sortColumn) {
        colors.background = kMarkBackground;
        colors.text = kMarkText;
    }
}

// Recognises the total row by its caption, since sorting can move it away from the last place.
void CDatabaseInfo::getRowColors(CListCtrlEx& list, int row, CellColors& colors) {
    if (list.GetItemText(row, COL_DATABASE) == kTotal) {
        colors.background = kMarkBackground;
        colors.text = kMarkText;
    }
}

void CDatabaseInfo::sortColumnChanged(CListCtrlEx&, int column) {
    m_sortColumn = column;
}

} // namespace maintenance

#include "moc_DatabaseInfo.cpp"
