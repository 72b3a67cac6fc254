/*
 * Builds a dialog with four check boxes and a choice between listing only and also acting on the
 * findings, then runs the ticked checks into one report file. Widget states and the int members
 * are kept in step by a single exchange method that works in both directions: members to widgets
 * once the constructor has built them, widgets to members when OK is pressed. OK opens the report,
 * runs the checks in a fixed order, closes the report and only then ends the dialog. Cancelling
 * ends it without reading the widgets back.
 */
#include "maintenance/CheckContent.h"

#include "app/DialogFields.h"
#include "app/zelmorApp.h"
#include "controls/Listing.h"
#include "maintenance/CheckReport.h"
#include "maintenance/CheckText.h"
#include "maintenance/ContentChecks.h"
#include "platform/Ui.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace maintenance {

namespace {

// The object name is the control's number in decimal, so an id of 12 gives "12" and a widget can
// be looked up by its id.
QString contentIdName(int id) {
    return QString::number(id);
}

QCheckBox* makeBox(const char* text, int id, QWidget* parent) {
    auto* box = new QCheckBox(QString::fromLatin1(text), parent);
    box->setObjectName(contentIdName(id));
    return box;
}

} // namespace

CCheckContent::CCheckContent(CzelmorApp& app, QWidget* parent) : QDialog(parent), m_app(app) {
    setObjectName(contentIdName(IDD));
    setWindowTitle(QStringLiteral("Check database content"));
    auto* top = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    m_zeroBox = makeBox("list 3D projects->swath->line->point number having zero coordinates",
                        IDC_ZERO_COORDINATES, this);
    m_sameBox =
        makeBox("list lines which first_gfp == first_cdp && last_gfp == last_cdp", IDC_SAME_FIRST_LAST, this);
    m_divisibleBox =
        makeBox("list 2D project->lines->min-max_gfp which are dividable by 10000 without remainder",
                IDC_DIVISIBLE_GFPS, this);
    m_decreasingBox = makeBox("receiver numbers are increasing", IDC_DECREASING_RECEIVERS, this);
    grid->addWidget(new QLabel(QStringLiteral("action"), this), 0, 1);
    grid->addWidget(m_zeroBox, 1, 0);
    grid->addWidget(m_sameBox, 2, 0);
    grid->addWidget(m_divisibleBox, 3, 0);
    auto* actionLabel = new QLabel(QStringLiteral("update mingf and maxgfp by /100"), this);
    actionLabel->setObjectName(contentIdName(IDC_ACTION_LABEL));
    grid->addWidget(actionLabel, 3, 1);
    grid->addWidget(m_decreasingBox, 4, 0);
    top->addLayout(grid);
    auto* radios = new QHBoxLayout;
    m_noAction = new QRadioButton(QStringLiteral("no action"), this);
    m_noAction->setObjectName(contentIdName(IDC_NO_ACTION));
    m_performActions = new QRadioButton(QStringLiteral("perform the above actions"), this);
    m_performActions->setObjectName(contentIdName(IDC_PERFORM_ACTIONS));
    radios->addWidget(m_noAction);
    radios->addWidget(m_performActions);
    radios->addStretch(1);
    top->addLayout(radios);
    QPushButton* ok = nullptr;
    top->addLayout(app::makeOkCancelRow(*this, &ok));
    // OK goes through OnOK, which decides whether the dialog ends.
    disconnect(ok, nullptr, this, nullptr);
    // Must follow the disconnect, which drops every connection from the button to this dialog and
    // would take this one with it.
    connect(ok, &QPushButton::clicked, this, &CCheckContent::OnOK);
    // Needs all boxes and radio buttons to exist, since it writes the members' values into them.
    OnInitDialog();
}

CCheckContent::~CCheckContent() = default;

void CCheckContent::DoDataExchange(bool saveAndValidate) {
    // Pairs each box with its member, so both directions of the exchange go through the same table
    // and a new check needs one more row here.
    const std::pair<QCheckBox*, int*> boxes[] = {{m_zeroBox, &m_zeroCoordinates},
                                                 {m_sameBox, &m_sameFirstLast},
                                                 {m_divisibleBox, &m_divisibleGfps},
                                                 {m_decreasingBox, &m_decreasingReceivers}};
    for (const auto& [box, member] : boxes) {
        if (saveAndValidate)
            *member = box->isChecked() ? 1 : 0;
        else
            box->setChecked(*member != 0);
    }
    if (saveAndValidate) {
        m_action = m_performActions->isChecked() ? 1 : 0;
    } else {
        // The two buttons share a parent and so exclude each other. An m_action other than 0 or 1
        // would check neither.
        m_noAction->setChecked(m_action == 0);
        m_performActions->setChecked(m_action == 1);
    }
}

bool CCheckContent::OnInitDialog() {
    DoDataExchange(false);
    return true;
}

void CCheckContent::OnOK() {
    DoDataExchange(true);
    const QString fileName = formatText("content_%1.txt", {QString::number(m_app.GetUnixTimeNow())});
    std::unique_ptr<controls::ReportFile> report =
        controls::OpenListing(m_app, fileName, QStringLiteral("Check seismic database content"));
    // Without a report no check runs and the dialog stays open, with the choices already stored in
    // the members and m_reportName unchanged.
    if (!report) return;
    ContentChecks checks(m_app, *report, *this, m_action == 1);
    // A check that ends early does not stop the later ones.
    if (m_zeroCoordinates) checks.ListZeroCoordinates();
    if (m_sameFirstLast) checks.ListSameFirstLast();
    if (m_divisibleGfps) checks.ListDivisibleGfps();
    if (m_decreasingReceivers) checks.ListDecreasingReceivers();
    // Reached even when no box is ticked; the report is then opened and closed without a check in
    // between.
    CloseCheckReport(m_app, *report, fileName, m_action == 1);
    m_reportName = fileName;
    done(platform::IDOK);
}

// Qt also calls this for Escape and for closing the window, so these end with IDCANCEL like the
// Cancel button.
void CCheckContent::reject() {
    done(platform::IDCANCEL);
}

std::unique_ptr<platform::Progress> CCheckContent::createProgress() {
    return platform::ui().createProgress(this);
}

void CCheckContent::showError(const QString& text) {
    platform::ui().messageBox(text, QString(), platform::MB_OK);
}

} // namespace maintenance

#include "moc_CheckContent.cpp"
