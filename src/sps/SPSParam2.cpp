/*
 * Asks for the output folder, SPS version and output zone of an export. The caller sets the
 * folder, the projection name and m_sourceZone, then calls OnInitDialog, which fills the lists and
 * preselects the source zone. OnOK copies the controls back into the members and ends with IDOK;
 * Cancel leaves the version and zone members as they were.
 */
#include "sps/SPSParam2.h"

#include "app/zelmorApp.h"
#include "controls/ChildControl.h"
#include "controls/ColorStatic.h"
#include "platform/Ui.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

using controls::child;

CSPSParam2::CSPSParam2(CzelmorApp& app, QWidget* parent) : QDialog(parent), m_app(app) {
    setObjectName(QString::number(IDD));
    setWindowTitle(QStringLiteral("Specify output SPS files!"));
    resize(420, 190);
    auto* pathLabel = new QLabel(QStringLiteral("Path:"), this);
    pathLabel->setGeometry(10, 10, 60, 20);
    m_folderText = child(this, IDC_FOLDER, new CColorStatic);
    m_folderText->setGeometry(80, 10, 330, 20);
    auto* versionLabel = new QLabel(QStringLiteral("SPS version:"), this);
    versionLabel->setGeometry(10, 44, 110, 20);
    m_version = child(this, IDC_VERSION, new QComboBox);
    m_version->setGeometry(130, 42, 80, 24);
    auto* currentLabel = new QLabel(QStringLiteral("current projection:"), this);
    currentLabel->setGeometry(10, 76, 110, 20);
    m_projection = child(this, IDC_PROJECTION, new QLabel);
    m_projection->setGeometry(130, 76, 200, 20);
    auto* outputLabel = new QLabel(QStringLiteral("output projection:"), this);
    outputLabel->setGeometry(10, 108, 110, 20);
    m_zone = child(this, IDC_OUTPUT_ZONE, new QComboBox);
    m_zone->setGeometry(130, 106, 80, 24);
    auto* ok = child(this, platform::IDOK, new QPushButton(QStringLiteral("OK")));
    ok->setGeometry(220, 150, 90, 30);
    ok->setDefault(true);
    auto* cancel = child(this, platform::IDCANCEL, new QPushButton(QStringLiteral("Cancel")));
    cancel->setGeometry(320, 150, 90, 30);
    cancel->setAutoDefault(false);

    connect(m_folderText, &CColorStatic::clicked, this, &CSPSParam2::OnClickFolder);
    connect(ok, &QPushButton::clicked, this, &CSPSParam2::OnOK);
    connect(cancel, &QPushButton::clicked, this, [this] { done(platform::IDCANCEL); });
}

void CSPSParam2::OnInitDialog() {
    // The folder text is itself the click target here, and the application's m_colorclick decides
    // how it is set.
    m_folderText->SetClickable(m_app.m_colorclick);
    m_folderText->setText(m_folder);
    m_version->clear();
    m_version->addItems({QStringLiteral("1.0"), QStringLiteral("2.1")});
    m_version->setCurrentIndex(0);
    // Shown for information only: the preselected zone comes from m_sourceZone, not from this
    // name.
    m_projection->setText(m_projectionName);
    m_zone->clear();
    m_zone->addItems({QStringLiteral("L1"), QStringLiteral("L2"), QStringLiteral("L2E"), QStringLiteral("L3"),
                      QStringLiteral("L4")});
    // m_sourceZone is an index into the list above: 2 preselects L2E, while -1 or 5 falls back to
    // L1. The bound 5 is the number of entries and has to change with them.
    m_zone->setCurrentIndex(m_sourceZone >= 0 && m_sourceZone < 5 ? m_sourceZone : 0);
}

void CSPSParam2::OnClickFolder() {
    const QString folder = platform::ui().existingDirectory(this, QString(), m_folderText->text());
    m_folderText->setText(folder.isEmpty() ? QStringLiteral("click here to specify path") : folder);
    m_folder = m_folderText->text();
}

void CSPSParam2::OnOK() {
    m_folder = m_folderText->text();
    m_versionIndex = m_version->currentIndex();
    // The index is returned, not the text: L3 gives 3. It counts like m_sourceZone, so the two can
    // be compared directly.
    m_outputZone = m_zone->currentIndex();
    done(platform::IDOK);
}

#include "moc_SPSParam2.cpp"
