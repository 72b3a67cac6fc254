/*
 * Runs the dialog that edits one 3D processing project: its general fields, bin grid, polygon,
 * linked swathes, and the commands on them. RunEditProject3D hands the fields in, OnInitDialog
 * loads the rest from the main database, and the edited fields go back to the caller. The grid is
 * kept three ways, as stored, as first shown and as it now reads, so that SaveGrid writes just
 * what changed. RunQuery puts its rows into the shared m_set, so a result must be used before the
 * next query. Menu picks pass through RunCommand and its checks.
 */
#include "projects/EditProject3D.h"

#include "app/EditorRequests.h"
#include "app/Numbers.h"
#include "app/SpsTableCheckFields.h"
#include "app/View.h"
#include "app/Windows.h"
#include "app/zelmorApp.h"
#include "controls/ChildControl.h"
#include "controls/ColorStatic.h"
#include "controls/ListCtrlEx.h"
#include "controls/ProjectionCombo.h"
#include "db/Factory.h"
#include "db/ListedRow.h"
#include "db/RowEdit.h"
#include "db/SqliteDBRecordSet.h"
#include "db/Statement.h"
#include "geo/Geometry.h"
#include "platform/StrictNumbers.h"
#include "platform/Ui.h"
#include "projects/ProjectValues.h"
#include "projects/SelectSwathes.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

using controls::child;
using platform::ui;

namespace {

// The integer a text begins with, as a 32-bit number (0 when none).
std::int32_t int32Of(const QString& text) {
    // The fraction is cut towards zero: "12.9" gives 12 and "-3.7" gives -3.
    const double value = std::trunc(app::LeadingNumber(text));
    if (std::isnan(value)) return 0;
    // Values beyond 32 bits are held at the limits before the cast, since C++ leaves the
    // conversion of a double that does not fit undefined: "9999999999" gives 2147483647.
    if (value >= double(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    if (value <= double(std::numeric_limits<std::int32_t>::min()))
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

// A stored value as a number (a text by its leading number, NULL as 0).
double numberOf(const db::SqlValue& value) {
    if (const auto* i = std::get_if<std::int64_t>(&value)) return double(*i);
    if (const auto* d = std::get_if<double>(&value)) return *d;
    if (const auto* t = std::get_if<QString>(&value)) return app::LeadingNumber(*t);
    return 0.0;
}

// A stored value as the engine writes it as text; NULL as the empty text.
QString textOf(const db::SqlValue& value) {
    if (const auto* i = std::get_if<std::int64_t>(&value)) return QString::number(*i);
    // Seventeen significant digits are enough to read the same double back, at the price of a
    // longer text: 0.1 becomes 0.10000000000000001.
    if (const auto* d = std::get_if<double>(&value)) return QString::number(*d, 'g', 17);
    if (const auto* t = std::get_if<QString>(&value)) return *t;
    return QString();
}

// A typed decimal text times factor, rounded to the nearest integer within 32 bits.
platform::Result<std::int32_t> scaledTyped(const QString& text, int factor) {
    // Finds out whether factor is a power of ten by dividing it down: 100 goes to 10 and then 1
    // and passes, 250 goes to 25 and fails there. Zero and negative factors fail at once, and 1
    // passes without entering the loop.
    bool powerOfTen = factor > 0;
    for (int f = factor; powerOfTen && f > 1; f /= 10)
        powerOfTen = f % 10 == 0;
    if (powerOfTen) return platform::readScaledValue(text, factor);
    const platform::Result<double> number = platform::readNumber(text);
    if (!number) return platform::Result<std::int32_t>::failure(number.message());
    // Other factors are multiplied as a double, halves going away from zero: "1.5" with factor 25
    // is 37.5 and gives 38. The range is tested on the rounded value, before the cast.
    const double value = std::round(*number * factor);
    if (value > double(std::numeric_limits<std::int32_t>::max()) ||
        value < double(std::numeric_limits<std::int32_t>::min()))
        return platform::Result<std::int32_t>::failure(QStringLiteral("%1 does not fit").arg(text.trimmed()));
    return std::int32_t(value);
}

} // namespace

CEditProject3D::CEditProject3D(CzelmorApp& app, QWidget* parent)
    : CProjectFieldsDialog(
          app, Variant::Refresh,
          {IDC_LABEL_MOREPROCESSORS, IDC_LABEL_STARTDATE, IDC_LABEL_PLANDATE, IDC_LABEL_ENDDATE, 0, 0},
          parent),
      m_set(db::CreateRecordSet()) {
    setObjectName(QString::number(IDD));
    // Ties the id of each grid edit to the member holding its text. UpdateData, the focus handling
    // and OK go through this map, so a new grid field needs an entry here or its text stays in the
    // control.
    m_gridMembers = {{IDC_ORIGO_EASTING, &m_origoEasting}, {IDC_ORIGO_NORTHING, &m_origoNorthing},
                     {IDC_IL_ANGLE, &m_ilAngle},           {IDC_XL_ANGLE, &m_xlAngle},
                     {IDC_IL_BINSIZE, &m_ilBinSize},       {IDC_XL_BINSIZE, &m_xlBinSize}};
    buildControls();
    buildMenu();
}

CEditProject3D::~CEditProject3D() = default;

QString CEditProject3D::commentCaption() const {
    return QStringLiteral("Comment on %1 project").arg(m_project);
}

// Controls ----------------------------------------------------------------------------------------

void CEditProject3D::buildControls() {
    m_menuBar = child(this, IDR_MENU, new QMenuBar);
    m_menuBar->setGeometry(0, 0, 1100, 24);
    // What lies below the shared project fields is placed from bottom, so it moves when they need
    // more room. The projection row is the exception: it has a fixed height beside the dates.
    int bottom = buildProjectFields(16, 56, false, true);

    auto place = [](QWidget* w, int x, int y, int width, int height = 22) {
        w->setGeometry(x, y, width, height);
    };
    auto plain = [this](const QString& text) { return new QLabel(text, this); };
    auto value = [this](int id) {
        auto* v = addControl(id, new QLabel);
        v->setFrameShape(QFrame::Panel);
        v->setFrameShadow(QFrame::Sunken);
        return v;
    };

    // The projection beside the dates.
    place(plain(QStringLiteral("projection system:")), 436, 220, 120);
    m_projectionCombo = addControl(IDC_PROJECTION, new QComboBox);
    place(m_projectionCombo, 566, 220, 230);
    // Tells a projection that is merely shown as a default from one the user chose. fields(),
    // gridEdits and SaveGrid ask about it through showsDefaultProjection.
    m_projectionDefault = new controls::ShownDefault(QStringLiteral("projection_id"), this);
    m_projectionDefault->watch(*m_projectionCombo);
    // Qt emits activated for a user's pick and not for a change made by the program. Code that
    // sets the combo therefore has to call OnProjectionChange itself, as SelectProjection and
    // countryPicked do.
    connect(m_projectionCombo, &QComboBox::activated, this, [this] { OnProjectionChange(); });

    // The bin grid and the naturalia.
    int y = bottom + 30;
    auto* gridBox = new QGroupBox(QStringLiteral("bin grid"), this);
    gridBox->setGeometry(8, y - 20, 520, 300);
    const std::pair<const char*, int> edits[] = {{"origo easting coordinates:", IDC_ORIGO_EASTING},
                                                 {"origo northing coordinates:", IDC_ORIGO_NORTHING},
                                                 {"inline-easting angle in radian:", IDC_IL_ANGLE},
                                                 {"xline-easting angel in radian:", IDC_XL_ANGLE},
                                                 {"gap between inlines in meters:", IDC_IL_BINSIZE},
                                                 {"gap between xlines in meters:", IDC_XL_BINSIZE}};
    for (const auto& [text, id] : edits) {
        place(plain(QString::fromUtf8(text)), 16, y, 250);
        auto* edit = addControl(id, new QLineEdit);
        place(edit, 270, y, 150);
        edit->installEventFilter(this);
        y += 26;
    }
    place(plain(QStringLiteral("inline-xline angle in grad for control:")), 16, y, 250);
    place(value(IDC_ANGLE_CHECK), 270, y, 150);
    y += 26;
    place(plain(QStringLiteral("inline range:")), 16, y, 250);
    place(value(IDC_MIN_INLINE), 270, y, 70);
    place(value(IDC_MAX_INLINE), 350, y, 70);
    y += 26;
    place(plain(QStringLiteral("xline range:")), 16, y, 250);
    place(value(IDC_MIN_XLINE), 270, y, 70);
    place(value(IDC_MAX_XLINE), 350, y, 70);
    // Typing in either angle renews both members and the control angle at once, without waiting
    // for the focus to leave the field.
    for (const int id : {IDC_IL_ANGLE, IDC_XL_ANGLE})
        connect(qobject_cast<QLineEdit*>(control(id)), &QLineEdit::textChanged, this, [this] {
            m_ilAngle = controlText(IDC_IL_ANGLE);
            m_xlAngle = controlText(IDC_XL_ANGLE);
            UpdateAngleCheck();
            setStatic(IDC_ANGLE_CHECK, m_angleCheck);
        });

    // Back to the top of the area for the second column, beside the bin grid.
    y = bottom + 30;
    auto* naturaliaBox = new QGroupBox(QStringLiteral("naturalia"), this);
    naturaliaBox->setGeometry(536, y - 20, 260, 130);
    const std::pair<const char*, int> naturalia[] = {{"number of records:", IDC_RECORDS},
                                                     {"traces/record:", IDC_TRACES},
                                                     {"number of bins:", IDC_BINS},
                                                     {"area (sqkm):", IDC_NKM}};
    for (const auto& [text, id] : naturalia) {
        place(plain(QString::fromUtf8(text)), 544, y, 120);
        place(value(id), 670, y, 110);
        y += 26;
    }
    auto* poligonBox = new QGroupBox(QStringLiteral("poligon"), this);
    poligonBox->setGeometry(804, bottom + 10, 200, 300);
    m_poligonList = addControl(IDC_POLIGON, new CListCtrlEx(nullptr, CListCtrlEx::Mode::OwnItems));
    place(m_poligonList, 812, bottom + 30, 184, 270);

    y = bottom + 330;
    place(plain(QStringLiteral("processed swathes:")), 16, y, 200);
    m_swathList = addControl(IDC_SWATHES, new CListCtrlEx(nullptr, CListCtrlEx::Mode::OwnItems));
    place(m_swathList, 16, y + 22, 780, 150);

    auto* ok = addControl(IDC_OK, new QPushButton(QStringLiteral("OK")));
    ok->setDefault(true);
    place(ok, 16, y + 184, 90, 28);
    auto* cancel = addControl(IDC_CANCEL, new QPushButton(QStringLiteral("Cancel")));
    place(cancel, 116, y + 184, 90, 28);
    resize(1010, y + 224);
    connect(ok, &QPushButton::clicked, this, &CEditProject3D::OnOkButton);
    connect(cancel, &QPushButton::clicked, this, &CEditProject3D::reject);
    for (const int id : {IDC_PROJECT, IDC_PROJECTNUMBER, IDC_REPORTNUMBER, IDC_COMMENT})
        control(id)->installEventFilter(this);
}

void CEditProject3D::buildMenu() {
    struct Item {
        const char* popup;
        int id;
        const char* label;
    };
    // Items of one popup must stand together, because a change of title opens a new popup. The
    // order also fixes the positions that popupAt is asked for: Grid is 0, Poligon 1, Coordinates
    // 2, Listings 3, Acqusitions 4, SPS 5 and Display 6. A popup added in between shifts the
    // numbers used in OnInitDialog and updateSpsPopup.
    static const Item items[] = {
        {"Grid", ID_READ_LIBRI_GR, "Read grid from LIBRI GR"},
        {"Grid", ID_READ_MASTER_GRID, "Read master grid file"},
        {"Grid", ID_CONVERT_ORIGO, "Convert origo"},
        {"Grid", ID_CONVERT_MASTER_GRID, "Convert master grid"},
        {"Grid", ID_CREATE_LIBRI_GR, "Create LIBRI GR"},
        {"Grid", ID_CREATE_MASTER_GRID, "Create mastergrid"},
        {"Poligon", ID_READ_LIBRI_GD, "Read poligon from LIBRI GD"},
        {"Poligon", ID_READ_POLIGON_TEXT, "Read poligon from text file"},
        {"Poligon", ID_POLIGON_FROM_RANGES, "Create poligon from min-max IL-XL"},
        {"Poligon", ID_DELETE_POLIGON, "Delete poligon"},
        {"Poligon", ID_LIST_POLIGON, "List poligon to text file"},
        {"Coordinates", ID_COORDINATES_OF_ILXL, "Coordinates of IL-XL points"},
        {"Coordinates", ID_ILXL_OF_POINT, "IL-XL of a pair of coordinates"},
        {"Listings", ID_LIST_PROJECT_INFO, "List of project information"},
        {"Listings", ID_LIST_BIN_GRID, "List for processing report"},
        {"Acqusitions", ID_LINK_SWATHES, "Link acqusition swathes"},
        {"Acqusitions", ID_UNLINK_ALL_SWATHES, "Unlink all acquisition swathes"},
        {"SPS", ID_CHECK_SPS_TABLES, "Check SPS tables"},
        {"SPS", ID_CREATE_SPS_SELECTED, "Create  SPS files selected "},
        {"SPS", ID_CREATE_SPS_ALL, "Create SPS files all"},
        {"Display", ID_DISPLAY, "Poligon and/or  SPS"},
    };
    QMenu* current = nullptr;
    QString currentTitle;
    for (const Item& item : items) {
        const QString title = QString::fromUtf8(item.popup);
        if (!current || title != currentTitle) {
            current = m_menuBar->addMenu(title);
            currentTitle = title;
        }
        // The popup becomes the parent of the action it adds; RunCommand finds the popup again
        // through that parent.
        QAction* action = current->addAction(QString::fromUtf8(item.label));
        action->setObjectName(QString::number(item.id));
        // A command stays disabled until it gets its handler.
        action->setEnabled(false);
        const int id = item.id;
        connect(action, &QAction::triggered, this, [this, id] { RunCommand(id); });
        m_actions[id] = action;
    }
    // The handlers can be set only after the loop, since setCommandHandler ignores an id that has
    // no action yet.
    wireGridCommands();
    setCommandHandler(ID_LINK_SWATHES, [this] { OnLinkSwathes(); });
    setCommandHandler(ID_UNLINK_ALL_SWATHES, [this] { OnUnlinkAllSwathes(); });
    // The SPS writer, the checks and the map live above this folder.
    if (app::Windows::has<app::SpsTableCheckFields>())
        setCommandHandler(ID_CHECK_SPS_TABLES, [this] { OnCheckSpsTables(); });
    if (app::Windows::has<app::SpsExportFields>()) {
        setCommandHandler(ID_CREATE_SPS_SELECTED, [this] { OnCreateSpsSelected(); });
        setCommandHandler(ID_CREATE_SPS_ALL, [this] { OnCreateSpsAll(); });
    }
    // Display needs a registered view that can load 3D projects; without one the command stays
    // grey and its keyboard path does nothing.
    app::View* view = app::Windows::view();
    if (view && view->canLoad(app::ObjectKind::Projects3D))
        setCommandHandler(ID_DISPLAY, [this] { OnDisplayPoligonSps(); });
    wirePoligonCommands();
    wireListingCommands();
}

QAction* CEditProject3D::commandAction(int id) const {
    const auto it = m_actions.find(id);
    return it == m_actions.end() ? nullptr : it->second;
}

// Enables the command and stores its handler in one step, or greys it and drops the old handler
// when an empty one is given. An id the menu does not know is ignored.
void CEditProject3D::setCommandHandler(int id, std::function<void()> handler) {
    QAction* action = commandAction(id);
    if (!action) return;
    action->setEnabled(static_cast<bool>(handler));
    if (handler)
        m_handlers[id] = std::move(handler);
    else
        m_handlers.erase(id);
}

QMenu* CEditProject3D::popupAt(int position) const {
    const QList<QAction*> bar = m_menuBar->actions();
    return position < bar.size() ? bar[position]->menu() : nullptr;
}

// Holds the conditions that can change while the dialog is open, so they are asked at the moment
// of the command and not built into the menu. Display needs a grid with polygon points or, failing
// that, an acquisition project named by the last swath read. An id without a condition passes.
bool CEditProject3D::CommandRuleHolds(int id) const {
    switch (id) {
    case ID_LINK_SWATHES:
    case ID_UNLINK_ALL_SWATHES:
        return m_app.m_mayEdit != 0;
    case ID_DISPLAY:
        return (m_gridDefined != 0 && m_poligonCount != 0) || !m_lastAproject.isEmpty();
    default:
        return true;
    }
}

// The result tells whether the handler was run: the action must be enabled, its popup open, its
// rule fulfilled and a handler present, asked in this order.
bool CEditProject3D::RunCommand(int id) {
    QAction* action = commandAction(id);
    if (!action || !action->isEnabled()) return false;
    // A greyed popup runs none of its commands.
    if (auto* menu = qobject_cast<QMenu*>(action->parent()); menu && !menu->menuAction()->isEnabled())
        return false;
    if (!CommandRuleHolds(id)) return false;
    const auto it = m_handlers.find(id);
    if (it == m_handlers.end()) return false;
    // A copy is called, so the function stays alive even if the command changes its own entry in
    // m_handlers.
    const std::function<void()> handler = it->second;
    handler();
    return true;
}

void CEditProject3D::updateSpsPopup(bool greyWhenFalse) {
    // Position 5 is the SPS popup. It opens once there is a grid with polygon points or a linked
    // swath. With greyWhenFalse off, as after linking or unlinking, the popup may be opened but is
    // not closed again; just the opening of the dialog greys it.
    const bool holds = (m_gridDefined != 0 && m_poligonCount != 0) || m_hasSwathes != 0;
    if (QMenu* sps = popupAt(5)) {
        if (holds)
            sps->menuAction()->setEnabled(true);
        else if (greyWhenFalse)
            sps->menuAction()->setEnabled(false);
    }
}

// Values ------------------------------------------------------------------------------------------

void CEditProject3D::setFields(const projects::ProjectFields& f) {
    // Has to come before OnInitDialog, whose queries use m_rowid and whose title uses m_project.
    m_rowid = f.rowid;
    m_project = f.project;
    m_country = f.countryName;
    m_countryId = f.countryId;
    m_projectNumber1 = f.typeCode;
    m_projectNumber2 = f.runningNumber;
    m_projectType = f.projectTypeName;
    m_projectTypeId = f.projectTypeId;
    m_client = f.clientName;
    m_clientId = f.clientId;
    m_clientCountryId = f.clientCountryId;
    m_clientCountry = f.clientCountryName;
    m_projectionName = f.projectionName;
    m_projectionId = f.projectionId;
    m_processor = f.leaderName;
    m_processorId = f.leaderId;
    m_otherProcessors = f.otherProcessors;
    m_reportNumber = f.reportNumber;
    m_startDateText = f.startText;
    m_planDateText = f.plannedText;
    m_endDateText = f.finishedText;
    m_startDate = f.startUnix;
    m_planDate = f.plannedUnix;
    m_endDate = f.finishedUnix;
    m_comment = f.comment;
}

projects::ProjectFields CEditProject3D::fields(const projects::ProjectFields& handedIn) const {
    // Starts from a copy of what was handed in, so the rowid and whatever else the dialog does not
    // edit come back unchanged.
    projects::ProjectFields f = handedIn;
    f.project = m_project;
    f.countryName = m_country;
    f.countryId = m_countryId;
    f.typeCode = m_projectNumber1;
    f.runningNumber = m_projectNumber2;
    f.projectTypeName = m_projectType;
    f.projectTypeId = m_projectTypeId;
    f.clientName = m_client;
    f.clientId = m_clientId;
    f.clientCountryId = m_clientCountryId;
    f.clientCountryName = m_clientCountry;
    f.projectionName = m_projectionName;
    f.projectionId = m_projectionId;
    if (showsDefaultProjection()) {
        // The row keeps what it holds; the default goes only where it still holds nothing, never from a
        // user who may not edit.
        f.projectionName = handedIn.projectionName;
        f.projectionId = handedIn.projectionId;
        f.defaults = m_projectionDefault->fills(m_projectionId, m_app.m_mayEdit != 0);
    }
    f.leaderName = m_processor;
    f.leaderId = m_processorId;
    f.otherProcessors = m_otherProcessors;
    f.reportNumber = m_reportNumber;
    f.startText = m_startDateText;
    f.plannedText = m_planDateText;
    f.finishedText = m_endDateText;
    auto unixOf = [](const QString& text, const QString& time) {
        // A date counts only when both its text and its time are there; if either is empty the
        // time is given back as "0". A time left over from a date whose text was emptied is
        // dropped this way.
        return text.isEmpty() || time.isEmpty() ? QStringLiteral("0") : time;
    };
    f.startUnix = unixOf(m_startDateText, m_startDate);
    f.plannedUnix = unixOf(m_planDateText, m_planDate);
    f.finishedUnix = unixOf(m_endDateText, m_endDate);
    f.comment = m_comment;
    return f;
}

bool CEditProject3D::UpdateData(bool save) {
    if (save) {
        // The grid texts are read before the base class is asked, so they are current even when it
        // returns false for one of its own fields.
        for (const auto& [id, member] : m_gridMembers)
            *member = controlText(id);
        return CProjectFieldsDialog::UpdateData(true);
    }
    CProjectFieldsDialog::UpdateData(false);
    for (const auto& [id, member] : m_gridMembers)
        if (auto* edit = qobject_cast<QLineEdit*>(control(id))) {
            // Without the blocker, filling one angle would fire textChanged, which copies both
            // angle controls into the members. The other angle's new value would then be
            // overwritten by its control's old text before it was shown.
            const QSignalBlocker blocker(edit);
            edit->setText(*member);
        }
    const std::pair<int, const QString*> statics[] = {
        {IDC_ANGLE_CHECK, &m_angleCheck}, {IDC_MIN_INLINE, &m_minInline}, {IDC_MAX_INLINE, &m_maxInline},
        {IDC_MIN_XLINE, &m_minXline},     {IDC_MAX_XLINE, &m_maxXline},   {IDC_RECORDS, &m_numberOfRecords},
        {IDC_TRACES, &m_tracesPerRecord}, {IDC_BINS, &m_numberOfBins},    {IDC_NKM, &m_nkm},
    };
    for (const auto& [id, text] : statics)
        setStatic(id, *text);
    return true;
}

// Opening -----------------------------------------------------------------------------------------

void CEditProject3D::showEvent(QShowEvent* event) {
    // Serves a dialog that is shown without a call to OnInitDialog before it. RunEditProject3D
    // makes that call itself, and the flag then keeps the loading from running twice.
    if (!m_initialised) OnInitDialog();
    QDialog::showEvent(event);
}

int CEditProject3D::RunQuery(const QString& sql, const std::vector<QString>& values) {
    return queryInto(*m_set, sql, values);
}

void CEditProject3D::OnInitDialog() {
    if (m_initialised) return;
    // Set before the work starts, so an opening that ended early on a failed query is not tried
    // again when the dialog is shown.
    m_initialised = true;
    setWindowTitle(QStringLiteral("%1 3D project").arg(m_project));
    // Enter and Ctrl+Enter are read wherever the focus is.
    installEventFilter(this);
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
    const bool mayEdit = m_app.m_mayEdit != 0;
    for (const int id : std::initializer_list<int>{
             IDC_PROJECT,       IDC_PROJECTNUMBER,  IDC_REPORTNUMBER, IDC_COMMENT,   IDC_COUNTRY,
             IDC_CLIENT,        IDC_PROJECTTYPE,    IDC_TYPECODE,     IDC_STARTDATE, IDC_PLANDATE,
             IDC_ENDDATE,       IDC_LEADER,         IDC_RECORDS,      IDC_TRACES,    IDC_BINS,
             IDC_ORIGO_EASTING, IDC_ORIGO_NORTHING, IDC_IL_ANGLE,     IDC_XL_ANGLE,  IDC_ANGLE_CHECK,
             IDC_IL_BINSIZE,    IDC_XL_BINSIZE})
        if (QWidget* w = control(id)) w->setEnabled(mayEdit);
    colourClickableLabels();
    loadDescription();

    // A project without a grid row gets an empty one here, so that SaveGrid has a row to update. A
    // failure in either step ends the opening before the grid may be stored.
    if (!RunQuery(QStringLiteral("SELECT rowid FROM grids3D WHERE project_id=?"), {m_rowid})) return;
    if (m_set->GetRowCount() == 0 &&
        !m_app.ExecuteMainSql(QStringLiteral("INSERT INTO grids3D ( project_id ) VALUES(?)"), {m_rowid}))
        return;
    // Must come before LoadGrid and LoadSwathes, which take it back when their read fails.
    // SaveGrid writes nothing while it is false.
    m_mayStoreGrid = true;
    LoadGrid();
    fillProcessorsCombo();

    m_poligonList->m_sortable = 1;
    m_poligonList->m_keepSorted = 1;
    m_poligonList->SetHeaderDragDrop(true);
    m_poligonList->AddColumn(0, QString(), LVCFMT_RIGHT, 40, -1, LCX_COL_NUMERIC);
    m_poligonList->AddColumn(1, QStringLiteral("inline#"), LVCFMT_RIGHT, 60, -1, LCX_COL_NUMERIC);
    m_poligonList->AddColumn(2, QStringLiteral("xline#"), LVCFMT_RIGHT, 60, -1, LCX_COL_NUMERIC);

    struct Column {
        const char* heading;
        int format;
        int width;
        unsigned flags;
    };
    // The rows stand in the order of the SW_ constants, which is also the order of the SELECT in
    // LoadSwathes. One constant therefore names a list column and a result column alike, and the
    // three must be changed together.
    const Column columns[SW_COUNT] = {
        {"rowid", LVCFMT_RIGHT, 40, LCX_COL_NUMERIC},  {"aproject_id", LVCFMT_RIGHT, 10, LCX_COL_NUMERIC},
        {"area", LVCFMT_LEFT, 150, LCX_COL_TEXT},      {"sw", LVCFMT_RIGHT, 30, LCX_COL_NUMERIC},
        {"year", LVCFMT_RIGHT, 40, LCX_COL_NUMERIC},   {"#ffids", LVCFMT_RIGHT, 50, LCX_COL_NUMERIC},
        {"#of sp", LVCFMT_LEFT, 50, LCX_COL_NUMERIC},  {"#of rp", LVCFMT_LEFT, 40, LCX_COL_NUMERIC},
        {"#of rl", LVCFMT_RIGHT, 40, LCX_COL_NUMERIC}, {"trprec", LVCFMT_RIGHT, 40, LCX_COL_NUMERIC},
    };
    m_swathList->m_sortable = 1;
    m_swathList->m_keepSorted = 1;
    m_swathList->SetHeaderDragDrop(true);
    for (int c = 0; c < SW_COUNT; ++c)
        m_swathList->AddColumn(c, QString::fromLatin1(columns[c].heading), columns[c].format,
                               columns[c].width, -1, columns[c].flags);

    // The lists are filled only now that they have their columns. LoadSwathes also depends on
    // LoadGrid having run, because without swathes it shows the grid's stored record figures.
    LoadPoligonList();
    LoadSwathes();
    FillProjectionCombo(m_countryId);
    // Noted before SelectProjection, which ends by copying the combo's current entry into
    // m_projectionId. After that an id may be there although the project was stored with none.
    const bool storedWithoutProjection = m_projectionId.isEmpty();
    // A project stored without a projection whose grid holds one shows the grid's: the default that
    // leaves the project and its grid with one projection.
    const QString gridProjection = textOf(m_gridStored[G_PROJECTION]);
    if (storedWithoutProjection && !gridProjection.isEmpty()) {
        m_projectionId = gridProjection;
        m_projectionName = m_app.GetProjectionName(gridProjection);
    }
    SelectProjection(m_projectionName, m_projectionId);
    // The projection shown for a project stored without one is a default, not an edit.
    if (storedWithoutProjection) m_projectionDefault->show(m_projectionId);

    if (!mayEdit) {
        // Positions 0 and 4 are Grid and Acqusitions. Greying the popup is enough to stop its
        // commands, since RunCommand looks at the popup as well as at the action.
        for (const int position : {0, 4})
            if (QMenu* popup = popupAt(position)) popup->menuAction()->setEnabled(false);
        for (const int id : {ID_READ_LIBRI_GD, ID_READ_POLIGON_TEXT, ID_POLIGON_FROM_RANGES})
            commandAction(id)->setEnabled(false);
        for (const int id :
             std::initializer_list<int>{IDC_LABEL_PROJECTTYPE, IDC_LABEL_COUNTRY, IDC_LABEL_CLIENT,
                                        IDC_LABEL_STARTDATE, IDC_LABEL_PLANDATE, IDC_LABEL_ENDDATE,
                                        IDC_LABEL_TYPECODE, IDC_LABEL_LEADER, IDC_LABEL_MOREPROCESSORS})
            control(id)->setEnabled(false);
    }
    // Needs the polygon count and the swath flag, so it comes after both lists are loaded.
    updateSpsPopup(true);
    UpdateAngleCheck();
    UpdateData(false);
}

void CEditProject3D::LoadGrid() {
    // The row's values as stored: OK compares the fields with them and writes only what changed.
    const QString sql = QStringLiteral(
        "SELECT rowid, numberofrecords, tracesperrecord, numberofbins, nkm, origoeast, origonorth, "
        "il_easting, "
        "xl_easting, il_binsize, xl_binsize, projection_id FROM grids3d WHERE project_id = ? ORDER BY rowid "
        "LIMIT 1");
    // Marked before the SELECT, so that a change landing between the two still falls after the
    // mark. SaveGrid passes the mark on with its write.
    m_gridReadAt = db::MarkListing(*m_app.m_mainDb);
    Statement query(*m_app.m_mainDb, sql);
    // Stays -1 when the statement could not be prepared. That is neither a row nor the end of the
    // rows, so one test below covers both kinds of failure.
    int rc = -1;
    if (query.ok()) {
        query.bindAll({m_rowid});
        rc = query.step();
    }
    if (rc != db::SQLITE_ROW && rc != db::SQLITE_DONE) {
        ui().messageBox(sql + QLatin1Char('\n') + query.errorText());
        m_mayStoreGrid = false;
        return;
    }
    const bool found = rc == db::SQLITE_ROW;
    m_gridRowid = found ? query.columnInt64(0) : 0;
    // The rowid stands first in the SELECT, so grid column c is result column c + 1, and the other
    // columns must follow the order of the G_ constants. Without a row the values are NULL and the
    // texts empty.
    for (int c = 0; c < G_COUNT; ++c) {
        m_gridStored[std::size_t(c)] = found ? query.columnValue(c + 1) : db::SqlValue(nullptr);
        m_gridShown[std::size_t(c)] = found ? query.columnText(c + 1) : QString();
    }
    const auto number = [this](int c) { return numberOf(m_gridStored[std::size_t(c)]); };
    // The table holds scaled integers: coordinates times the coordinate factor (100 when none is
    // set), angles in millionths, bin sizes in hundredths. At factor 100 a stored 65012345 is
    // shown as 650123.45, an angle of 785398 as 0.785398 and a bin size of 2500 as 25.00.
    const double factor = m_app.m_coordinateFactor != 0 ? m_app.m_coordinateFactor : 100;
    m_origoEasting = QString::asprintf("%.2f", number(G_ORIGOEAST) / factor);
    m_origoNorthing = QString::asprintf("%.2f", number(G_ORIGONORTH) / factor);
    m_ilAngle = QString::asprintf("%.6f", number(G_IL_EASTING) / 1000000.0);
    m_xlAngle = QString::asprintf("%.6f", number(G_XL_EASTING) / 1000000.0);
    m_ilBinSize = QString::asprintf("%.2f", number(G_IL_BINSIZE) / 100.0);
    m_xlBinSize = QString::asprintf("%.2f", number(G_XL_BINSIZE) / 100.0);
    // The texts the fields are filled with stand for the stored values.
    for (int c = G_ORIGOEAST; c <= G_XL_BINSIZE; ++c)
        m_gridShown[std::size_t(c)] = gridText(c);
    m_numberOfRecords = m_gridShown[G_RECORDS];
    m_tracesPerRecord = m_gridShown[G_TRACES];
    m_numberOfBins = m_gridShown[G_BINS];
    m_nkm = m_gridShown[G_NKM];
    m_gridDefined = 1;
    LoadIlXlRanges();
}

void CEditProject3D::LoadIlXlRanges() {
    if (!RunQuery(QStringLiteral("SELECT inline,xline FROM poligons3d WHERE project_id = ?"), {m_rowid}))
        return;
    const CSqliteDBRecordSet& set = *m_set;
    // A project without polygon points shows empty ranges; going on would show the starting limits
    // set below as if they were line numbers.
    if (set.GetRowCount() == 0) {
        m_minInline.clear();
        m_maxInline.clear();
        m_minXline.clear();
        m_maxXline.clear();
        return;
    }
    // The minimum starts at the largest number and the maximum at the smallest, so the first point
    // sets both. Points 120/40 and 95/60 give inlines 95 to 120 and xlines 40 to 60.
    std::int32_t minIl = std::numeric_limits<std::int32_t>::max(),
                 maxIl = std::numeric_limits<std::int32_t>::min();
    std::int32_t minXl = minIl, maxXl = maxIl;
    for (int r = 0; r < set.GetRowCount(); ++r) {
        const std::int32_t il = int32Of(set.cell(r, 0).toString());
        const std::int32_t xl = int32Of(set.cell(r, 1).toString());
        minIl = std::min(minIl, il);
        maxIl = std::max(maxIl, il);
        minXl = std::min(minXl, xl);
        maxXl = std::max(maxXl, xl);
    }
    m_minInline = QString::number(minIl);
    m_maxInline = QString::number(maxIl);
    m_minXline = QString::number(minXl);
    m_maxXline = QString::number(maxXl);
}

void CEditProject3D::LoadPoligonList() {
    const QString sql =
        QStringLiteral("SELECT rowid, inline, xline FROM poligons3d WHERE project_id=? ORDER BY rowid");
    Statement statement(*m_app.m_mainDb, sql);
    int rc = -1;
    if (statement.ok()) {
        statement.bindAll({m_rowid});
        rc = m_set->Query(statement);
    } else {
        m_set->m_errorText = statement.errorText();
    }
    // After a failed read the list and m_poligonCount keep what they had, as neither has been
    // touched yet.
    if (rc != CSqliteDBRecordSet::SRS_OK) {
        ui().messageBox(m_set->m_errorText);
        ui().messageBox(sql);
        return;
    }
    const CSqliteDBRecordSet& set = *m_set;
    // The display rule and the SPS popup both ask for this count, so it has to follow the stored
    // polygon.
    m_poligonCount = set.GetRowCount();
    m_poligonList->DeleteAllItems();
    for (int r = 0; r < set.GetRowCount(); ++r) {
        // The first column is a running number in stored order, not the rowid. The other cells go
        // to the row that InsertItem returns, so the filling does not depend on where the list
        // puts the new item.
        const int row =
            m_poligonList->InsertItem(m_poligonList->GetItemCount(), QString::asprintf("%6d", r + 1));
        m_poligonList->SetItemText(row, 1, set.cell(r, 1).toString());
        m_poligonList->SetItemText(row, 2, set.cell(r, 2).toString());
    }
    if (m_poligonList->GetItemCount() > 0) {
        m_poligonList->SetItemSelected(0, true);
        m_poligonList->selectionModel()->setCurrentIndex(m_poligonList->model()->index(0, 0),
                                                         QItemSelectionModel::NoUpdate);
        m_poligonList->EnsureVisible(0);
    }
}

void CEditProject3D::LoadSwathes() {
    // The swath and its acquisition project by one join; a link to a swath that is gone lists its rowid.
    const QString sql = QStringLiteral(
        "SELECT l.swath_id, s.aproject_id, a.project, s.swath, a.year, s.numberofffids, s.numberofsources, "
        "s.numberofreceivers, s.numberofrl, s.tracesperrecord FROM link3Dpps l LEFT JOIN swathes s ON "
        "s.rowid = "
        "l.swath_id LEFT JOIN aprojects3D a ON a.rowid = s.aproject_id WHERE l.project_id=? ORDER BY "
        "l.rowid");
    // Marked before the query, as in LoadGrid. OnUnlinkAllSwathes hands it to the write together
    // with the rows listed here.
    m_swathesListedAt = db::MarkListing(*m_app.m_mainDb);
    // A failed read also bars the grid from being stored, because the record and trace figures
    // shown would not come from the linked swathes.
    if (!RunQuery(sql, {m_rowid})) {
        m_mayStoreGrid = false;
        return;
    }
    m_swathList->DeleteAllItems();
    std::int64_t records = 0;
    const CSqliteDBRecordSet& set = *m_set;
    for (int r = 0; r < set.GetRowCount(); ++r) {
        auto cell = [&set, r](int column) { return set.cell(r, column).toString(); };
        // Overwritten by each row, so the last link in rowid order counts after the loop. The
        // display rule looks at that link's project name.
        m_lastAprojectId = cell(SW_APROJECT_ID);
        m_lastAproject = cell(SW_AREA);
        records += int32Of(cell(SW_FFIDS));
        const int row = m_swathList->InsertItem(m_swathList->GetItemCount(), cell(SW_ROWID));
        for (const int c : {SW_APROJECT_ID, SW_AREA, SW_SWATH, SW_YEAR, SW_FFIDS, SW_TRACES})
            m_swathList->SetItemText(row, c, cell(c));
        // These three counts pass through int32Of, so a count that is missing is listed as 0; the
        // other columns show their text as it was read.
        for (const int c : {SW_SOURCES, SW_RECEIVERS, SW_RL})
            m_swathList->SetItemText(row, c, QString::number(int32Of(cell(c))));
        m_tracesPerRecord = cell(SW_TRACES);
        m_hasSwathes = 1;
    }
    m_swathList->SetSortColumns({SW_APROJECT_ID + 1, SW_AREA + 1});
    // The sums replace the stored figures only when there are swathes to sum; without any the grid
    // shows, and keeps, what is stored.
    if (set.GetRowCount() > 0) {
        // Records are added up, traces per record are not: swathes with 1200 and 800 records give
        // 2000, while the trace figure is that of the last link.
        m_numberOfRecords = QString::number(static_cast<std::int32_t>(records));
    } else {
        m_numberOfRecords = m_gridShown[G_RECORDS];
        m_tracesPerRecord = m_gridShown[G_TRACES];
    }
    m_swathList->clearSelection();
    if (m_swathList->GetItemCount() > 0) {
        m_swathList->SetItemSelected(0, true);
        m_swathList->selectionModel()->setCurrentIndex(m_swathList->model()->index(0, 0),
                                                       QItemSelectionModel::NoUpdate);
        m_swathList->EnsureVisible(0);
    }
}

void CEditProject3D::UpdateAngleCheck() {
    // Angles 0.5 and 2.070796 differ by 1.570796, which is shown as 90.0000.
    double d = std::fabs(app::LeadingNumber(m_ilAngle) - app::LeadingNumber(m_xlAngle));
    // A difference beyond half a turn is brought back by half a turn, since lines that point
    // opposite ways have the same direction. Angles 0.1 and 4.812389 differ by 4.712389, become
    // 1.570796 and again show 90.0000.
    if (d > m_app.m_pi) d -= m_app.m_pi;
    m_angleCheck = QString::asprintf("%.4f", d * 180.0 / m_app.m_pi);
}

// Grid --------------------------------------------------------------------------------------------

void CEditProject3D::normaliseGridEdit(int id) {
    // Writes the text with points for commas into the member and back into the edit, so that both
    // read the same: "650123,45" becomes "650123.45". The id must be one of the keys of
    // m_gridMembers.
    auto* edit = qobject_cast<QLineEdit*>(control(id));
    QString* member = m_gridMembers.at(id);
    *member = edit->text();
    member->replace(QLatin1Char(','), QLatin1Char('.'));
    edit->setText(*member);
}

void CEditProject3D::ComputePoligonArea() {
    if (!RunQuery(QStringLiteral("SELECT inline, xline FROM poligons3d WHERE project_id = ? ORDER BY rowid"),
                  {m_rowid}))
        return;
    const CSqliteDBRecordSet& set = *m_set;
    // No points means there is nothing to compute and nothing to say. One or two points enclose no
    // area, and that is reported.
    if (set.GetRowCount() == 0) return;
    if (set.GetRowCount() < 3) {
        ui().messageBox(QStringLiteral("A poligon hibás!"));
        return;
    }
    // No area is computed from a field that is not a number.
    if (!gridFieldsValid()) return;
    const geo::BinGrid grid = binGrid();
    const double binArea = grid.ilBinSize * grid.xlBinSize;
    std::vector<geo::FloatPoint> ring;
    for (int r = 0; r < set.GetRowCount(); ++r) {
        geo::RealPoint point;
        // Line numbers are turned into coordinates first, so the grid's angles and bin sizes enter
        // into the area.
        geo::IlXlToEastNorth(int32Of(set.cell(r, 0).toString()), int32Of(set.cell(r, 1).toString()), point,
                             grid);
        ring.push_back({float(point.x), float(point.y)});
    }
    const float area = geo::PolygonAreaKm2(std::move(ring));
    // The area is kept in whole square kilometres, halves going up: 12.5 is shown as 13 and 0.3 as
    // 0. The number of bins below is taken from the unrounded area.
    m_nkm = QString::number(static_cast<std::int32_t>(area + 0.5f));
    // A bin of no size gives no bins rather than a division by zero.
    const float bin = float(binArea);
    // Square kilometres become square metres before the division: 12.5 with bins of 25 by 25 is
    // 12500000 / 625, which gives 20000 bins.
    const float bins = bin != 0.0f ? area * 1000.0f * 1000.0f / bin + 0.5f : 0.0f;
    // A result that is not finite or does not fit 32 bits is shown as 0, because casting it to an
    // integer would be undefined.
    m_numberOfBins = std::isfinite(bins) && bins < float(std::numeric_limits<std::int32_t>::max())
                         ? QString::number(static_cast<std::int32_t>(bins))
                         : QStringLiteral("0");
    UpdateData(false);
    // The grid is written here already, when a bin size field is left. Cancel does not take that
    // back.
    SaveGrid();
}

QString& CEditProject3D::gridText(int column) {
    // The order is that of the G_ constants, of the column names in gridEdits and of the SELECT in
    // LoadGrid. The column is not checked, so it must lie below G_COUNT. The result refers to the
    // member itself, not to a copy.
    QString* const texts[] = {&m_numberOfRecords, &m_tracesPerRecord, &m_numberOfBins, &m_nkm,
                              &m_origoEasting,    &m_origoNorthing,   &m_ilAngle,      &m_xlAngle,
                              &m_ilBinSize,       &m_xlBinSize,       &m_projectionId};
    return *texts[column];
}

QString CEditProject3D::gridName() const {
    return QStringLiteral("3D grid of %1").arg(m_project);
}

namespace {

// The six typed grid fields: their column, control, scale and caption.
struct GridField {
    int column;
    int id;
    int scale; // 0: the coordinate factor
    const char* caption;
};

} // namespace

// Runs gridEdits for its checks and messages and drops the edits. The storing flag changes nothing
// but the end of the message, which says whether a store was given up.
bool CEditProject3D::gridFieldsValid(bool storing) {
    std::vector<db::ColumnEdit> edits;
    return gridEdits(edits, storing);
}

// Makes one edit per grid column, placed so that the G_ constants index it. An edit starts with
// after equal to before, which means unchanged, and just those whose text differs from the text
// first shown get a new value. The first field that is not a number is named and ends the method
// with false.
bool CEditProject3D::gridEdits(std::vector<db::ColumnEdit>& edits, bool storing) {
    static const char* const columns[G_COUNT] = {
        "numberofrecords", "tracesperrecord", "numberofbins", "nkm",        "origoeast",    "origonorth",
        "il_easting",      "xl_easting",      "il_binsize",   "xl_binsize", "projection_id"};
    const GridField fields[] = {{G_ORIGOEAST, IDC_ORIGO_EASTING, 0, "origo easting coordinates:"},
                                {G_ORIGONORTH, IDC_ORIGO_NORTHING, 0, "origo northing coordinates:"},
                                {G_IL_EASTING, IDC_IL_ANGLE, 1000000, "inline-easting angle in radian:"},
                                {G_XL_EASTING, IDC_XL_ANGLE, 1000000, "xline-easting angel in radian:"},
                                {G_IL_BINSIZE, IDC_IL_BINSIZE, 100, "gap between inlines in meters:"},
                                {G_XL_BINSIZE, IDC_XL_BINSIZE, 100, "gap between xlines in meters:"}};
    edits.clear();
    for (int c = 0; c < G_COUNT; ++c)
        edits.push_back(
            {QString::fromLatin1(columns[c]), m_gridStored[std::size_t(c)], m_gridStored[std::size_t(c)]});
    // A grid field is typed: the whole text must be the number, a decimal comma taken as the point.
    for (const GridField& f : fields) {
        const QString& text = gridText(f.column);
        // An untouched field is not parsed, so its stored value does not suffer from the digits
        // shown. With a coordinate factor of 1000 a stored 123456 shows as 123.46, and reading
        // that back would give 123460.
        if (text == m_gridShown[std::size_t(f.column)]) continue;
        const int coordinates = m_app.m_coordinateFactor != 0 ? m_app.m_coordinateFactor : 100;
        // Undoes the scaling of LoadGrid: with factor 100 the text "650123.45" becomes 65012345,
        // and an angle of "0.785398" becomes 785398.
        const platform::Result<std::int32_t> value =
            scaledTyped(platform::typedNumberText(text), f.scale != 0 ? f.scale : coordinates);
        if (!value) {
            ui().messageBox(QStringLiteral("%1 %2%3").arg(
                QLatin1String(f.caption), value.message(),
                storing ? QStringLiteral(", the grid is not stored!") : QString()));
            return false;
        }
        edits[std::size_t(f.column)].after = std::int64_t(*value);
    }
    // A computed figure replaces the stored one only when it is a number: a column of numbers never
    // receives an empty text.
    for (const int c : {int(G_RECORDS), int(G_TRACES), int(G_BINS), int(G_NKM)}) {
        const QString& text = gridText(c);
        if (text == m_gridShown[std::size_t(c)]) continue;
        if (const platform::Result<std::int64_t> n = platform::readInteger(text))
            edits[std::size_t(c)].after = *n;
    }
    // An empty projection leaves the stored one alone, so the grid's projection can be replaced
    // here but not removed.
    if (!m_projectionId.isEmpty() && m_projectionId != m_gridShown[G_PROJECTION]) {
        const platform::Result<std::int64_t> id = platform::readInteger(m_projectionId);
        // An id that is not an integer is kept as the text it is.
        edits[G_PROJECTION].after = id ? db::SqlValue(*id) : db::SqlValue(m_projectionId);
        // The project's default projection fills a grid stored without one, and never replaces one.
        edits[G_PROJECTION].fill = showsDefaultProjection();
        // The fill is undone for a user who may not edit and for a grid that already holds a
        // projection; after equal to before then means unchanged again.
        if (edits[G_PROJECTION].fill &&
            (m_app.m_mayEdit == 0 || !db::IsEmptyValue(edits[G_PROJECTION].before)))
            edits[G_PROJECTION].after = edits[G_PROJECTION].before;
    }
    return true;
}

// Returns 1 when the dialog may go on: the grid was written, had no changes or may not be stored
// at all. It returns 0 after a message has been shown, and OnOkButton then keeps the dialog open.
int CEditProject3D::SaveGrid(bool readControls) {
    if (readControls) UpdateData(true);
    // After a failed read at opening the members do not hold the stored grid.
    if (!m_mayStoreGrid) return 1;
    std::vector<db::ColumnEdit> edits;
    if (!gridEdits(edits)) return 0;
    // The project's default goes to the project and its grid in one unit: they end with one projection,
    // whatever becomes of OK.
    std::unique_ptr<Transaction> unit;
    if (showsDefaultProjection() && m_app.m_mayEdit != 0) {
        unit = std::make_unique<Transaction>(*m_app.m_mainDb, Transaction::Begin::Immediate);
        if (!unit->ok()) {
            ui().messageBox(QStringLiteral("BEGIN IMMEDIATE\n%1").arg(unit->errorText()));
            return 0;
        }
        // Leaving here destroys unit without a commit, which also takes back the projection just
        // written to the project.
        if (!projectionForGrid(edits)) return 0;
    }
    // The last argument lets WriteRowEdit open a transaction of its own only when unit does not
    // exist, since SQLite refuses a BEGIN inside a transaction.
    db::RowEditOutcome outcome =
        db::WriteRowEdit(*m_app.m_mainDb, QStringLiteral("grids3D"), m_gridRowid, edits, m_gridReadAt, !unit);
    // The commit is skipped when the grid's write did not succeed, so the project's new projection
    // goes back with it. A failed commit is turned into a Failed outcome, and the members below
    // keep what was read at opening.
    if (unit && outcome.ok() && unit->commit() != 0) {
        outcome.kind = db::RowEditOutcome::Kind::Failed;
        outcome.message = QStringLiteral("COMMIT\n%1").arg(unit->errorText());
    }
    switch (outcome.kind) {
    case db::RowEditOutcome::Kind::Unchanged:
    case db::RowEditOutcome::Kind::Written:
        // What is stored now, and the texts that stand for it.
        for (int c = 0; c < G_COUNT; ++c) {
            // Starts from the value asked for, then corrects it by what was really stored. The
            // next save compares with these values, so a wrong one here would look like a change
            // by someone else.
            m_gridStored[std::size_t(c)] = edits[std::size_t(c)].after;
            // A written value as its column stores it.
            for (const db::ColumnEdit& e : outcome.changed)
                if (e.column == edits[std::size_t(c)].column) m_gridStored[std::size_t(c)] = e.after;
            // A default left out for another program's value: the grid holds that one.
            const int kept = int(outcome.keptColumns.indexOf(edits[std::size_t(c)].column));
            if (kept >= 0) m_gridStored[std::size_t(c)] = outcome.keptValues[std::size_t(kept)];
            if (c != G_PROJECTION) m_gridShown[std::size_t(c)] = gridText(c);
        }
        // Taken from the stored value and not from m_projectionId, because the grid may have kept
        // a projection that differs from the one shown.
        m_gridShown[G_PROJECTION] = textOf(m_gridStored[G_PROJECTION]);
        return 1;
    case db::RowEditOutcome::Kind::Deleted:
        ui().messageBox(db::SaidBy(outcome.writers,
                                   db::DeletedByAnotherUserMessage(QStringLiteral("The ") + gridName()),
                                   db::DeletedSinceReadMessage(QStringLiteral("The ") + gridName())));
        return 0;
    case db::RowEditOutcome::Kind::ChangedElsewhere:
        ui().messageBox(db::SaidBy(
            outcome.writers, db::ChangedByAnotherUserMessage(QStringLiteral("the ") + gridName(), outcome),
            db::ChangedSinceReadMessage(QStringLiteral("The ") + gridName(), outcome)));
        // The grid shows what the file holds now.
        LoadGrid();
        // Follows LoadGrid as at opening: the grid's stored record figures come first and are then
        // replaced by those of the linked swathes.
        LoadSwathes();
        UpdateAngleCheck();
        UpdateData(false);
        return 0;
    case db::RowEditOutcome::Kind::Failed:
        break;
    }
    ui().messageBox(outcome.message);
    return 0;
}

// Fills the project's empty projection with the shown default, reads back what the project holds,
// and sets the grid's edit to the same. It must run inside the caller's transaction: the write is
// asked to open none, and another program could otherwise commit between the write and the
// reading.
bool CEditProject3D::projectionForGrid(std::vector<db::ColumnEdit>& edits) {
    CSqliteDB& db = *m_app.m_mainDb;
    const std::int64_t project = m_rowid.toLongLong();
    // An id is stored as the integer it names.
    const platform::Result<std::int64_t> id = platform::readInteger(m_projectionId);
    const db::SqlValue shown = id ? db::SqlValue(*id) : db::SqlValue(m_projectionId);
    // With nullptr as the value before and the fill flag set, the default is put in only where the
    // project still has no projection.
    const db::RowEditOutcome filled =
        db::WriteRowEdit(db, QStringLiteral("projects"), project,
                         {{QStringLiteral("projection_id"), nullptr, shown, true}}, false);
    if (filled.kind == db::RowEditOutcome::Kind::Deleted) {
        ui().messageBox(
            db::DeletedSinceReadMessage(db, m_gridReadAt, QStringLiteral("Project %1").arg(m_project)));
        return false;
    }
    if (!filled.ok()) {
        ui().messageBox(filled.message);
        return false;
    }
    // What the project holds now: the default, or the projection another program stored meanwhile.
    const QString sql = QStringLiteral("SELECT projection_id FROM projects WHERE rowid = ?");
    Statement read(db, sql);
    if (read.ok()) read.bindAll({project});
    if (!read.ok() || read.step() != db::SQLITE_ROW) {
        ui().messageBox(db::StatementWithValues(sql, {project}) + QLatin1Char('\n') + read.errorText());
        return false;
    }
    const db::SqlValue held = read.columnValue(0);
    db::ColumnEdit& grid = edits[G_PROJECTION];
    // A grid read empty takes it as a fill; one holding another takes the project's, as read at opening
    // (a change since is named by the write's check).
    grid.fill = db::IsEmptyValue(grid.before);
    // With 7 shown as the default and 9 stored in the project meanwhile, the grid takes 9. If the
    // project still reads empty, the shown default is used.
    grid.after = db::IsEmptyValue(held) ? shown : held;
    return true;
}

void CEditProject3D::OnOkButton() {
    // Enter and OK take a decimal comma as the point, as leaving the field does.
    for (const auto& [id, member] : m_gridMembers)
        normaliseGridEdit(id);
    // A number that is too long is named once; the grid is stored all the same.
    const bool valid = UpdateData(true);
    // A grid that could not be stored keeps the dialog open with its edits.
    if (SaveGrid(false) == 0) return;
    // SaveGrid was told not to read the controls again, as that would name the same long number
    // twice. Such a number keeps the dialog open although the grid has been stored.
    if (valid) done(platform::IDOK);
}

// Projection --------------------------------------------------------------------------------------

void CEditProject3D::FillProjectionCombo(const QString& countryId) {
    // Without a country there is nothing to list by, and the combo keeps its present entries.
    if (countryId.isEmpty()) return;
    controls::FillProjectionCombo(m_app, *m_projectionCombo, countryId, m_country);
}

void CEditProject3D::SelectProjection(const QString& name, const QString& rowid) {
    // Without a rowid, or without a name, the name is all that is left to look for.
    if (rowid.isEmpty() || name.isEmpty())
        controls::SelectComboItem(*m_projectionCombo, name);
    else
        // By rowid: a projection name may be used by several countries; another country's is kept.
        controls::SelectProjectionItem(*m_projectionCombo, name, rowid);
    // The members then follow whatever entry the combo has ended up on, which need not be the one
    // asked for.
    OnProjectionChange();
}

void CEditProject3D::OnProjectionChange() {
    // With no entry selected the members keep their projection, so an empty combo does not wipe
    // the stored one.
    if (m_projectionCombo->currentIndex() < 0) return;
    m_projectionName = m_projectionCombo->currentText();
    m_projectionId = m_projectionCombo->currentData().toString();
}

bool CEditProject3D::showsDefaultProjection() const {
    // Compares with the present id, so the answer changes once another projection takes the
    // default's place.
    return m_projectionDefault->holds(m_projectionId);
}

void CEditProject3D::countryPicked() {
    // The person's pick brings the new country's projection: an edit, no longer a default.
    m_projectionDefault->clear();
    // The new country brings its first projection; without one the old list stays and its first counts.
    FillProjectionCombo(m_countryId);
    if (m_projectionCombo->count() > 0) m_projectionCombo->setCurrentIndex(0);
    OnProjectionChange();
}

// Keys and focus ----------------------------------------------------------------------------------

bool CEditProject3D::eventFilter(QObject* watched, QEvent* event) {
    // The focus event is not consumed: it falls through to the end of the method and on to the
    // field itself.
    if (event->type() == QEvent::FocusOut) {
        for (const auto& [id, member] : m_gridMembers) {
            if (watched != control(id)) continue;
            normaliseGridEdit(id);
            // The area depends on the bin sizes, so leaving either of these fields recomputes and
            // stores it, whether or not the text has changed.
            if (id == IDC_IL_BINSIZE || id == IDC_XL_BINSIZE) ComputePoligonArea();
        }
        for (const int id : {IDC_PROJECT, IDC_PROJECTNUMBER, IDC_REPORTNUMBER, IDC_COMMENT})
            if (watched == control(id)) UpdateData(true);
    }
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Qt reports the main key as Key_Return and the one on the number pad as Key_Enter; both
        // count.
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // Inside the comment a line end is typed; a focused button answers for itself.
        if (enter && watched != control(IDC_COMMENT) && !qobject_cast<QPushButton*>(watched)) {
            if (key->modifiers().testFlag(Qt::ControlModifier)) {
                // The keyboard path of the display skips its rule, not its availability.
                if (m_handlers.count(ID_DISPLAY)) OnDisplayPoligonSps();
            } else {
                OnOkButton();
            }
            // Consuming the key keeps it from reaching the default OK button, which would run
            // OnOkButton a second time.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Swathes -----------------------------------------------------------------------------------------

void CEditProject3D::OnLinkSwathes() {
    CSelectSwathes dlg(m_app, this);
    dlg.m_caption = QStringLiteral("Select acqusition swathes for %1 processing project!").arg(m_project);
    dlg.m_projectId = m_rowid;
    // Called after the project id is set and before the dialog runs, in the same order as
    // RunEditProject3D uses for this dialog.
    dlg.OnInitDialog();
    if (ui().runModal(dlg) == platform::IDCANCEL) return;
    // Nothing is taken over from the picker itself: the links are read again as they are stored,
    // and the record figures follow from them.
    LoadSwathes();
    updateSpsPopup(false);
    UpdateData(false);
}

void CEditProject3D::OnUnlinkAllSwathes() {
    if (ui().messageBox(QStringLiteral("Do you really want to unlink all swathes from the project?"),
                        QString(), platform::MB_YESNO) != platform::IDYES)
        return;
    // The swathes listed go; a link another program made since the list was read stays.
    controls::PickerDifference listed;
    for (int r = 0; r < m_swathList->GetItemCount(); ++r)
        listed.removed.push_back(
            {m_swathList->GetCellText(r, SW_ROWID), {}, m_swathList->GetCellText(r, SW_SWATH)});
    controls::PickerMembership membership = CSelectSwathes::membership();
    // With the cleanup statements dropped, the write is asked for nothing beyond the removals
    // listed above.
    membership.cleanupSql.clear();
    const controls::PickerWriteOutcome outcome =
        controls::writePickerDifference(*m_app.m_mainDb, m_rowid, membership, listed, m_swathesListedAt);
    if (!outcome.ok()) ui().messageBox(outcome.failure);
    // Runs after a failure too, so that the list shows the links which are really stored.
    LoadSwathes();
    updateSpsPopup(false);
    UpdateData(false);
}

// SPS ---------------------------------------------------------------------------------------------

void CEditProject3D::OnCreateSpsSelected() {
    // An item is put together from list cells alone: the acquisition project's name and rowid,
    // then the swath's number and rowid. The database is not asked here.
    const std::vector<int> selected = m_swathList->GetSelectedRows();
    if (selected.empty()) {
        ui().messageBox(QStringLiteral("No swath is selected!"));
        return;
    }
    app::SpsExportFields fields;
    for (const int row : selected)
        fields.items.push_back(app::SpsExportFields::Item::ofSwath(
            m_swathList->GetCellText(row, SW_AREA),
            m_swathList->GetCellText(row, SW_APROJECT_ID).toLongLong(),
            m_swathList->GetCellText(row, SW_SWATH), m_swathList->GetCellText(row, SW_ROWID).toLongLong()));
    // The 2D project editor passes 0 here.
    fields.offerConversion = 1;
    fields.progressTitle = QStringLiteral("Creating SPS files...");
    // The bar runs over the selected swathes, whereas the 2D project editor counts all the rows of
    // its list.
    fields.progressRange = int(selected.size());
    app::Windows::run<app::SpsExportFields>(this, fields);
}

void CEditProject3D::OnCreateSpsAll() {
    // OnCreateSpsSelected takes its rows from the selection, so the whole list is selected first.
    // With an empty list its message appears.
    m_swathList->selectAll();
    OnCreateSpsSelected();
}

void CEditProject3D::OnCheckSpsTables() {
    const std::vector<int> selected = m_swathList->GetSelectedRows();
    if (selected.empty()) {
        ui().messageBox(QStringLiteral("No selected swath!"));
        return;
    }
    app::SpsTableCheckFields fields;
    // Mode 3 goes with swath rowids; the 2D project editor passes 2 with rowids of acquired lines.
    fields.mode = 3;
    for (const int row : selected)
        fields.rowids.append(m_swathList->GetCellText(row, SW_ROWID));
    m_app.m_sharedStrings = fields.rowids;
    app::Windows::run<app::SpsTableCheckFields>(this, fields);
}

// Display -----------------------------------------------------------------------------------------

void CEditProject3D::OnDisplayPoligonSps() {
    app::View* view = app::Windows::view();
    if (!view) return;
    m_app.m_askProjection = 1;
    if (m_projectionId.isEmpty()) {
        ui().messageBox(QStringLiteral("Projection is not defined!"));
        return;
    }
    if (m_app.CheckProjection(m_projectionName, m_projectionId, m_project) == 0) return;

    // Collected here and handed to the view only when every query worked.
    app::DisplayRequests& requests = view->requests();
    std::vector<app::SpsProjectRequest> projects;
    std::vector<app::SwathRequest> swathes;
    bool swathesAsked = false;
    // Decides whether the project is added to the requests at all. If it is not, the swathes are
    // not offered either, and the view is still asked to reload.
    if (m_app.m_projectionAccepted) {
        const QString sql = QStringLiteral("SELECT l.swath_id, s.aproject_id, s.swath, a.project FROM "
                                           "link3Dpps l LEFT JOIN swathes s ON s.rowid "
                                           "= l.swath_id LEFT JOIN aprojects3D a ON a.rowid = s.aproject_id "
                                           "WHERE l.project_id=? ORDER BY l.rowid");
        if (!RunQuery(sql, {m_rowid})) return;
        const CSqliteDBRecordSet& set = *m_set;
        if (set.GetRowCount() > 0 && view->canLoad(app::ObjectKind::Swathes) &&
            ui().messageBox(
                QStringLiteral("%1 3D projects have SPS coordinates. Do you want to display them?")
                    .arg(m_project),
                QString(), platform::MB_YESNO) == platform::IDYES) {
            swathesAsked = true;
            // The new entries will be appended behind those already requested, so the swathes'
            // indexes have to start from this count.
            const std::size_t existing = requests.m_spsProjects3D.size();
            for (int r = 0; r < set.GetRowCount(); ++r) {
                const std::int64_t aprojectId = set.cell(r, 1).toString().toLongLong();
                const std::int64_t lastId = !projects.empty() ? projects.back().project_id
                                            : existing > 0    ? requests.m_spsProjects3D.back().project_id
                                                              : -1;
                // A new entry begins with the first row and wherever the acquisition project
                // differs from the row before. Projects 4, 4, 7 give two entries, but 4, 7, 4
                // would give three, as nothing is merged across the list.
                if (r == 0 || aprojectId != lastId)
                    projects.push_back({set.cell(r, 3).toString(), aprojectId, 1});
                // The index points into m_spsProjects3D as it will be after the append. With two
                // entries already there, rows of projects 4, 4, 7 get the indexes 2, 2 and 3.
                swathes.push_back({std::int32_t(existing + projects.size() - 1), set.cell(r, 0).toString(),
                                   set.cell(r, 2).toString(), 1});
            }
        }
        requests.m_projectIdsToDisplay3D.push_back(m_rowid.toLongLong());
    }
    // The swathes of an earlier request are dropped even when none were asked for now, while the
    // project entries are added to and not replaced, which keeps the indexes above valid.
    requests.m_swathesToDisplay.clear();
    if (swathesAsked) {
        requests.m_spsProjects3D.insert(requests.m_spsProjects3D.end(), projects.begin(), projects.end());
        requests.m_swathesToDisplay = swathes;
    }
    // When the view could not reload, the dialog stays open with its edits.
    if (!view->ReloadDisplayedObjects()) return;
    m_app.m_reshowParent = 0;
    if (UpdateData(true)) done(platform::IDOK);
}

namespace projects {

// fields is both input and result: it is replaced by the dialog's values unless the result is
// IDCANCEL, and then stays as it was. Apart from a default projection, the dialog does not write
// the project's own row, so the returned fields are the only place where those edits survive.
int RunEditProject3D(QWidget* parent, CzelmorApp& app, ProjectFields& fields) {
    CEditProject3D dlg(app, parent);
    dlg.setFields(fields);
    // Loading before the dialog runs means that messages from failed reads come before the window
    // is shown; showEvent then finds the work done.
    dlg.OnInitDialog();
    const int result = ui().runModal(dlg);
    if (result != platform::IDCANCEL) fields = dlg.fields(fields);
    return result;
}

} // namespace projects

#include "moc_EditProject3D.cpp"
