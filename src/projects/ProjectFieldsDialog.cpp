/*
 * Builds the controls for one project's fields, moves the values between members and controls,
 * runs the pickers and prepares text listings. buildProjectFields registers the controls by id and
 * has to run before UpdateData, which shows the members (false) or reads the controls back (true).
 * A picker stores the chosen rowid or date at once; with Variant::Label it then writes only the
 * label on screen, and the name or date text reaches its member at the next UpdateData(true).
 * Otherwise it sets the member and refreshes all fields. The processors combo is outside
 * UpdateData and is filled by fillProcessorsCombo.
 */
#include "projects/ProjectFieldsDialog.h"

#include "app/Numbers.h"
#include "app/zelmorApp.h"
#include "controls/ChildControl.h"
#include "controls/ColorStatic.h"
#include "controls/Comment.h"
#include "controls/Datum.h"
#include "controls/SelectMore.h"
#include "controls/SelectOne.h"
#include "controls/SelectTwo.h"
#include "db/SqliteDBRecordSet.h"
#include "db/Statement.h"
#include "platform/Strings.h"
#include "platform/Ui.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

using controls::child;
using platform::ui;

// Creates no controls; it only keeps the variant and the label ids that buildProjectFields uses
// later.
CProjectFieldsDialog::CProjectFieldsDialog(CzelmorApp& app, Variant variant, LabelIds labels, QWidget* parent)
    : QDialog(parent), m_app(app), m_variant(variant), m_labels(labels) {}

CProjectFieldsDialog::~CProjectFieldsDialog() = default;

// Ends with platform::IDCANCEL, the code the callers of runModal in this code compare with, where
// QDialog's own reject would end with QDialog::Rejected.
void CProjectFieldsDialog::reject() {
    done(platform::IDCANCEL);
}

// Controls ----------------------------------------------------------------------------------------

void CProjectFieldsDialog::registerControl(int id, QWidget* widget) {
    child(this, id, widget);
    // The map serves the lookups by id below; registering an id again replaces its earlier widget
    // there.
    m_controls[id] = widget;
}

// Gives nullptr for an id that was not registered. The casts in clickable, controlText and
// setStatic pass a null pointer through, so those three need no test of their own.
QWidget* CProjectFieldsDialog::control(int id) const {
    const auto it = m_controls.find(id);
    return it == m_controls.end() ? nullptr : it->second;
}

CColorStatic* CProjectFieldsDialog::clickable(int id) const {
    return qobject_cast<CColorStatic*>(control(id));
}

// Tries the widget kinds in turn; an unknown id or another kind of widget gives an empty text,
// which the caller cannot tell from an empty field.
QString CProjectFieldsDialog::controlText(int id) const {
    QWidget* w = control(id);
    if (auto* l = qobject_cast<QLabel*>(w)) return l->text();
    if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
    if (auto* p = qobject_cast<QPlainTextEdit*>(w)) return p->toPlainText();
    if (auto* c = qobject_cast<QComboBox*>(w)) return c->currentText();
    return QString();
}

// Does nothing when the id is unknown or belongs to something other than a label.
void CProjectFieldsDialog::setStatic(int id, const QString& text) {
    if (auto* l = qobject_cast<QLabel*>(control(id))) l->setText(text);
}

CColorStatic* CProjectFieldsDialog::addClickable(int id, const QString& text, std::function<void()> handler) {
    auto* label = addControl(id, new CColorStatic(text));
    // Remembered so that colourClickableLabels can reach every label added here; values from
    // addValue are not in this list and keep their colour.
    m_clickableIds.push_back(id);
    // A disabled label (no edit right) opens nothing.
    connect(label, &CColorStatic::clicked, this, [label, handler = std::move(handler)] {
        if (label->isEnabled()) handler();
    });
    return label;
}

CColorStatic* CProjectFieldsDialog::addValue(int id, std::function<void()> handler) {
    auto* value = addControl(id, new CColorStatic);
    value->setFrameShape(QFrame::Panel);
    value->setFrameShadow(QFrame::Sunken);
    // Connected only if the flag is set at this moment, so changing m_valuesClickable later has no
    // effect on existing values. The description passes no handler and only displays.
    if (m_valuesClickable && handler)
        connect(value, &CColorStatic::clicked, this, [value, handler = std::move(handler)] {
            if (value->isEnabled()) handler();
        });
    return value;
}

// Lays out the project, processor, date and comment boxes from (x, y) and returns the first free y
// below them. With y = 30 the seven project rows of 26 end at 212, the comment starts at 228, and
// 320 is returned, the lower edge of its box.
int CProjectFieldsDialog::buildProjectFields(int x, int y, bool editableProcessors, bool valuesClickable) {
    // Has to be set before the first addValue, which reads it to decide whether a click opens the
    // picker.
    m_valuesClickable = valuesClickable;
    const int labelWidth = 130, valueX = x + 140, valueWidth = 250, rowHeight = 26;
    auto place = [](QWidget* w, int px, int py, int width) { w->setGeometry(px, py, width, 22); };

    auto* projectBox = new QGroupBox(QStringLiteral("project"), this);
    projectBox->setGeometry(x - 8, y - 20, 410, 8 * rowHeight + 28);
    int row = y;
    auto* nameLabel = new QLabel(QStringLiteral("project:"), this);
    place(nameLabel, x, row, labelWidth);
    m_projectEdit = addControl(IDC_PROJECT, new QLineEdit);
    place(m_projectEdit, valueX, row, valueWidth);
    row += rowHeight;
    place(addClickable(IDC_LABEL_TYPECODE, QStringLiteral("project type code:"),
                       [this] { OnProjectTypeCode(); }),
          x, row, labelWidth);
    place(addValue(IDC_TYPECODE, [this] { OnProjectTypeCode(); }), valueX, row, 50);
    place(addValue(IDC_DESCRIPTION), valueX + 56, row, valueWidth - 56);
    row += rowHeight;
    auto* numberLabel = new QLabel(QStringLiteral("project number:"), this);
    // An id of 0 leaves the label unregistered: it is shown, but control() and
    // disableWithoutEditRight cannot find it.
    if (m_labels.numberLabel) registerControl(m_labels.numberLabel, numberLabel);
    place(numberLabel, x, row, labelWidth);
    m_numberEdit = addControl(IDC_PROJECTNUMBER, new QLineEdit);
    place(m_numberEdit, valueX, row, 100);
    // textEdited comes from the person's editing and not from setText, so limitNumber can put the
    // old text back without calling itself.
    connect(m_numberEdit, &QLineEdit::textEdited, this, &CProjectFieldsDialog::limitNumber);
    row += rowHeight;
    place(addClickable(IDC_LABEL_PROJECTTYPE, QStringLiteral("project type:"), [this] { OnProjectType(); }),
          x, row, labelWidth);
    place(addValue(IDC_PROJECTTYPE, [this] { OnProjectType(); }), valueX, row, valueWidth);
    row += rowHeight;
    place(addClickable(IDC_LABEL_COUNTRY, QStringLiteral("country:"), [this] { OnCountry(); }), x, row,
          labelWidth);
    place(addValue(IDC_COUNTRY, [this] { OnCountry(); }), valueX, row, valueWidth);
    row += rowHeight;
    place(addClickable(IDC_LABEL_CLIENT, QStringLiteral("client:"), [this] { OnClient(); }), x, row,
          labelWidth);
    place(addValue(IDC_CLIENT, [this] { OnClient(); }), valueX, row, valueWidth);
    row += rowHeight;
    auto* reportLabel = new QLabel(QStringLiteral("report number:"), this);
    if (m_labels.reportLabel) registerControl(m_labels.reportLabel, reportLabel);
    place(reportLabel, x, row, labelWidth);
    m_reportEdit = addControl(IDC_REPORTNUMBER, new QLineEdit);
    m_reportEdit->setAlignment(Qt::AlignRight);
    place(m_reportEdit, valueX, row, 100);
    row += rowHeight;
    const int projectBottom = row;

    // Processors and dates beside the project.
    const int x2 = x + 420, value2X = x2 + 130;
    auto* processorsBox = new QGroupBox(QStringLiteral("processors"), this);
    processorsBox->setGeometry(x2 - 8, y - 20, 380, 2 * rowHeight + 28);
    row = y;
    place(addClickable(IDC_LABEL_LEADER, QStringLiteral("project leader:"), [this] { OnProjectLeader(); }),
          x2, row, 120);
    place(addValue(IDC_LEADER, [this] { OnProjectLeader(); }), value2X, row, 230);
    row += rowHeight;
    // This label and the three date labels take their ids from m_labels, so calls such as
    // disableWithoutEditRight must name those ids and not fixed ones.
    place(addClickable(m_labels.moreProcessors,
                       editableProcessors ? QStringLiteral("more processors:")
                                          : QStringLiteral("more processor:"),
                       [this] { OnMoreProcessors(); }),
          x2, row, 120);
    m_processorsCombo = addControl(IDC_MOREPROCESSORS, new QComboBox);
    m_processorsCombo->setEditable(editableProcessors);
    place(m_processorsCombo, value2X, row, 230);

    auto* datesBox = new QGroupBox(QStringLiteral("dates"), this);
    datesBox->setGeometry(x2 - 8, y + 2 * rowHeight + 16, 380, 3 * rowHeight + 28);
    // The box starts at y + 68 and its first row at y + 88, the same 20 pixels of headroom as in
    // the project box.
    row = y + 3 * rowHeight + 10;
    place(addClickable(m_labels.startDate, QStringLiteral("start date:"), [this] { OnStartDate(); }), x2, row,
          120);
    place(addValue(IDC_STARTDATE, [this] { OnStartDate(); }), value2X, row, 120);
    row += rowHeight;
    place(addClickable(m_labels.planDate, QStringLiteral("planned deadline:"), [this] { OnPlanDate(); }), x2,
          row, 120);
    place(addValue(IDC_PLANDATE, [this] { OnPlanDate(); }), value2X, row, 120);
    row += rowHeight;
    place(addClickable(m_labels.endDate, QStringLiteral("finished:"), [this] { OnEndDate(); }), x2, row, 120);
    place(addValue(IDC_ENDDATE, [this] { OnEndDate(); }), value2X, row, 120);

    // The comment under them all.
    row = projectBottom + 16;
    auto* othersBox = new QGroupBox(QString(), this);
    othersBox->setGeometry(x - 8, row - 8, 830, 100);
    place(addClickable(IDC_LABEL_COMMENT, QStringLiteral("comment:"), [this] { OnComment(); }), x, row,
          labelWidth);
    m_commentEdit = addControl(IDC_COMMENT, new QPlainTextEdit);
    m_commentEdit->setGeometry(valueX, row, 660, 80);
    return row + 92;
}

// Shared rules ------------------------------------------------------------------------------------

void CProjectFieldsDialog::loadDescription() {
    // Looks the description up by the type code in m_projectNumber1, so the code must be set
    // first. Only the member changes; the label follows at the next UpdateData(false).
    m_description = m_app.SelectValue(QStringLiteral("description"), QStringLiteral("projectcodes"),
                                      QStringLiteral("projectcode"), m_projectNumber1);
}

// Rebuilds the list from the comma-joined names in m_otherProcessors and selects the first, or
// nothing when there are none. It has to be called after each change of that member, since
// UpdateData does not touch the combo.
void CProjectFieldsDialog::fillProcessorsCombo() {
    m_processorsCombo->clear();
    QStringList parts;
    SplitString(parts, m_otherProcessors, QLatin1Char(','), 1);
    m_processorsCombo->addItems(parts);
    m_processorsCombo->setCurrentIndex(parts.isEmpty() ? -1 : 0);
}

// Reaches only labels that exist already, so it belongs after buildProjectFields.
void CProjectFieldsDialog::colourClickableLabels() {
    for (const int id : m_clickableIds)
        if (CColorStatic* label = clickable(id)) label->SetClickable(m_app.m_colorclick);
}

// Changes nothing for a user with the edit right; ids without a control are skipped. Disabling a
// clickable label or value also closes its picker, because the click handlers test isEnabled.
void CProjectFieldsDialog::disableWithoutEditRight(const std::vector<int>& ids) {
    if (m_app.m_mayEdit != 0) return;
    for (const int id : ids)
        if (QWidget* w = control(id)) w->setEnabled(false);
}

void CProjectFieldsDialog::limitNumber(const QString& text) {
    // Typing stops at the limit; a stored number that is longer already may still be shortened.
    if (text.size() > kNumberLimit && text.size() > m_numberBefore.size()) {
        // setText moves the cursor to the end, so its old place is worked out first: a character
        // typed at position 3 leaves the cursor at 4 and the text one longer, and 4 - 1 gives 3
        // again.
        const int cursor = m_numberEdit->cursorPosition() - int(text.size() - m_numberBefore.size());
        m_numberEdit->setText(m_numberBefore);
        m_numberEdit->setCursorPosition(std::max(0, cursor));
        return;
    }
    // The accepted text is the one to return to next time. A stored number over the limit gets
    // here each time it is shortened, so it cannot grow back by typing.
    m_numberBefore = text;
}

// With save false it overwrites the controls with the members and returns true. With save true it
// reads the controls into the members and returns false only for a project number over the limit.
// The rowids, the Unix dates and the other processors are not moved here; the pickers keep those
// up to date.
bool CProjectFieldsDialog::UpdateData(bool save) {
    if (!save) {
        m_projectEdit->setText(m_project);
        setStatic(IDC_TYPECODE, m_projectNumber1);
        setStatic(IDC_DESCRIPTION, m_description);
        m_numberEdit->setText(m_projectNumber2);
        // setText does not reach limitNumber, so the text it falls back to is set here; otherwise
        // it would restore the number shown before.
        m_numberBefore = m_projectNumber2;
        setStatic(IDC_PROJECTTYPE, m_projectType);
        setStatic(IDC_COUNTRY, m_country);
        setStatic(IDC_CLIENT, m_client);
        setStatic(IDC_LEADER, m_processor);
        setStatic(IDC_STARTDATE, m_startDateText);
        setStatic(IDC_PLANDATE, m_planDateText);
        setStatic(IDC_ENDDATE, m_endDateText);
        m_reportEdit->setText(m_reportNumber);
        m_commentEdit->setPlainText(m_comment);
        return true;
    }
    const QString number = m_numberEdit->text();
    // Needed beside the limit on typing, because a longer stored number can be shown and left
    // unchanged. The test comes before the first assignment, so a refusal leaves every member as
    // it was.
    if (number.size() > kNumberLimit) {
        ui().messageBox(QStringLiteral("Enter no more than %1 characters.").arg(kNumberLimit));
        m_numberEdit->setFocus();
        return false;
    }
    m_project = m_projectEdit->text();
    // The labels are read back too: with Variant::Label a picker has put the new name only on
    // screen, and this is where the member receives it.
    m_projectNumber1 = controlText(IDC_TYPECODE);
    m_description = controlText(IDC_DESCRIPTION);
    m_projectNumber2 = number;
    m_projectType = controlText(IDC_PROJECTTYPE);
    m_country = controlText(IDC_COUNTRY);
    m_client = controlText(IDC_CLIENT);
    m_processor = controlText(IDC_LEADER);
    m_startDateText = controlText(IDC_STARTDATE);
    m_planDateText = controlText(IDC_PLANDATE);
    m_endDateText = controlText(IDC_ENDDATE);
    m_reportNumber = m_reportEdit->text();
    m_comment = m_commentEdit->toPlainText();
    return true;
}

// Pickers -----------------------------------------------------------------------------------------

namespace {

// One CSelectOne run; true when accepted (Clear gives empty texts).
bool pickOne(CzelmorApp& app, QWidget* parent, const QString& caption, const QString& table,
             const QString& column, const QString& current, QString& name, QString& rowid) {
    // name and rowid are written only after acceptance, so a cancelled run leaves the caller's
    // values alone. Every end code except IDCANCEL counts as accepted.
    CSelectOne dlg(app, parent);
    dlg.m_caption = caption;
    dlg.m_table = table;
    dlg.m_column = column;
    dlg.m_value = current;
    if (ui().runModal(dlg) == platform::IDCANCEL) return false;
    name = dlg.m_value;
    rowid = dlg.m_rowid;
    return true;
}

} // namespace

void CProjectFieldsDialog::OnClient() {
    QString name, rowid;
    if (!pickOne(m_app, this, QStringLiteral("Select client!"), QStringLiteral("clients"),
                 QStringLiteral("client"), m_client, name, rowid))
        return;
    // The rowid is stored in both variants, while the name may wait on the label until
    // UpdateData(true); the two agree again only after that call.
    m_clientId = rowid;
    // Writing just this label leaves text typed into the other fields alone; the branch below
    // refreshes every field from the members.
    if (m_variant == Variant::Label) {
        setStatic(IDC_CLIENT, name);
        return;
    }
    m_client = name;
    UpdateData(false);
}

// Same course as OnClient. The leader comes from the processors table that OnMoreProcessors also
// uses, where m_processor is handed over as the excluded value.
void CProjectFieldsDialog::OnProjectLeader() {
    QString name, rowid;
    if (!pickOne(m_app, this, QStringLiteral("Select project leader!"), QStringLiteral("processors"),
                 QStringLiteral("processor"), m_processor, name, rowid))
        return;
    m_processorId = rowid;
    if (m_variant == Variant::Label) {
        setStatic(IDC_LEADER, name);
        return;
    }
    m_processor = name;
    UpdateData(false);
}

void CProjectFieldsDialog::OnCountry() {
    QString name, rowid;
    if (!pickOne(m_app, this, QStringLiteral("Select country!"), QStringLiteral("countries"),
                 QStringLiteral("country"), m_country, name, rowid))
        return;
    m_countryId = rowid;
    if (m_variant == Variant::Label) {
        // countryPicked finds the new m_countryId here, but m_country and the label still hold the
        // former name.
        countryPicked();
        setStatic(IDC_COUNTRY, name);
        return;
    }
    m_country = name;
    // Called after both members are set and before the refresh, so members it changes appear on
    // screen with the country.
    countryPicked();
    UpdateData(false);
}

// The project type, with its own rowid from projecttypes, is independent of the type code that
// OnProjectTypeCode takes from projectcodes; choosing one does not change the other.
void CProjectFieldsDialog::OnProjectType() {
    QString name, rowid;
    if (!pickOne(m_app, this, QStringLiteral("Select type of project!"), QStringLiteral("projecttypes"),
                 QStringLiteral("projecttype"), m_projectType, name, rowid))
        return;
    m_projectTypeId = rowid;
    if (m_variant == Variant::Label) {
        setStatic(IDC_PROJECTTYPE, name);
        return;
    }
    m_projectType = name;
    UpdateData(false);
}

void CProjectFieldsDialog::OnProjectTypeCode() {
    CSelectTwo dlg(m_app, this);
    dlg.m_caption = QStringLiteral("Select type of project!");
    dlg.m_table = QStringLiteral("projectcodes");
    dlg.m_column1 = QStringLiteral("projectcode");
    dlg.m_column2 = QStringLiteral("description");
    // Column 1 is the code, which is what m_projectNumber1 holds; the match value and this column
    // must stay of the same kind.
    dlg.m_matchColumn = 1;
    dlg.m_matchValue = m_projectNumber1;
    if (ui().runModal(dlg) == platform::IDCANCEL) return;
    // The code is its own key, so no rowid is kept. Its member is set in both variants, unlike the
    // names of the other pickers; with Variant::Label only the description waits for
    // UpdateData(true).
    m_projectNumber1 = dlg.m_value1;
    if (m_variant == Variant::Label) {
        setStatic(IDC_TYPECODE, dlg.m_value1);
        setStatic(IDC_DESCRIPTION, dlg.m_value2);
        return;
    }
    m_description = dlg.m_value2;
    UpdateData(false);
}

void CProjectFieldsDialog::OnMoreProcessors() {
    CSelectMore dlg(m_app, this);
    dlg.m_caption = QStringLiteral("Select processors!");
    dlg.m_masterTable = QStringLiteral("processors");
    dlg.m_masterColumn = QStringLiteral("processor");
    dlg.m_linkTable = QStringLiteral("ppLink");
    dlg.m_keyColumn = QStringLiteral("project_id");
    // The links are keyed by the project's rowid, so m_rowid must be filled before this picker
    // opens.
    dlg.m_keyValue = m_rowid;
    dlg.m_excludedValue = m_processor;
    if (ui().runModal(dlg) == platform::IDCANCEL) return;
    // The chosen names come back joined in one text, and the combo is refilled directly because a
    // refresh by UpdateData would not show them.
    m_otherProcessors = dlg.m_linkedValues;
    fillProcessorsCombo();
}

// date holds Unix seconds as text and text its readable form. An accepted date goes into date at
// once in both variants; with Variant::Label the readable form goes only to the label staticId.
// Cancel leaves both untouched.
void CProjectFieldsDialog::pickDate(const QString& caption, QString& date, QString& text, int staticId) {
    CDatum dlg(this);
    dlg.m_caption = caption;
    // 64 bits: a date after January 2038 opens on its own day.
    dlg.m_time = app::IntegerValue(date);
    if (ui().runModal(dlg) == platform::IDCANCEL) return;
    date = QString::number(dlg.m_time).trimmed();
    if (date.isEmpty()) date = QStringLiteral("0");
    const QString shown = m_app.UnixToDate(date);
    if (m_variant == Variant::Label) {
        setStatic(staticId, shown);
        return;
    }
    text = shown;
    UpdateData(false);
}

// pickDate writes through the references, so the seconds member, the text member and the label id
// passed by each of the three date handlers must belong to the same date.
void CProjectFieldsDialog::OnStartDate() {
    pickDate(QStringLiteral("Date of start:"), m_startDate, m_startDateText, IDC_STARTDATE);
}

void CProjectFieldsDialog::OnPlanDate() {
    pickDate(QStringLiteral("Planed deadline:"), m_planDate, m_planDateText, IDC_PLANDATE);
}

void CProjectFieldsDialog::OnEndDate() {
    pickDate(QStringLiteral("Finished:"), m_endDate, m_endDateText, IDC_ENDDATE);
}

void CProjectFieldsDialog::OnComment() {
    CComment dlg(this);
    dlg.m_caption = commentCaption();
    dlg.m_comment = m_comment;
    if (ui().runModal(dlg) == platform::IDCANCEL) return;
    // Member and edit are set together in both variants. Only this control is refreshed, so text
    // typed into the other fields stays.
    m_comment = dlg.m_comment;
    m_commentEdit->setPlainText(m_comment);
}

// Listings ----------------------------------------------------------------------------------------

QString CProjectFieldsDialog::listingLine(const QString& label, const QString& value, const QString& tail) {
    // Values line up in column 28, after 26 characters of label and a blank. leftJustified does
    // not cut, so a longer label pushes its value to the right.
    return label.leftJustified(26) + QLatin1Char(' ') + value + tail;
}

// Only the first name carries the label; the blanks of the later ones are padded to the same 26
// characters, so the names stand under each other. "A,B" gives "processors:" with A, then 27
// blanks and B.
QString CProjectFieldsDialog::listingProcessors(const QString& otherProcessors) {
    QStringList names;
    SplitString(names, otherProcessors, QLatin1Char(','), 1);
    QString text;
    for (int i = 0; i < names.size(); ++i)
        text += listingLine(i == 0 ? QStringLiteral("processors:") : QString(13, QLatin1Char(' ')), names[i]);
    return text;
}

// Uses the member m_project, so a name just typed counts only after UpdateData(true). The time
// tells listings of one project apart.
QString CProjectFieldsDialog::listingFileName() const {
    return QStringLiteral("%1_%2.txt").arg(m_project).arg(m_app.GetUnixTimeNow());
}

// Returns 1 when the query ran and 0 after showing the statement with its error, so the caller
// need not report it again.
int CProjectFieldsDialog::queryInto(CSqliteDBRecordSet& set, const QString& sql, const std::vector<QString>& values) {
    Statement statement(*m_app.m_mainDb, sql);
    int rc = -1;
    if (statement.ok()) {
        // SQL parameters count from 1: values[0] goes to the first '?'. The order of values must
        // follow the order of the parameters in sql.
        for (size_t i = 0; i < values.size(); ++i)
            statement.bind(int(i) + 1, values[i]);
        rc = set.Query(statement);
    } else {
        // A statement that cannot be prepared leaves its error in the set, so the one message
        // below serves both kinds of failure.
        set.m_errorText = statement.errorText();
    }
    if (rc != CSqliteDBRecordSet::SRS_OK) {
        ui().messageBox(sql + QLatin1Char('\n') + set.m_errorText);
        return 0;
    }
    return 1;
}

#include "moc_ProjectFieldsDialog.cpp"
