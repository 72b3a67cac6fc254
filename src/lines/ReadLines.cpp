/*
 * Dialog that reads line names from a text file, lets the user tick them and writes them to the
 * database. m_import holds rows, references and check states; the list mirrors them and passes
 * changes back. The first showEvent runs OnInitDialog, then the references have to be chosen
 * before a file, ReadNames fills the list and OnExecute writes. Changing a reference clears the
 * loaded names. m_filling marks list updates made by the code, so that their signals are not taken
 * for the user's clicks.
 */
#include "lines/ReadLines.h"

#include "app/zelmorApp.h"
#include "controls/ChildControl.h"
#include "controls/ColorStatic.h"
#include "controls/DialogLayout.h"
#include "controls/ListCtrlEx.h"
#include "lines/ImportReferences.h"
#include "lines/ProjectReferences.h"
#include "platform/Ui.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

using controls::child;
using controls::CTRLMAP_EDGE;
using controls::CTRLMAP_KEEPSIZE;
using lines::LineNameImport;

namespace {

const QString kChooseReferences = QStringLiteral("First the country,client and projection must be seletced!");

} // namespace

// The import works on the main database, so app.m_mainDb has to be set before the dialog is
// constructed.
CReadLines::CReadLines(CzelmorApp& app, QWidget* parent)
    : QDialog(parent), m_app(app), m_import(*app.m_mainDb) {
    setObjectName(QString::number(IDD));
    // No close box: the dialog ends with Exit or Escape.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    buildControls();
}

// Destroying m_layout needs DialogLayout as a complete type, which it is here.
CReadLines::~CReadLines() = default;

void CReadLines::buildControls() {
    resize(520, 520);
    m_selectFile =
        child(this, IDC_SELECT_FILE, new CColorStatic(QStringLiteral("click here to selecte text file!")));
    m_selectFile->setGeometry(10, 10, 500, 20);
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
    m_text1 = child(this, IDC_TEXT1, new QLabel);
    m_text1->setGeometry(10, 124, 500, 18);
    m_text2 = child(this, IDC_TEXT2, new QLabel);
    m_text2->setGeometry(10, 142, 500, 18);
    m_lines = child(this, IDC_LINES, new CListCtrlEx(nullptr, CListCtrlEx::Mode::OwnItems));
    m_lines->setGeometry(10, 166, 500, 300);
    m_execute = child(this, IDC_EXECUTE, new QPushButton(QStringLiteral("Execute")));
    m_execute->setGeometry(10, 478, 100, 30);
    m_execute->setDefault(true);
    m_execute->setAutoDefault(true);
    m_exit = child(this, platform::IDCANCEL, new QPushButton(QStringLiteral("Exit")));
    m_exit->setGeometry(120, 478, 100, 30);
    // Without auto-default, Exit does not become the default button when it gets the focus;
    // Execute keeps that role.
    m_exit->setAutoDefault(false);

    connect(m_selectFile, &CColorStatic::clicked, this, &CReadLines::OnSelectFile);
    connect(m_countryLabel, &CColorStatic::clicked, this, &CReadLines::OnSelectCountry);
    connect(m_clientLabel, &CColorStatic::clicked, this, &CReadLines::OnSelectClient);
    // The index of the signal is dropped because OnProjectionChanged reads the combo box itself.
    connect(m_projectionCombo, &QComboBox::currentIndexChanged, this, [this] { OnProjectionChanged(); });
    connect(m_execute, &QPushButton::clicked, this, &CReadLines::OnExecute);
    connect(m_exit, &QPushButton::clicked, this, &CReadLines::reject);
    // Ticking a box arrives as a model change. Changes of text are filtered out by role, and one
    // signal can cover a range of rows.
    connect(m_lines->model(), &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles) {
                if (!roles.contains(Qt::CheckStateRole) || m_filling) return;
                for (int row = topLeft.row(); row <= bottomRight.row(); ++row)
                    OnRowChanged(row);
            });
}

// Runs once, from the first showEvent. m_projectId has to be set before that, since it decides
// between project mode and free choice of the references.
void CReadLines::OnInitDialog() {
    // Set before anything can return early, so that a project that fails to load is not tried
    // again at the next show.
    m_initialised = true;
    m_layout = std::make_unique<controls::DialogLayout>(this);
    m_layout->AddCtrlMapEntry(IDC_LINES, CTRLMAP_EDGE, CTRLMAP_EDGE, CTRLMAP_EDGE, CTRLMAP_EDGE);
    m_layout->AddCtrlMapEntry(IDC_EXECUTE, CTRLMAP_EDGE, CTRLMAP_KEEPSIZE, CTRLMAP_KEEPSIZE, CTRLMAP_EDGE);
    m_layout->AddCtrlMapEntry(platform::IDCANCEL, CTRLMAP_EDGE, CTRLMAP_KEEPSIZE, CTRLMAP_KEEPSIZE,
                              CTRLMAP_EDGE);
    m_layout->LayoutControls(true);
    m_layout->LayoutControls(false);

    m_lines->EnableCheckBoxes();
    m_lines->SetHeaderDragDrop(true);
    m_lines->AddColumn(0, QStringLiteral("line"), LVCFMT_LEFT, 120, -1, LCX_COL_TEXT);
    m_lines->AddColumn(1, QStringLiteral("line in database"), LVCFMT_LEFT, 90, -1, LCX_COL_TEXT);
    m_lines->AddColumn(2, QStringLiteral("action"), LVCFMT_LEFT, 90, -1, LCX_COL_TEXT);
    m_lines->AddColumn(3, QStringLiteral("status"), LVCFMT_LEFT, 70, -1, LCX_COL_TEXT);
    for (CColorStatic* label : {m_selectFile, m_countryLabel, m_clientLabel})
        label->SetClickable(m_app.m_colorclick);

    // The import needs the id before loadProject, which takes no argument of its own.
    m_import.setProjectId(m_projectId);
    if (!m_projectId.isEmpty()) {
        const platform::Status project = m_import.loadProject();
        if (!project) {
            platform::ui().messageBox(project.message());
            return;
        }
        m_project = m_import.projectName();
        m_projectNumber = m_import.projectNumber();
        m_countryId = m_import.countryId();
        m_clientId = m_import.clientId();
        m_projectionId = m_import.projectionId();
        m_country = m_app.GetCountryName(m_countryId);
        m_client = m_app.GetClientName(m_clientId);
        m_projection = m_app.GetProjectionName(m_projectionId);
        m_year = m_import.year();
        // In project mode country and client come from the project, so their labels no longer take
        // clicks. The projection combo box is not in this list.
        for (QWidget* w : std::initializer_list<QWidget*>{m_countryLabel, m_clientLabel, m_projectionLabel})
            w->setEnabled(false);
        // The combo box has to hold the projections of the country before one can be selected by
        // name.
        FillProjectionCombo(m_countryId);
        SelectProjection(m_projection);
        setWindowTitle(QStringLiteral("Insert lines to 2D project %1 (%2)").arg(m_project, m_projectNumber));
    } else {
        setWindowTitle(QStringLiteral("Insert lines into processed lines table!"));
    }
    m_text1->setText(QStringLiteral("The number of lines meet the selection criteria"));
    m_text2->setText(QStringLiteral("are in the 'line in database' column."));
    m_countryName->setText(m_country);
    m_clientName->setText(m_client);
    // There are no names to write yet; UpdateExecuteButton decides from here on.
    m_execute->setEnabled(false);
}

bool CReadLines::FillProjectionCombo(const QString& countryId) {
    return lines::FillImportProjectionCombo(m_app, *m_projectionCombo, countryId);
}

void CReadLines::SelectProjection(const QString& name) {
    lines::SelectImportProjection(*m_projectionCombo, name);
}

// Callers give the new reference to m_import first. The list is then redrawn from the cleared
// import, which also updates the Execute button.
void CReadLines::forgetNames() {
    // Counts looked up under other references no longer hold.
    m_import.clear();
    fillList();
}

void CReadLines::OnSelectCountry() {
    QString rowid, name;
    if (lines::PickImportReference(m_app, this, lines::ImportReference::Country, m_country, rowid, name))
        SetCountry(rowid, name);
}

void CReadLines::OnSelectClient() {
    QString rowid, name;
    if (lines::PickImportReference(m_app, this, lines::ImportReference::Client, m_client, rowid, name))
        SetClient(rowid, name);
}

// Changing the country also replaces the projection, because the projections offered depend on the
// country. The first one becomes the choice, or an empty name if the combo box has none.
void CReadLines::SetCountry(const QString& id, const QString& name) {
    m_countryId = id;
    m_country = name;
    m_countryName->setText(name);
    m_import.setCountryId(id);
    if (id.isEmpty() || !FillProjectionCombo(id)) {
        // Clearing would otherwise emit currentIndexChanged and run OnProjectionChanged in the
        // middle of the change; the projection is set explicitly below.
        const QSignalBlocker block(m_projectionCombo);
        m_projectionCombo->clear();
    }
    m_projection = m_projectionCombo->count() > 0 ? m_projectionCombo->itemText(0) : QString();
    m_projectionId = lines::ImportProjectionId(*m_projectionCombo, 0);
    m_import.setProjectionId(m_projectionId);
    forgetNames();
}

void CReadLines::SetClient(const QString& id, const QString& name) {
    m_clientId = id;
    m_client = name;
    m_clientName->setText(name);
    m_import.setClientId(id);
    forgetNames();
}

void CReadLines::OnProjectionChanged() {
    m_projection = m_projectionCombo->currentText();
    m_projectionId = lines::ImportProjectionId(*m_projectionCombo);
    m_import.setProjectionId(m_projectionId);
    forgetNames();
}

void CReadLines::OnSelectFile() {
    // The counts in the list are looked up under the chosen references, so a file is not accepted
    // before these are set.
    if (!m_import.referencesChosen()) {
        platform::ui().messageBox(kChooseReferences);
        return;
    }
    const QString path = platform::ui().openFileName(
        this, QString(), m_app.m_workingDirectory,
        QStringLiteral("Text files (*.txt *.TXT);;(*.text *.TEXT);;All Files (*)"));
    // A cancelled file dialog keeps the former file and its rows.
    if (path.isEmpty()) return;
    m_filePath = path;
    m_selectFile->setText(path);
    ReadNames();
}

void CReadLines::ReadNames() {
    const platform::Status status = m_import.readFile(m_filePath);
    // The list is filled before the status is checked, so it shows what the import holds after a
    // failure too, and it is up to date behind the message box.
    fillList();
    if (!status) platform::ui().messageBox(status.message());
    // A name cut at a blank is said, so that "HU 87-12" read as "HU" does not pass unseen.
    const QString cut = m_import.cutRowsMessage(m_filePath);
    if (!cut.isEmpty()) platform::ui().messageBox(cut);
}

void CReadLines::fillList() {
    // Inserting items and setting checks changes the model, which would call OnRowChanged for rows
    // still being built.
    m_filling = 1;
    m_lines->DeleteAllItems();
    for (int r = 0; r < m_import.rowCount(); ++r) {
        m_lines->InsertItem(r, m_import.cell(r, LineNameImport::ColLine));
        for (int c = 1; c < LineNameImport::ColumnCount; ++c)
            m_lines->SetItemText(r, c, m_import.cell(r, c));
        // The item data keeps the import's row number, because the position in the list can stop
        // matching it once the list is reordered.
        m_lines->SetItemData(r, r);
        m_lines->SetCheck(r, m_import.isChecked(r));
    }
    m_filling = 0;
    UpdateExecuteButton();
}

// Rewrites the rows in place instead of refilling, so their order in the list stays. The name in
// column 0 is left as it is.
void CReadLines::refreshList() {
    m_filling = 1;
    for (int row = 0; row < m_lines->GetItemCount(); ++row) {
        const int r = int(m_lines->GetItemData(row));
        for (int c = 1; c < LineNameImport::ColumnCount; ++c)
            m_lines->SetItemText(row, c, m_import.cell(r, c));
        m_lines->SetCheck(row, m_import.isChecked(r));
    }
    m_filling = 0;
    UpdateExecuteButton();
}

// Here row is the position in the list and r the row of the import; with the list shown as 2, 0,
// 1, row 0 means r = 2.
void CReadLines::OnRowChanged(int row) {
    if (m_filling || row < 0 || row >= m_lines->GetItemCount()) return;
    // The corrections below change the model again and would call this method recursively.
    m_filling = 1;
    const int r = int(m_lines->GetItemData(row));
    const bool wanted = m_lines->GetCheck(row);
    // The import has the last word: it returns the state it settled on, and the box is set back if
    // that differs from the click.
    const bool checked = m_import.setChecked(r, wanted);
    if (checked != wanted) m_lines->SetCheck(row, checked);
    m_lines->SetItemText(row, LineNameImport::ColAction, m_import.cell(r, LineNameImport::ColAction));
    UpdateExecuteButton();
    m_filling = 0;
}

void CReadLines::UpdateExecuteButton() {
    m_execute->setEnabled(m_import.canExecute());
}

void CReadLines::OnExecute() {
    if (!m_import.canExecute()) return;
    // The import gets its row numbers in the order shown, so a list displayed as 2, 0, 1 passes
    // {2, 0, 1}.
    std::vector<int> order;
    for (int row = 0; row < m_lines->GetItemCount(); ++row)
        order.push_back(int(m_lines->GetItemData(row)));
    const lines::WriteResult result = m_import.execute(order);
    // Actions, status and checks are brought up to date first, so the list behind the messages
    // shows the result. A failure and skipped lines are reported separately, and both messages can
    // appear.
    refreshList();
    if (result.outcome == lines::WriteResult::Outcome::Failed) platform::ui().messageBox(result.message);
    if (!result.skipped.isEmpty()) platform::ui().messageBox(LineNameImport::skippedMessage(result));
}

// Exit and Escape both end here, and the dialog's result is platform::IDCANCEL.
void CReadLines::reject() {
    done(platform::IDCANCEL);
}

void CReadLines::showEvent(QShowEvent* event) {
    // The setup comes before the base class handles the event, and a later show does not repeat
    // it.
    if (!m_initialised) OnInitDialog();
    QDialog::showEvent(event);
}

#include "moc_ReadLines.cpp"
