/*
 * Shows a warning before a database is emptied and asks whether the SPS files should be emptied
 * too. The choice passes through m_emptySps: OnInitDialog() copies it into the check box, and
 * accept() copies the box back before closing.
 */
#include "maintenance/InfoEmpty.h"

#include "app/DialogFields.h"
#include "maintenance/CheckText.h"
#include "platform/Ui.h"

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace maintenance {

// OnInitDialog() comes last because it writes into the edit field and the check box created above
// it.
CInfoEmpty::CInfoEmpty(const QString& database, QWidget* parent) : QDialog(parent), m_database(database) {
    setObjectName(QString::number(IDD));
    auto* top = new QVBoxLayout(this);
    m_infoEdit = new QPlainTextEdit(this);
    m_infoEdit->setObjectName(QString::number(IDC_INFO));
    m_infoEdit->setReadOnly(true);
    top->addWidget(m_infoEdit, 1);
    m_emptySpsBox = new QCheckBox(QStringLiteral("Empty the SPS database files too"), this);
    m_emptySpsBox->setObjectName(QString::number(IDC_EMPTY_SPS));
    top->addWidget(m_emptySpsBox);
    auto* why =
        new QLabel(QStringLiteral("The emptied tables number their new lines, projects and swaths from 1 "
                                  "again: SPS rows left in the SPS files would belong to them."),
                   this);
    why->setWordWrap(true);
    top->addWidget(why);
    top->addLayout(app::makeOkCancelRow(*this));
    // 309 x 221 dialog units.
    resize(465, 360);
    OnInitDialog();
}

bool CInfoEmpty::OnInitDialog() {
    m_info = QStringLiteral("A jelenleg kiválasztott adatbázisból csak az alábbi táblákat tartja "
                            "meg:"
                            "\r\n\r\ncountry\r\nclients\r\ncontractors\r\nprocessors\r\nusers\r\ngroups\r\nin"
                            "struments\r\nprojectty"
                            "pes\r\nprojectcodes\r\nborders\r\nrivers\r\nprojections\r\nsources\r\nprocessing"
                            "types\r\ntable_user\r\n\r\nAz "
                            "érdemi geofizikai adatok tehát mind elvesznek!\r\nJól gondold meg, hogy "
                            "végtrehajtod-e a műveletet! Nincs "
                            "visszaút!");
    m_infoEdit->setPlainText(m_info);
    // m_info is reused: the warning is already in the edit field, and from here on it holds the
    // window title. For a database named "north" that is "north adatbázis törlése".
    m_info = formatText("%1 adatbázis törlése", {m_database});
    setWindowTitle(m_info);
    m_emptySpsBox->setChecked(m_emptySps != 0);
    return true;
}

void CInfoEmpty::accept() {
    m_emptySps = m_emptySpsBox->isChecked() ? 1 : 0;
    done(platform::IDOK);
}

// Qt also calls this for Escape and for closing the window. m_emptySps is left alone, so a changed
// check box has no effect after a cancel.
void CInfoEmpty::reject() {
    done(platform::IDCANCEL);
}

} // namespace maintenance

#include "moc_InfoEmpty.cpp"
