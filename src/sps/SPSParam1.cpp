/*
 * Asks for an output folder and an SPS version. The caller sets m_folder, calls OnInitDialog to
 * fill the controls, runs the dialog and reads the members back after IDOK. The constructor only
 * builds and connects the controls, so without OnInitDialog the version list is empty and OnOK
 * would store index -1.
 */
#include "sps/SPSParam1.h"

#include "app/zelmorApp.h"
#include "controls/ChildControl.h"
#include "controls/ColorStatic.h"
#include "platform/Ui.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

using controls::child;

CSPSParam1::CSPSParam1(CzelmorApp& app, QWidget* parent) : QDialog(parent), m_app(app) {
    setObjectName(QString::number(IDD));
    setWindowTitle(QStringLiteral("Specify path and SPS version for output files!"));
    resize(420, 130);
    m_pathLabel = child(this, IDC_PATH_LABEL, new CColorStatic(QStringLiteral("path:")));
    m_pathLabel->setGeometry(10, 10, 60, 20);
    m_folderText = child(this, IDC_FOLDER, new QLabel);
    m_folderText->setGeometry(80, 10, 330, 20);
    auto* versionLabel = new QLabel(QStringLiteral("SPS version:"), this);
    versionLabel->setGeometry(10, 44, 80, 20);
    m_version = child(this, IDC_VERSION, new QComboBox);
    m_version->setGeometry(100, 42, 80, 24);
    auto* ok = child(this, platform::IDOK, new QPushButton(QStringLiteral("OK")));
    ok->setGeometry(220, 90, 90, 30);
    ok->setDefault(true);
    auto* cancel = child(this, platform::IDCANCEL, new QPushButton(QStringLiteral("Cancel")));
    cancel->setGeometry(320, 90, 90, 30);
    // Otherwise Cancel would become the default button while it has the focus, and Enter would
    // press it instead of OK.
    cancel->setAutoDefault(false);

    connect(m_pathLabel, &CColorStatic::clicked, this, &CSPSParam1::OnClickPath);
    connect(ok, &QPushButton::clicked, this, &CSPSParam1::OnOK);
    connect(cancel, &QPushButton::clicked, this, [this] { done(platform::IDCANCEL); });
}

void CSPSParam1::OnInitDialog() {
    m_pathLabel->SetClickable(m_app.m_colorclick);
    m_folderText->setText(m_folder);
    // Clearing first lets OnInitDialog run again without doubling the entries. Their order defines
    // m_versionIndex.
    m_version->clear();
    m_version->addItems({QStringLiteral("1.0"), QStringLiteral("2.1")});
    m_version->setCurrentIndex(0);
}

void CSPSParam1::OnClickPath() {
    const QString folder = platform::ui().existingDirectory(this, QString(), m_folderText->text());
    if (folder.isEmpty()) return;
    // Stored at once, so m_folder holds the new pick even if the dialog then ends with Cancel.
    m_folder = folder;
    m_folderText->setText(folder);
}

void CSPSParam1::OnOK() {
    m_folder = m_folderText->text();
    m_versionIndex = m_version->currentIndex();
    done(platform::IDOK);
}

#include "moc_SPSParam1.cpp"
