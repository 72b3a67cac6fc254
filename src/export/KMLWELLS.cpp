/*
 * Builds a page with three pushpin lists, for wells, VSP wells and upholes, and stores each
 * selection as a pushpin number. The lists come from one helper, and their signals are connected
 * only after filling, so setting them up does not touch the members.
 */
#include "export/KMLWELLS.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

namespace mapexport {

namespace {

// Names are added in ascending pushpin number, so a list position equals the number it stands for.
// This lets the handlers store the index directly; sorting the list would break that.
QComboBox* pushpinCombo(int id, int selected, QWidget* parent) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QString::number(id));
    for (int i = 0; i < PUSHPIN_COUNT; ++i)
        combo->addItem(QString::fromLatin1(PushpinListName(i)));
    combo->setCurrentIndex(selected);
    return combo;
}

} // namespace

CKMLWELLS::CKMLWELLS(QWidget* parent) : QWidget(parent) {
    setObjectName(QString::number(IDD));
    auto* top = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("Colors"), this);
    auto* grid = new QGridLayout(group);
    m_wellCombo = pushpinCombo(IDC_WELL_ICON, m_wellIcon, group);
    m_vspCombo = pushpinCombo(IDC_VSP_ICON, m_vspIcon, group);
    m_upholeCombo = pushpinCombo(IDC_UPHOLE_ICON, m_upholeIcon, group);
    grid->addWidget(new QLabel(QStringLiteral("well:"), group), 0, 0);
    grid->addWidget(m_wellCombo, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("VSP:"), group), 1, 0);
    grid->addWidget(m_vspCombo, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("uphole:"), group), 2, 0);
    grid->addWidget(m_upholeCombo, 2, 1);
    top->addWidget(group);
    top->addStretch(1);
    connect(m_wellCombo, &QComboBox::currentIndexChanged, this, [this](int index) {
        // Qt reports -1 when a list has no selection; skipping it keeps the last valid pushpin.
        if (index >= 0) m_wellIcon = index;
    });
    connect(m_vspCombo, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0) m_vspIcon = index;
    });
    connect(m_upholeCombo, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0) m_upholeIcon = index;
    });
}

} // namespace mapexport

#include "moc_KMLWELLS.cpp"
