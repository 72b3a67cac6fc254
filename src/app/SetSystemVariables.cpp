/*
 * Builds the settings dialog and moves its values between members and controls. The constructor
 * creates and wires the controls, and the first show fills them from the members. After that the
 * folders, the editor path and the radio choices go back into the members as they change, while
 * the counts and the check box are read on OK. OK stores the counts once every check has passed;
 * members changed before a Cancel keep their new values, so they count only after IDOK.
 */
#include "app/SetSystemVariables.h"

#include "app/DialogFields.h"
#include "app/zelmorApp.h"
#include "platform/Ui.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The object name is the decimal id, which is what control() searches for: 1316 becomes "1316".
// The edit has no validator, so text that is no number stays until OnOK refuses it.
QLineEdit* countEdit(int id, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::number(id));
    edit->setMaximumWidth(80);
    return edit;
}

// The parent must be the group's own box. Qt makes radio buttons with the same parent exclusive,
// so with the dialog as parent only one of the four could be checked.
QRadioButton* radio(const QString& text, int id, QWidget* parent) {
    auto* button = new QRadioButton(text, parent);
    button->setObjectName(QString::number(id));
    return button;
}

QLabel* pathText(int id, QWidget* parent) {
    auto* text = new QLabel(parent);
    text->setObjectName(QString::number(id));
    text->setFrameShape(QFrame::StyledPanel);
    text->setFrameShadow(QFrame::Sunken);
    // Plain text keeps a folder name that contains markup characters from being shown as rich
    // text.
    text->setTextFormat(Qt::PlainText);
    text->setMinimumWidth(360);
    return text;
}

} // namespace

// Only creates and connects the controls. No member is shown yet, so the caller can still set them
// between construction and the first show.
CSetSystemVariables::CSetSystemVariables(CzelmorApp& app, QWidget* parent) : QDialog(parent), m_app(app) {
    setObjectName(QString::number(IDD));
    setWindowTitle(QStringLiteral("Set system variables!"));

    auto* workingLabel = app::makeClickLabel(QStringLiteral("Working directory:"),
                                             IDC_WORKING_DIRECTORY_LABEL, app.m_colorclick, this);
    m_workingDirectoryText = pathText(IDC_WORKING_DIRECTORY, this);
    auto* segyLabel =
        app::makeClickLabel(QStringLiteral("SEGY files:"), IDC_SEGY_DIRECTORY_LABEL, app.m_colorclick, this);
    m_segyDirectoryText = pathText(IDC_SEGY_DIRECTORY, this);
    auto* editorLabel = app::makeClickLabel(QStringLiteral("select text editor:"), IDC_TEXT_EDITOR_LABEL,
                                            app.m_colorclick, this);
    m_textEditorEdit = new QLineEdit(this);
    m_textEditorEdit->setObjectName(QString::number(IDC_TEXT_EDITOR));
    auto* defaultEditor = new QPushButton(QStringLiteral("Default"), this);
    defaultEditor->setObjectName(QString::number(IDC_DEFAULT_TEXT_EDITOR));
    // Push buttons in a QDialog are auto-default; without this, Enter in an edit could press
    // Default and replace the editor path.
    defaultEditor->setAutoDefault(false);

    auto* paths = new QGridLayout;
    paths->addWidget(workingLabel, 0, 0);
    // Spans columns 1 and 2, because only the editor row has a button in column 2.
    paths->addWidget(m_workingDirectoryText, 0, 1, 1, 2);
    paths->addWidget(segyLabel, 1, 0);
    paths->addWidget(m_segyDirectoryText, 1, 1, 1, 2);
    paths->addWidget(editorLabel, 2, 0);
    paths->addWidget(m_textEditorEdit, 2, 1);
    paths->addWidget(defaultEditor, 2, 2);
    paths->setColumnStretch(1, 1);

    m_loadUnfilteredCheck = new QCheckBox(QStringLiteral("Load unfiltered tables:"), this);
    m_loadUnfilteredCheck->setObjectName(QString::number(IDC_LOAD_UNFILTERED));
    // Right to left puts the box after its text, next to the note.
    m_loadUnfilteredCheck->setLayoutDirection(Qt::RightToLeft);
    auto* note = new QLabel(QStringLiteral("( Should be set only in emergency cases !)"), this);
    auto* unfiltered = new QHBoxLayout;
    unfiltered->addWidget(m_loadUnfilteredCheck);
    unfiltered->addWidget(note);
    unfiltered->addStretch(1);

    auto* counts =
        new QGroupBox(QStringLiteral("# of objects listed in 'Displayed objects' combo box"), this);
    m_listedWellsEdit = countEdit(IDC_LISTED_WELLS, counts);
    m_listedWellsInFrameEdit = countEdit(IDC_LISTED_WELLS_IN_FRAME, counts);
    m_listedUpholesEdit = countEdit(IDC_LISTED_UPHOLES, counts);
    auto* countGrid = new QGridLayout(counts);
    countGrid->addWidget(new QLabel(QStringLiteral("wells:"), counts), 0, 0);
    countGrid->addWidget(m_listedWellsEdit, 0, 1);
    countGrid->addWidget(new QLabel(QStringLiteral("wells in frame:"), counts), 1, 0);
    countGrid->addWidget(m_listedWellsInFrameEdit, 1, 1);
    countGrid->addWidget(new QLabel(QStringLiteral("upholes:"), counts), 2, 0);
    countGrid->addWidget(m_listedUpholesEdit, 2, 1);

    // Each radio group is exclusive within its own box, so a click sets exactly its own value.
    auto* sps = new QGroupBox(QStringLiteral("SPS database"), this);
    m_unitedRadio = radio(QStringLiteral("United"), IDC_UNITED, sps);
    m_separatedRadio = radio(QStringLiteral("Separated"), IDC_SEPARATED, sps);
    auto* spsBox = new QVBoxLayout(sps);
    spsBox->addWidget(m_unitedRadio);
    spsBox->addWidget(m_separatedRadio);

    auto* lines = new QGroupBox(QStringLiteral("Lines table"), this);
    m_modalRadio = radio(QStringLiteral("modal dialog"), IDC_MODAL_LINES, lines);
    m_modelessRadio = radio(QStringLiteral("modeless"), IDC_MODELESS_LINES, lines);
    auto* linesBox = new QVBoxLayout(lines);
    linesBox->addWidget(m_modalRadio);
    linesBox->addWidget(m_modelessRadio);

    auto* choices = new QHBoxLayout;
    choices->addWidget(counts);
    choices->addWidget(sps);
    choices->addWidget(lines);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(paths);
    layout->addLayout(unfiltered);
    layout->addLayout(choices);
    layout->addLayout(app::makeOkCancelRow(*this));

    connect(workingLabel, &QPushButton::clicked, this, &CSetSystemVariables::OnBrowseWorkingDirectory);
    connect(segyLabel, &QPushButton::clicked, this, &CSetSystemVariables::OnBrowseSegyDirectory);
    connect(editorLabel, &QPushButton::clicked, this, &CSetSystemVariables::OnBrowseTextEditor);
    connect(defaultEditor, &QPushButton::clicked, this, &CSetSystemVariables::OnDefaultTextEditor);
    // textChanged also fires on setText, so a picked or default path reaches m_textEditor the same
    // way as a typed one.
    connect(m_textEditorEdit, &QLineEdit::textChanged, this, &CSetSystemVariables::OnChangeTextEditor);
    // clicked does not fire on setChecked, so writeControls can set the radios without these
    // handlers writing back to the members.
    connect(m_modalRadio, &QRadioButton::clicked, this, [this] { m_modelessLines = 0; });
    connect(m_modelessRadio, &QRadioButton::clicked, this, [this] { m_modelessLines = 1; });
    connect(m_unitedRadio, &QRadioButton::clicked, this, [this] { m_separated = 0; });
    connect(m_separatedRadio, &QRadioButton::clicked, this, [this] { m_separated = 1; });
}

CSetSystemVariables::~CSetSystemVariables() = default;

// The search is recursive, so it also finds controls inside the group boxes, such as 1381 in the
// SPS box. An id without a control gives nullptr.
QWidget* CSetSystemVariables::control(int id) const {
    return findChild<QWidget*>(QString::number(id));
}

// Any nonzero flag selects the second choice: m_separated of 2 checks Separated, and a later OK
// stores it as 1.
void CSetSystemVariables::writeControls() {
    m_workingDirectoryText->setText(m_workingDirectory);
    m_segyDirectoryText->setText(m_segyDirectory);
    // Setting even the same text would move the cursor to the end and clear the undo history.
    if (m_textEditorEdit->text() != m_textEditor) m_textEditorEdit->setText(m_textEditor);
    m_loadUnfilteredCheck->setChecked(m_loadUnfiltered != 0);
    m_listedWellsEdit->setText(QString::number(m_listedWells));
    m_listedWellsInFrameEdit->setText(QString::number(m_listedWellsInFrame));
    m_listedUpholesEdit->setText(QString::number(m_listedUpholes));
    (m_separated != 0 ? m_separatedRadio : m_unitedRadio)->setChecked(true);
    (m_modelessLines != 0 ? m_modelessRadio : m_modalRadio)->setChecked(true);
}

// The application's editor replaces whatever the caller put into m_textEditor. Called before the
// dialog is shown, it raises the flag, so showEvent does not run it again.
void CSetSystemVariables::OnInitDialog() {
    m_initialised = true;
    m_textEditor = m_app.m_texteditor;
    writeControls();
}

void CSetSystemVariables::showEvent(QShowEvent* event) {
    // A dialog gets a show event each time it is shown again; refilling the controls then would
    // discard what was typed.
    if (!m_initialised) OnInitDialog();
    QDialog::showEvent(event);
}

// The picker starts at the application's folder. The choice goes only into this dialog's member;
// m_app is left unchanged. An empty answer keeps the previous folder.
void CSetSystemVariables::OnBrowseWorkingDirectory() {
    const QString chosen =
        platform::ui().existingDirectory(this, QStringLiteral("Working directory"), m_app.m_workingDirectory);
    if (chosen.isEmpty()) return;
    m_workingDirectory = chosen;
    m_workingDirectoryText->setText(m_workingDirectory);
}

void CSetSystemVariables::OnBrowseSegyDirectory() {
    const QString chosen =
        platform::ui().existingDirectory(this, QStringLiteral("SEGY files"), m_app.m_segyDirectory);
    if (chosen.isEmpty()) return;
    m_segyDirectory = chosen;
    m_segyDirectoryText->setText(m_segyDirectory);
}

void CSetSystemVariables::OnBrowseTextEditor() {
    // The picker starts in the folder of the current editor: /usr/bin/gedit gives /usr/bin.
    const QString start = m_textEditor.isEmpty() ? QString() : QFileInfo(m_textEditor).absolutePath();
    const QString chosen = platform::ui().openFileName(this, QStringLiteral("select text editor"), start,
                                                       QStringLiteral("Text editor (*)"));
    if (chosen.isEmpty()) return;
    m_textEditor = chosen;
    m_textEditorEdit->setText(m_textEditor);
}

// Changes only this dialog's path, which must still pass the existence check on OK.
void CSetSystemVariables::OnDefaultTextEditor() {
    m_textEditor = m_app.m_defaultTextEditor;
    m_textEditorEdit->setText(m_textEditor);
}

void CSetSystemVariables::OnChangeTextEditor() {
    m_textEditor = m_textEditorEdit->text();
}

// Returns true only when the dialog has ended. The counts are read into locals first: if the wells
// field holds 200 but the upholes field is refused, m_listedWells keeps its old value.
bool CSetSystemVariables::OnOK() {
    int wells = m_listedWells;
    int wellsInFrame = m_listedWellsInFrame;
    int upholes = m_listedUpholes;
    if (!app::readIntField(*m_listedWellsEdit, wells) ||
        !app::readIntField(*m_listedWellsInFrameEdit, wellsInFrame) ||
        !app::readIntField(*m_listedUpholesEdit, upholes))
        return false;
    // Stored before the check, so a refused path stays in m_textEditor, unlike refused counts.
    OnChangeTextEditor();
    // A program that is not there would be asked for again at every report; it is refused here, once.
    if (!QFileInfo::exists(m_textEditor)) {
        m_message = QStringLiteral("%1\ntext editor does not exist!").arg(m_textEditor);
        platform::ui().messageBox(m_message);
        m_textEditorEdit->setFocus();
        return false;
    }
    // Nothing can fail from here on, so the counts and flags change together.
    m_listedWells = wells;
    m_listedWellsInFrame = wellsInFrame;
    m_listedUpholes = upholes;
    // The check box has no click handler, so this is where its state reaches the member.
    m_loadUnfiltered = m_loadUnfilteredCheck->isChecked() ? 1 : 0;
    m_separated = m_separatedRadio->isChecked() ? 1 : 0;
    m_modelessLines = m_modelessRadio->isChecked() ? 1 : 0;
    done(platform::IDOK);
    return true;
}

// QDialog::accept would close without checks. The result of OnOK can be dropped, since a refused
// OK simply leaves the dialog open.
void CSetSystemVariables::accept() {
    OnOK();
}

// Escape and closing the window come here too, so they also end with the platform's IDCANCEL.
void CSetSystemVariables::reject() {
    done(platform::IDCANCEL);
}

#include "moc_SetSystemVariables.cpp"
