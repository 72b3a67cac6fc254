/*
 * Runs the tabbed DXF export dialog, from building its pages to writing the report and the
 * drawing. The constructor makes the tab control and the buttons; the pages follow in
 * OnInitDialog, at the first show or, failing that, at OK. A kind's page is handed the exporter's
 * own kind object, while the values of the map page reach the exporter through CopyMapPage. OnOK
 * then checks the input, asks for confirmation and runs the export, whose report has to be open
 * before the drawing is started.
 */
#include "export/DXF.h"

#include "app/DialogFields.h"
#include "app/zelmorApp.h"
#include "controls/Listing.h"
#include "export/DXFMAP.h"
#include "mapview/ViewState.h"
#include "platform/Ui.h"

#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace mapexport {

CDXF::CDXF(CzelmorApp& app, mapview::ViewState& view, QWidget* parent)
    : QDialog(parent), m_app(app), m_view(view), m_export(view) {
    setObjectName(QString::number(IDD));
    setWindowTitle(QStringLiteral("Set parameteres for DXF file"));
    auto* top = new QVBoxLayout(this);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QString::number(IDC_TAB));
    top->addWidget(m_tabs, 1);
    QPushButton* ok = nullptr;
    top->addLayout(app::makeOkCancelRow(*this, &ok));
    if (ok) {
        // Whatever the row connected from OK to this dialog is dropped first, so that OnOK alone
        // decides whether the dialog closes.
        disconnect(ok, nullptr, this, nullptr);
        connect(ok, &QPushButton::clicked, this, &CDXF::OnOK);
    }
    // The button is found by its object name, which is the decimal text of its id.
    if (auto* cancel = findChild<QPushButton*>(QString::number(platform::IDCANCEL)))
        cancel->setText(QStringLiteral("Canel"));
    // Connected while there are no tabs yet, so the handler also runs when the first page is
    // added.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this] { OnTabSelChange(); });
    m_unixTime = [this] { return m_app.GetUnixTimeNow(); };
    m_today = [this] { return m_app.GetTodayDateDmy(); };
    m_export.m_workingDirectory = m_app.m_workingDirectory;
}

CDXF::~CDXF() = default;

void CDXF::OnInitDialog() {
    // showEvent and OnOK both lead here; a second run would add the pages again.
    if (m_initialised) return;
    m_initialised = true;
    m_uniqueBlockNumber = DxfExport::StoredBlockNumber();
    m_map = new CDXFMAP(m_app, &m_view, m_uniqueBlockNumber, m_tabs);
    m_map->OnInitDialog();
    m_tabs->addTab(m_map, QStringLiteral("Map"));
    // The kinds must exist before DrawnKinds can list them. A kind with no registry entry, no page
    // factory or a null page gets no tab.
    m_export.MakeKinds();
    for (DxfKind* kind : m_export.DrawnKinds()) {
        const DxfKindEntry* entry = DxfKinds::Find(kind->id());
        if (!entry || !entry->makePage) continue;
        if (QWidget* page = entry->makePage(*kind, m_view, m_tabs)) m_tabs->addTab(page, kind->tabText());
    }
    m_tabs->setCurrentIndex(0);
}

QStringList CDXF::tabTexts() const {
    QStringList texts;
    for (int i = 0; i < m_tabs->count(); ++i)
        texts << m_tabs->tabText(i);
    return texts;
}

void CDXF::OnTabSelChange() {
    const QString selected = m_tabs->tabText(m_tabs->currentIndex());
    for (int i = 0; i < m_tabs->count(); ++i)
        if (m_tabs->tabText(i) == selected && m_tabs->currentIndex() != i) m_tabs->setCurrentIndex(i);
}

// Reads the members of the map page, so m_map must exist. Sizes, scale and block number stay text
// here, which lets RefusedNumberField judge them as typed.
void CDXF::CopyMapPage() {
    DxfSheet& sheet = m_export.m_sheet;
    m_export.m_scaleText = m_map->m_scaleText;
    sheet.m_drawAxis = m_map->m_drawAxis;
    sheet.m_drawCrosses = m_map->m_drawCrosses;
    sheet.m_drawSideLabel = m_map->m_drawSideLabel;
    m_export.m_axisTextSizeText = m_map->m_axisTextSizeText;
    m_export.m_cornerTextSizeText = m_map->m_cornerTextSizeText;
    m_export.m_annotationGapText = m_map->m_annotationGapText;
    m_export.m_blockNumberText = m_map->m_blockNumberText;
    sheet.m_title1 = m_map->m_title1;
    sheet.m_title2 = m_map->m_title2;
    sheet.m_subtitle = m_map->m_subtitle;
    sheet.m_client = m_map->m_client;
    m_export.m_pageProjection = m_map->m_projection;
}

void CDXF::OnOK() {
    if (!m_map) OnInitDialog();
    platform::Ui& ui = platform::ui();
    if (m_map->m_fileName.isEmpty()) {
        ui.messageBox(QString::fromLatin1(kNoFileName));
        return;
    }
    // Every number is read as typed, a decimal comma as the point; a field that is no number is refused
    // by name, never drawn as the part of it before the first character that is not a digit.
    CopyMapPage();
    if (const QString refusal = m_export.RefusedNumberField(); !refusal.isEmpty()) {
        ui.messageBox(refusal, QString(), platform::MB_ICONERROR);
        return;
    }
    // A scale that is not a number above 0 would make every size 0.
    if (!(DxfExport::DecimalValue(m_map->m_scaleText) > 0)) {
        // The negated comparison also stops a NaN, which a test for "0 or less" would let through.
        ui.messageBox(QString::fromLatin1(kNoScale));
        return;
    }
    if (ui.messageBox(QString::fromLatin1(kFinished), QString(),
                      platform::MB_YESNO | platform::MB_ICONQUESTION) != platform::IDYES)
        return;

    // Hiding a dialog would end its modal loop: it stays shown, disabled, while the export runs.
    setEnabled(false);
    // Taken again, since the application's directory may have changed after the constructor copied
    // it.
    m_export.m_workingDirectory = m_app.m_workingDirectory;
    m_export.SetBaseName(m_map->m_fileName, m_unixTime());
    std::unique_ptr<controls::ReportFile> report =
        controls::OpenListing(m_app, m_export.ReportFileName(), QString::fromLatin1(kReportTitle));
    if (!report) {
        ui.messageBox(QString::fromLatin1(kOpenError));
        // The dialog stays open after this failure, so it must accept input again.
        setEnabled(true);
        return;
    }
    CopyMapPage();
    m_export.WriteParameters(*report);
    *report << "\n\nDisplayed objects:\n\n";
    m_export.m_sheet.m_projection = m_app.GetProjectionName(m_app.m_currentProjectionId);
    m_export.m_sheet.m_date = m_today();
    const DxfExport::Result result = m_export.WriteDxfFile(report.get());
    *report << "\n\n";
    // The result is kept until the message about the drawing has been shown.
    const bool reported = report->close();
    const bool created = result.outcome == DxfExport::Outcome::Created;
    ui.messageBox(result.message, QString(), created ? platform::MB_ICONINFORMATION : platform::MB_ICONERROR);
    // The drawing stands on its own; its report, not written whole, is said after it.
    if (!reported) ui.messageBox(controls::ReportWriteError(*report), QString(), platform::MB_ICONERROR);
    setEnabled(true);
    // Closes with IDOK for a failed drawing too; the message before has told the outcome.
    done(platform::IDOK);
}

// Escape and the close box arrive here, and the dialog ends with the platform's cancel code
// instead of QDialog's own.
void CDXF::reject() {
    done(platform::IDCANCEL);
}

void CDXF::showEvent(QShowEvent* event) {
    if (!m_initialised) OnInitDialog();
    QDialog::showEvent(event);
}

} // namespace mapexport

#include "moc_DXF.cpp"
