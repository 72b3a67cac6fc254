/*
 * Runs a tabbed dialog that gathers KML style settings from its pages and saves them as a style
 * document. OnInitDialog must succeed before the dialog is run: it checks the projection first and
 * creates the pages only afterwards, so the page pointers are null until then. Each page keeps its
 * own values, and OK collects them through parameters() for a KmlWriter. The file name goes from
 * the file page into m_fileName and on into m_kmlPath before anything is written.
 */
#include "export/KML.h"

#include "app/DialogFields.h"
#include "app/zelmorApp.h"
#include "controls/ReplaceQuestion.h"
#include "export/KML3D.h"
#include "export/KMLCDP.h"
#include "export/KMLFILE.h"
#include "export/KMLPERMITS.h"
#include "export/KMLSPS.h"
#include "export/KMLWELLS.h"
#include "export/KmlDialogLogic.h"
#include "export/KmlWriter.h"
#include "platform/Ui.h"

#include <QDir>
#include <QGridLayout>
#include <QPushButton>
#include <QTabBar>
#include <QVBoxLayout>

namespace mapexport {

CKML::CKML(const mapview::ViewState* view, CzelmorApp& app, QWidget* parent)
    : QDialog(parent), m_view(view), m_app(app) {
    setObjectName(QString::number(IDD));
    setWindowTitle(QStringLiteral("Set parameters to display data on Google Earth"));
    auto* top = new QVBoxLayout(this);
    m_tabs = new QTabBar(this);
    m_tabs->setObjectName(QString::number(IDC_TAB));
    m_tabs->setExpanding(false);
    top->addWidget(m_tabs);
    m_pageArea = new QWidget(this);
    m_pageArea->setMinimumSize(320, 160);
    top->addWidget(m_pageArea, 1);
    top->addLayout(app::makeOkCancelRow(*this));
    if (auto* ok = findChild<QPushButton*>(QString::number(platform::IDOK))) {
        // Drops the connections the row made from OK to this dialog, so a click runs OnClickedOk
        // alone. An accept left connected could close the dialog even after a No or a failed save.
        disconnect(ok, nullptr, this, nullptr);
        connect(ok, &QPushButton::clicked, this, &CKML::OnClickedOk);
    }
    connect(m_tabs, &QTabBar::currentChanged, this, [this] { OnTabSelChange(); });
}

// The tab bar, page area and pages belong to the Qt object tree, and the view and application are
// only borrowed, so nothing is deleted by hand.
CKML::~CKML() = default;

// The projection is tested before the view, so an unsupported one is reported even without a view,
// while a missing view fails without a message. In both cases m_supported is not set and no pages
// are made.
bool CKML::OnInitDialog() {
    m_projectionId = KmlDialogLogic::ProjectionIdOf(m_app.m_currentProjectionId);
    if (!KmlConversion::IsSupported(m_projectionId)) {
        const QString name = m_app.GetProjectionName(m_app.m_currentProjectionId);
        platform::ui().messageBox(QString::fromLatin1(KmlWriter::kNotSolved).arg(name));
        m_supported = false;
        return false;
    }
    if (!m_view) return false;
    m_supported = true;
    CreatePages();
    m_tabs->setCurrentIndex(0);
    // The first tab became current while signals were blocked, so setting index 0 again emits
    // nothing; this call brings the pages in line with the tab.
    OnTabSelChange();
    return true;
}

void CKML::CreatePages() {
    // m_file doubles as the sign that the pages exist, so a second call adds no duplicate pages or
    // tabs.
    if (m_file) return;
    // Every page fills the area under the tabs; only one is shown at a time.
    auto* grid = new QGridLayout(m_pageArea);
    grid->setContentsMargins(1, 1, 2, 2);
    m_file = new CKMLFILE(m_pageArea);
    m_cdp = new CKMLCDP(m_pageArea);
    m_sps = new CKMLSPS(m_pageArea);
    m_ilxl = new CKML3D(m_pageArea);
    m_wells = new CKMLWELLS(m_pageArea);
    m_permits = new CKMLPERMITS(m_pageArea);
    m_file->OnInitDialog(m_view);
    // This order is the tab order, whatever the order of creation. The texts are also the keys
    // used by page() and OnTabSelChange, so they must stay unique.
    m_pages = {{QStringLiteral("FILE"), m_file},       {QStringLiteral("2D CDP"), m_cdp},
               {QStringLiteral("SPS"), m_sps},         {QStringLiteral("WELLS"), m_wells},
               {QStringLiteral("PERMITS"), m_permits}, {QStringLiteral("IL-XL"), m_ilxl}};
    // Adding a tab to an empty bar selects it and emits currentChanged; blocking that keeps
    // OnTabSelChange from running while the pages are still being placed.
    const QSignalBlocker blocker(m_tabs);
    for (const auto& [text, page] : m_pages) {
        m_tabs->addTab(text);
        grid->addWidget(page, 0, 0);
        page->setVisible(page == m_file);
    }
}

QWidget* CKML::page(const QString& tabText) const {
    for (const auto& [text, page] : m_pages)
        if (text == tabText) return page;
    return nullptr;
}

void CKML::OnTabSelChange() {
    const QString selected = m_tabs->tabText(m_tabs->currentIndex());
    for (const auto& [text, page] : m_pages)
        page->setVisible(text == selected);
}

// Pages are tested for null, so this also works before CreatePages; the fields they would supply
// then keep their KmlStyleValues defaults.
KmlParameters CKML::parameters() const {
    KmlParameters p;
    p.m_projectionId = m_projectionId;
    p.m_fileName = m_fileName;
    KmlStyleValues& s = p.m_styles;
    s.m_receiverScale = s.m_sourceScale = s.m_cdpScale = QStringLiteral("0.7");
    if (m_sps) {
        s.m_receiverColorText = m_sps->m_receiverColorText;
        s.m_sourceColorText = m_sps->m_sourceColorText;
    }
    if (m_cdp) s.m_cdpColorText = m_cdp->m_cdpColorText;
    // The permit text is empty until a colour is picked, so it is then derived from the page's
    // current colour, 0x0080FF at the start.
    if (m_permits)
        s.m_permitColorText = m_permits->m_permitColorText.isEmpty() ? KmlColorText(m_permits->m_permitColor)
                                                                     : m_permits->m_permitColorText;
    if (m_wells) {
        s.m_wellIcon = m_wells->m_wellIcon;
        s.m_vspIcon = m_wells->m_vspIcon;
        s.m_upholeIcon = m_wells->m_upholeIcon;
    }
    return p;
}

void CKML::OnClickedOk() {
    // Without a successful OnInitDialog there may be no file page, so this must come before m_file
    // is read below.
    if (!m_supported || !m_view) {
        done(platform::IDCANCEL);
        return;
    }
    if (platform::ui().messageBox(QString::fromLatin1(kFinished), QString(),
                                  platform::MB_YESNO | platform::MB_ICONQUESTION) != platform::IDYES)
        return;
    // Only a plain name in the working directory: folders typed into the name are dropped.
    m_fileName = KmlDialogLogic::PlainFileName(m_file->m_fileName);
    // Tested before the ending is added, because afterwards the name would no longer be empty.
    if (m_fileName.isEmpty()) {
        platform::ui().messageBox(QString::fromLatin1(kNoFileName));
        return;
    }
    m_fileName = KmlDialogLogic::WithKmlEnding(m_fileName);
    platform::ui().messageBox(m_fileName, QString(), platform::MB_OK);
    m_kmlPath = QDir(m_app.m_workingDirectory).filePath(m_fileName);
    // An existing file is replaced only when the person says so; otherwise the dialog stays on the name.
    if (!controls::MayReplace(m_kmlPath)) return;

    // Built only now because parameters() takes over m_fileName, which has just received its final
    // form.
    KmlWriter writer(*m_view, parameters());
    // The lambda borrows writer by reference, so it must not be kept beyond this call.
    const platform::Status saved = KmlWriter::SaveDocument(
        m_kmlPath, [&writer](QIODevice& device) { return writer.WriteStyleDocument(device); });
    if (!saved) {
        platform::ui().messageBox(saved.message());
        return;
    }
    platform::ui().openDocument(m_kmlPath);
    done(platform::IDOK);
}

void CKML::reject() {
    // Ends with the platform's cancel code instead of Qt's own Rejected value, as OnClickedOk does
    // when it cannot run.
    done(platform::IDCANCEL);
}

} // namespace mapexport

#include "moc_KML.cpp"
