#pragma once

#include "export/DxfExport.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <vector>

class CzelmorApp;
class QTabWidget;

namespace mapview {
struct ViewState;
}

namespace mapexport {

class CDXFMAP;

// "Set parameteres for DXF file": the map page and one page for each kind the map drew, under one tab
// control. Its OK writes the parameter report and the DXF drawing of what the map shows.
class CDXF : public QDialog {
    Q_OBJECT
public:
    enum : int { IDD = 417, IDC_TAB = 1439 };
    static constexpr const char* kNoFileName = "Output file name must be specified!";
    static constexpr const char* kNoScale = "Map scale must be specified!";
    static constexpr const char* kFinished = "Have you finished setting the parameters?";
    static constexpr const char* kOpenError = "Open error";
    static constexpr const char* kReportTitle = "Specified parameters";

    CDXF(CzelmorApp& app, mapview::ViewState& view, QWidget* parent = nullptr);
    ~CDXF() override;

    // Reads the stored block number and creates the pages: "Map" first, then each registered kind whose
    // drawn flag is set.
    void OnInitDialog();
    // Shows the page of the selected tab.
    void OnTabSelChange();
    // The whole export; ends with IDOK once it ran, stays open after a refusal, No or "Open error".
    void OnOK();

    QTabWidget* tabs() const { return m_tabs; }
    CDXFMAP* mapPage() const { return m_map; }
    DxfExport& exporter() { return m_export; }
    // The tab texts in order.
    QStringList tabTexts() const;

    // The Unix time and today's date the export uses; the application's clock unless set.
    std::function<long long()> m_unixTime;
    std::function<QString()> m_today;
    int m_uniqueBlockNumber = 1;

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void CopyMapPage();

    CzelmorApp& m_app;
    mapview::ViewState& m_view;
    DxfExport m_export;
    QTabWidget* m_tabs;
    CDXFMAP* m_map = nullptr;
    bool m_initialised = false;
};

} // namespace mapexport
