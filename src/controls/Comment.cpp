/*
 * Edits a multi-line text in a resizable dialog. The caller sets the caption and text before the
 * first show, when OnInitDialog copies them into the controls and registers the anchors; from then
 * on the layout object follows each resize. The text is copied back only on OK, so cancelling
 * leaves m_comment as it was.
 */
#include "controls/Comment.h"

#include "platform/Ui.h"

#include <QPlainTextEdit>
#include <QPushButton>

using namespace controls;

CComment::CComment(QWidget* parent) : QDialog(parent) {
    setObjectName(QString::number(IDD));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinMaxButtonsHint);
    resize(420, 300);

    m_edit = new QPlainTextEdit(this);
    m_edit->setObjectName(QString::number(IDC_COMMENT));
    m_edit->setGeometry(10, 10, 400, 240);
    // Enter breaks the line; long lines scroll sideways instead of wrapping.
    m_edit->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Tab moves on to the buttons instead of entering a tab character.
    m_edit->setTabChangesFocus(true);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QString::number(platform::IDOK));
    ok->setGeometry(10, 262, 90, 26);
    ok->setAutoDefault(false);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QString::number(platform::IDCANCEL));
    cancel->setGeometry(110, 262, 90, 26);
    cancel->setAutoDefault(false);

    connect(ok, &QPushButton::clicked, this, &CComment::OnOK);
    connect(cancel, &QPushButton::clicked, this, &CComment::reject);
}

CComment::~CComment() = default;

void CComment::OnInitDialog() {
    m_initialised = true;
    // The map is filled only once; a second call would otherwise append every entry again.
    if (m_layout.ctrlMap().empty()) {
        m_layout.attach(this);
        m_layout.AddCtrlMapEntry(IDC_COMMENT, CTRLMAP_EDGE, CTRLMAP_EDGE, CTRLMAP_EDGE, CTRLMAP_EDGE);
        m_layout.AddCtrlMapEntry(platform::IDOK, CTRLMAP_EDGE, CTRLMAP_KEEPSIZE, CTRLMAP_KEEPSIZE,
                                 CTRLMAP_EDGE);
        m_layout.AddCtrlMapEntry(platform::IDCANCEL, CTRLMAP_EDGE, CTRLMAP_KEEPSIZE, CTRLMAP_KEEPSIZE,
                                 CTRLMAP_EDGE);
        // Offsets are recorded at the current size before anything is placed. At 420 x 300 the
        // edit box keeps 10 from the right and 50 from the bottom, and the buttons keep 12 from
        // the bottom.
        m_layout.LayoutControls(true);
        m_layout.LayoutControls(false);
    }
    setWindowTitle(m_caption);
    m_edit->setPlainText(m_comment);
    m_edit->setFocus();
}

void CComment::OnOK() {
    m_comment = m_edit->toPlainText();
    done(platform::IDOK);
}

// Also reached by Escape and the window's close button.
void CComment::reject() {
    done(platform::IDCANCEL);
}

void CComment::showEvent(QShowEvent* event) {
    if (!m_initialised) OnInitDialog();
    QDialog::showEvent(event);
}

#include "moc_Comment.cpp"
