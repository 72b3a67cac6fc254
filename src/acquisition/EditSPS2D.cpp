/*
 * Runs the dialog that edits one acquired line's reference attributes and keeps them in public
 * members, which the caller fills before it is shown and which m_apply or the caller reads at the
 * end. Boxes and members are kept in step by hand: takeBoxes copies typed text into the members
 * and showMembers copies the members out. The projection combo depends on the country:
 * FillProjections reloads it, and OnProjectionChanged copies the selection into the held name and
 * rowid, except while m_filling is set.
 */
#include "acquisition/EditSPS2D.h"

#include "app/DialogFields.h"
#include "app/zelmorApp.h"
#include "controls/ColorStatic.h"
#include "controls/Comment.h"
#include "controls/SelectOne.h"
#include "db/SqliteApi.h"
#include "db/Statement.h"
#include "platform/Ui.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using platform::ui;

CEditSPS2D::CEditSPS2D(CzelmorApp& app, QWidget* parent) : QDialog(parent), m_app(app) {
    setObjectName(QString::number(IDD));
    setWindowTitle(QStringLiteral("Edit acquired line"));

    // The object name of a control is its number in decimal, "33327" for the line box. edit() and
    // valueLabel() search by it, so a control created without it could not be reached through
    // them.
    auto clickable = [this, &app](const QString& text, int id) {
        auto* label = new CColorStatic(text, this);
        label->setObjectName(QString::number(id));
        label->SetClickable(app.m_colorclick);
        return label;
    };
    auto box = [this](int id) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QString::number(id));
        return edit;
    };

    m_lineEdit = box(IDC_LINE);
    m_yearEdit = box(IDC_YEAR);
    m_commentEdit = box(IDC_COMMENT);
    m_countryValue = new CColorStatic(this);
    m_countryValue->setObjectName(QString::number(IDC_COUNTRY));
    m_contractorValue = new CColorStatic(this);
    m_contractorValue->setObjectName(QString::number(IDC_CONTRACTOR));
    m_instrumentValue = new QLabel(this);
    m_instrumentValue->setObjectName(QString::number(IDC_INSTRUMENT));
    m_projection = new QComboBox(this);
    m_projection->setObjectName(QString::number(IDC_PROJECTION));
    auto* projectionLabel = new CColorStatic(QStringLiteral("projection:"), this);
    projectionLabel->setObjectName(QString::number(IDC_PROJECTION_LABEL));

    CColorStatic* countryLabel = clickable(QStringLiteral("country:"), IDC_COUNTRY_LABEL);
    CColorStatic* contractorLabel = clickable(QStringLiteral("contractor:"), IDC_CONTRACTOR_LABEL);
    CColorStatic* instrumentLabel = clickable(QStringLiteral("instrument:"), IDC_INSTRUMENT_LABEL);
    CColorStatic* commentLabel = clickable(QStringLiteral("comment:"), IDC_COMMENT_LABEL);

    connect(countryLabel, &CColorStatic::clicked, this, &CEditSPS2D::OnCountry);
    connect(m_countryValue, &CColorStatic::clicked, this, &CEditSPS2D::OnCountry);
    connect(contractorLabel, &CColorStatic::clicked, this, &CEditSPS2D::OnContractor);
    connect(m_contractorValue, &CColorStatic::clicked, this, &CEditSPS2D::OnContractor);
    connect(instrumentLabel, &CColorStatic::clicked, this, &CEditSPS2D::OnInstrument);
    connect(commentLabel, &CColorStatic::clicked, this, &CEditSPS2D::OnComment);
    // The lambda drops the index that the signal carries: OnProjectionChanged reads the current
    // index itself, because FillProjections also calls it directly.
    connect(m_projection, &QComboBox::currentIndexChanged, this, [this] { OnProjectionChanged(); });
    m_projectionDefault = new controls::ShownDefault(QStringLiteral("projection_id"), this);
    m_projectionDefault->watch(*m_projection);

    auto* grid = new QGridLayout;
    int row = 0;
    grid->addWidget(new QLabel(QStringLiteral("line name:"), this), row, 0);
    grid->addWidget(m_lineEdit, row++, 1);
    grid->addWidget(countryLabel, row, 0);
    grid->addWidget(m_countryValue, row++, 1);
    grid->addWidget(projectionLabel, row, 0);
    grid->addWidget(m_projection, row++, 1);
    grid->addWidget(contractorLabel, row, 0);
    grid->addWidget(m_contractorValue, row++, 1);
    grid->addWidget(instrumentLabel, row, 0);
    grid->addWidget(m_instrumentValue, row++, 1);
    grid->addWidget(new QLabel(QStringLiteral("year:"), this), row, 0);
    grid->addWidget(m_yearEdit, row++, 1);
    grid->addWidget(commentLabel, row, 0);
    grid->addWidget(m_commentEdit, row++, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    QPushButton* ok = nullptr;
    layout->addLayout(app::makeOkCancelRow(*this, &ok));
    // Cuts whatever the row helper connected from OK to this dialog, so that a click runs OnOK
    // alone and a refused m_apply can keep the editor open.
    disconnect(ok, nullptr, this, nullptr);
    connect(ok, &QPushButton::clicked, this, &CEditSPS2D::OnOK);
    resize(360, 300);
}

CEditSPS2D::~CEditSPS2D() = default;

// Matches type as well as name, so the number of a control that is no QLineEdit, such as
// IDC_PROJECTION, gives null.
QLineEdit* CEditSPS2D::edit(int id) const {
    return findChild<QLineEdit*>(QString::number(id));
}

QLabel* CEditSPS2D::valueLabel(int id) const {
    return findChild<QLabel*>(QString::number(id));
}

void CEditSPS2D::OnInitDialog() {
    // Set first, so that showEvent does not fill a second time when the caller ran this before
    // showing the dialog.
    m_initialised = true;
    showMembers();
    // Must be read before FillProjections, which stores the selected item's rowid in
    // m_projectionId; read afterwards, a line stored without a projection would look as if it had
    // one.
    const bool storedWithoutProjection = m_projectionId.isEmpty();
    FillProjections(m_countryId);
    // The country's first projection shown for a line stored without one is a default, not an edit.
    if (storedWithoutProjection) m_projectionDefault->show(m_projectionId);
}

void CEditSPS2D::showEvent(QShowEvent* event) {
    if (!m_initialised) OnInitDialog();
    QDialog::showEvent(event);
}

void CEditSPS2D::showMembers() {
    m_lineEdit->setText(m_line);
    m_countryValue->setText(m_countryName);
    m_contractorValue->setText(m_contractorName);
    m_instrumentValue->setText(m_instrumentName);
    m_yearEdit->setText(m_year);
    m_commentEdit->setText(m_comment);
}

void CEditSPS2D::takeBoxes() {
    m_line = m_lineEdit->text();
    m_year = m_yearEdit->text();
    m_comment = m_commentEdit->text();
}

void CEditSPS2D::FillProjections(const QString& countryId) {
    // clear() and the first addItem move the current index and emit currentIndexChanged. Without
    // the flag OnProjectionChanged would replace the held projection with the first row read
    // before it is looked up below.
    m_filling = true;
    m_projection->clear();
    const QString sql = QStringLiteral("SELECT rowid,projection FROM projections WHERE country_id=?");
    Statement statement(*m_app.m_mainDb, sql);
    bool failed = !statement.ok();
    if (!failed) {
        statement.bindAll({countryId});
        int rc = 0;
        while ((rc = statement.step()) == db::SQLITE_ROW)
            m_projection->addItem(statement.columnText(1), statement.columnText(0));
        // The loop also ends on an engine error, so only SQLITE_DONE means that the list was read
        // to its end. On failure the held projection stays as it is.
        failed = rc != db::SQLITE_DONE;
    }
    if (failed) {
        m_filling = false;
        ui().messageBox(QStringLiteral("%1\n%2").arg(statement.renderedSql(), statement.errorText()));
        return;
    }
    if (m_projection->count() == 0)
        ui().messageBox(
            QStringLiteral("%1 contry has no projection system!\nFirst set a projection system for %1")
                .arg(m_countryName));
    // With no name held, item 0 is taken. A held name that is not found gives -1 and is appended:
    // after three rows of the country it becomes index 3, which is count() - 1.
    int selected =
        m_projectionName.isEmpty() ? 0 : m_projection->findText(m_projectionName, Qt::MatchExactly);
    // A projection system the country does not have is kept as it is, so that an untouched OK keeps it.
    if (selected < 0 && !m_projectionName.isEmpty()) {
        m_projection->addItem(m_projectionName, m_projectionId);
        selected = m_projection->count() - 1;
    }
    m_filling = false;
    if (m_projection->count() == 0) return;
    m_projection->setCurrentIndex(selected);
    // Called directly because setCurrentIndex emits nothing when the index stays the same: item 0
    // became current during the silenced fill, so selecting 0 would otherwise leave the held name
    // and rowid without its values.
    OnProjectionChanged();
}

void CEditSPS2D::OnProjectionChanged() {
    if (m_filling) return;
    const int index = m_projection->currentIndex();
    if (index < 0) return;
    m_projectionName = m_projection->itemText(index);
    // The rowid of the country's own row, not the first cached row of that name.
    m_projectionId = m_projection->itemData(index).toString();
}

// rowid and value refer to the caller's pair of members and change together after IDOK only, so a
// cancelled pick leaves both alone. The result tells OnCountry whether the projections must
// follow.
bool CEditSPS2D::pick(const QString& caption, const QString& table, const QString& column, QString& rowid,
                      QString& value) {
    takeBoxes();
    CSelectOne dlg(m_app, this);
    dlg.m_caption = caption;
    dlg.m_table = table;
    dlg.m_column = column;
    dlg.m_value = value;
    if (ui().runModal(dlg) != platform::IDOK) return false;
    rowid = dlg.m_rowid;
    value = dlg.m_value;
    showMembers();
    return true;
}

void CEditSPS2D::OnCountry() {
    if (!pick(QStringLiteral("Select country!"), QStringLiteral("countries"), QStringLiteral("country"),
              m_countryId, m_countryName))
        return;
    // The new country's first projection system, the person's edit with the country.
    m_projectionDefault->clear();
    // Emptied before the fill: a name still held from the old country would be searched in the new
    // list and, when not found, appended and selected as one to keep.
    m_projectionName.clear();
    m_projectionId.clear();
    FillProjections(m_countryId);
}

void CEditSPS2D::OnContractor() {
    pick(QStringLiteral("Select contractor!"), QStringLiteral("contractors"), QStringLiteral("contractor"),
         m_contractorId, m_contractorName);
}

void CEditSPS2D::OnInstrument() {
    pick(QStringLiteral("Select instrument!"), QStringLiteral("instruments"), QStringLiteral("instrument"),
         m_instrumentId, m_instrumentName);
}

void CEditSPS2D::OnComment() {
    takeBoxes();
    CComment dlg(this);
    dlg.m_caption = QStringLiteral("Comment on %1 acquired line").arg(m_line);
    dlg.m_comment = m_comment;
    if (ui().runModal(dlg) != platform::IDOK) return;
    m_comment = dlg.m_comment;
    m_commentEdit->setText(m_comment);
}

void CEditSPS2D::OnOK() {
    takeBoxes();
    // The boxes are taken first because m_apply works from the members. Without an m_apply the
    // dialog ends at once and its caller reads them.
    if (m_apply && !m_apply()) return;
    done(platform::IDOK);
}

// QDialog sends Escape here. Picks and combo choices have changed the members by then, so a caller
// must look at the result code before it uses them.
void CEditSPS2D::reject() {
    done(platform::IDCANCEL);
}

#include "moc_EditSPS2D.cpp"
