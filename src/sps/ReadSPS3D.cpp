/*
 * Lets the person load the SPS files of 3D swaths into the database through a modal dialog. The
 * person picks R files, and each becomes a list row with its S and X companions, which are
 * cleaned, given a version, checked and, if ticked, handed to the importer. The list cells are
 * working state as well as display: later steps read file names, version, check result and
 * database state back from them. The vectors m_usable, m_refusals and m_faultLines run parallel to
 * the rows and must grow and empty together with the list. OnInitDialog has to run before files
 * are picked, and a row must pass CheckSpsFiles before it can stay ticked for InsertSpsFiles.
 */
#include "sps/ReadSPS3D.h"

#include "app/zelmorApp.h"
#include "controls/ColorStatic.h"
#include "controls/DialogLayout.h"
#include "controls/ListCtrlEx.h"
#include "controls/Listing.h"
#include "db/SqliteDBRecordSet.h"
#include "db/Statement.h"
#include "platform/Progress.h"
#include "platform/Ui.h"
#include "sps/CleanTextFile.h"
#include "sps/ImportFailures.h"
#include "sps/SpsFileNames.h"
#include "sps/SpsImporter.h"
#include "sps/SpsLayout.h"
#include "sps/TableSPSFiles.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>

#include <set>

using controls::CTRLMAP_EDGE;
using controls::CTRLMAP_KEEPSIZE;
using platform::ui;

namespace {

// The status of a row that has no version: it is neither checked nor loaded until one is chosen.
const QString kNoVersion = QStringLiteral("select SPS version!");

} // namespace

// Only creates and places the controls; the version texts, the list columns and the disabled
// states come later from OnInitDialog. Each control's object name is its id in decimal, which is
// how button() and label() find it.
CReadSPS3D::CReadSPS3D(CzelmorApp& app, QWidget* parent) : QDialog(parent), m_app(app) {
    setObjectName(QString::number(IDD));
    setWindowTitle(QStringLiteral("Dialog"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    resize(960, 420);

    m_selectLabel = new CColorStatic(QStringLiteral("Select SPS files:"), this);
    m_selectLabel->setObjectName(QString::number(IDC_SELECT_FILES));
    m_selectLabel->setGeometry(10, 12, 110, 22);
    connect(m_selectLabel, &CColorStatic::clicked, this, &CReadSPS3D::OnSelectFiles);
    m_folderLabel = new QLabel(this);
    m_folderLabel->setObjectName(QString::number(IDC_FOLDER));
    m_folderLabel->setGeometry(125, 12, 420, 22);

    const struct {
        int id;
        char letter;
        bool columns;
        int x;
    } shows[] = {{IDC_SHOW_R, 'R', false, 10},  {IDC_COLUMNS_R, 'R', true, 80},
                 {IDC_SHOW_S, 'S', false, 180}, {IDC_COLUMNS_S, 'S', true, 250},
                 {IDC_SHOW_X, 'X', false, 350}, {IDC_COLUMNS_X, 'X', true, 420}};
    for (const auto& show : shows) {
        auto* label = new CColorStatic(
            show.columns ? QStringLiteral("show columns") : QStringLiteral("show file"), this);
        label->setObjectName(QString::number(show.id));
        label->setGeometry(show.x, 40, show.columns ? 90 : 65, 22);
        // The click handlers outlive the shows table, which is local to the constructor, so they
        // capture a copy of the letter and not the loop's reference.
        const char letter = show.letter;
        if (show.columns)
            connect(label, &CColorStatic::clicked, this, [this, letter] { OnShowColumns(letter); });
        else
            connect(label, &CColorStatic::clicked, this, [this, letter] { OnShowFile(letter); });
        // Kept together so that OnInitDialog can disable all six at once and CheckSpsFiles can
        // enable them again.
        m_showLabels.push_back(label);
    }

    auto* versionLabel = new QLabel(QStringLiteral("SPS version:"), this);
    versionLabel->setObjectName(QString::number(IDC_VERSION_LABEL));
    versionLabel->setGeometry(700, 12, 80, 22);
    m_versionCombo = new QComboBox(this);
    m_versionCombo->setObjectName(QString::number(IDC_VERSION));
    m_versionCombo->setGeometry(785, 10, 70, 26);
    m_recheck = new QPushButton(QStringLiteral("Recheck"), this);
    m_recheck->setObjectName(QString::number(IDC_RECHECK));
    m_recheck->setGeometry(865, 10, 85, 26);
    // Push buttons in a QDialog are auto-default unless told otherwise; without this the Enter key
    // could start a check. The same holds for the three buttons below the list, where Enter could
    // start a load.
    m_recheck->setAutoDefault(false);
    connect(m_recheck, &QPushButton::clicked, this, &CReadSPS3D::CheckSpsFiles);

    m_list = new CListCtrlEx(this, CListCtrlEx::Mode::OwnItems);
    m_list->setObjectName(QString::number(IDC_LIST));
    m_list->setGeometry(10, 68, 940, 300);
    m_list->setOwner(this);

    m_process = new QPushButton(QStringLiteral("Process"), this);
    m_process->setObjectName(QString::number(IDC_PROCESS));
    m_process->setGeometry(10, 380, 90, 28);
    m_process->setAutoDefault(false);
    connect(m_process, &QPushButton::clicked, this, &CReadSPS3D::InsertSpsFiles);
    m_exit = new QPushButton(QStringLiteral("Exit"), this);
    m_exit->setObjectName(QString::number(IDC_EXIT));
    m_exit->setGeometry(110, 380, 90, 28);
    m_exit->setAutoDefault(false);
    connect(m_exit, &QPushButton::clicked, this, &CReadSPS3D::OnExit);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setObjectName(QString::number(IDC_CANCEL));
    m_cancel->setGeometry(210, 380, 90, 28);
    m_cancel->setAutoDefault(false);
    connect(m_cancel, &QPushButton::clicked, this, &CReadSPS3D::reject);

    m_layout = new controls::DialogLayout(this);
    m_layout->setParent(this);
    m_layout->AddCtrlMapEntry(IDC_LIST, CTRLMAP_EDGE, CTRLMAP_EDGE, CTRLMAP_EDGE, CTRLMAP_EDGE);
    for (const int id : {int(IDC_VERSION_LABEL), int(IDC_VERSION), int(IDC_RECHECK)})
        m_layout->AddCtrlMapEntry(id, CTRLMAP_KEEPSIZE, CTRLMAP_EDGE, CTRLMAP_EDGE, CTRLMAP_KEEPSIZE);
    for (const int id : {int(IDC_PROCESS), int(IDC_EXIT), int(IDC_CANCEL)})
        m_layout->AddCtrlMapEntry(id, CTRLMAP_EDGE, CTRLMAP_KEEPSIZE, CTRLMAP_KEEPSIZE, CTRLMAP_EDGE);
}

CReadSPS3D::~CReadSPS3D() = default;

// Looks the control up by its object name and gives null when no push button carries this id.
QPushButton* CReadSPS3D::button(int id) const {
    return findChild<QPushButton*>(QString::number(id));
}

QLabel* CReadSPS3D::label(int id) const {
    return findChild<QLabel*>(QString::number(id));
}

// Does its work once. An opener may call it before the dialog is shown, and showEvent calls it
// otherwise, so the guard keeps the columns and version entries from being added twice.
void CReadSPS3D::OnInitDialog() {
    if (m_initialised) return;
    m_initialised = true;
    m_layout->LayoutControls(true);
    m_layout->LayoutControls(false);
    m_layout->ClampMinimumSize(controls::DialogLayout::kMinimumSize);
    setWindowTitle(QStringLiteral("Select SPS R files for project %1").arg(m_projectName));

    // The position in this list is the layout number that VersionIndex returns: "?" is 0, "1.0" is
    // 1 and "2.1" is 2. checkable compares that number with the SPS_VERSION constants and the
    // importer receives it, so the order must not change.
    m_versions = {QStringLiteral("?"), QStringLiteral("1.0"), QStringLiteral("2.1")};
    m_versionCombo->blockSignals(true);
    m_versionCombo->addItems(m_versions);
    m_versionCombo->setCurrentIndex(0);
    m_versionCombo->blockSignals(false);
    // Connected after the combo box is filled, because OnVersionChanged starts a check of the
    // whole list and the list has no columns yet.
    connect(m_versionCombo, &QComboBox::currentIndexChanged, this, &CReadSPS3D::OnVersionChanged);

    m_list->EnableCheckBoxes();
    m_list->SetHeaderDragDrop(true);
    m_list->m_keepSorted = 1;
    // Rows must stay where they were inserted, since m_usable, m_refusals and m_faultLines are
    // indexed by row number. Reordering the list alone would attach results to the wrong swath.
    m_list->m_sortable = 0;
    // The position in this table becomes the column number, so the order has to follow the COL_
    // constants used to read and write the cells.
    const struct {
        const char* heading;
        int width;
        unsigned flags;
    } columns[] = {{"sw", 45, LCX_COL_NUMERIC},         {"receiver files", 100, LCX_COL_TEXT},
                   {"source files", 100, LCX_COL_TEXT}, {"relation files", 100, LCX_COL_TEXT},
                   {"version", 50, LCX_COL_COMBOBOX},   {"check", 320, LCX_COL_TEXT},
                   {"indb", 40, LCX_COL_TEXT},          {"status", 150, LCX_COL_TEXT}};
    for (std::size_t c = 0; c < std::size(columns); ++c)
        m_list->AddColumn(int(c), QString::fromLatin1(columns[c].heading), LVCFMT_LEFT, columns[c].width, -1,
                          columns[c].flags);
    m_list->DeleteAllItems();
    // A tick the person sets on a row that cannot be loaded is taken back at once.
    connect(m_list->model(), &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex&, const QModelIndex&, const QList<int>& roles) {
                // Qt sends an empty role list when any role may have changed, so that case counts
                // as a possible tick too.
                if (roles.isEmpty() || roles.contains(Qt::CheckStateRole)) untickRefused();
            });

    m_selectLabel->m_textColor = m_app.m_colorclick;
    m_selectLabel->update();
    for (CColorStatic* show : m_showLabels) {
        show->m_textColor = m_app.m_colorclick;
        show->update();
        // There is no row to show before files are picked; the end of a check run enables these
        // labels.
        show->setEnabled(false);
    }
    m_process->setEnabled(false);
    // Exit reports success to the opener, so it stays closed until InsertSpsFiles has completed a
    // run. Process waits for the first file set that passes its check.
    m_exit->setEnabled(false);
    m_folderLabel->setText(m_folder);
}

void CReadSPS3D::showEvent(QShowEvent* event) {
    if (!m_initialised) OnInitDialog();
    QDialog::showEvent(event);
}

// Qt also routes the Esc key and the window's close button here, so this one test covers every way
// of cancelling.
void CReadSPS3D::reject() {
    // After a run the dialog is left only through Exit, so that the opener takes the new swathes.
    if (!m_cancel->isEnabled()) return;
    done(platform::IDCANCEL);
}

void CReadSPS3D::OnExit() {
    if (!m_exit->isEnabled()) return;
    done(platform::IDOK);
}

// Turns a version text into its layout number. A text outside the list, such as an empty cell,
// gives 3, which is distinct from the 0 of "?".
int CReadSPS3D::VersionIndex(const QString& text) const {
    const qsizetype index = m_versions.indexOf(text);
    return index < 0 ? 3 : int(index);
}

// The cells hold bare file names, so the path is right only while m_folder is the folder the
// listed rows were picked from.
QString CReadSPS3D::pathOf(int row, int column) const {
    return QDir(m_folder).filePath(m_list->GetCellText(row, column));
}

// A row can be checked when BuildSpsFileTriples got through all three of its files and its version
// cell names one of the two layouts. The size test covers rows that have no entry in m_usable.
bool CReadSPS3D::checkable(int row) const {
    if (row < 0 || row >= int(m_usable.size()) || !m_usable[std::size_t(row)]) return false;
    const int layout = VersionIndex(m_list->GetCellText(row, COL_VERSION));
    return layout == sps::SPS_VERSION_OLD || layout == sps::SPS_VERSION_REV21;
}

bool CReadSPS3D::tickable(int row) const {
    // Only files that passed their check under this version are loaded.
    return checkable(row) && m_list->GetCellText(row, COL_CHECK) == QLatin1String("OK");
}

// Goes over all rows, since the model signal that triggers it is not evaluated for its position.
// SetCheck changes the model and so raises that signal again; m_unticking stops the nested call
// from starting another pass.
void CReadSPS3D::untickRefused() {
    if (m_unticking) return;
    m_unticking = true;
    for (int row = 0; row < m_list->GetItemCount(); ++row)
        if (m_list->GetCheck(row) && !tickable(row)) m_list->SetCheck(row, false);
    m_unticking = false;
}

QString CReadSPS3D::swathOf(int row) const {
    // A file without a swath number has an empty swath: its R file names it.
    const QString swath = m_list->GetCellText(row, COL_SWATH);
    return swath.isEmpty() ? m_list->GetCellText(row, COL_R) : swath;
}

// Gives the topmost entry of the selection, as the show actions work on one swath even when
// several are selected. On -1 the person has already been told, so callers just return.
int CReadSPS3D::firstSelected() const {
    const std::vector<int> selected = m_list->GetSelectedRows();
    if (selected.empty()) {
        ui().messageBox(QStringLiteral("No selected swath!"));
        return -1;
    }
    return selected.front();
}

void CReadSPS3D::OnSelectFiles() {
    const QString caption = QStringLiteral("Select SPS R files for project %1").arg(m_projectName);
    const QStringList picked = ui().openFileNames(
        this, caption, m_folder, QStringLiteral("receiver files (*.r* *.R*);;All Files (*)"));
    // A cancelled file choice leaves the former list and its results untouched.
    if (picked.isEmpty()) return;
    m_files = picked;
    m_fileCount = int(picked.size());
    // The companions are looked for beside the first file, by its exact path.
    m_folder = QFileInfo(picked.front()).absolutePath();
    m_selectLabel->setText(QStringLiteral("folder:"));
    m_folderLabel->setText(m_folder);
    m_list->DeleteAllItems();
    // The per-row vectors are emptied with the list, because BuildSpsFileTriples appends to them
    // and relies on row numbers starting at 0 in both.
    m_usable.clear();
    m_refusals.clear();
    m_faultLines.clear();
    BuildSpsFileTriples();
}

// Makes one row per picked R file and marks it usable only after all three files exist and were
// cleaned. When a row drops out early, its status says why and it stays unusable, so CheckSpsFiles
// passes over it. The check follows by itself only if nothing found here needs the person's
// attention first.
void CReadSPS3D::BuildSpsFileTriples() {
    bool needsAttention = false;
    for (const QString& path : m_files) {
        const QFileInfo info(path);
        const int row = m_list->InsertItem(m_list->GetItemCount(), QString());
        // Every row gets its entries before any of the exits below, so the vectors stay in step
        // with the list even when the row is given up.
        m_usable.push_back(false);
        m_refusals.emplace_back();
        m_faultLines.emplace_back();
        m_list->SetCheck(row, false);
        // A name such as "line" has no suffix, whereas "line.r01" has "r01". Without one the row
        // gets no swath or companions.
        if (info.suffix().isEmpty()) {
            m_list->SetItemText(row, COL_R, info.fileName());
            m_list->SetItemText(row, COL_STATUS, QStringLiteral("no swath extension"));
            continue;
        }
        const QString rName = info.fileName();
        const QString sName = sps::companionName(info, 'S');
        const QString xName = sps::companionName(info, 'X');
        m_list->SetItemText(row, COL_SWATH, sps::CSpsImporter::swathNameOf(path));
        // The names go into the cells before the existence tests, because pathOf reads them back
        // from there.
        m_list->SetItemText(row, COL_R, rName);
        m_list->SetItemText(row, COL_S, sName);
        m_list->SetItemText(row, COL_X, xName);
        if (!QFileInfo::exists(pathOf(row, COL_S))) {
            m_list->SetItemText(row, COL_STATUS, QStringLiteral("source file does not exist!"));
            continue;
        }
        if (!QFileInfo::exists(pathOf(row, COL_X))) {
            m_list->SetItemText(row, COL_STATUS, QStringLiteral("relation file does not exist!"));
            continue;
        }
        const struct {
            int column;
            char letter;
        } files[] = {{COL_R, 'R'}, {COL_S, 'S'}, {COL_X, 'X'}};
        int layouts[3] = {};
        for (int f = 0; f < 3; ++f) {
            const QString file = pathOf(row, files[f].column);
            // Cleaning precedes DetectSpsLayout so that the layout is judged on the file as the
            // cleaning left it.
            const sps::CleanOutcome cleaned = sps::CleanTextFile(file);
            if (cleaned.result == sps::CLEAN_FAILED) {
                // The pick ends here, with neither the duplicate test nor the check.
                ui().messageBox(cleaned.message);
                return;
            }
            if (cleaned.result == sps::CLEAN_TAB_FOUND) {
                // The three files share this cell, so the last one with a tab is the one named:
                // tabs in R and X end as "tab found in X".
                m_list->SetItemText(row, COL_CHECK,
                                    QStringLiteral("tab found in %1").arg(QLatin1Char(files[f].letter)));
                needsAttention = true;
            } else if (cleaned.result > 0 && files[f].letter == 'R') {
                // Of the positive cleaning results other than a tab, only the one for the R file
                // holds back the automatic check.
                needsAttention = true;
            }
            layouts[f] = sps::DetectSpsLayout(file, files[f].letter).layout;
        }
        const bool same = layouts[0] == layouts[1] && layouts[1] == layouts[2];
        // A version is filled in only when all three files agree. Layouts 2, 2 and 1 give "?", and
        // the person has to choose before the row can be checked.
        m_list->SetItemText(row, COL_VERSION, same ? sps::spsVersionText(layouts[0]) : m_versions.front());
        // The row counts as usable even with "?" or a tab message, so that choosing a version or
        // pressing Recheck can still bring it through.
        m_usable.back() = true;
    }
    // The database lookup goes by project and swath, so two picked files with the same swath could
    // not be told apart there. The rows stay listed, but no check starts from here.
    if (!HasUniqueSwaths()) {
        ui().messageBox(QStringLiteral("Theres are same extensions between selected SPS R files!"));
        return;
    }
    if (!needsAttention) CheckSpsFiles();
}

// Rows without a suffix are skipped because their swath cells are empty, and two of them would
// look like duplicates. Rows whose S or X file is missing do take part.
bool CReadSPS3D::HasUniqueSwaths() const {
    std::set<QString> seen;
    for (int row = 0; row < m_list->GetItemCount(); ++row) {
        if (m_list->GetCellText(row, COL_R).isEmpty() ||
            QFileInfo(m_list->GetCellText(row, COL_R)).suffix().isEmpty())
            continue;
        if (!seen.insert(m_list->GetCellText(row, COL_SWATH)).second) return false;
    }
    return true;
}

// Checks the whole list anew, whichever trigger called it: the end of a pick, Recheck, a changed
// version or a save in the column viewer. Each passing row is ticked again, even one the person
// had unticked. Failures go to the cells, to the report and to the vectors that InsertSpsFiles and
// OnShowColumns read.
void CReadSPS3D::CheckSpsFiles() {
    const QString listingName = QStringLiteral("spscheck_3D_%1.txt").arg(m_app.GetUnixTimeNow());
    std::unique_ptr<controls::ReportFile> report =
        controls::OpenListing(m_app, listingName, QStringLiteral("Errors in SPS files"));
    // Without a report file no row is checked and the earlier results stay.
    if (!report) return;
    const int rows = m_list->GetItemCount();
    std::unique_ptr<platform::Progress> progress = ui().createProgress(this);
    progress->start(QStringLiteral("Checking %1x3 SPS files...").arg(rows), 0, rows);
    int passed = 0;
    CSqliteDBRecordSet swathes;
    for (int row = 0; row < rows; ++row) {
        if (row >= int(m_usable.size()) || !m_usable[std::size_t(row)]) {
            // Already reported by the listing step; there is nothing to check.
            if (!progress->step()) break;
            continue;
        }
        m_list->SetItemText(row, COL_STATUS, QString());
        m_list->SetItemText(row, COL_INDB, QString());
        // A refusal from an earlier check must go, or InsertSpsFiles would still list a swath that
        // passes now.
        m_refusals[std::size_t(row)].clear();
        m_faultLines[std::size_t(row)] = {};
        if (!checkable(row)) {
            m_list->SetCheck(row, false);
            m_list->SetItemText(row, COL_CHECK, QString());
            // A missing version is not recorded in m_refusals, so the closing box of a load does
            // not count this row among the refused swaths.
            m_list->SetItemText(row, COL_STATUS, kNoVersion);
        } else {
            const int layout = VersionIndex(m_list->GetCellText(row, COL_VERSION));
            QString message, line;
            if (m_check.CheckFiles(pathOf(row, COL_R), pathOf(row, COL_S), pathOf(row, COL_X), layout,
                                   message, line) == 1) {
                // "OK" has to be in the cell before the tick is set: the tick raises the model
                // signal, and untickRefused takes back any tick on a row whose check cell reads
                // otherwise.
                m_list->SetItemText(row, COL_CHECK, QStringLiteral("OK"));
                m_list->SetItemText(row, COL_STATUS, QString());
                m_list->SetCheck(row, true);
                ++passed;
            } else {
                m_list->SetItemText(row, COL_CHECK, message);
                m_list->SetItemText(row, COL_STATUS, line);
                m_list->SetCheck(row, false);
                m_refusals[std::size_t(row)] = message;
                // Keeps the file letter and line number of the fault, so that OnShowColumns can
                // open that file at the line.
                m_faultLines[std::size_t(row)] = m_check.m_faultLine;
                *report << m_list->GetCellText(row, COL_R) << ": " << message << "\n" << line << "\n";
            }
        }
        const QString sql = QStringLiteral("SELECT rowid,* FROM swathes WHERE aproject_id=? AND swath=?");
        Statement lookup(*m_app.m_mainDb, sql);
        // Rows without a version are looked up too, since the answer depends only on project and
        // swath.
        lookup.bindAll({m_aprojectId, m_list->GetCellText(row, COL_SWATH)});
        if (!lookup.ok() || swathes.Query(lookup) != CSqliteDBRecordSet::SRS_OK) {
            const QString error = lookup.ok() ? swathes.m_errorText : lookup.errorText();
            // The progress window and the report are closed before the message box opens.
            // Returning here skips the enabling of the show labels and of Process below.
            progress->finish();
            report->close();
            ui().messageBox(QStringLiteral("%1\n%2").arg(lookup.renderedSql(), error));
            return;
        }
        // InsertSpsFiles reads this cell later to report a loaded row as "replaced" or "inserted".
        m_list->SetItemText(row, COL_INDB,
                            swathes.GetRowCount() > 0 ? QStringLiteral("YES") : QStringLiteral("NO"));
        // A Cancel ends the run after the current row; the rows below keep the texts and ticks
        // they had.
        if (!progress->step()) break;
    }
    progress->finish();
    // Enabled even when no row passed, since refused files are the ones the person needs to look
    // into.
    for (CColorStatic* show : m_showLabels)
        show->setEnabled(true);
    controls::CloseReport(*report);
    if (passed > 0) {
        // This also opens Process again after a finished load had disabled it, once a further
        // check finds a row that passes.
        m_process->setEnabled(true);
        setWindowTitle(
            QStringLiteral("Click 'Insert' to insert all selected SPS files of project %1 into database!")
                .arg(m_projectName));
    }
}

// Loads the ticked rows one after another and writes each outcome into its row. A swath that fails
// does not stop the others, except when one of its files cannot be opened. The ImportFailures
// object gathers refusals, failures and a Cancel for a single box at the end.
void CReadSPS3D::InsertSpsFiles() {
    const int rows = m_list->GetItemCount();
    std::unique_ptr<platform::Progress> progress = ui().createProgress(this);
    progress->start(QStringLiteral("Inserting %1x3 SPS files...").arg(m_fileCount), 0, m_fileCount);
    // An SPS file that could not be opened ends the run with its message, after the progress window.
    QString unopened;
    sps::ImportFailures failures;
    // The picked swaths the check refused are not loaded; the closing box says so, with why.
    for (int row = 0; row < rows && row < int(m_refusals.size()); ++row)
        if (!m_refusals[std::size_t(row)].isEmpty())
            failures.refused(swathOf(row), m_refusals[std::size_t(row)]);
    // Ticks are counted before the loop, so the total is known even if a Cancel stops the run
    // early.
    int picked = 0;
    for (int row = 0; row < rows; ++row)
        picked += m_list->GetCheck(row) ? 1 : 0;
    failures.setPicked(picked);
    {
        // One importer serves all rows, so every input field is set again for each of them. The
        // enclosing braces end its life before the progress window closes and the final box opens.
        sps::CSpsImporter importer(m_app);
        for (int row = 0; row < rows; ++row) {
            if (m_list->GetCheck(row)) {
                // Taken before the load, from what the last check found in the database.
                const bool existed = m_list->GetCellText(row, COL_INDB) == QLatin1String("YES");
                importer.m_dimension = QStringLiteral("3D");
                importer.m_receiverFile = pathOf(row, COL_R);
                importer.m_sourceFile = pathOf(row, COL_S);
                importer.m_relationFile = pathOf(row, COL_X);
                importer.m_aprojectId = m_aprojectId;
                // A row without a known layout is refused by the engine before anything changes.
                importer.m_spsVersion = VersionIndex(m_list->GetCellText(row, COL_VERSION));
                importer.m_askReplace = [this](const QString& question) {
                    return ui().messageBox(question, windowTitle(),
                                           platform::MB_YESNO | platform::MB_ICONQUESTION) == platform::IDYES;
                };
                // The visible bar counts swaths, so the importer's own progress within one swath
                // is not shown.
                platform::NullProgress quiet;
                const sps::CSpsImporter::Outcome outcome = importer.InsertFiles(quiet);
                if (outcome == sps::CSpsImporter::Outcome::Loaded) {
                    m_list->SetItemText(row, COL_STATUS,
                                        existed ? QStringLiteral("replaced") : QStringLiteral("inserted"));
                    failures.loaded();
                } else if (outcome == sps::CSpsImporter::Outcome::Kept) {
                    m_list->SetItemText(row, COL_STATUS, QStringLiteral("kept"));
                    // The message replaces "OK", so the row can no longer be ticked until a new
                    // check passes it.
                    m_list->SetItemText(row, COL_CHECK, importer.m_message);
                    failures.skipped();
                } else {
                    m_list->SetItemText(row, COL_STATUS, QStringLiteral("failed"));
                    m_list->SetItemText(row, COL_CHECK, importer.m_message);
                    // The importer's fault line takes the place of the one from the check, so the
                    // column viewer opens at the line this load stopped on.
                    if (row < int(m_faultLines.size())) m_faultLines[std::size_t(row)] = importer.m_faultLine;
                    failures.failed(swathOf(row), importer.m_message);
                    if (outcome == sps::CSpsImporter::Outcome::NotOpened) {
                        unopened = QStringLiteral("%1\n\nThe import stopped at swath %2: it and the swaths "
                                                  "after it were not imported.")
                                       .arg(importer.m_message, m_list->GetCellText(row, COL_SWATH));
                        break;
                    }
                }
            }
            if (!progress->step()) {
                // The box says what the Cancel left undone: nothing when it came after the last swath.
                failures.cancelled();
                break;
            }
        }
    }
    progress->finish();
    if (!unopened.isEmpty()) {
        ui().messageBox(unopened);
        // Leaves Process, Exit and Cancel as they were, so the person can start the run again.
        return;
    }
    // The switch from Cancel to Exit also happens after a cancelled run, as swaths may have been
    // loaded before the Cancel.
    m_process->setEnabled(false);
    m_exit->setEnabled(true);
    m_cancel->setEnabled(false);
    // A run where every picked swath loaded ends quietly; one with failures or refusals says which, since
    // each row's status may lie off-screen, and one a Cancel cut short says how far it got.
    if (!failures.empty())
        ui().messageBox(failures.closingMessage(QStringLiteral("swath"), QStringLiteral("swaths")));
}

// Gives the chosen version to all selected rows first and then runs one check over the list. An
// index outside the version list yields an empty text, which leaves those rows without a version.
void CReadSPS3D::OnVersionChanged(int index) {
    const QString text = m_versions.value(index);
    for (const int row : m_list->GetSelectedRows())
        m_list->SetItemText(row, COL_VERSION, text);
    CheckSpsFiles();
}

void CReadSPS3D::OnShowFile(char letter) {
    const int row = firstSelected();
    if (row < 0) return;
    // A letter other than R or S means the relation file.
    const int column = letter == 'R' ? COL_R : letter == 'S' ? COL_S : COL_X;
    controls::OpenInTextEditor(m_app, pathOf(row, column));
}

void CReadSPS3D::OnShowColumns(char letter) {
    const int row = firstSelected();
    if (row < 0) return;
    const int column = letter == 'R' ? COL_R : letter == 'S' ? COL_S : COL_X;
    const int layout = VersionIndex(m_list->GetCellText(row, COL_VERSION));
    CTableSPSFiles viewer(m_app, this);
    viewer.m_fileName = m_list->GetCellText(row, column);
    viewer.m_filePath = pathOf(row, column);
    viewer.m_recordLetter = QString(QLatin1Char(letter));
    // The viewer gets 0 both for "?" and for a text that is not in the version list.
    viewer.m_spsVersion = layout == 3 ? 0 : layout;
    // The line the row's message names in this file, selected on opening.
    if (row < int(m_faultLines.size()) && m_faultLines[std::size_t(row)].letter == letter)
        viewer.m_selectLine = m_faultLines[std::size_t(row)].number;
    // Runs after all the viewer's fields are set and before it is shown.
    viewer.OnInitDialog();
    ui().runModal(viewer);
    // A save moved the file's lines below its note (and up past deleted records): the check names its
    // faulty line anew.
    if (viewer.saved()) CheckSpsFiles();
}

void CReadSPS3D::getComboItems(CListCtrlEx& list, int column, ComboItemsRequest& request) {
    (void)list;
    // Only the version column offers a choice, with the same texts as the combo box above the
    // list.
    if (column == COL_VERSION) request.items = m_versions;
}

void CReadSPS3D::cellEdited(CListCtrlEx& list, bool changed, int row, int column, const QString& text) {
    (void)list, (void)row, (void)text;
    // Any result shown was found under the old version, so a real change triggers a new check;
    // leaving the cell as it was does not.
    if (column == COL_VERSION && changed) CheckSpsFiles();
}

#include "moc_ReadSPS3D.cpp"
