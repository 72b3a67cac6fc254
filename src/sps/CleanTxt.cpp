/*
 * Lets the person pick files, cleans each in place through sps::CleanTextFile and lists one row
 * per file. The constructor builds the controls, while OnInitDialog, which it does not run, adds
 * the layout and the two list columns, so it has to come before OnSelectFiles fills rows. A click
 * on the label picks, cleans and lists in one pass. The cleaning is therefore done before OK or
 * Cancel is pressed, and the two buttons differ only in the result code.
 */
#include "sps/CleanTxt.h"

#include "app/zelmorApp.h"
#include "controls/ChildControl.h"
#include "controls/ColorStatic.h"
#include "controls/DialogLayout.h"
#include "controls/ListCtrlEx.h"
#include "platform/Ui.h"
#include "sps/CleanTextFile.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>

using controls::child;
using controls::CTRLMAP_EDGE;
using controls::CTRLMAP_KEEPSIZE;

CCleanTxt::CCleanTxt(CzelmorApp& app, QWidget* parent) : QDialog(parent), m_app(app) {
    setObjectName(QString::number(IDD));
    setWindowTitle(QStringLiteral("Dialog"));
    resize(420, 340);
    m_select = child(this, IDC_SELECT_FILES, new CColorStatic(QStringLiteral("select files!")));
    m_select->setGeometry(10, 10, 200, 20);
    m_folderLabel = child(this, IDC_FOLDER, new QLabel);
    m_folderLabel->setGeometry(10, 36, 400, 20);
    m_list = child(this, IDC_FILES, new CListCtrlEx(nullptr, CListCtrlEx::Mode::OwnItems));
    m_list->setGeometry(10, 62, 400, 228);
    m_ok = child(this, platform::IDOK, new QPushButton(QStringLiteral("OK")));
    m_ok->setGeometry(220, 300, 90, 30);
    m_ok->setDefault(true);
    m_cancel = child(this, platform::IDCANCEL, new QPushButton(QStringLiteral("Cancel")));
    m_cancel->setGeometry(320, 300, 90, 30);
    // Qt makes an auto-default button the default one while it has the focus; without this, Enter
    // on Cancel would no longer reach OK.
    m_cancel->setAutoDefault(false);

    connect(m_select, &CColorStatic::clicked, this, &CCleanTxt::OnSelectFiles);
    connect(m_ok, &QPushButton::clicked, this, [this] { done(platform::IDOK); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { done(platform::IDCANCEL); });
}

// Defined here because m_layout owns a type the header only declares; deleting it needs the full
// DialogLayout.
CCleanTxt::~CCleanTxt() = default;

void CCleanTxt::OnInitDialog() {
    m_layout = std::make_unique<controls::DialogLayout>(this);
    m_layout->AddCtrlMapEntry(IDC_FILES, CTRLMAP_EDGE, CTRLMAP_EDGE, CTRLMAP_EDGE, CTRLMAP_EDGE);
    m_layout->AddCtrlMapEntry(platform::IDOK, CTRLMAP_KEEPSIZE, CTRLMAP_KEEPSIZE, CTRLMAP_EDGE, CTRLMAP_EDGE);
    m_layout->AddCtrlMapEntry(platform::IDCANCEL, CTRLMAP_KEEPSIZE, CTRLMAP_KEEPSIZE, CTRLMAP_EDGE,
                              CTRLMAP_EDGE);
    m_layout->LayoutControls(true);
    m_layout->LayoutControls(false);

    m_select->SetClickable(m_app.m_colorclick);
    m_folderLabel->setText(m_folder);
    m_list->setShowGrid(true);
    m_list->m_sortable = 1;
    m_list->m_keepSorted = 1;
    m_list->AddColumn(0, QStringLiteral("filename"), LVCFMT_LEFT, 100, -1, LCX_COL_TEXT);
    m_list->AddColumn(1, QStringLiteral("clean"), LVCFMT_LEFT, 180, -1, LCX_COL_TEXT);
}

// The TAB code is negative too, so it is tested before the general failure: -2 gives "tab found",
// -1 the error text, 3 gives "3 dirty characters are removed" and 0 says none were found.
QString CCleanTxt::outcomeText(int result) {
    if (result == sps::CLEAN_TAB_FOUND) return QStringLiteral("tab found");
    if (result < 0) return QStringLiteral("Error during cleaning file.");
    if (result > 0) return QStringLiteral("%1 dirty characters are removed").arg(result);
    return QStringLiteral("No dirty characters are found.");
}

void CCleanTxt::OnSelectFiles() {
    const QStringList paths = platform::ui().openFileNames(
        this, QString(), m_folder.isEmpty() ? m_app.m_workingDirectory : m_folder,
        QStringLiteral("receiver files (*.r *.R);;All Files (*)"));
    // A cancelled pick leaves the earlier rows and folder as they are.
    if (paths.isEmpty()) return;
    m_list->DeleteAllItems();
    for (int i = 0; i < paths.size(); ++i) {
        const QFileInfo info(paths[i]);
        if (i == 0) {
            m_folder = QDir::toNativeSeparators(info.absolutePath());
            m_folderLabel->setText(m_folder);
        }
        const int row = m_list->InsertItem(m_list->GetItemCount(), info.fileName());
        const sps::CleanOutcome outcome = sps::CleanTextFile(paths[i]);
        m_list->SetItemText(row, 1, outcomeText(outcome.result));
    }
    // Sorts once each row has its outcome as well as its name.
    m_list->ReapplySort();
}

#include "moc_CleanTxt.cpp"
