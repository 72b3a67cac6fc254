/*
 * Builds a form of three text fields and writes each change straight into the export kind it was
 * given, so there is no separate step to apply the page. The name size is stored as the typed
 * text, while both radii pass through LeadingNumber and are stored as floats. The page holds only
 * a reference to the kind, which must therefore outlive it.
 */
#include "export/DXF3DSPS.h"

#include "export/DxfExport.h"
#include "export/DxfKinds3D.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <cmath>
#include <cstdlib>

namespace mapexport {

CDXF3DSPS::CDXF3DSPS(DxfSps3DKind& kind, QWidget* parent) : QWidget(parent), m_kind(kind) {
    setObjectName(QString::number(IDD));
    auto* top = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("size in mm"), this);
    auto* grid = new QGridLayout(group);
    const auto add = [&](int row, int id, const char* label, const QString& text) {
        grid->addWidget(new QLabel(QString::fromLatin1(label), group), row, 0);
        auto* edit = new QLineEdit(text, group);
        edit->setObjectName(QString::number(id));
        grid->addWidget(edit, row, 1);
        return edit;
    };
    QLineEdit* names = add(0, IDC_PROJECTNAMESIZE, "projectnames:", m_kind.m_projectNameSize);
    QLineEdit* receivers =
        add(1, IDC_RECEIVERRADIUS,
            "radius of receiver points:", QString::number(double(m_kind.m_receiverRadius)));
    QLineEdit* sources =
        add(2, IDC_SOURCERADIUS, "radius of source points:", QString::number(double(m_kind.m_sourceRadius)));
    top->addWidget(group);
    top->addStretch(1);
    // Connected after the fields have been filled, so opening the page stores nothing; setText
    // would send textChanged as well.
    connect(names, &QLineEdit::textChanged, this, [this](const QString& t) { m_kind.m_projectNameSize = t; });
    connect(receivers, &QLineEdit::textChanged, this,
            [this](const QString& t) { m_kind.m_receiverRadius = LeadingNumber(t); });
    connect(sources, &QLineEdit::textChanged, this,
            [this](const QString& t) { m_kind.m_sourceRadius = LeadingNumber(t); });
}

float CDXF3DSPS::LeadingNumber(const QString& text) {
    // The radii are kept as numbers while typed: the number the text starts with, a decimal comma read as
    // the point as everywhere else.
    const QByteArray bytes = DxfExport::UsedNumberText(text).toLatin1();
    // strtod stops at the first character that does not fit: "2.5 mm" gives 2.5, "abc" and an
    // empty text give 0.
    const double value = std::strtod(bytes.constData(), nullptr);
    // strtod also accepts "inf" and "nan"; those become 0 here instead of a radius.
    return std::isfinite(value) ? float(value) : 0.0f;
}

} // namespace mapexport

#include "moc_DXF3DSPS.cpp"
