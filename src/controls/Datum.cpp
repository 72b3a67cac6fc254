/*
 * Lets the user pick a date or clear it, exchanging it as seconds in m_time. The picker cannot
 * show an empty date, so m_cleared remembers that its value stands for none, and m_loading
 * separates changes made by the code from those made by the user. OnInitDialog loads the picker;
 * OnClear and OnOK write m_time.
 */
#include "controls/Datum.h"

#include "platform/Ui.h"

#include <QDateTime>
#include <QDateTimeEdit>
#include <QPushButton>

CDatum::CDatum(QWidget* parent) : QDialog(parent) {
    setObjectName(QString::number(IDD));
    setWindowTitle(QStringLiteral("Select date"));
    setFixedSize(250, 90);

    m_picker = new QDateTimeEdit(this);
    m_picker->setObjectName(QString::number(IDC_DATE));
    m_picker->setGeometry(10, 12, 130, 26);
    // Only the date is shown; the time of day the picker was loaded with stays as it was.
    m_picker->setDisplayFormat(QStringLiteral("yyyy.MM.dd"));
    m_picker->setCalendarPopup(true);
    m_picker->setTimeSpec(Qt::LocalTime);

    auto* clear = new QPushButton(QStringLiteral("Clear"), this);
    clear->setObjectName(QString::number(IDC_CLEAR));
    clear->setGeometry(150, 12, 90, 26);
    clear->setAutoDefault(false);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QString::number(platform::IDOK));
    ok->setGeometry(50, 52, 90, 26);
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QString::number(platform::IDCANCEL));
    cancel->setGeometry(150, 52, 90, 26);

    connect(clear, &QPushButton::clicked, this, &CDatum::OnClear);
    connect(ok, &QPushButton::clicked, this, &CDatum::OnOK);
    connect(cancel, &QPushButton::clicked, this, &CDatum::reject);
    connect(m_picker, &QDateTimeEdit::dateTimeChanged, this, [this] {
        // A change by the user cancels an earlier Clear; one made by load() does not count.
        if (!m_loading) m_cleared = false;
    });
}

CDatum::~CDatum() = default;

void CDatum::load(long long time) {
    // setDateTime emits dateTimeChanged before it returns, so the flag needs to be up only around
    // this call.
    m_loading = true;
    m_picker->setDateTime(QDateTime::fromSecsSinceEpoch(time));
    m_loading = false;
}

void CDatum::OnInitDialog() {
    m_initialised = true;
    m_cleared = false;
    // The current time is only a proposal: m_time stays 0 until OK is pressed.
    load(m_time != 0 ? m_time : QDateTime::currentSecsSinceEpoch());
    if (!m_caption.isEmpty()) setWindowTitle(m_caption);
}

void CDatum::OnClear() {
    m_time = 0;
    load(0);
    m_cleared = true;
}

void CDatum::OnOK() {
    // The flag decides, not the date shown, because after Clear the picker displays the start of
    // the epoch. Otherwise the loaded time of day is kept: moving the date one day on adds 86400,
    // unless the clocks change in between.
    m_time = m_cleared ? 0 : m_picker->dateTime().toSecsSinceEpoch();
    done(platform::IDOK);
}

void CDatum::reject() {
    done(platform::IDCANCEL);
}

void CDatum::showEvent(QShowEvent* event) {
    if (!m_initialised) OnInitDialog();
    QDialog::showEvent(event);
}

#include "moc_Datum.cpp"
