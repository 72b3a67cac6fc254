/*
 * Compares the rows of a three-column text file with the stored wells or upholes of one projection
 * system and writes the ticked ones to the database. The picker supplies the country and
 * projection ids, ReadFile parses and compares the file, and OnOK passes the rows to the import
 * code. List and m_rows are filled in step, because OnOK matches tick boxes to rows by index.
 * Choosing another country or projection system empties both, so a file must then be read again.
 * The uphole mode has to be set before OnInitDialog runs, since titles and headings are chosen
 * there.
 */
#include "wells/ReadWells.h"

#include "app/zelmorApp.h"
#include "controls/ColorStatic.h"
#include "controls/ListCtrlDefs.h"
#include "controls/ListCtrlEx.h"
#include "controls/Listing.h"
#include "db/Statement.h"
#include "platform/FileRows.h"
#include "platform/TextCodec.h"
#include "platform/Ui.h"
#include "wells/CountryProjection.h"

#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

using platform::ui;

CReadWells::CReadWells(CzelmorApp& app, QWidget* parent) : QDialog(parent), m_app(app) {
    setObjectName(QString::number(IDD));
    setWindowTitle(QStringLiteral("Read wells from text file"));
    m_picker = new CCountryProjection(app, this, IDC_COUNTRY_LABEL, IDC_COUNTRY, IDC_PROJECTION);
    // This dialog names the country in its message of a country without projection systems.
    m_picker->m_fill = [this](QComboBox& combo, const QString& countryId) {
        // The combo is cleared only after a query that succeeded and returned rows, so both
        // failure paths leave its entries as they were.
        if (!m_app.QueryMainSql(QStringLiteral("SELECT rowid,* FROM projections WHERE country_id=?"),
                                {countryId}))
            return false;
        const CSqliteDBRecordSet& set = *m_app.m_querySet;
        if (set.GetRowCount() == 0) {
            const QString country = m_picker->m_country;
            ui().messageBox(
                QStringLiteral("%1 country has no projection system!\nFirst set a projection system for %2")
                    .arg(country, country));
            return false;
        }
        combo.clear();
        // The query selects rowid ahead of the table's own columns, so cell 0 is rowid and cell 3
        // is the table's third column. Reordering the columns of projections would change what the
        // combo shows.
        for (int r = 0; r < set.GetRowCount(); ++r)
            combo.addItem(set.cell(r, 3).toString());
        return true;
    };
    // Rows compared under one projection system are never written under another.
    m_picker->keepChoices(this, {nullptr, &m_countryId, &m_projection, &m_projectionId});
    // Either choice empties the list instead of comparing the rows again, because the distances
    // and ticks were worked out for the earlier projection id.
    connect(m_picker, &CCountryProjection::countryChosen, this, &CReadWells::clearRows);
    connect(m_picker, &CCountryProjection::projectionChosen, this, &CReadWells::clearRows);

    m_inputLabel = new CColorStatic(QStringLiteral("input filespec:"), this);
    m_inputLabel->setObjectName(QString::number(IDC_INPUT_LABEL));
    m_inputLabel->SetClickable(app.m_colorclick);
    m_pathLabel = new CColorStatic(QStringLiteral("no text file chosen"), this);
    m_pathLabel->setObjectName(QString::number(IDC_INPUT_PATH));
    connect(m_inputLabel, &CColorStatic::clicked, this, &CReadWells::OnInputFile);
    // A click does nothing until ReadFile has stored a path. The path is stored before the file is
    // opened, so it is set even for a file that could not be read.
    connect(m_pathLabel, &CColorStatic::clicked, this, [this] {
        if (!m_path.isEmpty()) controls::OpenInTextEditor(m_app, m_path);
    });

    m_list = new CListCtrlEx(this, CListCtrlEx::Mode::OwnItems);
    m_list->setObjectName(QString::number(IDC_LIST));

    auto* grid = new QGridLayout;
    grid->addWidget(m_picker->countryLabel(), 0, 0);
    grid->addWidget(m_picker->countryName(), 0, 1);
    auto* projectionLabel = new QLabel(QStringLiteral("projection system:"), this);
    projectionLabel->setObjectName(QString::number(IDC_PROJECTION_LABEL));
    grid->addWidget(projectionLabel, 1, 0);
    grid->addWidget(m_picker->combo(), 1, 1);
    grid->addWidget(m_inputLabel, 2, 0);
    grid->addWidget(m_pathLabel, 2, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(m_list, 1);
    // The ids have a gap (1282 is followed by 1284), so they are listed here and not counted up
    // from the first one.
    const int helpIds[5] = {IDC_HELP1, IDC_HELP2, IDC_HELP3, IDC_HELP4, IDC_HELP5};
    for (int i = 0; i < 5; ++i) {
        m_help[i] = new QLabel(this);
        m_help[i]->setObjectName(QString::number(helpIds[i]));
        layout->addWidget(m_help[i]);
    }
    auto* buttons = new QHBoxLayout;
    m_ok = new QPushButton(QStringLiteral("Ok"), this);
    m_ok->setObjectName(QString::number(platform::IDOK));
    // Ok starts disabled; ReadFile enables it as its last step and clearRows disables it again.
    m_ok->setEnabled(false);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QString::number(platform::IDCANCEL));
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(m_ok, &QPushButton::clicked, this, &CReadWells::OnOK);
    connect(cancel, &QPushButton::clicked, this, &CReadWells::reject);
    resize(760, 520);
}

CReadWells::~CReadWells() = default;

// Any nonzero m_upholeMode selects upholes.
wells::ImportMode CReadWells::mode() const {
    return m_upholeMode ? wells::ImportMode::Upholes : wells::ImportMode::Wells;
}

// Call it once: a second call would add the seven columns again, as the flag is only tested in
// showEvent. The column numbers set here are the ones ReadFile fills.
void CReadWells::OnInitDialog() {
    m_initialised = true;
    if (m_upholeMode) setWindowTitle(QStringLiteral("Read in uphole files!"));
    const bool wellsMode = !m_upholeMode;
    m_list->EnableCheckBoxes();
    m_list->AddColumn(0, QString(), LVCFMT_RIGHT, 50, -1, LCX_COL_NUMERIC);
    m_list->AddColumn(1, QStringLiteral("rowid"), LVCFMT_RIGHT, 70, -1, LCX_COL_TEXT);
    m_list->AddColumn(2, wellsMode ? QStringLiteral("wells") : QStringLiteral("upholes"), LVCFMT_LEFT, 50, -1,
                      LCX_COL_TEXT);
    m_list->AddColumn(3, QStringLiteral("easting"), LVCFMT_RIGHT, 70, -1, LCX_COL_NUMERIC);
    m_list->AddColumn(4, QStringLiteral("northing"), LVCFMT_RIGHT, 70, -1, LCX_COL_NUMERIC);
    m_list->AddColumn(5,
                      wellsMode ? QStringLiteral("distance from existing well")
                                : QStringLiteral("distance from existing uphole"),
                      LVCFMT_RIGHT, 140, -1, LCX_COL_NUMERIC);
    m_list->AddColumn(6, QStringLiteral("comment"), LVCFMT_LEFT, 300, -1, LCX_COL_TEXT);
}

void CReadWells::showEvent(QShowEvent* event) {
    if (!m_initialised) OnInitDialog();
    QDialog::showEvent(event);
}

void CReadWells::clearRows() {
    m_rows.clear();
    m_list->DeleteAllItems();
    m_ok->setEnabled(false);
}

void CReadWells::OnInputFile() {
    // Each row is compared under the chosen projection id, so no file is picked before there is
    // one.
    if (m_projection.isEmpty()) {
        ui().messageBox(QStringLiteral("First set 'country' and 'projection system'!"));
        return;
    }
    const QString filter = m_upholeMode
                               ? QStringLiteral("upholes file (*.txt *.TXT);;All Files (*)")
                               : QStringLiteral("well file (*.wel *.WEL);; (*.txt *.TXT);;All Files (*)");
    const QString path = ui().openFileName(this, QString(), m_app.m_workingDirectory, filter);
    if (path.isEmpty()) return;
    ReadFile(path);
}

// Parses the whole file first, then compares and lists its rows one at a time. The old rows go
// before the file is opened, so a file that fails to open leaves an empty list.
void CReadWells::ReadFile(const QString& path) {
    m_path = path;
    m_pathLabel->setText(path);
    m_rows.clear();
    m_list->DeleteAllItems();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // Both values go into one arg call, so a path that itself contains "%2" is not mistaken
        // for a placeholder.
        ui().messageBox(QStringLiteral("%1\n%2").arg(path, file.errorString()));
        return;
    }
    const wells::ThreeColumnRead read =
        wells::ReadThreeColumns(platform::decodeText(file.readAll()), m_app.m_coordinateFactor, path);
    if (!read.refusal.isEmpty()) {
        // Nothing of a file that cannot be read whole is listed, so nothing of it can be written.
        ui().messageBox(read.refusal);
        return;
    }
    // A skipped header and repeated names are only reported; reading goes on after the messages.
    if (!read.header.isEmpty()) ui().messageBox(platform::headerSkippedMessage(path, read.header));
    if (!read.repeated.isEmpty()) ui().messageBox(wells::RepeatedNamesMessage(path, read.repeated));
    for (const wells::ReadRow& row : read.rows) {
        wells::ComparedRow compared;
        QString error;
        if (!wells::CompareRow(*m_app.m_mainDb, mode(), m_projectionId, row, m_app.m_coordinateFactor,
                               compared, error)) {
            ui().messageBox(error);
            return;
        }
        // The row is added to m_rows at the end of the loop, so the size plus one is its number:
        // the first row finds size 0 and shows 1.
        const int item = m_list->InsertItem(m_list->GetItemCount(), QString::number(m_rows.size() + 1));
        m_list->SetItemText(item, 1, compared.rowid);
        m_list->SetItemText(item, 2, compared.row.name);
        m_list->SetItemText(item, 3, compared.row.easting);
        m_list->SetItemText(item, 4, compared.row.northing);
        m_list->SetItemText(item, 5, compared.distance);
        m_list->SetItemText(item, 6, compared.comment);
        // The comparison only proposes the tick. The person may change it, and OnOK takes the
        // final state from the list.
        m_list->SetCheck(item, compared.checked);
        m_rows.push_back(compared);
    }
    // This is tested after the loop, so the rows that were read are already listed when the
    // message names the bad line.
    if (read.stopped) {
        ui().messageBox(
            QStringLiteral("%1\nNumber of columns %2 instead of 3.").arg(read.badLine).arg(read.fieldCount));
        return;
    }
    m_help[0]->setText(
        QStringLiteral("If no well exists with the same name, the 'distance from existing well' "
                       "column is empty and the checkbox is set."));
    m_help[1]->setText(
        QStringLiteral("If there is 0 or other value in this column, the well exists with the same "
                       "name. Wells with 0 distance is unckecked, otherwise checked."));
    m_help[2]->setText(QStringLiteral("If the well is unchecked, nothing will be done with it."));
    m_help[3]->setText(
        QStringLiteral("If well is checked and it exists with the same name, the existing well will "
                       "be updated with the new coordinates."));
    m_help[4]->setText(
        QStringLiteral("If well is checked and no well exist with the same name, the specified well "
                       "will be inserted to the database."));
    m_ok->setEnabled(true);
}

void CReadWells::OnOK() {
    // OnOK is public and can be called without a click, so the button's state is checked here too.
    if (!m_ok->isEnabled()) return;
    // List row i must still be m_rows[i] here; sorting or removing rows in just one of them would
    // give ticks to the wrong wells.
    for (std::size_t i = 0; i < m_rows.size(); ++i)
        m_rows[i].checked = m_list->GetCheck(int(i));
    // All rows are handed over, unticked ones included, with the checked flag telling them apart.
    const wells::ImportWrite written =
        wells::WriteComparedRows(*m_app.m_mainDb, mode(), m_countryId, m_projectionId, m_rows);
    // The count covers ticked rows only: with 12 rows listed and 5 ticked, the message speaks of 5
    // wells. The rows and ticks stay in place for another try.
    if (!written.ok) {
        // Nothing was written; the dialog stays open.
        const auto checked = std::count_if(m_rows.begin(), m_rows.end(), [](const auto& row) { return row.checked; });
        ui().messageBox(QStringLiteral("%1\nNothing was written: none of the %2 checked wells is imported.")
                            .arg(written.error)
                            .arg(checked));
        return;
    }
    ui().messageBox(wells::ImportSummary(written));
    done(platform::IDOK);
}

// Escape arrives here as well as the Cancel button, so the caller gets IDCANCEL from both,
// matching the IDOK that OnOK ends with.
void CReadWells::reject() {
    done(platform::IDCANCEL);
}

#include "moc_ReadWells.cpp"
