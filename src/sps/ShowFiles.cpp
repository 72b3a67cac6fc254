/*
 * Lists file names and opens the selected one in the text editor. Folder and names come from the
 * application's m_spsOutFolder and m_sharedStrings, so both have to be set before OnInitDialog
 * copies them into the controls.
 */
#include "sps/ShowFiles.h"

#include "app/zelmorApp.h"
#include "controls/ListBoxEx.h"
#include "controls/Listing.h"
#include "platform/Ui.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>

CShowFiles::CShowFiles(CzelmorApp& app, QWidget* parent) : QDialog(parent), m_app(app) {
    setObjectName(QString::number(IDD));
    setWindowTitle(QStringLiteral("Click to filename to see it!"));
    resize(360, 320);
    m_folder = new QLabel(this);
    m_folder->setObjectName(QString::number(IDC_FOLDER));
    m_folder->setGeometry(10, 10, 340, 20);
    m_list = new CListBoxEx(this);
    m_list->setObjectName(QString::number(IDC_FILES));
    m_list->setGeometry(10, 36, 340, 234);
    auto* exit = new QPushButton(QStringLiteral("Exit"), this);
    exit->setObjectName(QString::number(platform::IDOK));
    exit->setGeometry(260, 280, 90, 30);
    connect(m_list, &QListWidget::itemSelectionChanged, this, &CShowFiles::OnSelectFile);
    connect(exit, &QPushButton::clicked, this, &CShowFiles::OnExit);
}

void CShowFiles::OnInitDialog() {
    m_folder->setText(m_app.m_spsOutFolder);
    m_list->clear();
    m_list->addItems(m_app.m_sharedStrings);
}

void CShowFiles::OnSelectFile() {
    const QListWidgetItem* item = m_list->currentItem();
    // The signal also comes when a selection is removed, and the current item can then remain
    // without being selected; nothing is opened in that case.
    if (!item || !item->isSelected()) return;
    controls::OpenInTextEditor(m_app, QDir(m_app.m_spsOutFolder).filePath(item->text()));
}

void CShowFiles::OnExit() {
    // The list belongs to the application and outlives this dialog, so names left in it would
    // reach the next window that reads it.
    m_app.m_sharedStrings.clear();
    done(platform::IDOK);
}

#include "moc_ShowFiles.cpp"
