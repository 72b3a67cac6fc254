#include "reference/ZoneCombo.h"

#include <QComboBox>
#include <QPushButton>
#include <QStringList>

namespace reference {

void FillZoneCombo(QComboBox& combo, int preset, QPushButton& ok) {
    combo.clear();
    combo.addItems({QStringLiteral("L1"), QStringLiteral("L2"), QStringLiteral("L2E"), QStringLiteral("L3"),
                    QStringLiteral("L4")});
    combo.setCurrentIndex(preset >= 0 && preset < combo.count() ? preset : -1);
    ok.setEnabled(combo.currentIndex() >= 0);
    QObject::connect(&combo, &QComboBox::currentIndexChanged, &ok,
                     [&ok](int index) { ok.setEnabled(index >= 0); });
}

} // namespace reference
