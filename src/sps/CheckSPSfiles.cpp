/*
 * Lists receiver files with their S and X companions, cleans them, detects their SPS version and
 * shows for each whether its records pass the checks. The list cells hold the working state:
 * checkRow reads file name, version and type letter back from the row, and the row's item data
 * carries the number of the faulty line to the viewer. Picking files, pressing Recheck and
 * changing a version all end in CheckListedFiles, while a save in the viewer checks only the rows
 * of that file again.
 */
#include "sps/CheckSPSfiles.h"

#include "app/zelmorApp.h"
#include "controls/ColorStatic.h"
#include "controls/DialogLayout.h"
#include "controls/ListCtrlEx.h"
#include "controls/MarkedColumn.h"
#include "platform/Ui.h"
#include "sps/CleanTextFile.h"
#include "sps/SpsFileNames.h"
#include "sps/SpsLayout.h"
#include "sps/TableSPSFiles.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>

using controls::CTRLMAP_EDGE;
using controls::CTRLMAP_KEEPSIZE;
using platform::ui;

// Creates and places the controls only. The list has no columns and the combo boxes no items until
// OnInitDialog has run.
CCheckSPSfiles::CCheckSPSfiles(CzelmorApp& app, QWidget* parent) : QDialog(parent), m_app(app) {
    setObjectName(QString::number(IDD));
    setWindowTitle(QStringLiteral("Check and see SPS files"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    resize(900, 500);

    m_selectLabel = new CColorStatic(QStringLiteral("click here to select SPS files!"), this);
    m_selectLabel->setObjectName(QString::number(IDC_SELECT_FILES));
    m_selectLabel->setGeometry(10, 12, 220, 22);
    connect(m_selectLabel, &CColorStatic::clicked, this, &CCheckSPSfiles::OnSelectFiles);

    auto* typeLabel = new QLabel(QStringLiteral("type:"), this);
    typeLabel->setGeometry(240, 12, 40, 22);
    m_typeCombo = new QComboBox(this);
    m_typeCombo->setObjectName(QString::number(IDC_TYPE));
    m_typeCombo->setGeometry(282, 10, 70, 26);

    m_folderLabel = new QLabel(this);
    m_folderLabel->setObjectName(QString::number(IDC_FOLDER));
    m_folderLabel->setGeometry(360, 12, 300, 22);

    auto* versionLabel = new QLabel(QStringLiteral("sps version:"), this);
    versionLabel->setObjectName(QString::number(IDC_VERSION_LABEL));
    versionLabel->setGeometry(670, 12, 80, 22);
    m_versionCombo = new QComboBox(this);
    m_versionCombo->setObjectName(QString::number(IDC_VERSION));
    m_versionCombo->setGeometry(750, 10, 60, 26);
    m_recheck = new QPushButton(QStringLiteral("Recheck"), this);
    m_recheck->setObjectName(QString::number(IDC_RECHECK));
    m_recheck->setGeometry(815, 10, 75, 26);
    // Without this the button could be triggered by Enter in the dialog and start a check unasked.
    m_recheck->setAutoDefault(false);
    connect(m_recheck, &QPushButton::clicked, this, &CCheckSPSfiles::OnRecheck);

    m_list = new CListCtrlEx(this, CListCtrlEx::Mode::OwnItems);
    m_list->setObjectName(QString::number(IDC_LIST));
    m_list->setGeometry(10, 46, 880, 444);
    // Through this the list calls back into the methods at the end of the file for combo items,
    // column colours, edits and sorting.
    m_list->setOwner(this);
    m_list->setShowGrid(true);
    connect(m_list, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex&) { OnListDoubleClick(); });

    m_layout = new controls::DialogLayout(this);
    m_layout->setParent(this);
    m_layout->AddCtrlMapEntry(IDC_LIST, CTRLMAP_EDGE, CTRLMAP_EDGE, CTRLMAP_EDGE, CTRLMAP_EDGE);
    for (const int id : {int(IDC_VERSION_LABEL), int(IDC_VERSION), int(IDC_RECHECK)})
        m_layout->AddCtrlMapEntry(id, CTRLMAP_KEEPSIZE, CTRLMAP_EDGE, CTRLMAP_EDGE, CTRLMAP_KEEPSIZE);
}

CCheckSPSfiles::~CCheckSPSfiles() = default;

// The position of a text is the layout number handed to the checks: 0 for "?", 1 for "1.0", 2 for
// "2.1". The version box, the list cells and VersionFromText all depend on this order, so a new
// version belongs at the end.
const QStringList& CCheckSPSfiles::versionTexts() {
    static const QStringList texts = {QStringLiteral("?"), QStringLiteral("1.0"), QStringLiteral("2.1")};
    return texts;
}

int CCheckSPSfiles::VersionFromText(const QString& text) {
    // "2.1" gives 2. An empty cell or an unlisted text gives -1 here and so becomes 0, the same as
    // "?".
    const int index = int(versionTexts().indexOf(text));
    return index < 0 ? 0 : index;
}

void CCheckSPSfiles::OnInitDialog() {
    if (m_initialised) return;
    m_initialised = true;
    m_layout->LayoutControls(true);
    m_layout->LayoutControls(false);
    m_layout->ClampMinimumSize(controls::DialogLayout::kMinimumSize);
    m_selectLabel->m_textColor = m_app.m_colorclick;
    m_selectLabel->update();

    m_list->m_sortable = 1;
    m_list->m_keepSorted = 1;
    struct Column {
        const char* heading;
        int width;
        unsigned flags;
    };
    // The position in this table becomes the column number, so the order has to agree with the
    // COL_ constants. The type column is hidden but needed: it holds the letter R, S or X that
    // selects the check.
    const Column columns[] = {
        {"filename", 100, LCX_COL_TEXT}, {"version", 50, LCX_COL_COMBOBOX}, {"check", 50, LCX_COL_TEXT},
        {"clean", 180, LCX_COL_TEXT},    {"errror", 400, LCX_COL_TEXT},     {"row", 400, LCX_COL_TEXT},
        {"type", 40, LCX_COL_HIDDEN},
    };
    for (std::size_t c = 0; c < std::size(columns); ++c)
        m_list->AddColumn(int(c), QString::fromLatin1(columns[c].heading), LVCFMT_LEFT, columns[c].width, -1,
                          columns[c].flags);

    m_versionCombo->blockSignals(true);
    m_versionCombo->addItems(versionTexts());
    m_versionCombo->setCurrentIndex(0);
    m_versionCombo->blockSignals(false);
    m_typeCombo->blockSignals(true);
    m_typeCombo->addItems({QStringLiteral("2D"), QStringLiteral("3D")});
    m_typeCombo->setCurrentIndex(0);
    m_typeCombo->blockSignals(false);
    // Connected only after the boxes are filled, since OnVersionChanged shows a message when no
    // row is selected.
    connect(m_versionCombo, &QComboBox::currentIndexChanged, this, &CCheckSPSfiles::OnVersionChanged);
    connect(m_typeCombo, &QComboBox::currentIndexChanged, this, &CCheckSPSfiles::OnTypeChanged);
    // There is nothing to check again until a selection has gone through completely.
    m_recheck->setEnabled(false);
}

void CCheckSPSfiles::showEvent(QShowEvent* event) {
    if (!m_initialised) OnInitDialog();
    QDialog::showEvent(event);
}

void CCheckSPSfiles::reject() {
    done(platform::IDCANCEL);
}

QString CCheckSPSfiles::pathOf(int row) const {
    // The cell may lead out of the folder: with m_folder "/a/b" and the cell "../c/x.r" the path
    // is "/a/b/../c/x.r". An absolute name is returned unchanged.
    return QDir(m_folder).filePath(m_list->GetCellText(row, COL_FILE));
}

// Forgets the last check of a row, including the faulty line number. The clean column stays,
// because cleaning happens only when a row is added and a new check would not write that text
// again.
void CCheckSPSfiles::clearResults(int row) {
    for (const int column : {int(COL_CHECK), int(COL_ERROR), int(COL_ROW)})
        m_list->SetItemText(row, column, QString());
    m_list->SetItemData(row, 0);
}

// Adds a row, cleans the file and detects its version. A false return tells OnSelectFiles to stop,
// with the reason left in the row; a missing companion is only noted and counts as true, so the
// other files are still added.
bool CCheckSPSfiles::addFileRow(const QString& path, const QString& name, char letter, bool mustExist) {
    const int row = m_list->InsertItem(m_list->GetItemCount(), name);
    m_list->SetItemText(row, COL_TYPE, QString(QLatin1Char(letter)));
    if (!mustExist && !QFileInfo::exists(path)) {
        m_list->SetItemText(row, COL_ERROR, QStringLiteral("file does not exists!"));
        return true;
    }
    const sps::CleanOutcome cleaned = sps::CleanTextFile(path);
    // The two special results are dealt with first; after them a positive result is the number of
    // characters removed and 0 means there was nothing to remove.
    if (cleaned.result == sps::CLEAN_TAB_FOUND) {
        m_list->SetItemText(row, COL_CLEAN, QStringLiteral("tab found in %1").arg(QLatin1Char(letter)));
        return false;
    }
    if (cleaned.result == sps::CLEAN_FAILED) {
        m_list->SetItemText(row, COL_ERROR, cleaned.message);
        return false;
    }
    if (cleaned.result > 0)
        m_list->SetItemText(row, COL_CLEAN,
                            QStringLiteral("%1 dirty characters are removed from %2")
                                .arg(cleaned.result)
                                .arg(QLatin1Char(letter)));
    // Comes after the cleaning, so the version is detected from the text that the checks will
    // read.
    m_list->SetItemText(row, COL_VERSION, sps::spsVersionText(sps::DetectSpsLayout(path, letter).layout));
    return true;
}

void CCheckSPSfiles::OnSelectFiles() {
    const QStringList picked = ui().openFileNames(this, QStringLiteral("Select SPS files"), m_folder,
                                                  QStringLiteral("receiver files (*.r *.R);;All Files (*)"));
    // Cancelling the file dialog leaves the present list and folder untouched.
    if (picked.isEmpty()) return;
    m_list->DeleteAllItems();
    for (int i = 0; i < picked.size(); ++i) {
        const QFileInfo info(picked.at(i));
        const QString folder = info.absolutePath();
        if (i == 0) {
            // Must be set before the names are formed, since pathOf resolves every row against
            // this one folder. With first pick "/d/a.R" and second pick "/d/sub/b.R" the rows are
            // named "a.R" and "sub/b.R".
            m_folder = folder;
            m_folderLabel->setText(m_folder);
        }
        // Each file is named in the list relative to the folder of the first pick.
        const QDir dir(folder);
        const QString rName = QDir(m_folder).relativeFilePath(info.absoluteFilePath());
        const QString sName = sps::companionName(info, 'S');
        const QString xName = sps::companionName(info, 'X');
        const auto relative = [&](const QString& name) {
            return QDir(m_folder).relativeFilePath(dir.filePath(name));
        };
        // Only the picked receiver file is taken as existing; its companions are derived names and
        // may be absent. Each pick gives three rows, in the order R, S, X, and a false return ends
        // the selection before any check runs.
        if (!addFileRow(info.absoluteFilePath(), rName, 'R', true)) return;
        if (!addFileRow(dir.filePath(sName), relative(sName), 'S', false)) return;
        if (!addFileRow(dir.filePath(xName), relative(xName), 'X', false)) return;
    }
    m_recheck->setEnabled(true);
    CheckListedFiles();
}

void CCheckSPSfiles::OnRecheck() {
    // The old results have to go first: a row that passes gets only its "OK" written, so an
    // earlier error text and record would stay beside it.
    for (int row = 0; row < m_list->GetItemCount(); ++row)
        clearResults(row);
    CheckListedFiles();
}

void CCheckSPSfiles::CheckListedFiles() {
    const int rows = m_list->GetItemCount();
    std::unique_ptr<platform::Progress> progress = ui().createProgress(this);
    progress->start(QStringLiteral("Checking SPS files..."), 0, rows);
    for (int row = 0; row < rows; ++row) {
        checkRow(row);
        // When step returns false the run ends early, and the rows after this one keep what they
        // showed before.
        if (!progress->step()) break;
    }
    progress->finish();
}

void CCheckSPSfiles::checkRow(int row) {
    const QString path = pathOf(row);
    // Asked again on every check, because a file can appear or vanish after its row was added.
    if (!QFileInfo::exists(path)) {
        m_list->SetItemText(row, COL_ERROR, QStringLiteral("file does not exist!"));
        return;
    }
    const int layout = VersionFromText(m_list->GetCellText(row, COL_VERSION));
    // A row with an unknown version is left unchecked and its check cell empty until a version is
    // chosen for it.
    if (layout == 0) return;
    const QString type = m_list->GetCellText(row, COL_TYPE);
    QString message;
    QString line;
    const int passed =
        type == QStringLiteral("X")
            ? m_check.CheckRelationFile(path, layout, message, line)
            : m_check.CheckPointFile(path, layout, type == QStringLiteral("S") ? 'S' : 'R', message, line);
    // Only a result of exactly 1 counts as passed. Item data 0 then means that there is no faulty
    // line to select.
    if (passed == 1) {
        m_list->SetItemText(row, COL_CHECK, QStringLiteral("OK"));
        m_list->SetItemData(row, 0);
    } else {
        m_list->SetItemText(row, COL_CHECK, QStringLiteral("wrong!"));
        m_list->SetItemText(row, COL_ERROR, message);
        m_list->SetItemText(row, COL_ROW, line);
        // The viewer a double click opens selects the line the message names.
        m_list->SetItemData(row, m_check.m_faultLine.number);
    }
}

void CCheckSPSfiles::OnVersionChanged(int index) {
    const std::vector<int> selected = m_list->GetSelectedRows();
    if (selected.empty()) {
        ui().messageBox(QStringLiteral("No selectet SPS files!"));
        return;
    }
    const QString text = versionTexts().value(index);
    // The version goes to the selected rows only, but the check that follows runs over the whole
    // list.
    for (const int row : selected) {
        m_list->SetItemText(row, COL_VERSION, text);
        clearResults(row);
    }
    CheckListedFiles();
}

void CCheckSPSfiles::OnTypeChanged(int index) {
    // Kept for the person's choice; no check uses it.
    m_type = index == 1 ? 3 : 2;
}

void CCheckSPSfiles::OnListDoubleClick() {
    // With several rows selected only the first one is opened.
    const std::vector<int> selected = m_list->GetSelectedRows();
    if (selected.empty()) {
        ui().messageBox(QStringLiteral("No selected file!"));
        return;
    }
    const int row = selected.front();
    const QString path = pathOf(row);
    if (!QFileInfo::exists(path)) {
        ui().messageBox(QStringLiteral("file does not exist!"));
        return;
    }
    const int layout = VersionFromText(m_list->GetCellText(row, COL_VERSION));
    // The viewer splits each line by the layout, so it cannot be opened while the version is
    // unknown.
    if (layout == 0) {
        ui().messageBox(
            QStringLiteral("You should select SPS version to be able to take the lines into pieces!"));
        return;
    }
    CTableSPSFiles viewer(m_app, this);
    viewer.m_fileName = m_list->GetCellText(row, COL_FILE);
    viewer.m_filePath = path;
    viewer.m_recordLetter = m_list->GetCellText(row, COL_TYPE);
    viewer.m_spsVersion = layout;
    viewer.m_selectLine = int(m_list->GetItemData(row));
    // Run by hand after the fields above are filled in, so that the viewer is set up from them
    // before it is shown.
    viewer.OnInitDialog();
    ui().runModal(viewer);
    // A save moved the file's lines below its note (and up past deleted records): the rows of that file
    // name their faulty line anew.
    if (!viewer.saved()) return;
    // Compares full paths and goes through the whole list, since the same file can stand in more
    // than one row.
    for (int other = 0; other < m_list->GetItemCount(); ++other)
        if (pathOf(other) == path) {
            clearResults(other);
            checkRow(other);
        }
}

// List owner ---------------------------------------------------------------------------------------

void CCheckSPSfiles::getComboItems(CListCtrlEx& list, int column, ComboItemsRequest& request) {
    (void)list;
    // The cell offers the same texts as the version box, so whatever is chosen there can be turned
    // back into a layout number.
    if (column == COL_VERSION) request.items = versionTexts();
}

void CCheckSPSfiles::getColumnColors(CListCtrlEx& list, int column, CellColors& colors) {
    (void)list;
    // The test for zero or more keeps a negative sort column from matching a negative column.
    if (column == m_sortColumn && column >= 0) {
        colors.background = controls::kMarkedColumnBackground;
        colors.text = controls::kMarkedColumnText;
    }
}

void CCheckSPSfiles::cellEdited(CListCtrlEx& list, bool changed, int row, int column, const QString& text) {
    (void)list, (void)changed, (void)text;
    // Other columns do not affect the result. An edit of the version starts a new check of the
    // list even when the text stayed the same.
    if (column != COL_VERSION) return;
    clearResults(row);
    CheckListedFiles();
}

void CCheckSPSfiles::sortColumnChanged(CListCtrlEx& list, int column) {
    (void)list;
    // Remembered for getColumnColors, which marks the column the list is sorted by.
    m_sortColumn = column;
}

#include "moc_CheckSPSfiles.cpp"
