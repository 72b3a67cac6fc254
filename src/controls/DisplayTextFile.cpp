/*
 * Shows a text file read-only, one list row per line, in a fixed-size dialog. The caller sets the
 * path and caption before the first show, when OnInitDialog reads the whole file into the list.
 */
#include "controls/DisplayTextFile.h"

#include "platform/TextCodec.h"
#include "platform/Ui.h"

#include <QFile>
#include <QFont>
#include <QListWidget>
#include <QPushButton>

CDisplayTextFile::CDisplayTextFile(QWidget* parent) : QDialog(parent) {
    setObjectName(QString::number(IDD));
    setFixedSize(640, 440);

    m_lines = new QListWidget(this);
    m_lines->setObjectName(QString::number(IDC_LINES));
    m_lines->setGeometry(10, 10, 620, 382);
    m_lines->setSortingEnabled(false);
    m_lines->setSelectionMode(QAbstractItemView::SingleSelection);
    // The file's columns line up only in a fixed-pitch font.
    QFont font(QStringLiteral("Courier New"));
    // Steers the font matching to another typewriter face where Courier New is not installed.
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    m_lines->setFont(font);

    // The only button closes the window, and callers take nothing from it.
    auto* close = new QPushButton(QStringLiteral("OK"), this);
    close->setObjectName(QString::number(platform::IDCANCEL));
    close->setGeometry(275, 404, 90, 26);
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &CDisplayTextFile::reject);
}

CDisplayTextFile::~CDisplayTextFile() = default;

void CDisplayTextFile::OnInitDialog() {
    m_initialised = true;
    setWindowTitle(m_caption);
    // Emptied before the file is opened, so a failed open leaves no rows from an earlier call.
    m_lines->clear();
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly)) {
        // The dialog still appears after this message, with an empty list. As m_initialised is
        // already set, showing it again does not retry the file.
        platform::ui().messageBox(QStringLiteral("%1 file open error!\n%2").arg(m_path, file.errorString()));
        return;
    }
    m_lines->addItems(platform::splitLines(platform::decodeText(file.readAll())));
}

// The button, Escape and the window's close button all end here with the same result.
void CDisplayTextFile::reject() {
    done(platform::IDCANCEL);
}

void CDisplayTextFile::showEvent(QShowEvent* event) {
    if (!m_initialised) OnInitDialog();
    QDialog::showEvent(event);
}

#include "moc_DisplayTextFile.cpp"
