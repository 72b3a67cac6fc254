/*
 * A fixed-size dialog with four text boxes whose texts travel through four members. OnInitDialog()
 * puts the members into the boxes, OnEditKillFocus() brings one box back when it is left, and
 * OnOK() brings back all four before it checks them. A box, its member and its object name are
 * tied together by the control id, so a new box needs its case in member() and its place in the id
 * lists.
 */
#include "projects/EditMinMaxIlXl.h"

#include "platform/Ui.h"
#include "projects/Poligon3D.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

CEditMinMaxIlXl::CEditMinMaxIlXl(QWidget* parent) : QDialog(parent) {
    setObjectName(QString::number(IDD));
    setWindowTitle(QStringLiteral("Set min-max of inlines and xlines"));
    setFixedSize(300, 120);

    auto label = [this](const QString& text, int x, int y, int width) {
        auto* l = new QLabel(text, this);
        l->setGeometry(x, y, width, 22);
    };
    auto box = [this](int id, int x, int y) {
        auto* e = new QLineEdit(this);
        // edit() finds the box again by this name.
        e->setObjectName(QString::number(id));
        e->setGeometry(x, y, 80, 22);
        connect(e, &QLineEdit::editingFinished, this, [this, id] { OnEditKillFocus(id); });
    };
    label(QStringLiteral("inline range:"), 10, 10, 90);
    box(IDC_MIN_INLINE, 100, 10);
    label(QStringLiteral("-"), 186, 10, 10);
    box(IDC_MAX_INLINE, 200, 10);
    label(QStringLiteral("xline range:"), 10, 40, 90);
    box(IDC_MIN_XLINE, 100, 40);
    label(QStringLiteral("-"), 186, 40, 10);
    box(IDC_MAX_XLINE, 200, 40);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QString::number(platform::IDOK));
    ok->setGeometry(100, 80, 90, 26);
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QString::number(platform::IDCANCEL));
    cancel->setGeometry(200, 80, 90, 26);
    connect(ok, &QPushButton::clicked, this, &CEditMinMaxIlXl::OnOK);
    connect(cancel, &QPushButton::clicked, this, &CEditMinMaxIlXl::reject);
}

CEditMinMaxIlXl::~CEditMinMaxIlXl() = default;

QLineEdit* CEditMinMaxIlXl::edit(int id) const {
    return findChild<QLineEdit*>(QString::number(id));
}

// Null for an id that is none of the four boxes; OnEditKillFocus() then does nothing.
QString* CEditMinMaxIlXl::member(int id) {
    switch (id) {
    case IDC_MIN_INLINE:
        return &m_minInline;
    case IDC_MAX_INLINE:
        return &m_maxInline;
    case IDC_MIN_XLINE:
        return &m_minXline;
    case IDC_MAX_XLINE:
        return &m_maxXline;
    default:
        return nullptr;
    }
}

void CEditMinMaxIlXl::OnInitDialog() {
    // Set first, so that showEvent() does not run this again and overwrite typed text with the
    // members.
    m_initialised = true;
    for (const int id : {IDC_MIN_INLINE, IDC_MAX_INLINE, IDC_MIN_XLINE, IDC_MAX_XLINE})
        edit(id)->setText(*member(id));
}

void CEditMinMaxIlXl::OnEditKillFocus(int id) {
    if (QString* text = member(id)) *text = edit(id)->text();
}

void CEditMinMaxIlXl::OnOK() {
    // Closing takes the text of the box that still has the focus as well.
    for (const int id : {IDC_MIN_INLINE, IDC_MAX_INLINE, IDC_MIN_XLINE, IDC_MAX_XLINE})
        OnEditKillFocus(id);
    // A box left empty is the caller's to refuse; a typed range must be a whole number.
    const std::pair<const QString*, const char*> boxes[] = {{&m_minInline, "inline range"},
                                                            {&m_maxInline, "inline range"},
                                                            {&m_minXline, "xline range"},
                                                            {&m_maxXline, "xline range"}};
    for (const auto& [text, caption] : boxes) {
        if (text->trimmed().isEmpty()) continue;
        const auto number = projects::poligon3d::TypedLineNumber(*text);
        if (!number) {
            platform::ui().messageBox(QStringLiteral("%1: %2").arg(QLatin1String(caption), number.message()));
            // Returns without done(): the dialog stays open at the first text refused, and the
            // boxes after it are not checked yet. The members already hold the typed texts.
            return;
        }
    }
    done(platform::IDOK);
}

// Escape and the window's close button come here too, so they end with IDCANCEL instead of
// QDialog::Rejected.
void CEditMinMaxIlXl::reject() {
    done(platform::IDCANCEL);
}

void CEditMinMaxIlXl::showEvent(QShowEvent* event) {
    if (!m_initialised) OnInitDialog();
    QDialog::showEvent(event);
}

#include "moc_EditMinMaxIlXl.cpp"
