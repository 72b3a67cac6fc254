/*
 * Builds a fixed-size dialog with three labelled integer fields bound to the density members, and
 * a pair of buttons.
 */
#include "mapview/IlXlDensityDialog.h"

#include <QLabel>
#include <QRect>

CSpecifyILXL::CSpecifyILXL(QWidget* parent) : IntegerFieldsDialog(parent) {
    setObjectName(QString::number(IDD));
    setWindowTitle(QStringLiteral("Specify IL and XL numbers to be dispalyed!"));
    setFixedSize(260, 150);

    // The three arrays run in parallel, so a row's label, id and member must keep the same
    // position.
    const char* const labels[] = {"devidable by:", "shift IL:", "shift XL:"};
    const int kIds[] = {IDC_DIVISOR, IDC_ILSHIFT, IDC_XLSHIFT};
    int* const members[] = {&m_divisor, &m_ilShift, &m_xlShift};
    for (int i = 0; i < 3; ++i) {
        // Rows start at 10, 40 and 70; the last ends at 94, above the buttons.
        const int y = 10 + i * 30;
        auto* label = new QLabel(QString::fromLatin1(labels[i]), this);
        label->setGeometry(10, y, 100, 24);
        addField(kIds[i], members[i], QRect(120, y, 120, 24));
    }

    addButtons(QRect(50, 112, 90, 26), QRect(150, 112, 90, 26));
}

#include "moc_IlXlDensityDialog.cpp"
