/*
 * Builds and runs the sheet for one VSP acquisition: the caller sets the members, OnInitDialog
 * turns them into what is shown, and OnOK hands them back as text. Between those, the members are
 * the shared state: takeBoxes copies the boxes into them and showMembers copies them out again, so
 * a handler that opens another dialog calls the first before it and the second after a choice.
 * Offset points go another way: they are written to the database at once, so ending the sheet with
 * Cancel does not undo them. The rows as last listed are remembered, so that an edit or a deletion
 * can be checked against them.
 */
#include "wells/EditVsp.h"

#include "app/DialogFields.h"
#include "app/zelmorApp.h"
#include "controls/ColorStatic.h"
#include "controls/Comment.h"
#include "controls/ListCtrlDefs.h"
#include "controls/ListCtrlEx.h"
#include "controls/SelectTxtFile.h"
#include "db/SqliteDBRecordSet.h"
#include "platform/FileRows.h"
#include "platform/TextCodec.h"
#include "platform/Ui.h"
#include "wells/EditCoordinates.h"
#include "wells/NearestReports.h"
#include "wells/TableCommands.h"
#include "wells/VspCoords.h"
#include "wells/VspWrite.h"
#include "wells/WellsListing.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>

using platform::ui;

namespace {

// The position in each array is the code kept in m_typeId or m_sourceId, so the order must stay as
// it is: code 4 is "walk away" in the first, code 2 is "vibrator" in the second. A new entry can
// only go at the end.
constexpr const char* kTypeNames[] = {"", "zero offset", "small offset", "offset", "walk away"};
constexpr const char* kSourceNames[] = {"", "shooting", "vibrator", "air gun"};

// Stored units as metres "%.1f"; a bottom reading "0.0" means none.
QString metres(const QString& stored, int factor, bool bottom) {
    // The test is made on the formatted text, so a bottom reading that merely rounds to "0.0" is
    // left blank too. A top reading of "0.0" stays visible, because its callers pass bottom as
    // false.
    const QString text = wells::MetresCell(stored, factor);
    return bottom && text == QLatin1String("0.0") ? QString() : text;
}

} // namespace

// Creates the widgets and connections but fills in no values; that waits for OnInitDialog, when
// the caller has set the members. Each control that is looked up later gets its numeric id as
// object name, and edit(), combo(), label() and menuAction() find it by that name, so an id may
// stand for one control only.
CEditVsp::CEditVsp(CzelmorApp& app, QWidget* parent) : QDialog(parent), m_app(app) {
    setObjectName(QString::number(IDD));
    setWindowTitle(QStringLiteral("VSP acquisition project"));

    m_menuBar = new QMenuBar(this);
    m_menuBar->setObjectName(QString::number(IDR_MENU));
    // Keeps the bar inside the dialog also on platforms that would otherwise move it to the top of
    // the screen.
    m_menuBar->setNativeMenuBar(false);
    m_coordinatesMenu = m_menuBar->addMenu(QStringLiteral("Coordinates"));
    // Each row ties a menu entry to its id and its handler; the loop below does the same for all
    // of them, so a new command needs only a new row.
    const struct {
        QMenu* menu;
        int id;
        const char* label;
        void (CEditVsp::*handler)();
    } commands[] = {
        {m_coordinatesMenu, ID_INSERT_COORDINATES, "Insert coordinates", &CEditVsp::OnInsertOffsetPoint},
        {m_coordinatesMenu, ID_READ_COORDINATES, "Read offsets coordinates from text file",
         &CEditVsp::ImportVspCoordinates},
        {m_coordinatesMenu, ID_DELETE_ALL_COORDINATES, "Delete all coordinates",
         &CEditVsp::OnDeleteAllOffsetPoints},
    };
    for (const auto& c : commands) {
        QAction* action = c.menu->addAction(QString::fromLatin1(c.label));
        action->setObjectName(QString::number(c.id));
        connect(action, &QAction::triggered, this, c.handler);
    }
    QMenu* nearest = m_menuBar->addMenu(QStringLiteral("Nearest"));
    QAction* line = nearest->addAction(QStringLiteral("Nearest 2D line"));
    line->setObjectName(QString::number(ID_NEAREST_2DLINE));
    connect(line, &QAction::triggered, this, &CEditVsp::OnNearest2DLine);
    QAction* inl = nearest->addAction(QStringLiteral("Nearest 3D inline"));
    inl->setObjectName(QString::number(ID_NEAREST_3DINLINE));
    connect(inl, &QAction::triggered, this, &CEditVsp::OnNearest3DInline);

    // The boxes start as children of the dialog and move into the group box when its grid takes
    // them. Lookups by name still work, since findChild searches the whole tree below the dialog.
    auto lineEdit = [this](int id) {
        auto* box = new QLineEdit(this);
        box->setObjectName(QString::number(id));
        return box;
    };
    auto staticText = [this](int id) {
        auto* text = new QLabel(this);
        text->setObjectName(QString::number(id));
        return text;
    };

    auto* vsp = new QGroupBox(QStringLiteral("VSP "), this);
    auto* vspGrid = new QGridLayout(vsp);
    // The caption is placed at row and the field beside it at row++, so the advance belongs to the
    // second call of each pair. Swapping the two calls would put a caption one line too low.
    int row = 0;
    vspGrid->addWidget(new QLabel(QStringLiteral("vsp name:"), vsp), row, 0);
    vspGrid->addWidget(lineEdit(IDC_VSP_NAME), row++, 1);
    vspGrid->addWidget(clickable(IDC_COUNTRY_LABEL, QStringLiteral("country:")), row, 0);
    vspGrid->addWidget(clickable(IDC_COUNTRY, QString()), row++, 1);
    vspGrid->addWidget(clickable(IDC_CONTRACTOR_LABEL, QStringLiteral("contractor:")), row, 0);
    vspGrid->addWidget(staticText(IDC_CONTRACTOR), row++, 1);
    vspGrid->addWidget(new QLabel(QStringLiteral("year:"), vsp), row, 0);
    vspGrid->addWidget(lineEdit(IDC_YEAR), row++, 1);
    m_type = new QComboBox(this);
    m_type->setObjectName(QString::number(IDC_TYPE));
    for (const char* name : kTypeNames)
        m_type->addItem(QString::fromLatin1(name));
    vspGrid->addWidget(new QLabel(QStringLiteral("offset type:"), vsp), row, 0);
    vspGrid->addWidget(m_type, row++, 1);
    m_source = new QComboBox(this);
    m_source->setObjectName(QString::number(IDC_SOURCE));
    for (const char* name : kSourceNames)
        m_source->addItem(QString::fromLatin1(name));
    vspGrid->addWidget(new QLabel(QStringLiteral("source:"), vsp), row, 0);
    vspGrid->addWidget(m_source, row++, 1);
    const struct {
        int id;
        const char* label;
    } numbers[] = {{IDC_OFFSET, "offset:"},
                   {IDC_UPPERDEPTH, "upper depth:"},
                   {IDC_LOWERDEPTH, "lower depth:"},
                   {IDC_STEP, "Step (m):"}};
    for (const auto& n : numbers) {
        vspGrid->addWidget(new QLabel(QString::fromLatin1(n.label), vsp), row, 0);
        vspGrid->addWidget(lineEdit(n.id), row++, 1);
    }
    vspGrid->addWidget(clickable(IDC_COMMENT_LABEL, QStringLiteral("vsp acquisition comment")), row, 0);
    vspGrid->addWidget(lineEdit(IDC_COMMENT), row++, 1);
    vspGrid->addWidget(new QLabel(QStringLiteral("offset coordinates"), vsp), row++, 0, 1, 2);
    m_coordList = new CListCtrlEx(this, CListCtrlEx::Mode::OwnItems);
    m_coordList->setObjectName(QString::number(IDC_LIST));
    vspGrid->addWidget(m_coordList, row++, 0, 1, 2);
    connect(m_coordList, &QAbstractItemView::doubleClicked, this, [this] { OnUpdateOffsetPoint(); });

    auto* well = new QGroupBox(QStringLiteral("Well"), this);
    auto* wellGrid = new QGridLayout(well);
    row = 0;
    wellGrid->addWidget(clickable(IDC_WELL_LABEL, QStringLiteral("well name:")), row, 0);
    wellGrid->addWidget(clickable(IDC_WELL, QString()), row++, 1);
    const struct {
        int id;
        const char* label;
    } wellTexts[] = {{IDC_PROJECTION, "projection:"},
                     {IDC_EASTING_TOP, "easting top:"},
                     {IDC_NORTHING_TOP, "northing top:"},
                     {IDC_EASTING_BOTTOM, "easting bottom:"},
                     {IDC_NORTHING_BOTTOM, "northing bottom:"}};
    for (const auto& t : wellTexts) {
        wellGrid->addWidget(new QLabel(QString::fromLatin1(t.label), well), row, 0);
        wellGrid->addWidget(staticText(t.id), row++, 1);
    }
    wellGrid->addWidget(clickable(IDC_WELL_COMMENT_LABEL, QStringLiteral("comment on well")), row, 0);
    wellGrid->addWidget(lineEdit(IDC_WELL_COMMENT), row++, 1);

    const struct {
        int id;
        void (CEditVsp::*handler)();
    } clicks[] = {{IDC_COUNTRY_LABEL, &CEditVsp::OnCountry},
                  {IDC_COUNTRY, &CEditVsp::OnCountry},
                  {IDC_CONTRACTOR_LABEL, &CEditVsp::OnContractor},
                  {IDC_WELL_LABEL, &CEditVsp::OnWell},
                  {IDC_WELL, &CEditVsp::OnWell},
                  {IDC_COMMENT_LABEL, &CEditVsp::OnComment}};
    // These names must already exist as CColorStatic here: the result of findChild is used without
    // a test, so an id in the table that was made by staticText instead of clickable would give a
    // null sender.
    for (const auto& c : clicks)
        connect(findChild<CColorStatic*>(QString::number(c.id)), &CColorStatic::clicked, this, c.handler);
    // A choice of the person, also of the entry already shown (which may stand for a missing code).
    const auto chosen = [this](QComboBox* combo, bool* flag, QString* id, QString* name) {
        // Records a pick as code and name together. Index -1 means nothing is selected and is
        // passed over; m_showingCodes keeps out the changes made by OnInitDialog itself.
        const auto take = [this, combo, flag, id, name](int index) {
            if (m_showingCodes || index < 0) return;
            *flag = true;
            *id = QString::number(index);
            *name = combo->itemText(index);
        };
        // Both signals are needed: currentIndexChanged stays silent when the entry already shown
        // is picked again, and activated stays silent when code changes the index. A pick that
        // changes the entry runs take twice with the same outcome.
        connect(combo, &QComboBox::currentIndexChanged, this, take);
        connect(combo, &QComboBox::activated, this, take);
    };
    // Connected only after the combos are filled, because the first addItem into an empty combo
    // makes entry 0 current and would otherwise be taken for a choice.
    chosen(m_type, &m_typeChosen, &m_typeId, &m_typeName);
    chosen(m_source, &m_sourceChosen, &m_sourceId, &m_sourceName);
    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(m_menuBar);
    auto* groups = new QHBoxLayout;
    groups->addWidget(vsp, 1);
    groups->addWidget(well);
    layout->addLayout(groups, 1);
    QPushButton* ok = nullptr;
    layout->addLayout(app::makeOkCancelRow(*this, &ok));
    // Drops whatever the button row connected from this button to the dialog, so that a click
    // reaches OnOK alone and the sheet cannot close before its numbers are checked.
    disconnect(ok, nullptr, this, nullptr);
    connect(ok, &QPushButton::clicked, this, &CEditVsp::OnOK);
    resize(680, 520);
}

CEditVsp::~CEditVsp() = default;

CColorStatic* CEditVsp::clickable(int id, const QString& text) {
    auto* label = new CColorStatic(text, this);
    label->setObjectName(QString::number(id));
    label->SetClickable(m_app.m_colorclick);
    return label;
}

// Searches below the menu bar only, so the entries of the context menu, which is a child of the
// dialog, are not found here.
QAction* CEditVsp::menuAction(int id) const {
    return m_menuBar->findChild<QAction*>(QString::number(id));
}

// Gives null when no line edit bears the id. showMembers and takeBoxes use the result at once, so
// each id they name has to be created in the constructor.
QLineEdit* CEditVsp::edit(int id) const {
    return findChild<QLineEdit*>(QString::number(id));
}

QComboBox* CEditVsp::combo(int id) const {
    return findChild<QComboBox*>(QString::number(id));
}

QLabel* CEditVsp::label(int id) const {
    return findChild<QLabel*>(QString::number(id));
}

// Must run once per dialog: it converts the well's coordinates from stored units to metres in the
// members themselves and adds the list's columns, so a second run would convert metres again and
// double the columns. The flag is set first, which keeps showEvent from repeating a run made by
// the caller.
void CEditVsp::OnInitDialog() {
    m_initialised = true;
    m_inlineListed = 0;
    setWindowTitle(QStringLiteral("VSP acquisition project %1").arg(m_vspName));
    const int factor = m_app.m_coordinateFactor;
    m_eastingTop = metres(m_eastingTop, factor, false);
    m_northingTop = metres(m_northingTop, factor, false);
    m_eastingBottom = metres(m_eastingBottom, factor, true);
    m_northingBottom = metres(m_northingBottom, factor, true);

    // The type by its code, the source by the beginning of its name; what matches nothing selects nothing.
    // The stored codes stay as they are (a code the combos lack, or none) until the person picks an entry.
    const auto codeOf = [](const QString& id, const QComboBox& combo) {
        bool number = false;
        const int code = id.isEmpty() ? 0 : id.trimmed().toInt(&number);
        return id.isEmpty() || (number && code >= 0 && code < combo.count()) ? code : -1;
    };
    int source = -1;
    // The stored code only decides whether to search at all; the entry itself comes from the name.
    // A name "vib" with a valid code selects "vibrator" at index 2, whatever that code is. An
    // empty name matches entry 0, since each text begins with the empty one.
    if (codeOf(m_sourceId, *m_source) >= 0)
        for (int i = 0; i < m_source->count(); ++i)
            if (m_source->itemText(i).startsWith(m_sourceName, Qt::CaseInsensitive)) {
                source = i;
                break;
            }
    // setCurrentIndex emits the same signal as a pick does. Without this guard, showing a stored
    // code would overwrite the id and name members and mark them as chosen.
    m_showingCodes = true;
    m_type->setCurrentIndex(codeOf(m_typeId, *m_type));
    m_source->setCurrentIndex(source);
    m_showingCodes = false;
    m_typeChosen = m_sourceChosen = false;
    showMembers();

    if (!m_app.m_mayEdit)
        for (const int id : {int(IDC_COUNTRY_LABEL), int(IDC_CONTRACTOR_LABEL), int(IDC_WELL_LABEL),
                             int(IDC_COMMENT_LABEL), int(IDC_COMMENT)})
            findChild<QWidget*>(QString::number(id))->setEnabled(false);
    // The well's comment is shown, never changed here.
    edit(IDC_WELL_COMMENT)->setEnabled(false);
    label(IDC_WELL_COMMENT_LABEL)->setEnabled(false);
    // Points belong to a stored VSP: a new one gets them once it is stored and edited again.
    m_coordinatesMenu->menuAction()->setEnabled(!m_rowid.isEmpty());

    m_coordList->m_keepSorted = 1;
    m_coordList->SetHeaderDragDrop(true);
    // The hidden column 0 carries the point's rowid, which the edit and delete handlers read back
    // to know which row of the database they act on. Column 1 is the running number, and 2 and 3
    // are metres. The columns must exist before LoadOffsetPoints fills them.
    m_coordList->AddColumn(0, QString(), LVCFMT_RIGHT, 40, -1, LCX_COL_HIDDEN);
    m_coordList->AddColumn(1, QString(), LVCFMT_RIGHT, 40, -1, LCX_COL_NUMERIC);
    m_coordList->AddColumn(2, QStringLiteral("easting"), LVCFMT_RIGHT, 80, -1, LCX_COL_NUMERIC);
    m_coordList->AddColumn(3, QStringLiteral("northing"), LVCFMT_RIGHT, 80, -1, LCX_COL_NUMERIC);
    LoadOffsetPoints();
}

// The members are put into the controls before the base class handles the event, unless the caller
// has already done so.
void CEditVsp::showEvent(QShowEvent* event) {
    if (!m_initialised) OnInitDialog();
    QDialog::showEvent(event);
}

// Writes the members over whatever the boxes hold, so text typed since the last takeBoxes would be
// lost. The two combos are not touched; they follow the codes in OnInitDialog and then the
// person's picks.
void CEditVsp::showMembers() {
    edit(IDC_VSP_NAME)->setText(m_vspName);
    label(IDC_COUNTRY)->setText(m_country);
    label(IDC_CONTRACTOR)->setText(m_contractor);
    edit(IDC_YEAR)->setText(m_year);
    edit(IDC_OFFSET)->setText(m_offset);
    edit(IDC_UPPERDEPTH)->setText(m_upperDepth);
    edit(IDC_LOWERDEPTH)->setText(m_lowerDepth);
    edit(IDC_STEP)->setText(m_step);
    edit(IDC_COMMENT)->setText(m_comment);
    label(IDC_WELL)->setText(m_well);
    label(IDC_PROJECTION)->setText(m_projection);
    label(IDC_EASTING_TOP)->setText(m_eastingTop);
    label(IDC_NORTHING_TOP)->setText(m_northingTop);
    label(IDC_EASTING_BOTTOM)->setText(m_eastingBottom);
    label(IDC_NORTHING_BOTTOM)->setText(m_northingBottom);
    edit(IDC_WELL_COMMENT)->setText(m_wellComment);
}

// The counterpart of showMembers for what can be typed. Country, contractor and well are left out
// because their handlers set the members directly. The texts are taken unchecked, so after a
// refused OnOK the members already hold the refused input.
void CEditVsp::takeBoxes() {
    m_vspName = edit(IDC_VSP_NAME)->text();
    m_year = edit(IDC_YEAR)->text();
    m_offset = edit(IDC_OFFSET)->text();
    m_upperDepth = edit(IDC_UPPERDEPTH)->text();
    m_lowerDepth = edit(IDC_LOWERDEPTH)->text();
    m_step = edit(IDC_STEP)->text();
    m_comment = edit(IDC_COMMENT)->text();
    // A stored code stays as it was until an entry is chosen (a code the combos lack, or none, is not
    // written over by what they show); a new acquisition takes what they show.
    const bool fresh = m_rowid.isEmpty();
    // A stored type "7" leaves the combo at index -1, so "7" survives an OK with no pick. A stored
    // "2" stays "2" likewise, while a new acquisition left at entry 0 gets the code "0".
    if (m_type->currentIndex() >= 0 && (m_typeChosen || fresh)) {
        m_typeId = QString::number(m_type->currentIndex());
        m_typeName = m_type->currentText();
    }
    if (m_source->currentIndex() >= 0 && (m_sourceChosen || fresh)) {
        m_sourceId = QString::number(m_source->currentIndex());
        m_sourceName = m_source->currentText();
    }
}

// The boxes are taken first because showMembers rewrites all of them after the choice; otherwise a
// year typed just before would vanish. When the selection is cancelled, country and id stay as
// they were.
void CEditVsp::OnCountry() {
    takeBoxes();
    QString rowid, name;
    if (wells::SelectOne(m_app, this, QStringLiteral("Select country!"), QStringLiteral("countries"),
                         QStringLiteral("country"), rowid, name, m_country) != platform::IDOK)
        return;
    m_country = name;
    m_countryId = rowid;
    showMembers();
}

void CEditVsp::OnContractor() {
    takeBoxes();
    QString rowid, name;
    if (wells::SelectOne(m_app, this, QStringLiteral("Select contractor!"), QStringLiteral("contractors"),
                         QStringLiteral("contractor"), rowid, name, m_contractor) != platform::IDOK)
        return;
    m_contractor = name;
    m_contractorId = rowid;
    showMembers();
}

// Takes the name and id from the selection and the rest from the row in wells, which is read
// afresh. Only the members change here; the acquisition itself is not written.
void CEditVsp::OnWell() {
    takeBoxes();
    QString rowid, name;
    if (wells::SelectOne(m_app, this, QStringLiteral("Select well!"), QStringLiteral("wells"),
                         QStringLiteral("well"), rowid, name) != platform::IDOK)
        return;
    m_well = name;
    m_wellId = rowid;
    // The WQ_ column numbers count within this select list, where rowid comes first and the
    // table's own columns follow, so the list and the numbers must change together.
    if (!m_app.QueryMainSql(QStringLiteral("SELECT rowid,* FROM wells WHERE rowid=?"), {rowid.toLongLong()}))
        return;
    const CSqliteDBRecordSet& set = *m_app.m_querySet;
    // A well that is no longer in the table gives no row. The projection, coordinates and comment
    // are then emptied, so nothing of the well shown before is left beside the new name.
    const bool found = set.GetRowCount() > 0;
    auto cell = [&set, found](int column) { return found ? set.cell(0, column).toString() : QString(); };
    const int factor = m_app.m_coordinateFactor;
    m_projectionId = cell(wells::WQ_PROJECTION_ID);
    m_projection = found ? m_app.GetProjectionName(m_projectionId) : QString();
    m_eastingTop = found ? metres(cell(wells::WQ_EASTING), factor, false) : QString();
    m_northingTop = found ? metres(cell(wells::WQ_NORTHING), factor, false) : QString();
    m_eastingBottom = found ? metres(cell(wells::WQ_EBOTTOM), factor, true) : QString();
    m_northingBottom = found ? metres(cell(wells::WQ_NBOTTOM), factor, true) : QString();
    m_wellComment = cell(wells::WQ_COMMENT);
    showMembers();
}

// Edits the comment in a dialog of its own, starting from the text in the box as it stands, typed
// changes included. Only that box is refreshed, as no other member changes.
void CEditVsp::OnComment() {
    takeBoxes();
    CComment dlg(this);
    dlg.m_caption = QStringLiteral("Comment on %1 acquired VSP").arg(m_vspName);
    dlg.m_comment = m_comment;
    if (ui().runModal(dlg) != platform::IDOK) return;
    m_comment = dlg.m_comment;
    edit(IDC_COMMENT)->setText(m_comment);
}

// Checks the numeric texts in the order of the table and stops at the first bad one, so only one
// message appears and the sheet stays open. The acquisition is not stored here; the caller finds
// the values in the members after IDOK.
void CEditVsp::OnOK() {
    takeBoxes();
    const struct {
        const QString* text;
        const char* name;
    } numbers[] = {{&m_year, "Year"},
                   {&m_offset, "Offset"},
                   {&m_upperDepth, "Upper depth"},
                   {&m_lowerDepth, "Lower depth"},
                   {&m_step, "Step"}};
    for (const auto& n : numbers)
        if (!wells::IsWholeOrEmpty(*n.text)) {
            ui().messageBox(QStringLiteral("%1 must be a whole number!").arg(QString::fromLatin1(n.name)));
            return;
        }
    done(platform::IDOK);
}

// Qt calls this for Escape and for the window's close button too, so each of these ends with the
// platform's IDCANCEL like the Cancel button.
void CEditVsp::reject() {
    done(platform::IDCANCEL);
}

// Offset points ------------------------------------------------------------------------------------

void CEditVsp::LoadOffsetPoints() {
    // Fills the list and m_listedPoints together: the list holds metres as text, the map holds the
    // stored values by rowid. A new acquisition has no rowid and ends with both empty.
    m_coordList->DeleteAllItems();
    m_listedPoints.clear();
    if (m_rowid.isEmpty()) return;
    std::vector<wells::OffsetPoint> points;
    QString error;
    // The mark is taken before the rows are read. Taken afterwards, a change made between the two
    // would seem older than the listing although the list does not show it.
    m_pointsListedAt = db::MarkListing(*m_app.m_mainDb);
    const bool loaded =
        wells::LoadOffsetPoints(*m_app.m_mainDb, m_rowid, m_app.m_coordinateFactor, points, error);
    for (std::size_t i = 0; i < points.size(); ++i) {
        const int item = m_coordList->InsertItem(int(i), points[i].rowid);
        m_coordList->SetItemText(item, 1, QString::number(i + 1));
        m_coordList->SetItemText(item, 2, points[i].easting);
        m_coordList->SetItemText(item, 3, points[i].northing);
        m_listedPoints.insert(points[i].rowid, points[i].stored);
    }
    // Comes last, so the points that could be read are already in the list behind the message.
    if (!loaded) ui().messageBox(error);
}

void CEditVsp::OnInsertOffsetPoint() {
    if (m_rowid.isEmpty()) return;
    const int k = m_coordList->GetItemCount();
    CEditCoordinates dlg(this);
    dlg.m_coordinateFactor = m_app.m_coordinateFactor;
    // Proposes the last listed point, or the top of the well when there is none. With three rows,
    // k is 3, the proposal comes from row 2 and the new point gets the number 4.
    dlg.m_easting = k > 0 ? m_coordList->GetCellText(k - 1, 2) : m_eastingTop;
    dlg.m_northing = k > 0 ? m_coordList->GetCellText(k - 1, 3) : m_northingTop;
    dlg.OnInitDialog();
    // The point is stored only once its coordinates are confirmed.
    if (ui().runModal(dlg) != platform::IDOK) return;
    const wells::WellWriteResult written = wells::InsertOffsetPoint(*m_app.m_mainDb, m_rowid, dlg.m_easting,
                                                                    dlg.m_northing, m_app.m_coordinateFactor);
    if (!written.ok) {
        ui().messageBox(written.error);
        return;
    }
    // The cells are set through the index that InsertItem returns, not through k, so they go to
    // the row that was really made.
    const int item = m_coordList->InsertItem(k, QString::number(written.rowid));
    m_coordList->SetItemText(item, 1, QString::number(k + 1));
    m_coordList->SetItemText(item, 2, dlg.m_easting);
    m_coordList->SetItemText(item, 3, dlg.m_northing);
    // What was stored, as the typed metres are read.
    const platform::Result<std::int64_t> e =
        wells::ReadTypedMetres(QStringLiteral("easting"), dlg.m_easting, m_app.m_coordinateFactor, false);
    const platform::Result<std::int64_t> n =
        wells::ReadTypedMetres(QStringLiteral("northing"), dlg.m_northing, m_app.m_coordinateFactor, false);
    // Keeps the map in step with the list without reading the points again. If either text cannot
    // be read back, no entry is made, and a later edit or deletion passes a null pointer in its
    // place.
    if (e && n) m_listedPoints.insert(QString::number(written.rowid), {*e, *n});
}

// Returns true only when the point was stored and its row refreshed. A bad row, a cancelled dialog
// and a refused write all give false.
bool CEditVsp::EditOffsetPoint(int row) {
    if (row < 0 || row >= m_coordList->GetItemCount()) return false;
    CEditCoordinates dlg(this);
    dlg.m_coordinateFactor = m_app.m_coordinateFactor;
    const QString shownEasting = m_coordList->GetCellText(row, 2);
    const QString shownNorthing = m_coordList->GetCellText(row, 3);
    dlg.m_easting = shownEasting;
    dlg.m_northing = shownNorthing;
    dlg.OnInitDialog();
    if (ui().runModal(dlg) != platform::IDOK) return false;
    const QString pointRowid = m_coordList->GetCellText(row, 0);
    const auto listed = m_listedPoints.constFind(pointRowid);
    wells::StoredPoint now;
    // Hands over both the typed and the shown texts, so that a coordinate left alone can be told
    // from a changed one, along with the values and the mark of the last listing. The pointer goes
    // into m_listedPoints, which must not change until the call returns.
    const wells::WellWriteResult written = wells::UpdateOffsetPoint(
        *m_app.m_mainDb, pointRowid, m_rowid, dlg.m_easting, dlg.m_northing, m_app.m_coordinateFactor,
        shownEasting, shownNorthing, listed != m_listedPoints.constEnd() ? &*listed : nullptr, &now,
        m_pointsListedAt);
    if (!written.ok) {
        ui().messageBox(written.error);
        // A point changed or taken since the listing: the list shows what is stored now.
        if (written.changedMeanwhile) LoadOffsetPoints();
        return false;
    }
    // A coordinate left as shown kept the stored one, which the program may have moved from another window
    // since the listing: the cell shows what is stored.
    const int factor = m_app.m_coordinateFactor;
    // With "1200.5" shown, an input of " 1200.5 " counts as left alone and the cell is formatted
    // from the stored value. An input of "1200.50" counts as typed and is shown that way.
    m_coordList->SetItemText(row, 2,
                             dlg.m_easting.trimmed() == shownEasting
                                 ? wells::MetresCell(QString::number(now.easting), factor)
                                 : dlg.m_easting);
    m_coordList->SetItemText(row, 3,
                             dlg.m_northing.trimmed() == shownNorthing
                                 ? wells::MetresCell(QString::number(now.northing), factor)
                                 : dlg.m_northing);
    // The next edit of this point is compared with these values; keeping the old ones would make
    // the sheet's own change look like one from elsewhere.
    m_listedPoints.insert(pointRowid, now);
    return true;
}

void CEditVsp::OnUpdateOffsetPoint() {
    const std::vector<int> selected = m_coordList->GetSelectedRows();
    // Without a selected point there is nothing to edit.
    if (selected.empty()) return;
    // Only the first selected row is edited, also when several are selected. The double click on
    // the list and the context menu both come through here.
    EditOffsetPoint(selected.front());
}

void CEditVsp::OnDeleteOffsetPoint() {
    const std::vector<int> selected = m_coordList->GetSelectedRows();
    if (selected.empty()) return;
    const int r = selected.front();
    const QString question = QStringLiteral("Do you really want to delete %1,%2 coordinates?")
                                 .arg(m_coordList->GetCellText(r, 2), m_coordList->GetCellText(r, 3));
    if (ui().messageBox(question, QString(), platform::MB_YESNO) != platform::IDYES) return;
    const QString pointRowid = m_coordList->GetCellText(r, 0);
    const auto listed = m_listedPoints.constFind(pointRowid);
    // Passes the values as listed, so a point changed since then can be refused instead of deleted
    // unseen. In that case the list is loaded again and the person can decide on what is stored
    // now.
    const wells::WellWriteResult deleted = wells::DeleteOffsetPoint(
        *m_app.m_mainDb, pointRowid, m_rowid, listed != m_listedPoints.constEnd() ? &*listed : nullptr,
        m_app.m_coordinateFactor, m_pointsListedAt);
    if (!deleted.ok) {
        ui().messageBox(deleted.error);
        if (deleted.changedMeanwhile) LoadOffsetPoints();
        return;
    }
    m_listedPoints.remove(pointRowid);
    m_coordList->DeleteItem(r);
}

void CEditVsp::OnDeleteAllOffsetPoints() {
    if (m_rowid.isEmpty()) return;
    if (ui().messageBox(QStringLiteral("Do you really want to delete all coordinates?"), QString(),
                        platform::MB_YESNO) != platform::IDYES)
        return;
    // Deletes by the acquisition's rowid alone, with no comparison with the listed values, so
    // points added elsewhere since the listing go as well. The list is emptied only once the
    // database has agreed.
    const wells::WellWriteResult deleted = wells::DeleteOffsetPoints(*m_app.m_mainDb, m_rowid);
    if (!deleted.ok) {
        ui().messageBox(deleted.error);
        return;
    }
    m_coordList->DeleteAllItems();
}

// Replaces all points of the acquisition by those of a text file. Everything that can fail with
// the file comes before the write, so a cancelled dialog, an unreadable file, a refusal or an
// empty result leaves the stored points alone.
void CEditVsp::ImportVspCoordinates() {
    if (m_rowid.isEmpty()) return;
    CSelectTxtFile dlg(m_app, this);
    dlg.m_caption =
        QStringLiteral("Select text file containing slanting well coordinates for %1 well!").arg(m_well);
    dlg.m_extension = QStringLiteral("txt");
    dlg.m_description =
        QStringLiteral("Coordinates are assumed to be in a 3 colums text file:\nid\teasting\tnorthing\n\n"
                       "The columns can be separated by spaces or tabs.");
    // Only a proposal that the dialog may change: a well named A-1 gives "A-1_coordinates.txt" in
    // the working directory.
    dlg.m_path = QDir(m_app.m_workingDirectory).filePath(m_well + QStringLiteral("_coordinates.txt"));
    if (ui().runModal(dlg) != platform::IDOK) return;
    QFile file(dlg.m_path);
    if (!file.open(QIODevice::ReadOnly)) {
        // The old points stay.
        ui().messageBox(QStringLiteral("%1\n%2").arg(dlg.m_path, file.errorString()));
        return;
    }
    const QString text = platform::decodeText(file.readAll());
    file.close();
    // The stored points are replaced only by a file read whole that gave at least one point.
    const wells::VspCoordinatesRead read =
        wells::ReadVspCoordinates(text, m_app.m_coordinateFactor, dlg.m_path);
    if (!read.refusal.isEmpty()) {
        ui().messageBox(read.refusal);
        return;
    }
    if (!read.header.isEmpty()) ui().messageBox(platform::headerSkippedMessage(dlg.m_path, read.header));
    // Begins with a line break because it is appended to either closing message; it is empty when
    // no line was passed over, and one line gets its own singular wording.
    const QString passedOver = read.passedOver == 0 ? QString()
                               : read.passedOver == 1
                                   ? QStringLiteral("\n1 line was passed over")
                                   : QStringLiteral("\n%1 lines were passed over").arg(read.passedOver);
    if (read.points.empty()) {
        ui().messageBox(QStringLiteral("No coordinates were read from %1.").arg(dlg.m_path) + passedOver);
        return;
    }
    const wells::WellWriteResult written = wells::ReplaceOffsetPoints(*m_app.m_mainDb, m_rowid, read.points);
    if (!written.ok) {
        ui().messageBox(written.error);
        return;
    }
    // The points are read back from the database, so that the hidden rowids and the remembered
    // values belong to the rows just written.
    LoadOffsetPoints();
    // For this write the rowid field of the result carries the number of points inserted, not the
    // id of a row.
    ui().messageBox(QStringLiteral("%1 coordinates are inserted").arg(written.rowid) + passedOver);
}

void CEditVsp::contextMenu(CListCtrlEx& list, const QPoint& globalPos) {
    if (!m_app.m_mayEdit) return;
    // popup returns while the menu is still open, so the menu has to outlive this call and is
    // removed only when the next one is made. deleteLater puts that off until control is back in
    // the event loop, in case the old menu is still handling an event.
    if (m_contextMenu) m_contextMenu->deleteLater();
    m_contextMenu = new QMenu(this);
    m_contextMenu->setObjectName(QString::number(IDR_CONTEXT_MENU));
    QMenu* editMenu = m_contextMenu->addMenu(QStringLiteral("Edit"));
    const bool any = list.GetSelectedCount() > 0;
    QAction* update = editMenu->addAction(QStringLiteral("Update"));
    update->setObjectName(QString::number(ID_UPDATE_COORDINATES));
    update->setEnabled(any);
    connect(update, &QAction::triggered, this, &CEditVsp::OnUpdateOffsetPoint);
    QAction* del = editMenu->addAction(QStringLiteral("Delete"));
    del->setObjectName(QString::number(ID_DELETE_COORDINATES));
    del->setEnabled(any);
    connect(del, &QAction::triggered, this, &CEditVsp::OnDeleteOffsetPoint);
    m_contextMenu->popup(globalPos);
}

void CEditVsp::OnNearest2DLine() {
    // Without a well there is nothing to report.
    if (m_wellId.isEmpty()) return;
    wells::ListNearestLineToWell(m_app, this, m_wellId);
}

// Ends the sheet as the OK button does, so the same number checks apply and a bad number keeps it
// open. m_inlineListed, set back to 0 by OnInitDialog, is 1 from here on, also when there was no
// well to report on.
void CEditVsp::OnNearest3DInline() {
    if (!m_wellId.isEmpty()) wells::ListNearestInlineToWell(m_app, this, m_wellId);
    m_inlineListed = 1;
    OnOK();
}

#include "moc_EditVsp.cpp"
