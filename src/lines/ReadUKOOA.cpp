/*
 * Connects the widgets of the import dialog to one UkooaImport object, which holds the rows, their
 * ticks and the chosen references, while the lists only mirror it. Reading files fills the import,
 * fillLinesList copies its rows to the main list, and ticking a box goes back through
 * OnRowChanged, which asks the import whether the tick is accepted. A double click shows the
 * coordinates of one block from file and database side by side, and OnInsertCoordinates hands the
 * ticked rows over for writing. OnInitDialog must run before use because it creates the columns
 * and passes on the project id. List rows can be sorted, so each carries its import row number as
 * item data.
 */
#include "lines/ReadUKOOA.h"

#include "app/zelmorApp.h"
#include "controls/ChildControl.h"
#include "controls/ColorStatic.h"
#include "controls/DialogLayout.h"
#include "controls/ListCtrlEx.h"
#include "controls/Listing.h"
#include "lines/ImportReferences.h"
#include "lines/ProjectReferences.h"
#include "platform/RunClosing.h"
#include "platform/Ui.h"

#include <QComboBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

using controls::child;
using controls::CTRLMAP_EDGE;
using controls::CTRLMAP_KEEPSIZE;
using lines::UkooaImport;

CReadUKOOA::CReadUKOOA(CzelmorApp& app, QWidget* parent)
    : QDialog(parent), m_app(app), m_import(*app.m_mainDb) {
    setObjectName(QString::number(IDD));
    buildControls();
}

CReadUKOOA::~CReadUKOOA() = default;

// Creates the controls at fixed positions for a 980 by 640 dialog and then makes the connections.
// Columns, anchors and texts that depend on the project id wait for OnInitDialog, because the
// caller sets m_projectId after construction.
void CReadUKOOA::buildControls() {
    resize(980, 640);
    m_selectFiles =
        child(this, IDC_SELECT_FILES, new CColorStatic(QStringLiteral("Click here to select UKOOA files!")));
    m_selectFiles->setGeometry(10, 10, 300, 20);
    m_countryLabel = child(this, IDC_COUNTRY_LABEL, new CColorStatic(QStringLiteral("country:")));
    m_countryLabel->setGeometry(10, 40, 70, 20);
    m_countryName = child(this, IDC_COUNTRY, new QLabel);
    m_countryName->setGeometry(85, 40, 200, 20);
    m_projectionLabel = child(this, IDC_PROJECTION_LABEL, new QLabel(QStringLiteral("projection:")));
    m_projectionLabel->setGeometry(10, 66, 70, 20);
    m_projectionCombo = child(this, IDC_PROJECTION, new QComboBox);
    m_projectionCombo->setGeometry(85, 64, 200, 24);
    m_clientLabel = child(this, IDC_CLIENT_LABEL, new CColorStatic(QStringLiteral("client:")));
    m_clientLabel->setGeometry(10, 94, 70, 20);
    m_clientName = child(this, IDC_CLIENT, new QLabel);
    m_clientName->setGeometry(85, 94, 200, 20);
    m_linesInFiles = child(this, IDC_LINES_IN_FILES, new QLabel);
    m_linesInFiles->setGeometry(310, 40, 260, 20);
    m_linesInProject = child(this, IDC_LINES_IN_PROJECT, new CColorStatic);
    m_linesInProject->setGeometry(310, 66, 260, 20);
    m_information = child(this, IDC_INFORMATION, new QPlainTextEdit);
    m_information->setReadOnly(true);
    m_information->setGeometry(590, 10, 380, 120);

    auto* linesHeading = new QLabel(QStringLiteral("---------- lines in UKOOA file ---------"), this);
    linesHeading->setGeometry(10, 140, 260, 18);
    auto* processedHeading = new QLabel(QStringLiteral("----- processed lines -----"), this);
    processedHeading->setGeometry(300, 140, 260, 18);
    auto* fileHeading = new QLabel(QStringLiteral("CDP coordinates in UKOOA file"), this);
    fileHeading->setGeometry(590, 140, 185, 18);
    auto* dbHeading = new QLabel(QStringLiteral("CDP coordinates in database"), this);
    dbHeading->setGeometry(785, 140, 185, 18);

    // The main list stores its own cells because they are edited in place. The two coordinate
    // lists store none and read from the StringCellTable members that OnRowDoubleClick attaches.
    m_lines = child(this, IDC_LINES, new CListCtrlEx(nullptr, CListCtrlEx::Mode::OwnItems));
    m_lines->setGeometry(10, 160, 570, 420);
    m_fileRowsList = child(this, IDC_FILE_ROWS, new CListCtrlEx(nullptr, CListCtrlEx::Mode::OwnerData));
    m_fileRowsList->setGeometry(590, 160, 185, 420);
    m_dbRowsList = child(this, IDC_DB_ROWS, new CListCtrlEx(nullptr, CListCtrlEx::Mode::OwnerData));
    m_dbRowsList->setGeometry(785, 160, 185, 420);

    m_ok =
        child(this, platform::IDOK, new QPushButton(QStringLiteral("Insert/replace  line/CDP coordinates")));
    m_ok->setGeometry(10, 596, 260, 30);
    m_ok->setDefault(true);
    m_ok->setAutoDefault(true);
    m_exit = child(this, platform::IDCANCEL, new QPushButton(QStringLiteral("Exit")));
    m_exit->setGeometry(280, 596, 100, 30);
    // Qt makes push buttons in a dialog auto-default, so Exit would take over the Enter key on
    // getting the focus. Switching that off leaves Enter to the insert button.
    m_exit->setAutoDefault(false);

    connect(m_selectFiles, &CColorStatic::clicked, this, &CReadUKOOA::OnSelectFiles);
    connect(m_countryLabel, &CColorStatic::clicked, this, &CReadUKOOA::OnSelectCountry);
    connect(m_clientLabel, &CColorStatic::clicked, this, &CReadUKOOA::OnSelectClient);
    connect(m_linesInProject, &CColorStatic::clicked, this, &CReadUKOOA::OnListLinesWithoutCoordinates);
    connect(m_projectionCombo, &QComboBox::currentIndexChanged, this, [this] { OnProjectionChanged(); });
    connect(m_ok, &QPushButton::clicked, this, &CReadUKOOA::OnInsertCoordinates);
    connect(m_exit, &QPushButton::clicked, this, &CReadUKOOA::reject);
    connect(m_lines, &QAbstractItemView::doubleClicked, this, [this] { OnRowDoubleClick(); });
    // The model reports text and tick changes through the same signal. Only changes that carry the
    // check state role are passed on, so writing the activity or status text does not count as a
    // tick.
    connect(m_lines->model(), &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles) {
                if (roles.contains(Qt::CheckStateRole)) checksChanged(topLeft.row(), bottomRight.row());
            });
}

// Joins a fixed introduction, one of two paragraphs on which lines are matched, and a closing
// hint. The middle paragraph depends on m_projectId, so the text is right only once the caller has
// set it.
QString CReadUKOOA::informationText() const {
    QString text = QStringLiteral(
        "You can select one or more UKOOA files. Each selected UKOOA file may conatain CDP coordinates of "
        "one ore "
        "more lines. Each row in the file should contain 4 columns, separated by spaces or tab:   lineneme   "
        "cdpnumber easting  northing The line name in the first column must be the same as in the database. "
        "The "
        "CDP number must be in increasing order.");
    if (m_projectId.isEmpty())
        text += QStringLiteral(
            "Those processed lines will be listed which have the same name as in the UKOOA file "
            "and do not belong to any project but have the same country and client as selected.");
    else
        text += QStringLiteral(
            "Those processed lines will be listed which have the same name as in the UKOOA file, "
            "belong to the project and have the same country and client as the project.");
    text += QStringLiteral(
        "Doubleclick the left mouse button to a line bellow the left table, and you can see the "
        "corresponding cdp coordinates in the left table");
    return text;
}

// Finishes the setup that needs m_projectId and m_caption, then branches: free mode makes the
// country and client labels clickable, project mode loads those values and locks them. It must run
// once only, as a second run would add the columns again; the flag set first keeps showEvent from
// repeating it.
void CReadUKOOA::OnInitDialog() {
    m_initialised = true;
    m_layout = std::make_unique<controls::DialogLayout>(this);
    // Anchored from the right: the two row lists keep their widths, the block list takes the rest.
    m_layout->AddCtrlMapEntry(IDC_DB_ROWS, CTRLMAP_KEEPSIZE, CTRLMAP_EDGE, CTRLMAP_EDGE, CTRLMAP_EDGE);
    // The right side hangs on the database list instead of the dialog edge, and the main list
    // hangs on this one in turn. If the dialog grows by 100, the lists at 785 and 590 move to 885
    // and 690, and the main list widens from 570 to 670.
    m_layout->AddCtrlMapEntry(IDC_FILE_ROWS, CTRLMAP_KEEPSIZE, CTRLMAP_EDGE, IDC_DB_ROWS, CTRLMAP_EDGE);
    m_layout->AddCtrlMapEntry(IDC_LINES, CTRLMAP_EDGE, CTRLMAP_EDGE, IDC_FILE_ROWS, CTRLMAP_EDGE);
    m_layout->AddCtrlMapEntry(IDC_INFORMATION, CTRLMAP_EDGE, CTRLMAP_EDGE, CTRLMAP_EDGE, CTRLMAP_KEEPSIZE);
    m_layout->AddCtrlMapEntry(platform::IDOK, CTRLMAP_EDGE, CTRLMAP_KEEPSIZE, CTRLMAP_KEEPSIZE, CTRLMAP_EDGE);
    m_layout->AddCtrlMapEntry(platform::IDCANCEL, CTRLMAP_EDGE, CTRLMAP_KEEPSIZE, CTRLMAP_KEEPSIZE,
                              CTRLMAP_EDGE);
    m_layout->LayoutControls(true);
    m_layout->LayoutControls(false);

    setWindowTitle(m_caption);
    m_lineInserted = 0;
    m_selectFiles->SetClickable(m_app.m_colorclick);
    // Nothing has been read yet, so there is nothing to insert. From here on UpdateOkButton
    // decides.
    m_ok->setEnabled(false);

    m_lines->EnableCheckBoxes();
    m_lines->m_sortable = 1;
    m_lines->m_keepSorted = 1;
    m_lines->SetHeaderDragDrop(true);
    // Column numbers must follow the column order of UkooaImport, since fillLinesList copies cell
    // c of a row to list column c. The hidden index column is needed too: OnRowDoubleClick reads
    // the block number from it.
    m_lines->AddColumn(0, QStringLiteral("line"), LVCFMT_LEFT, 150, -1, LCX_COL_TEXT);
    m_lines->AddColumn(1, QStringLiteral("line_id"), LVCFMT_RIGHT, 50, -1, LCX_COL_HIDDEN);
    m_lines->AddColumn(2, QStringLiteral("index"), LVCFMT_RIGHT, 100, -1, LCX_COL_HIDDEN);
    m_lines->AddColumn(3, QStringLiteral("#cdp"), LVCFMT_RIGHT, 40, -1, LCX_COL_NUMERIC);
    m_lines->AddColumn(4, QStringLiteral("increasing"), LVCFMT_RIGHT, 60, -1, LCX_COL_NUMERIC);
    m_lines->AddColumn(5, QStringLiteral("#oflines"), LVCFMT_RIGHT, 60, -1, LCX_COL_NUMERIC);
    m_lines->AddColumn(6, QStringLiteral("#ofcdp"), LVCFMT_RIGHT, 60, -1, LCX_COL_NUMERIC);
    m_lines->AddColumn(7, QStringLiteral("samecdp"), LVCFMT_RIGHT, 60, -1, LCX_COL_TEXT);
    m_lines->AddColumn(8, QStringLiteral("planed activity"), LVCFMT_LEFT, 140, -1, LCX_COL_TEXT);
    m_lines->AddColumn(9, QStringLiteral("status"), LVCFMT_LEFT, 70, -1, LCX_COL_TEXT);
    // Both coordinate lists get the same four columns, in the order in which OnRowDoubleClick
    // fills its tables: CDP, block, easting, northing.
    for (CListCtrlEx* list : {m_fileRowsList, m_dbRowsList}) {
        list->AddColumn(0, QStringLiteral("CDP"), LVCFMT_RIGHT, 40, -1, LCX_COL_NUMERIC);
        list->AddColumn(1, QStringLiteral("index"), LVCFMT_RIGHT, 40, -1, LCX_COL_HIDDEN);
        list->AddColumn(2, QStringLiteral("easting"), LVCFMT_RIGHT, 70, -1, LCX_COL_NUMERIC);
        list->AddColumn(3, QStringLiteral("northing"), LVCFMT_RIGHT, 70, -1, LCX_COL_NUMERIC);
    }
    m_information->setPlainText(informationText());
    m_markedColumn = 1;

    // The import needs the id before loadProject is called below. An empty id means free mode.
    m_import.setProjectId(m_projectId);
    // In free mode the references come from the pickers and the projection combo, so there is no
    // project to load and the setup ends here.
    if (m_projectId.isEmpty()) {
        m_countryLabel->SetClickable(m_app.m_colorclick);
        m_clientLabel->SetClickable(m_app.m_colorclick);
        return;
    }

    const platform::Status project = m_import.loadProject();
    // After a failed load the dialog stays open, but the references are not copied and the labels
    // stay unclickable, because only free mode turns them on.
    if (!project) {
        platform::ui().messageBox(project.message());
        return;
    }
    m_countryId = m_import.countryId();
    m_clientId = m_import.clientId();
    m_projectionId = m_import.projectionId();
    m_country = m_app.GetCountryName(m_countryId);
    m_client = m_app.GetClientName(m_clientId);
    m_projection = m_app.GetProjectionName(m_projectionId);
    m_project = m_import.projectName();
    m_countryName->setText(m_country);
    m_clientName->setText(m_client);
    // The project dictates country, client and projection, so these controls are greyed out here
    // and the combo is locked further down, once it has been filled and set.
    for (QWidget* w : std::initializer_list<QWidget*>{m_countryName, m_clientName, m_countryLabel,
                                                      m_clientLabel, m_projectionLabel})
        w->setEnabled(false);
    FillProjectionCombo(m_countryId);
    SelectProjection(m_projection);
    m_projectionCombo->setEnabled(false);
}

bool CReadUKOOA::FillProjectionCombo(const QString& countryId) {
    return lines::FillImportProjectionCombo(m_app, *m_projectionCombo, countryId);
}

void CReadUKOOA::SelectProjection(const QString& name) {
    lines::SelectImportProjection(*m_projectionCombo, name);
}

// Takes over the picked country through SetCountry, which also discards the rows already read.
// When the picker returns false, nothing changes.
void CReadUKOOA::OnSelectCountry() {
    QString rowid, name;
    if (lines::PickImportReference(m_app, this, lines::ImportReference::Country, m_country, rowid, name))
        SetCountry(rowid, name);
}

void CReadUKOOA::OnSelectClient() {
    QString rowid, name;
    if (lines::PickImportReference(m_app, this, lines::ImportReference::Client, m_client, rowid, name))
        SetClient(rowid, name);
}

void CReadUKOOA::OnListLinesWithoutCoordinates() {
    // The report makes sense only in project mode and when the two counts differ, the same test by
    // which showCounts makes the label clickable. With 12 lines in the files and 12 in the
    // project, a click does nothing.
    if (m_projectId.isEmpty() || m_import.linesInFiles() == m_import.linesInProject()) return;
    const platform::Result<QStringList> missing = m_import.projectLinesWithoutCoordinates();
    if (!missing) {
        platform::ui().messageBox(missing.message());
        return;
    }
    // The current Unix time in the name keeps reports made in different seconds apart.
    const QString name = QStringLiteral("lines_have no ukooa_%1.txt").arg(m_app.GetUnixTimeNow());
    std::unique_ptr<controls::ReportFile> report = controls::OpenListing(
        m_app, name, QStringLiteral("Lines in project %1 having no UKOOA").arg(m_project));
    if (!report) return;
    report->write(UkooaImport::missingLinesText(*missing));
    controls::CloseAndShowListing(m_app, *report, name);
}

// Changes the country and everything that depends on it: the projections on offer, the chosen
// projection and the rows read so far. The import gets each new value before its rows are dropped
// and the list is rebuilt, so the emptied list and the insert button match the new state.
void CReadUKOOA::SetCountry(const QString& id, const QString& name) {
    m_countryId = id;
    m_country = name;
    m_countryName->setText(name);
    m_import.setCountryId(id);
    // A country without projection (or none, after Clear) leaves none chosen rather than one of the
    // country before.
    if (id.isEmpty() || !FillProjectionCombo(id)) {
        // Clearing the combo would emit currentIndexChanged and run OnProjectionChanged in the
        // middle of this method. The blocker prevents that; the projection is set explicitly just
        // below.
        const QSignalBlocker block(m_projectionCombo);
        m_projectionCombo->clear();
    }
    // The first entry becomes the choice for the new country, and an empty combo gives an empty
    // name. The id is taken from the same index so that name and id belong together.
    m_projection = m_projectionCombo->count() > 0 ? m_projectionCombo->itemText(0) : QString();
    m_projectionId = lines::ImportProjectionId(*m_projectionCombo, 0);
    m_import.setProjectionId(m_projectionId);
    // Rows looked up under another country must not be written under this one.
    m_import.clear();
    fillLinesList();
}

// Works like SetCountry, except that the projection stays, since the projections on offer depend
// on the country alone. The rows read for the former client are dropped and the files must be
// selected again.
void CReadUKOOA::SetClient(const QString& id, const QString& name) {
    m_clientId = id;
    m_client = name;
    m_clientName->setText(name);
    m_import.setClientId(id);
    m_import.clear();
    fillLinesList();
}

// Takes name and id from the current combo entry and passes the id to the import. Unlike a change
// of country or client, this keeps the rows already read.
void CReadUKOOA::OnProjectionChanged() {
    m_projection = m_projectionCombo->currentText();
    m_projectionId = lines::ImportProjectionId(*m_projectionCombo);
    m_import.setProjectionId(m_projectionId);
}

void CReadUKOOA::OnSelectFiles() {
    // Checked before the file dialog opens, so that nobody picks files only to be told afterwards
    // that a reference is absent.
    if (!m_import.referencesChosen()) {
        platform::ui().messageBox(UkooaImport::kChooseReferences);
        return;
    }
    const QStringList paths = platform::ui().openFileNames(
        this, QStringLiteral("Select one or more UKOOA files!"), m_app.m_workingDirectory,
        QStringLiteral("UKOOA files (*.uko *.UKO);;UKOOA files (*.ukooa *.UKOOA);;All Files (*)"));
    // Leaving the file dialog without a choice keeps the rows of the previous reading.
    if (paths.isEmpty()) return;
    // Declared outside the block because it is needed after the progress object is gone. The block
    // ends the progress display before the list is filled or a message box opens.
    platform::Status status;
    {
        // Files of a few hundred megabytes take seconds: the reading shows its progress and can be cancelled.
        std::unique_ptr<platform::Progress> progress = platform::ui().createProgress(this);
        progress->start(QStringLiteral("Reading UKOOA files ..."), 0, 100);
        status = m_import.readFiles(paths, progress.get());
        progress->finish();
    }
    // Runs after a failed reading as well, so the list shows what the import holds now and not the
    // rows of an earlier reading.
    fillLinesList();
    // A cancelled reading fails without a message: the list is empty and the person knows why.
    if (!status && !status.message().isEmpty()) platform::ui().messageBox(status.message());
}

// Rebuilds the main list from the import and brings all that depends on it up to date: the
// coordinate lists, the counts and the insert button. Called whenever the set of import rows may
// have changed; refreshLinesList serves when only their contents did.
void CReadUKOOA::fillLinesList() {
    // SetCheck reports a tick change through the model. Without this flag checksChanged would
    // treat each filled row as a click by the person and send it back to the import.
    m_filling = true;
    m_lines->DeleteAllItems();
    for (int r = 0; r < m_import.rowCount(); ++r) {
        m_lines->InsertItem(r, m_import.cell(r, UkooaImport::ColLine));
        for (int c = 1; c < UkooaImport::ColumnCount; ++c)
            m_lines->SetItemText(r, c, m_import.cell(r, c));
        // Remembers the import row, because the list position stops matching it after a sort.
        // Import rows C, A, B sorted by name appear as A, B, C with item data 1, 2, 0.
        m_lines->SetItemData(r, r);
        m_lines->SetCheck(r, m_import.isChecked(r));
    }
    // Sorting has to wait until the loop is done, since the loop uses r both as import row and as
    // list row.
    m_lines->SetSortColumns({1});
    m_filling = false;
    // The coordinate lists may still show a block of the former rows, so they are emptied until
    // the next double click.
    m_fileRowsList->DetachCellData();
    m_dbRowsList->DetachCellData();
    showCounts();
    UpdateOkButton();
}

// Rewrites texts and ticks of the existing items after a write without deleting them. The import
// row comes from the item data, and column 0, the line name, is left as it is.
void CReadUKOOA::refreshLinesList() {
    m_filling = true;
    for (int row = 0; row < m_lines->GetItemCount(); ++row) {
        const int r = int(m_lines->GetItemData(row));
        for (int c = 1; c < UkooaImport::ColumnCount; ++c)
            m_lines->SetItemText(row, c, m_import.cell(r, c));
        m_lines->SetCheck(row, m_import.isChecked(r));
    }
    m_filling = false;
    UpdateOkButton();
}

// Shows how many lines the files name and, in project mode, how many of them the project has. If
// the counts differ, say 10 and 8, the second label becomes clickable and leads to the report.
void CReadUKOOA::showCounts() {
    m_linesInFiles->setText(QStringLiteral("%1 lines found in UKOOA files").arg(m_import.linesInFiles()));
    if (m_projectId.isEmpty()) return;
    m_linesInProject->setText(QStringLiteral("%1 lines found in project").arg(m_import.linesInProject()));
    if (m_import.linesInFiles() != m_import.linesInProject())
        m_linesInProject->SetClickable(m_app.m_colorclick);
    else
        m_linesInProject->m_textColor = 0;
    // The text colour may have been set directly in the field, which repaints nothing by itself.
    m_linesInProject->update();
}

// Passes each row of the changed range, both ends included, to OnRowChanged. Changes made by the
// dialog itself are ignored while m_filling is set.
void CReadUKOOA::checksChanged(int first, int last) {
    if (m_filling) return;
    for (int row = first; row <= last; ++row)
        OnRowChanged(row);
}

// Offers the new tick to the import, which has the last word, and takes it back in the list if the
// import answers differently: a wanted true answered with false clears the box again. The activity
// text is then reread because it can depend on the tick. Rows outside the list are ignored.
void CReadUKOOA::OnRowChanged(int row) {
    if (row < 0 || row >= m_lines->GetItemCount()) return;
    const int r = int(m_lines->GetItemData(row));
    const bool wanted = m_lines->GetCheck(row);
    const bool checked = m_import.setChecked(r, wanted);
    // The former value is put back at the end instead of false, so a call made while the list is
    // being filled does not end that state early.
    const bool filling = m_filling;
    m_filling = true;
    if (checked != wanted) m_lines->SetCheck(row, checked);
    m_lines->SetItemText(row, UkooaImport::ColActivity, m_import.cell(r, UkooaImport::ColActivity));
    m_filling = filling;
    UpdateOkButton();
}

void CReadUKOOA::UpdateOkButton() {
    m_ok->setEnabled(m_import.canWrite());
}

// Uses the first selected row, not the clicked position, finds its block number and loads that
// block's rows from file and database into the two lists. Database rows that differ from the file
// are selected to make them stand out.
void CReadUKOOA::OnRowDoubleClick() {
    const std::vector<int> selected = m_lines->GetSelectedRows();
    if (selected.empty()) return;
    const int block = m_lines->GetCellText(selected.front(), UkooaImport::ColIndex).toInt();
    const std::vector<lines::UkooaCdpRecord> fileRows = m_import.fileRowsOfBlock(block);
    const std::vector<lines::UkooaCdpRecord> dbRows = m_import.dbRowsOfBlock(block);
    auto fill = [](StringCellTable& table, const std::vector<lines::UkooaCdpRecord>& rows) {
        table.reset(4);
        for (const lines::UkooaCdpRecord& r : rows)
            table.appendRow({QString::number(r.cdp), QString::number(r.block),
                             lines::metresText(double(r.easting)), lines::metresText(double(r.northing))});
    };
    // The lists read straight from the member tables, so they are detached before the tables are
    // refilled and attached again only when both are complete. The tables are members because they
    // must outlive this call.
    m_fileRowsList->DetachCellData();
    m_dbRowsList->DetachCellData();
    fill(m_fileRowsCells, fileRows);
    fill(m_dbRowsCells, dbRows);
    m_fileRowsList->SetCellData(&m_fileRowsCells);
    m_dbRowsList->SetCellData(&m_dbRowsCells);

    const std::vector<int> differing = UkooaImport::differingRows(fileRows, dbRows);
    for (int row : differing)
        m_dbRowsList->SetItemSelected(row, true);
    if (!differing.empty()) {
        // Makes the first differing row current without touching the selection. Any other flag
        // than NoUpdate could undo the marking of the rows selected just above.
        m_dbRowsList->selectionModel()->setCurrentIndex(m_dbRowsList->model()->index(differing.front(), 0),
                                                        QItemSelectionModel::NoUpdate);
        m_dbRowsList->EnsureVisible(differing.front());
    }
}

// Writes the ticked rows and reports the outcome. The test is repeated here because the method is
// public and can be called without the button.
void CReadUKOOA::OnInsertCoordinates() {
    if (!m_import.canWrite()) return;
    // Collects the import rows in the order shown on screen, so that write receives the person's
    // sorting. A list showing import rows 1, 2, 0 gives exactly that sequence.
    std::vector<int> order;
    for (int row = 0; row < m_lines->GetItemCount(); ++row)
        order.push_back(int(m_lines->GetItemData(row)));
    lines::WriteResult result;
    {
        std::unique_ptr<platform::Progress> progress = platform::ui().createProgress(this);
        result = m_import.write(*progress, order);
    }
    // Copied for every outcome, as the caller looks at the dialog and not at the import. The list
    // is refreshed for every outcome too, before a message box opens.
    m_lineInserted = m_import.m_lineInserted;
    refreshLinesList();
    if (result.outcome == lines::WriteResult::Outcome::Failed) platform::ui().messageBox(result.message);
    // The ticked lines are written as one unit: after a Cancel none of them is.
    if (result.outcome == lines::WriteResult::Outcome::Cancelled)
        platform::ui().messageBox(platform::wholeRunCancelled(
            {QStringLiteral("line"), QStringLiteral("lines"), QStringLiteral("inserted")}));
}

// Colours the marked column of the main list. The two coordinate lists have the same owner
// interface but keep the colours they came with.
void CReadUKOOA::getColumnColors(CListCtrlEx& list, int column, CellColors& colors) {
    if (&list == m_lines && column == m_markedColumn) {
        colors.background = controls::kMarkedColumnBackground;
        colors.text = controls::kMarkedColumnText;
    }
}

void CReadUKOOA::sortColumnChanged(CListCtrlEx& list, int column) {
    if (&list == m_lines) m_markedColumn = column;
}

// Ends with the platform's cancel code instead of QDialog's own Rejected value. Qt also routes the
// Escape key and closing the window through here, so they give the caller the same result as Exit.
void CReadUKOOA::reject() {
    done(platform::IDCANCEL);
}

// The setup runs before the base class handles the event, so the dialog appears complete. Later
// show events skip it.
void CReadUKOOA::showEvent(QShowEvent* event) {
    if (!m_initialised) OnInitDialog();
    QDialog::showEvent(event);
}

#include "moc_ReadUKOOA.cpp"
