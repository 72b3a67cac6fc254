/*
 * Lays out a fixed-size question: the current condition, a choice of two words, the new condition
 * and three buttons. The caller sets the two text members before the dialog is shown; the first
 * showing copies them into the labels through OnInitDialog. Each button ends the dialog through
 * done() with its own code, so that code is the whole answer and no member is written back.
 */
#include "controls/Filter.h"

#include "platform/Ui.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

CFilter::CFilter(QWidget* parent) : QDialog(parent) {
    setObjectName(QString::number(IDD));
    setWindowTitle(QStringLiteral("Filter"));
    setFixedSize(460, 220);

    m_conditionLabel = new QLabel(this);
    m_conditionLabel->setObjectName(QString::number(IDC_CONDITION));
    m_conditionLabel->setGeometry(10, 10, 440, 54);
    m_conditionLabel->setAlignment(Qt::AlignCenter);
    m_conditionLabel->setWordWrap(true);
    m_conditionLabel->setTextFormat(Qt::PlainText);
    m_conditionLabel->setFrameShape(QFrame::StyledPanel);

    m_operator = new QComboBox(this);
    m_operator->setObjectName(QString::number(IDC_OPERATOR));
    m_operator->setGeometry(185, 72, 90, 26);

    m_newConditionLabel = new QLabel(this);
    m_newConditionLabel->setObjectName(QString::number(IDC_NEWCONDITION));
    m_newConditionLabel->setGeometry(10, 106, 440, 54);
    m_newConditionLabel->setAlignment(Qt::AlignCenter);
    m_newConditionLabel->setWordWrap(true);
    m_newConditionLabel->setTextFormat(Qt::PlainText);
    m_newConditionLabel->setFrameShape(QFrame::StyledPanel);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QString::number(platform::IDOK));
    ok->setGeometry(10, 178, 80, 28);
    ok->setDefault(true);
    auto* onlyNew = new QPushButton(QStringLiteral("Filtering only by the second condition"), this);
    onlyNew->setObjectName(QString::number(IDC_ONLYNEW));
    onlyNew->setGeometry(100, 178, 260, 28);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QString::number(IDC_CANCEL));
    cancel->setGeometry(370, 178, 80, 28);

    connect(ok, &QPushButton::clicked, this, &CFilter::OnOK);
    connect(onlyNew, &QPushButton::clicked, this, &CFilter::OnOnlyNew);
    connect(cancel, &QPushButton::clicked, this, &CFilter::reject);
}

CFilter::~CFilter() = default;

void CFilter::OnInitDialog() {
    m_initialised = true;
    m_conditionLabel->setText(m_condition);
    m_newConditionLabel->setText(m_newCondition);
    m_operator->clear();
    // The order matters: OnOK takes index 1 for OR and any other index for AND, so a change here
    // needs one there.
    m_operator->addItem(QStringLiteral("AND"));
    m_operator->addItem(QStringLiteral("OR"));
    m_operator->setCurrentIndex(0);
}

void CFilter::OnOK() {
    // AND is 0, which is also Qt's code for a rejected dialog: only this path may end with it.
    done(m_operator->currentIndex() == 1 ? controls::FILTER_OR : controls::FILTER_AND);
}

void CFilter::OnOnlyNew() {
    done(controls::FILTER_ONLY_NEW);
}

// QDialog routes Esc and the close box through this virtual as well, so one override keeps its own
// result code out.
void CFilter::reject() {
    done(platform::IDCANCEL);
}

void CFilter::showEvent(QShowEvent* event) {
    // A caller that ran OnInitDialog early may have picked a word already; a second run would
    // refill the box and go back to AND.
    if (!m_initialised) OnInitDialog();
    QDialog::showEvent(event);
}

#include "moc_Filter.cpp"
