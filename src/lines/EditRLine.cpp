/*
 * Builds the regional line dialog in code, loads the line's stored row into string members and
 * writes them back on OK. The constructor lays out the widgets and the menu; OnInitDialog then
 * reads the row, the CDP points and the component lines, and showMembers copies the members to the
 * widgets. Pickers change an id and its name in the members, while typed text stays in the widgets
 * until OnOK collects it. The row as read is kept in m_storedRow and goes to the write beside the
 * new values. Once m_rowDeleted is set, OK ends the editor with IDCANCEL and writes nothing.
 */
#include "lines/EditRLine.h"

#include "app/Windows.h"
#include "app/zelmorApp.h"
#include "controls/ChildControl.h"
#include "controls/ColorStatic.h"
#include "controls/ListCtrlEx.h"
#include "db/EditOutcomeText.h"
#include "db/ListedRow.h"
#include "db/RowEdit.h"
#include "db/Statement.h"
#include "lines/EditLine.h"
#include "lines/LineEditorParts.h"
#include "lines/LineRecord.h"
#include "lines/RegionalLine.h"
#include "lines/SelectProcessedLines.h"
#include "platform/Ui.h"

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>

using controls::child;
using platform::ui;

using lines::editor::caption;
using lines::editor::staticText;

// buildControls creates the menu bar that buildMenu fills, so the two must run in this order. The
// caller sets the public members after construction, which is why loading waits for OnInitDialog.
CEditRLine::CEditRLine(CzelmorApp& app, QWidget* parent) : QDialog(parent), m_app(app) {
    setObjectName(QString::number(IDD));
    setWindowTitle(QStringLiteral("Edit regional line"));
    m_projectionDefault = new controls::ShownDefault(QStringLiteral("projection_id"), this);
    buildControls();
    buildMenu();
}

CEditRLine::~CEditRLine() = default;

// The left column is laid out with y as a running position, labels at x0 and values at x1; the
// lists on the right have fixed positions. The signals are connected last, when the widgets they
// refer to exist.
void CEditRLine::buildControls() {
    resize(1000, 680);
    m_menu = lines::editor::menuBar(this, IDR_MENU, 1000);

    const int x0 = 10, x1 = 110;
    int y = 34;
    m_lineEdit = lines::editor::captionedEdit(this, QStringLiteral("line name:"), IDC_LINE, x0, x1, y, 240);
    y += 28;
    // The rows hand over the addresses of the label and value members for the helper to fill in;
    // the connections below and showMembers dereference them. The y it returns is where the
    // comment row starts.
    y = lines::editor::layPickerRows(
        this,
        {
            {IDC_PROJECT_LABEL, "project:", IDC_PROJECT, &m_projectLabel, &m_projectStatic},
            {IDC_COUNTRY_LABEL, "country:", IDC_COUNTRY, &m_countryLabel, &m_countryStatic},
            {IDC_CLIENT_LABEL, "client:", IDC_CLIENT, &m_clientLabel, &m_clientStatic},
            {IDC_PROJECTION_LABEL, "projection:", IDC_PROJECTION, &m_projectionLabel, &m_projectionStatic},
            {IDC_PROCESSOR_LABEL, "processor:", IDC_PROCESSOR, &m_processorLabel, &m_processorStatic},
            {IDC_PROCESSINGTYPE_LABEL, "processing:", IDC_PROCESSINGTYPE, &m_processingTypeLabel,
             &m_processingTypeStatic},
            {IDC_YEAR_LABEL, "year of proc.:", IDC_YEAR, &m_yearLabel, &m_yearStatic},
        },
        x0, x1, y);
    m_commentLabel = child(this, IDC_COMMENT_LABEL, new CColorStatic(QStringLiteral("comment:")));
    m_commentLabel->setGeometry(x0, y, 95, 20);
    m_commentEdit = child(this, IDC_COMMENT, new QPlainTextEdit);
    m_commentEdit->setGeometry(x1, y, 240, 60);
    y += 70;

    // The captions and values in this box are children of the group, so their positions count from
    // its corner and not from the dialog's. The box is 110 high and y moves on by 120, which
    // leaves a gap of 10.
    auto* naturalia = new QGroupBox(QStringLiteral("Processing naturalia"), this);
    naturalia->setGeometry(x0, y, 340, 110);
    caption(naturalia, QStringLiteral("CDP gap (m):"), 10, 20);
    m_cdpGapStatic = staticText(naturalia, IDC_CDPGAP, 110, 20, 100);
    caption(naturalia, QStringLiteral("CDP range:"), 10, 44);
    m_firstCdpStatic = staticText(naturalia, IDC_FIRSTCDP, 110, 44, 80);
    m_lastCdpStatic = staticText(naturalia, IDC_LASTCDP, 200, 44, 80);
    caption(naturalia, QStringLiteral("CDP length"), 10, 68);
    m_cdpLengthStatic = staticText(naturalia, IDC_CDPLENGTH, 110, 68, 100);
    y += 120;
    caption(this, QStringLiteral("Number of contributing lines:"), x0, y, 190);
    m_componentCountStatic = staticText(this, IDC_COMPONENT_COUNT, 205, y, 60);

    // Besides returning the group, the helper sets m_cdpList through its last argument; until then
    // the pointer is null.
    m_cdpGroup = lines::editor::cdpGroup(this, IDC_CDP_GROUP, IDC_CDP_LIST, 370, 34, 300, 270, m_cdpList);
    m_componentList = child(this, IDC_COMPONENTS, new CListCtrlEx(nullptr, CListCtrlEx::Mode::OwnItems));
    m_componentList->setGeometry(370, 314, 620, 310);
    // OnComponentDblClk takes the first selected row for the one that was clicked, which relies on
    // single selection.
    m_componentList->SetSingleSelection(true);

    lines::editor::okCancel(this, 800, 640, m_ok, m_cancel);

    connect(m_ok, &QPushButton::clicked, this, &CEditRLine::OnOK);
    connect(m_cancel, &QPushButton::clicked, this, &CEditRLine::reject);
    connect(m_processorLabel, &CColorStatic::clicked, this, &CEditRLine::OnSelectProcessor);
    connect(m_processingTypeLabel, &CColorStatic::clicked, this, &CEditRLine::OnSelectProcessingType);
    connect(m_commentLabel, &CColorStatic::clicked, this, &CEditRLine::OnComment);
    connect(m_countryLabel, &CColorStatic::clicked, this, &CEditRLine::OnSelectCountry);
    connect(m_clientLabel, &CColorStatic::clicked, this, &CEditRLine::OnSelectClient);
    connect(m_projectionLabel, &CColorStatic::clicked, this, &CEditRLine::OnSelectProjection);
    connect(m_projectLabel, &CColorStatic::clicked, this, &CEditRLine::OnSelectProject);
    connect(m_yearLabel, &CColorStatic::clicked, this, &CEditRLine::OnSelectYear);
    // The signal's index is dropped, as OnComponentDblClk asks the list for its selected row.
    connect(m_componentList, &QAbstractItemView::doubleClicked, this, [this] { OnComponentDblClk(); });
}

// The handlers have to be in m_handlers before fillMenu receives the map, so installCommands comes
// first. A chosen entry goes through RunCommand and not straight to its handler, so that
// CommandAllowed is asked at the time of the click.
void CEditRLine::buildMenu() {
    m_handlers[ID_COMPONENT_LINES] = [this] { OnComponentLines(); };
    installCommands();
    lines::editor::fillMenu(m_menu,
                            {
                                {"UKOOA", ID_UKOOA_READ, "Read UKOOA file"},
                                {"UKOOA", ID_UKOOA_CREATE, "Create UKOOA file"},
                                {"Component lines", ID_COMPONENT_LINES, "Add/delete lines"},
                                {"Neareas", ID_NEAREAS_CROSSINGS, "Line crossings"},
                                {"Neareas", ID_NEAREAS_WELL, "Find nearest well"},
                                {"Neareas", ID_NEAREAS_WELLS, "Find wells in a distance"},
                                {"List", ID_LIST_REGIONAL, "List regional line"},
                                {"Display", ID_DISPLAY_DRAW, "Draw line"},
                            },
                            m_handlers, [this](int id) { RunCommand(id); });
}

QAction* CEditRLine::commandAction(int id) const {
    return lines::editor::commandAction(m_menu, id);
}

// Finds a top-level menu by its exact text, the first column of the table in buildMenu. A title
// that matches nothing gives nullptr, so a renamed menu must be renamed at the callers too.
QMenu* CEditRLine::popup(const QString& title) const {
    for (QAction* action : m_menu->actions())
        if (action->text() == title) return action->menu();
    return nullptr;
}

// Changing the component links and replacing the coordinates from a file need the right to edit.
// Crossings need at least one listed component. An id without a case of its own is allowed, so a
// new command that changes the database needs a case here.
bool CEditRLine::CommandAllowed(int id) const {
    switch (id) {
    case ID_COMPONENT_LINES:
    case ID_UKOOA_READ:
        return m_app.m_mayEdit != 0;
    case ID_NEAREAS_CROSSINGS:
        return m_componentList->GetItemCount() > 0;
    default:
        return true;
    }
}

// The gate is worked out anew at each call: with an empty component list the crossings command
// does nothing, and once OnComponentLines has brought in one row it runs.
void CEditRLine::RunCommand(int id) {
    lines::editor::runCommand(CommandAllowed(id), m_handlers, id);
}

// Opening ---------------------------------------------------------------------------------------------

void CEditRLine::OnInitDialog() {
    // Set before the early returns below, so that showEvent does not load again after a failed
    // read or a missing row, nor after a caller that ran this itself.
    m_initialised = true;
    if (!m_caption.isEmpty()) setWindowTitle(m_caption);
    // Shows the caller's values first; they are what stays on display when the read below fails or
    // finds no row.
    showMembers();
    m_view = app::Windows::view();

    // Without a rowid there is no row to read, and the members keep what the caller put in them.
    if (!m_rowid.isEmpty()) {
        // One read: what the editor shows is what OK writes against.
        const auto record = lines::LineRecord::load(*m_app.m_mainDb, m_rowid, m_storedRow);
        // A failed read is not taken for a deletion: m_rowDeleted stays false and the message
        // gives the database's reason.
        if (!record) {
            ui().messageBox(record.message());
            return;
        }
        // The read succeeded but found no row. The message uses the caller's m_line, since there
        // is no stored name to take. The flag lets a caller that ran this before showing the
        // dialog ask rowDeleted() and leave the dialog closed.
        if (!m_storedRow.isRead()) {
            ui().messageBox(db::DeletedSinceListingMessage(*m_app.m_mainDb, m_listedAt,
                                                           QStringLiteral("Regional line %1").arg(m_line)));
            m_rowDeleted = true;
            return;
        }
        const lines::LineRecord& r = *record;
        // From here the stored row replaces the caller's values. The row holds ids, and the names
        // shown beside them are looked up id by id.
        m_line = r.line;
        m_projectId = r.projectId;
        m_project = m_app.SelectValue(QStringLiteral("project"), QStringLiteral("projects"),
                                      QStringLiteral("rowid"), m_projectId);
        m_processorId = r.processorId;
        m_processor = m_app.GetProcessorName(m_processorId);
        m_processingTypeId = r.processingTypeId;
        m_processingType = m_app.GetProcessingTypeName(m_processingTypeId);
        m_countryId = r.countryId;
        m_country = m_app.GetCountryName(m_countryId);
        m_clientId = r.clientId;
        m_client = m_app.GetClientName(m_clientId);
        // The projection is the caller's (a regional line takes its project's): OK writes it when it
        // differs from the stored one. For a line stored without one it is a default.
        if (r.projectionId.isEmpty()) m_projectionDefault->show(m_projectionId);
        m_year = r.year;
        m_comment = r.comment;
        // These stored figures stand only until FillCdpList below, which computes them anew when
        // the line has CDP points. The length is not taken from the row: it stays the caller's
        // unless the points give one.
        m_cdpGap = r.cdpGap;
        m_firstCdp = r.firstCdp;
        m_lastCdp = r.lastCdp;
    }
    // Judged by the project's name and not by its id, so an id whose name comes back empty also
    // counts as no project. The project, country, client, projection and year pickers test this
    // value.
    m_noProject = m_project.isEmpty() ? 1 : 0;
    // These three can be picked with or without a project; the other five labels follow further
    // down and only for a line without one.
    lines::editor::makeClickable(m_app, {m_processingTypeLabel, m_processorLabel, m_commentLabel});
    showMembers();

    lines::editor::addCdpColumns(m_cdpList);
    FillCdpList();

    m_componentList->m_sortable = 1;
    m_componentList->m_keepSorted = 1;
    m_componentList->SetHeaderDragDrop(true);
    // The columns are added once, so running the setup again on the same dialog does not double
    // them.
    if (m_componentList->GetColumnCount() == 0) {
        struct Column {
            const char* heading;
            int width;
            int format;
            unsigned kind;
        };
        // The order must be that of the CC_ constants: the loop uses the index as the column
        // number, and FillComponentList puts cells[c] in column c. Too many entries do not
        // compile, but a missing one leaves a null heading at the end.
        const Column columns[lines::CC_COUNT] = {
            {"rowid", 50, LVCFMT_RIGHT, LCX_COL_NUMERIC},  {"line", 110, LVCFMT_LEFT, LCX_COL_TEXT},
            {"processor", 100, LVCFMT_LEFT, LCX_COL_TEXT}, {"#rec.", 50, LVCFMT_RIGHT, LCX_COL_NUMERIC},
            {"mingfp", 65, LVCFMT_RIGHT, LCX_COL_NUMERIC}, {"maxgfp", 65, LVCFMT_RIGHT, LCX_COL_NUMERIC},
            {"gfpgap", 65, LVCFMT_RIGHT, LCX_COL_NUMERIC}, {"gfplength", 75, LVCFMT_RIGHT, LCX_COL_NUMERIC},
            {"mincdp", 65, LVCFMT_RIGHT, LCX_COL_NUMERIC}, {"maxcdp", 65, LVCFMT_RIGHT, LCX_COL_NUMERIC},
            {"cdpgap", 65, LVCFMT_RIGHT, LCX_COL_NUMERIC}, {"cdplength", 75, LVCFMT_RIGHT, LCX_COL_NUMERIC},
            {"CDP_XY", 70, LVCFMT_RIGHT, LCX_COL_NUMERIC}, {"type", 70, LVCFMT_LEFT, LCX_COL_TEXT},
            {"comment", 280, LVCFMT_LEFT, LCX_COL_TEXT},
        };
        for (int c = 0; c < lines::CC_COUNT; ++c)
            m_componentList->AddColumn(c, QString::fromLatin1(columns[c].heading), columns[c].format,
                                       columns[c].width, -1, columns[c].kind);
    }
    FillComponentList();

    // Qt delivers no mouse input to a disabled widget, so the picker labels are listed here beside
    // the edits. Disabling a menu's own action shuts its whole submenu.
    if (!m_app.m_mayEdit) {
        for (QWidget* w : std::initializer_list<QWidget*>{
                 m_lineEdit, m_cdpGapStatic, m_commentEdit, m_cdpList, m_projectionLabel, m_projectLabel,
                 m_countryLabel, m_clientLabel, m_yearLabel, m_processingTypeLabel, m_processorLabel})
            w->setEnabled(false);
        for (const QString& title : {QStringLiteral("Component lines"), QStringLiteral("Neareas")})
            if (QMenu* menu = popup(title)) menu->menuAction()->setEnabled(false);
        // The action is used without a test for null, so ID_UKOOA_READ has to stay in the table of
        // buildMenu.
        commandAction(ID_UKOOA_READ)->setEnabled(false);
    }
    if (m_noProject == 1)
        lines::editor::makeClickable(
            m_app, {m_projectLabel, m_countryLabel, m_clientLabel, m_projectionLabel, m_yearLabel});
    // Counted after FillComponentList and before the last showMembers, which carries the number to
    // its label.
    m_componentCount = m_componentList->GetItemCount();
    showMembers();
}

// The load comes before the base class handles the event, so the dialog first appears with its
// values in place. Later shows skip it.
void CEditRLine::showEvent(QShowEvent* event) {
    if (!m_initialised) OnInitDialog();
    QDialog::showEvent(event);
}

// Copies one way, from members to widgets, and so overwrites a line name typed but not yet
// collected by OnOK. It belongs to the setup; code that runs while the user edits should set
// single labels.
void CEditRLine::showMembers() {
    m_lineEdit->setText(m_line);
    m_projectStatic->setText(m_project);
    m_countryStatic->setText(m_country);
    m_clientStatic->setText(m_client);
    m_projectionStatic->setText(m_projection);
    m_processorStatic->setText(m_processor);
    m_processingTypeStatic->setText(m_processingType);
    m_yearStatic->setText(m_year);
    // setPlainText drops the undo history and moves the cursor even for the same text, hence the
    // comparison.
    if (m_commentEdit->toPlainText() != m_comment) m_commentEdit->setPlainText(m_comment);
    m_cdpGapStatic->setText(m_cdpGap);
    m_firstCdpStatic->setText(m_firstCdp);
    m_lastCdpStatic->setText(m_lastCdp);
    m_cdpLengthStatic->setText(m_cdpLength);
    m_componentCountStatic->setText(QString::number(m_componentCount));
}

// Runs at the opening and again after a coordinate file was read in. When the helper yields no
// count, m_cdpCount keeps its old value. With a count of zero the figures are left as they are and
// not blanked.
void CEditRLine::FillCdpList() {
    const auto count = lines::editor::fillCdpList(m_app, m_rowid, m_cdpList, m_cdpGroup);
    if (!count) return;
    m_cdpCount = *count;
    if (m_cdpCount > 0) UpdateCdpNaturalia();
}

// Works from the points in the database and not from the list's text. The results go to the
// members and labels only; gap, first and last CDP reach the line's row when OnOK writes it, while
// the length is not among the values written.
void CEditRLine::UpdateCdpNaturalia() {
    const auto points = lines::loadCdpPoints(*m_app.m_mainDb, m_rowid, m_app.m_coordinateFactor);
    if (!points) {
        ui().messageBox(points.message());
        return;
    }
    if (points->empty()) return;
    const lines::CdpNaturalia n = lines::computeCdpNaturalia(*points);
    m_cdpGap = n.cdpGap;
    m_firstCdp = n.firstCdp;
    m_lastCdp = n.lastCdp;
    m_cdpLength = n.cdpLength;
    // The labels are set one by one because this also runs while the editor is in use, where
    // showMembers would reset a name being typed.
    m_cdpGapStatic->setText(m_cdpGap);
    m_firstCdpStatic->setText(m_firstCdp);
    m_lastCdpStatic->setText(m_lastCdp);
    m_cdpLengthStatic->setText(m_cdpLength);
}

// Works in two passes: first the ids of the linked lines are collected, then each id is looked up
// for its row and for whether it has coordinates.
void CEditRLine::FillComponentList() {
    CSqliteDB& db = *m_app.m_mainDb;
    // Marked before the reads, so that a change made by another connection during them falls after
    // the mark.
    m_componentsListedAt = db::MarkListing(db);
    const QString linkSql = QStringLiteral("SELECT line_id FROM rlLink2D WHERE rline_id=?");
    Statement links(db, linkSql);
    QStringList ids;
    // The 1 stands for a statement that could not be prepared. It is neither SQLITE_ROW nor
    // SQLITE_DONE, so it skips the loop and ends in the error message.
    int rc = links.ok() ? links.bindAll({m_rowid}).step() : 1;
    while (rc == db::SQLITE_ROW) {
        ids.append(links.columnText(0));
        rc = links.step();
    }
    if (rc != db::SQLITE_DONE) {
        ui().messageBox(QStringLiteral("%1\n%2").arg(linkSql, links.errorText()));
        return;
    }
    // Cleared only after the links were read, so a failure above leaves the old list standing. A
    // failure further down leaves the rows added up to then.
    m_componentList->DeleteAllItems();
    const QString rowSql = QStringLiteral(
        "SELECT rowid,line,processor_id,numberofrecords,mingfp,maxgfp,gfpgap,firstcdp,lastcdp,cdpgap,"
        "processingtype_id,comment FROM lines WHERE rowid=?");
    const QString countSql = QStringLiteral("SELECT count() FROM cdpcoords WHERE line_id = ?");
    Statement row(db, rowSql);
    Statement count(db, countSql);
    for (const QString& id : ids) {
        lines::RegionalComponent component;
        const int found = row.ok() ? row.bindAll({id}).step() : 1;
        // SQLITE_DONE is no error here: the link names a line that does not exist. Its component
        // keeps found as false and still gets a row in the list.
        if (found != db::SQLITE_ROW && found != db::SQLITE_DONE) {
            ui().messageBox(
                QStringLiteral("%1\n%2").arg(rowSql, row.ok() ? row.errorText() : row.errorText()));
            return;
        }
        if (found == db::SQLITE_ROW) {
            component.found = true;
            // The order must match the columns of rowSql, as the loop pairs them by index: column
            // 2, processor_id, goes to processorId and column 10 to processingTypeId.
            QString* fields[] = {&component.rowid,
                                 &component.line,
                                 &component.processorId,
                                 &component.numberOfRecords,
                                 &component.minGfp,
                                 &component.maxGfp,
                                 &component.gfpGap,
                                 &component.firstCdp,
                                 &component.lastCdp,
                                 &component.cdpGap,
                                 &component.processingTypeId,
                                 &component.comment};
            for (int c = 0; c < int(std::size(fields)); ++c)
                *fields[c] = row.columnText(c);
        }
        // SQLite refuses to bind a statement that was stepped and not reset, so without this the
        // next id would fail. The texts are already copied into the component.
        row.reset();
        const QStringList cells =
            lines::componentCells(component, m_app.GetProcessorName(component.processorId),
                                  m_app.GetProcessingTypeName(component.processingTypeId));
        const int item = m_componentList->InsertItem(m_componentList->GetItemCount(), cells[0]);
        // Column 0 went in with InsertItem, and the CDP_XY cell has to wait for the count below.
        for (int c = 1; c < lines::CC_COUNT; ++c)
            if (c != lines::CC_CDPXY) m_componentList->SetItemText(item, c, cells[c]);
        // The id is bound as a number here, while the row lookup above binds its text. An id that
        // is not numeric would be counted as 0.
        const int counted = count.ok() ? count.bindAll({std::int64_t(id.toLongLong())}).step() : 1;
        // A count query returns one row even when nothing matches, so anything but SQLITE_ROW is
        // an error.
        if (counted != db::SQLITE_ROW) {
            ui().messageBox(count.errorText());
            ui().messageBox(countSql);
            return;
        }
        const bool hasCoordinates = count.columnInt64(0) != 0;
        count.reset();
        if (hasCoordinates) m_componentList->SetItemText(item, lines::CC_CDPXY, QStringLiteral("X"));
    }
}

// Pickers -------------------------------------------------------------------------------------------------

void CEditRLine::OnSelectProcessor() {
    // Id and name are handed over together because they must stay a pair: OnOK writes the id, and
    // the label shows the name.
    lines::editor::pickReference(m_app, this, lines::editor::kProcessor, m_processorId, m_processor,
                                 m_processorStatic);
}

void CEditRLine::OnSelectProcessingType() {
    lines::editor::pickReference(m_app, this, lines::editor::kProcessingType, m_processingTypeId,
                                 m_processingType, m_processingTypeStatic);
}

void CEditRLine::OnSelectCountry() {
    // The label's click is connected for lines with a project too, so the refusal has to happen
    // here. The client, projection, project and year pickers do the same.
    if (m_noProject != 1) return;
    lines::editor::pickReference(m_app, this, lines::editor::kCountry, m_countryId, m_country,
                                 m_countryStatic);
}

void CEditRLine::OnSelectClient() {
    if (m_noProject != 1) return;
    lines::editor::pickReference(m_app, this, lines::editor::kClient, m_clientId, m_client, m_clientStatic);
}

void CEditRLine::OnSelectProjection() {
    if (m_noProject != 1) return;
    // A projection picked, the default again included, is the person's edit.
    if (lines::editor::pickReference(m_app, this, lines::editor::kProjection, m_projectionId, m_projection,
                                     m_projectionStatic))
        m_projectionDefault->touch();
}

// Takes over the project's id and name only; country, client and projection stay as they are.
// m_noProject is not changed, so after a pick these pickers go on responding and the choice can be
// corrected before OK.
void CEditRLine::OnSelectProject() {
    if (m_noProject != 1) return;
    const auto choice = lines::editor::pickProject(m_app, this, m_project);
    if (!choice) return;
    m_projectId = choice->rowid;
    m_project = choice->project;
    m_projectStatic->setText(m_project);
}

void CEditRLine::OnSelectYear() {
    if (m_noProject != 1) return;
    lines::editor::pickYear(m_app, this, m_year, m_yearStatic);
}

void CEditRLine::OnComment() {
    lines::editor::editComment(this, m_line, m_commentEdit, m_comment);
}

// Components --------------------------------------------------------------------------------------------

void CEditRLine::OnComponentDblClk() {
    const std::vector<int> rows = m_componentList->GetSelectedRows();
    if (rows.empty()) {
        ui().messageBox(QStringLiteral("No selected line!"));
        return;
    }
    const int row = rows.front();
    CEditLine dlg(m_app, this);
    dlg.m_caption = QStringLiteral("Modify processed line");
    dlg.m_rowid = m_componentList->GetCellText(row, lines::CC_ROWID);
    dlg.m_countryName = m_country;
    dlg.m_clientName = m_client;
    dlg.m_projectionName = m_projection;
    // The line editor shows the length the list shows and hands it back unchanged.
    dlg.m_cdpLength = m_componentList->GetCellText(row, lines::CC_CDPLENGTH);
    // The list's name names a line found deleted at the opening.
    dlg.m_lineName = m_componentList->GetCellText(row, lines::CC_LINE);
    dlg.m_listedAt = m_componentsListedAt;
    // Called here and not left to the first show, so that a deleted line is noticed before the
    // dialog appears. The members above must be set by then.
    dlg.OnInitDialog();
    // A line found deleted, at the opening or at OK, was said with the list refreshed: it shows what is
    // stored.
    if (dlg.rowDeleted()) {
        FillComponentList();
        return;
    }
    const int result = ui().runModal(dlg);
    if (dlg.rowDeleted()) FillComponentList();
    if (result == platform::IDCANCEL) return;
    // The rowid and CDP_XY columns are left out: the row goes on standing for the same line, and
    // the mark for coordinates is not among the values taken from the editor.
    const std::pair<int, QString> cells[] = {
        {lines::CC_LINE, dlg.m_lineName},           {lines::CC_PROCESSOR, dlg.m_processorName},
        {lines::CC_RECORDS, dlg.m_numberOfRecords}, {lines::CC_MINGFP, dlg.m_minGfp},
        {lines::CC_MAXGFP, dlg.m_maxGfp},           {lines::CC_GFPGAP, dlg.m_gfpGap},
        {lines::CC_GFPLENGTH, dlg.m_gfpLength},     {lines::CC_MINCDP, dlg.m_firstCdp},
        {lines::CC_MAXCDP, dlg.m_lastCdp},          {lines::CC_CDPGAP, dlg.m_cdpGap},
        {lines::CC_CDPLENGTH, dlg.m_cdpLength},     {lines::CC_TYPE, dlg.m_processingTypeName},
        {lines::CC_COMMENT, dlg.m_comment},
    };
    for (const auto& [column, value] : cells)
        m_componentList->SetItemText(row, column, value);
}

void CEditRLine::OnComponentLines() {
    CSelectProcessedLines dlg(m_app, this);
    dlg.m_caption =
        QStringLiteral("Select component lines of %1 regional lines from %2 project").arg(m_line, m_project);
    dlg.m_rlineId = m_rowid;
    dlg.m_rlineName = m_line;
    dlg.m_projectId = m_projectId;
    dlg.m_clientId = m_clientId;
    dlg.OnInitDialog();
    // After OK the list is read again from rlLink2D, so it shows the links as stored and not as
    // chosen in the dialog.
    if (ui().runModal(dlg) == platform::IDOK) FillComponentList();
}

// OK ------------------------------------------------------------------------------------------------------

void CEditRLine::OnOK() {
    if (m_rowDeleted) {
        done(platform::IDCANCEL);
        return;
    }
    // Collects the shown texts into the members, where the caller reads them after IDOK. The ids
    // have no widget; they are current because the pickers change them directly.
    m_line = m_lineEdit->text();
    m_project = m_projectStatic->text();
    m_processor = m_processorStatic->text();
    m_cdpGap = m_cdpGapStatic->text();
    m_firstCdp = m_firstCdpStatic->text();
    m_lastCdp = m_lastCdpStatic->text();
    m_processingType = m_processingTypeStatic->text();
    m_projection = m_projectionStatic->text();
    m_country = m_countryStatic->text();
    m_client = m_clientStatic->text();
    m_year = m_yearStatic->text();
    m_comment = m_commentEdit->toPlainText();
    m_cdpLength = m_cdpLengthStatic->text();
    // The caller's projection, still the one put in for a line stored without one, is no edit: the row
    // keeps what it holds, and the default goes only where it still holds nothing.
    const db::EditedRow::TypedValues defaults =
        m_projectionDefault->fills(m_projectionId, m_app.m_mayEdit != 0);
    // The values go by position and are nearly all plain strings, so two swapped lines would
    // compile and write to the wrong columns.
    const lines::RegionalLineWrite values{
        m_line,
        m_countryId,
        m_clientId,
        m_projectId,
        m_processorId,
        m_projectionDefault->typed(m_projectionId, m_storedRow.text(QStringLiteral("projection_id"))),
        m_processingTypeId,
        m_cdpGap,
        m_firstCdp,
        m_lastCdp,
        m_year,
        m_comment};
    // Uses the stored name and not the typed one: when a line R1 is being renamed to R2, the
    // message speaks of R1, the name the database still knows.
    const QString what = QStringLiteral("Regional line %1").arg(m_storedRow.text(QStringLiteral("line")));
    const db::RowEditOutcome outcome =
        lines::writeRegionalLine(*m_app.m_mainDb, m_storedRow, values, defaults);
    const QString refused = db::EditOutcomeText(what, outcome);
    if (!refused.isEmpty()) ui().messageBox(refused);
    if (outcome.ok()) {
        done(platform::IDOK);
    } else if (outcome.kind == db::RowEditOutcome::Kind::Deleted) {
        // Set before done, so the caller finds rowDeleted() true together with IDCANCEL and can
        // tell this from a plain cancel.
        m_rowDeleted = true;
        done(platform::IDCANCEL);
    }
    // After another program's change the editor stays open with the person's values; a second OK writes
    // them over the other's.
}

// Qt also comes here for the Escape key and the window's close button. The override makes them end
// with platform::IDCANCEL, the code callers compare with, and not with Qt's own Rejected.
void CEditRLine::reject() {
    done(platform::IDCANCEL);
}

#include "moc_EditRLine.cpp"
