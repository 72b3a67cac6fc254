#pragma once

#include <QString>
#include <QWidget>

class CColorStatic;
class CzelmorApp;
class QCheckBox;
class QLabel;
class QLineEdit;

namespace mapview {
struct ViewState;
}

namespace mapexport {

// The "Map" page of the DXF export: output file name, scale, axis, crosses and side label, the sizes of
// the coordinates, the side label's texts, client and projection, and the first unique block number.
// It proposes a name, titles and a client from what the map shows and shows the paper size needed.
class CDXFMAP : public QWidget {
    Q_OBJECT
public:
    enum : int {
        IDD = 424,
        IDC_FILENAME = 1440,
        IDC_SIDELABEL = 1447,
        IDC_AXIS = 1470,
        IDC_CROSSES = 1448,
        IDC_GAP = 1449,
        IDC_AXISSIZE = 1450,
        IDC_CORNERSIZE = 1451,
        IDC_SCALE = 1446,
        IDC_PAPERSIZE = 1469,
        IDC_TITLE1 = 1443,
        IDC_TITLE2 = 1444,
        IDC_SUBTITLE = 1445,
        IDC_CLIENT = 33151,
        IDC_PROJECTION = 33161,
        IDC_BLOCKNUMBER = 1497,
        IDC_CLIENT_LABEL = 1170,
        IDC_PROJECTION_LABEL = 1174,
        IDC_TITLE1_LABEL = 1480,
        IDC_TITLE2_LABEL = 1481,
        IDC_SUBTITLE_LABEL = 1482,
        IDC_GAP_LABEL = 1517,
        IDC_AXISSIZE_LABEL = 1518,
        IDC_CORNERSIZE_LABEL = 1642,
    };

    CDXFMAP(CzelmorApp& app, mapview::ViewState* view, int uniqueBlockNumber, QWidget* parent = nullptr);

    // Proposals from the last map paint, the projection, the paper size and the block number.
    void OnInitDialog();
    void UpdatePaperSize();
    void OnDrawSideLabel();
    void OnDrawCrosses();
    void OnDrawAxis();
    void OnSelectClient();
    void OnSelectProjection();

    // "%.2fx%.2f cm" of the region the view shows (its frame, else its data extent) at 1:scale; "?" when
    // the scale is not a whole number above 0.
    static QString PaperSize(const mapview::ViewState& view, const QString& scaleText, bool sideLabel);

    QString m_fileName;
    int m_drawSideLabel = 1;
    int m_drawAxis = 1;
    int m_drawCrosses = 0;
    QString m_annotationGapText = QStringLiteral("1");
    QString m_axisTextSizeText = QStringLiteral("2");
    QString m_cornerTextSizeText = QStringLiteral("2");
    QString m_scaleText = QStringLiteral("50000");
    QString m_paperSize;
    QString m_title1;
    QString m_title2;
    QString m_subtitle;
    QString m_client;
    QString m_projection;
    QString m_blockNumberText;

private:
    void UpdateSideLabelControls();
    void UpdateAxisControls();
    void MoveMembersToControls();

    CzelmorApp& m_app;
    mapview::ViewState* m_view;
    int m_uniqueBlockNumber;
    QLineEdit* m_fileEdit;
    QCheckBox* m_sideLabelBox;
    QCheckBox* m_axisBox;
    QCheckBox* m_crossesBox;
    QLineEdit* m_gapEdit;
    QLineEdit* m_axisSizeEdit;
    QLineEdit* m_cornerSizeEdit;
    QLineEdit* m_scaleEdit;
    QLabel* m_paperLabel;
    QLineEdit* m_title1Edit;
    QLineEdit* m_title2Edit;
    QLineEdit* m_subtitleEdit;
    CColorStatic* m_clientStatic;
    CColorStatic* m_projectionStatic;
    QLineEdit* m_blockEdit;
    CColorStatic* m_clientLabel;
    CColorStatic* m_projectionLabel;
    QLabel* m_gapLabel;
    QLabel* m_axisSizeLabel;
    QLabel* m_cornerSizeLabel;
    QLabel* m_title1Label;
    QLabel* m_title2Label;
    QLabel* m_subtitleLabel;
};

} // namespace mapexport
