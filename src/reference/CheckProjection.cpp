/*
 * Builds a dialog with four mutually exclusive answers and hands the chosen one back through
 * m_choice. The constructor lays out labels without text and unchecked buttons; the caller then
 * sets the public strings, and OnInitDialog copies them into the controls at the latest when the
 * dialog is first shown. OK stores the position of the checked button, while cancelling leaves
 * m_choice as it was.
 */
#include "reference/CheckProjection.h"

#include "platform/Ui.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The raw %1 stays in the button text until OnInitDialog puts the displayed projection there.
const char* const kDisplayedOnly = "Display only objects having %1 projection system";

} // namespace

CCheckProjection::CCheckProjection(QWidget* parent)
    : QDialog(parent), m_objectProjectionLabel(new QLabel(this)),
      m_displayedProjectionLabel(new QLabel(this)), m_objectNameLabel(new QLabel(this)) {
    setObjectName(QString::number(IDD));
    setWindowTitle(QStringLiteral(
        "The object to be displayed in different projection system as already displayed. What do you want?"));
    m_objectProjectionLabel->setObjectName(QString::number(IDC_OBJECT_PROJECTION));
    m_displayedProjectionLabel->setObjectName(QString::number(IDC_DISPLAYED_PROJECTION));
    m_objectNameLabel->setObjectName(QString::number(IDC_OBJECT_NAME));

    auto* facts = new QFormLayout;
    facts->addRow(QStringLiteral("Object's projection:"), m_objectProjectionLabel);
    facts->addRow(QStringLiteral("Projection already displayed:"), m_displayedProjectionLabel);
    facts->addRow(QStringLiteral("Object to be displayed:"), m_objectNameLabel);

    auto* group = new QButtonGroup(this);
    // The position in this array becomes the button's index in m_radios and so the answer, hence
    // the order must match the CKP_ values: IDC_DISPLAY_AND_ASK sits at index 2, which is
    // CKP_DISPLAY_AND_ASK.
    const std::array<std::pair<int, const char*>, 4> radios = {{
        {IDC_DISPLAY_ALL, "Display all object, regardless of projection system"},
        {IDC_DISPLAYED_ONLY, kDisplayedOnly},
        {IDC_DISPLAY_AND_ASK, "Display this object, but ask again if projection system different"},
        {IDC_SKIP_OBJECT, "Skip this object"},
    }};
    auto* column = new QVBoxLayout(this);
    column->addLayout(facts);
    for (std::size_t i = 0; i < radios.size(); ++i) {
        auto* radio = new QRadioButton(QString::fromLatin1(radios[i].second), this);
        radio->setObjectName(QString::number(radios[i].first));
        group->addButton(radio, int(i));
        m_radios[i] = radio;
        column->addWidget(radio);
    }

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QString::number(platform::IDOK));
    ok->setDefault(true);
    QPushButton* cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QString::number(platform::IDCANCEL));
    column->addWidget(buttons);
    connect(ok, &QPushButton::clicked, this, &CCheckProjection::OnOK);
    connect(cancel, &QPushButton::clicked, this, &CCheckProjection::reject);
}

CCheckProjection::~CCheckProjection() = default;

// Controls carry their numeric id as object name, so id 1309 finds the QLabel named "1309". An id
// that belongs to another kind of control gives null.
QLabel* CCheckProjection::label(int id) const {
    return findChild<QLabel*>(QString::number(id));
}

QRadioButton* CCheckProjection::radio(int id) const {
    return findChild<QRadioButton*>(QString::number(id));
}

void CCheckProjection::OnInitDialog() {
    m_initialised = true;
    // Starts from the template, not from the button's current text, so a repeated call still finds
    // a %1 to replace.
    m_radios[CKP_DISPLAYED_ONLY]->setText(QString::fromLatin1(kDisplayedOnly).arg(m_displayedProjection));
    m_objectProjectionLabel->setText(m_objectProjection);
    m_displayedProjectionLabel->setText(m_displayedProjection);
    m_objectNameLabel->setText(m_objectName);
    // A value outside 0 to 3 checks no button, and OnOK then keeps that value unless a button is
    // picked.
    if (m_choice >= 0 && m_choice < int(m_radios.size())) m_radios[std::size_t(m_choice)]->setChecked(true);
}

void CCheckProjection::OnOK() {
    for (std::size_t i = 0; i < m_radios.size(); ++i)
        if (m_radios[i]->isChecked()) m_choice = int(i);
    done(platform::IDOK);
}

// QDialog also sends the Escape key and closing the window through reject, so these end with
// IDCANCEL as well.
void CCheckProjection::reject() {
    done(platform::IDCANCEL);
}

void CCheckProjection::showEvent(QShowEvent* event) {
    if (!m_initialised) OnInitDialog();
    QDialog::showEvent(event);
}

#include "moc_CheckProjection.cpp"
