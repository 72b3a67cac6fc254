/*
 * Asks whether missing points are to be listed one by one or only counted per line, under a
 * read-only explanation of the check. The constructor creates the controls and then calls
 * OnInitDialog, which fills the members and copies them to the controls. The choice travels back
 * into m_countOnly only through accept; reject closes the dialog and leaves the member unchanged.
 */
#include "maintenance/MissingPoints.h"

#include "app/DialogFields.h"
#include "platform/Ui.h"

#include <QPlainTextEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace maintenance {

CMissingPoints::CMissingPoints(QWidget* parent) : QDialog(parent) {
    setObjectName(QString::number(IDD));
    setWindowTitle(QStringLiteral("2D mért vonalak szűrése hiányzó pontok alapján"));
    auto* top = new QVBoxLayout(this);
    m_infoEdit = new QPlainTextEdit(this);
    m_infoEdit->setObjectName(QString::number(IDC_INFO));
    m_infoEdit->setReadOnly(true);
    top->addWidget(m_infoEdit, 1);
    m_listAll = new QRadioButton(QStringLiteral("Listázd az összes hiányzó forrás és geofonpontot!"), this);
    m_listAll->setObjectName(QString::number(IDC_LIST_ALL));
    m_countOnlyRadio = new QRadioButton(
        QStringLiteral("Csak a hiányzó forrás és geofonponotk számát listázd vonalanként!"), this);
    m_countOnlyRadio->setObjectName(QString::number(IDC_COUNT_ONLY));
    top->addWidget(m_listAll);
    top->addWidget(m_countOnlyRadio);
    top->addLayout(app::makeOkCancelRow(*this));
    // 279 x 155 dialog units.
    resize(420, 250);
    OnInitDialog();
}

// Only m_countOnly is read back, because the text box is read-only. If neither button is checked,
// saving yields 0, the full listing.
void CMissingPoints::DoDataExchange(bool saveAndValidate) {
    if (saveAndValidate) {
        m_countOnly = m_countOnlyRadio->isChecked() ? 1 : 0;
    } else {
        m_infoEdit->setPlainText(m_info);
        m_listAll->setChecked(m_countOnly == 0);
        m_countOnlyRadio->setChecked(m_countOnly == 1);
    }
}

bool CMissingPoints::OnInitDialog() {
    // The text has to be in m_info before DoDataExchange(false), which copies it into the box.
    m_info = QStringLiteral(
        "A program listázza azokat a mért 2D vonalakat amelyeknek az X táblájában lévő\r\n\r\n- forráspontok "
        "közül valamely nincs meg az S táblában\r\n- geofonpontjai közül valamely nincs meg az R "
        "táblában\r\n\r\nA művelet célja a hibás SPS fájlok kiszűrése.\r\n\r\nAz ellenőrzésnél a "
        "forráspontok "
        "és geofonpontok indexeit is figyelembe veszi.\r\nAz ellenőrzés kb. 1 órát tart.");
    DoDataExchange(false);
    return true;
}

void CMissingPoints::accept() {
    // The choice must be taken over before done closes the dialog with its result.
    DoDataExchange(true);
    done(platform::IDOK);
}

void CMissingPoints::reject() {
    done(platform::IDCANCEL);
}

} // namespace maintenance

#include "moc_MissingPoints.cpp"
