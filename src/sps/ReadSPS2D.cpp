/*
 * Runs the dialog that picks 2D SPS receiver files, checks them and imports them into the
 * database. Picking files makes m_import build rows of receiver, source and relation files, a
 * check follows at once, and Process then imports. The rows live in m_import and the list mirrors
 * them: fillList and showRow copy rows to the list, OnRowChanged takes ticks back, and m_filling
 * tells the two directions apart. The chosen references are kept in the dialog and handed over by
 * pushReferences before a listing, check or import. Closing the dialog refreshes the tables the
 * import touched.
 */
#include "sps/ReadSPS2D.h"

#include "app/EditorRequests.h"
#include "app/Windows.h"
#include "app/zelmorApp.h"
#include "controls/ChildControl.h"
#include "controls/ColorStatic.h"
#include "controls/DialogLayout.h"
#include "controls/ListCtrlEx.h"
#include "controls/Listing.h"
#include "controls/MarkedColumn.h"
#include "controls/SelectOne.h"
#include "lines/GlobalTableLines.h"
#include "lines/ImportReferences.h"
#include "platform/Ui.h"
#include "sps/SpsLayout.h"
#include "sps/TableSPSFiles.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>

using controls::child;
using controls::CTRLMAP_EDGE;
using controls::CTRLMAP_KEEPSIZE;
using platform::ui;
using sps::SpsImport2D;

namespace {

// The position carries the meaning: 0 to 2 show the file of list column 0 to 2 (R, S, X), 3 to 5
// show the columns of the same three files. The click handler and the placing of the labels both
// rely on this order.
constexpr int kShowIds[6] = {CReadSPS2D::IDC_SHOW_R_FILE,    CReadSPS2D::IDC_SHOW_S_FILE,
                             CReadSPS2D::IDC_SHOW_X_FILE,    CReadSPS2D::IDC_SHOW_R_COLUMNS,
                             CReadSPS2D::IDC_SHOW_S_COLUMNS, CReadSPS2D::IDC_SHOW_X_COLUMNS};

} // namespace

// Only the controls are made here. What depends on the project, the references or m_spsOnly waits
// for OnInitDialog, since the caller sets those members after construction.
CReadSPS2D::CReadSPS2D(CzelmorApp& app, QWidget* parent) : QDialog(parent), m_app(app), m_import(app) {
    setObjectName(QString::number(IDD));
    setWindowTitle(QStringLiteral("Select SPS files to be inserted!"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    buildControls();
}

// Refreshes open tables whichever button closed the dialog, because Cancel undoes nothing that
// Process did. Inserted processed lines need the whole lines table read again; if lines were only
// linked or unlinked, rewriting their rows can be enough.
CReadSPS2D::~CReadSPS2D() {
    using app::GlobalTable;
    using app::Windows;
    if (!m_import.m_insertedLineIds.isEmpty()) {
        Windows::refreshIfCreated(GlobalTable::Lines);
    } else if (!m_import.m_unlinkedLineIds.isEmpty() && Windows::created(GlobalTable::Lines) &&
               m_app.m_modelessLines != 0) {
        // Only the linked or unlinked rows change: the lines table rewrites them in place.
        if (Windows::table(GlobalTable::Lines) == &lines::GlobalTableLines::instance())
            lines::GlobalTableLines::instance().UpdateRows(m_import.m_unlinkedLineIds);
        else
            Windows::refreshIfCreated(GlobalTable::Lines);
    }
    // Replaced acquired lines count like inserted ones, as an open Sps2D table would go on showing
    // their old values. The flag leaves the reload to the opener, so that it is not done twice.
    const bool acquiredTouched =
        !m_import.m_insertedAlineIds.isEmpty() || !m_import.m_replacedAlineIds.isEmpty();
    if (acquiredTouched && !m_openerReloadsAcquiredLines) Windows::refreshIfCreated(GlobalTable::Sps2D);
}

void CReadSPS2D::buildControls() {
    resize(920, 640);
    m_countryLabel = child(this, IDC_COUNTRY_LABEL, new CColorStatic(QStringLiteral("country:")));
    m_countryLabel->setGeometry(10, 10, 80, 20);
    m_country = child(this, IDC_COUNTRY, new QLabel);
    m_country->setGeometry(95, 10, 200, 20);
    auto* projectionLabel = child(this, IDC_PROJECTION_LABEL, new QLabel(QStringLiteral("projection:")));
    projectionLabel->setGeometry(310, 10, 80, 20);
    m_projectionCombo = child(this, IDC_PROJECTION, new QComboBox);
    m_projectionCombo->setGeometry(395, 8, 200, 24);
    m_contractorLabel = child(this, IDC_CONTRACTOR_LABEL, new CColorStatic(QStringLiteral("contractor:")));
    m_contractorLabel->setGeometry(10, 40, 80, 20);
    m_contractor = child(this, IDC_CONTRACTOR, new CColorStatic);
    m_contractor->setGeometry(95, 40, 200, 20);
    m_clientLabel = child(this, IDC_CLIENT_LABEL, new CColorStatic(QStringLiteral("client:")));
    m_clientLabel->setGeometry(310, 40, 80, 20);
    m_client = child(this, IDC_CLIENT, new QLabel);
    m_client->setGeometry(395, 40, 200, 20);
    m_selectFiles = child(this, IDC_SELECT_FILES, new CColorStatic(QStringLiteral("select SPS files:")));
    m_selectFiles->setGeometry(10, 70, 120, 20);
    m_folder = child(this, IDC_FOLDER, new CColorStatic);
    m_folder->setGeometry(135, 70, 440, 20);
    auto* versionLabel = child(this, IDC_VERSION_LABEL, new QLabel(QStringLiteral("sps version:")));
    versionLabel->setGeometry(650, 70, 80, 20);
    m_versionCombo = child(this, IDC_VERSION, new QComboBox);
    m_versionCombo->setGeometry(735, 68, 70, 24);
    m_recheck = child(this, IDC_RECHECK, new QPushButton(QStringLiteral("Recheck")));
    m_recheck->setGeometry(815, 66, 95, 28);
    // Buttons in a QDialog are auto-default, so Enter pressed in another control could trigger
    // one. Turned off here and for the three buttons below, it cannot start a check or an import
    // that way.
    m_recheck->setAutoDefault(false);

    const char* showTexts[6] = {"show file",    "show file",    "show file",
                                "show columns", "show columns", "show column"};
    const int showX[3] = {10, 200, 390};
    // i % 3 picks the file's position and the second half is moved 80 to the right: label 1 stands
    // at 200, label 4 at 200 + 80 = 280, in the same row.
    for (int i = 0; i < 6; ++i) {
        m_showLabels[i] = child(this, kShowIds[i], new CColorStatic(QString::fromLatin1(showTexts[i])));
        m_showLabels[i]->setGeometry(showX[i % 3] + (i < 3 ? 0 : 80), 100, 90, 20);
    }

    m_list = child(this, IDC_LIST, new CListCtrlEx(nullptr, CListCtrlEx::Mode::OwnItems));
    m_list->setGeometry(10, 125, 900, 330);
    m_list->setOwner(this);
    m_help = child(this, IDC_HELP, new QPlainTextEdit);
    m_help->setReadOnly(true);
    m_help->setGeometry(10, 465, 900, 115);

    m_process = child(this, IDC_PROCESS, new QPushButton(QStringLiteral("Process")));
    m_process->setGeometry(10, 595, 100, 30);
    m_process->setAutoDefault(false);
    m_exit = child(this, platform::IDOK, new QPushButton(QStringLiteral("Exit")));
    m_exit->setGeometry(120, 595, 100, 30);
    m_exit->setAutoDefault(false);
    m_cancel = child(this, platform::IDCANCEL, new QPushButton(QStringLiteral("Cancel")));
    m_cancel->setGeometry(230, 595, 100, 30);
    m_cancel->setAutoDefault(false);

    connect(m_countryLabel, &CColorStatic::clicked, this, &CReadSPS2D::OnSelectCountry);
    connect(m_clientLabel, &CColorStatic::clicked, this, &CReadSPS2D::OnSelectClient);
    connect(m_contractorLabel, &CColorStatic::clicked, this, &CReadSPS2D::OnSelectContractor);
    connect(m_contractor, &CColorStatic::clicked, this, &CReadSPS2D::OnSelectContractor);
    connect(m_selectFiles, &CColorStatic::clicked, this, &CReadSPS2D::OnSelectFiles);
    connect(m_folder, &CColorStatic::clicked, this, &CReadSPS2D::OnSelectFiles);
    connect(m_recheck, &QPushButton::clicked, this, &CReadSPS2D::CheckSpsFiles);
    for (int i = 0; i < 6; ++i)
        connect(m_showLabels[i], &CColorStatic::clicked, this, [this, i] {
            if (i < 3)
                OnShowFile(i);
            else
                OnShowColumns(i - 3);
        });
    connect(m_process, &QPushButton::clicked, this, &CReadSPS2D::InsertSpsFiles);
    connect(m_exit, &QPushButton::clicked, this, [this] { done(platform::IDOK); });
    connect(m_cancel, &QPushButton::clicked, this, &CReadSPS2D::reject);
    // A tick by the user reaches the rows here. Ticks written by fillList and showRow change the
    // model too; m_filling keeps them from being taken for the user's, and changes of other roles,
    // such as a new text, are passed over.
    connect(m_list->model(), &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles) {
                if (m_filling || !roles.contains(Qt::CheckStateRole)) return;
                for (int row = topLeft.row(); row <= bottomRight.row(); ++row)
                    OnRowChanged(row);
            });
}

CColorStatic* CReadSPS2D::label(int id) const {
    return findChild<CColorStatic*>(QString::number(id));
}

QString CReadSPS2D::textOf(int id) const {
    if (auto* l = findChild<QLabel*>(QString::number(id))) return l->text();
    return QString();
}

// The text depends on the mode: processed lines are described only when m_spsOnly is 0, and
// linking to a project only with a project id. So it must run after the caller has set both.
QString CReadSPS2D::helpText() const {
    QString text = QStringLiteral(
        "Initially the SPS versions of R,S,X files are guessed from the position of line number of the first "
        "line "
        "of R and S files and the position of the source line of X file. If it corresponts to any version, "
        "then "
        "the structure of all lines are checked assuming the determinined SPS version by checking the "
        "existence of "
        "space in all extructed items If the initial version is undetermined, or the check of the lines "
        "structure "
        "is failed, or the successfully determined SPS versions of R,S and X file are different, a '?' mark "
        "is "
        "listed.SPS files are checked for first character, line length and .,-,a-z,A-Z,0-9 characters. The "
        "acquired lines of the same name, country and projection searched in the database. The number of "
        "such "
        "hits is in the column 'SPS in db 'If more then 1 acquired lines exist in the database, nothing will "
        "be "
        "done with these lines. If 1, it will be replaced, if 0, it will be inserted.\r\n");
    if (m_spsOnly == 0) {
        text += QStringLiteral("The processed lines of the same name,country,projection and client are also "
                               "searched. The number of "
                               "hits are in column '#proc'. If it is 0, processed line will be inserted ");
        if (!m_projectId.isEmpty())
            text += QStringLiteral("and if the SPS exists or inserted, will be linked to it. The processed "
                                   "line will be linked to the "
                                   "project. If more then 1 processed line exist, nothing will be done.");
        else
            text += QStringLiteral("and if the SPS exists or inserted, will be linked to it.");
    }
    text += QStringLiteral(
        "\r\n\r\nA program ellenőrzi, hogy az alábbi legfontosabb adatokat tartalmaazák-e a fájlok:\r\nR és "
        "S: "
        "line_name,point_number,point_index,point_code,easting,northing,elevation\r\nX: "
        "field_record_number,field_record_increment,instrument_code,source_line_name,source_point_number,"
        "source_"
        "point_index,from_channel,to_channel,channel_increment,receiver_line_name,from_receiver,to_receiver,"
        "receiver_index\r\nAz X fájban azt is ellenőrzi, hogy a csatornák száma megegyzik-e a receiver "
        "pontok "
        "számával.");
    return text;
}

// Runs once: either the caller calls it after filling the members, or showEvent does at the first
// show. A second run would add the list columns and version entries again and connect the combo
// signals twice.
void CReadSPS2D::OnInitDialog() {
    if (m_initialised) return;
    m_initialised = true;
    m_layout = std::make_unique<controls::DialogLayout>(this);
    m_layout->AddCtrlMapEntry(IDC_LIST, CTRLMAP_EDGE, CTRLMAP_EDGE, CTRLMAP_EDGE, CTRLMAP_EDGE);
    m_layout->AddCtrlMapEntry(IDC_HELP, CTRLMAP_EDGE, CTRLMAP_KEEPSIZE, CTRLMAP_EDGE, CTRLMAP_EDGE);
    for (const int id : {int(IDC_VERSION_LABEL), int(IDC_VERSION), int(IDC_RECHECK)})
        m_layout->AddCtrlMapEntry(id, CTRLMAP_KEEPSIZE, CTRLMAP_EDGE, CTRLMAP_EDGE, CTRLMAP_KEEPSIZE);
    for (const int id : {int(IDC_PROCESS), int(platform::IDOK), int(platform::IDCANCEL)})
        m_layout->AddCtrlMapEntry(id, CTRLMAP_EDGE, CTRLMAP_KEEPSIZE, CTRLMAP_KEEPSIZE, CTRLMAP_EDGE);
    m_layout->LayoutControls(true);
    m_layout->LayoutControls(false);
    m_layout->ClampMinimumSize(controls::DialogLayout::kMinimumSize);

    {
        const QSignalBlocker block(m_versionCombo);
        m_versionCombo->addItems(SpsImport2D::versionTexts());
        m_versionCombo->setCurrentIndex(0);
    }
    // Connected after the combo is filled, as OnVersionChanged starts a check, which opens a
    // listing.
    connect(m_versionCombo, &QComboBox::currentIndexChanged, this, &CReadSPS2D::OnVersionChanged);

    m_list->EnableCheckBoxes();
    m_list->m_keepSorted = 1;
    m_list->m_sortable = 0;
    struct Column {
        const char* heading;
        int format;
        int width;
        unsigned flags;
    };
    // The order must match the COL_ constants of SpsImport2D, because the index serves both as the
    // list column and as the argument of cell(). Columns 0 to 2 must also stay R, S and X, as the
    // show labels pass their number on as a column.
    const Column columns[SpsImport2D::COLUMN_COUNT] = {
        {"receiver files", LVCFMT_LEFT, 90, LCX_COL_TEXT},
        {"source files", LVCFMT_LEFT, 90, LCX_COL_TEXT},
        {"relation files", LVCFMT_LEFT, 90, LCX_COL_TEXT},
        {"version", LVCFMT_LEFT, 60, LCX_COL_COMBOBOX},
        // Wide enough for a check's reason: the file's letter, the line and what is wrong.
        {"check", LVCFMT_LEFT, 320, LCX_COL_TEXT},
        {"clean", LVCFMT_LEFT, 160, LCX_COL_TEXT},
        {"line", LVCFMT_LEFT, 0, LCX_COL_HIDDEN},
        {"line_id", LVCFMT_LEFT, 0, LCX_COL_HIDDEN},
        {"SPS in db", LVCFMT_RIGHT, 60, LCX_COL_NUMERIC},
        {"SPS action", LVCFMT_RIGHT, 70, LCX_COL_TEXT},
        {"proc in db", LVCFMT_RIGHT, 45, LCX_COL_NUMERIC},
        {"procline action", LVCFMT_RIGHT, 90, LCX_COL_TEXT},
        {"status", LVCFMT_LEFT, 300, LCX_COL_TEXT},
    };
    for (int c = 0; c < SpsImport2D::COLUMN_COUNT; ++c) {
        unsigned flags = columns[c].flags;
        // Acquired lines only: the processed-line columns are not shown.
        if (m_spsOnly != 0 && (c == SpsImport2D::COL_PROC_IN_DB || c == SpsImport2D::COL_PROC_ACTION))
            flags = LCX_COL_HIDDEN;
        m_list->AddColumn(c, QString::fromLatin1(columns[c].heading), columns[c].format, columns[c].width, -1,
                          flags);
    }

    for (CColorStatic* l : {m_selectFiles, m_countryLabel, m_contractorLabel, m_clientLabel})
        l->SetClickable(m_app.m_colorclick);

    // With a project, its own country, client and projection replace whatever the caller passed
    // in. They are locked, with a single entry in the projection combo, so that the user cannot
    // import under references that differ from the project's. The contractor stays open to choice.
    if (!m_projectId.isEmpty()) {
        const auto ids = m_import.projectIds(m_projectId);
        if (!ids) {
            ui().messageBox(ids.message());
            return;
        }
        m_countryId = ids->countryId;
        m_countryName = m_app.GetCountryName(m_countryId);
        m_clientId = ids->clientId;
        m_clientName = m_app.GetClientName(m_clientId);
        m_projectionId = ids->projectionId;
        m_projectionName = m_app.GetProjectionName(m_projectionId);
        m_countryLabel->setEnabled(false);
        m_clientLabel->setEnabled(false);
        const QSignalBlocker block(m_projectionCombo);
        m_projectionCombo->clear();
        m_projectionCombo->addItem(m_projectionName, m_projectionId);
        m_projectionCombo->setCurrentIndex(0);
        m_projectionCombo->setEnabled(false);
    } else if (!m_projectionName.isEmpty()) {
        const QSignalBlocker block(m_projectionCombo);
        m_projectionCombo->addItem(m_projectionName, m_projectionId);
        m_projectionCombo->setCurrentIndex(0);
    }
    connect(m_projectionCombo, &QComboBox::currentIndexChanged, this, &CReadSPS2D::OnProjectionChanged);

    if (m_spsOnly != 0) {
        setWindowTitle(QStringLiteral("Insert or replace SPS files"));
        m_clientLabel->setText(QString());
    } else if (!m_projectId.isEmpty()) {
        setWindowTitle(
            QStringLiteral(
                "Insert SPS files bellow and create processed lines if not exist! Link them to project %1.")
                .arg(m_projectName));
    } else {
        setWindowTitle(QStringLiteral("Insert SPS files bellow and create processed lines if not exist!"));
    }
    m_helpText = helpText();
    showMembers();
    m_sortColumn = 0;
    m_fileCount = 0;
    // There are no rows yet. Once a check has run, UpdateProcessButton enables the labels, and
    // Process if there is work.
    m_process->setEnabled(false);
    for (CColorStatic* l : m_showLabels)
        l->setEnabled(false);
}

void CReadSPS2D::showEvent(QShowEvent* event) {
    if (!m_initialised) OnInitDialog();
    QDialog::showEvent(event);
}

// Also taken by Escape and the window's close button, so that the caller gets IDCANCEL there too.
void CReadSPS2D::reject() {
    done(platform::IDCANCEL);
}

void CReadSPS2D::showMembers() {
    m_country->setText(m_countryName);
    m_client->setText(m_clientName);
    m_contractor->setText(m_contractorName);
    m_folder->setText(m_import.m_folder);
    m_help->setPlainText(m_helpText);
}

// m_import works on its own set of the references. Call this before a step that reads them;
// otherwise a country or contractor chosen since the last step would be ignored and the old ids
// used.
void CReadSPS2D::pushReferences() {
    m_import.m_spsOnly = m_spsOnly;
    m_import.m_projectId = m_projectId;
    m_import.m_countryId = m_countryId;
    m_import.m_clientId = m_clientId;
    m_import.m_projectionId = m_projectionId;
    m_import.m_contractorId = m_contractorId;
}

// References ---------------------------------------------------------------------------------------

void CReadSPS2D::OnSelectCountry() {
    QString rowid, name;
    if (!lines::PickImportReference(m_app, this, lines::ImportReference::Country, m_countryName, rowid, name))
        return;
    m_countryId = rowid;
    m_countryName = name;
    m_country->setText(name);
    FillProjections(m_countryId);
}

void CReadSPS2D::OnSelectClient() {
    QString rowid, name;
    if (!lines::PickImportReference(m_app, this, lines::ImportReference::Client, m_clientName, rowid, name))
        return;
    m_clientId = rowid;
    m_clientName = name;
    m_client->setText(name);
}

void CReadSPS2D::OnSelectContractor() {
    // The contractor is optional: OnSelectFiles does not ask for it. The id and the name are taken
    // only on OK, so a cancelled choice keeps the old pair.
    CSelectOne dlg(m_app, this);
    dlg.m_caption = QStringLiteral("Select contractor!");
    dlg.m_table = QStringLiteral("contractors");
    dlg.m_column = QStringLiteral("contractor");
    dlg.m_value = m_contractorName;
    if (ui().runModal(dlg) != platform::IDOK) return;
    m_contractorId = dlg.m_rowid;
    m_contractorName = dlg.m_value;
    m_contractor->setText(m_contractorName);
}

void CReadSPS2D::FillProjections(const QString& countryId) {
    // If the combo could not be filled, the projection members stay. After a fill
    // OnProjectionChanged is called directly, because a fill that ends on the same index need not
    // raise currentIndexChanged, and the id would still be the old country's.
    if (!lines::FillImportProjectionCombo(m_app, *m_projectionCombo, countryId)) return;
    OnProjectionChanged(m_projectionCombo->currentIndex());
}

void CReadSPS2D::OnProjectionChanged(int index) {
    // itemText gives an empty string for index -1, which an emptied combo reports; OnSelectFiles
    // then refuses to go on for want of a projection.
    m_projectionName = m_projectionCombo->itemText(index);
    m_projectionId = lines::ImportProjectionId(*m_projectionCombo, index);
}

// Files --------------------------------------------------------------------------------------------

void CReadSPS2D::OnSelectFiles() {
    // As the help text says, existing lines are sought by name, country and projection, and
    // processed lines by client too; hence the client is asked for only when m_spsOnly is 0.
    if (m_countryName.isEmpty() || m_projectionName.isEmpty()) {
        ui().messageBox(QStringLiteral("The country and projection must be selected first!"));
        return;
    }
    if (m_spsOnly == 0 && m_clientName.isEmpty()) {
        ui().messageBox(QStringLiteral("The client must be selected!"));
        return;
    }
    const QString start = m_import.m_folder.isEmpty() ? m_app.m_workingDirectory : m_import.m_folder;
    const QStringList picked = ui().openFileNames(this, QStringLiteral("Select SPS receiver files!"), start,
                                                  QStringLiteral("receiver files (*.r *.R);;All Files (*)"));
    if (picked.isEmpty()) return;
    m_files = picked;
    m_fileCount = int(picked.size());
    BuildSpsFileTriples();
    showMembers();
    setWindowTitle(m_titleAfterPick);
}

void CReadSPS2D::BuildSpsFileTriples() {
    pushReferences();
    // The list is filled even when this fails, so it shows the rows m_import holds at that point;
    // the check runs only after a success.
    const platform::Status listed = m_import.BuildSpsFileTriples(m_files);
    fillList();
    if (!listed) {
        ui().messageBox(listed.message());
        return;
    }
    CheckSpsFiles();
}

// Runs again after a change that can alter a result: new files, another version or a saved edit.
// The listing is opened first, and if that fails nothing is checked and the rows stay as they are.
// The findings are written and the listing closed before a failure is reported, so what was found
// up to then can still be read.
void CReadSPS2D::CheckSpsFiles() {
    const QString name = QStringLiteral("spscheck_2D_%1.txt").arg(m_app.GetUnixTimeNow());
    std::unique_ptr<controls::ReportFile> listing =
        controls::OpenListing(m_app, name, QStringLiteral("Errors in SPS files"));
    if (!listing) return;
    pushReferences();
    QStringList findings;
    const platform::Status checked = m_import.CheckSpsFiles(&findings);
    for (const QString& finding : findings)
        listing->write(finding);
    controls::CloseReport(*listing);
    fillList();
    if (!checked) {
        ui().messageBox(checked.message());
        return;
    }
    UpdateProcessButton();
}

void CReadSPS2D::fillList() {
    // m_filling stays set over both loops, so the ticks written here do not come back as the
    // user's. Rows are rebuilt only when their number differs; otherwise they are rewritten in
    // place. InsertItem gives a new row its first cell and showRow the rest.
    m_filling = true;
    if (m_list->GetItemCount() != m_import.rowCount()) {
        m_list->DeleteAllItems();
        for (int row = 0; row < m_import.rowCount(); ++row)
            m_list->InsertItem(row, m_import.row(row).cell(0));
    }
    for (int row = 0; row < m_import.rowCount(); ++row)
        showRow(row);
    m_filling = false;
}

void CReadSPS2D::showRow(int row) {
    const SpsImport2D::Row& r = m_import.row(row);
    for (int c = 0; c < SpsImport2D::COLUMN_COUNT; ++c)
        if (m_list->GetCellText(row, c) != r.cell(c)) m_list->SetItemText(row, c, r.cell(c));
    if (m_list->GetCheck(row) != r.ticked) m_list->SetCheck(row, r.ticked);
}

void CReadSPS2D::OnRowChanged(int row) {
    if (row < 0 || row >= m_import.rowCount()) return;
    // m_import may answer the tick by changing the row, so the row is shown again at once.
    // m_filling keeps that from calling this method anew, and its former value is put back rather
    // than false, so that a fill under way would not be ended here.
    m_import.OnRowChanged(row, m_list->GetCheck(row));
    const bool filling = m_filling;
    m_filling = true;
    showRow(row);
    m_filling = filling;
    UpdateProcessButton();
}

void CReadSPS2D::UpdateProcessButton() {
    m_process->setEnabled(m_import.HasWork());
    for (CColorStatic* l : m_showLabels) {
        l->setEnabled(true);
        l->SetClickable(m_app.m_colorclick);
    }
}

void CReadSPS2D::OnVersionChanged(int index) {
    // value() gives an empty string for an index out of range. With no row selected nothing gets
    // the version and only the check is repeated.
    const QString text = SpsImport2D::versionTexts().value(index);
    for (const int row : m_list->GetSelectedRows())
        m_import.SetVersion(row, text);
    fillList();
    CheckSpsFiles();
}

// column is 0, 1 or 2 for the R, S or X file and chooses the message. With several rows selected
// the first one returned is used; -1 means that the user has been told and the caller should just
// return.
int CReadSPS2D::selectedRowOrTold(int column) {
    const std::vector<int> selected = m_list->GetSelectedRows();
    if (!selected.empty()) return selected.front();
    static const char* messages[3] = {"No selected reciver file!", "No selected source file!",
                                      "No selected reletion file!"};
    ui().messageBox(QString::fromLatin1(messages[column]));
    return -1;
}

void CReadSPS2D::OnShowFile(int column) {
    const int row = selectedRowOrTold(column);
    if (row < 0) return;
    controls::OpenInTextEditor(m_app, m_import.pathOf(row, column));
}

void CReadSPS2D::OnShowColumns(int column) {
    const int row = selectedRowOrTold(column);
    if (row < 0) return;
    // The viewer is opened with one known layout, so a row whose version is neither of the two
    // ends here with a message.
    const int layout = SpsImport2D::VersionIndex(m_import.row(row).cell(SpsImport2D::COL_VERSION));
    if (layout != sps::SPS_VERSION_OLD && layout != sps::SPS_VERSION_REV21) {
        ui().messageBox(
            QStringLiteral("You should select SPS version to be able to take the lines into pieces!"));
        return;
    }
    static const char letters[3] = {'R', 'S', 'X'};
    CTableSPSFiles viewer(m_app, this);
    viewer.m_fileName = m_import.row(row).cell(column);
    viewer.m_filePath = m_import.pathOf(row, column);
    viewer.m_recordLetter = QString(QLatin1Char(letters[column]));
    viewer.m_spsVersion = layout;
    // The line the row's message names in this file, selected on opening.
    const sps::SpsFileLine& fault = m_import.row(row).faultLine;
    // A row has one faultLine for its three files. If it lies in the S file and the R columns are
    // shown, the letters differ and no line is passed on.
    if (fault.letter == letters[column]) viewer.m_selectLine = fault.number;
    viewer.OnInitDialog();
    ui().runModal(viewer);
    // A save moved the file's lines below its note (and up past deleted records): the check names its
    // faulty line anew.
    if (viewer.saved()) CheckSpsFiles();
}

// Process ------------------------------------------------------------------------------------------

void CReadSPS2D::InsertSpsFiles() {
    pushReferences();
    // Lets the import ask the user without knowing the dialog. Only Yes counts as consent; any
    // other answer returns false.
    m_import.m_askReplace = [this](const QString& question) {
        return ui().messageBox(question, windowTitle(), platform::MB_YESNO | platform::MB_ICONQUESTION) ==
               platform::IDYES;
    };
    SpsImport2D::RunResult result;
    {
        // The block ends the progress before a message box comes up; the second argument lets the
        // import open further progresses of its own.
        std::unique_ptr<platform::Progress> progress = ui().createProgress(this);
        result = m_import.InsertSpsFiles(*progress, [this] { return ui().createProgress(this); });
    }
    fillList();
    if (result.end == SpsImport2D::RunEnd::Aborted) {
        ui().messageBox(result.message);
        return;
    }
    // After an abort Process keeps its state, so the run can be started again; after a finished
    // run it stays off until a check or a tick finds work.
    m_process->setEnabled(false);
    // Each row shows its own status, but the status column may lie off-screen: the box counts and names
    // the lines that failed.
    ui().messageBox(result.failures.closingMessage(QStringLiteral("line"), QStringLiteral("lines")));
}

// List owner ---------------------------------------------------------------------------------------

void CReadSPS2D::getComboItems(CListCtrlEx& list, int column, ComboItemsRequest& request) {
    (void)list;
    if (column == SpsImport2D::COL_VERSION) request.items = SpsImport2D::versionTexts();
}

void CReadSPS2D::getColumnColors(CListCtrlEx& list, int column, CellColors& colors) {
    (void)list;
    if (column == m_sortColumn) {
        colors.background = controls::kMarkedColumnBackground;
        colors.text = m_app.m_colorclick;
    }
}

void CReadSPS2D::cellEdited(CListCtrlEx& list, bool changed, int row, int column, const QString& text) {
    (void)list;
    // An edit of one row's version does what OnVersionChanged does for the selected rows. An
    // unchanged cell is passed over, which spares a full check.
    if (!changed || column != SpsImport2D::COL_VERSION) return;
    m_import.SetVersion(row, text);
    fillList();
    CheckSpsFiles();
}

void CReadSPS2D::sortColumnChanged(CListCtrlEx& list, int column) {
    (void)list;
    // Only the marking by getColumnColors follows from this. The rows are not moved here, as row
    // numbers in the list must equal those in m_import.
    m_sortColumn = column;
}

namespace sps {

// The members must be set before OnInitDialog, which reads the project and the mode to build
// columns, title and references. Nothing is written back to fields; the caller gets only the code
// the dialog ended with. The dialog is destroyed after runModal returns, and only then are the
// open tables refreshed.
int RunReadSPS2D(QWidget* parent, app::SpsImport2DFields& fields) {
    CReadSPS2D dlg(theApp(), parent);
    dlg.m_spsOnly = fields.spsOnly;
    dlg.m_projectId = fields.projectId;
    dlg.m_projectName = fields.projectName;
    dlg.m_countryId = fields.countryId;
    dlg.m_countryName = fields.countryName;
    dlg.m_clientId = fields.clientId;
    dlg.m_clientName = fields.clientName;
    dlg.m_projectionId = fields.projectionId;
    dlg.m_projectionName = fields.projectionName;
    dlg.m_titleAfterPick = fields.m_titleAfterPick;
    dlg.OnInitDialog();
    return ui().runModal(dlg);
}

} // namespace sps

#include "moc_ReadSPS2D.cpp"
