/*
 * Lays out a fixed-size dialog as a grid of four point rows by two number columns, handing
 * addField() an id, a target member and a rectangle for each cell.
 */
#include "controls/inlineXline.h"

#include <QLabel>
#include <QRect>

CinlineXline::CinlineXline(QWidget* parent) : IntegerFieldsDialog(parent) {
    setObjectName(QString::number(IDD));
    setWindowTitle(QStringLiteral("Give the inline-xline number!"));
    setFixedSize(280, 200);

    auto* inlineHeading = new QLabel(QStringLiteral("inline"), this);
    inlineHeading->setGeometry(60, 8, 100, 20);
    auto* crosslineHeading = new QLabel(QStringLiteral("crossline"), this);
    crosslineHeading->setGeometry(170, 8, 100, 20);
    // The ids skip 1076, so they are listed rather than computed from the row.
    const int kIds[] = {IDC_P1INLINE, IDC_P1CROSSLINE, IDC_P2INLINE, IDC_P2CROSSLINE,
                        IDC_P3INLINE, IDC_P3CROSSLINE, IDC_P4INLINE, IDC_P4CROSSLINE};
    // Must keep the order of kIds, since one index picks from both: p = 2, k = 1 gives 5, the P3
    // crossline.
    int* const members[] = {&m_p1Inline, &m_p1Crossline, &m_p2Inline, &m_p2Crossline,
                            &m_p3Inline, &m_p3Crossline, &m_p4Inline, &m_p4Crossline};
    for (int p = 0; p < 4; ++p) {
        // Rows start at 32, 62, 92 and 122; the last ends at 146, above the buttons at 162.
        const int y = 32 + p * 30;
        auto* label = new QLabel(QStringLiteral("P%1").arg(p + 1), this);
        label->setGeometry(10, y, 40, 24);
        for (int k = 0; k < 2; ++k)
            addField(kIds[p * 2 + k], members[p * 2 + k], QRect(k == 0 ? 60 : 170, y, 100, 24));
    }

    addButtons(QRect(80, 162, 90, 26), QRect(180, 162, 90, 26));
}

#include "moc_inlineXline.cpp"
