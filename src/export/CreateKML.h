#pragma once

#include "export/KmlParameters.h"
#include "platform/Color.h"

#include <QDialog>
#include <QString>

class CzelmorApp;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;

namespace mapview {
struct ViewState;
}

namespace mapexport {

class KmlColorButton;

// "Specify parameters for kml file!": the output name, colours, icon sizes and point display of
// receivers, sources and CDPs, the permit colour and name switch, and the pushpins of wells, VSP wells
// and upholes. Its OK writes what the map shows into a KML document in the working directory and
// opens it.
class CCreateKML : public QDialog {
    Q_OBJECT
public:
    enum : int {
        IDD = 326,
        IDC_FILENAME = 33303,
        IDC_RECEIVERS_GROUP = 1294,
        IDC_SOURCES_GROUP = 1253,
        IDC_CDPS_GROUP = 1288,
        IDC_PERMITS_GROUP = 1289,
        IDC_PINS_GROUP = 1291,
        IDC_RECEIVER_ANNOTATION_GROUP = 1302,
        IDC_SOURCE_ANNOTATION_GROUP = 1303,
        IDC_RECEIVER_COLOR_LABEL = 1705,
        IDC_SOURCE_COLOR_LABEL = 1706,
        IDC_CDP_COLOR_LABEL = 1707,
        IDC_RECEIVER_COLOR = 1697,
        IDC_SOURCE_COLOR = 1698,
        IDC_CDP_COLOR = 1699,
        IDC_PERMIT_COLOR_LABEL = 1286,
        IDC_PERMIT_COLOR = 1702,
        IDC_RECEIVER_LINE = 1682,
        IDC_RECEIVER_LINE_AND_POINTS = 1683,
        IDC_SOURCE_LINE = 1684,
        IDC_SOURCE_LINE_AND_POINTS = 1686,
        IDC_CDP_LINE = 1687,
        IDC_CDP_LINE_AND_POINTS = 1689,
        IDC_RECEIVER_NONE = 1693,
        IDC_RECEIVER_EACH = 1691,
        IDC_SOURCE_NONE = 1692,
        IDC_SOURCE_EACH = 1690,
        IDC_CDP_NONE = 1678,
        IDC_CDP_EACH = 1679,
        IDC_RECEIVER_INTERVAL = 1695,
        IDC_SOURCE_INTERVAL = 1694,
        IDC_CDP_INTERVAL = 1680,
        IDC_RECEIVER_SIZE_LABEL = 1708,
        IDC_SOURCE_SIZE_LABEL = 1709,
        IDC_CDP_SIZE_LABEL = 1710,
        IDC_RECEIVER_SCALE = 1696,
        IDC_SOURCE_SCALE = 1700,
        IDC_CDP_SCALE = 1701,
        IDC_PERMIT_NAME = 1704,
        IDC_WELL_LABEL = 1714,
        IDC_VSP_LABEL = 1715,
        IDC_UPHOLE_LABEL = 1716,
        IDC_WELL_ICON = 1712,
        IDC_VSP_ICON = 1713,
        IDC_UPHOLE_ICON = 1711,
    };
    static constexpr const char* kSpecifyFileName = "Specify file name!";
    static constexpr int kDefaultSizeIndex = 6; // 0.7

    // view: the map's display lists (read only); app: the current projection, working directory and
    // projection names.
    CCreateKML(const mapview::ViewState* view, CzelmorApp& app, QWidget* parent = nullptr);
    ~CCreateKML() override;

    // Sets the dialog up from the view. False after "Sorry, %s-WGS48 conversion is not solved yet":
    // the projection has no conversion, and the dialog must not be run.
    bool OnInitDialog();
    // Takes the controls, writes the document and opens it; stays open only without a file name.
    void OnOK();

    // Button handlers.
    void OnReceiverLine();
    void OnReceiverLineAndPoints();
    void OnSourceLine();
    void OnSourceLineAndPoints();
    void OnCdpLine();
    void OnCdpLineAndPoints();
    void OnReceiverNone();
    void OnReceiverEach();
    void OnSourceNone();
    void OnSourceEach();
    void OnCdpNone();
    void OnCdpEach();
    void OnReceiverColor();
    void OnSourceColor();
    void OnCdpColor();
    void OnPermitColor();

    // The writer's parameters as the members hold them.
    KmlParameters parameters() const;

    const mapview::ViewState* m_view;
    int m_projectionId = 0;
    QString m_fileName;
    int m_receiverDisplay = KML_DISPLAY_LINE;
    int m_sourceDisplay = KML_DISPLAY_LINE;
    int m_cdpDisplay = KML_DISPLAY_LINE;
    int m_receiverAnnotation = 0;
    int m_sourceAnnotation = 0;
    int m_cdpAnnotation = 0;
    int m_receiverInterval = 10;
    int m_sourceInterval = 10;
    int m_cdpInterval = 10;
    QString m_receiverScale;
    QString m_sourceScale;
    QString m_cdpScale;
    platform::ColorRef m_receiverColor = 0xFFFF00;
    platform::ColorRef m_sourceColor = 0x0000FF;
    platform::ColorRef m_cdpColor = 0x00FF00;
    platform::ColorRef m_permitColor = 0x0080FF;
    QString m_receiverColorText;
    QString m_sourceColorText;
    QString m_cdpColorText;
    QString m_permitColorText;
    int m_showPermitName = 1;
    int m_wellIcon = PUSHPIN_WHITE;
    int m_upholeIcon = PUSHPIN_YELLOW;
    int m_vspIcon = PUSHPIN_RED;
    QString m_kmlPath;

public slots:
    void reject() override;

private:
    void enable(std::initializer_list<int> ids, bool enabled);
    bool chooseColor(KmlColorButton* button, platform::ColorRef& color, QString& text);
    // Moves the controls into the members; the intervals stop at the first one that is not a number.
    void moveControls();

    CzelmorApp& m_app;
    bool m_supported = false;
    QLineEdit* m_fileNameEdit;
    QRadioButton* m_receiverLine;
    QRadioButton* m_receiverLineAndPoints;
    QRadioButton* m_sourceLine;
    QRadioButton* m_sourceLineAndPoints;
    QRadioButton* m_cdpLine;
    QRadioButton* m_cdpLineAndPoints;
    QRadioButton* m_receiverNone;
    QRadioButton* m_receiverEach;
    QRadioButton* m_sourceNone;
    QRadioButton* m_sourceEach;
    QRadioButton* m_cdpNone;
    QRadioButton* m_cdpEach;
    QLineEdit* m_receiverIntervalEdit;
    QLineEdit* m_sourceIntervalEdit;
    QLineEdit* m_cdpIntervalEdit;
    QComboBox* m_receiverScaleCombo;
    QComboBox* m_sourceScaleCombo;
    QComboBox* m_cdpScaleCombo;
    KmlColorButton* m_receiverColorButton;
    KmlColorButton* m_sourceColorButton;
    KmlColorButton* m_cdpColorButton;
    KmlColorButton* m_permitColorButton;
    QCheckBox* m_permitName;
    QComboBox* m_wellCombo;
    QComboBox* m_vspCombo;
    QComboBox* m_upholeCombo;
};

} // namespace mapexport
