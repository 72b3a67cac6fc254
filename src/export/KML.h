#pragma once

#include "export/KmlParameters.h"

#include <QDialog>
#include <QString>

#include <vector>

class CzelmorApp;
class QTabBar;

namespace mapview {
struct ViewState;
}

namespace mapexport {

class CKML3D;
class CKMLCDP;
class CKMLFILE;
class CKMLPERMITS;
class CKMLSPS;
class CKMLWELLS;

// "Set parameters to display data on Google Earth": six pages of KML parameters under one tab
// control. Its OK writes a document holding the head and the style block of the displayed kinds, made
// from the pages' colours and pushpins, and opens it.
class CKML : public QDialog {
    Q_OBJECT
public:
    enum : int { IDD = 475, IDC_TAB = 1439 };
    static constexpr const char* kFinished = "Have you finished setting the parameters?";
    static constexpr const char* kNoFileName = "Output file name must be specified!";

    CKML(const mapview::ViewState* view, CzelmorApp& app, QWidget* parent = nullptr);
    ~CKML() override;

    // Creates the pages. False after "Sorry, %s-WGS48 conversion is not solved yet": the projection has
    // no conversion, and the dialog must not be run.
    bool OnInitDialog();
    void CreatePages();
    // Shows the page whose tab text is the selected tab's; hides the others.
    void OnTabSelChange();
    // Asks, checks the name, writes the document and opens it; stays open after No or a failure.
    void OnClickedOk();
    // The style values the pages give: their colours and pushpins, icon scale 0.7.
    KmlParameters parameters() const;

    QTabBar* tabs() const { return m_tabs; }
    CKMLFILE* filePage() const { return m_file; }
    CKMLCDP* cdpPage() const { return m_cdp; }
    CKMLSPS* spsPage() const { return m_sps; }
    CKMLWELLS* wellsPage() const { return m_wells; }
    CKMLPERMITS* permitsPage() const { return m_permits; }
    CKML3D* ilxlPage() const { return m_ilxl; }
    // The page shown under the tab of that text, or nullptr.
    QWidget* page(const QString& tabText) const;

    const mapview::ViewState* m_view;
    int m_projectionId = 0;
    QString m_fileName;
    QString m_kmlPath;

public slots:
    void reject() override;

private:
    CzelmorApp& m_app;
    bool m_supported = false;
    QTabBar* m_tabs;
    QWidget* m_pageArea;
    CKMLFILE* m_file = nullptr;
    CKMLCDP* m_cdp = nullptr;
    CKMLSPS* m_sps = nullptr;
    CKMLWELLS* m_wells = nullptr;
    CKMLPERMITS* m_permits = nullptr;
    CKML3D* m_ilxl = nullptr;
    std::vector<std::pair<QString, QWidget*>> m_pages;
};

} // namespace mapexport
