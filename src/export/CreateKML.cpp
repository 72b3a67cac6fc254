/*
 * Shows the dialog that collects the parameters of a KML export and writes the file when OK is
 * pressed. The constructor only builds and connects the widgets; OnInitDialog then checks the
 * projection, greys out what the view has no data for and sets the defaults, so it has to run
 * before the dialog is used. Slots keep the enabled states and colours current while the person
 * works. OnOK pulls the controls into members, parameters() packs those members for KmlWriter, and
 * the written file is opened. Widgets are addressed by numeric ids stored as Qt object names,
 * which ties the building code to enable().
 */
#include "export/CreateKML.h"

#include "app/DialogFields.h"
#include "app/zelmorApp.h"
#include "controls/ReplaceQuestion.h"
#include "export/KmlColorButton.h"
#include "export/KmlDialogLogic.h"
#include "export/KmlWriter.h"
#include "mapview/ViewState.h"
#include "platform/Ui.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace mapexport {

namespace {

// The decimal text of an id is the widget's object name, so id 12 becomes "12". Both enable() and
// the search for the OK button rely on this one form.
QString idName(int id) {
    return QString::number(id);
}

// Id 0 leaves the label without an object name, so enable() cannot reach it.
QLabel* makeLabel(const QString& text, int id, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    if (id) label->setObjectName(idName(id));
    return label;
}

// Qt makes radio buttons with the same parent exclusive, so the parent passed here also decides
// which buttons form one choice.
QRadioButton* makeRadio(const QString& text, int id, QWidget* parent) {
    auto* radio = new QRadioButton(text, parent);
    radio->setObjectName(idName(id));
    return radio;
}

QComboBox* makeCombo(int id, const QStringList& items, QWidget* parent) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(idName(id));
    combo->addItems(items);
    return combo;
}

// Item i is pushpin i, so a combo index can be used directly as an icon number: OnInitDialog
// selects by PUSHPIN constant and OnOK stores currentIndex() unchanged. Sorting or filtering this
// list would break both.
QStringList pushpinNames() {
    QStringList names;
    for (int i = 0; i < PUSHPIN_COUNT; ++i)
        names.append(QString::fromLatin1(PushpinListName(i)));
    return names;
}

// The controls of one kind of line: colour, display, point size and annotation.
struct KindIds {
    // Converted with fromLatin1, so the title has to stay within Latin-1.
    const char* title;
    int group;
    // The colour button itself has no id in this table: the constructor makes it with its own id
    // and hands it to makeKindGroup.
    int colorLabel;
    int line;
    int lineAndPoints;
    int sizeLabel;
    int scale;
    int annotationGroup; // 0: the group has no id
    int none;
    int each;
    int interval;
};

// Plain pointers filled by makeKindGroup and then copied into the dialog's members. The widgets
// are owned by their Qt parents, so nothing is deleted through this struct.
struct KindControls {
    QRadioButton* line;
    QRadioButton* lineAndPoints;
    QRadioButton* none;
    QRadioButton* each;
    QLineEdit* interval;
    QComboBox* scale;
};

// Builds one column of the dialog and returns its group box, with the created controls handed back
// through c. The caller still has to put the group into a layout.
QGroupBox* makeKindGroup(const KindIds& ids, KmlColorButton* color, KindControls& c, QWidget* parent) {
    auto* group = new QGroupBox(QString::fromLatin1(ids.title), parent);
    group->setObjectName(idName(ids.group));
    auto* grid = new QGridLayout(group);
    grid->addWidget(makeLabel(QStringLiteral("color:"), ids.colorLabel, group), 0, 0);
    // The button was created as a child of the dialog; moving it into the group makes it follow
    // the group's position and enabled state.
    color->setParent(group);
    grid->addWidget(color, 0, 1);

    // Display and annotation each get a box of their own. With a shared parent the four radio
    // buttons would be one exclusive set, and choosing "none" would clear "line and points".
    auto* display = new QGroupBox(QStringLiteral("Display"), group);
    auto* displayLayout = new QVBoxLayout(display);
    c.line = makeRadio(QStringLiteral("line"), ids.line, display);
    c.lineAndPoints = makeRadio(QStringLiteral("line and points"), ids.lineAndPoints, display);
    displayLayout->addWidget(c.line);
    displayLayout->addWidget(c.lineAndPoints);
    grid->addWidget(display, 1, 0, 1, 2);

    grid->addWidget(makeLabel(QStringLiteral("point size:"), ids.sizeLabel, group), 2, 0);
    c.scale = makeCombo(ids.scale, PointSizeTexts(), group);
    grid->addWidget(c.scale, 2, 1);

    auto* annotation = new QGroupBox(QStringLiteral("point annotation"), group);
    if (ids.annotationGroup) annotation->setObjectName(idName(ids.annotationGroup));
    auto* annotationLayout = new QGridLayout(annotation);
    c.none = makeRadio(QStringLiteral("none"), ids.none, annotation);
    c.each = makeRadio(QStringLiteral("at each n. points"), ids.each, annotation);
    c.interval = new QLineEdit(annotation);
    c.interval->setObjectName(idName(ids.interval));
    c.interval->setMaximumWidth(60);
    annotationLayout->addWidget(c.none, 0, 0, 1, 2);
    annotationLayout->addWidget(c.each, 1, 0);
    annotationLayout->addWidget(c.interval, 1, 1);
    grid->addWidget(annotation, 3, 0, 1, 2);
    return group;
}

} // namespace

// The view may be null, which OnInitDialog and OnOK test for. Neither the view nor the application
// is copied, so both must outlive the dialog.
CCreateKML::CCreateKML(const mapview::ViewState* view, CzelmorApp& app, QWidget* parent)
    : QDialog(parent), m_view(view), m_app(app) {
    setObjectName(idName(IDD));
    setWindowTitle(QStringLiteral("Specify parameters for kml file!"));

    auto* top = new QVBoxLayout(this);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(new QLabel(QStringLiteral("Output file name:"), this));
    m_fileNameEdit = new QLineEdit(this);
    m_fileNameEdit->setObjectName(idName(IDC_FILENAME));
    fileRow->addWidget(m_fileNameEdit, 1);
    top->addLayout(fileRow);

    // The colour buttons must exist before the groups are built, since makeKindGroup places them.
    // The colours passed here are replaced through setColor() in OnInitDialog.
    m_receiverColorButton = new KmlColorButton(IDC_RECEIVER_COLOR, m_receiverColor, this);
    m_sourceColorButton = new KmlColorButton(IDC_SOURCE_COLOR, m_sourceColor, this);
    m_cdpColorButton = new KmlColorButton(IDC_CDP_COLOR, m_cdpColor, this);
    m_permitColorButton = new KmlColorButton(IDC_PERMIT_COLOR, m_permitColor, this);

    // Values are matched to the fields of KindIds by position. Everything after the title is an
    // int, so two swapped ids would still compile and enable() would then act on the wrong widget.
    static const KindIds receiverIds = {
        "receivers",        IDC_RECEIVERS_GROUP,           IDC_RECEIVER_COLOR_LABEL,
        IDC_RECEIVER_LINE,  IDC_RECEIVER_LINE_AND_POINTS,  IDC_RECEIVER_SIZE_LABEL,
        IDC_RECEIVER_SCALE, IDC_RECEIVER_ANNOTATION_GROUP, IDC_RECEIVER_NONE,
        IDC_RECEIVER_EACH,  IDC_RECEIVER_INTERVAL};
    static const KindIds sourceIds = {"sources",        IDC_SOURCES_GROUP,           IDC_SOURCE_COLOR_LABEL,
                                      IDC_SOURCE_LINE,  IDC_SOURCE_LINE_AND_POINTS,  IDC_SOURCE_SIZE_LABEL,
                                      IDC_SOURCE_SCALE, IDC_SOURCE_ANNOTATION_GROUP, IDC_SOURCE_NONE,
                                      IDC_SOURCE_EACH,  IDC_SOURCE_INTERVAL};
    // The 0 stands in the annotationGroup place: the annotation box of this group gets no object
    // name.
    static const KindIds cdpIds = {"cdps ",
                                   IDC_CDPS_GROUP,
                                   IDC_CDP_COLOR_LABEL,
                                   IDC_CDP_LINE,
                                   IDC_CDP_LINE_AND_POINTS,
                                   IDC_CDP_SIZE_LABEL,
                                   IDC_CDP_SCALE,
                                   0,
                                   IDC_CDP_NONE,
                                   IDC_CDP_EACH,
                                   IDC_CDP_INTERVAL};
    KindControls receiver{}, source{}, cdp{};
    auto* kinds = new QHBoxLayout;
    kinds->addWidget(makeKindGroup(receiverIds, m_receiverColorButton, receiver, this));
    kinds->addWidget(makeKindGroup(sourceIds, m_sourceColorButton, source, this));
    kinds->addWidget(makeKindGroup(cdpIds, m_cdpColorButton, cdp, this));
    top->addLayout(kinds);
    m_receiverLine = receiver.line;
    m_receiverLineAndPoints = receiver.lineAndPoints;
    m_receiverNone = receiver.none;
    m_receiverEach = receiver.each;
    m_receiverIntervalEdit = receiver.interval;
    m_receiverScaleCombo = receiver.scale;
    m_sourceLine = source.line;
    m_sourceLineAndPoints = source.lineAndPoints;
    m_sourceNone = source.none;
    m_sourceEach = source.each;
    m_sourceIntervalEdit = source.interval;
    m_sourceScaleCombo = source.scale;
    m_cdpLine = cdp.line;
    m_cdpLineAndPoints = cdp.lineAndPoints;
    m_cdpNone = cdp.none;
    m_cdpEach = cdp.each;
    m_cdpIntervalEdit = cdp.interval;
    m_cdpScaleCombo = cdp.scale;

    auto* lower = new QHBoxLayout;
    auto* permits = new QGroupBox(QStringLiteral("permits"), this);
    permits->setObjectName(idName(IDC_PERMITS_GROUP));
    auto* permitGrid = new QGridLayout(permits);
    permitGrid->addWidget(makeLabel(QStringLiteral("color:"), IDC_PERMIT_COLOR_LABEL, permits), 0, 0);
    // Same move as in makeKindGroup; the permits group is built by hand because it has neither
    // line display nor annotation.
    m_permitColorButton->setParent(permits);
    permitGrid->addWidget(m_permitColorButton, 0, 1);
    auto* permitDisplay = new QGroupBox(QStringLiteral("Display"), permits);
    auto* permitDisplayLayout = new QVBoxLayout(permitDisplay);
    m_permitName = new QCheckBox(QStringLiteral("permit name"), permitDisplay);
    m_permitName->setObjectName(idName(IDC_PERMIT_NAME));
    permitDisplayLayout->addWidget(m_permitName);
    permitGrid->addWidget(permitDisplay, 1, 0, 1, 2);
    lower->addWidget(permits);

    auto* pins = new QGroupBox(QStringLiteral("pins color"), this);
    pins->setObjectName(idName(IDC_PINS_GROUP));
    auto* pinGrid = new QGridLayout(pins);
    m_wellCombo = makeCombo(IDC_WELL_ICON, pushpinNames(), pins);
    m_vspCombo = makeCombo(IDC_VSP_ICON, pushpinNames(), pins);
    m_upholeCombo = makeCombo(IDC_UPHOLE_ICON, pushpinNames(), pins);
    pinGrid->addWidget(makeLabel(QStringLiteral("well:"), IDC_WELL_LABEL, pins), 0, 0);
    pinGrid->addWidget(m_wellCombo, 0, 1);
    pinGrid->addWidget(makeLabel(QStringLiteral("VSP:"), IDC_VSP_LABEL, pins), 1, 0);
    pinGrid->addWidget(m_vspCombo, 1, 1);
    pinGrid->addWidget(makeLabel(QStringLiteral("uphole:"), IDC_UPHOLE_LABEL, pins), 2, 0);
    pinGrid->addWidget(m_upholeCombo, 2, 1);
    lower->addWidget(pins);
    top->addLayout(lower);
    top->addLayout(app::makeOkCancelRow(*this));

    // OK goes through OnOK, which decides whether the dialog ends.
    if (auto* ok = findChild<QPushButton*>(idName(platform::IDOK))) {
        // Drops whatever connections makeOkCancelRow made from this button to the dialog. One left
        // in place could end the dialog even where OnOK returns early to keep it open.
        disconnect(ok, nullptr, this, nullptr);
        connect(ok, &QPushButton::clicked, this, &CCreateKML::OnOK);
    }

    // The slots hang on clicked, which Qt emits for a user's click but not for setChecked().
    // Setting a radio button in code therefore does not run them, and the enabled states must be
    // set separately, as OnInitDialog does.
    connect(m_receiverLine, &QRadioButton::clicked, this, &CCreateKML::OnReceiverLine);
    connect(m_receiverLineAndPoints, &QRadioButton::clicked, this, &CCreateKML::OnReceiverLineAndPoints);
    connect(m_sourceLine, &QRadioButton::clicked, this, &CCreateKML::OnSourceLine);
    connect(m_sourceLineAndPoints, &QRadioButton::clicked, this, &CCreateKML::OnSourceLineAndPoints);
    connect(m_cdpLine, &QRadioButton::clicked, this, &CCreateKML::OnCdpLine);
    connect(m_cdpLineAndPoints, &QRadioButton::clicked, this, &CCreateKML::OnCdpLineAndPoints);
    connect(m_receiverNone, &QRadioButton::clicked, this, &CCreateKML::OnReceiverNone);
    connect(m_receiverEach, &QRadioButton::clicked, this, &CCreateKML::OnReceiverEach);
    connect(m_sourceNone, &QRadioButton::clicked, this, &CCreateKML::OnSourceNone);
    connect(m_sourceEach, &QRadioButton::clicked, this, &CCreateKML::OnSourceEach);
    connect(m_cdpNone, &QRadioButton::clicked, this, &CCreateKML::OnCdpNone);
    connect(m_cdpEach, &QRadioButton::clicked, this, &CCreateKML::OnCdpEach);
    connect(m_receiverColorButton, &QPushButton::clicked, this, &CCreateKML::OnReceiverColor);
    connect(m_sourceColorButton, &QPushButton::clicked, this, &CCreateKML::OnSourceColor);
    connect(m_cdpColorButton, &QPushButton::clicked, this, &CCreateKML::OnCdpColor);
    connect(m_permitColorButton, &QPushButton::clicked, this, &CCreateKML::OnPermitColor);
}

CCreateKML::~CCreateKML() = default;

// Qt's findChildren searches the whole tree below the dialog, so controls inside nested group
// boxes are found too. An id without a widget is skipped silently.
void CCreateKML::enable(std::initializer_list<int> ids, bool enabled) {
    for (int id : ids) {
        const QList<QWidget*> widgets = findChildren<QWidget*>(idName(id));
        for (QWidget* widget : widgets)
            widget->setEnabled(enabled);
    }
}

// Returns false when there is nothing to export from: a projection without a supported conversion,
// which is reported, or a missing view, which is not. On true, members and controls hold the same
// starting values.
bool CCreateKML::OnInitDialog() {
    // The converted id is kept for the writer, while the message below asks for the name by the
    // application's own id.
    m_projectionId = KmlDialogLogic::ProjectionIdOf(m_app.m_currentProjectionId);
    if (!KmlConversion::IsSupported(m_projectionId)) {
        const QString name = m_app.GetProjectionName(m_app.m_currentProjectionId);
        platform::ui().messageBox(QString::fromLatin1(KmlWriter::kNotSolved).arg(name));
        m_supported = false;
        return false;
    }
    // m_supported is left as it was here; OnOK tests m_view separately for this case.
    if (!m_view) return false;
    m_supported = true;
    const mapview::ViewState& v = *m_view;

    enable({IDC_RECEIVER_INTERVAL, IDC_SOURCE_INTERVAL, IDC_CDP_INTERVAL}, false);
    // One source of data is enough to keep the controls: with both counts 0 but one entry in
    // m_xlines they stay enabled. The annotation ids are missing from the list because they depend
    // on the display choice, which cannot be clicked once its radio buttons are disabled.
    if (v.m_receiver2DCount == 0 && v.m_receiver3DCount == 0 && v.m_xlines.empty())
        enable({IDC_RECEIVER_COLOR_LABEL, IDC_RECEIVER_COLOR, IDC_RECEIVER_LINE, IDC_RECEIVER_LINE_AND_POINTS,
                IDC_RECEIVER_SIZE_LABEL, IDC_RECEIVER_SCALE},
               false);
    if (v.m_source2DCount == 0 && v.m_source3DCount == 0 && v.m_inlines.empty())
        enable({IDC_SOURCE_COLOR_LABEL, IDC_SOURCE_COLOR, IDC_SOURCE_LINE, IDC_SOURCE_LINE_AND_POINTS,
                IDC_SOURCE_SIZE_LABEL, IDC_SOURCE_SCALE},
               false);
    if (v.vC.empty() && v.m_poligonPoints.empty())
        enable({IDC_CDP_COLOR_LABEL, IDC_CDP_COLOR, IDC_CDP_LINE, IDC_CDP_LINE_AND_POINTS, IDC_CDP_SIZE_LABEL,
                IDC_CDP_SCALE},
               false);
    if (v.m_permits.empty()) enable({IDC_PERMIT_COLOR_LABEL, IDC_PERMIT_COLOR, IDC_PERMIT_NAME}, false);
    // The VSP icon has no test of its own; it goes with the wells.
    if (v.m_wells.empty()) enable({IDC_WELL_LABEL, IDC_WELL_ICON, IDC_VSP_LABEL, IDC_VSP_ICON}, false);
    if (v.m_upholes.empty()) enable({IDC_UPHOLE_LABEL, IDC_UPHOLE_ICON}, false);

    for (QComboBox* combo : {m_receiverScaleCombo, m_sourceScaleCombo, m_cdpScaleCombo})
        combo->setCurrentIndex(kDefaultSizeIndex);
    m_wellIcon = PUSHPIN_WHITE;
    m_upholeIcon = PUSHPIN_YELLOW;
    m_vspIcon = PUSHPIN_RED;
    m_wellCombo->setCurrentIndex(m_wellIcon);
    m_upholeCombo->setCurrentIndex(m_upholeIcon);
    m_vspCombo->setCurrentIndex(m_vspIcon);
    m_showPermitName = 1;
    m_receiverColor = 0xFFFF00;
    m_sourceColor = 0x0000FF;
    m_cdpColor = 0x00FF00;
    m_permitColor = 0x0080FF;
    // The texts are what parameters() passes on, so they must be derived again whenever a colour
    // changes.
    m_receiverColorText = KmlColorText(m_receiverColor);
    m_sourceColorText = KmlColorText(m_sourceColor);
    m_cdpColorText = KmlColorText(m_cdpColor);
    m_permitColorText = KmlColorText(m_permitColor);

    m_fileName = KmlDialogLogic::ProposeFileName(v);

    m_receiverDisplay = m_sourceDisplay = m_cdpDisplay = KML_DISPLAY_LINE;
    m_receiverAnnotation = m_sourceAnnotation = m_cdpAnnotation = 0;
    // Display starts as a plain line, so the annotation controls start disabled, matching what the
    // three line slots do.
    enable({IDC_RECEIVER_NONE, IDC_RECEIVER_EACH, IDC_RECEIVER_INTERVAL, IDC_SOURCE_NONE, IDC_SOURCE_EACH,
            IDC_SOURCE_INTERVAL, IDC_CDP_NONE, IDC_CDP_EACH, IDC_CDP_INTERVAL},
           false);

    // The members into the controls.
    m_fileNameEdit->setText(m_fileName);
    m_receiverLine->setChecked(true);
    m_sourceLine->setChecked(true);
    m_cdpLine->setChecked(true);
    m_receiverNone->setChecked(true);
    m_sourceNone->setChecked(true);
    m_cdpNone->setChecked(true);
    // The intervals get no default in this method; the fields show what the members already hold.
    m_receiverIntervalEdit->setText(QString::number(m_receiverInterval));
    m_sourceIntervalEdit->setText(QString::number(m_sourceInterval));
    m_cdpIntervalEdit->setText(QString::number(m_cdpInterval));
    m_permitName->setChecked(true);
    m_receiverColorButton->setColor(m_receiverColor);
    m_sourceColorButton->setColor(m_sourceColor);
    m_cdpColorButton->setColor(m_cdpColor);
    m_permitColorButton->setColor(m_permitColor);
    return true;
}

// A line without points has nothing to annotate. Only the enabled state changes: the choice
// between "none" and "each" and the typed interval are kept for a switch back.
void CCreateKML::OnReceiverLine() {
    enable({IDC_RECEIVER_NONE, IDC_RECEIVER_EACH, IDC_RECEIVER_INTERVAL}, false);
}

void CCreateKML::OnReceiverLineAndPoints() {
    enable({IDC_RECEIVER_NONE, IDC_RECEIVER_EACH, IDC_RECEIVER_INTERVAL}, true);
}

void CCreateKML::OnSourceLine() {
    enable({IDC_SOURCE_NONE, IDC_SOURCE_EACH, IDC_SOURCE_INTERVAL}, false);
}

void CCreateKML::OnSourceLineAndPoints() {
    enable({IDC_SOURCE_NONE, IDC_SOURCE_EACH, IDC_SOURCE_INTERVAL}, true);
}

void CCreateKML::OnCdpLine() {
    enable({IDC_CDP_NONE, IDC_CDP_EACH, IDC_CDP_INTERVAL}, false);
}

void CCreateKML::OnCdpLineAndPoints() {
    enable({IDC_CDP_NONE, IDC_CDP_EACH, IDC_CDP_INTERVAL}, true);
}

// The member set here is refreshed from the radio button in moveControls, which is why the source
// and cdp counterparts can do without an assignment.
void CCreateKML::OnReceiverNone() {
    m_receiverAnnotation = 0;
    enable({IDC_RECEIVER_INTERVAL}, false);
}

void CCreateKML::OnReceiverEach() {
    m_receiverAnnotation = 1;
    enable({IDC_RECEIVER_INTERVAL}, true);
}

void CCreateKML::OnSourceNone() {
    enable({IDC_SOURCE_INTERVAL}, false);
}

void CCreateKML::OnSourceEach() {
    enable({IDC_SOURCE_INTERVAL}, true);
}

void CCreateKML::OnCdpNone() {
    enable({IDC_CDP_INTERVAL}, false);
}

void CCreateKML::OnCdpEach() {
    enable({IDC_CDP_INTERVAL}, true);
}

// Works on a copy, so a cancelled choice leaves the old colour untouched. On success the number,
// its KML text and the button change together; the number seeds the next choice and the text goes
// into the export.
bool CCreateKML::chooseColor(KmlColorButton* button, platform::ColorRef& color, QString& text) {
    platform::ColorRef chosen = color;
    if (!platform::ui().chooseColor(this, chosen)) return false;
    color = chosen;
    text = KmlColorText(color);
    button->setColor(color);
    update();
    return true;
}

void CCreateKML::OnReceiverColor() {
    chooseColor(m_receiverColorButton, m_receiverColor, m_receiverColorText);
}

void CCreateKML::OnSourceColor() {
    chooseColor(m_sourceColorButton, m_sourceColor, m_sourceColorText);
}

void CCreateKML::OnCdpColor() {
    chooseColor(m_cdpColorButton, m_cdpColor, m_cdpColorText);
}

void CCreateKML::OnPermitColor() {
    chooseColor(m_permitColorButton, m_permitColor, m_permitColorText);
}

// Reads the radio buttons before the number fields, so display and annotation are current even if
// an interval is refused. With a bad source interval, for example, the receiver interval has been
// taken and the cdp field is not read.
void CCreateKML::moveControls() {
    m_receiverDisplay = m_receiverLineAndPoints->isChecked() ? KML_DISPLAY_LINE_AND_POINTS : KML_DISPLAY_LINE;
    m_sourceDisplay = m_sourceLineAndPoints->isChecked() ? KML_DISPLAY_LINE_AND_POINTS : KML_DISPLAY_LINE;
    m_cdpDisplay = m_cdpLineAndPoints->isChecked() ? KML_DISPLAY_LINE_AND_POINTS : KML_DISPLAY_LINE;
    m_receiverAnnotation = m_receiverEach->isChecked() ? 1 : 0;
    m_sourceAnnotation = m_sourceEach->isChecked() ? 1 : 0;
    m_cdpAnnotation = m_cdpEach->isChecked() ? 1 : 0;
    // A field that is not a number is reported and ends the exchange; OK goes on with what was moved.
    if (!app::readIntField(*m_receiverIntervalEdit, m_receiverInterval)) return;
    if (!app::readIntField(*m_sourceIntervalEdit, m_sourceInterval)) return;
    app::readIntField(*m_cdpIntervalEdit, m_cdpInterval);
}

// Takes the members as they stand and checks nothing, so OnOK must have finished updating them. No
// annotation flag is passed: an interval of 0 carries "none".
KmlParameters CCreateKML::parameters() const {
    KmlParameters p;
    p.m_projectionId = m_projectionId;
    p.m_fileName = m_fileName;
    p.m_receiverDisplay = m_receiverDisplay;
    p.m_sourceDisplay = m_sourceDisplay;
    p.m_cdpDisplay = m_cdpDisplay;
    p.m_receiverInterval = m_receiverInterval;
    p.m_sourceInterval = m_sourceInterval;
    p.m_cdpInterval = m_cdpInterval;
    p.m_showPermitName = m_showPermitName;
    p.m_styles.m_receiverScale = m_receiverScale;
    p.m_styles.m_sourceScale = m_sourceScale;
    p.m_styles.m_cdpScale = m_cdpScale;
    p.m_styles.m_receiverColorText = m_receiverColorText;
    p.m_styles.m_sourceColorText = m_sourceColorText;
    p.m_styles.m_cdpColorText = m_cdpColorText;
    p.m_styles.m_permitColorText = m_permitColorText;
    p.m_styles.m_wellIcon = m_wellIcon;
    p.m_styles.m_vspIcon = m_vspIcon;
    p.m_styles.m_upholeIcon = m_upholeIcon;
    return p;
}

void CCreateKML::OnOK() {
    // Ends as a cancel when OnInitDialog found no usable projection or there is no view, which is
    // dereferenced further down.
    if (!m_supported || !m_view) {
        done(platform::IDCANCEL);
        return;
    }
    // Must come before the intervals are zeroed below, because it loads them from the fields
    // again.
    moveControls();
    // Only a plain name in the working directory: folders typed into the name are dropped.
    m_fileName = KmlDialogLogic::PlainFileName(m_fileNameEdit->text());
    // The dialog stays open so that a name can be typed; nothing has been written yet.
    if (m_fileName.isEmpty()) {
        platform::ui().messageBox(QString::fromLatin1(kSpecifyFileName));
        return;
    }
    // Point sizes travel as the text shown in the combo, icons as the index.
    m_receiverScale = m_receiverScaleCombo->currentText();
    m_sourceScale = m_sourceScaleCombo->currentText();
    m_cdpScale = m_cdpScaleCombo->currentText();
    m_showPermitName = m_permitName->isChecked() ? 1 : 0;
    m_wellIcon = m_wellCombo->currentIndex();
    m_vspIcon = m_vspCombo->currentIndex();
    m_upholeIcon = m_upholeCombo->currentIndex();
    // With "none" chosen and 10 in the field, the writer gets 0. The field itself keeps its 10, so
    // if the person declines to replace a file, picks "each" and presses OK again, moveControls
    // brings the 10 back.
    if (m_receiverAnnotation == 0) m_receiverInterval = 0;
    if (m_sourceAnnotation == 0) m_sourceInterval = 0;
    if (m_cdpAnnotation == 0) m_cdpInterval = 0;

    m_kmlPath = KmlWriter::KmlPath(m_app.m_workingDirectory, m_fileName);
    // An existing file is replaced only when the person says so; otherwise the dialog stays on the name.
    if (!controls::MayReplace(m_kmlPath)) {
        m_fileNameEdit->setFocus();
        m_fileNameEdit->selectAll();
        return;
    }
    // The parameters are gathered only now, after names, scales, icons and intervals are final.
    // The callback refers to this local writer, so it may not be used after OnOK returns.
    KmlWriter writer(*m_view, parameters());
    const platform::Status saved = KmlWriter::SaveDocument(
        m_kmlPath, [&writer](QIODevice& device) { return writer.WriteKmlFile(device); });
    // The status decides between opening the new document and showing the reason for the failure.
    if (saved)
        platform::ui().openDocument(m_kmlPath);
    else
        platform::ui().messageBox(saved.message());
    // The dialog closes after a failed write too; its message said what happened.
    done(platform::IDOK);
}

// Qt calls this for Escape and for closing the window. Ending with the platform's code gives the
// caller the same result as the early exit in OnOK.
void CCreateKML::reject() {
    done(platform::IDCANCEL);
}

} // namespace mapexport

#include "moc_CreateKML.cpp"
