/*
 * Shows one uphole's data sheet with its layers, checks what was typed and hands it back in the
 * members. The caller fills the members first; an empty m_rowid means a new uphole, which opens
 * without layers or projection systems. The edit boxes and the picker's signals write the members
 * as the person works, so the comment dialog and the layer export use the values of the moment and
 * not the stored ones. OnOK reads the boxes again, refuses gaps and coordinates that aren't
 * numbers, and settles m_projectionId last.
 */
#include "wells/EditUphole.h"

#include "app/DialogFields.h"
#include "app/zelmorApp.h"
#include "controls/ColorStatic.h"
#include "controls/Comment.h"
#include "controls/ListCtrlDefs.h"
#include "controls/ListCtrlEx.h"
#include "controls/Listing.h"
#include "db/SqliteDBRecordSet.h"
#include "platform/Ui.h"
#include "wells/CountryProjection.h"
#include "wells/UpholeLayers.h"
#include "wells/WellsListing.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <tuple>

using platform::ui;

CEditUphole::CEditUphole(CzelmorApp& app, QWidget* parent) : QDialog(parent), m_app(app) {
    setObjectName(QString::number(IDD));
    setWindowTitle(QStringLiteral("Edit uphole"));

    m_menuBar = new QMenuBar(this);
    m_menuBar->setObjectName(QString::number(IDR_MENU));
    // Keeps the menu inside the dialog where the platform would move it to a global menu bar.
    m_menuBar->setNativeMenuBar(false);
    QAction* layers = m_menuBar->addMenu(QStringLiteral("Export"))->addAction(QStringLiteral("Layers"));
    layers->setObjectName(QString::number(ID_EXPORT_LAYERS));
    connect(layers, &QAction::triggered, this, &CEditUphole::OnExportLayers);

    m_picker = new CCountryProjection(app, this, IDC_COUNTRY_LABEL, IDC_COUNTRY, IDC_PROJECTION);
    // FillProjectionCombo works on the picker's combo, the same one that is passed in, and takes
    // the country's name for its message from the picker.
    m_picker->m_fill = [this](QComboBox&, const QString& countryId) {
        return FillProjectionCombo(countryId);
    };
    // keepProjectionWithoutOne stays false here: a country picked while the combo stays empty also
    // empties m_projection, and OnOK then reports an incomplete sheet.
    m_picker->keepChoices(this, {&m_country, &m_countryId, &m_projection, &m_projectionId});

    m_name = new QLineEdit(this);
    m_name->setObjectName(QString::number(IDC_UPHOLE));
    m_eastingEdit = new QLineEdit(this);
    m_eastingEdit->setObjectName(QString::number(IDC_EASTING));
    m_northingEdit = new QLineEdit(this);
    m_northingEdit->setObjectName(QString::number(IDC_NORTHING));
    m_commentEdit = new QLineEdit(this);
    m_commentEdit->setObjectName(QString::number(IDC_COMMENT));
    m_commentLabel = new CColorStatic(QStringLiteral("comment:"), this);
    m_commentLabel->setObjectName(QString::number(IDC_COMMENT_LABEL));
    m_commentLabel->SetClickable(app.m_colorclick);
    connect(m_commentLabel, &CColorStatic::clicked, this, &CEditUphole::OnComment);
    // The members follow the boxes at once.
    connect(m_name, &QLineEdit::textChanged, this, [this](const QString& t) { m_uphole = t; });
    connect(m_eastingEdit, &QLineEdit::textChanged, this, [this](const QString& t) { m_easting = t; });
    connect(m_northingEdit, &QLineEdit::textChanged, this, [this](const QString& t) { m_northing = t; });
    connect(m_commentEdit, &QLineEdit::textChanged, this, [this](const QString& t) { m_comment = t; });

    m_layers = new CListCtrlEx(this, CListCtrlEx::Mode::OwnItems);
    m_layers->setObjectName(QString::number(IDC_LAYERS));

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("uphole name:"), this), 0, 0);
    grid->addWidget(m_name, 0, 1);
    grid->addWidget(m_picker->countryLabel(), 1, 0);
    grid->addWidget(m_picker->countryName(), 1, 1);
    auto* projectionLabel = new QLabel(QStringLiteral("projection:"), this);
    projectionLabel->setObjectName(QString::number(IDC_PROJECTION_LABEL));
    grid->addWidget(projectionLabel, 2, 0);
    grid->addWidget(m_picker->combo(), 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("easting:"), this), 3, 0);
    grid->addWidget(m_eastingEdit, 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("northing:"), this), 4, 0);
    grid->addWidget(m_northingEdit, 4, 1);
    grid->addWidget(m_commentLabel, 5, 0);
    grid->addWidget(m_commentEdit, 5, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(m_menuBar);
    layout->addLayout(grid);
    layout->addWidget(m_layers, 1);
    QPushButton* ok = nullptr;
    layout->addLayout(app::makeOkCancelRow(*this, &ok));
    // The button row may have tied OK to this dialog; with that removed, a click closes it only
    // through the checks in OnOK.
    disconnect(ok, nullptr, this, nullptr);
    connect(ok, &QPushButton::clicked, this, &CEditUphole::OnOK);
    setFixedSize(340, 460);
}

CEditUphole::~CEditUphole() = default;

QLineEdit* CEditUphole::edit(int id) const {
    // Finds the box by its object name, which the constructor sets to the id; the id of another
    // kind of control gives null.
    return findChild<QLineEdit*>(QString::number(id));
}

QComboBox* CEditUphole::projectionCombo() const {
    return m_picker->combo();
}

bool CEditUphole::FillProjectionCombo(const QString& countryId) {
    return wells::FillCountryProjections(m_app, *m_picker->combo(), countryId, m_picker->m_country);
}

void CEditUphole::SelectProjection(const QString& name) {
    // Doesn't set m_projection or m_projectionId itself, as the permit editor's method does; OnOK
    // settles both.
    m_picker->selectKept(name);
}

void CEditUphole::OnInitDialog() {
    m_initialised = true;
    m_layers->m_sortable = 1;
    m_layers->m_keepSorted = 1;
    m_layers->SetHeaderDragDrop(true);
    m_layers->AddColumn(0, QStringLiteral("DH"), LVCFMT_RIGHT, 40, -1, LCX_COL_NUMERIC);
    m_layers->AddColumn(1, QStringLiteral("DT"), LVCFMT_RIGHT, 40, -1, LCX_COL_NUMERIC);
    m_layers->AddColumn(2, QStringLiteral("V"), LVCFMT_RIGHT, 50, -1, LCX_COL_NUMERIC);
    m_layers->AddColumn(3, QStringLiteral("check"), LVCFMT_RIGHT, 50, -1, LCX_COL_NUMERIC);
    const QString projection = m_projection;
    m_name->setText(m_uphole);
    m_eastingEdit->setText(m_easting);
    m_northingEdit->setText(m_northing);
    m_commentEdit->setText(m_comment);
    m_picker->countryName()->setText(m_country);
    // A new uphole has no stored layers or projection system to show, so the combo stays empty
    // until a country is picked.
    if (m_rowid.isEmpty()) {
        setWindowTitle(QStringLiteral("Insert uphole!"));
        return;
    }
    // The ids are looked up from the names, so a caller needs to fill only m_country and
    // m_projection; ids it set are overwritten.
    m_countryId = m_app.GetCountryId(m_country);
    m_projectionId = m_app.GetProjectionId(projection);
    m_picker->m_country = m_country;
    m_picker->m_countryId = m_countryId;
    m_picker->m_projection = projection;
    m_picker->m_projectionId = m_projectionId;
    m_picker->showStored();
    // showStored can send projectionChosen, which keepChoices writes to m_projection, so the
    // stored name is put back.
    m_projection = projection;

    const QString sql = QStringLiteral("SELECT rowid, * FROM uphole_layers WHERE uphole_id=? ORDER BY rowid");
    if (!m_app.QueryMainSql(sql, {m_rowid.toLongLong()})) return;
    const CSqliteDBRecordSet& set = *m_app.m_querySet;
    // Columns: rowid, uphole_id, dh, dt, v, vnysz, number.
    for (int r = 0; r < set.GetRowCount(); ++r) {
        const QString dh = set.cell(r, 2).toString();
        const QString dt = set.cell(r, 3).toString();
        const int item = m_layers->InsertItem(m_layers->GetItemCount(), dh);
        m_layers->SetItemText(item, 1, dt);
        m_layers->SetItemText(item, 2, set.cell(r, 4).toString());
        m_layers->SetItemText(item, 3,
                              QString::number(wells::UpholeCheckValue(dh.toDouble(), dt.toDouble())));
    }
}

void CEditUphole::showEvent(QShowEvent* event) {
    if (!m_initialised) OnInitDialog();
    QDialog::showEvent(event);
}

void CEditUphole::OnComment() {
    CComment dlg(this);
    dlg.m_caption = QStringLiteral("Comment on %1 uphole").arg(m_uphole);
    dlg.m_comment = m_comment;
    if (ui().runModal(dlg) != platform::IDOK) return;
    m_comment = dlg.m_comment;
    m_commentEdit->setText(m_comment);
}

void CEditUphole::OnOK() {
    m_uphole = m_name->text();
    m_easting = m_eastingEdit->text();
    m_northing = m_northingEdit->text();
    m_comment = m_commentEdit->text();
    // A combo without a selection leaves m_projection as it was, so the check below judges the
    // value that came from the caller or the signals.
    if (m_picker->combo()->count() > 0 && m_picker->combo()->currentIndex() >= 0)
        m_projection = m_picker->combo()->currentText();
    // Gaps are looked for before numbers: easting 100 with an empty northing gives this message,
    // while 100 with 2x passes here and is turned down below under the name northing.
    if (m_uphole.isEmpty() || m_country.isEmpty() || m_projection.isEmpty() || m_easting.isEmpty() ||
        m_northing.isEmpty()) {
        ui().messageBox(QStringLiteral("Incomplete data sheet!"));
        return;
    }
    // Each coordinate wholly a number, or the box is named and the sheet stays open as typed.
    for (const auto& [caption, text, box] : {std::tuple{"easting", &m_easting, m_eastingEdit},
                                             std::tuple{"northing", &m_northing, m_northingEdit}}) {
        const platform::Result<std::int64_t> stored =
            wells::ReadTypedMetres(QString::fromLatin1(caption), *text, m_app.m_coordinateFactor, false);
        if (!stored) {
            ui().messageBox(stored.message());
            box->setFocus();
            return;
        }
    }
    // A default shown for an uphole stored without one is no choice: OK hands it on as a fill.
    m_projectionId = m_picker->shownDefaultId().isEmpty() ? m_app.GetProjectionId(m_projection) : QString();
    // With A shown for an uphole stored without a projection system, the result is m_projection A
    // and an empty m_projectionId; once the person picks A in the combo, its id is looked up
    // instead.
    done(platform::IDOK);
}

void CEditUphole::OnExportLayers() {
    // Row 7 at time 1000 gives uphole_id_7_1000.txt, so exports at different times don't share a
    // name.
    const QString fileName = QStringLiteral("uphole_id_%1_%2.txt").arg(m_rowid).arg(m_app.GetUnixTimeNow());
    std::unique_ptr<controls::ReportFile> report =
        controls::OpenListing(m_app, fileName, QStringLiteral("%1 uphole layers").arg(m_uphole));
    if (!report) return;
    QString text = QStringLiteral("easting: %1\nnorthing: %2\n\n").arg(m_easting, m_northing);
    // Pads the texts on the left to 5, 5, 5 and 7 characters: 12 gets three spaces before it, and
    // the heading V_CHECK fills its 7 exactly. A longer text isn't cut and pushes the rest of its
    // line to the right.
    auto row = [](const QString& a, const QString& b, const QString& c, const QString& d) {
        return QStringLiteral("%1 %2 %3 %4\n")
            .arg(a, 5, QLatin1Char(' '))
            .arg(b, 5, QLatin1Char(' '))
            .arg(c, 5, QLatin1Char(' '))
            .arg(d, 7, QLatin1Char(' '));
    };
    text += row(QStringLiteral("DH"), QStringLiteral("DT"), QStringLiteral("V"), QStringLiteral("V_CHECK"));
    // Rows go out in the list's present order, which the person can change by sorting.
    for (int r = 0; r < m_layers->GetItemCount(); ++r)
        text += row(m_layers->GetCellText(r, 0), m_layers->GetCellText(r, 1), m_layers->GetCellText(r, 2),
                    m_layers->GetCellText(r, 3));
    report->write(text);
    controls::CloseAndShowListing(m_app, *report, fileName);
}

void CEditUphole::reject() {
    // Esc and closing the window come through here too. The members already hold the typed text by
    // then, so a caller should take them only on IDOK.
    done(platform::IDCANCEL);
}

#include "moc_EditUphole.cpp"
