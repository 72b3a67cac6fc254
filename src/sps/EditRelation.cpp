/*
 * Edits the fourteen texts of one relation record and shows its receiver count beside them. The
 * constructor creates empty controls; the caller's texts reach them in OnInitDialog, which
 * showEvent runs if nobody has yet. From then on the edits hold the working values, and m_fields
 * changes again only in OnOK, so after a cancel the caller still finds its own texts there.
 */
#include "sps/EditRelation.h"

#include "platform/Ui.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// Must keep the order of kLabels and m_fields. A list that is too short would still compile and
// leave 0 in the last places.
const std::array<int, CEditRelation::FIELD_COUNT> CEditRelation::kControls = {
    1541, 1542, 1543, 1544, 1545, 1546, 1547, 1548, 1549, 1550, 1551, 1552, 1553, 1554};
const std::array<const char*, CEditRelation::FIELD_COUNT> CEditRelation::kLabels = {
    "field tape number:",  "field record number:", "field record incremenet:", "instrument code:",
    "source line number:", "source point number:", "source point index:",      "from channel:",
    "to channel:",         "channel increment:",   "receiver line number:",    "from receiver:",
    "to receiver:",        "receiver index:"};

CEditRelation::CEditRelation(QWidget* parent) : QDialog(parent) {
    setObjectName(QString::number(IDD));
    setWindowTitle(QStringLiteral("Edit relation "));
    constexpr int rowHeight = 26;
    for (int i = 0; i < FIELD_COUNT; ++i) {
        auto* label = new QLabel(QString::fromUtf8(kLabels[std::size_t(i)]), this);
        label->setGeometry(10, 10 + i * rowHeight, 140, 22);
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QString::number(kControls[std::size_t(i)]));
        edit->setGeometry(155, 10 + i * rowHeight, 150, 22);
        m_edits[std::size_t(i)] = edit;
    }
    // The count takes the place of a fifteenth row: 10 + 14 * 26 = 374, with the buttons at 410.
    const int receiversTop = 10 + FIELD_COUNT * rowHeight;
    auto* label = new QLabel(QStringLiteral("number of receivers:"), this);
    label->setGeometry(10, receiversTop, 140, 22);
    m_rpointsLabel = new QLabel(this);
    m_rpointsLabel->setObjectName(QString::number(IDC_RPOINTS));
    m_rpointsLabel->setGeometry(155, receiversTop, 150, 22);

    const int buttonsTop = receiversTop + 36;
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QString::number(platform::IDOK));
    ok->setGeometry(115, buttonsTop, 90, 26);
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QString::number(platform::IDCANCEL));
    cancel->setGeometry(215, buttonsTop, 90, 26);
    setFixedSize(320, buttonsTop + 36);
    connect(ok, &QPushButton::clicked, this, &CEditRelation::OnOK);
    connect(cancel, &QPushButton::clicked, this, &CEditRelation::reject);
}

CEditRelation::~CEditRelation() = default;

void CEditRelation::OnInitDialog() {
    m_initialised = true;
    setWindowTitle(QStringLiteral("Edit %1 relation line").arg(m_order));
    for (int i = 0; i < FIELD_COUNT; ++i)
        m_edits[std::size_t(i)]->setText(m_fields[std::size_t(i)]);
    // Set only here, so the count does not follow edits to the channel or receiver fields.
    m_rpointsLabel->setText(m_rpoints);
}

// The texts are stored before done() ends the dialog, so the caller finds them in m_fields when it
// returns.
void CEditRelation::OnOK() {
    for (int i = 0; i < FIELD_COUNT; ++i)
        m_fields[std::size_t(i)] = m_edits[std::size_t(i)]->text();
    done(platform::IDOK);
}

void CEditRelation::reject() {
    done(platform::IDCANCEL);
}

// Filling comes before the base call so the first display has the texts; a later show keeps what
// was typed.
void CEditRelation::showEvent(QShowEvent* event) {
    if (!m_initialised) OnInitDialog();
    QDialog::showEvent(event);
}

#include "moc_EditRelation.cpp"
