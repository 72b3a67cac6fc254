#include "maintenance/Pragmas.h"

#include "app/zelmorApp.h"
#include "controls/ListCtrlEx.h"
#include "db/SqliteDB.h"
#include "db/Statement.h"
#include "maintenance/CheckText.h"
#include "maintenance/ProgressGuard.h"
#include "platform/Ui.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

namespace maintenance {

const QStringList& CPragmas::PragmaNames() {
    // The position of a name here is also its row in the list, so names can be added or moved
    // freely as long as both loops keep using this one list. Not all of them are cheap reads:
    // integrity_check, quick_check and foreign_key_check scan the data, and wal_checkpoint runs a
    // checkpoint on a database in WAL mode.
    static const QStringList names = {"application_id",
                                      "auto_vacuum",
                                      "automatic_index",
                                      "busy_timeout",
                                      "cache_size",
                                      "cache_spill",
                                      "checkpoint_fullfsync",
                                      "collation_list",
                                      "compile_options",
                                      "database_list",
                                      "defer_foreign_keys",
                                      "encoding",
                                      "foreign_key_check",
                                      "foreign_keys",
                                      "freelist_count",
                                      "fullfsync",
                                      "ignore_check_constraints",
                                      "integrity_check",
                                      "journal_mode",
                                      "journal_size_limit",
                                      "legacy_file_format",
                                      "locking_mode",
                                      "max_page_count",
                                      "mmap_size",
                                      "page_count",
                                      "page_size",
                                      "query_only",
                                      "quick_check",
                                      "read_uncommitted",
                                      "recursive_triggers",
                                      "reverse_unordered_selects",
                                      "schema_version",
                                      "secure_delete",
                                      "soft_heap_limit",
                                      "synchronous",
                                      "temp_store",
                                      "user_version",
                                      "wal_autocheckpoint",
                                      "wal_checkpoint",
                                      "writable_schema"};
    return names;
}

CPragmas::CPragmas(CzelmorApp& app, QWidget* parent) : QDialog(parent), m_app(app) {
    setObjectName(QString::number(IDD));
    auto* top = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("database files"), this));
    m_fileList = new QListWidget(this);
    m_fileList->setObjectName(QString::number(IDC_FILE_LIST));
    m_fileList->setSortingEnabled(true);
    left->addWidget(m_fileList);
    top->addLayout(left);
    m_list = new CListCtrlEx(this, CListCtrlEx::Mode::OwnItems);
    m_list->setObjectName(QString::number(IDC_PRAGMA_LIST));
    top->addWidget(m_list, 1);
    resize(640, 420);
    OnInitDialog();
    connect(m_fileList, &QListWidget::currentRowChanged, this, [this] { ShowPragmas(); });
}

CPragmas::~CPragmas() = default;

bool CPragmas::OnInitDialog() {
    setWindowTitle(formatText("Pragmas of zelmor databases residing in %1", {m_app.m_dbDirectory}));
    m_files = DatabaseFiles::List(m_app);
    for (const DatabaseFile& file : m_files)
        m_fileList->addItem(file.name);
    m_list->AddColumn(0, QStringLiteral("pragma"), LVCFMT_LEFT, 160, -1, LCX_COL_TEXT);
    m_list->AddColumn(1, QStringLiteral("value"), LVCFMT_LEFT, 200, -1, LCX_COL_TEXT);
    m_list->DeleteAllItems();
    // The names go in once and stay for the life of the dialog; changing the file rewrites only
    // the value column. The rows must keep this order, because ShowPragmas addresses them by
    // index.
    for (const QString& name : PragmaNames())
        m_list->InsertItem(m_list->GetItemCount(), name);
    if (m_fileList->count() > 0) {
        // Without the blocker a connected handler would run the queries here as well as in the
        // direct call below.
        const QSignalBlocker quiet(m_fileList);
        m_fileList->setCurrentRow(0);
    }
    ShowPragmas();
    return true;
}

void CPragmas::ShowPragmas() {
    QListWidgetItem* item = m_fileList->currentItem();
    if (!item) return;
    // The widget is sorted and m_files need not be, so the file is looked up by name and not by
    // row.
    const DatabaseFile* file = nullptr;
    for (const DatabaseFile& f : m_files)
        if (f.name == item->text()) file = &f;
    if (!file) return;
    // The kind of the file decides the connection; a main database is never opened as an SPS file.
    CSqliteDB* db = DatabaseFiles::Open(m_app, *file);
    ProgressGuard progress(platform::ui().createProgress(this));
    progress->start(QStringLiteral("Querying pragmas ..."), 0, int(PragmaNames().size()));
    for (int i = 0; i < PragmaNames().size(); ++i) {
        if (!progress->step()) break;
        const QString& name = PragmaNames()[i];
        // The name is put into the text because SQLite accepts no bound parameter in its place; it
        // comes only from the fixed list above.
        const QString sql = QStringLiteral("PRAGMA %1").arg(name);
        if (!db) return;
        Statement statement(*db, sql);
        int rc = statement.ok() ? statement.step() : db::SQLITE_MISUSE;
        // SQLITE_DONE on the first step is a success without a row, as when foreign_key_check
        // finds no violation, and leaves the value empty. Any other result than these two is shown
        // and ends the listing, with the values written so far left in place.
        if (rc != db::SQLITE_ROW && rc != db::SQLITE_DONE) {
            progress->finish();
            platform::ui().messageBox(QStringLiteral("%1\n%2").arg(sql, statement.errorText()), QString(),
                                      platform::MB_OK);
            return;
        }
        QString value = rc == db::SQLITE_ROW ? statement.columnText(0) : QString();
        if (name == QLatin1String("journal_size_limit") && value == QLatin1String("-1"))
            value = QStringLiteral("no limit");
        // These two return one row per entry. The statement already stands on the first row, so
        // the value is restarted and the loop reads before it steps; stepping first would lose
        // that entry.
        if (name == QLatin1String("compile_options") || name == QLatin1String("collation_list")) {
            // collation_list gives its name in the second column.
            const int column = name == QLatin1String("collation_list") ? 1 : 0;
            value.clear();
            while (rc == db::SQLITE_ROW) {
                value += statement.columnText(column);
                rc = statement.step();
            }
        }
        m_list->SetItemText(i, 1, value);
    }
    progress->finish();
    // Set last, so after an error the title still names what it did before this call.
    setWindowTitle(formatText("Pragmas of %1", {file->path}));
}

} // namespace maintenance

#include "moc_Pragmas.cpp"
