/*
 * Edits the texts of one record through a row of label and edit per field. One index ties together
 * the control number, the label, the edit and the text in m_fields. The caller fills m_fields,
 * m_rowid and m_tableName before the dialog is shown, because OnInitDialog copies them into the
 * controls once. OnOK copies the edits back, and a cancel leaves m_fields untouched.
 */
#include "sps/EditPointrecord.h"

#include "platform/Ui.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// A table, as the numbers do not run on: index 8 is 1538 but index 9, the easting, is 33204.
const std::array<int, CEditPointrecord::FIELD_COUNT> CEditPointrecord::kControls = {
    1530, 1531, 1532, 1533, 1534, 1535, 1536, 1537, 1538, 33204, 33205, 1539, 1540, 1541};
const std::array<const char*, CEditPointrecord::FIELD_COUNT> CEditPointrecord::kLabels = {
    "line number:", "point number:",  "point index:", "point code:",  "static correction:",
    "point depth:", "seismic datum:", "uphole time:", "water depth:", "easting:",
    "northing:",    "elevation:",     "day of year:", "time:"};

CEditPointrecord::CEditPointrecord(QWidget* parent) : QDialog(parent) {
    setObjectName(QString::number(IDD));
    constexpr int rowHeight = 26;
    for (int i = 0; i < FIELD_COUNT; ++i) {
        auto* label = new QLabel(QString::fromUtf8(kLabels[std::size_t(i)]), this);
        label->setGeometry(10, 10 + i * rowHeight, 120, 22);
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QString::number(kControls[std::size_t(i)]));
        edit->setAlignment(Qt::AlignRight);
        edit->setGeometry(135, 10 + i * rowHeight, 150, 22);
        m_edits[std::size_t(i)] = edit;
    }
    // With 14 rows of 26 this is 384, below the last edit, which ends at 370; the dialog becomes
    // 420 high.
    const int buttonsTop = 20 + FIELD_COUNT * rowHeight;
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QString::number(platform::IDOK));
    ok->setGeometry(95, buttonsTop, 90, 26);
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QString::number(platform::IDCANCEL));
    cancel->setGeometry(195, buttonsTop, 90, 26);
    setFixedSize(300, buttonsTop + 36);
    connect(ok, &QPushButton::clicked, this, &CEditPointrecord::OnOK);
    connect(cancel, &QPushButton::clicked, this, &CEditPointrecord::reject);
}

CEditPointrecord::~CEditPointrecord() = default;

void CEditPointrecord::OnInitDialog() {
    m_initialised = true;
    setWindowTitle(QStringLiteral("Edit %1 line of %2 table").arg(m_rowid, m_tableName));
    for (int i = 0; i < FIELD_COUNT; ++i)
        m_edits[std::size_t(i)]->setText(m_fields[std::size_t(i)]);
}

// Texts go back exactly as typed, with no check of numbers or ranges.
void CEditPointrecord::OnOK() {
    for (int i = 0; i < FIELD_COUNT; ++i)
        m_fields[std::size_t(i)] = m_edits[std::size_t(i)]->text();
    done(platform::IDOK);
}

// Escape and closing the window come here too, so they also end with platform::IDCANCEL.
void CEditPointrecord::reject() {
    done(platform::IDCANCEL);
}

void CEditPointrecord::showEvent(QShowEvent* event) {
    if (!m_initialised) OnInitDialog();
    QDialog::showEvent(event);
}

#include "moc_EditPointrecord.cpp"
