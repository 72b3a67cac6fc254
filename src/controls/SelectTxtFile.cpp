/*
 * Lets the person choose a text file by clicking a label, look at it in the text editor and
 * confirm it. OnInitDialog copies the caller's texts into the controls and disables the show and
 * OK buttons; a successful OnFileClicked stores the path and enables both. The path is kept in
 * m_path alone, which OnShowFile and OnOK both test before they act.
 */
#include "controls/SelectTxtFile.h"

#include "app/zelmorApp.h"
#include "controls/ColorStatic.h"
#include "controls/Listing.h"
#include "platform/Ui.h"

#include <QLabel>
#include <QPushButton>

CSelectTxtFile::CSelectTxtFile(CzelmorApp& app, QWidget* parent) : QDialog(parent), m_app(app) {
    setObjectName(QString::number(IDD));
    setFixedSize(420, 190);

    m_descriptionLabel = new QLabel(this);
    m_descriptionLabel->setObjectName(QString::number(IDC_DESCRIPTION));
    m_descriptionLabel->setGeometry(10, 10, 400, 50);
    m_descriptionLabel->setWordWrap(true);
    // Plain text keeps Qt from reading markup in the caller's description as formatting.
    m_descriptionLabel->setTextFormat(Qt::PlainText);

    m_fileLabel = new CColorStatic(QStringLiteral("click here to select text file!"), this);
    m_fileLabel->setObjectName(QString::number(IDC_FILE));
    m_fileLabel->setGeometry(10, 70, 400, 50);
    m_fileLabel->setWordWrap(true);

    m_show = new QPushButton(QStringLiteral("Show text file"), this);
    m_show->setObjectName(QString::number(IDC_SHOW));
    m_show->setGeometry(10, 152, 120, 26);
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QString::number(platform::IDOK));
    m_ok->setGeometry(220, 152, 90, 26);
    m_ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QString::number(platform::IDCANCEL));
    cancel->setGeometry(320, 152, 90, 26);

    connect(m_fileLabel, &CColorStatic::clicked, this, &CSelectTxtFile::OnFileClicked);
    connect(m_show, &QPushButton::clicked, this, &CSelectTxtFile::OnShowFile);
    connect(m_ok, &QPushButton::clicked, this, &CSelectTxtFile::OnOK);
    connect(cancel, &QPushButton::clicked, this, &CSelectTxtFile::reject);
}

CSelectTxtFile::~CSelectTxtFile() = default;

void CSelectTxtFile::OnInitDialog() {
    m_initialised = true;
    m_descriptionLabel->setText(m_description);
    setWindowTitle(m_caption);
    m_fileLabel->SetClickable(m_app.m_colorclick);
    if (m_extension.isEmpty()) m_extension = QStringLiteral("txt");
    m_show->setEnabled(false);
    m_ok->setEnabled(false);
}

QString CSelectTxtFile::FileFilter() const {
    // Repeats the default of OnInitDialog, because this public method can be called before the
    // dialog was set up.
    const QString extension = m_extension.isEmpty() ? QStringLiteral("txt") : m_extension;
    // Both spellings are listed for file systems that tell case apart: "Csv" gives "text file
    // (*.csv *.CSV);;All files (*)".
    return QStringLiteral("text file (*.%1 *.%2);;All files (*)")
        .arg(extension.toLower(), extension.toUpper());
}

void CSelectTxtFile::OnFileClicked() {
    const QString path =
        platform::ui().openFileName(this, QStringLiteral("Open"), m_app.m_workingDirectory, FileFilter());
    // A cancelled picker returns an empty path; an earlier choice and the button states then stay
    // as they were.
    if (path.isEmpty()) return;
    // Stored at once, not on OK, so m_path stays set even if the dialog is cancelled later.
    // Callers have to check the result code.
    m_path = path;
    m_fileLabel->setText(m_path);
    m_show->setEnabled(true);
    m_ok->setEnabled(true);
}

void CSelectTxtFile::OnShowFile() {
    if (!m_path.isEmpty()) controls::OpenInTextEditor(m_app, m_path);
}

void CSelectTxtFile::OnOK() {
    // OK is enabled only once a file was chosen; Enter must not pass without one either.
    if (m_path.isEmpty()) return;
    done(platform::IDOK);
}

void CSelectTxtFile::reject() {
    done(platform::IDCANCEL);
}

void CSelectTxtFile::showEvent(QShowEvent* event) {
    // Set up on first show, so the caller can still fill the public members after construction.
    if (!m_initialised) OnInitDialog();
    QDialog::showEvent(event);
}

#include "moc_SelectTxtFile.cpp"
