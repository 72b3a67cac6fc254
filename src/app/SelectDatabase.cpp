/*
 * Lets the user choose the main database file and type its key. Both values travel through
 * members: the fields are filled from them when the dialog is first shown. Browsing stores the new
 * path at once, while the key is stored only on OK.
 */
#include "app/SelectDatabase.h"

#include "app/DialogFields.h"
#include "app/zelmorApp.h"
#include "platform/Ui.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CSelectDatabase::CSelectDatabase(CzelmorApp& app, QWidget* parent) : QDialog(parent), m_app(app) {
    setObjectName(QString::number(IDD));

    auto* databaseLabel = app::makeClickLabel(QStringLiteral("Main database:"), IDC_MAIN_DATABASE_LABEL,
                                              app.m_colorclick, this);
    m_pathText = new QLabel(this);
    m_pathText->setObjectName(QString::number(IDC_DATABASE_PATH));
    // Shows the path literally; by default a QLabel may take text that looks like markup for rich
    // text.
    m_pathText->setTextFormat(Qt::PlainText);
    m_pathText->setFrameShape(QFrame::StyledPanel);
    m_pathText->setFrameShadow(QFrame::Sunken);
    m_pathText->setMinimumWidth(380);
    m_keyEdit = new QLineEdit(this);
    m_keyEdit->setObjectName(QString::number(IDC_KEY));
    m_keyEdit->setEchoMode(QLineEdit::Password);

    auto* grid = new QGridLayout;
    grid->addWidget(databaseLabel, 0, 0);
    grid->addWidget(m_pathText, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Key:"), this), 1, 0);
    grid->addWidget(m_keyEdit, 1, 1);
    grid->setColumnStretch(1, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(app::makeOkCancelRow(*this));

    connect(databaseLabel, &QPushButton::clicked, this, &CSelectDatabase::OnBrowseDatabase);
}

CSelectDatabase::~CSelectDatabase() = default;

QWidget* CSelectDatabase::control(int id) const {
    // Finds widgets by the object name set from their id, and gives nullptr when no child has that
    // name.
    return findChild<QWidget*>(QString::number(id));
}

void CSelectDatabase::OnInitDialog() {
    m_initialised = true;
    setWindowTitle(m_caption);
    m_pathText->setText(m_databasePath);
    m_keyEdit->setText(m_key);
}

void CSelectDatabase::showEvent(QShowEvent* event) {
    // A dialog can be shown more than once; without this test a later show would overwrite a typed
    // key with the stored one.
    if (!m_initialised) OnInitDialog();
    QDialog::showEvent(event);
}

void CSelectDatabase::OnBrowseDatabase() {
    const QString start = m_databasePath.isEmpty() ? QString() : QFileInfo(m_databasePath).absolutePath();
    // An existing file, or the name of a new database that is created with the program's tables.
    const QString chosen = platform::ui().chooseFileName(
        this, QStringLiteral("Main database"), start, QStringLiteral("db files (*.db *.DB);;All Files (*)"));
    // An empty name means nothing was chosen, so the previous path stays.
    if (chosen.isEmpty()) return;
    m_databasePath = QFileInfo(chosen).absoluteFilePath();
    m_pathText->setText(m_databasePath);
}

void CSelectDatabase::OnOK() {
    m_key = m_keyEdit->text();
    done(platform::IDOK);
}

// Routes QDialog's standard acceptance through OnOK, so the key is stored however the dialog is
// accepted.
void CSelectDatabase::accept() {
    OnOK();
}

void CSelectDatabase::reject() {
    // Ends with the platform's cancel code instead of QDialog::Rejected, matching IDOK in OnOK;
    // Escape also arrives here.
    done(platform::IDCANCEL);
}

#include "moc_SelectDatabase.cpp"
