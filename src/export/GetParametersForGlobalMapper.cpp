/*
 * Collects the output file name and the display choices for receiver points, source points and CDP
 * lines. The constructor only builds and connects the controls; the first show runs OnInitDialog,
 * which fills the lists, disables what does not apply to the displayed data and loads the members
 * through LoadControls. OnOK goes the other way: SaveControls reads the fields back, the values
 * are checked, and only then are the list choices stored and the dialog ended with IDOK. Radio
 * choices are held as the modes 0, 1 and 2, and mode 2 is the one that uses a step.
 */
#include "export/GetParametersForGlobalMapper.h"

#include "app/DialogFields.h"
#include "platform/Ui.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace mapexport {

namespace {

// OnOK stores both the text and the position of a chosen colour, so reordering this list changes
// the stored indices: blue is 0 and yellow is 5.
const QStringList& colours() {
    static const QStringList list = {QStringLiteral("blue"),   QStringLiteral("green"),
                                     QStringLiteral("orange"), QStringLiteral("red"),
                                     QStringLiteral("white"),  QStringLiteral("yellow")};
    return list;
}

// Stores the control id as the object name, which is how OnInitDialog finds labels and groups that
// have no member of their own. Returning the widget lets the call stand inside an assignment or
// addWidget.
template <class W> W* named(W* widget, int id) {
    widget->setObjectName(QString::number(id));
    return widget;
}

// A group of three radio buttons in a box; the button ids are the modes 0, 1 and 2.
QButtonGroup* radios(QWidget* owner, QVBoxLayout* into, const QString& title, const int (&ids)[3],
                     const char* const (&texts)[3], QGroupBox** boxOut = nullptr, int boxId = 0) {
    auto* box = new QGroupBox(title, owner);
    if (boxId) box->setObjectName(QString::number(boxId));
    auto* layout = new QVBoxLayout(box);
    auto* group = new QButtonGroup(owner);
    for (int i = 0; i < 3; ++i) {
        auto* button = named(new QRadioButton(QString::fromLatin1(texts[i]), box), ids[i]);
        // The position becomes the button id, so the order of the texts must match the modes: the
        // third button is mode 2.
        group->addButton(button, i);
        layout->addWidget(button);
    }
    into->addWidget(box);
    if (boxOut) *boxOut = box;
    return group;
}

// A mode with no button, such as -1, leaves the group as it is.
void select(QButtonGroup* group, int mode) {
    if (QAbstractButton* b = group->button(mode)) b->setChecked(true);
}

// Gives -1 when no button of the group is checked.
int mode(const QButtonGroup* group) {
    return group->checkedId();
}

} // namespace

// Leaves the lists empty and the fields blank, because the values come from members the caller may
// still set before the dialog is shown. Every control that OnInitDialog looks up by id must get
// its object name here.
CGetParametersForGlobalMapper::CGetParametersForGlobalMapper(const Shown& shown, QWidget* parent)
    : QDialog(parent), m_shown(shown) {
    setObjectName(QString::number(IDD));
    setWindowTitle(QStringLiteral("Get parameters for Global Mapper!"));
    auto* top = new QVBoxLayout(this);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(new QLabel(QStringLiteral("Output file name:"), this));
    m_fileEdit = named(new QLineEdit(this), IDC_FILENAME);
    fileRow->addWidget(m_fileEdit, 1);
    top->addLayout(fileRow);

    static const char* const pointTexts[3] = {"none", "at first and last points", "at each n. points"};
    static const char* const nameTexts[3] = {"none", "at first and last point", "at each annotated points"};
    auto* groups = new QHBoxLayout;
    top->addLayout(groups);

    // Receiver points.
    auto* receivers = new QGroupBox(QStringLiteral("receiver points"), this);
    auto* r = new QVBoxLayout(receivers);
    auto* rGrid = new QGridLayout;
    rGrid->addWidget(named(new QLabel(QStringLiteral("color:"), receivers), IDC_RECEIVERCOLOR_LABEL), 0, 0);
    m_receiverColorCombo = named(new QComboBox(receivers), IDC_RECEIVERCOLOR);
    rGrid->addWidget(m_receiverColorCombo, 0, 1);
    rGrid->addWidget(new QLabel(QStringLiteral("size:"), receivers), 1, 0);
    m_receiverSizeCombo = named(new QComboBox(receivers), IDC_RECEIVERSIZE);
    rGrid->addWidget(m_receiverSizeCombo, 1, 1);
    r->addLayout(rGrid);
    m_receiverModes = radios(receivers, r, QStringLiteral("point annotation"),
                             {IDC_RECEIVER_NONE, IDC_RECEIVER_ENDS, IDC_RECEIVER_EVERYN}, pointTexts);
    m_receiverStepEdit = named(new QLineEdit(receivers), IDC_RECEIVERSTEP);
    r->addWidget(m_receiverStepEdit);
    m_receiverNameModes =
        radios(receivers, r, QStringLiteral("line name annotation"),
               {IDC_RECEIVERNAME_NONE, IDC_RECEIVERNAME_ENDS, IDC_RECEIVERNAME_ANNOTATED}, nameTexts);
    groups->addWidget(receivers);

    // Source points.
    auto* sources = new QGroupBox(QStringLiteral("source points"), this);
    auto* s = new QVBoxLayout(sources);
    auto* sGrid = new QGridLayout;
    sGrid->addWidget(named(new QLabel(QStringLiteral("color:"), sources), IDC_SOURCECOLOR_LABEL), 0, 0);
    m_sourceColorCombo = named(new QComboBox(sources), IDC_SOURCECOLOR);
    sGrid->addWidget(m_sourceColorCombo, 0, 1);
    sGrid->addWidget(new QLabel(QStringLiteral("size:"), sources), 1, 0);
    m_sourceSizeCombo = named(new QComboBox(sources), IDC_SOURCESIZE);
    sGrid->addWidget(m_sourceSizeCombo, 1, 1);
    s->addLayout(sGrid);
    m_sourceModes = radios(sources, s, QStringLiteral("point annotation"),
                           {IDC_SOURCE_NONE, IDC_SOURCE_ENDS, IDC_SOURCE_EVERYN}, pointTexts);
    m_sourceStepEdit = named(new QLineEdit(sources), IDC_SOURCESTEP);
    s->addWidget(m_sourceStepEdit);
    m_sourceNameModes =
        radios(sources, s, QStringLiteral("line name annotation"),
               {IDC_SOURCENAME_NONE, IDC_SOURCENAME_ENDS, IDC_SOURCENAME_ANNOTATED}, nameTexts);
    groups->addWidget(sources);

    // CDP lines.
    auto* cdp = named(new QGroupBox(QStringLiteral("CDP lines"), this), IDC_CDP_GROUP);
    auto* c = new QVBoxLayout(cdp);
    auto* cGrid = new QGridLayout;
    cGrid->addWidget(named(new QLabel(QStringLiteral("color:"), cdp), IDC_CDPCOLOR_LABEL), 0, 0);
    m_cdpColorCombo = named(new QComboBox(cdp), IDC_CDPCOLOR);
    cGrid->addWidget(m_cdpColorCombo, 0, 1);
    cGrid->addWidget(named(new QLabel(QStringLiteral("width:"), cdp), IDC_CDPWIDTH_LABEL), 1, 0);
    m_cdpWidthCombo = named(new QComboBox(cdp), IDC_CDPWIDTH);
    cGrid->addWidget(m_cdpWidthCombo, 1, 1);
    c->addLayout(cGrid);
    static const char* const cdpTexts[3] = {"none", "at first and last points", "at each n. points:"};
    // This box gets an id of its own because OnInitDialog disables it by id when there are no CDP
    // lines.
    m_cdpModes = radios(cdp, c, QStringLiteral("point annotation"),
                        {IDC_CDP_NONE, IDC_CDP_ENDS, IDC_CDP_EVERYN}, cdpTexts, nullptr, IDC_CDPPOINT_GROUP);
    m_cdpStepEdit = named(new QLineEdit(cdp), IDC_CDPSTEP);
    c->addWidget(m_cdpStepEdit);
    m_cdpNameModes = radios(cdp, c, QStringLiteral("line name annotation"),
                            {IDC_CDPNAME_NONE, IDC_CDPNAME_ENDS, IDC_CDPNAME_ANNOTATED}, nameTexts);
    groups->addWidget(cdp);

    QPushButton* ok = nullptr;
    top->addLayout(app::makeOkCancelRow(*this, &ok));
    if (ok) {
        // Cuts the button's existing connections to this dialog first, so that a click runs OnOK
        // alone and a refused entry keeps the dialog open.
        disconnect(ok, nullptr, this, nullptr);
        connect(ok, &QPushButton::clicked, this, &CGetParametersForGlobalMapper::OnOK);
    }
    // The groups must already be filled here: button(0) to button(2) exist because radios() gave
    // the buttons these ids.
    connect(m_receiverModes->button(0), &QAbstractButton::clicked, this,
            [this] { OnReceiverAnnotationNone(); });
    connect(m_receiverModes->button(1), &QAbstractButton::clicked, this,
            [this] { OnReceiverAnnotationEnds(); });
    connect(m_receiverModes->button(2), &QAbstractButton::clicked, this,
            [this] { OnReceiverAnnotationEveryN(); });
    connect(m_sourceModes->button(0), &QAbstractButton::clicked, this, [this] { OnSourceAnnotationNone(); });
    connect(m_sourceModes->button(1), &QAbstractButton::clicked, this, [this] { OnSourceAnnotationEnds(); });
    connect(m_sourceModes->button(2), &QAbstractButton::clicked, this,
            [this] { OnSourceAnnotationEveryN(); });
}

// Runs once, from showEvent or from OnOK, whichever comes first. The lists must be filled before
// their defaults are chosen, and the file name needs its default before LoadControls copies it
// into the field.
void CGetParametersForGlobalMapper::OnInitDialog() {
    m_initialised = true;
    m_receiverStepEdit->setEnabled(false);
    m_sourceStepEdit->setEnabled(false);
    // Without CDP lines the whole group is disabled. A disabled group box also disables its
    // children, which covers the line name buttons that are not in the list.
    if (m_shown.cdpLines == 0)
        for (int id : {IDC_CDP_GROUP, IDC_CDPCOLOR_LABEL, IDC_CDPCOLOR, IDC_CDPWIDTH_LABEL, IDC_CDPWIDTH,
                       IDC_CDPPOINT_GROUP, IDC_CDP_NONE, IDC_CDP_ENDS, IDC_CDP_EVERYN, IDC_CDPSTEP})
            if (auto* w = findChild<QWidget*>(QString::number(id))) w->setEnabled(false);
    // Only the colour choice is disabled, and only when neither 2D nor 3D receivers are displayed;
    // the size and annotation controls stay as they are. The sources below follow the same rule.
    if (m_shown.receivers2D == 0 && m_shown.receivers3D == 0) {
        // The lookup result is used without a null test, so the constructor must keep giving the
        // label this id.
        findChild<QWidget*>(QString::number(IDC_RECEIVERCOLOR_LABEL))->setEnabled(false);
        m_receiverColorCombo->setEnabled(false);
    }
    if (m_shown.sources2D == 0 && m_shown.sources3D == 0) {
        findChild<QWidget*>(QString::number(IDC_SOURCECOLOR_LABEL))->setEnabled(false);
        m_sourceColorCombo->setEnabled(false);
    }
    // An empty name is replaced only here. If the user clears the field later, OnOK refuses it.
    if (m_fileName.isEmpty()) m_fileName = QStringLiteral("tempfile");
    for (QComboBox* combo : {m_receiverColorCombo, m_sourceColorCombo, m_cdpColorCombo}) {
        // Clearing first keeps the items from doubling if this method runs again.
        combo->clear();
        combo->addItems(colours());
    }
    for (QComboBox* combo : {m_receiverSizeCombo, m_sourceSizeCombo}) {
        combo->clear();
        combo->addItems({QStringLiteral("small"), QStringLiteral("large")});
    }
    m_cdpWidthCombo->clear();
    for (int i = 1; i <= 5; ++i)
        m_cdpWidthCombo->addItem(QString::number(i));
    // On a list that cannot be edited, setCurrentText selects the matching item and does nothing
    // without a match. These words must therefore be spelled as in the lists, or the first item
    // stays selected.
    m_receiverColorCombo->setCurrentText(QStringLiteral("yellow"));
    m_receiverSizeCombo->setCurrentText(QStringLiteral("large"));
    m_sourceColorCombo->setCurrentText(QStringLiteral("red"));
    m_sourceSizeCombo->setCurrentText(QStringLiteral("small"));
    m_cdpColorCombo->setCurrentText(QStringLiteral("yellow"));
    // Unlike the colours and sizes, which start from fixed defaults, the width comes from its
    // member. The index is one less than the width shown: index 2 selects "3", and an index
    // outside 0 to 4 selects nothing.
    m_cdpWidthCombo->setCurrentIndex(m_cdpLineWidthIndex >= 0 && m_cdpLineWidthIndex < 5 ? m_cdpLineWidthIndex
                                                                                         : -1);
    LoadControls();
}

// Copies members into controls and expects usable values in them, so OnInitDialog calls it last.
void CGetParametersForGlobalMapper::LoadControls() {
    m_fileEdit->setText(m_fileName);
    m_receiverStepEdit->setText(QString::number(m_receiverAnnotationStep));
    m_sourceStepEdit->setText(QString::number(m_sourceAnnotationStep));
    select(m_receiverModes, m_receiverAnnotation);
    select(m_sourceModes, m_sourceAnnotation);
    select(m_sourceNameModes, m_sourceLineNameAnnotation);
    select(m_cdpModes, m_cdpPointAnnotation);
    select(m_cdpNameModes, m_cdpLineNameAnnotation);
}

// Stops at the first step field that cannot be read. The file name is stored before that, so it
// may have changed even when the result is false. The list choices are not read here; OnOK takes
// them after its checks.
bool CGetParametersForGlobalMapper::SaveControls() {
    m_fileName = m_fileEdit->text();
    // The step is read whatever mode is chosen, so an unreadable text stops OnOK even when the
    // mode does not use the step.
    if (!app::readIntField(*m_receiverStepEdit, m_receiverAnnotationStep)) return false;
    if (!app::readIntField(*m_sourceStepEdit, m_sourceAnnotationStep)) return false;
    m_receiverAnnotation = mode(m_receiverModes);
    m_sourceAnnotation = mode(m_sourceModes);
    m_sourceLineNameAnnotation = mode(m_sourceNameModes);
    m_cdpPointAnnotation = mode(m_cdpModes);
    m_cdpLineNameAnnotation = mode(m_cdpNameModes);
    return true;
}

// The step field is usable only in mode 2. The button group has already switched when the click
// arrives, so the mode read here is the new one.
void CGetParametersForGlobalMapper::OnReceiverAnnotationNone() {
    m_receiverAnnotation = mode(m_receiverModes);
    m_receiverStepEdit->setEnabled(m_receiverAnnotation == 2);
}

// Changes only the step field; the mode itself reaches its member when SaveControls reads the
// group.
void CGetParametersForGlobalMapper::OnReceiverAnnotationEnds() {
    m_receiverStepEdit->setEnabled(false);
}

void CGetParametersForGlobalMapper::OnReceiverAnnotationEveryN() {
    m_receiverStepEdit->setEnabled(true);
}

// Works as for the receivers, on the source group and its own step field.
void CGetParametersForGlobalMapper::OnSourceAnnotationNone() {
    m_sourceAnnotation = mode(m_sourceModes);
    m_sourceStepEdit->setEnabled(m_sourceAnnotation == 2);
}

void CGetParametersForGlobalMapper::OnSourceAnnotationEnds() {
    m_sourceStepEdit->setEnabled(false);
}

// Opens the step field for typing; the value is read and checked only in OnOK.
void CGetParametersForGlobalMapper::OnSourceAnnotationEveryN() {
    m_sourceStepEdit->setEnabled(true);
}

// Each failed check returns without calling done, so the dialog stays open for a correction.
void CGetParametersForGlobalMapper::OnOK() {
    // If OnOK is called before the dialog was ever shown, the controls are still blank. Filling
    // them first lets the defaults be read back instead of empty texts and an index of -1.
    if (!m_initialised) OnInitDialog();
    if (!SaveControls()) return;
    if (m_fileName.isEmpty()) {
        platform::ui().messageBox(QString::fromLatin1(kSpecifyFileName));
        return;
    }
    // The export divides the point numbers by the step of "at each n. points".
    if ((m_receiverAnnotation == 2 && m_receiverAnnotationStep < 1) ||
        (m_sourceAnnotation == 2 && m_sourceAnnotationStep < 1)) {
        platform::ui().messageBox(QString::fromLatin1(kSpecifyStep));
        return;
    }
    // Stored after all checks, so a refused OK leaves the colour, size and width members as they
    // were. Each colour and the width are kept both as index and as text, the sizes as index only:
    // 0 for small and 1 for large.
    m_receiverColorIndex = m_receiverColorCombo->currentIndex();
    m_receiverColor = m_receiverColorCombo->currentText();
    m_receiverSizeIndex = m_receiverSizeCombo->currentIndex();
    m_sourceColorIndex = m_sourceColorCombo->currentIndex();
    m_sourceColor = m_sourceColorCombo->currentText();
    m_sourceSizeIndex = m_sourceSizeCombo->currentIndex();
    m_cdpLineColorIndex = m_cdpColorCombo->currentIndex();
    m_cdpLineColor = m_cdpColorCombo->currentText();
    m_cdpLineWidthIndex = m_cdpWidthCombo->currentIndex();
    m_cdpLineWidth = m_cdpWidthCombo->currentText();
    done(platform::IDOK);
}

// QDialog also sends Escape and the window's close button through reject, so these end with
// IDCANCEL too. No member is written here.
void CGetParametersForGlobalMapper::reject() {
    done(platform::IDCANCEL);
}

void CGetParametersForGlobalMapper::showEvent(QShowEvent* event) {
    // Fills the controls before the first display only, so a dialog that is hidden and shown again
    // keeps what the user entered.
    if (!m_initialised) OnInitDialog();
    QDialog::showEvent(event);
}

} // namespace mapexport

#include "moc_GetParametersForGlobalMapper.cpp"
