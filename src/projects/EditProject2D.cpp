/*
 * Edits one 2D processing project: its head data and the list of its lines. OnInitDialog() reads
 * the project row, looks up names for its ids and loads the lines; the members then hold the
 * state, which showMembers() puts into the controls and UpdateData() reads back. A picked client
 * or country is written to the row at once, while leader, dates and project type wait in the
 * members until fields() hands them to the caller. Menu commands pass through RunCommand().
 * Queries share the record sets m_set and m_set2, so a result must be read before the next query
 * on the same set.
 */
#include "projects/EditProject2D.h"

#include "app/Numbers.h"
#include "app/Windows.h"
#include "app/zelmorApp.h"
#include "controls/ChildControl.h"
#include "controls/ColorStatic.h"
#include "controls/Comment.h"
#include "controls/Datum.h"
#include "controls/ListCtrlEx.h"
#include "controls/ProjectionCombo.h"
#include "controls/SelectMore.h"
#include "controls/SelectOne.h"
#include "controls/SelectTwo.h"
#include "db/Factory.h"
#include "db/ListedRow.h"
#include "db/RowEdit.h"
#include "db/SqliteDBRecordSet.h"
#include "platform/Progress.h"
#include "platform/Strings.h"
#include "platform/Ui.h"
#include "projects/ProjectValues.h"

#include <QAction>
#include <QComboBox>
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

using controls::child;
using platform::ui;

namespace {

// The longest project number, in characters. UpdateData() and OnOkButton() both test against it.
constexpr int kNumberLimit = 7;

// The integer a text begins with, as the C library's atoi reads it (0 when none).
std::int64_t leadingInteger(QStringView text) {
    // trunc() cuts toward zero: a leading -3.7 gives -3, where floor() would give -4.
    return static_cast<std::int64_t>(std::trunc(app::LeadingNumber(text)));
}

// A real number truncated toward zero into 32 bits; values beyond the range stop at its ends.
std::int32_t toInt32(double value) {
    // The tests come before the cast because converting a NaN or an out-of-range double to an
    // integer is undefined in C++.
    if (std::isnan(value)) return 0;
    if (value >= double(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    if (value <= double(std::numeric_limits<std::int32_t>::min()))
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(value);
}

// The sum of a column's numbers after their thousands separators are removed.
std::int64_t columnSum(const CListCtrlEx& list, int column) {
    std::int64_t sum = 0;
    for (int r = 0; r < list.GetItemCount(); ++r) {
        QString text = list.GetCellText(r, column);
        // The length cells are filled with FormatThousands(), so "12,500" has to lose its comma to
        // count as 12500.
        text.remove(QLatin1Char(','));
        sum += toInt32(app::LeadingNumber(text));
    }
    return static_cast<std::int32_t>(sum);
}

} // namespace

CEditProject2D::CEditProject2D(CzelmorApp& app, QWidget* parent)
    : QDialog(parent), m_app(app), m_set(db::CreateRecordSet()), m_set2(db::CreateRecordSet()),
      m_set3(db::CreateRecordSet()) {
    setObjectName(QString::number(IDD));
    setSizeGripEnabled(true);
    // The order matters. buildMenu() fills the menu bar that buildControls() makes, and
    // setCommandHandler() ignores an id whose action does not exist yet, so handlers can only be
    // set after buildMenu(). No project data is read here, because m_projectId is set after
    // construction.
    buildControls();
    buildMenu();
    enableLineCommands();
    enableStatisticsCommands();
    enableExportCommands();
    enableCrossingsCommands();
    enableEnvelopeCommands();
    enableInsertCommands();
    enableSpsCommands();
    enableDisplayCommands();
}

CEditProject2D::~CEditProject2D() = default;

// Controls ----------------------------------------------------------------------------------------

void CEditProject2D::buildControls() {
    resize(1100, 720);
    m_menuBar = child(this, IDR_MENU, new QMenuBar);
    m_menuBar->setGeometry(0, 0, 1100, 24);

    // Without an id the label gets no object name and cannot be looked up later. Even with one it
    // is not entered in m_controls, unlike what the three lambdas below make.
    auto label = [this](const QString& text, int x, int y, int w, int id = 0) {
        auto* l = new QLabel(text, this);
        if (id) l->setObjectName(QString::number(id));
        l->setGeometry(x, y, w, 20);
        return l;
    };
    // A CColorStatic, because the picker table further down connects to its clicked signal.
    auto clickable = [this](int id, const QString& text, int x, int y, int w) {
        auto* l = child(this, id, new CColorStatic(text));
        l->setGeometry(x, y, w, 20);
        m_controls[id] = l;
        return l;
    };
    auto value = [this](int id, int x, int y, int w) {
        auto* v = child(this, id, new CColorStatic);
        v->setGeometry(x, y, w, 20);
        v->setFrameShape(QFrame::Panel);
        v->setFrameShadow(QFrame::Sunken);
        m_controls[id] = v;
        return v;
    };
    auto edit = [this](int id, int x, int y, int w) {
        auto* e = child(this, id, new QLineEdit);
        e->setGeometry(x, y, w, 22);
        m_controls[id] = e;
        return e;
    };

    auto* projectBox = new QGroupBox(QStringLiteral("project"), this);
    projectBox->setGeometry(8, 28, 420, 250);
    const int x0 = 16, x1 = 150;
    int y = 48;
    label(QStringLiteral("project:"), x0, y, 130);
    m_projectEdit = edit(IDC_PROJECT, x1, y, 270);
    y += 26;
    clickable(IDC_LABEL_TYPECODE, QStringLiteral("project type code:"), x0, y, 130);
    value(IDC_TYPECODE, x1, y, 50);
    value(IDC_TYPECODE_DESCRIPTION, x1 + 56, y, 214);
    y += 26;
    label(QStringLiteral("project number:"), x0, y, 130);
    m_numberEdit = edit(IDC_PROJECTNUMBER, x1, y, 100);
    y += 26;
    clickable(IDC_LABEL_PROJECTTYPE, QStringLiteral("project type:"), x0, y, 130);
    value(IDC_PROJECTTYPE, x1, y, 270);
    y += 26;
    clickable(IDC_LABEL_COUNTRY, QStringLiteral("country:"), x0, y, 130);
    value(IDC_COUNTRY, x1, y, 270);
    y += 26;
    clickable(IDC_LABEL_CLIENT, QStringLiteral("client:"), x0, y, 130);
    value(IDC_CLIENT, x1, y, 270);
    y += 26;
    label(QStringLiteral("projection system:"), x0, y, 130, IDC_LABEL_PROJECTION);
    // label() leaves m_controls alone, so the projection label is entered by hand; control() must
    // find it when OnInitDialog() greys the fields of a user without edit right.
    m_controls[IDC_LABEL_PROJECTION] = findChild<QLabel*>(QString::number(IDC_LABEL_PROJECTION));
    m_projectionCombo = child(this, IDC_PROJECTION, new QComboBox);
    m_projectionCombo->setGeometry(x1, y, 270, 22);
    m_controls[IDC_PROJECTION] = m_projectionCombo;
    y += 26;
    label(QStringLiteral("report number:"), x0, y, 130, IDC_LABEL_REPORTNUMBER);
    m_reportEdit = edit(IDC_REPORTNUMBER, x1, y, 100);

    auto* processorsBox = new QGroupBox(QStringLiteral("procesors"), this);
    processorsBox->setGeometry(436, 28, 330, 84);
    clickable(IDC_LABEL_LEADER, QStringLiteral("project leader:"), 444, 48, 110);
    value(IDC_LEADER, 560, 48, 200);
    clickable(IDC_LABEL_MOREPROCESSORS, QStringLiteral("more processors:"), 444, 76, 110);
    m_processorsCombo = child(this, IDC_MOREPROCESSORS, new QComboBox);
    m_processorsCombo->setGeometry(560, 76, 200, 22);
    m_controls[IDC_MOREPROCESSORS] = m_processorsCombo;

    auto* datesBox = new QGroupBox(QStringLiteral("dates:"), this);
    datesBox->setGeometry(436, 118, 330, 110);
    clickable(IDC_LABEL_STARTDATE, QStringLiteral("start date: "), 444, 138, 110);
    value(IDC_STARTDATE, 560, 138, 120);
    clickable(IDC_LABEL_PLANDATE, QStringLiteral("planned deadline:"), 444, 166, 110);
    value(IDC_PLANDATE, 560, 166, 120);
    clickable(IDC_LABEL_ENDDATE, QStringLiteral("finished:"), 444, 194, 110);
    value(IDC_ENDDATE, 560, 194, 120);

    auto* naturaliaBox = new QGroupBox(QStringLiteral("naturalia"), this);
    naturaliaBox->setGeometry(774, 28, 318, 140);
    label(QStringLiteral("number of lines:"), 782, 48, 140);
    value(IDC_LINECOUNT, 930, 48, 150);
    label(QStringLiteral("number of records:"), 782, 76, 140);
    value(IDC_RECORDS, 930, 76, 150);
    label(QStringLiteral("GFP length (km):"), 782, 104, 140);
    value(IDC_GFPLENGTH, 930, 104, 150);
    label(QStringLiteral("CDP length (km):"), 782, 132, 140);
    value(IDC_CDPLENGTH, 930, 132, 150);

    auto* othersBox = new QGroupBox(QStringLiteral("others"), this);
    othersBox->setGeometry(774, 172, 318, 106);
    clickable(IDC_LABEL_COMMENT, QStringLiteral("comment:"), 782, 192, 80);
    m_commentEdit = child(this, IDC_COMMENT, new QPlainTextEdit);
    m_commentEdit->setGeometry(866, 192, 218, 80);
    m_controls[IDC_COMMENT] = m_commentEdit;

    label(QStringLiteral("LINES OF THE PROJECT"), 8, 284, 300, IDC_LABEL_LINES);
    m_list = child(this, IDC_LIST, new CListCtrlEx(nullptr, CListCtrlEx::Mode::OwnItems));
    m_list->setGeometry(8, 306, 1084, 360);
    m_list->setShowGrid(true);
    m_list->SetHeaderDragDrop(true);

    auto* ok = child(this, IDC_OK, new QPushButton(QStringLiteral("OK")));
    ok->setGeometry(8, 676, 90, 28);
    // A push button in a QDialog is auto-default, and Enter would press it. Here Enter belongs to
    // eventFilter(), which opens the selected line.
    ok->setAutoDefault(false);
    auto* cancel = child(this, IDC_CANCEL, new QPushButton(QStringLiteral("Cancel")));
    cancel->setGeometry(108, 676, 90, 28);
    cancel->setAutoDefault(false);
    m_controls[IDC_OK] = ok;
    m_controls[IDC_CANCEL] = cancel;

    // The lambda keeps the checked flag of clicked(bool) out of the call: connected directly, a
    // plain button would pass false as close and the dialog would stay open.
    connect(ok, &QPushButton::clicked, this, [this] { OnOkButton(); });
    connect(cancel, &QPushButton::clicked, this, &CEditProject2D::reject);
    m_projectionDefault = new controls::ShownDefault(QStringLiteral("projection_id"), this);
    m_projectionDefault->watch(*m_projectionCombo);
    // activated() is emitted for a person's choice only, not when code changes the current item.
    // Code that fills the combo or selects in it therefore calls OnProjectionChange() itself.
    connect(m_projectionCombo, &QComboBox::activated, this, [this] { OnProjectionChange(); });
    connect(m_list, &QAbstractItemView::doubleClicked, this, [this] { OnLineDoubleClick(); });

    // Pairs the controls with the picker a click on them opens. The processors and the comment are
    // listed with their label alone, since their values sit in a combo and a text box. Each id
    // here must name a CColorStatic made above: the cast below is connected and dereferenced
    // without a test for null.
    const std::pair<std::vector<int>, void (CEditProject2D::*)()> pickers[] = {
        {{IDC_LABEL_CLIENT, IDC_CLIENT}, &CEditProject2D::OnPickClient},
        {{IDC_LABEL_COUNTRY, IDC_COUNTRY}, &CEditProject2D::OnPickCountry},
        {{IDC_LABEL_LEADER, IDC_LEADER}, &CEditProject2D::OnPickLeader},
        {{IDC_LABEL_MOREPROCESSORS}, &CEditProject2D::OnPickProcessors},
        {{IDC_LABEL_STARTDATE, IDC_STARTDATE}, &CEditProject2D::OnPickStartDate},
        {{IDC_LABEL_PLANDATE, IDC_PLANDATE}, &CEditProject2D::OnPickPlanDate},
        {{IDC_LABEL_ENDDATE, IDC_ENDDATE}, &CEditProject2D::OnPickEndDate},
        {{IDC_LABEL_PROJECTTYPE, IDC_PROJECTTYPE}, &CEditProject2D::OnPickProjectType},
        {{IDC_LABEL_TYPECODE, IDC_TYPECODE}, &CEditProject2D::OnPickTypeCode},
        {{IDC_LABEL_COMMENT}, &CEditProject2D::OnEditComment},
    };
    for (const auto& [ids, handler] : pickers) {
        for (const int id : ids) {
            auto* staticControl = qobject_cast<CColorStatic*>(control(id));
            // A disabled label (no edit right) opens nothing.
            // Captured through an initializer: clang before version 16 (Debian 12 has 14) cannot capture a
            // structured binding by name.
            connect(staticControl, &CColorStatic::clicked, this, [this, staticControl, slot = handler] {
                if (staticControl->isEnabled()) (this->*slot)();
            });
        }
    }
    // eventFilter() needs the FocusOut of this box. watchKeys() installs the same filter on it
    // again later; Qt then moves the filter and does not call it twice.
    m_numberEdit->installEventFilter(this);

    m_layout.attach(this);
    m_layout.AddCtrlMapEntry(IDC_LIST, controls::CTRLMAP_EDGE, controls::CTRLMAP_EDGE, controls::CTRLMAP_EDGE,
                             controls::CTRLMAP_EDGE);
    for (const int id : {IDC_OK, IDC_CANCEL})
        m_layout.AddCtrlMapEntry(id, controls::CTRLMAP_EDGE, controls::CTRLMAP_KEEPSIZE,
                                 controls::CTRLMAP_KEEPSIZE, controls::CTRLMAP_EDGE);
}

// Builds the bar from a table in which rows of one popup stand together. A change of title starts
// a new popup, so a row placed apart from its group would open a second popup of the same name.
// The order of the popups counts too: OnInitDialog() greys some of them by their position in the
// bar.
void CEditProject2D::buildMenu() {
    struct Item {
        const char* popup;
        int id;
        const char* label;
    };
    static const Item items[] = {
        {"Edit", ID_INSERT_NEW_LINE, "Insert new line"},
        {"Edit", ID_INSERT_LINES_FROM_TEXTFILE, "Insert lines from text file"},
        {"Link-Unlink", ID_LINES_TO_PROJECT, "Lines to project"},
        {"Link-Unlink", ID_UNLINK_ALL, "Unlink all lines from project"},
        {"Link-Unlink", ID_UNLINK_SELECTED, "Unlink selected line"},
        {"SPS", ID_INSERT_SPS_FILES, "Insert selected SPS files and create linenames"},
        {"SPS", ID_CREATE_SPS_SELECTED, "Create SPS files of selected lines"},
        {"SPS", ID_CREATE_SPS_ALL, "Cretae SPS files of all lines"},
        {"SPS", ID_RECEIVER_TABLE, "Receiver table"},
        {"SPS", ID_SOURCE_TABLE, "Source table"},
        {"SPS", ID_RELATION_TABLE, "Relation table"},
        {"SPS", ID_SPS_HEADER, "Header"},
        {"SPS", ID_CONVEX_ENVELOPE, "Create convex envelop of SPS"},
        {"SPS", ID_CONCAVE_ENVELOPE, "Create concave envelop of SPS"},
        {"SPS", ID_CHECK_SPS_TABLES, "Check SPS tables"},
        {"UKOOA", ID_READ_UKOOA, "Read one or more UKOOA files"},
        {"UKOOA", ID_UKOOA_SELECTED, "Create UKOOA of selected lines"},
        {"UKOOA", ID_UKOOA_ALL, "Create UKOOA of all lines"},
        {"Circé", ID_CIRCE_TO_UKOOA, "Convert to UKOOA"},
        {"Circé", ID_CIRCE_SELECTED, "Create Circé file of selected lines"},
        {"Circé", ID_CIRCE_ALL, "Cretae Circé file of all lines"},
        {"SEGY", ID_SEISEE, "Seisee"},
        {"Listings", ID_CROSSINGS_ALL, "Line crossing of all lines"},
        {"Listings", ID_CROSSINGS_SELECTED, "Line crossings of selected lines"},
        {"Listings", ID_LIST_PROJECT, "List of project"},
        {"Set gfp-cdp", ID_SET_CDP_DATA, "Set cdp data"},
        {"Set gfp-cdp", ID_SET_GFP_DATA, "Set gfp data"},
        {"On selected lines", ID_SET_PROCESSORS, "Set processors"},
        {"On selected lines", ID_SET_PROCESSING_TYPE, "Set processing type"},
        {"On selected lines", ID_SET_GFP_GAP, "Set gfp gap"},
        {"On selected lines", ID_SET_CDP_GAP, "Set cdp gap"},
        {"On selected lines", ID_ADD_COMMENT, "Add comment"},
        {"On selected lines", ID_CLEAR_COMMENTS, "Clear comments"},
        {"On selected lines", ID_LINK_SPS_TO_LINES, "Link SPS to lines"},
        {nullptr, 0, "Used by"},
        {"Display", ID_DISPLAY_SELECTED, "CDP (SPS) coordinates of selected lines"},
        {"Display", ID_DISPLAY_ALL, "CDP (SPS) coordinates of all lines"},
        {"Display", ID_DISPLAY_ENVELOPE, "SPS envelop of the project"},
    };
    QMenu* current = nullptr;
    QString currentTitle;
    for (const Item& item : items) {
        if (!item.popup) {
            // A plain item of the menu bar: it runs nothing.
            m_menuBar->addAction(QString::fromUtf8(item.label));
            current = nullptr;
            currentTitle.clear();
            continue;
        }
        const QString title = QString::fromUtf8(item.popup);
        if (!current || title != currentTitle) {
            current = m_menuBar->addMenu(title);
            currentTitle = title;
        }
        QAction* action = current->addAction(QString::fromUtf8(item.label));
        action->setObjectName(QString::number(item.id));
        // A command stays disabled until it gets its handler.
        action->setEnabled(false);
        const int id = item.id;
        connect(action, &QAction::triggered, this, [this, id] { RunCommand(id); });
        m_actions[id] = action;
    }
}

// Compares the title as shown. A plain item of the bar has no menu and is passed over; null when
// no popup has the title.
QMenu* CEditProject2D::popup(const QString& title) const {
    for (QAction* action : m_menuBar->actions())
        if (action->menu() && action->text() == title) return action->menu();
    return nullptr;
}

// Null for an unknown id and for the plain bar item, which gets no entry in m_actions.
QAction* CEditProject2D::commandAction(int id) const {
    const auto it = m_actions.find(id);
    return it == m_actions.end() ? nullptr : it->second;
}

void CEditProject2D::setCommandHandler(int id, std::function<void()> handler) {
    QAction* action = commandAction(id);
    if (!action) return;
    // Tested before the handler is moved from below. Action and map change together: a handler
    // enables the command, an empty one disables it and forgets the handler set before.
    action->setEnabled(static_cast<bool>(handler));
    if (handler)
        m_handlers[id] = std::move(handler);
    else
        m_handlers.erase(id);
}

// Asks the state at the moment of the call, so the menu need not follow every change of the
// selection. An id without a case is allowed as far as this method goes; RunCommand() makes the
// other checks.
bool CEditProject2D::CommandRuleHolds(int id) const {
    const bool selected = m_list->GetSelectedCount() > 0;
    switch (id) {
    case ID_SET_PROCESSORS:
    case ID_ADD_COMMENT:
    case ID_CLEAR_COMMENTS:
    case ID_SET_PROCESSING_TYPE:
    case ID_UNLINK_SELECTED:
        return m_app.m_mayEdit != 0 && selected;
    // m_lineCount is the number of rows the last line query returned. It is larger than the number
    // of rows in the list when loading was ended early.
    case ID_UNLINK_ALL:
        return m_app.m_mayEdit != 0 && m_lineCount != 0;
    case ID_SET_GFP_DATA:
    case ID_SET_CDP_DATA:
    case ID_CONVEX_ENVELOPE:
    case ID_CONCAVE_ENVELOPE:
    case ID_READ_UKOOA:
        return m_app.m_mayEdit != 0;
    case ID_UKOOA_SELECTED:
    case ID_CIRCE_SELECTED:
    case ID_SEISEE:
        return selected;
    case ID_DISPLAY_ENVELOPE:
        return m_app.m_isRoot != 0;
    default:
        return true;
    }
}

// The one way to a handler, for a menu click as for Ctrl+Enter in eventFilter(), so both meet the
// same conditions: an enabled action, an enabled popup, a rule that holds and a handler that is
// set. False means that nothing was run, and no message is shown here.
bool CEditProject2D::RunCommand(int id) {
    QAction* action = commandAction(id);
    if (!action || !action->isEnabled()) return false;
    // A greyed popup (no edit right) runs none of its commands.
    if (auto* menu = qobject_cast<QMenu*>(action->parent()); menu && !menu->menuAction()->isEnabled())
        return false;
    if (!CommandRuleHolds(id)) return false;
    const auto it = m_handlers.find(id);
    if (it == m_handlers.end()) return false;
    // Runs a copy: a handler that calls setCommandHandler() for its own id would otherwise destroy
    // the function object while it is running.
    const std::function<void()> handler = it->second;
    handler();
    return true;
}

// Finds only what buildControls() entered in m_controls. The line list, the menu bar and the
// labels without an id are not in it and give null.
QWidget* CEditProject2D::control(int id) const {
    const auto it = m_controls.find(id);
    return it == m_controls.end() ? nullptr : it->second;
}

// The CColorStatic fields are read through the QLabel branch. An unknown id gives the same empty
// text as an empty control, so a caller cannot tell the two apart.
QString CEditProject2D::controlText(int id) const {
    QWidget* w = control(id);
    if (auto* l = qobject_cast<QLabel*>(w)) return l->text();
    if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
    if (auto* p = qobject_cast<QPlainTextEdit*>(w)) return p->toPlainText();
    if (auto* c = qobject_cast<QComboBox*>(w)) return c->currentText();
    return QString();
}

void CEditProject2D::setStatic(int id, const QString& text) {
    if (auto* l = qobject_cast<QLabel*>(control(id))) l->setText(text);
}

// Describes a row of the list as it was when listed: its rowid, the project and name it had, a
// label for messages and the mark of the listing. A later write can thus tell whether the line is
// still the one the person saw. The column names must match those of listedLineColumns().
db::ListedRow CEditProject2D::listedLine(int row) const {
    const QString rowid = m_list->GetCellText(row, LC_ROWID);
    const QString name = m_list->GetCellText(row, LC_LINE);
    return {rowid.toLongLong(),
            {{QStringLiteral("project_id"), m_projectId}, {QStringLiteral("line"), name}},
            QStringLiteral("Line %1 (%2)").arg(name, rowid),
            m_linesListedAt};
}

QStringList CEditProject2D::listedLineColumns() {
    return {QStringLiteral("project_id"), QStringLiteral("line")};
}

void CEditProject2D::sayLinesLeft(const QString& intro, const QStringList& left) {
    if (!left.isEmpty()) ui().messageBox(intro + QLatin1Char('\n') + left.join(QLatin1Char('\n')));
}

bool CEditProject2D::showError(const QString& sql, const QString& error) {
    return showError(sql + QLatin1Char('\n') + error);
}

// False in every case, so that a caller can show the message and leave with one return statement.
bool CEditProject2D::showError(const QString& message) {
    ui().messageBox(message);
    return false;
}

// Queries -----------------------------------------------------------------------------------------

namespace {

// Runs one statement into set and returns 1, or shows the SQL with the reason and returns 0. A
// statement that cannot be prepared never reaches Query(), so rows of an earlier query may still
// be in the set: after a 0 it must not be read.
int queryInto(CSqliteDBRecordSet& set, CSqliteDB& db, const QString& sql,
              const std::vector<db::SqlValue>& values) {
    Statement statement(db, sql);
    int rc = CSqliteDBRecordSet::SRS_OK;
    if (!statement.ok()) {
        // Put where Query()'s own reason is read from, so one message below serves both kinds of
        // failure.
        set.m_errorText = statement.errorText();
        rc = -1;
    } else {
        statement.bindAll(values);
        rc = set.Query(statement);
    }
    if (rc != CSqliteDBRecordSet::SRS_OK) {
        ui().messageBox(sql + QLatin1Char('\n') + set.m_errorText);
        return 0;
    }
    return 1;
}

} // namespace

int CEditProject2D::RunQuery(const QString& sql, const std::vector<db::SqlValue>& values) {
    return queryInto(*m_set, *m_app.m_mainDb, sql, values);
}

// The second set lets a query run while the rows in m_set are still needed. LoadLines() relies on
// this: it loads the regional names between its line query and the reading of that query's rows.
int CEditProject2D::RunQuery2(const QString& sql, const std::vector<db::SqlValue>& values) {
    return queryInto(*m_set2, *m_app.m_mainDb, sql, values);
}

// Shares m_set with RunQuery() although it asks another database; rows still wanted from
// RunQuery() must be read before this call.
int CEditProject2D::RunSps2DQuery(const QString& sql, const std::vector<db::SqlValue>& values) {
    return queryInto(*m_set, *m_app.m_sps2DDb, sql, values);
}

// Opening -----------------------------------------------------------------------------------------

void CEditProject2D::showEvent(QShowEvent* event) {
    if (!m_initialised) OnInitDialog();
    QDialog::showEvent(event);
}

void CEditProject2D::OnInitDialog() {
    if (m_initialised) return;
    // Set before the work, not after it: a project row that could not be read is not asked for
    // again when the dialog is shown.
    m_initialised = true;
    m_layout.LayoutControls(true);
    m_layout.LayoutControls(false);
    m_view = app::Windows::view();
    watchKeys(this);

    // Taken before the row is read, so a change committed in between counts as later than the
    // reading. WriteAtOnce() hands it to the message about a deleted project.
    m_projectReadAt = db::MarkListing(*m_app.m_mainDb);
    if (!RunQuery(QStringLiteral("SELECT rowid,* FROM projects WHERE rowid=?"), {m_projectId})) return;
    const CSqliteDBRecordSet& set = *m_set;
    // rowid, then the columns of projects in table order.
    enum {
        // The row is read by position because the query says "*": a column inserted into the table
        // anywhere but at its end shifts the values behind it, and this list has to follow.
        Q_ROWID,
        Q_XID,
        Q_PROJECT,
        Q_NUMBER1,
        Q_NUMBER2,
        Q_YEAR,
        Q_PROJECTTYPE_ID,
        Q_REPORTNUMBER,
        Q_COUNTRY_ID,
        Q_CLIENT_ID,
        Q_PROCESSOR_ID,
        Q_PROJECTION_ID,
        Q_STARTDATE,
        Q_PLANDATE,
        Q_ENDDATE,
        Q_COMMENT,
    };
    // A project that is not found, or a table with fewer columns, gives empty texts instead of a
    // read past the end. When no row was found m_projectId becomes empty as well.
    auto cell = [&set](int column) {
        return set.GetRowCount() > 0 && column < set.columnCount() ? set.cell(0, column).toString()
                                                                   : QString();
    };
    m_projectId = cell(Q_ROWID);
    m_projectName = cell(Q_PROJECT);
    m_countryId = cell(Q_COUNTRY_ID);
    m_clientId = cell(Q_CLIENT_ID);
    m_leaderId = cell(Q_PROCESSOR_ID);
    m_projectTypeId = cell(Q_PROJECTTYPE_ID);
    m_projectionId = cell(Q_PROJECTION_ID);
    m_typeCode = cell(Q_NUMBER1);
    m_projectNumber = cell(Q_NUMBER2);
    m_startDate = cell(Q_STARTDATE);
    m_planDate = cell(Q_PLANDATE);
    m_endDate = cell(Q_ENDDATE);
    m_reportNumber = cell(Q_REPORTNUMBER);
    m_comment = cell(Q_COMMENT);

    // The ids must be in their members by now, as the names are looked up by them. The type code
    // differs: the row holds the code itself, so projectcodes is searched by projectcode and only
    // the description is fetched.
    m_moreProcessors = m_app.GetOtherProcessorNames(m_projectId, m_leaderId);
    m_countryName = m_app.GetCountryName(m_countryId);
    m_clientName = m_app.GetClientName(m_clientId);
    m_leaderName = m_app.GetProcessorName(m_leaderId);
    m_projectTypeName = m_app.SelectValue(QStringLiteral("projecttype"), QStringLiteral("projecttypes"),
                                          QStringLiteral("rowid"), m_projectTypeId);
    m_projectionName = m_app.GetProjectionName(m_projectionId);
    m_startDateText = m_app.UnixToDate(m_startDate);
    m_planDateText = m_app.UnixToDate(m_planDate);
    m_endDateText = m_app.UnixToDate(m_endDate);
    m_typeCodeDescription = m_app.SelectValue(QStringLiteral("description"), QStringLiteral("projectcodes"),
                                              QStringLiteral("projectcode"), m_typeCode);

    setWindowTitle(QStringLiteral("%1 2D processing project").arg(m_projectName));

    for (const int id : {IDC_LABEL_PROJECTTYPE, IDC_LABEL_TYPECODE, IDC_LABEL_COUNTRY, IDC_LABEL_CLIENT,
                         IDC_LABEL_LEADER, IDC_LABEL_MOREPROCESSORS, IDC_LABEL_STARTDATE, IDC_LABEL_PLANDATE,
                         IDC_LABEL_ENDDATE, IDC_LABEL_COMMENT})
        if (auto* l = qobject_cast<CColorStatic*>(control(id))) l->SetClickable(m_app.m_colorclick);

    m_list->m_sortable = 1;
    // Needs m_typeCode, which decides whether the rline column is shown, and has to come before
    // LoadLines(), which fills the columns.
    addColumns();
    fillProcessorsCombo();

    m_ctrlPressed = false;
    LoadLines();

    if (!m_countryId.isEmpty()) {
        FillProjectionCombo(m_countryId);
        // The combo must be filled first, since SelectProjection() picks among its items and then
        // copies the current one into the members. A stored id for which no name was found takes
        // neither branch, so the id stays in m_projectionId as it was read.
        if (!m_projectionName.isEmpty()) {
            SelectProjection(m_projectionName, m_projectionId);
        } else if (m_projectionId.isEmpty()) {
            // A project stored without a projection shows its country's first: the projection its
            // commands use, and a default OK stores only where the row still holds none.
            OnProjectionChange();
            m_projectionDefault->show(m_projectionId);
        }
    }

    if (m_app.m_mayEdit == 0) {
        const QList<QAction*> bar = m_menuBar->actions();
        // Positions counted along the table in buildMenu(): Edit, Link-Unlink, Circé and SEGY.
        // Moving a popup there changes which ones are greyed here. Commands such as Set gfp data
        // stay in an enabled popup and are refused by CommandRuleHolds().
        for (const int position : {0, 1, 4, 5})
            if (position < bar.size()) bar[position]->setEnabled(false);
        for (const int id : {IDC_LABEL_PROJECTTYPE, IDC_LABEL_TYPECODE, IDC_LABEL_COUNTRY, IDC_LABEL_CLIENT,
                             IDC_LABEL_LEADER, IDC_LABEL_MOREPROCESSORS, IDC_LABEL_PROJECTION,
                             IDC_LABEL_COMMENT, IDC_LABEL_STARTDATE, IDC_LABEL_PLANDATE, IDC_LABEL_ENDDATE,
                             IDC_PROJECT, IDC_PROJECTNUMBER, IDC_REPORTNUMBER, IDC_COMMENT})
            if (QWidget* w = control(id)) w->setEnabled(false);
    }

    // Near the end, because LoadLines() has only now worked out the count, records and lengths
    // that are shown with the rest.
    showMembers();
    m_list->setFocus();
}

void CEditProject2D::addColumns() {
    struct Column {
        const char* heading;
        int format;
        int width;
        unsigned flags;
    };
    // Only a project of type code 2R shows its regional lines. For the others the column is
    // hidden, not left out, so the LC_ numbers stay the same and LoadLines() fills it either way.
    const unsigned rlineFlags = m_typeCode == QStringLiteral("2R") ? LCX_COL_TEXT : LCX_COL_HIDDEN;
    // Indexed by the LC_ constants, as cells[] in LoadLines() is. A column added, removed or moved
    // must change in the enum and in both arrays, or headings and values no longer belong
    // together.
    const Column columns[LC_COUNT] = {
        {"rowid", LVCFMT_RIGHT, 50, LCX_COL_NUMERIC},     {"line", LVCFMT_LEFT, 110, LCX_COL_TEXT},
        {"rline", LVCFMT_LEFT, 110, rlineFlags},          {"processor", LVCFMT_LEFT, 100, LCX_COL_TEXT},
        {"#rec.", LVCFMT_RIGHT, 50, LCX_COL_NUMERIC},     {"mingfp", LVCFMT_RIGHT, 65, LCX_COL_NUMERIC},
        {"maxgfp", LVCFMT_RIGHT, 65, LCX_COL_NUMERIC},    {"gfpgap", LVCFMT_RIGHT, 65, LCX_COL_NUMERIC},
        {"gfplength", LVCFMT_RIGHT, 75, LCX_COL_NUMERIC}, {"cdpcoords", LVCFMT_RIGHT, 70, LCX_COL_NUMERIC},
        {"mincdp", LVCFMT_RIGHT, 65, LCX_COL_NUMERIC},    {"maxcdp", LVCFMT_RIGHT, 65, LCX_COL_NUMERIC},
        {"cdpgap", LVCFMT_RIGHT, 65, LCX_COL_NUMERIC},    {"cdplength", LVCFMT_RIGHT, 75, LCX_COL_NUMERIC},
        {"aline_id", LVCFMT_RIGHT, 70, LCX_COL_NUMERIC},  {"aline", LVCFMT_LEFT, 70, LCX_COL_HIDDEN},
        {"type", LVCFMT_LEFT, 70, LCX_COL_TEXT},          {"comment", LVCFMT_LEFT, 280, LCX_COL_TEXT},
    };
    for (int c = 0; c < LC_COUNT; ++c)
        m_list->AddColumn(c, QString::fromLatin1(columns[c].heading), columns[c].format, columns[c].width, -1,
                          columns[c].flags);
}

void CEditProject2D::fillProcessorsCombo() {
    m_processorsCombo->clear();
    QStringList parts;
    SplitString(parts, m_moreProcessors, QLatin1Char(','), 1);
    m_processorsCombo->addItems(parts);
    m_processorsCombo->setCurrentIndex(0);
}

void CEditProject2D::showMembers() {
    m_projectEdit->setText(m_projectName);
    setStatic(IDC_TYPECODE, m_typeCode);
    setStatic(IDC_TYPECODE_DESCRIPTION, m_typeCodeDescription);
    m_numberEdit->setText(m_projectNumber);
    setStatic(IDC_PROJECTTYPE, m_projectTypeName);
    setStatic(IDC_COUNTRY, m_countryName);
    setStatic(IDC_CLIENT, m_clientName);
    setStatic(IDC_LEADER, m_leaderName);
    setStatic(IDC_STARTDATE, m_startDateText);
    setStatic(IDC_PLANDATE, m_planDateText);
    setStatic(IDC_ENDDATE, m_endDateText);
    m_reportEdit->setText(m_reportNumber);
    m_commentEdit->setPlainText(m_comment);
    setStatic(IDC_LINECOUNT, m_lineCountText);
    setStatic(IDC_RECORDS, m_recordsText);
    setLengthStatic(IDC_GFPLENGTH, m_gfpLengthText);
    setLengthStatic(IDC_CDPLENGTH, m_cdpLengthText);
}

void CEditProject2D::setLengthStatic(int id, const QString& metres) {
    // The labels say km: the metre sum is shown in kilometres with three decimals, the text kept in
    // metres for the listings.
    QString digits = metres;
    digits.remove(QLatin1Char(','));
    // A sum not worked out yet is shown as it stands; otherwise an empty text would appear as a
    // length of zero.
    if (digits.trimmed().isEmpty()) {
        setStatic(id, metres);
        return;
    }
    const std::int64_t value = app::IntegerValue(digits);
    // The sign is set apart because -250 / 1000 is 0 in integers and would lose the minus. With
    // 12,345 metres the parts are 12 and 345, shown as 12.345; 1,005 metres needs the padding to
    // three digits to become 1.005.
    const std::int64_t whole = value < 0 ? -value : value;
    setStatic(id, (value < 0 ? QStringLiteral("-") : QString()) + FormatThousands(whole / 1000) +
                      QLatin1Char('.') + QStringLiteral("%1").arg(whole % 1000, 3, 10, QLatin1Char('0')));
}

// Takes all fields or none: the number is checked before the first member is changed, so after
// false the members are as before. Only texts are read here. The ids belonging to the names are
// set by the pickers, the projection by OnProjectionChange(), and both must be kept in step there.
bool CEditProject2D::UpdateData() {
    const QString number = m_numberEdit->text();
    if (number.size() > kNumberLimit) {
        ui().messageBox(QStringLiteral("Enter no more than %1 characters.").arg(kNumberLimit));
        m_numberEdit->setFocus();
        return false;
    }
    m_projectName = m_projectEdit->text();
    m_typeCode = controlText(IDC_TYPECODE);
    m_typeCodeDescription = controlText(IDC_TYPECODE_DESCRIPTION);
    m_projectNumber = number;
    m_projectTypeName = controlText(IDC_PROJECTTYPE);
    m_countryName = controlText(IDC_COUNTRY);
    m_clientName = controlText(IDC_CLIENT);
    m_leaderName = controlText(IDC_LEADER);
    m_startDateText = controlText(IDC_STARTDATE);
    m_planDateText = controlText(IDC_PLANDATE);
    m_endDateText = controlText(IDC_ENDDATE);
    m_reportNumber = m_reportEdit->text();
    m_comment = m_commentEdit->toPlainText();
    return true;
}

// Lines -------------------------------------------------------------------------------------------

bool CEditProject2D::loadRegionalLineNames() {
    // Cleared before the query, so that a failure leaves no names instead of those of an earlier
    // load.
    m_regionalNames.clear();
    // rlLink2D has no index: the pairs of all the project's lines in one pass, in link order, naming only
    // regional lines of this project.
    const QString sql = QStringLiteral(
        "SELECT k.line_id, r.line FROM rlLink2D k JOIN lines r ON r.rowid = k.rline_id "
        "WHERE r.project_id = ?1 AND k.line_id IN (SELECT rowid FROM lines WHERE project_id = ?1) "
        "ORDER BY k.rowid");
    if (!RunQuery2(sql, {m_projectId})) return false;
    const CSqliteDBRecordSet& set = *m_set2;
    for (int r = 0; r < set.GetRowCount(); ++r)
        m_regionalNames[projects::referenceKey(set.cell(r, 0).toString())].append(set.cell(r, 1).toString());
    return true;
}

// Works for the line in m_currentLineId, which LoadLines() sets before each call. Two links to R1
// and R2 give "R1,R2", in link order; a line without links gives an empty text. The map was filled
// with keys made by the same referenceKey(), so both sides must go on using it.
QString CEditProject2D::GetRegionalLineNames() const {
    return m_regionalNames.value(projects::referenceKey(m_currentLineId)).join(QLatin1Char(','));
}

void CEditProject2D::LoadLines() {
    if (!RunQuery(QStringLiteral("SELECT sum(numberofrecords) FROM lines WHERE project_id=?"), {m_projectId}))
        return;
    // Stands only until ComputeNaturalia() puts the total with thousands separators in its place.
    m_recordsText = QString::number(m_set->GetRowCount() > 0 ? leadingInteger(m_set->cell(0, 0)) : 0);

    enum {
        Q_ROWID,
        Q_LINE,
        Q_RECORDS,
        Q_GFPGAP,
        Q_CDPCOORDS,
        Q_FIRSTCDP,
        Q_LASTCDP,
        Q_ALINE_ID,
        Q_COMMENT,
        Q_PROCESSOR_ID,
        Q_MINGFP,
        Q_MAXGFP,
        Q_CDPGAP,
        Q_PROCESSINGTYPE_ID,
        Q_ALINE,
    };
    // The columns are in the order of the enum above and are read by that position. The LEFT JOIN
    // keeps lines that have no aline; a plain join would drop them from the list.
    const QString sql =
        QStringLiteral("SELECT l.rowid, l.line, l.numberofrecords, l.gfpgap, l.cdpcoords, l.firstcdp, "
                       "l.lastcdp, l.aline_id, "
                       "l.comment, l.processor_id, l.mingfp, l.maxgfp, l.cdpgap, l.processingtype_id, a.line "
                       "FROM lines l LEFT JOIN alines a ON a.rowid = l.aline_id WHERE l.project_id=?");
    // Marked before the query: whatever is committed after the mark is seen as written since the listing.
    m_linesListedAt = db::MarkListing(*m_app.m_mainDb);
    if (!RunQuery(sql, {m_projectId})) return;
    // Uses m_set2, so the lines just read into m_set survive. Its result is not tested: the
    // message has been shown already, and the lines are still listed, with empty rline cells.
    loadRegionalLineNames();
    const CSqliteDBRecordSet& set = *m_set;
    m_lineCount = set.GetRowCount();

    std::unique_ptr<platform::Progress> progress = ui().createProgress(this);
    progress->start(QStringLiteral("Reading project is progressing..."), 0, m_lineCount);
    m_list->DeleteAllItems();
    for (int r = 0; r < m_lineCount; ++r) {
        // False ends the loading early and keeps the rows listed so far. The line count and the
        // two lengths then cover these rows only, while the number of records still comes from the
        // database for the whole project.
        if (!progress->step()) break;
        auto cell = [&set, r](int column) { return set.cell(r, column).toString(); };
        m_currentLineId = cell(Q_ROWID);
        // The stored gfp numbers are divided by 100 and the fraction is cut off: 10150 is listed
        // as 101.
        const std::int64_t minGfp = std::trunc(app::LeadingNumber(set.cell(r, Q_MINGFP)) / 100.0);
        const std::int64_t maxGfp = std::trunc(app::LeadingNumber(set.cell(r, Q_MAXGFP)) / 100.0);
        // Gap times the difference of the two cut numbers: mingfp 10100 and maxgfp 20100 become
        // 101 and 201, and with a gap of 25 the length is 25 * 100 = 2500, shown as 2,500.
        const auto gfpLength = static_cast<std::int32_t>(leadingInteger(set.cell(r, Q_GFPGAP)) *
                                                         (std::int32_t(maxGfp) - std::int32_t(minGfp)));
        const double cdpGap = app::LeadingNumber(set.cell(r, Q_CDPGAP));
        // The number of intervals between first and last CDP times the gap, which unlike the gfp
        // gap may have a fraction: 200 to 400 at 12.5 gives 200 * 12.5 = 2500. The product is cut
        // to a whole number and held within 32 bits by toInt32().
        const std::int32_t cdpLength =
            toInt32(double(leadingInteger(set.cell(r, Q_LASTCDP)) - leadingInteger(set.cell(r, Q_FIRSTCDP))) *
                    cdpGap);

        const int row = m_list->InsertItem(m_list->GetItemCount(), m_currentLineId);
        const QString cells[LC_COUNT] = {
            m_currentLineId,
            cell(Q_LINE),
            GetRegionalLineNames(),
            m_app.GetProcessorName(cell(Q_PROCESSOR_ID)),
            cell(Q_RECORDS),
            QString::number(std::int32_t(minGfp)),
            QString::number(std::int32_t(maxGfp)),
            cell(Q_GFPGAP),
            FormatThousands(gfpLength),
            cell(Q_CDPCOORDS),
            cell(Q_FIRSTCDP),
            cell(Q_LASTCDP),
            QString::asprintf("%.2f", cdpGap),
            FormatThousands(cdpLength),
            cell(Q_ALINE_ID),
            cell(Q_ALINE),
            m_app.GetProcessingTypeName(cell(Q_PROCESSINGTYPE_ID)),
            cell(Q_COMMENT),
        };
        // Starts at 1 because InsertItem() has already given the new row its text for column 0.
        for (int c = 1; c < LC_COUNT; ++c)
            m_list->SetItemText(row, c, cells[c]);
    }
    // Only after the loop: it adds up the length cells of the list, and its own query runs into
    // m_set, which ends the use of the line rows read above.
    ComputeNaturalia();
    if (m_list->GetItemCount() > 0) {
        m_list->SetItemSelected(0, true);
        // Moves the current index to the first row as well, so the keyboard starts there. NoUpdate
        // leaves the selection made in the line before as it is.
        m_list->selectionModel()->setCurrentIndex(m_list->model()->index(0, 0),
                                                  QItemSelectionModel::NoUpdate);
        m_list->EnsureVisible(0);
    }
    m_list->setFocus();
    progress->finish();
}

// Mixes two sources: the count and the lengths come from the list, the records from the database.
// The list must therefore be filled first. When the query fails the line count is already the new
// one, while records and lengths keep their former texts.
void CEditProject2D::ComputeNaturalia() {
    m_lineCountText = QString::number(m_list->GetItemCount());
    setStatic(IDC_LINECOUNT, m_lineCountText);
    if (!RunQuery(
            QStringLiteral("SELECT total(numberofrecords),total(cdpgap*(numberofcdps-1)) FROM lines WHERE "
                           "project_id=?"),
            {m_projectId}))
        return;
    // total() gives 0.0 where sum() would give NULL, so a project without lines shows 0 records.
    m_recordsText = FormatThousands(m_set->GetRowCount() > 0 ? leadingInteger(m_set->cell(0, 0)) : 0);
    m_gfpLengthText = FormatThousands(columnSum(*m_list, LC_GFPLENGTH));
    m_cdpLengthText = FormatThousands(columnSum(*m_list, LC_CDPLENGTH));
    setStatic(IDC_RECORDS, m_recordsText);
    setLengthStatic(IDC_GFPLENGTH, m_gfpLengthText);
    setLengthStatic(IDC_CDPLENGTH, m_cdpLengthText);
}

// Projection --------------------------------------------------------------------------------------

void CEditProject2D::FillProjectionCombo(const QString& countryId) {
    // Without a country the combo keeps what it holds. The name passed below is m_countryName, so
    // the member must already belong to countryId when this is called.
    if (countryId.isEmpty()) return;
    controls::FillProjectionCombo(m_app, *m_projectionCombo, countryId, m_countryName);
}

void CEditProject2D::SelectProjection(const QString& name, const QString& rowid) {
    // By rowid: a projection name may be used by several countries.
    controls::SelectProjectionItem(*m_projectionCombo, name, rowid);
    OnProjectionChange();
}

void CEditProject2D::OnProjectionChange() {
    // An empty combo leaves the members alone, so a projection read from the row is not wiped out
    // just because there is nothing to choose from.
    if (m_projectionCombo->currentIndex() < 0) return;
    m_projectionName = m_projectionCombo->currentText();
    m_projectionId = m_projectionCombo->currentData().toString();
}

// Pickers -----------------------------------------------------------------------------------------

void CEditProject2D::OnPickClient() {
    CSelectOne dlg(m_app, this);
    dlg.m_caption = QStringLiteral("Select client!");
    dlg.m_table = QStringLiteral("clients");
    dlg.m_column = QStringLiteral("client");
    dlg.m_value = m_clientName;
    if (ui().runModal(dlg) != platform::IDOK) return;
    if (dlg.m_value == m_clientName) return;
    // The row is written before the members change. When the write fails or the project is gone,
    // the members and the field keep the old client and go on agreeing with each other.
    if (!WriteAtOnce(QStringLiteral("client_id"), dlg.m_rowid)) return;
    m_clientName = dlg.m_value;
    m_clientId = dlg.m_rowid;
    setStatic(IDC_CLIENT, m_clientName);
}

void CEditProject2D::OnPickCountry() {
    CSelectOne dlg(m_app, this);
    dlg.m_caption = QStringLiteral("Select country!");
    dlg.m_table = QStringLiteral("countries");
    dlg.m_column = QStringLiteral("country");
    dlg.m_value = m_countryName;
    if (ui().runModal(dlg) != platform::IDOK) return;
    if (dlg.m_value == m_countryName) return;
    if (!WriteAtOnce(QStringLiteral("country_id"), dlg.m_rowid)) return;
    m_countryName = dlg.m_value;
    m_countryId = dlg.m_rowid;
    setStatic(IDC_COUNTRY, m_countryName);
    // The projection follows the new country's first one, name and id alike, in the row too: whatever
    // becomes of OK, the row never holds the new country with the old country's projection. A default
    // shown was never stored: the row's projection was empty.
    const QString projectionBefore = m_projectionDefault->value().isEmpty() ? m_projectionId : QString();
    // Not before projectionBefore is taken, which asks the same object whether a default was being
    // shown.
    m_projectionDefault->clear();
    if (!m_countryId.isEmpty() &&
        controls::FillProjectionCombo(m_app, *m_projectionCombo, m_countryId, m_countryName))
        OnProjectionChange();
    // With 5 stored and 9 as the new country's first, 9 differs from 5 and is written. With 7
    // shown only as a default, projectionBefore is empty, so the new country's first is written
    // even if it is 7 again.
    if (m_projectionId == projectionBefore) return;
    WriteAtOnce(QStringLiteral("projection_id"), m_projectionId);
}

bool CEditProject2D::WriteAtOnce(const QString& column, const QString& value) {
    // The column name is one of the program's own.
    if (!m_app.ExecuteMainSql(QStringLiteral("UPDATE projects SET \"%1\"=? WHERE rowid=?").arg(column),
                              {value, m_projectId}))
        return false;
    // A row deleted meanwhile takes no value: the choice is not kept, and that is said.
    if (m_app.m_mainDb->Changes() == 0) {
        // SQLite counts a matched row as changed even when it already held the value, so a count
        // of 0 means that no row has this rowid any more, not that the same value was chosen
        // again.
        ui().messageBox(db::DeletedSinceReadMessage(*m_app.m_mainDb, m_projectReadAt,
                                                    QStringLiteral("Project %1").arg(m_projectName)));
        return false;
    }
    // Kept in the order of writing and handed back by fields(). A column picked twice stands here
    // twice, and the later entry is what this dialog last wrote.
    m_writtenAtOnce.emplace_back(column, value);
    return true;
}

void CEditProject2D::OnPickLeader() {
    CSelectOne dlg(m_app, this);
    dlg.m_caption = QStringLiteral("Select project leader!");
    dlg.m_table = QStringLiteral("processors");
    dlg.m_column = QStringLiteral("processor");
    dlg.m_value = m_leaderName;
    if (ui().runModal(dlg) != platform::IDOK) return;
    // Held in the members only, unlike client and country: nothing is written here, and fields()
    // carries name and id to the caller.
    m_leaderName = dlg.m_value;
    m_leaderId = dlg.m_rowid;
    setStatic(IDC_LEADER, m_leaderName);
}

void CEditProject2D::OnPickProcessors() {
    CSelectMore dlg(m_app, this);
    dlg.m_caption = QStringLiteral("Select processors!");
    dlg.m_masterTable = QStringLiteral("processors");
    dlg.m_masterColumn = QStringLiteral("processor");
    dlg.m_linkTable = QStringLiteral("ppLink");
    dlg.m_keyColumn = QStringLiteral("project_id");
    dlg.m_keyValue = m_projectId;
    // The leader as picked in this dialog, whether or not the project row holds that choice yet.
    dlg.m_excludedValue = m_leaderName;
    if (ui().runModal(dlg) != platform::IDOK) return;
    m_moreProcessors = dlg.m_linkedValues;
    fillProcessorsCombo();
}

// The shared body of the three date pickers. date is the Unix time as text and text its readable
// form; both are references to the caller's members and change together, and only after OK, so
// Cancel leaves date, text and field as they were.
void CEditProject2D::pickDate(const QString& caption, QString& date, QString& text, int staticId) {
    CDatum dlg(this);
    dlg.m_caption = caption;
    dlg.m_time = app::IntegerValue(date);
    if (ui().runModal(dlg) != platform::IDOK) return;
    date = QString::number(dlg.m_time).trimmed();
    if (date.isEmpty()) date = QStringLiteral("0");
    text = m_app.UnixToDate(date);
    setStatic(staticId, text);
}

void CEditProject2D::OnPickStartDate() {
    pickDate(QStringLiteral("Date of start:"), m_startDate, m_startDateText, IDC_STARTDATE);
}

void CEditProject2D::OnPickPlanDate() {
    pickDate(QStringLiteral("Planed deadline:"), m_planDate, m_planDateText, IDC_PLANDATE);
}

void CEditProject2D::OnPickEndDate() {
    pickDate(QStringLiteral("Finished:"), m_endDate, m_endDateText, IDC_ENDDATE);
}

void CEditProject2D::OnPickProjectType() {
    CSelectOne dlg(m_app, this);
    dlg.m_caption = QStringLiteral("Select type of project!");
    dlg.m_table = QStringLiteral("projecttypes");
    dlg.m_column = QStringLiteral("projecttype");
    dlg.m_value = m_projectTypeName;
    if (ui().runModal(dlg) != platform::IDOK) return;
    m_projectTypeName = dlg.m_value;
    m_projectTypeId = dlg.m_rowid;
    setStatic(IDC_PROJECTTYPE, m_projectTypeName);
}

void CEditProject2D::OnPickTypeCode() {
    CSelectTwo dlg(m_app, this);
    dlg.m_caption = QStringLiteral("Select type of project!");
    dlg.m_table = QStringLiteral("projectcodes");
    dlg.m_column1 = QStringLiteral("projectcode");
    dlg.m_column2 = QStringLiteral("description");
    // The dialog is told to match on the first column, the code, not on the description.
    dlg.m_matchColumn = 1;
    dlg.m_matchValue = m_typeCode;
    if (ui().runModal(dlg) != platform::IDOK) return;
    // The members take them when the controls are next read.
    setStatic(IDC_TYPECODE, dlg.m_value1);
    setStatic(IDC_TYPECODE_DESCRIPTION, dlg.m_value2);
}

void CEditProject2D::OnEditComment() {
    CComment dlg(this);
    dlg.m_caption = QStringLiteral("Comment on %1 project").arg(m_projectName);
    dlg.m_comment = m_comment;
    if (ui().runModal(dlg) != platform::IDOK) return;
    m_comment = dlg.m_comment;
    m_commentEdit->setPlainText(m_comment);
}

void CEditProject2D::OnProjectNumberKillFocus() {
    // The message box takes the focus away once more; that second leave is not checked again.
    if (m_checkingNumber) return;
    m_checkingNumber = true;
    // The result is not needed: a number that is too long has already been reported and the focus
    // put back. Leaving the box with an acceptable number also takes the texts of the other fields
    // into the members.
    UpdateData();
    m_checkingNumber = false;
}

// OK, Cancel and keys -----------------------------------------------------------------------------

bool CEditProject2D::OnOkButton(bool close) {
    // The number first: a refused number writes nothing.
    if (m_numberEdit->text().size() > kNumberLimit) return UpdateData();

    // The lines take the project's country and client where the project has one; a value the project
    // lacks leaves each line's own.
    QStringList sets;
    // One value for each "?" in sets, in the same order. The last "?" of the statement, the rowid,
    // is not among them, so it is left to writeListedLines().
    std::vector<db::SqlValue> values;
    if (!m_countryId.isEmpty()) {
        sets << QStringLiteral("country_id=?");
        values.emplace_back(m_countryId);
    }
    if (!m_clientId.isEmpty()) {
        sets << QStringLiteral("client_id=?");
        values.emplace_back(m_clientId);
    }
    if (!sets.isEmpty() && m_list->GetItemCount() > 0) {
        // Only the lines still in this project under their listed names take its values: a line another
        // program moved, renamed or deleted since is left as stored, and named.
        std::vector<int> rows(std::size_t(m_list->GetItemCount()));
        // Every row of the list, not just the selected ones.
        for (int r = 0; r < int(rows.size()); ++r)
            rows[std::size_t(r)] = r;
        std::vector<int> written;
        QStringList left;
        // With both values present the statement reads UPDATE lines SET country_id=?, client_id=?
        // WHERE rowid=?. A false result leaves before UpdateData() and done(), so the dialog stays
        // open and the members keep their former texts.
        if (!writeListedLines(
                rows,
                QStringLiteral("UPDATE lines SET %1 WHERE rowid=?").arg(sets.join(QStringLiteral(", "))),
                [&values](int, QString&) { return values; }, written, left))
            return false;
        sayLinesLeft(QStringLiteral("The project's country and client are not written on these lines:"),
                     left);
    }
    // After the lines, and only into the members: the project's own row is not written here but
    // left to the caller, who gets the values from fields(). With close false the dialog stays
    // open, which the Escape key uses.
    if (!UpdateData()) return false;
    if (close) done(platform::IDOK);
    return true;
}

// Uses the code RunEditProject2D() compares with, so Cancel and the window's close button leave
// the caller's fields unchanged. What WriteAtOnce() has stored by then stays stored.
void CEditProject2D::reject() {
    done(platform::IDCANCEL);
}

// A key press goes to the widget with the focus first, so the dialog alone would not see it in
// time. findChildren() also reaches nested widgets, but only those that exist now; one made later
// needs its own call.
void CEditProject2D::watchKeys(QWidget* widget) {
    widget->installEventFilter(this);
    for (QWidget* w : widget->findChildren<QWidget*>())
        w->installEventFilter(this);
}

bool CEditProject2D::eventFilter(QObject* watched, QEvent* event) {
    // Only looks on: the event is no key press, so the next line passes it along and the box still
    // loses the focus in the usual way.
    if (watched == m_numberEdit && event->type() == QEvent::FocusOut) OnProjectNumberKillFocus();
    if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Inside the comment a line end is typed, not a command.
        if (watched == m_commentEdit) return false;
        if (key->modifiers().testFlag(Qt::ControlModifier))
            RunCommand(ID_DISPLAY_ALL);
        else
            EditSelectedLine();
        // True swallows the key, so neither the focused control nor the dialog's default button
        // acts on it as well. Ctrl+Enter goes through RunCommand() and so keeps to the same
        // conditions as the menu.
        return true;
    case Qt::Key_Escape:
        // Escape first does the work of OK without closing: the lines take the country and client,
        // and the members take the fields. It then ends with IDCANCEL whatever the result was, so
        // RunEditProject2D() does not hand the fields back.
        OnOkButton(false);
        done(platform::IDCANCEL);
        return true;
    default:
        return QDialog::eventFilter(watched, event);
    }
}

// Hand-back ---------------------------------------------------------------------------------------

projects::ProjectFields CEditProject2D::fields() const {
    // Copies the members, not the controls, so UpdateData() must have run for typed text to be
    // included; OnOkButton() sees to that before it closes the dialog.
    projects::ProjectFields f;
    f.rowid = m_projectId;
    f.project = m_projectName;
    f.countryName = m_countryName;
    f.countryId = m_countryId;
    f.typeCode = m_typeCode;
    f.runningNumber = m_projectNumber;
    f.projectTypeName = m_projectTypeName;
    f.projectTypeId = m_projectTypeId;
    f.clientName = m_clientName;
    f.clientId = m_clientId;
    // The client's own country, which can differ from the project's; it is looked up afresh from
    // the client now chosen.
    f.clientCountryId = m_app.SelectValue(QStringLiteral("country_id"), QStringLiteral("clients"),
                                          QStringLiteral("rowid"), m_clientId);
    f.clientCountryName = m_app.GetCountryName(f.clientCountryId);
    f.projectionName = m_projectionName;
    f.projectionId = m_projectionId;
    // Chosen in the combo, the default again included, the projection is the person's edit.
    if (m_projectionDefault->holds(m_projectionId)) {
        // The default shown is no edit: the row keeps what it holds, and the default goes only where it
        // still holds nothing, never from a user who may not edit.
        f.projectionName.clear();
        f.projectionId.clear();
        if (m_app.m_mayEdit != 0) f.defaults = m_projectionDefault->fills(m_projectionId, true);
    }
    f.leaderName = m_leaderName;
    f.leaderId = m_leaderId;
    f.otherProcessors = m_moreProcessors;
    f.reportNumber = m_reportNumber;
    f.startText = m_startDateText;
    f.plannedText = m_planDateText;
    f.finishedText = m_endDateText;
    // A time counts only while its date is shown: with an empty text even a time of 86400 goes
    // back as 0, and so does an empty time. The caller therefore gets a number text in each of the
    // three dates.
    auto unixOf = [](const QString& text, const QString& time) {
        return text.isEmpty() || time.isEmpty() ? QStringLiteral("0") : time;
    };
    f.startUnix = unixOf(m_startDateText, m_startDate);
    f.plannedUnix = unixOf(m_planDateText, m_planDate);
    f.finishedUnix = unixOf(m_endDateText, m_endDate);
    f.comment = m_comment;
    // Tells the caller which columns this dialog has already written to the row, and with what
    // values.
    f.writtenAtOnce = m_writtenAtOnce;
    return f;
}

namespace projects {

// Of fields only the rowid is read on the way in; the dialog loads the rest from the database. The
// rowid must be set before OnInitDialog(), which runs here so that the data is there before the
// window appears; showEvent() then finds it done. On Cancel fields keeps what the caller passed.
int RunEditProject2D(QWidget* parent, CzelmorApp& app, ProjectFields& fields) {
    CEditProject2D dlg(app, parent);
    dlg.m_projectId = fields.rowid;
    dlg.OnInitDialog();
    const int result = ui().runModal(dlg);
    if (result != platform::IDCANCEL) fields = dlg.fields();
    return result;
}

} // namespace projects

#include "moc_EditProject2D.cpp"
