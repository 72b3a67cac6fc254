/*
 * Builds a page with one edit for the output name and keeps m_fileName in step with it, so the
 * name can be read without asking the control.
 */
#include "export/KMLFILE.h"

#include "export/KmlDialogLogic.h"
#include "mapview/ViewState.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace mapexport {

CKMLFILE::CKMLFILE(QWidget* parent) : QWidget(parent) {
    setObjectName(QString::number(IDD));
    auto* row = new QHBoxLayout(this);
    auto* label = new QLabel(QStringLiteral("output file name:"), this);
    label->setObjectName(QString::number(IDC_LABEL));
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QString::number(IDC_FILENAME));
    row->addWidget(label);
    row->addWidget(m_edit, 1);
    row->setAlignment(Qt::AlignTop);
    connect(m_edit, &QLineEdit::textChanged, this, [this](const QString& text) { m_fileName = text; });
}

void CKMLFILE::OnInitDialog(const mapview::ViewState* view) {
    // Sets the member only: the edit stays empty, yet this name is used until something is typed.
    // Typing and then clearing the edit leaves the name empty.
    m_fileName = QStringLiteral("tmpfile");
    if (!view) return;
    bool shown = false;
    const QString proposal = KmlDialogLogic::ProposeTabbedFileName(*view, shown);
    if (shown) {
        m_edit->setText(proposal);
        m_fileName = proposal;
    }
}

} // namespace mapexport

#include "moc_KMLFILE.cpp"
