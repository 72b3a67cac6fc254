/*
 * Runs the dialog in which a person views, changes or creates one processed line. OnInitDialog
 * loads the row into members, showMembers puts them into the controls, collectValues reads the
 * controls into a LineWrite, and OnOK writes that and copies the controls back into the members
 * for the caller. An empty m_rowid means insert mode; otherwise m_storedRow and m_opened are the
 * baseline for what has changed. The projection takes its own path, because a default shown in the
 * combo is not an edit. Linking or unlinking an acquired line writes at once, without waiting for
 * OK.
 */
#include "lines/EditLine.h"

#include "app/Numbers.h"
#include "app/Windows.h"
#include "app/zelmorApp.h"
#include "controls/ChildControl.h"
#include "controls/ColorStatic.h"
#include "controls/ListCtrlEx.h"
#include "db/EditOutcomeText.h"
#include "db/ListedRow.h"
#include "db/RowEdit.h"
#include "lines/LineEditorParts.h"
#include "lines/ProjectReferences.h"
#include "lines/SelectAcquiredLines.h"
#include "platform/StrictNumbers.h"
#include "platform/Strings.h"
#include "platform/Ui.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>

using controls::child;
using platform::ui;

namespace {

// Title of the acquired line group both for a line opened without a link and after
// OnUnlinkAcquiredLine.
const QString kNoAcquiredLine = QStringLiteral("No acquired line is linked to the processed line");

} // namespace

using lines::editor::caption;
using lines::editor::staticText;

// The order counts: buildMenu fills the m_menu that buildControls creates, and the filter loop
// reaches only widgets that exist by then. A control added later needs its own installEventFilter
// call. No line data is loaded here; that waits for OnInitDialog.
CEditLine::CEditLine(CzelmorApp& app, QWidget* parent) : QDialog(parent), m_app(app) {
    setObjectName(QString::number(IDD));
    setWindowTitle(QStringLiteral("Edit line"));
    buildControls();
    buildMenu();
    // Ctrl+Enter must never reach a button or the dialog's default handling, whichever control has the
    // focus.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
}

CEditLine::~CEditLine() = default;

// Lays the controls out by fixed coordinates: x0 is the caption column, x1 the value column, and y
// the top of the next row. layPickerRows returns the y to go on from, so a row inserted anywhere
// moves those below it.
void CEditLine::buildControls() {
    resize(900, 620);
    m_menu = lines::editor::menuBar(this, IDR_MENU, 900);

    const int x0 = 10, x1 = 110;
    int y = 34;
    m_lineEdit = lines::editor::captionedEdit(this, QStringLiteral("line name:"), IDC_LINE, x0, x1, y, 240);
    y += 28;
    y = lines::editor::layPickerRows(
        this,
        {
            {IDC_PROJECT_LABEL, "project:", IDC_PROJECT, nullptr, &m_projectStatic},
            {IDC_COUNTRY_LABEL, "country:", IDC_COUNTRY, nullptr, &m_countryStatic},
            {IDC_CLIENT_LABEL, "client:", IDC_CLIENT, nullptr, &m_clientStatic},
        },
        x0, x1, y);
    child(this, IDC_PROJECTION_LABEL, new QLabel(QStringLiteral("projection:")))->setGeometry(x0, y, 95, 20);
    m_projectionCombo = child(this, IDC_PROJECTION, new QComboBox);
    m_projectionCombo->setGeometry(x1, y - 2, 240, 24);
    // Keeps track of whether the combo still shows a projection the editor put there itself.
    // OnInitDialog sets the default, OnProjectionChanged and OnSelectCountry mark it as touched,
    // and projectionDefault asks it what may be filled in.
    m_projectionDefault = new controls::ShownDefault(QStringLiteral("projection_id"), this);
    m_projectionDefault->watch(*m_projectionCombo);
    y += 28;
    y = lines::editor::layPickerRows(
        this,
        {
            {IDC_PROCESSOR_LABEL, "processor:", IDC_PROCESSOR, nullptr, &m_processorStatic},
            {IDC_PROCESSINGTYPE_LABEL, "processing:", IDC_PROCESSINGTYPE, nullptr, &m_processingTypeStatic},
            {IDC_YEAR_LABEL, "year of proc.:", IDC_YEAR, nullptr, &m_yearStatic},
        },
        x0, x1, y);
    m_recordsEdit =
        lines::editor::captionedEdit(this, QStringLiteral("# of records:"), IDC_RECORDS, x0, x1, y, 100);
    y += 28;
    caption(this, QStringLiteral("gfp range:"), x0, y);
    m_minGfpEdit = child(this, IDC_MINGFP, new QLineEdit);
    m_minGfpEdit->setGeometry(x1, y, 100, 22);
    m_maxGfpEdit = child(this, IDC_MAXGFP, new QLineEdit);
    m_maxGfpEdit->setGeometry(x1 + 110, y, 100, 22);
    y += 28;
    m_gfpGapEdit = lines::editor::captionedEdit(this, QStringLiteral("gfp gap:"), IDC_GFPGAP, x0, x1, y, 100);
    y += 28;
    caption(this, QStringLiteral("gfp length:"), x0, y);
    m_gfpLengthStatic = staticText(this, IDC_GFPLENGTH, x1, y, 100);
    y += 26;
    caption(this, QStringLiteral("CDP range:"), x0, y);
    m_firstCdpStatic = staticText(this, IDC_FIRSTCDP, x1, y, 100);
    m_lastCdpStatic = staticText(this, IDC_LASTCDP, x1 + 110, y, 100);
    y += 26;
    caption(this, QStringLiteral("CDP gap (m):"), x0, y);
    m_cdpGapStatic = staticText(this, IDC_CDPGAP, x1, y, 100);
    y += 26;
    caption(this, QStringLiteral("CDP length"), x0, y);
    m_cdpLengthStatic = staticText(this, IDC_CDPLENGTH, x1, y, 100);
    y += 26;
    child(this, IDC_STACKED_LABEL, new CColorStatic(QStringLiteral("stacked segy:")))
        ->setGeometry(x0, y, 95, 20);
    m_stackedStatic = staticText(this, IDC_STACKED, x1, y, 240);
    y += 26;
    child(this, IDC_MIGRATED_LABEL, new CColorStatic(QStringLiteral("migrated segy:")))
        ->setGeometry(x0, y, 95, 20);
    m_migratedStatic = staticText(this, IDC_MIGRATED, x1, y, 240);
    y += 26;
    child(this, IDC_COMMENT_LABEL, new CColorStatic(QStringLiteral("comment:")))->setGeometry(x0, y, 95, 20);
    m_commentEdit = child(this, IDC_COMMENT, new QPlainTextEdit);
    m_commentEdit->setGeometry(x1, y, 240, 70);

    // The position in this array is the index into m_labels, and the connections below rely on it:
    // entry 0 must stay the processing type label, entry 8 the migrated SEGY label. Reordering the
    // ids without the connections would open the wrong picker.
    const int labelIds[9] = {IDC_PROCESSINGTYPE_LABEL, IDC_PROCESSOR_LABEL, IDC_COMMENT_LABEL,
                             IDC_COUNTRY_LABEL,        IDC_CLIENT_LABEL,    IDC_PROJECT_LABEL,
                             IDC_YEAR_LABEL,           IDC_STACKED_LABEL,   IDC_MIGRATED_LABEL};
    // Labels are looked up by object name, which is the id in decimal, so this loop has to come
    // after the rows that create them. findChild gives null for a label that does not exist yet.
    for (int i = 0; i < 9; ++i)
        m_labels[i] = findChild<CColorStatic*>(QString::number(labelIds[i]));
    connect(m_labels[0], &CColorStatic::clicked, this, &CEditLine::OnSelectProcessingType);
    connect(m_labels[1], &CColorStatic::clicked, this, &CEditLine::OnSelectProcessor);
    connect(m_labels[2], &CColorStatic::clicked, this, &CEditLine::OnComment);
    connect(m_labels[3], &CColorStatic::clicked, this, &CEditLine::OnSelectCountry);
    connect(m_labels[4], &CColorStatic::clicked, this, &CEditLine::OnSelectClient);
    connect(m_labels[5], &CColorStatic::clicked, this, &CEditLine::OnSelectProject);
    connect(m_labels[6], &CColorStatic::clicked, this, &CEditLine::OnSelectYear);
    connect(m_labels[7], &CColorStatic::clicked, this, &CEditLine::OnSelectStackedSegy);
    connect(m_labels[8], &CColorStatic::clicked, this, &CEditLine::OnSelectMigratedSegy);

    // The acquired line, read-only.
    m_alineGroup =
        child(this, IDC_ALINE_GROUP, new QGroupBox(QStringLiteral("information on acquired line")));
    m_alineGroup->setGeometry(370, 34, 520, 230);
    // These coordinates are relative to the group box, since the controls below are its children;
    // moving the group moves them along.
    const int ax0 = 10, ax1 = 120;
    int ay = 22;
    caption(m_alineGroup, QStringLiteral("# of records:"), ax0, ay);
    m_alineRecords = staticText(m_alineGroup, IDC_ALINE_RECORDS, ax1, ay, 100);
    caption(m_alineGroup, QStringLiteral("channel/record:"), 250, ay);
    m_alineTraces = staticText(m_alineGroup, IDC_ALINE_TRACES, 350, ay, 100);
    ay += 24;
    caption(m_alineGroup, QStringLiteral("gfp range:"), ax0, ay);
    m_alineMinGfpStatic = staticText(m_alineGroup, IDC_ALINE_MINGFP, ax1, ay, 60);
    m_alineMaxGfpStatic = staticText(m_alineGroup, IDC_ALINE_MAXGFP, ax1 + 65, ay, 60);
    caption(m_alineGroup, QStringLiteral("projection:"), 250, ay);
    m_alineProjection = staticText(m_alineGroup, IDC_ALINE_PROJECTION, 350, ay, 160);
    ay += 24;
    caption(m_alineGroup, QStringLiteral("gfp gap:"), ax0, ay);
    m_alineGfpGapStatic = staticText(m_alineGroup, IDC_ALINE_GFPGAP, ax1, ay, 100);
    caption(m_alineGroup, QStringLiteral("SPS:"), 250, ay);
    m_alineSpsStatic = staticText(m_alineGroup, IDC_ALINE_SPS, 350, ay, 160);
    ay += 24;
    caption(m_alineGroup, QStringLiteral("gfp length:"), ax0, ay);
    m_alineGfpLengthStatic = staticText(m_alineGroup, IDC_ALINE_GFPLENGTH, ax1, ay, 100);
    ay += 24;
    caption(m_alineGroup, QStringLiteral("comment:"), ax0, ay);
    m_alineCommentEdit = child(m_alineGroup, IDC_ALINE_COMMENT, new QPlainTextEdit);
    m_alineCommentEdit->setGeometry(ax1, ay, 390, 80);

    m_cdpGroup = lines::editor::cdpGroup(this, IDC_CDP_GROUP, IDC_CDP_LIST, 370, 274, 520, 290, m_cdpList);

    lines::editor::okCancel(this, 700, 578, m_ok, m_cancel);
    connect(m_ok, &QPushButton::clicked, this, &CEditLine::OnOK);
    connect(m_cancel, &QPushButton::clicked, this, &CEditLine::reject);
    connect(m_projectionCombo, &QComboBox::currentIndexChanged, this, [this] { OnProjectionChanged(); });
}

// The handler map is filled before fillMenu receives it together with the menu table. The callback
// given there leads back to RunCommand, so a menu choice passes CommandAllowed first.
void CEditLine::buildMenu() {
    m_handlers[ID_ALINE_LINK] = [this] { OnLinkAcquiredLine(); };
    m_handlers[ID_ALINE_UNLINK] = [this] { OnUnlinkAcquiredLine(); };
    InstallEditorCommands();
    installSpsCommands();
    // The popups and their items in menu order; 0 stands for the separator.
    lines::editor::fillMenu(m_menu,
                            {
                                {"UKOOA", ID_UKOOA_READ, "Read UKOOA file"},
                                {"UKOOA", ID_UKOOA_CREATE, "Create UKOOA file"},
                                {"UKOOA", ID_UKOOA_DELETE, "Delete CDP coordinates"},
                                {"SPS", ID_SPS_CREATE, "Create SPS files"},
                                {"SPS", 0, ""},
                                {"SPS", ID_SPS_RECEIVERS, "Receiver table"},
                                {"SPS", ID_SPS_SOURCES, "Source table"},
                                {"SPS", ID_SPS_RELATIONS, "Relation table"},
                                {"SPS", ID_SPS_HEADER, "Header"},
                                {"Naturalia", ID_NATURALIA_GFPS, "Set lines.gfps from alines"},
                                {"Nearest", ID_NEAREST_WELL, "Find nearest well"},
                                {"Nearest", ID_NEAREST_WELLS, "Find wells in a distance"},
                                {"SEGY", ID_SEGY_STACKED, "Stacked SEGY"},
                                {"SEGY", ID_SEGY_MIGRATED, "Migrated SEGY"},
                                {"Acquired line", ID_ALINE_LINK, "Link"},
                                {"Acquired line", ID_ALINE_UNLINK, "Unlink"},
                                {"Display", ID_DISPLAY_COORDINATES, "Coordinates"},
                                {"Display", ID_DISPLAY_ELEVATION, "Elevation"},
                                {"Display", ID_DISPLAY_SPREAD, "Spread"},
                            },
                            m_handlers, [this](int id) { RunCommand(id); });
}

QAction* CEditLine::commandAction(int id) const {
    return lines::editor::commandAction(m_menu, id);
}

// Decides whether a command may run now. Commands that change the database need the edit right,
// the SEGY displays need a file name, and other ids pass.
bool CEditLine::CommandAllowed(int id) const {
    switch (id) {
    case ID_UKOOA_READ:
    case ID_NATURALIA_GFPS:
    case ID_UKOOA_DELETE:
    case ID_ALINE_UNLINK:
    case ID_ALINE_LINK:
        return m_app.m_mayEdit != 0;
    case ID_SEGY_STACKED:
        return !m_stackedSegy.isEmpty();
    case ID_SEGY_MIGRATED:
        return !m_migratedSegy.isEmpty();
    default:
        return true;
    }
}

// The permission is worked out at each call and not remembered, so a SEGY file picked while the
// dialog is open makes its display command available at once.
void CEditLine::RunCommand(int id) {
    lines::editor::runCommand(CommandAllowed(id), m_handlers, id);
}

// Opening -----------------------------------------------------------------------------------------

void CEditLine::OnInitDialog() {
    // Set before anything is loaded, so that showEvent does not initialise a second time when the
    // caller has already run this method.
    m_initialised = true;
    m_view = app::Windows::view();

    bool opened = true;
    if (!m_rowid.isEmpty()) {
        // Two outcomes are told apart below: the read itself failed, or it succeeded but found no
        // row, which shows as m_storedRow not being read. In both cases opened turns false and
        // m_loaded stays unset, and OnOK then refuses to write.
        const auto record = lines::LineRecord::load(*m_app.m_mainDb, m_rowid, m_storedRow);
        if (!record) {
            ui().messageBox(record.message());
            opened = false;
        } else if (!m_storedRow.isRead()) {
            ui().messageBox(db::DeletedSinceListingMessage(*m_app.m_mainDb, m_listedAt, rowWhat()));
            m_rowDeleted = true;
            opened = false;
        } else {
            const lines::LineRecord& r = *record;
            m_lineName = r.line;
            m_projectId = r.projectId;
            m_processorId = r.processorId;
            m_processingTypeId = r.processingTypeId;
            m_year = r.year;
            // Each gfp limit is kept twice: as display text for the field and as the integer from
            // the file. typedGfp hands the integer back while the text is untouched, so opening a
            // line and pressing OK cannot alter it through formatting.
            m_minGfp = lines::gfpPointText(r.minGfp);
            m_maxGfp = lines::gfpPointText(r.maxGfp);
            m_minGfpStored = app::IntegerValue(r.minGfp);
            m_maxGfpStored = app::IntegerValue(r.maxGfp);
            m_gfpGap = r.gfpGap;
            m_firstCdp = r.firstCdp;
            m_lastCdp = r.lastCdp;
            m_cdpGap = r.cdpGap;
            m_numberOfRecords = r.numberOfRecords;
            m_comment = r.comment;
            m_countryId = r.countryId;
            m_projectionId = r.projectionId;
            m_clientId = r.clientId;
            m_stackedSegy = r.stackedSegy;
            m_migratedSegy = r.migratedSegy;
            m_alineId = r.alineId;

            m_projectName = m_app.SelectValue(QStringLiteral("project"), QStringLiteral("projects"),
                                              QStringLiteral("rowid"), m_projectId);
            m_projectionName = m_app.GetProjectionName(m_projectionId);
            m_processorName = m_app.GetProcessorName(m_processorId);
            m_processingTypeName = m_app.GetProcessingTypeName(m_processingTypeId);
            m_clientName = m_app.GetClientName(m_clientId);
            m_countryName = m_app.GetCountryName(m_countryId);
            // Needs the gap and both limits, so it follows their assignments above.
            m_gfpLength = lines::gfpLengthText(m_gfpGap, m_minGfp, m_maxGfp);

            if (!m_alineId.isEmpty()) {
                LoadAcquiredLine(m_alineId);
                m_alineGroup->setTitle(QStringLiteral("Acquired line: %1").arg(m_alineName));
            } else {
                m_alineGroup->setTitle(kNoAcquiredLine);
            }
            // Set only after the whole record has been taken over. It allows OnOK to write an
            // existing line and lets the end of this method record the baseline.
            m_loaded = true;
        }
    } else {
        // Insert mode: the caller gave names; the country's rowid is what lists its projections.
        if (m_countryId.isEmpty() && !m_countryName.isEmpty())
            m_countryId = m_app.GetCountryId(m_countryName);
        // What OK would store of the caller's texts; OK reads the fields again and refuses what is no number.
        const auto min = platform::readScaledValue(m_minGfp, 100);
        const auto max = platform::readScaledValue(m_maxGfp, 100);
        m_minGfpStored = min ? *min : 0;
        m_maxGfpStored = max ? *max : 0;
    }

    // Decided once, at opening: a line that arrives with a project keeps it, while one that
    // arrives without stays choosable even after a project has been picked, so a wrong pick can be
    // corrected before OK.
    m_projectChoosable = m_projectName.isEmpty() ? 1 : 0;
    lines::editor::makeClickable(m_app, m_labels);
    setWindowTitle(m_caption);
    // After a failed load the dialog has its caption and labels but unfilled fields. Going on
    // would show blanks as if they were the line's values and take them as the baseline.
    if (!opened) return;

    // Must come before the baseline is taken further down, because collectValues reads the
    // controls and not the members.
    showMembers();

    lines::editor::addCdpColumns(m_cdpList);
    // Sets m_cdpCount, which the test for the UKOOA create command below depends on.
    LoadCdpList();

    m_alineCommentEdit->setEnabled(false);
    m_alineCommentEdit->setReadOnly(true);

    // Without the edit right the fields are greyed and the labels disabled too, since a click on a
    // label is what opens a picker.
    if (!m_app.m_mayEdit) {
        for (QWidget* w :
             std::initializer_list<QWidget*>{m_lineEdit, m_recordsEdit, m_minGfpEdit, m_maxGfpEdit,
                                             m_gfpGapEdit, m_commentEdit, m_cdpGapStatic, m_cdpList})
            w->setEnabled(false);
        for (CColorStatic* label : m_labels)
            label->setEnabled(false);
    }
    if (m_cdpCount == 0) commandAction(ID_UKOOA_CREATE)->setEnabled(false);

    // Two steps in this order: filling the combo selects the country's first projection, then
    // SelectProjection moves to the line's own. Without a country the combo stays empty, and
    // collectValues later reports the missing projection.
    if (!m_countryId.isEmpty()) {
        FillProjectionCombo(m_countryId);
        SelectProjection(m_projectionName);
    }

    // What OK compares each field with: only a field that differs from what it showed is written.
    if (m_loaded) {
        // The shown texts must be stored before collectValues runs below. As each field then
        // equals its shown text, typedGfp returns the integers from the file, and m_opened holds
        // stored values and not numbers read back from their display form.
        m_minGfpShown = m_minGfpEdit->text();
        m_maxGfpShown = m_maxGfpEdit->text();
        m_recordsShown = m_recordsEdit->text();
        m_gfpGapShown = m_gfpGapEdit->text();
        // Filled also when OK would refuse (no projection yet): the fields are what the editor showed.
        QString problem;
        collectValues(m_opened, problem);
        // A line stored without a projection shows its country's first one. That is the editor's default,
        // not the person's edit: OK stores it only where the file still holds none, and never for a user
        // who may not edit.
        if (m_app.m_mayEdit && m_storedRow.text(QStringLiteral("projection_id")).isEmpty())
            m_projectionDefault->show(m_opened.projectionId);
    }
}

// Covers callers that show the dialog without running OnInitDialog themselves. The flag also keeps
// a dialog that is hidden and shown again from reloading the row over values the person has typed.
void CEditLine::showEvent(QShowEvent* event) {
    if (!m_initialised) OnInitDialog();
    QDialog::showEvent(event);
}

// Copies members to controls only; OnOK does the reverse. The projection combo is left out because
// its items depend on the country and are handled by FillProjectionCombo and SelectProjection.
void CEditLine::showMembers() {
    m_lineEdit->setText(m_lineName);
    m_projectStatic->setText(m_projectName);
    m_countryStatic->setText(m_countryName);
    m_clientStatic->setText(m_clientName);
    m_processorStatic->setText(m_processorName);
    m_processingTypeStatic->setText(m_processingTypeName);
    m_yearStatic->setText(m_year);
    m_recordsEdit->setText(m_numberOfRecords);
    m_minGfpEdit->setText(m_minGfp);
    m_maxGfpEdit->setText(m_maxGfp);
    m_gfpGapEdit->setText(m_gfpGap);
    m_gfpLengthStatic->setText(m_gfpLength);
    m_firstCdpStatic->setText(m_firstCdp);
    m_lastCdpStatic->setText(m_lastCdp);
    m_cdpGapStatic->setText(m_cdpGap);
    m_cdpLengthStatic->setText(m_cdpLength);
    m_stackedStatic->setText(m_stackedSegy);
    m_migratedStatic->setText(m_migratedSegy);
    // Setting the text again would reset the cursor and the undo history, so an equal comment is
    // left alone.
    if (m_commentEdit->toPlainText() != m_comment) m_commentEdit->setPlainText(m_comment);
    showAcquiredLine();
}

// LoadAcquiredLine and clearAcquiredLine change members only, so this has to follow them before
// the person sees the new state.
void CEditLine::showAcquiredLine() {
    m_alineRecords->setText(m_alineNumberOfRecords);
    m_alineMinGfpStatic->setText(m_alineMinGfp);
    m_alineMaxGfpStatic->setText(m_alineMaxGfp);
    m_alineGfpGapStatic->setText(m_alineGfpGap);
    m_alineGfpLengthStatic->setText(m_alineGfpLength);
    m_alineTraces->setText(m_alineTracesPerRecord);
    m_alineProjection->setText(m_alineProjectionName);
    m_alineSpsStatic->setText(m_alineSps);
    m_alineCommentEdit->setPlainText(m_alineComment);
}

void CEditLine::LoadCdpList() {
    // When the list cannot be filled there is no count, and m_cdpCount keeps its earlier value.
    if (const auto count = lines::editor::fillCdpList(m_app, m_rowid, m_cdpList, m_cdpGroup))
        m_cdpCount = *count;
}

// Fills the members for the acquired line but does not set m_alineId or the group title; those
// belong to the caller. A failed load is reported and leaves the members as they were. The
// projection comes as a rowid and is turned into a name here.
void CEditLine::LoadAcquiredLine(const QString& alineId) {
    const auto panel = lines::AcquiredLinePanel::load(*m_app.m_mainDb, alineId);
    if (!panel) {
        ui().messageBox(panel.message());
        return;
    }
    m_alineName = panel->name;
    m_alineNumberOfRecords = panel->numberOfRecords;
    m_alineTracesPerRecord = panel->tracesPerRecord;
    m_alineProjectionId = panel->projectionId;
    m_alineProjectionName = m_app.GetProjectionName(m_alineProjectionId);
    m_alineComment = panel->comment;
    m_alineGfpGap = panel->gfpGap;
    m_alineMinGfp = panel->minGfp;
    m_alineMaxGfp = panel->maxGfp;
    m_alineGfpLength = panel->gfpLength;
    m_alineMinGfpStored = panel->minGfpStored;
    m_alineMaxGfpStored = panel->maxGfpStored;
}

// Empties the texts and zeroes both stored limits, so no number of the former link remains behind
// blank fields. Title and controls are updated by the caller.
void CEditLine::clearAcquiredLine() {
    for (QString* s : {&m_alineId, &m_alineName, &m_alineNumberOfRecords, &m_alineTracesPerRecord,
                       &m_alineMinGfp, &m_alineMaxGfp, &m_alineGfpGap, &m_alineGfpLength,
                       &m_alineProjectionId, &m_alineProjectionName, &m_alineComment})
        s->clear();
    m_alineMinGfpStored = 0;
    m_alineMaxGfpStored = 0;
}

// Projection ----------------------------------------------------------------------------------------

db::EditedRow::TypedValues CEditLine::projectionDefault() {
    // Call this before writing, because it may change m_opened, which the write compares with. Say
    // the file holds no projection and the combo shows default 7, so m_opened holds 7 as well.
    // Left alone, 7 goes out as a value to fill in. If the person picks 9, m_opened falls back to
    // the stored empty value, and 9 counts as an ordinary edit. Ids are compared and not names,
    // since names may repeat.
    const QString current = m_projectionCombo->currentData().toString();
    // A projection the person chose, the default again included, is their edit: compared with what the
    // file held, it is written (and another program's value there is named).
    if (!m_projectionDefault->value().isEmpty() && !m_projectionDefault->holds(current))
        m_opened.projectionId = m_storedRow.text(QStringLiteral("projection_id"));
    // Only while the combo still shows the default untouched is it the editor's to fill in.
    return m_projectionDefault->fills(current, m_app.m_mayEdit != 0);
}

// Brings the combo and the baseline in line with the file after a successful write. The projection
// is looked for among the columns this write changed and among those where the file's value was
// kept; a kept value wins. If neither mentions it, nothing changes here and the default stays the
// editor's.
void CEditLine::showStoredProjection(const db::RowEditOutcome& outcome) {
    const QString column = QStringLiteral("projection_id");
    QString stored;
    for (const db::ColumnEdit& e : outcome.changed)
        if (e.column == column) stored = db::StoredText(e.after);
    // keptColumns and keptValues run in parallel, so the position in one is the index into the
    // other; -1 means the column was not kept.
    const int kept = int(outcome.keptColumns.indexOf(column));
    if (kept >= 0) stored = db::StoredText(outcome.keptValues[std::size_t(kept)]);
    if (stored.isEmpty()) return;
    // The file holds a projection now: it is no longer the editor's to fill in, and the combo shows it.
    m_projectionDefault->clear();
    // The id has to be set before SelectProjection is called, because that method searches by
    // m_projectionId first and would otherwise select the former projection again.
    m_projectionId = stored;
    m_projectionName = m_app.GetProjectionName(stored);
    SelectProjection(m_projectionName);
    // The dialog can stay open after a link. With the new baseline, a later OK compares the combo
    // with what the file holds now and does not take the value just stored for an edit.
    m_opened.projectionId = stored;
}

// Replaces the items with the projections of one country and selects the first. If the query fails
// or the country has none, a message appears and the combo keeps its former items and selection.
void CEditLine::FillProjectionCombo(const QString& countryId) {
    const auto projections = lines::projectionsOfCountry(*m_app.m_mainDb, countryId);
    if (!projections) {
        ui().messageBox(projections.message());
        return;
    }
    if (projections->empty()) {
        ui().messageBox(lines::noProjectionMessage(m_countryName));
        return;
    }
    // Clearing and filling would emit currentIndexChanged, and OnProjectionChanged would then
    // overwrite m_projectionId and mark the default as touched, although the person chose nothing.
    const QSignalBlocker block(m_projectionCombo);
    m_projectionCombo->clear();
    // Each item keeps its own rowid: two countries may use one projection name.
    for (const auto& [rowid, name] : *projections)
        m_projectionCombo->addItem(name, rowid);
    m_projectionCombo->setCurrentIndex(0);
    // With a single projection there is nothing to choose, so the combo is greyed.
    m_projectionCombo->setEnabled(m_projectionCombo->count() != 1);
}

// Selects in three stages: by m_projectionId when there is one, else by name, else the first item.
// The last two also set m_projectionId, so that member and combo agree. Signals are blocked for
// the reason given in FillProjectionCombo.
void CEditLine::SelectProjection(const QString& name) {
    const QSignalBlocker block(m_projectionCombo);
    if (!m_projectionId.isEmpty()) {
        const int index = m_projectionCombo->findData(m_projectionId);
        if (index >= 0) {
            m_projectionCombo->setCurrentIndex(index);
            return;
        }
        // The line's own projection stays its projection even when its country does not list it.
        m_projectionCombo->addItem(m_app.GetProjectionName(m_projectionId), m_projectionId);
        m_projectionCombo->setCurrentIndex(m_projectionCombo->count() - 1);
        // The added item may be the second one, in which case a combo greyed for having one choice
        // opens up again.
        m_projectionCombo->setEnabled(m_projectionCombo->count() != 1);
        return;
    }
    // Reached only without an id, as in insert mode or for a line stored without a projection. The
    // first item with that name is taken.
    for (int i = 0; i < m_projectionCombo->count(); ++i) {
        if (m_projectionCombo->itemText(i) == name) {
            m_projectionCombo->setCurrentIndex(i);
            m_projectionId = m_projectionCombo->itemData(i).toString();
            return;
        }
    }
    // The name matched nothing. The first item becomes the projection, which for a loaded line is
    // the default that OnInitDialog then registers.
    if (m_projectionCombo->count() > 0) {
        m_projectionCombo->setCurrentIndex(0);
        m_projectionId = m_projectionCombo->itemData(0).toString();
        m_projectionName = m_projectionCombo->itemText(0);
    }
}

void CEditLine::OnProjectionChanged() {
    // The editor's own filling blocks the combo's signals: this is the person's choice.
    m_projectionDefault->touch();
    m_projectionName = m_projectionCombo->currentText();
    m_projectionId = m_projectionCombo->currentData().toString();
}

// Pickers ---------------------------------------------------------------------------------------------

void CEditLine::OnSelectProcessor() {
    lines::editor::pickReference(m_app, this, lines::editor::kProcessor, m_processorId, m_processorName,
                                 m_processorStatic);
}

void CEditLine::OnSelectProcessingType() {
    lines::editor::pickReference(m_app, this, lines::editor::kProcessingType, m_processingTypeId,
                                 m_processingTypeName, m_processingTypeStatic);
}

void CEditLine::OnSelectCountry() {
    if (!lines::editor::pickReference(m_app, this, lines::editor::kCountry, m_countryId, m_countryName,
                                      m_countryStatic))
        return;
    // Reached only after a confirmed choice; a cancelled picker leaves country and projection
    // alone.
    FillProjectionCombo(m_countryId);
    // The combo's signals were blocked during filling, so OnProjectionChanged did not run. The
    // projection that came with the new country has to be marked here as the person's doing.
    m_projectionDefault->touch();
    // The new country brings its first projection; a country without any leaves the list as it was.
    m_projectionName = m_projectionCombo->currentText();
    m_projectionId = m_projectionCombo->currentData().toString();
}

void CEditLine::OnSelectClient() {
    lines::editor::pickReference(m_app, this, lines::editor::kClient, m_clientId, m_clientName,
                                 m_clientStatic);
}

void CEditLine::OnSelectProject() {
    // A line that was opened with a project keeps it, so a click on the label does nothing.
    if (m_projectChoosable != 1) return;
    const auto choice = lines::editor::pickProject(m_app, this, m_projectName);
    if (!choice) return;
    m_projectId = choice->rowid;
    m_projectNumber = choice->projectNumber;
    m_projectName = choice->project;
    m_projectStatic->setText(m_projectName);
}

void CEditLine::OnSelectYear() {
    lines::editor::pickYear(m_app, this, m_year, m_yearStatic);
}

void CEditLine::OnComment() {
    lines::editor::editComment(this, m_lineName, m_commentEdit, m_comment);
}

// Returns the chosen file's name with its extension and drops the directory; an empty string means
// the person cancelled, and the callers then keep the former file.
QString CEditLine::pickSegyFile() {
    const QString path =
        ui().openFileName(this, QString(), m_app.m_segyDirectory,
                          QStringLiteral("SEGY files files(*.segy *.SEGY);;(*.sgy *.SGY);;All Files (*)"));
    if (path.isEmpty()) return QString();
    QString drive, directory, name, extension;
    SplitPath(path, drive, directory, name, extension);
    return QStringLiteral("%1.%2").arg(name, extension);
}

void CEditLine::OnSelectStackedSegy() {
    const QString file = pickSegyFile();
    if (file.isEmpty()) return;
    // Member and control are set together because they serve different readers: CommandAllowed
    // looks at the member, while collectValues stores what the control shows.
    m_stackedSegy = file;
    m_stackedStatic->setText(file);
}

void CEditLine::OnSelectMigratedSegy() {
    const QString file = pickSegyFile();
    if (file.isEmpty()) return;
    m_migratedSegy = file;
    m_migratedStatic->setText(file);
}

// OK ----------------------------------------------------------------------------------------------------

QString CEditLine::heldOrLookedUp(const QString& id, const QString& name,
                                  QString (CzelmorApp::*lookUp)(QString)) {
    // A name is turned into a rowid only in insert mode, where the caller may have passed names
    // alone. For an existing line an empty id stays empty, so a missing reference is not filled in
    // from a label's text.
    if (!id.isEmpty() || !m_rowid.isEmpty() || name.isEmpty()) return id;
    return (m_app.*lookUp)(name);
}

// Reads one end of the gfp range as the integer to store. Untouched text gives the stored integer,
// a blank field gives 0, and other text is read with the scale of 100. On refusal problem is set,
// value is left unchanged and the result is false.
bool CEditLine::typedGfp(const QLineEdit* edit, const QString& shown, std::int64_t stored,
                         std::int64_t& value, QString& problem) const {
    const QString text = edit->text();
    if (text == shown) {
        value = stored;
        return true;
    }
    if (text.trimmed().isEmpty()) {
        value = 0;
        return true;
    }
    const auto read = platform::readScaledValue(text, 100);
    if (!read) {
        problem = QStringLiteral("gfp range: %1").arg(read.message());
        return false;
    }
    value = *read;
    return true;
}

// Checks a numeric field but returns its text. Text the person has not touched passes unchecked,
// so an odd value already in the file does not stop OK from saving other fields. A blank field
// passes as well; whole selects the integer reader over the general one.
bool CEditLine::typedFigure(const QLineEdit* edit, const QString& shown, const QString& caption, bool whole,
                            QString& value, QString& problem) const {
    const QString text = edit->text();
    if (text == shown || text.trimmed().isEmpty()) {
        value = text;
        return true;
    }
    // An empty message means that the text was read as a number.
    const QString refused =
        whole ? platform::readInteger(text).message() : platform::readNumber(text).message();
    if (!refused.isEmpty()) {
        problem = QStringLiteral("%1 %2").arg(caption, refused);
        return false;
    }
    // The column's affinity stores the number's text as a number.
    value = text.trimmed();
    return true;
}

// Gathers the controls into v. It runs at opening, to fill the baseline m_opened, and again at OK;
// since both go through the same code, fields nobody touched compare equal. A number that cannot
// be read ends it before v is filled.
bool CEditLine::collectValues(lines::LineWrite& v, QString& problem) {
    std::int64_t min = 0, max = 0;
    if (!typedGfp(m_minGfpEdit, m_minGfpShown, m_minGfpStored, min, problem) ||
        !typedGfp(m_maxGfpEdit, m_maxGfpShown, m_maxGfpStored, max, problem))
        return false;
    QString records, gfpGap;
    if (!typedFigure(m_recordsEdit, m_recordsShown, QStringLiteral("# of records:"), true, records,
                     problem) ||
        !typedFigure(m_gfpGapEdit, m_gfpGapShown, QStringLiteral("gfp gap:"), false, gfpGap, problem))
        return false;
    v.line = m_lineEdit->text();
    v.countryId = heldOrLookedUp(m_countryId, m_countryStatic->text(), &CzelmorApp::GetCountryId);
    v.clientId = heldOrLookedUp(m_clientId, m_clientStatic->text(), &CzelmorApp::GetClientId);
    // Taken as held, without a lookup by name, unlike the other references around it.
    v.projectId = m_projectId;
    v.processorId = heldOrLookedUp(m_processorId, m_processorStatic->text(), &CzelmorApp::GetProcessorId);
    v.projectionId = m_projectionCombo->currentData().toString();
    v.processingTypeId =
        heldOrLookedUp(m_processingTypeId, m_processingTypeStatic->text(), &CzelmorApp::GetProcessingTypeId);
    v.numberOfRecords = records;
    v.gfpGap = gfpGap;
    v.cdpGap = m_cdpGapStatic->text();
    v.minGfp = min;
    v.maxGfp = max;
    v.firstCdp = m_firstCdpStatic->text();
    v.lastCdp = m_lastCdpStatic->text();
    v.year = m_yearStatic->text();
    v.stackedSegy = m_stackedStatic->text();
    v.migratedSegy = m_migratedStatic->text();
    v.comment = m_commentEdit->toPlainText();
    // This check has to stay last. At opening the result is ignored and v serves as the baseline,
    // so v must be complete even when no projection is selected.
    if (m_projectionCombo->currentIndex() < 0) {
        problem = QStringLiteral("Projection must be specified!");
        return false;
    }
    return true;
}

// Messages name the row as the file knows it, even after the person has typed another name.
// m_lineName serves when no row was read, for instance when it was deleted before the dialog
// opened.
QString CEditLine::rowWhat() const {
    return QStringLiteral("Line %1").arg(m_storedRow.isRead() ? m_storedRow.text(QStringLiteral("line"))
                                                              : m_lineName);
}

// Shows what the write has to report and returns whether it went through. If the row turned out to
// be deleted, the dialog is closed as cancelled here, so callers must return at once on false and
// leave the members alone.
bool CEditLine::acceptOutcome(const db::RowEditOutcome& outcome,
                              const std::vector<db::ColumnEdit>& ownWrites) {
    const QString refused = db::EditOutcomeText(rowWhat(), outcome, outcome.changed, ownWrites);
    if (!refused.isEmpty()) ui().messageBox(refused);
    if (outcome.kind == db::RowEditOutcome::Kind::Deleted) {
        m_rowDeleted = true;
        done(platform::IDCANCEL);
    }
    return outcome.ok();
}

// Validates, writes, then copies the controls back into the members and closes with IDOK. A
// refused value or a failed insert leaves the dialog open with everything the person typed.
void CEditLine::OnOK() {
    // A line found deleted, or one that could not be read, has been reported: there is nothing to write to.
    if (!m_rowid.isEmpty() && (m_rowDeleted || !m_loaded)) {
        // Closing as cancelled tells the caller that nothing was stored.
        done(platform::IDCANCEL);
        return;
    }
    lines::LineWrite values;
    QString problem;
    if (!collectValues(values, problem)) {
        ui().messageBox(problem);
        return;
    }
    if (m_rowid.isEmpty()) {
        std::int64_t inserted = 0;
        const platform::Status written = lines::insertLine(*m_app.m_mainDb, values, &inserted);
        if (!written) {
            ui().messageBox(written.message());
            return;
        }
        // The new rowid goes into a member of its own; m_rowid stays empty, so the dialog remains
        // in insert mode until it closes.
        m_insertedRowid = inserted;
    } else {
        // Another user's value in a field the person left stays; one in a field the person changed too
        // is named, nothing is written, and the editor stays open with the person's values.
        const db::EditedRow::TypedValues defaults = projectionDefault();
        const db::RowEditOutcome outcome =
            lines::writeChangedLine(*m_app.m_mainDb, m_storedRow, m_opened, values, defaults);
        // On failure the members below are not updated, so they do not claim values the file never
        // received.
        if (!acceptOutcome(outcome, m_storedRow.ownWrites())) return;
        // Must run before the copying below, which takes the projection from the combo: if the
        // file kept another program's projection, the combo has to show that one first.
        showStoredProjection(outcome);
    }
    // The integers come from the validated values, since the field texts carry only the display
    // form. The ids follow for a similar reason: in insert mode heldOrLookedUp may just have found
    // them by name.
    m_minGfpStored = values.minGfp;
    m_maxGfpStored = values.maxGfp;
    m_countryId = values.countryId;
    m_clientId = values.clientId;
    m_processorId = values.processorId;
    m_processingTypeId = values.processingTypeId;
    // The caller reads what the controls show.
    m_lineName = m_lineEdit->text();
    m_projectName = m_projectStatic->text();
    m_countryName = m_countryStatic->text();
    m_clientName = m_clientStatic->text();
    m_processorName = m_processorStatic->text();
    m_processingTypeName = m_processingTypeStatic->text();
    m_year = m_yearStatic->text();
    m_numberOfRecords = m_recordsEdit->text();
    m_minGfp = m_minGfpEdit->text();
    m_maxGfp = m_maxGfpEdit->text();
    m_gfpGap = m_gfpGapEdit->text();
    m_gfpLength = m_gfpLengthStatic->text();
    m_firstCdp = m_firstCdpStatic->text();
    m_lastCdp = m_lastCdpStatic->text();
    m_cdpGap = m_cdpGapStatic->text();
    m_cdpLength = m_cdpLengthStatic->text();
    m_stackedSegy = m_stackedStatic->text();
    m_migratedSegy = m_migratedStatic->text();
    m_comment = m_commentEdit->toPlainText();
    m_projectionName = m_projectionCombo->currentText();
    m_projectionId = m_projectionCombo->currentData().toString();
    done(platform::IDOK);
}

// Escape and closing the window arrive here as well as the Cancel button, so the caller gets
// platform::IDCANCEL in each case and not QDialog's own code.
void CEditLine::reject() {
    done(platform::IDCANCEL);
}

// Sees key presses before the child that has the focus does. Ctrl with either Enter key goes to
// keyPressEvent, and returning true keeps it from the child, where a text box or button could act
// on it. Other events take their normal way.
bool CEditLine::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            (key->modifiers() & Qt::ControlModifier)) {
            keyPressEvent(key);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void CEditLine::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // The Ctrl case must be tested before plain Enter, or Ctrl+Enter would run OnOK and close the
    // dialog.
    if (enter && (event->modifiers() & Qt::ControlModifier)) {
        // "Display/Coordinates" runs without its gate when the editor has it.
        const auto it = m_handlers.find(ID_DISPLAY_COORDINATES);
        if (it != m_handlers.end()) it->second();
        event->accept();
        return;
    }
    if (enter) {
        // Enter alone is OK, wherever the focus is outside the comment.
        event->accept();
        OnOK();
        return;
    }
    QDialog::keyPressEvent(event);
}

// The acquired line ---------------------------------------------------------------------------------------

void CEditLine::OnLinkAcquiredLine() {
    // The link is stored in the line's own row, so a new line has to be saved before it can have
    // one.
    if (m_rowid.isEmpty()) {
        ui().messageBox(QStringLiteral("Save the new line with OK first, then link its acquired line!"));
        return;
    }
    // A line that could not be read has been reported; there is nothing to link against.
    if (!m_storedRow.isRead()) return;
    // Projection and country are handed to the selection dialog below, so both must be known
    // before it opens.
    if (m_projectionId.isEmpty()) {
        ui().messageBox(QStringLiteral("Projection must be specified!"));
        return;
    }
    if (m_countryName.isEmpty()) {
        ui().messageBox(QStringLiteral("Country must be specified!"));
        return;
    }
    CSelectAcquiredLines dlg(m_app, this);
    // The values have to be in place before OnInitDialog is called on the selection dialog.
    dlg.m_lineName = m_lineName;
    dlg.m_projectionId = m_projectionId;
    dlg.m_countryId = m_countryId;
    dlg.m_countryName = m_countryName;
    dlg.m_caption = QStringLiteral("Select acquires lines for %1 processed line").arg(m_lineName);
    dlg.OnInitDialog();
    if (ui().runModal(dlg) != platform::IDOK) return;
    // Equal names are linked without asking. Only a different name, such as acquired line A-12 for
    // processed line A-13, needs the person's confirmation.
    if (dlg.m_alineName != m_lineName &&
        ui().messageBox(QStringLiteral("Do you really want to link\n%1 acquired line to\n%2 processed line?")
                            .arg(dlg.m_alineName, m_lineName),
                        QString(), platform::MB_YESNO) != platform::IDYES)
        return;
    // The acquired lines were offered by the projection shown: where the line still stores none, the
    // default shown is stored with the link; a projection another program stored meanwhile stays.
    const db::RowEditOutcome linked =
        lines::setAcquiredLineLink(*m_app.m_mainDb, m_storedRow, dlg.m_alineId, projectionDefault());
    // On false nothing was linked and the dialog may already be closing, so the members keep the
    // former link.
    if (!acceptOutcome(linked, {})) return;
    showStoredProjection(linked);
    m_alineId = dlg.m_alineId;
    m_alineName = dlg.m_alineName;
    // Loading comes before the title and showAcquiredLine, which use the members it fills. If it
    // fails, the title still has the name taken from the selection dialog.
    LoadAcquiredLine(m_alineId);
    m_alineGroup->setTitle(QStringLiteral("Acquired line: %1").arg(m_alineName));
    showAcquiredLine();
}

void CEditLine::OnUnlinkAcquiredLine() {
    if (m_rowid.isEmpty()) {
        ui().messageBox(QStringLiteral("Save the new line with OK first, then link its acquired line!"));
        return;
    }
    // A line that could not be read has been reported; there is nothing to link against.
    if (!m_storedRow.isRead()) return;
    if (ui().messageBox(QStringLiteral("Do you really want to unlink acquired line?"), QString(),
                        platform::MB_YESNO) != platform::IDYES)
        return;
    // An empty id removes the link. No projection default is passed, so unlinking does not fill in
    // a projection, and showStoredProjection is not needed afterwards.
    const db::RowEditOutcome unlinked = lines::setAcquiredLineLink(*m_app.m_mainDb, m_storedRow, QString());
    if (!acceptOutcome(unlinked, {})) return;
    // Cleared only after the write has succeeded, so a refused unlink keeps the acquired line on
    // display.
    clearAcquiredLine();
    m_alineGroup->setTitle(kNoAcquiredLine);
    showAcquiredLine();
}

#include "moc_EditLine.cpp"
