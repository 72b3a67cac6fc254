/*
 * Keeps the page's choices in plain members and holds the widgets in step with them. The
 * constructor only builds and connects the widgets; OnInitDialog has to follow, as it derives the
 * proposals from the view and copies the members into the widgets. From then on typing flows from
 * the edits into the members, while check boxes and clickable texts go through handlers that
 * change the member first and the widget after it. A new scale or a switched side label also
 * recomputes the paper size. The view may be null: then nothing is proposed from it and the paper
 * size reads "?".
 */
#include "export/DXFMAP.h"

#include "app/Numbers.h"
#include "app/zelmorApp.h"
#include "controls/ColorStatic.h"
#include "controls/SelectOne.h"
#include "export/ProjectClient.h"
#include "mapview/DisplayedNames.h"
#include "mapview/ViewState.h"
#include "platform/Ui.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace mapexport {

using mapview::DisplayedNames;

namespace {

QLineEdit* makeEdit(QWidget* parent, int id) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::number(id));
    return edit;
}

// With the default id of -1 the label gets no object name, as with the fixed captions.
QLabel* makeLabel(const QString& text, QWidget* parent, int id = -1) {
    auto* label = new QLabel(text, parent);
    if (id >= 0) label->setObjectName(QString::number(id));
    return label;
}

QCheckBox* makeCheck(const QString& text, QWidget* parent, int id) {
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(QString::number(id));
    return box;
}

} // namespace

// The edits are still empty when this returns, although members such as the scale text already
// have defaults. The view pointer is stored as given and read again on each paper size update, so
// the view must live as long as the page.
CDXFMAP::CDXFMAP(CzelmorApp& app, mapview::ViewState* view, int uniqueBlockNumber, QWidget* parent)
    : QWidget(parent), m_app(app), m_view(view), m_uniqueBlockNumber(uniqueBlockNumber) {
    setObjectName(QString::number(IDD));
    auto* top = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    top->addLayout(grid);
    int row = 0;
    grid->addWidget(makeLabel(QStringLiteral("output dxf file name:"), this), row, 0);
    m_fileEdit = makeEdit(this, IDC_FILENAME);
    // Only the last widget of a row raises row, so the caption added before it shares the same
    // grid row.
    grid->addWidget(m_fileEdit, row++, 1, 1, 2);

    m_sideLabelBox = makeCheck(QStringLiteral("draw side label"), this, IDC_SIDELABEL);
    grid->addWidget(m_sideLabelBox, row, 0);
    m_axisBox = makeCheck(QStringLiteral("draw coordinate's axis"), this, IDC_AXIS);
    grid->addWidget(m_axisBox, row++, 1);
    m_crossesBox =
        makeCheck(QStringLiteral("crosses at annotated coordinates inside the map"), this, IDC_CROSSES);
    grid->addWidget(m_crossesBox, row++, 1, 1, 2);

    m_gapLabel = makeLabel(QStringLiteral("gap betwwen annotations on axis in ticks:"), this, IDC_GAP_LABEL);
    m_gapEdit = makeEdit(this, IDC_GAP);
    grid->addWidget(m_gapLabel, row, 0);
    grid->addWidget(m_gapEdit, row++, 1);
    m_axisSizeLabel =
        makeLabel(QStringLiteral("size of coordinates on axes in mm:"), this, IDC_AXISSIZE_LABEL);
    m_axisSizeEdit = makeEdit(this, IDC_AXISSIZE);
    grid->addWidget(m_axisSizeLabel, row, 0);
    grid->addWidget(m_axisSizeEdit, row++, 1);
    m_cornerSizeLabel =
        makeLabel(QStringLiteral("size of coordinates at corners in mm:"), this, IDC_CORNERSIZE_LABEL);
    m_cornerSizeEdit = makeEdit(this, IDC_CORNERSIZE);
    grid->addWidget(m_cornerSizeLabel, row, 0);
    grid->addWidget(m_cornerSizeEdit, row++, 1);

    auto* scaleRow = new QHBoxLayout;
    scaleRow->addWidget(makeLabel(QStringLiteral("1:"), this));
    m_scaleEdit = makeEdit(this, IDC_SCALE);
    scaleRow->addWidget(m_scaleEdit, 1);
    grid->addWidget(makeLabel(QStringLiteral("scale:"), this), row, 0);
    grid->addLayout(scaleRow, row++, 1);
    grid->addWidget(makeLabel(QStringLiteral("required paper size in the current scale:"), this), row, 0);
    m_paperLabel = makeLabel(QString(), this, IDC_PAPERSIZE);
    grid->addWidget(m_paperLabel, row++, 1);

    auto* group = new QGroupBox(QStringLiteral("side label"), this);
    auto* label = new QGridLayout(group);
    m_title1Label = makeLabel(QStringLiteral("TITLE1:"), group, IDC_TITLE1_LABEL);
    m_title1Edit = makeEdit(group, IDC_TITLE1);
    m_title2Label = makeLabel(QStringLiteral("TITLE2:"), group, IDC_TITLE2_LABEL);
    m_title2Edit = makeEdit(group, IDC_TITLE2);
    m_subtitleLabel = makeLabel(QStringLiteral("subtitle:"), group, IDC_SUBTITLE_LABEL);
    m_subtitleEdit = makeEdit(group, IDC_SUBTITLE);
    m_clientLabel = new CColorStatic(QStringLiteral("client:"), group);
    m_clientLabel->setObjectName(QString::number(IDC_CLIENT_LABEL));
    m_clientStatic = new CColorStatic(QStringLiteral("click here for client!"), group);
    m_clientStatic->setObjectName(QString::number(IDC_CLIENT));
    m_projectionLabel = new CColorStatic(QStringLiteral("projection:"), group);
    m_projectionLabel->setObjectName(QString::number(IDC_PROJECTION_LABEL));
    m_projectionStatic = new CColorStatic(QStringLiteral("click here for projection!"), group);
    m_projectionStatic->setObjectName(QString::number(IDC_PROJECTION));
    label->addWidget(m_title1Label, 0, 0);
    label->addWidget(m_title1Edit, 0, 1);
    label->addWidget(m_title2Label, 1, 0);
    label->addWidget(m_title2Edit, 1, 1);
    label->addWidget(m_subtitleLabel, 2, 0);
    label->addWidget(m_subtitleEdit, 2, 1);
    label->addWidget(m_clientLabel, 3, 0);
    label->addWidget(m_clientStatic, 3, 1);
    label->addWidget(m_projectionLabel, 4, 0);
    label->addWidget(m_projectionStatic, 4, 1);
    grid->addWidget(group, row++, 0, 1, 3);

    grid->addWidget(makeLabel(QStringLiteral("start of unique block number:"), this), row, 0);
    m_blockEdit = makeEdit(this, IDC_BLOCKNUMBER);
    grid->addWidget(m_blockEdit, row++, 1);
    top->addStretch(1);

    // clicked is sent for user clicks but not for setChecked, so a handler can correct its own box
    // without being called again.
    connect(m_sideLabelBox, &QCheckBox::clicked, this, &CDXFMAP::OnDrawSideLabel);
    connect(m_axisBox, &QCheckBox::clicked, this, &CDXFMAP::OnDrawAxis);
    connect(m_crossesBox, &QCheckBox::clicked, this, &CDXFMAP::OnDrawCrosses);
    connect(m_clientLabel, &CColorStatic::clicked, this, &CDXFMAP::OnSelectClient);
    connect(m_clientStatic, &CColorStatic::clicked, this, &CDXFMAP::OnSelectClient);
    connect(m_projectionLabel, &CColorStatic::clicked, this, &CDXFMAP::OnSelectProjection);
    connect(m_projectionStatic, &CColorStatic::clicked, this, &CDXFMAP::OnSelectProjection);
    // Ties an edit to one text member through a pointer to member. The members hold the raw text,
    // so a half-typed or empty number is kept as it is.
    const auto follow = [this](QLineEdit* edit, QString CDXFMAP::*member) {
        connect(edit, &QLineEdit::textChanged, this,
                [this, member](const QString& text) { this->*member = text; });
    };
    follow(m_fileEdit, &CDXFMAP::m_fileName);
    follow(m_gapEdit, &CDXFMAP::m_annotationGapText);
    follow(m_axisSizeEdit, &CDXFMAP::m_axisTextSizeText);
    follow(m_cornerSizeEdit, &CDXFMAP::m_cornerTextSizeText);
    follow(m_title1Edit, &CDXFMAP::m_title1);
    follow(m_title2Edit, &CDXFMAP::m_title2);
    follow(m_subtitleEdit, &CDXFMAP::m_subtitle);
    follow(m_blockEdit, &CDXFMAP::m_blockNumberText);
    // The scale has its own connection because the paper size depends on it and must change with
    // each keystroke.
    connect(m_scaleEdit, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_scaleText = text;
        UpdatePaperSize();
    });
}

void CDXFMAP::OnInitDialog() {
    if (m_view) {
        const mapview::ViewState& v = *m_view;
        // Later proposals override earlier ones.
        if (v.m_drawn2DLines) {
            // At most 20 characters of the joined names are proposed, and the title starts out
            // with the same shortened text.
            m_fileName = DisplayedNames::GetDisplayed2DProjectNames(v).left(20);
            m_title1 = m_fileName;
            m_subtitle = QStringLiteral("CDP map");
        }
        // Each block replaces name, title and subtitle, but not each one sets the client. With 2D
        // and 3D receivers both drawn, the title comes from the 3D projects while the client found
        // for the 2D ones stays.
        if (v.m_drawnPoligons3D) {
            m_fileName = DisplayedNames::GetDisplayed3DProjectNames(v).left(20);
            m_title1 = m_fileName;
            m_client = DisplayedNames::Get3DProjectClientName(v, ProjectClient::Lookup(m_app));
            m_subtitle = QStringLiteral("3D poligons");
        }
        if (v.m_drawnReceivers2D) {
            m_fileName = DisplayedNames::GetDisplayed2DSpsProjectNames(v).left(20);
            m_title1 = m_fileName;
            m_client = DisplayedNames::Get2DSpsClientName(v, ProjectClient::Lookup(m_app));
            m_subtitle = QStringLiteral("2D receivers map");
        }
        if (v.m_drawnReceivers3D) {
            // A 3D acquisition project has no client of its own: the proposal leaves the client alone.
            m_fileName = DisplayedNames::GetDisplayed3DSpsProjectNames(v).left(20);
            m_title1 = m_fileName;
            m_subtitle = QStringLiteral("3D receivers map");
        }
    }
    m_clientLabel->SetClickable(m_app.m_colorclick);
    m_projectionLabel->SetClickable(m_app.m_colorclick);
    m_clientStatic->setCursor(Qt::PointingHandCursor);
    m_projectionStatic->setCursor(Qt::PointingHandCursor);
    // Projection and block number do not depend on the view, so they are set even when there is
    // none.
    m_projection = m_app.GetProjectionName(m_app.m_currentProjectionId);
    m_blockNumberText = QString::number(m_uniqueBlockNumber);
    // The members have to be complete by now: this call copies them into the widgets, and later
    // changes to a member alone would not show.
    MoveMembersToControls();
    // setText sends textChanged only when the text really differs, so the paper size is refreshed
    // here and does not rely on the scale edit.
    UpdatePaperSize();
}

// Runs from members to widgets. The edits answer with textChanged, which writes the text back into
// the member it came from, and the scale edit also updates the paper size on the way.
void CDXFMAP::MoveMembersToControls() {
    const auto set = [](QLineEdit* edit, const QString& text) { edit->setText(text); };
    set(m_fileEdit, m_fileName);
    set(m_gapEdit, m_annotationGapText);
    set(m_axisSizeEdit, m_axisTextSizeText);
    set(m_cornerSizeEdit, m_cornerTextSizeText);
    set(m_scaleEdit, m_scaleText);
    set(m_title1Edit, m_title1);
    set(m_title2Edit, m_title2);
    set(m_subtitleEdit, m_subtitle);
    set(m_blockEdit, m_blockNumberText);
    m_clientStatic->setText(m_client);
    m_projectionStatic->setText(m_projection);
    // setChecked does not run the click handlers; they would flip the members that are being shown
    // here.
    m_sideLabelBox->setChecked(m_drawSideLabel != 0);
    m_axisBox->setChecked(m_drawAxis != 0);
    m_crossesBox->setChecked(m_drawCrosses != 0);
    UpdateSideLabelControls();
    UpdateAxisControls();
}

// Coordinates divided by the factor are metres on the ground, then divided by the scale metres on
// paper, then times 100 centimetres. With a factor of 100, a width of 1000000 units is 10000 m,
// which at 1:50000 gives 20 cm.
QString CDXFMAP::PaperSize(const mapview::ViewState& view, const QString& scaleText, bool sideLabel) {
    const long long scale = app::IntegerValue(scaleText);
    // Also keeps the divisions below from meeting a zero or negative scale.
    if (scale <= 0) return QStringLiteral("?");
    // Without a frame and without an extent all four edges stay 0, so the map part measures
    // 0.00x0.00 cm.
    double west = 0, east = 0, south = 0, north = 0;
    // The frame wins over the data extent. Its top is read as the south edge and its bottom as the
    // north edge, so the height is positive when top is the smaller value.
    if (!view.m_frame.isEmpty()) {
        west = view.m_frame.left;
        east = view.m_frame.right;
        south = view.m_frame.top;
        north = view.m_frame.bottom;
    } else if (view.HasExtent()) {
        west = view.m_minEasting;
        east = view.m_maxEasting;
        south = view.m_minNorthing;
        north = view.m_maxNorthing;
    }
    // A factor of 0 or less falls back to 100, which also avoids a division by zero.
    const double f = view.m_coordinateFactor > 0 ? view.m_coordinateFactor : 100;
    double width = (east - west) / f / double(scale) * 100.0;
    double height = (north - south) / f / double(scale) * 100.0;
    // The side label adds 22 cm of width and needs at least 27 cm of height, with 4 cm added on
    // top in any case. A map of 20x10 cm becomes 42.00x31.00 cm, one of 20x30 cm becomes
    // 42.00x34.00 cm.
    if (sideLabel) {
        width += 22;
        height = std::max(27.0, height) + 4;
    }
    return QString::asprintf("%.2fx%.2f cm", width, height);
}

void CDXFMAP::UpdatePaperSize() {
    m_paperSize = m_view ? PaperSize(*m_view, m_scaleText, m_drawSideLabel != 0) : QStringLiteral("?");
    m_paperLabel->setText(m_paperSize);
}

// Only enables or greys out the widgets; the texts stay in their members and are there again when
// the side label is switched back on.
void CDXFMAP::UpdateSideLabelControls() {
    const bool on = m_drawSideLabel != 0;
    for (QWidget* w : std::initializer_list<QWidget*>{
             m_title1Edit, m_title2Edit, m_subtitleEdit, m_clientStatic, m_projectionStatic, m_clientLabel,
             m_projectionLabel, m_title1Label, m_title2Label, m_subtitleLabel})
        w->setEnabled(on);
}

// The crosses box is in this list because crosses are offered only together with the axis.
void CDXFMAP::UpdateAxisControls() {
    const bool on = m_drawAxis != 0;
    for (QWidget* w :
         std::initializer_list<QWidget*>{m_gapEdit, m_axisSizeEdit, m_cornerSizeEdit, m_axisSizeLabel,
                                         m_cornerSizeLabel, m_gapLabel, m_crossesBox})
        w->setEnabled(on);
}

// Flips the member instead of reading the box and then sets the box to match, so it must run
// exactly once per click. The paper size follows because the side label takes part in it.
void CDXFMAP::OnDrawSideLabel() {
    m_drawSideLabel = m_drawSideLabel ? 0 : 1;
    m_sideLabelBox->setChecked(m_drawSideLabel != 0);
    UpdatePaperSize();
    UpdateSideLabelControls();
}

void CDXFMAP::OnDrawCrosses() {
    m_drawCrosses = m_drawCrosses ? 0 : 1;
    m_crossesBox->setChecked(m_drawCrosses != 0);
}

void CDXFMAP::OnDrawAxis() {
    m_drawAxis = m_drawAxis ? 0 : 1;
    m_axisBox->setChecked(m_drawAxis != 0);
    // Crosses do not outlast the axis: both the member and the box are cleared. Switching the axis
    // on again enables the box but does not bring the crosses back.
    if (!m_drawAxis) {
        m_drawCrosses = 0;
        m_crossesBox->setChecked(false);
    }
    UpdateAxisControls();
}

// The selection dialog starts from the present client, and its value is taken over for any answer
// except cancel, which leaves member and text as they were.
void CDXFMAP::OnSelectClient() {
    CSelectOne dlg(m_app, this);
    dlg.m_caption = QStringLiteral("Select client!");
    dlg.m_table = QStringLiteral("clients");
    dlg.m_column = QStringLiteral("client");
    dlg.m_value = m_client;
    if (platform::ui().runModal(dlg) == platform::IDCANCEL) return;
    m_client = dlg.m_value;
    m_clientStatic->setText(m_client);
}

// Works like OnSelectClient on another table. Only the name is stored here; the application's
// current projection id, from which OnInitDialog took the first name, is not written.
void CDXFMAP::OnSelectProjection() {
    CSelectOne dlg(m_app, this);
    dlg.m_caption = QStringLiteral("Select projection!");
    dlg.m_table = QStringLiteral("projections");
    dlg.m_column = QStringLiteral("projection");
    dlg.m_value = m_projection;
    if (platform::ui().runModal(dlg) == platform::IDCANCEL) return;
    m_projection = dlg.m_value;
    m_projectionStatic->setText(m_projection);
}

} // namespace mapexport

#include "moc_DXFMAP.cpp"
