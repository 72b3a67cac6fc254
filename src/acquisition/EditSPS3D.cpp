/*
 * Runs the dialog that edits a 3D acquisition project and starts the work on its swathes: import,
 * deletion, export, checks, envelope, projection conversion and map display. Attributes sit in
 * members that m_apply stores on OK, while the menu commands act on the databases at once. A menu
 * click goes through runCommand, which tests rights and enabled state before it calls the
 * registered handler. Handlers reach the project's SPS file through missingSpsFile and
 * spsDatabase, and afterwards bring the swath list, the m_hasSwathes and m_hasEnvelope flags and
 * the enabled commands into line with the result.
 */
#include "acquisition/EditSPS3D.h"

#include "acquisition/AlineWrite.h"
#include "acquisition/PickOne.h"
#include "acquisition/Project3DOps.h"
#include "app/DialogFields.h"
#include "app/EditorRequests.h"
#include "app/MissingSpsFiles.h"
#include "app/View.h"
#include "app/Windows.h"
#include "app/zelmorApp.h"
#include "controls/ColorStatic.h"
#include "controls/Comment.h"
#include "controls/ListCtrlEx.h"
#include "controls/Listing.h"
#include "db/ListedRow.h"
#include "db/SqliteDB.h"
#include "db/SqliteDBRecordSet.h"
#include "geo/Convert.h"
#include "platform/Progress.h"
#include "platform/Ui.h"
#include "reference/ConvertProjection.h"
#include "sps/AcquisitionStatistics.h"
#include "sps/CheckSPSTables.h"
#include "sps/EditSwath.h"
#include "sps/Envelope3D.h"
#include "sps/ReadSPS3D.h"
#include "sps/Registration.h"
#include "sps/SpsExportRun.h"
#include "sps/SpsHeaderListing.h"
#include "sps/SwathEdit.h"

#include <QAction>
#include <QCollator>
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

using platform::ui;
using namespace acquisition;
using sps::BuildEnvelope;
using sps::EnvelopeOutcome;

namespace {

// The swathes of a project as the list shows them.
const QString kSwathesSql =
    QStringLiteral("SELECT rowid,swath,numberofffids,numberofsources,numberofreceivers,"
                   "numberofrl,tracesperrecord,gfpgap,comment FROM swathes WHERE "
                   "aproject_id=?");

} // namespace

CEditSPS3D::CEditSPS3D(CzelmorApp& app, QWidget* parent) : QDialog(parent), m_app(app) {
    setObjectName(QString::number(IDD));
    setWindowTitle(QStringLiteral("Edit 3D acquisition project"));
    // May be null, so buildMenus and EnableSpsCommands test it before they ask for a loader, and
    // the display handlers return at once without it.
    m_view = app::Windows::view();

    auto clickable = [this](const QString& text, int id) {
        auto* label = new CColorStatic(text, this);
        label->setObjectName(QString::number(id));
        return label;
    };
    auto box = [this](int id) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QString::number(id));
        return edit;
    };
    m_projectEdit = box(IDC_PROJECT);
    m_yearEdit = box(IDC_YEAR);
    m_commentEdit = new QPlainTextEdit(this);
    m_commentEdit->setObjectName(QString::number(IDC_COMMENT));
    // Tab moves on to the next control, as it does in the single-line boxes, instead of being
    // typed into the comment.
    m_commentEdit->setTabChangesFocus(true);
    m_commentEdit->setFixedHeight(60);
    m_countryValue = new CColorStatic(this);
    m_countryValue->setObjectName(QString::number(IDC_COUNTRY));
    m_contractorValue = new CColorStatic(this);
    m_contractorValue->setObjectName(QString::number(IDC_CONTRACTOR));
    m_projection = new QComboBox(this);
    m_projection->setObjectName(QString::number(IDC_PROJECTION));
    m_records = new QLabel(this);
    m_records->setObjectName(QString::number(IDC_RECORDS));
    m_countryLabel = clickable(QStringLiteral("country:"), IDC_COUNTRY_LABEL);
    m_contractorLabel = clickable(QStringLiteral("contractor:"), IDC_CONTRACTOR_LABEL);
    m_commentLabel = clickable(QStringLiteral("comment:"), IDC_COMMENT_LABEL);
    m_projectionLabel = new QLabel(QStringLiteral("projection system:"), this);
    m_projectionLabel->setObjectName(QString::number(IDC_PROJECTION_LABEL));

    connect(m_countryLabel, &CColorStatic::clicked, this, &CEditSPS3D::OnCountry);
    connect(m_contractorLabel, &CColorStatic::clicked, this, &CEditSPS3D::OnContractor);
    connect(m_commentLabel, &CColorStatic::clicked, this, &CEditSPS3D::OnComment);
    connect(m_projection, &QComboBox::currentIndexChanged, this, &CEditSPS3D::OnProjectionChanged);
    m_projectionDefault = new controls::ShownDefault(QStringLiteral("projection_id"), this);
    m_projectionDefault->watch(*m_projection);
    // Typed text goes into the members at once.
    connect(m_projectEdit, &QLineEdit::textChanged, this, [this](const QString& text) { m_project = text; });
    connect(m_yearEdit, &QLineEdit::textChanged, this, [this](const QString& text) { m_year = text; });
    connect(m_commentEdit, &QPlainTextEdit::textChanged, this,
            [this] { m_comment = m_commentEdit->toPlainText(); });

    m_list = new CListCtrlEx(this, CListCtrlEx::Mode::OwnItems);
    m_list->setObjectName(QString::number(IDC_SWATHES));
    // As owner the dialog is the one that getColumnColors and sortColumnChanged are called on,
    // which together mark the sorted column.
    m_list->setOwner(this);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    connect(m_list, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex&) { OnEditSwath(); });

    auto* grid = new QGridLayout;
    int row = 0;
    grid->addWidget(new QLabel(QStringLiteral("project name:"), this), row, 0);
    grid->addWidget(m_projectEdit, row++, 1);
    grid->addWidget(m_countryLabel, row, 0);
    grid->addWidget(m_countryValue, row++, 1);
    grid->addWidget(m_projectionLabel, row, 0);
    grid->addWidget(m_projection, row++, 1);
    grid->addWidget(m_contractorLabel, row, 0);
    grid->addWidget(m_contractorValue, row++, 1);
    grid->addWidget(new QLabel(QStringLiteral("year of acquisition:"), this), row, 0);
    grid->addWidget(m_yearEdit, row++, 1);
    grid->addWidget(m_commentLabel, row, 0);
    grid->addWidget(m_commentEdit, row++, 1);
    grid->addWidget(new QLabel(QStringLiteral("number of records:"), this), row, 0);
    grid->addWidget(m_records, row++, 1);

    auto* layout = new QVBoxLayout(this);
    m_menuBar = new QMenuBar(this);
    m_menuBar->setObjectName(QString::number(IDR_MENU));
    layout->setMenuBar(m_menuBar);
    layout->addLayout(grid);
    layout->addWidget(m_list, 1);
    QPushButton* ok = nullptr;
    layout->addLayout(app::makeOkCancelRow(*this, &ok));
    // The row helper's own connections from OK to this dialog are cut, because the dialog may
    // close only after OnOK has asked m_apply.
    disconnect(ok, nullptr, this, nullptr);
    connect(ok, &QPushButton::clicked, this, &CEditSPS3D::OnOK);
    buildMenus();

    // A key press goes to the focused child first, and the comment box, for one, would turn Enter
    // into a new line. The filter lets eventFilter see Ctrl and an armed Enter before the child
    // does.
    for (QWidget* w :
         std::initializer_list<QWidget*>{m_projectEdit, m_yearEdit, m_commentEdit, m_projection, m_list})
        w->installEventFilter(this);
    resize(620, 560);
}

CEditSPS3D::~CEditSPS3D() = default;

// Files the action and its handler under the same id. The click is connected to runCommand and not
// to the handler, so that a click and a call by id pass the same tests.
QAction* CEditSPS3D::addCommand(QMenu* menu, int id, const QString& label, std::function<void()> handler) {
    QAction* action = menu->addAction(label);
    action->setObjectName(QString::number(id));
    m_commands[id] = action;
    m_handlers[id] = std::move(handler);
    connect(action, &QAction::triggered, this, [this, id] { runCommand(id); });
    return action;
}

// Creates the popups, filed by position, and their commands, filed by id. The two display commands
// are set last, since commandAction finds an action only after addCommand has registered it.
void CEditSPS3D::buildMenus() {
    const auto popupAt = [this](int position, const QString& title) {
        QMenu* menu = m_menuBar->addMenu(title);
        m_popups[position] = menu;
        return menu;
    };
    QMenu* sps = popupAt(MENU_SPS, QStringLiteral("SPS"));
    addCommand(sps, ID_SPS_INSERT, QStringLiteral("Insert selected SPS files of the project"),
               [this] { OnInsertSps(); });
    addCommand(sps, ID_SPS_DELETE, QStringLiteral("Delete SPS from database"), [this] { OnDeleteSps(); });
    addCommand(sps, ID_SPS_CREATE_FILES, QStringLiteral("Create SPS files"), [this] { OnCreateSpsFiles(); });
    addCommand(sps, ID_SPS_RECEIVERS, QStringLiteral("Receiver table"),
               [this] { OnSpsTable(ID_SPS_RECEIVERS); });
    addCommand(sps, ID_SPS_SOURCES, QStringLiteral("Source table"), [this] { OnSpsTable(ID_SPS_SOURCES); });
    addCommand(sps, ID_SPS_RELATIONS, QStringLiteral("Relation table"),
               [this] { OnSpsTable(ID_SPS_RELATIONS); });
    addCommand(sps, ID_SPS_HEADER, QStringLiteral("Header"), [this] { OnHeaderListing(); });
    addCommand(sps, ID_SPS_CHECK, QStringLiteral("Check SPS tables"), [this] { OnCheckSpsTables(); });
    QMenu* envelope = popupAt(MENU_ENVELOPE, QStringLiteral("Envelop"));
    addCommand(envelope, ID_ENVELOPE_CREATE, QStringLiteral("Create"), [this] { CreateEnvelope3D(); });
    QMenu* projection = popupAt(MENU_PROJECTION, QStringLiteral("Projection"));
    addCommand(projection, ID_PROJECTION_CONVERT, QStringLiteral("Convert"),
               [this] { ConvertProjectProjection(); });
    QMenu* coordinates = popupAt(MENU_COORDINATES, QStringLiteral("Coordinates"));
    addCommand(coordinates, ID_COORDINATES_DISTANCES, QStringLiteral("Distances between indexed points"),
               [this] { OnIndexedPointDistances(); });
    addCommand(coordinates, ID_COORDINATES_SWAP, QStringLiteral("Change line and point numbers"),
               [this] { SwapSourceLinePoint(); });
    QMenu* display = popupAt(MENU_DISPLAY, QStringLiteral("Display"));
    addCommand(display, ID_DISPLAY_SPS, QStringLiteral("SPS "), [this] { OnDisplaySps(); });
    addCommand(display, ID_DISPLAY_ENVELOPE, QStringLiteral("Envelop"), [this] { OnDisplayEnvelope(); });
    // The map shows swathes and envelopes only when it has their loaders.
    commandAction(ID_DISPLAY_SPS)->setEnabled(m_view && m_view->canLoad(app::ObjectKind::Swathes));
    commandAction(ID_DISPLAY_ENVELOPE)->setEnabled(m_view && m_view->canLoad(app::ObjectKind::Envelopes3D));
}

QAction* CEditSPS3D::commandAction(int id) const {
    const auto it = m_commands.find(id);
    return it == m_commands.end() ? nullptr : it->second;
}

QMenu* CEditSPS3D::popup(int position) const {
    const auto it = m_popups.find(position);
    return it == m_popups.end() ? nullptr : it->second;
}

// Returns true when the handler was run and false when the command is unknown, disabled or not
// allowed now. The handler may have failed or been cancelled all the same; it reports that itself.
bool CEditSPS3D::runCommand(int id) {
    QAction* action = commandAction(id);
    if (!action || !action->isEnabled()) return false;
    // Disabling a popup does not disable the actions in it, so a call by id must look at the menu
    // too. While MENU_SPS is off for an unsaved project, for example, ID_SPS_HEADER still counts
    // as enabled by itself.
    for (const auto& [position, menu] : m_popups)
        if (menu->actions().contains(action) && !menu->isEnabled()) return false;
    // These conditions are tested at the moment of the call, because the enabled state does not
    // cover them all: Envelope Create is not disabled for a person without the right to edit, and
    // is stopped here.
    const bool any = m_list->GetItemCount() > 0;
    switch (id) {
    case ID_SPS_DELETE:
    case ID_ENVELOPE_CREATE:
        if (!m_app.m_mayEdit || !any) return false;
        break;
    case ID_DISPLAY_SPS:
    case ID_DISPLAY_ENVELOPE:
        if (!any) return false;
        break;
    default:
        break;
    }
    m_handlers[id]();
    return true;
}

QLineEdit* CEditSPS3D::edit(int id) const {
    return findChild<QLineEdit*>(QString::number(id));
}

QLabel* CEditSPS3D::valueLabel(int id) const {
    return findChild<QLabel*>(QString::number(id));
}

// Opening -----------------------------------------------------------------------------------------

void CEditSPS3D::OnInitDialog() {
    // A caller may run this before showing the dialog, and showEvent runs it otherwise. A second
    // run would add the list columns again.
    if (m_initialised) return;
    m_initialised = true;
    for (CColorStatic* label : {m_countryLabel, m_contractorLabel, m_commentLabel}) {
        label->SetClickable(m_app.m_colorclick);
        label->update();
    }
    m_list->SetHeaderDragDrop(true);
    m_list->m_sortable = 1;
    m_list->m_keepSorted = 1;
    // The entries stand in the order of the columns in kSwathesSql, because FillSwathList copies
    // result column c into list column c: entry 2, "#ffids", receives numberofffids. A column
    // added to one must be added at the same place in the other, and in the SW_ numbering.
    const struct {
        const char* heading;
        int width;
        int format;
        unsigned flags;
    } columns[] = {
        {"id", 50, LVCFMT_RIGHT, LCX_COL_TEXT},        {"swath", 50, LVCFMT_RIGHT, LCX_COL_TEXT},
        {"#ffids", 60, LVCFMT_RIGHT, LCX_COL_NUMERIC}, {"#of sp", 50, LVCFMT_LEFT, LCX_COL_NUMERIC},
        {"#of rp", 50, LVCFMT_LEFT, LCX_COL_NUMERIC},  {"#of rl", 40, LVCFMT_RIGHT, LCX_COL_NUMERIC},
        {"trprec", 50, LVCFMT_RIGHT, LCX_COL_NUMERIC}, {"gfpgap", 50, LVCFMT_RIGHT, LCX_COL_NUMERIC},
        {"comment", 50, LVCFMT_RIGHT, LCX_COL_NUMERIC}};
    for (std::size_t c = 0; c < std::size(columns); ++c)
        m_list->AddColumn(int(c), QString::fromLatin1(columns[c].heading), columns[c].format,
                          columns[c].width, -1, columns[c].flags);

    // Import and deletion are switched off here for a person who may only read. EnableSpsCommands
    // repeats the test for deletion, because it may switch that command on again later.
    if (!m_app.m_mayEdit) {
        commandAction(ID_SPS_INSERT)->setEnabled(false);
        commandAction(ID_SPS_DELETE)->setEnabled(false);
        for (QWidget* w : std::initializer_list<QWidget*>{m_projectEdit, m_yearEdit, m_commentEdit,
                                                          m_countryLabel, m_projectionLabel, m_commentLabel})
            w->setEnabled(false);
    }
    if (!m_rowid.isEmpty()) {
        const bool storedWithoutProjection = m_projectionId.isEmpty();
        FillProjections(m_countryId);
        SelectProjection(m_projectionName);
        // The country's first projection shown for a project stored without one is what the editor holds
        // and uses, and a default, not an edit.
        if (storedWithoutProjection && m_projection->currentIndex() >= 0) {
            // Copied by hand because FillProjections and SelectProjection silence
            // OnProjectionChanged while they move the selection.
            m_projectionName = m_projection->currentText();
            m_projectionId = m_projection->currentData().toString();
            m_projectionDefault->show(m_projectionId);
        }
        // The commands of this editor work on the project's SPS block; a missing one is not made by
        // opening the editor (nor said: each command names it), and the commands that would store
        // something from it refuse.
        m_app.TrySwitchSps3DDatabase(m_rowid);
    } else {
        // A project without a rowid is not stored yet, so there is no id under which its SPS
        // records or points could be found.
        popup(MENU_SPS)->setEnabled(false);
        popup(MENU_COORDINATES)->setEnabled(false);
    }
    // Runs before showMembers, which writes m_numberOfRecords to its label; the sum is made while
    // the list is filled.
    FillSwathList();
    showMembers();
}

void CEditSPS3D::showEvent(QShowEvent* event) {
    if (!m_initialised) OnInitDialog();
    QDialog::showEvent(event);
}

void CEditSPS3D::showMembers() {
    m_projectEdit->setText(m_project);
    m_countryValue->setText(m_countryName);
    m_contractorValue->setText(m_contractorName);
    m_yearEdit->setText(m_year);
    // Written only when it differs, since setPlainText puts the cursor back to the start and drops
    // the undo history even for the same text.
    if (m_commentEdit->toPlainText() != m_comment) m_commentEdit->setPlainText(m_comment);
    m_records->setText(QString::number(m_numberOfRecords));
}

void CEditSPS3D::takeBoxes() {
    m_project = m_projectEdit->text();
    m_year = m_yearEdit->text();
    m_comment = m_commentEdit->toPlainText();
}

// Loads the country's projections into the combo with the name as text and the rowid as data, and
// leaves the first one selected. The held name and rowid are not touched, so each caller sets them
// itself. When the query fails the combo stays as it was.
void CEditSPS3D::FillProjections(const QString& countryId) {
    if (!m_app.QueryMainSql(QStringLiteral("SELECT rowid,projection FROM projections WHERE country_id=?"),
                            {countryId}))
        return;
    const CSqliteDBRecordSet& set = *m_app.m_querySet;
    std::vector<std::pair<QString, QString>> items;
    for (int r = 0; r < set.GetRowCount(); ++r)
        items.emplace_back(set.cell(r, 1).toString(), set.cell(r, 0).toString());
    // The combo keeps its items in alphabetical order.
    QCollator collator{QLocale(QLocale::Hungarian)};
    // The order decides which projection is the default, because item 0 is what a new country or a
    // project stored without a projection gets. Rows with equal names keep the order in which the
    // query gave them.
    std::stable_sort(items.begin(), items.end(),
                     [&](const auto& a, const auto& b) { return collator.compare(a.first, b.first) < 0; });
    m_filling = true;
    m_projection->clear();
    for (const auto& [name, id] : items)
        m_projection->addItem(name, id);
    if (m_projection->count() > 0) m_projection->setCurrentIndex(0);
    m_filling = false;
    // One choice is no choice; no later fill enables the box again.
    if (m_projection->count() == 1) m_projection->setEnabled(false);
}

// Moves only what the combo shows and leaves the held name and rowid alone. A name that is not in
// the list selects the first item, so a caller to whom that matters must look the name up first.
void CEditSPS3D::SelectProjection(const QString& name) {
    const int index = m_projection->findText(name, Qt::MatchExactly);
    m_filling = true;
    if (m_projection->count() > 0) m_projection->setCurrentIndex(index < 0 ? 0 : index);
    m_filling = false;
}

void CEditSPS3D::OnProjectionChanged(int index) {
    // Moves made by code while m_filling is set are not the person's choice, and an index below 0
    // means that the combo is empty or has no selection.
    if (m_filling || index < 0) return;
    m_projectionName = m_projection->itemText(index);
    // The rowid of the country's own row, not the first cached row of that name.
    m_projectionId = m_projection->itemData(index).toString();
}

// Reads the project's swathes again and rebuilds the list and the record count from them. A failed
// query returns before anything is cleared, so the earlier list stays on the screen.
void CEditSPS3D::FillSwathList() {
    if (!m_app.QueryMainSql(kSwathesSql, {m_rowid})) return;
    const CSqliteDBRecordSet& set = *m_app.m_querySet;
    m_list->DeleteAllItems();
    m_numberOfRecords = 0;
    for (int r = 0; r < set.GetRowCount(); ++r) {
        const int item = m_list->InsertItem(m_list->GetItemCount(), set.cell(r, 0).toString());
        for (int c = 1; c < SW_COUNT; ++c)
            m_list->SetItemText(item, c, set.cell(r, c).toString());
        // The project's count is the sum over its swathes: 1200 and 800 FFIDs give 2000. A cell
        // that holds no number adds 0, as toInt gives for such text.
        m_numberOfRecords += set.cell(r, SW_FFIDS).toString().toInt();
    }
    m_records->setText(QString::number(m_numberOfRecords));
    if (m_list->GetItemCount() > 0) {
        m_list->EnsureVisible(0);
    } else {
        // Only switches off. After an import it is EnableSpsCommands(true) that switches the
        // commands on again, so it has to run after this fill.
        for (const int id : {int(ID_DISPLAY_SPS), int(ID_SPS_DELETE), int(ID_SPS_CREATE_FILES)})
            commandAction(id)->setEnabled(false);
    }
}

// Brings the menus into line with whether the project has swathes. Insert is left alone, so that
// an emptied project can be filled again, and so is the envelope display, which CreateEnvelope3D
// enables once there is something to show.
void CEditSPS3D::EnableSpsCommands(bool enable) {
    popup(MENU_ENVELOPE)->setEnabled(enable);
    popup(MENU_PROJECTION)->setEnabled(enable);
    for (const int id : {int(ID_SPS_DELETE), int(ID_SPS_CREATE_FILES), int(ID_COORDINATES_DISTANCES)})
        commandAction(id)->setEnabled(enable && (id != ID_SPS_DELETE || m_app.m_mayEdit));
    commandAction(ID_DISPLAY_SPS)->setEnabled(enable && m_view && m_view->canLoad(app::ObjectKind::Swathes));
}

// Gives the SPS database that belongs to this project, or null after the reason has been shown, so
// callers just return on null. Callers that must not go on without the file ask missingSpsFile
// first.
CSqliteDB* CEditSPS3D::spsDatabase() {
    const platform::Result<CSqliteDB*> db = app::OwnerSps(m_app, db::SpsKind::ThreeD, m_rowid, m_project);
    if (!db) {
        ui().messageBox(db.message());
        return nullptr;
    }
    return *db;
}

// An empty result means that no file is missing. Otherwise it is an entry with the project's name
// and the file, ready for the messages that list what was left alone.
QString CEditSPS3D::missingSpsFile() const {
    const QString file = m_app.MissingSpsFile(db::SpsKind::ThreeD, m_rowid);
    return file.isEmpty() ? QString() : app::MissingSpsFileEntry(m_project, file);
}

// Gives the first of the selected rows, or -1 after showing the message. An empty message keeps it
// silent, as OnEditSwath needs, which goes on without a selection.
int CEditSPS3D::firstSelected(const QString& message) const {
    const std::vector<int> selected = m_list->GetSelectedRows();
    if (!selected.empty()) return selected.front();
    if (!message.isEmpty()) ui().messageBox(message);
    return -1;
}

// Picks --------------------------------------------------------------------------------------------

void CEditSPS3D::OnCountry() {
    // Taken before the pick because showMembers writes the boxes again from the members
    // afterwards.
    takeBoxes();
    if (!PickOne(m_app, this, QStringLiteral("Select country!"), QStringLiteral("countries"),
                 QStringLiteral("country"), m_countryId, m_countryName))
        return;
    showMembers();
    FillProjections(m_countryId);
    m_projectionDefault->clear();
    // The new country's first projection system, or none: the person's edit with the country.
    m_projectionName = m_projection->count() > 0 ? m_projection->itemText(0) : QString();
    // Read from the combo after the refill, so name and rowid come from the same item. For a
    // country without projections both become empty, and no projection of the old country stays
    // behind.
    m_projectionId = m_projection->count() > 0 ? m_projection->itemData(0).toString() : QString();
}

void CEditSPS3D::OnContractor() {
    takeBoxes();
    if (PickOne(m_app, this, QStringLiteral("Select contractor!"), QStringLiteral("contractors"),
                QStringLiteral("contractor"), m_contractorId, m_contractorName))
        showMembers();
}

void CEditSPS3D::OnComment() {
    takeBoxes();
    CComment dlg(this);
    dlg.m_caption = QStringLiteral("Comment on %1 acquired 3D project").arg(m_project);
    dlg.m_comment = m_comment;
    if (ui().runModal(dlg) != platform::IDOK) return;
    m_comment = dlg.m_comment;
    m_commentEdit->setPlainText(m_comment);
}

void CEditSPS3D::OnOK() {
    takeBoxes();
    // A refused write keeps the dialog open with what was entered. The display commands end
    // through here too, so showing the project on the map also stores the edits first.
    if (m_apply && !m_apply()) return;
    done(platform::IDOK);
}

// Drops the edits by leaving m_apply uncalled. What the commands wrote to the databases while the
// dialog was open is not taken back.
void CEditSPS3D::reject() {
    done(platform::IDCANCEL);
}

// SPS ---------------------------------------------------------------------------------------------

void CEditSPS3D::OnInsertSps() {
    CReadSPS3D dlg(m_app, this);
    dlg.m_projectName = m_project;
    dlg.m_aprojectId = m_rowid;
    dlg.OnInitDialog();
    // Any end other than IDCANCEL counts as an import, after which the list is read again from the
    // database.
    if (ui().runModal(dlg) == platform::IDCANCEL) return;
    FillSwathList();
    m_hasSwathes = 1;
    // The stored envelope was drawn from the receivers before the import. The flag stays 0 until
    // CreateEnvelope3D below has built one from the present receivers.
    m_hasEnvelope = 0;
    EnableSpsCommands(true);
    CreateEnvelope3D();
}

void CEditSPS3D::OnDeleteSps() {
    // The tests run from the cheapest refusal to the question: the right to delete, then a missing
    // file, and only then the person is asked, so nobody confirms a deletion that could not be
    // done.
    if (m_app.m_isRoot == 0) {
        ui().messageBox(QStringLiteral("%1\n%2").arg(
            QStringLiteral("It is not adviced to delete SPS files. it can be deleted only by root."),
            QStringLiteral("If it is wrong, you can replace it with the corrected SPS files.")));
        return;
    }
    // The project's SPS rows live in its SPS file: without the file they would outlive its swathes.
    if (const QString missing = missingSpsFile(); !missing.isEmpty()) {
        ui().messageBox(app::NothingDeleted(missing));
        return;
    }
    // A project that never had SPS imported has no file to delete rows from, and none is made.
    const bool neverMade = m_app.SpsFileNeverMade(db::SpsKind::ThreeD, m_rowid);
    if (ui().messageBox(QStringLiteral("Really want to delete SPS files of %1 ?").arg(m_project), QString(),
                        platform::MB_YESNO) != platform::IDYES)
        return;
    // The database is opened only after the yes. With neverMade set, sps stays null on purpose and
    // DeleteProject3D gets an empty file name; null without neverMade means that opening failed
    // and was already reported.
    CSqliteDB* sps = neverMade ? nullptr : spsDatabase();
    if (!neverMade && !sps) return;
    QString kept;
    const platform::Status deleted =
        DeleteProject3D(*m_app.m_mainDb, sps ? sps->m_fileName : QString(), m_rowid.toLongLong(), true,
                        [this](const QString& question) {
            return ui().messageBox(question, windowTitle(), platform::MB_YESNO | platform::MB_ICONQUESTION) ==
                   platform::IDYES;
        },
                        &kept);
    if (!deleted) {
        ui().messageBox(deleted.message() + QStringLiteral("\nNothing is deleted."));
        return;
    }
    // A text in kept means that the project was left as it is, so the list, the flags and the
    // commands must stay as they are too.
    if (!kept.isEmpty()) {
        ui().messageBox(kept, windowTitle(), platform::MB_OK | platform::MB_ICONINFORMATION);
        return;
    }
    // The display is emptied directly instead of by a new query, and the flags and menus follow,
    // so that no command goes on working with swathes that are gone.
    m_list->DeleteAllItems();
    m_numberOfRecords = 0;
    m_records->setText(QString::number(m_numberOfRecords));
    m_hasSwathes = 0;
    m_hasEnvelope = 0;
    EnableSpsCommands(false);
}

void CEditSPS3D::OnCreateSpsFiles() {
    if (!m_app.QueryMainSql(QStringLiteral("SELECT rowid, swath FROM swathes WHERE aproject_id=?"),
                            {m_rowid}))
        return;
    const CSqliteDBRecordSet& set = *m_app.m_querySet;
    // Takes all swathes of the project, whatever is selected in the list. The rows are copied out
    // of the application's shared result set before the export starts, so the run does not depend
    // on that set any more.
    std::vector<sps::SpsExportItem> items;
    for (int r = 0; r < set.GetRowCount(); ++r) {
        sps::SpsExportItem item;
        item.projectName = m_project;
        item.aprojectId = m_rowid;
        item.swathName = set.cell(r, 1).toString();
        item.swathId = set.cell(r, 0).toString();
        items.push_back(item);
    }
    sps::RunSpsExport(m_app, this, items, 0, QStringLiteral("Creating SPS files..."));
}

void CEditSPS3D::OnSpsTable(int command) {
    // Works on the first selected swath only. The command picks the records: ID_SPS_SOURCES opens
    // point records from sources, ID_SPS_RECEIVERS point records from receivers, and
    // ID_SPS_RELATIONS the relation kind.
    const int row = firstSelected(QStringLiteral("No selected line!"));
    if (row < 0) return;
    app::SpsRecordTableFields fields;
    fields.kind = command == ID_SPS_RELATIONS ? app::SpsRecordTableFields::Kind::Relations
                                              : app::SpsRecordTableFields::Kind::PointRecords;
    fields.table = command == ID_SPS_SOURCES ? QStringLiteral("sources") : QStringLiteral("receivers");
    fields.dimension = QStringLiteral("3D");
    fields.id = m_list->GetCellText(row, SW_ROWID).toLongLong();
    fields.aprojectId = m_rowid;
    fields.projectName = m_project;
    fields.swathName = m_list->GetCellText(row, SW_SWATH);
    sps::RunSpsRecordTable(this, fields);
}

void CEditSPS3D::OnHeaderListing() {
    const int row = firstSelected(QStringLiteral("No selected line!"));
    if (row < 0) return;
    // The time in the file name gives listings made at different seconds files of their own, so an
    // earlier one is not overwritten.
    sps::ListSwathHeaders(m_app, m_rowid, m_list->GetCellText(row, SW_ROWID), m_project,
                          QStringLiteral("haedertable_%1.txt").arg(m_app.GetUnixTimeNow()),
                          QStringLiteral("headertable"));
}

void CEditSPS3D::OnCheckSpsTables() {
    const std::vector<int> selected = m_list->GetSelectedRows();
    if (selected.empty()) {
        ui().messageBox(QStringLiteral("No selected swath!"));
        return;
    }
    // The selected swath ids reach the check dialog through this shared list. It is cleared first,
    // since ids left by an earlier use would be checked as well, and filled before OnInitDialog
    // runs.
    m_app.m_sharedStrings.clear();
    for (const int row : selected)
        m_app.m_sharedStrings.append(m_list->GetCellText(row, SW_ROWID));
    CCheckSPSTables dlg(m_app, this);
    dlg.m_checkMode = CCheckSPSTables::CHECK_SWATHES;
    dlg.OnInitDialog();
    ui().runModal(dlg);
}

void CEditSPS3D::OnEditSwath() {
    const int row = firstSelected(QString());
    if (row < 0) {
        // Without a selected swath the editor shows nothing to write.
        CEditSwath dlg(this);
        dlg.m_projectName = m_project;
        dlg.OnInitDialog();
        ui().runModal(dlg);
        return;
    }
    // Takes the swath's rowid from the list, so the right row is edited even when two swathes have
    // the same name.
    const sps::SwathEdit edit =
        sps::EditSwathRow(*m_app.m_mainDb, this, m_project, m_list->GetCellText(row, SW_ROWID).toLongLong(),
                          m_list->GetCellText(row, SW_SWATH));
    // A deleted swath changes the record sum and perhaps leaves the list empty, so everything is
    // read again. After a plain edit only the name and the comment can differ and the two cells
    // are enough; any other end changes nothing.
    if (edit.end == sps::SwathEdit::End::Deleted) {
        FillSwathList();
        return;
    }
    if (edit.end != sps::SwathEdit::End::Done) return;
    m_list->SetItemText(row, SW_SWATH, edit.swath);
    m_list->SetItemText(row, SW_COMMENT, edit.comment);
}

// Envelop, projection, coordinates ------------------------------------------------------------------

void CEditSPS3D::CreateEnvelope3D() {
    // A missing SPS file is not created: the project keeps its stored envelope.
    if (const QString missing = missingSpsFile(); !missing.isEmpty()) {
        ui().messageBox(app::LeftAsTheyWere({missing}));
        return;
    }
    CSqliteDB* sps = spsDatabase();
    if (!sps) return;
    const std::int64_t project = m_rowid.toLongLong();
    // The number of receiver lines gives the progress its title and its upper end, so it has to be
    // known before the envelope is built.
    const platform::Result<int> lines = CountReceiverLines(*sps, project);
    if (!lines) {
        ui().messageBox(lines.message());
        return;
    }
    std::unique_ptr<platform::Progress> progress = ui().createProgress(this);
    progress->start(
        QStringLiteral("Creating contoures of %1 receiver lines of project %2").arg(*lines).arg(m_project), 0,
        *lines);
    const platform::Result<EnvelopeOutcome> built =
        BuildEnvelope(*m_app.m_mainDb, *sps, project, progress.get());
    // Finished before the outcome is looked at, so that the progress is gone when one of the
    // messages below opens.
    progress->finish();
    if (!built) {
        ui().messageBox(built.message());
        return;
    }
    // A cancelled reading keeps the old polygon.
    if (built->cancelled) return;
    // The project may have swathes and still give no polygon. That is no failure but a state of
    // its own, and the flag is cleared to match it.
    if (built->vertices == 0) {
        m_hasEnvelope = 0;
        ui().messageBox(
            QStringLiteral(
                "Project %1 has no receiver line with a point not coded KL, so it has no envelope.")
                .arg(m_project));
        return;
    }
    m_hasEnvelope = 1;
    // Enabled from here because EnableSpsCommands does not touch this command; it still needs a
    // map that can load 3D envelopes.
    commandAction(ID_DISPLAY_ENVELOPE)->setEnabled(m_view && m_view->canLoad(app::ObjectKind::Envelopes3D));
}

void CEditSPS3D::ConvertProjectProjection() {
    // The points to convert live in the project's SPS file: without it the project keeps its projection too.
    if (const QString missing = missingSpsFile(); !missing.isEmpty()) {
        ui().messageBox(app::LeftAsTheyWere({missing}));
        return;
    }
    // Only projections that geo knows as Lambert zones can be converted. Any other name gives a
    // negative number and ends here, before the person is asked for a target.
    const int sourceZone = geo::LambertZoneFromName(m_projectionName);
    if (sourceZone < 0) {
        ui().messageBox(QStringLiteral("'%1' projection system can not be converted").arg(m_projectionName));
        return;
    }
    CConvertProjection dlg(this);
    dlg.m_lineName = m_project;
    dlg.m_currentProjection = m_projectionName;
    // The dialog starts with the present zone as its output, so an OK without a change gives equal
    // zones and ends below with no point moved.
    dlg.m_outputZone = sourceZone;
    dlg.OnInitDialog();
    if (ui().runModal(dlg) != platform::IDOK) return;
    const int targetZone = dlg.m_outputZone;
    if (targetZone == sourceZone) return;
    CConvert convert;
    if (!convert.SelectZones(sourceZone, targetZone)) return;
    const QString targetName = convert.target().name;
    // The project's new projection must exist before a single point moves.
    const QString targetId = m_app.GetProjectionId(targetName);
    if (targetId.isEmpty()) {
        ui().messageBox(
            QStringLiteral("'%1' projection system is not in the projections table!").arg(targetName));
        return;
    }
    CSqliteDB* sps = spsDatabase();
    if (!sps) return;
    std::unique_ptr<platform::Progress> progress = ui().createProgress(this);
    // Besides the target id it gets the projection name this editor holds, which the stored one is
    // compared with. If the project has moved to another projection meanwhile, converting from the
    // old zone would give wrong coordinates, so projectionChanged comes back instead.
    const platform::Result<ConversionOutcome> converted =
        ConvertStoredPoints(*m_app.m_mainDb, sps->m_fileName, PointOwner::Project, m_rowid.toLongLong(),
                            convert, m_app.m_coordinateFactor, targetId, *progress, m_projectionName,
                            [this](const QString& question) {
            return ui().messageBox(question, windowTitle(), platform::MB_YESNO | platform::MB_ICONQUESTION) ==
                   platform::IDYES;
        });
    if (!converted) {
        ui().messageBox(converted.message());
        return;
    }
    // The outcomes are taken one by one: kept, gone, changed and cancelled each leave before the
    // members are altered. Only a finished conversion reaches the lines that take over the new
    // projection.
    if (!converted->kept.isEmpty()) {
        ui().messageBox(converted->kept, windowTitle(), platform::MB_OK | platform::MB_ICONINFORMATION);
        return;
    }
    // Another program is named only where another connection wrote the file since the project was read.
    const db::WritesSince writers = converted->gone || converted->projectionChanged
                                        ? db::WrittenSince(*m_app.m_mainDb, m_readAt)
                                        : db::WritesSince::Nothing;
    if (converted->gone) {
        ui().messageBox(
            db::SaidBy(writers,
                       QStringLiteral("Project %1 was deleted by another program: nothing is converted."),
                       QStringLiteral("Project %1 was deleted since it was read: nothing is converted."))
                .arg(m_project));
        return;
    }
    if (converted->projectionChanged) {
        // The three names go into one arg call, which replaces the marks in a single pass, so a
        // project name that itself contains %2 is not filled in by mistake.
        ui().messageBox(
            db::SaidBy(
                writers,
                QStringLiteral("Project %1 is in %2 projection system now, not in %3: another program "
                               "changed it since it was read. Its points are not converted."),
                QStringLiteral("Project %1 is in %2 projection system now, not in %3: it changed since "
                               "it was read. Its points are not converted."))
                .arg(m_project, converted->storedProjection, m_projectionName));
        return;
    }
    if (converted->cancelled) return;
    // The conversion takes effect without waiting for OK, so the column and its new value are
    // noted as already written.
    m_writtenAtOnce.emplace_back(QStringLiteral("projection_id"), targetId);
    // The held projection must follow at once: a second conversion in the same session takes its
    // source zone from this name and would otherwise start from the zone the points have left.
    m_projectionName = targetName;
    m_projectionId = targetId;
    // Looked up first because SelectProjection falls back to the first item for an unknown name,
    // and the combo would then show a projection the project does not have.
    const int index = m_projection->findText(targetName, Qt::MatchExactly);
    if (index >= 0) SelectProjection(targetName);
    showMembers();
}

void CEditSPS3D::OnIndexedPointDistances() {
    // A missing SPS file is named before any report is begun: an empty listing would say there is nothing.
    CSqliteDB* sps = spsDatabase();
    if (!sps) return;
    // Built once and kept, since the same name is needed to open the report and to show it at the
    // end; asking for the time again could give another name.
    const QString name = QStringLiteral("distances_%1.txt").arg(m_app.GetUnixTimeNow());
    std::unique_ptr<controls::ReportFile> report = controls::OpenListing(
        m_app, name,
        QStringLiteral("Distances between indexed receiver points of project %1").arg(m_project));
    if (!report) {
        ui().messageBox(QStringLiteral("Open error"));
        return;
    }
    std::unique_ptr<platform::Progress> progress = ui().createProgress(this);
    const platform::Result<DistanceListing> listing = IndexedPointDistances(
        *m_app.m_mainDb, *sps, m_rowid.toLongLong(), m_app.m_coordinateFactor, *progress);
    // On failure the report is closed but not shown, so that the person sees the reason and not a
    // listing with only a title.
    if (!listing) {
        report->close();
        ui().messageBox(listing.message());
        return;
    }
    *report << listing->text;
    controls::CloseAndShowListing(m_app, *report, name);
}

void CEditSPS3D::SwapSourceLinePoint() {
    // Nothing to swap in a file that is not there; a new empty one would only hide that.
    if (const QString missing = missingSpsFile(); !missing.isEmpty()) {
        ui().messageBox(app::LeftAsTheyWere({missing}));
        return;
    }
    CSqliteDB* sps = spsDatabase();
    if (!sps) return;
    std::unique_ptr<platform::Progress> progress = ui().createProgress(this);
    const platform::Result<SwapOutcome> swapped = SwapSourceLinePoints(*sps, m_rowid.toLongLong(), *progress);
    // Only a failure is reported. The swath list shows no line or point numbers, so nothing in the
    // dialog is redrawn after a swap.
    if (!swapped) ui().messageBox(swapped.message());
}

// Display -----------------------------------------------------------------------------------------

void CEditSPS3D::OnDisplaySps() {
    if (!m_view) return;
    m_app.m_askProjection = 1;
    app::DisplayRequests& requests = m_view->requests();
    requests.m_swathesToDisplay.clear();
    // Both answers are needed: the check must succeed and the projection must have been accepted.
    // The swathes asked for earlier are already cleared at this point, so a refusal leaves none
    // waiting.
    if (m_app.CheckProjection(m_projectionName, m_projectionId, m_project) == 0 ||
        m_app.m_projectionAccepted == 0)
        return;
    // Queried before the project is added to the requests, so a failed query does not leave a
    // project there without its swathes.
    if (!m_app.QueryMainSql(QStringLiteral("SELECT rowid,swath FROM swathes WHERE aproject_id = ?"),
                            {std::int64_t(m_rowid.toLongLong())}))
        return;
    requests.m_spsProjects3D.push_back({m_project, m_rowid.toLongLong(), 1});
    // The project list is not cleared, so the new project's place depends on what is there
    // already: with two projects before it the index is 2, and each of its swathes carries that 2
    // to point back to it.
    const int index = int(requests.m_spsProjects3D.size()) - 1;
    const CSqliteDBRecordSet& set = *m_app.m_querySet;
    for (int r = 0; r < set.GetRowCount(); ++r)
        requests.m_swathesToDisplay.push_back(
            {index, set.cell(r, 0).toString(), set.cell(r, 1).toString(), 1});
    // If the map could not reload, the editor stays open, with m_reshowParent untouched and
    // nothing stored.
    if (!m_view->ReloadDisplayedObjects()) return;
    // The opener closes as well: the map is what the person wants to see now.
    m_app.m_reshowParent = 0;
    OnOK();
}

void CEditSPS3D::OnDisplayEnvelope() {
    if (!m_view) return;
    m_app.m_askProjection = 1;
    app::DisplayRequests& requests = m_view->requests();
    // One entry for the project is enough, as an envelope belongs to the whole project and not to
    // a swath; no query is needed. Unlike OnDisplaySps, this leaves m_reshowParent as it is.
    requests.m_envelopeProjectsToDisplay3D.clear();
    if (m_app.CheckProjection(m_projectionName, m_projectionId, m_project) == 0 ||
        m_app.m_projectionAccepted == 0)
        return;
    requests.m_envelopeProjectsToDisplay3D.push_back({m_project, m_rowid.toLongLong(), 1});
    if (m_view->ReloadDisplayedObjects()) OnOK();
}

// Keyboard and list -------------------------------------------------------------------------------

bool CEditSPS3D::shortcutKey(QKeyEvent* event) {
    // Ctrl arms the shortcut and an Enter that comes next shows the SPS on the map, even if Ctrl
    // has been released meanwhile. Any other key in between disarms it: Ctrl, A, Enter is an
    // ordinary Enter. True means that the key is used up.
    const int key = event->key();
    if (key == Qt::Key_Control) {
        m_ctrlArmed = true;
        return true;
    }
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (m_ctrlArmed && enter) {
        m_ctrlArmed = false;
        OnDisplaySps();
        return true;
    }
    m_ctrlArmed = false;
    return false;
}

// Gets the keys that the focused control did not use. A plain Enter goes to OnOK here, whatever
// button is the default, and Escape goes on to QDialog, which calls reject().
void CEditSPS3D::keyPressEvent(QKeyEvent* event) {
    if (shortcutKey(event)) return;
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        OnOK();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool CEditSPS3D::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // An armed Enter and the Ctrl that arms it are the editor's; anything else goes its usual way.
        if (key->key() == Qt::Key_Control || (enter && m_ctrlArmed)) return shortcutKey(key);
        // Other keys must disarm here because the control may use them up, and keyPressEvent would
        // then not see them. After Ctrl+C in the name box, for instance, the next Enter is a plain
        // one.
        m_ctrlArmed = false;
    }
    return QDialog::eventFilter(watched, event);
}

void CEditSPS3D::getColumnColors(CListCtrlEx& list, int column, CellColors& colors) {
    (void)list;
    // Colours only the column that sortColumnChanged stored last. The second test keeps a negative
    // column from matching when m_sortColumn is negative itself.
    if (column == m_sortColumn && column >= 0) {
        colors.background = 0xFAFAFA;
        colors.text = 0x0000FA;
    }
}

// Only remembers the column; the colours follow when the list next asks getColumnColors for its
// cells.
void CEditSPS3D::sortColumnChanged(CListCtrlEx& list, int column) {
    (void)list;
    m_sortColumn = column;
}

#include "moc_EditSPS3D.cpp"
