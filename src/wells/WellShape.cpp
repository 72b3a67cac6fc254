/*
 * Lets the user pick a well symbol from a combo box and hands back its text and index. The list is
 * filled at the first show rather than in the constructor, so a caller can set m_caption and
 * m_shapeNames in between.
 */
#include "wells/WellShape.h"

#include "app/DialogFields.h"
#include "app/Windows.h"
#include "platform/Ui.h"

#include <QComboBox>
#include <QPushButton>
#include <QVBoxLayout>

QStringList CWellShape::defaultShapeNames() {
    // The position in this list is what m_shapeIndex returns, so reordering it changes the meaning
    // of an index.
    return {QStringLiteral("circle"),
            QStringLiteral("square"),
            QStringLiteral("square on vertex"),
            QStringLiteral("filled circle"),
            QStringLiteral("hair circle"),
            QStringLiteral("filled hair circle"),
            QStringLiteral("upperhair filled circle"),
            QStringLiteral("hair semicircle"),
            QStringLiteral("upperhair semicircle"),
            QStringLiteral("upperhair circle"),
            QStringLiteral("semicircle"),
            QStringLiteral("triangle")};
}

CWellShape::CWellShape(QWidget* parent) : QDialog(parent) {
    setObjectName(QString::number(IDD));
    setWindowTitle(m_caption);
    // A list to choose from: no typed text, so the index always names a shape.
    m_combo = new QComboBox(this);
    m_combo->setObjectName(QString::number(IDC_SHAPE));
    m_combo->setEditable(false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_combo);
    QPushButton* ok = nullptr;
    layout->addLayout(app::makeOkCancelRow(*this, &ok));
    // Drops what the button was connected to on this dialog, so that a click runs OnOK and nothing
    // before it closes the dialog.
    disconnect(ok, nullptr, this, nullptr);
    connect(ok, &QPushButton::clicked, this, &CWellShape::OnOK);
    // m_shape follows the selection even before OK; m_shapeIndex is set in OnOK.
    connect(m_combo, &QComboBox::currentIndexChanged, this,
            [this](int) { m_shape = m_combo->currentText(); });
}

void CWellShape::OnInitDialog() {
    m_initialised = true;
    setWindowTitle(m_caption);
    QStringList names = m_shapeNames;
    // The caller's names win, then the view's, then the defaults.
    if (names.isEmpty())
        if (app::View* view = app::Windows::view()) names = view->wellShapeNames();
    if (names.isEmpty()) names = defaultShapeNames();
    m_combo->clear();
    m_combo->addItems(names);
    m_combo->setCurrentIndex(0);
}

void CWellShape::OnOK() {
    // An empty combo has index -1, which becomes 0 with an empty text.
    m_shapeIndex = std::max(0, m_combo->currentIndex());
    m_shape = m_combo->itemText(m_shapeIndex);
    done(platform::IDOK);
}

void CWellShape::reject() {
    done(platform::IDCANCEL);
}

void CWellShape::showEvent(QShowEvent* event) {
    if (!m_initialised) OnInitDialog();
    QDialog::showEvent(event);
}

#include "moc_WellShape.cpp"
