#pragma once

class QComboBox;
class QPushButton;

namespace reference {

// Fills a combo box with the five Lambert zones, "L1", "L2", "L2E", "L3" and "L4", whose positions are
// the zone indexes, and selects preset. A preset outside them selects nothing and keeps ok disabled
// until a zone is chosen.
void FillZoneCombo(QComboBox& combo, int preset, QPushButton& ok);

} // namespace reference
