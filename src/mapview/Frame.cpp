/*
 * Runs the dialog in which the user enters two opposite corners of a rectangle and picks its
 * projection. The texts live both in the edits and in m_corners; ReadEdits and ShowCorners copy
 * them one way or the other, so a handler must read before it uses the corners and show after it
 * changes them. The rounding buttons can pass the frame on at once through m_applyFrame, while OK
 * checks the input, saves the corners in the settings and sets the application's projection.
 * showEvent fills the dialog before it first appears.
 */
#include "mapview/Frame.h"

#include "app/zelmorApp.h"
#include "controls/ColorStatic.h"
#include "controls/SelectOne.h"
#include "platform/Profile.h"
#include "platform/Ui.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using platform::Profile;
using platform::ui;

namespace {

// Settings keys of the corners last accepted, in the order of the edits.
const char* const kKeys[] = {"upperlefte", "upperleftn", "lowerrighte", "lowerrightn"};
// Index i must mean the same corner value here, in kKeys and in m_edits: upper left easting and
// northing, then lower right easting and northing.
const int kEditIds[] = {CFrame::IDC_UPPERLEFT_E, CFrame::IDC_UPPERLEFT_N, CFrame::IDC_LOWERRIGHT_E,
                        CFrame::IDC_LOWERRIGHT_N};

} // namespace

CFrame::CFrame(CzelmorApp& app, QWidget* parent) : QDialog(parent), m_app(app) {
    setObjectName(QString::number(IDD));
    setWindowTitle(QStringLiteral("Specify the desired rectangle!"));
    setFixedSize(420, 250);

    auto* easting = new QLabel(QStringLiteral("easting"), this);
    easting->setGeometry(140, 8, 120, 20);
    auto* northing = new QLabel(QStringLiteral("northing"), this);
    northing->setGeometry(270, 8, 120, 20);
    const char* const rows[] = {"Upper left corner:", "Lower right corner:"};
    for (int r = 0; r < 2; ++r) {
        auto* label = new QLabel(QString::fromLatin1(rows[r]), this);
        label->setGeometry(10, 32 + r * 32, 125, 24);
    }
    for (int i = 0; i < 4; ++i) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QString::number(kEditIds[i]));
        // i % 2 gives the column and i / 2 the row, so edit 3, the lower right northing, lies at x
        // 270, y 64.
        edit->setGeometry(140 + (i % 2) * 130, 32 + (i / 2) * 32, 120, 24);
        m_edits[std::size_t(i)] = edit;
    }

    auto* round = new QGroupBox(QStringLiteral("Round"), this);
    round->setGeometry(10, 100, 400, 50);
    const struct {
        int id;
        int step;
    } radios[] = {{IDC_ROUND_1, 1},
                  {IDC_ROUND_10, 10},
                  {IDC_ROUND_100, 100},
                  {IDC_ROUND_1000, 1000},
                  {IDC_ROUND_10000, 10000}};
    int x = 10;
    for (const auto& radio : radios) {
        auto* button = new QRadioButton(QString::number(radio.step), round);
        button->setObjectName(QString::number(radio.id));
        button->setGeometry(x, 20, 70, 22);
        x += 76;
        // The step is copied for the lambda, because the radios array is gone once the constructor
        // returns.
        const int step = radio.step;
        // clicked also comes when the chosen button is pressed again, so corners edited since then
        // can be rounded once more with the same step.
        connect(button, &QRadioButton::clicked, this, [this, step] { OnRound(step); });
    }

    m_projectionLabel = new CColorStatic(QStringLiteral("Projection system:"), this);
    m_projectionLabel->setObjectName(QString::number(IDC_PROJECTION_LABEL));
    m_projectionLabel->setGeometry(10, 162, 125, 22);
    connect(m_projectionLabel, &CColorStatic::clicked, this, &CFrame::OnProjectionClicked);
    m_projectionName = new QLabel(this);
    m_projectionName->setObjectName(QString::number(IDC_PROJECTION));
    m_projectionName->setGeometry(140, 162, 270, 22);

    auto* restore = new QPushButton(QStringLiteral("Restore last frame"), this);
    restore->setObjectName(QString::number(IDC_RESTORE));
    restore->setGeometry(10, 210, 150, 26);
    connect(restore, &QPushButton::clicked, this, &CFrame::OnRestore);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QString::number(platform::IDOK));
    ok->setGeometry(220, 210, 90, 26);
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QString::number(platform::IDCANCEL));
    cancel->setGeometry(320, 210, 90, 26);
    connect(ok, &QPushButton::clicked, this, &CFrame::OnOK);
    connect(cancel, &QPushButton::clicked, this, &CFrame::reject);
}

CFrame::~CFrame() = default;

// Finds an edit by its control id; any other id gives nullptr.
QLineEdit* CFrame::edit(int id) const {
    for (std::size_t i = 0; i < m_edits.size(); ++i)
        if (kEditIds[i] == id) return m_edits[i];
    return nullptr;
}

void CFrame::OnInitDialog() {
    m_initialised = true;
    if (!m_app.m_currentProjectionId.isEmpty()) {
        // The map already has its projection: the frame takes it.
        m_projectionLabel->setEnabled(false);
        m_projectionId = m_app.m_currentProjectionId;
        m_projection = m_app.GetProjectionName(m_projectionId);
        m_projectionName->setText(m_projection);
    } else {
        m_projectionLabel->SetClickable(m_app.m_colorclick);
    }
    ShowCorners();
}

void CFrame::ReadEdits() {
    m_corners.upperLeftEasting = m_edits[0]->text();
    m_corners.upperLeftNorthing = m_edits[1]->text();
    m_corners.lowerRightEasting = m_edits[2]->text();
    m_corners.lowerRightNorthing = m_edits[3]->text();
}

void CFrame::ShowCorners() {
    m_edits[0]->setText(m_corners.upperLeftEasting);
    m_edits[1]->setText(m_corners.upperLeftNorthing);
    m_edits[2]->setText(m_corners.lowerRightEasting);
    m_edits[3]->setText(m_corners.lowerRightNorthing);
}

// Cancelling the selection leaves the earlier projection as it was.
void CFrame::OnProjectionClicked() {
    if (!m_projectionLabel->isEnabled()) return;
    CSelectOne dlg(m_app, this);
    dlg.m_caption = QStringLiteral("Select projection!");
    dlg.m_table = QStringLiteral("projections");
    dlg.m_column = QStringLiteral("projection");
    dlg.m_value = m_projection;
    if (ui().runModal(dlg) != platform::IDOK) return;
    // Name and id must be taken together: OnOK tests the name but hands the id to the application.
    m_projection = dlg.m_value;
    m_projectionId = dlg.m_rowid;
    m_projectionName->setText(m_projection);
}

void CFrame::OnRound(int step) {
    ReadEdits();
    // When Round reports false, neither the edits nor the map are touched.
    if (!m_corners.Round(step)) return;
    ShowCorners();
    // The frame goes out without waiting for OK. m_applyFrame may be unset, and then only the
    // edits change.
    if (m_applyFrame) m_applyFrame(m_corners.ToFrame(m_app.m_coordinateFactor));
}

void CFrame::OnRestore() {
    // The pointers stand in the order of kKeys, so each setting written by OnOK returns to its own
    // corner value. The map is not told; only the edits are refilled.
    QString* corners[] = {&m_corners.upperLeftEasting, &m_corners.upperLeftNorthing,
                          &m_corners.lowerRightEasting, &m_corners.lowerRightNorthing};
    for (int i = 0; i < 4; ++i)
        *corners[i] = Profile::settingString(QString::fromLatin1(kKeys[i]));
    ShowCorners();
}

void CFrame::OnOK() {
    ReadEdits();
    // Each failed check shows its message and returns without calling done, so the dialog stays
    // open with the input intact.
    if (m_projection.isEmpty()) {
        ui().messageBox(QString::fromLatin1(kNoProjection));
        return;
    }
    // Eastings must grow from left to right: 1000 and 5000 pass. Equal values are refused too, as
    // the rectangle would have no width.
    if (mapview::CornerValue(m_corners.upperLeftEasting) >=
        mapview::CornerValue(m_corners.lowerRightEasting)) {
        ui().messageBox(QString::fromLatin1(kWrongEasting));
        return;
    }
    // Northings grow upwards, so the lower corner needs the smaller value: 3000 below 8000 passes,
    // and equal values are refused.
    if (mapview::CornerValue(m_corners.lowerRightNorthing) >=
        mapview::CornerValue(m_corners.upperLeftNorthing)) {
        ui().messageBox(QString::fromLatin1(kWrongNorthing));
        return;
    }
    // Set only after all checks have passed, so a refused or cancelled dialog leaves the
    // application's projection alone. If it was already set, the same id is written back.
    m_app.m_currentProjectionId = m_projectionId;
    for (int i = 0; i < 4; ++i)
        Profile::writeSettingString(QString::fromLatin1(kKeys[i]), m_edits[std::size_t(i)]->text());
    done(platform::IDOK);
}

// Qt also calls reject for Escape and for closing the window, so these end with the same IDCANCEL
// result as the Cancel button.
void CFrame::reject() {
    done(platform::IDCANCEL);
}

void CFrame::showEvent(QShowEvent* event) {
    // The flag keeps a later show of the same dialog from setting it up again and overwriting what
    // was typed.
    if (!m_initialised) OnInitDialog();
    QDialog::showEvent(event);
}

#include "moc_Frame.cpp"
