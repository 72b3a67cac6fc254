/*
 * Builds the well dialog, carries the well's data between string members and boxes, and closes
 * with IDOK only when all four coordinates can be read. The caller fills the members first;
 * OnInitDialog then puts them into the boxes, at the latest from showEvent. While the person
 * types, the members can lag behind the boxes until takeBoxes runs, so they are to be read after
 * IDOK. Country and projection system take another way: the picker is given the addresses of those
 * members.
 */
#include "wells/EditWell.h"

#include "app/DialogFields.h"
#include "app/zelmorApp.h"
#include "controls/ColorStatic.h"
#include "controls/Comment.h"
#include "platform/StrictNumbers.h"
#include "platform/Ui.h"
#include "wells/CountryProjection.h"
#include "wells/NearestReports.h"
#include "wells/WellsListing.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using platform::ui;

CEditWell::CEditWell(CzelmorApp& app, QWidget* parent) : QDialog(parent), m_app(app) {
    setObjectName(QString::number(IDD));
    setWindowTitle(QStringLiteral("Edit well"));

    m_menuBar = new QMenuBar(this);
    m_menuBar->setObjectName(QString::number(IDR_MENU));
    // Keeps the menu inside the dialog on macOS too, where a menu bar would otherwise go to the
    // top of the screen.
    m_menuBar->setNativeMenuBar(false);
    QMenu* nearest = m_menuBar->addMenu(QStringLiteral("Nearest"));
    QAction* line = nearest->addAction(QStringLiteral("Find nearest 2D line"));
    line->setObjectName(QString::number(ID_NEAREST_2DLINE));
    QAction* inl = nearest->addAction(QStringLiteral("Find nearest 3D inline"));
    inl->setObjectName(QString::number(ID_NEAREST_3DINLINE));
    connect(line, &QAction::triggered, this, &CEditWell::OnNearest2DLine);
    connect(inl, &QAction::triggered, this, &CEditWell::OnNearest3DInline);

    m_picker = new CCountryProjection(app, this, IDC_COUNTRY_LABEL, IDC_COUNTRY, IDC_PROJECTION);
    m_picker->keepChoices(this, {&m_country, &m_countryId, &m_projection, &m_projectionId});
    connect(m_picker, &CCountryProjection::countryChosen, this, [this] {
        // A new country resets the projection system, which is not passed on.
        m_passProjection = false;
        markChanged();
    });
    // Only an existing well hands a chosen projection system on; with an empty m_rowid the choice
    // just counts as a change. Choosing a country afterwards clears the flag again.
    connect(m_picker, &CCountryProjection::projectionChosen, this, [this] {
        if (!m_rowid.isEmpty()) m_passProjection = true;
        markChanged();
    });

    auto* grid = new QGridLayout;
    m_name = new QLineEdit(this);
    m_name->setObjectName(QString::number(IDC_WELL));
    grid->addWidget(new QLabel(QStringLiteral("well name:"), this), 0, 0);
    grid->addWidget(m_name, 0, 1);
    grid->addWidget(m_picker->countryLabel(), 1, 0);
    grid->addWidget(m_picker->countryName(), 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("projection system:"), this), 2, 0);
    grid->addWidget(m_picker->combo(), 2, 1);
    // The order of these rows fixes what m_coordinates[0] to [3] mean. OnInitDialog, takeBoxes,
    // tryAccept and ReformatCoordinate rely on the same order, so a change here has to be made in
    // each of them.
    const struct {
        int id;
        const char* label;
    } coordinates[4] = {{IDC_EASTING_TOP, "easting top:"},
                        {IDC_NORTHING_TOP, "northing top:"},
                        {IDC_EASTING_BOTTOM, "easting bottom:"},
                        {IDC_NORTHING_BOTTOM, "northing bottom:"}};
    for (int i = 0; i < 4; ++i) {
        auto* box = new QLineEdit(this);
        box->setObjectName(QString::number(coordinates[i].id));
        box->setAlignment(Qt::AlignRight);
        // Lets eventFilter see the box lose the focus, which is what starts ReformatCoordinate.
        box->installEventFilter(this);
        m_coordinates[i] = box;
        grid->addWidget(new QLabel(QString::fromLatin1(coordinates[i].label), this), 3 + i, 0);
        grid->addWidget(box, 3 + i, 1);
        connect(box, &QLineEdit::textChanged, this, [this] { markChanged(); });
    }
    m_commentLabel = new CColorStatic(QStringLiteral("comment:"), this);
    m_commentLabel->setObjectName(QString::number(IDC_COMMENT_LABEL));
    m_commentLabel->SetClickable(app.m_colorclick);
    m_commentEdit = new QPlainTextEdit(this);
    m_commentEdit->setObjectName(QString::number(IDC_COMMENT));
    connect(m_commentLabel, &CColorStatic::clicked, this, &CEditWell::OnComment);
    connect(m_name, &QLineEdit::textChanged, this, [this] { markChanged(); });
    connect(m_commentEdit, &QPlainTextEdit::textChanged, this, [this] { markChanged(); });

    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(m_menuBar);
    layout->addLayout(grid);
    layout->addWidget(m_commentLabel);
    layout->addWidget(m_commentEdit, 1);
    QPushButton* ok = nullptr;
    layout->addLayout(app::makeOkCancelRow(*this, &ok));
    // Drops whatever connections the button already has to this dialog, so that a click runs OnOK
    // with its checks and nothing else here.
    disconnect(ok, nullptr, this, nullptr);
    connect(ok, &QPushButton::clicked, this, &CEditWell::OnOK);
    resize(360, 420);
}

CEditWell::~CEditWell() = default;

// Looks the box up by the object name set in the constructor. The type must match as well:
// IDC_COMMENT gives null, since that box is a QPlainTextEdit.
QLineEdit* CEditWell::edit(int id) const {
    return findChild<QLineEdit*>(QString::number(id));
}

QComboBox* CEditWell::projectionCombo() const {
    return m_picker->combo();
}

// The members must be filled before this runs. It sets m_initialised, so a caller who ran it
// before showing the dialog does not get the boxes filled a second time by showEvent.
void CEditWell::OnInitDialog() {
    m_initialised = true;
    m_inlineListed = 0;
    m_picker->m_country = m_country;
    m_picker->m_countryId = m_countryId;
    m_picker->m_projection = m_projection;
    m_picker->m_projectionId = m_projectionId;
    m_picker->countryName()->setText(m_country);
    // Filling the boxes counts as a change of their text.
    m_name->setText(m_well);
    m_coordinates[0]->setText(m_eastingTop);
    m_coordinates[1]->setText(m_northingTop);
    m_coordinates[2]->setText(m_eastingBottom);
    m_coordinates[3]->setText(m_northingBottom);
    m_commentEdit->setPlainText(m_comment);
    // A new well gets its projection systems once a country is chosen.
    if (!m_rowid.isEmpty()) m_picker->showStored();
}

void CEditWell::showEvent(QShowEvent* event) {
    if (!m_initialised) OnInitDialog();
    QDialog::showEvent(event);
}

// Copies the texts as typed, without checking them. Country and projection system are absent
// because they do not come from these boxes.
void CEditWell::takeBoxes() {
    m_well = m_name->text();
    m_eastingTop = m_coordinates[0]->text();
    m_northingTop = m_coordinates[1]->text();
    m_eastingBottom = m_coordinates[2]->text();
    m_northingBottom = m_coordinates[3]->text();
    m_comment = m_commentEdit->toPlainText();
}

namespace {

// The captions of the coordinate boxes, as a refusal names them.
const char* const kCoordinateCaptions[4] = {"easting top", "northing top", "easting bottom",
                                            "northing bottom"};

} // namespace

// Stops at the first box that cannot be read. By then takeBoxes has already overwritten the
// members, so after false they hold the typed texts, the refused one included, and must not be
// stored.
bool CEditWell::tryAccept() {
    takeBoxes();
    // A decimal comma counts as the point here too: the person may press OK without leaving the box.
    QString* members[4] = {&m_eastingTop, &m_northingTop, &m_eastingBottom, &m_northingBottom};
    for (int i = 0; i < 4; ++i) {
        const QString typed = platform::typedNumberText(*members[i]);
        // The number serves only as a check here; the member keeps the text in metres, not the
        // scaled value.
        const platform::Result<std::int64_t> stored = wells::ReadTypedMetres(
            QString::fromLatin1(kCoordinateCaptions[i]), typed, m_app.m_coordinateFactor, true);
        if (!stored) {
            ui().messageBox(stored.message());
            m_coordinates[i]->setFocus();
            return false;
        }
        *members[i] = typed;
    }
    return true;
}

void CEditWell::OnOK() {
    if (tryAccept()) done(platform::IDOK);
}

// Escape and closing the window end up here as well, so the caller gets IDCANCEL for them. Members
// may have changed before that, through OnComment or a box that lost the focus.
void CEditWell::reject() {
    done(platform::IDCANCEL);
}

void CEditWell::OnComment() {
    CComment dlg(this);
    dlg.m_caption = QStringLiteral("Comment on %1 well").arg(m_name->text());
    // Taken from the box and not from m_comment, which misses what was typed since the members
    // were last taken.
    dlg.m_comment = m_commentEdit->toPlainText();
    if (ui().runModal(dlg) != platform::IDOK) return;
    m_comment = dlg.m_comment;
    m_commentEdit->setPlainText(m_comment);
    markChanged();
}

// With a factor of 100, "12" becomes "12.0" and "12.30" becomes "12.3", as both forms scale to
// 1230. "12.34" stays, because 1234 differs from the 1230 of "12.3".
void CEditWell::ReformatCoordinate(QLineEdit& box) {
    const QString text = platform::typedNumberText(box.text());
    // The fixed "%.1f" form where it says the same to the centimetre; finer figures stay as typed, and a
    // text that is no number stays for OK to refuse.
    QString formatted = text;
    const int factor = m_app.m_coordinateFactor;
    if (text.isEmpty()) {
        formatted = QStringLiteral("0.0");
    } else if (const platform::Result<double> value = platform::readNumber(text)) {
        const QString fixed = QString::asprintf("%.1f", *value);
        const platform::Result<std::int32_t> typed = platform::readScaledValue(text, factor);
        const platform::Result<std::int32_t> shown = platform::readScaledValue(fixed, factor);
        if (typed && shown && *typed == *shown) formatted = fixed;
    }
    // QLineEdit::setText clears the selection and the undo history, so a box that already shows
    // the right text is left alone.
    if (box.text() != formatted) box.setText(formatted);
    for (int i = 0; i < 4; ++i) {
        if (m_coordinates[i] != &box) continue;
        QString* members[4] = {&m_eastingTop, &m_northingTop, &m_eastingBottom, &m_northingBottom};
        *members[i] = formatted;
    }
}

// The event still goes to the base class and is not swallowed, so the box can do its own work on
// losing the focus.
bool CEditWell::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut) {
        for (QLineEdit* box : m_coordinates)
            if (watched == box) ReformatCoordinate(*box);
    }
    return QDialog::eventFilter(watched, event);
}

void CEditWell::OnNearest2DLine() {
    if (m_coordinates[0]->text().isEmpty() || m_coordinates[1]->text().isEmpty()) return;
    wells::ListNearestLineToWell(m_app, this, m_rowid);
}

void CEditWell::OnNearest3DInline() {
    if (m_coordinates[0]->text().isEmpty() || m_coordinates[1]->text().isEmpty()) return;
    wells::ListNearestInlineToWell(m_app, this, m_rowid);
    // Set before OnOK, so that the caller already finds it when the dialog ends.
    m_inlineListed = 1;
    OnOK();
}

#include "moc_EditWell.cpp"
