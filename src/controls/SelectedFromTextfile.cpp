/*
 * Reports how a search by list went: the requested and selected counts and the names that matched
 * nothing. OnInitDialog takes the requested count and the missing names from the summary kept for
 * the searched list, while the selected count comes from the caller, who has to set it before the
 * dialog is shown. The filled list is then the source for the export, which writes its rows to a
 * report file and shows it.
 */
#include "controls/SelectedFromTextfile.h"

#include "app/zelmorApp.h"
#include "controls/ListCtrlEx.h"
#include "controls/Listing.h"
#include "controls/SearchByList.h"
#include "platform/Ui.h"

#include <QLabel>
#include <QMenuBar>
#include <QPushButton>

using namespace controls;

CSelectedFromTextfile::CSelectedFromTextfile(CzelmorApp& app, CListCtrlEx* searchedList, QWidget* parent)
    : QDialog(parent), m_app(app), m_searchedList(searchedList) {
    setObjectName(QString::number(IDD));
    setWindowTitle(QStringLiteral("Requested and selected itemes"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    resize(260, 400);

    m_menuBar = new QMenuBar(this);
    QMenu* exportMenu = m_menuBar->addMenu(QStringLiteral("Export"));
    m_notFound = exportMenu->addAction(QStringLiteral("Not found"));
    m_notFound->setObjectName(QString::number(ID_EXPORT_NOTFOUND));
    // The menu bar is placed by hand, and the controls below it start from its height. At a height
    // of 22, top is 28 and the list begins at 54 and is 298 high, ending at 352, ten pixels above
    // the OK button.
    m_menuBar->setGeometry(0, 0, width(), m_menuBar->sizeHint().height());
    const int top = m_menuBar->sizeHint().height() + 6;

    m_requestedLabel = new QLabel(this);
    m_requestedLabel->setObjectName(QString::number(IDC_REQUESTED));
    m_requestedLabel->setGeometry(10, top, 120, 20);
    m_selectedLabel = new QLabel(this);
    m_selectedLabel->setObjectName(QString::number(IDC_SELECTED));
    m_selectedLabel->setGeometry(135, top, 120, 20);

    m_list = new CListCtrlEx(this, CListCtrlEx::Mode::OwnItems);
    m_list->setObjectName(QString::number(IDC_LIST));
    m_list->setGeometry(10, top + 26, 240, 400 - (top + 26) - 48);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QString::number(platform::IDOK));
    ok->setGeometry(10, 400 - 38, 90, 26);
    ok->setDefault(true);

    connect(m_notFound, &QAction::triggered, this, &CSelectedFromTextfile::OnExportNotFound);
    connect(ok, &QPushButton::clicked, this, &CSelectedFromTextfile::OnOK);
}

CSelectedFromTextfile::~CSelectedFromTextfile() = default;

void CSelectedFromTextfile::OnInitDialog() {
    m_initialised = true;
    // Attaches the layout and adds its entries only once, even if OnInitDialog runs again.
    if (m_layout.ctrlMap().empty()) {
        m_layout.attach(this);
        m_layout.AddCtrlMapEntry(IDC_LIST, CTRLMAP_EDGE, CTRLMAP_EDGE, CTRLMAP_EDGE, CTRLMAP_EDGE);
        m_layout.AddCtrlMapEntry(platform::IDOK, CTRLMAP_EDGE, CTRLMAP_KEEPSIZE, CTRLMAP_KEEPSIZE,
                                 CTRLMAP_EDGE);
        m_layout.LayoutControls(true);
        m_layout.LayoutControls(false);
    }

    // m_searchedList is a QPointer and turns null when the list is destroyed. Without a list or a
    // summary the count is 0 and no names are shown.
    const SearchSummary* summary = m_searchedList ? FindSearchSummary(*m_searchedList) : nullptr;
    m_requestedCount = summary ? summary->requestedCount : 0;
    m_requestedLabel->setText(QStringLiteral("Requested: %1").arg(m_requestedCount));
    m_selectedLabel->setText(QStringLiteral("Selected: %1").arg(m_selectedCount));

    m_list->m_sortable = 1;
    m_list->m_keepSorted = 1;
    if (m_list->GetColumnCount() == 0) {
        m_list->AddColumn(0, QString(), LVCFMT_RIGHT, 20, -1, LCX_COL_NUMERIC);
        m_list->AddColumn(1, QStringLiteral("items"), LVCFMT_LEFT, 120, -1, LCX_COL_TEXT);
    }
    m_list->DeleteAllItems();
    if (summary) {
        for (int i = 0; i < summary->notFound.size(); ++i) {
            // Column 0 numbers the names from 1 in the order of the summary.
            const int row = m_list->InsertItem(i, QString::number(i + 1));
            m_list->SetItemText(row, 1, summary->notFound[i]);
        }
    }
    // Nothing to export when every name was found.
    m_notFound->setEnabled(m_list->GetItemCount() > 0);
}

void CSelectedFromTextfile::OnExportNotFound() {
    // Repeats the condition that disables the menu entry, as the method can also be called
    // directly.
    if (m_list->GetItemCount() == 0) return;
    // The Unix time keeps exports made at different seconds apart.
    const QString fileName = QStringLiteral("Lines not found_%1.txt").arg(m_app.GetUnixTimeNow());
    std::unique_ptr<ReportFile> report = OpenListing(m_app, fileName, QStringLiteral("Lines not found"));
    if (!report) return;
    // The number is the row's present position, not the text of column 0, so a re-sorted list is
    // still numbered 1, 2, 3. It is padded to four characters ("   1. name"). The name is filled
    // in last, so a percent sign in it is not taken for a placeholder.
    for (int r = 0; r < m_list->GetItemCount(); ++r)
        report->write(QStringLiteral("%1. %2\n").arg(r + 1, 4).arg(m_list->GetCellText(r, 1)));
    CloseAndShowListing(m_app, *report, fileName);
}

void CSelectedFromTextfile::OnOK() {
    done(platform::IDOK);
}

void CSelectedFromTextfile::reject() {
    done(platform::IDCANCEL);
}

void CSelectedFromTextfile::showEvent(QShowEvent* event) {
    if (!m_initialised) OnInitDialog();
    QDialog::showEvent(event);
}

void CSelectedFromTextfile::resizeEvent(QResizeEvent* event) {
    // The menu bar is not among the entries given to m_layout, so its width has to follow the
    // dialog here.
    m_menuBar->setGeometry(0, 0, width(), m_menuBar->sizeHint().height());
    QDialog::resizeEvent(event);
}

#include "moc_SelectedFromTextfile.cpp"
