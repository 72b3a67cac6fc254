/*
 * Keeps the settings of an export dialog in public members that a caller can preset and read, with
 * the Qt controls private beside them. SaveControls carries what the controls hold into the
 * members, so the members are only as fresh as its last run. The counts given to the constructor
 * decide which groups of settings are offered.
 */
#pragma once

#include <QDialog>
#include <QString>

class QButtonGroup;
class QComboBox;
class QLineEdit;
class QWidget;

namespace mapexport {

// "Get parameters for Global Mapper!": the base name of the receiver and source point files and, per kind
// of object, a colour, a size or width, which points carry their number and which the line name.
class CGetParametersForGlobalMapper : public QDialog {
    Q_OBJECT
public:
    // The ids follow no running order, so one cannot be worked out from its neighbour: the
    // receiver name choices are 1237, 1238 and 1241, while 1240 belongs to the source names.
    enum : int {
        IDD = 327,
        IDC_FILENAME = 33303,
        IDC_RECEIVERCOLOR = 1133,
        IDC_RECEIVERCOLOR_LABEL = 1296,
        IDC_RECEIVERSIZE = 1248,
        IDC_RECEIVER_NONE = 1242,
        IDC_RECEIVER_ENDS = 1246,
        IDC_RECEIVER_EVERYN = 1247,
        IDC_RECEIVERSTEP = 1235,
        IDC_RECEIVERNAME_NONE = 1237,
        IDC_RECEIVERNAME_ENDS = 1238,
        IDC_RECEIVERNAME_ANNOTATED = 1241,
        IDC_SOURCECOLOR = 1134,
        IDC_SOURCECOLOR_LABEL = 1250,
        IDC_SOURCESIZE = 1249,
        IDC_SOURCE_NONE = 1262,
        IDC_SOURCE_ENDS = 1263,
        IDC_SOURCE_EVERYN = 1264,
        IDC_SOURCESTEP = 1265,
        IDC_SOURCENAME_NONE = 1240,
        IDC_SOURCENAME_ENDS = 1243,
        IDC_SOURCENAME_ANNOTATED = 1244,
        IDC_CDP_GROUP = 1288,
        IDC_CDPCOLOR_LABEL = 1285,
        IDC_CDPCOLOR = 1283,
        IDC_CDPWIDTH_LABEL = 1287,
        IDC_CDPWIDTH = 1286,
        IDC_CDPPOINT_GROUP = 1301,
        IDC_CDP_NONE = 1289,
        IDC_CDP_ENDS = 1290,
        IDC_CDP_EVERYN = 1291,
        IDC_CDPSTEP = 1292,
        IDC_CDPNAME_NONE = 1245,
        IDC_CDPNAME_ENDS = 1254,
        IDC_CDPNAME_ANNOTATED = 1256,
    };
    static constexpr const char* kSpecifyFileName = "Specify file name!";
    // The steps are integers, so the smallest value this text admits is 1.
    static constexpr const char* kSpecifyStep = "Specify a step above 0!";

    // The counts of the last drawing that decide which groups are offered.
    struct Shown {
        // The counts start at 0, so a default-made Shown stands for a drawing with none of these
        // objects.
        int cdpLines = 0;
        int receivers2D = 0;
        int receivers3D = 0;
        int sources2D = 0;
        int sources3D = 0;
    };

    explicit CGetParametersForGlobalMapper(const Shown& shown, QWidget* parent = nullptr);

    // QDialog has no hook of this name, so Qt does not call it by itself.
    void OnInitDialog();
    void OnOK();
    void OnReceiverAnnotationNone();
    void OnReceiverAnnotationEnds();
    void OnReceiverAnnotationEveryN();
    void OnSourceAnnotationNone();
    void OnSourceAnnotationEnds();
    void OnSourceAnnotationEveryN();

    QString m_fileName;
    int m_receiverColorIndex = 0;
    QString m_receiverColor;
    int m_receiverSizeIndex = 0;
    // Starts at 1, unlike the source and CDP choices, which start at 0.
    int m_receiverAnnotation = 1;
    // The start value already satisfies the rule in kSpecifyStep that a step lies above 0.
    int m_receiverAnnotationStep = 10;
    int m_sourceColorIndex = 0;
    QString m_sourceColor;
    int m_sourceSizeIndex = 0;
    int m_sourceAnnotation = 0;
    int m_sourceAnnotationStep = 10;
    int m_sourceLineNameAnnotation = 0;
    int m_cdpLineColorIndex = 0;
    QString m_cdpLineColor;
    // Combo box positions count from 0, so 4 is the fifth width in the list.
    int m_cdpLineWidthIndex = 4;
    QString m_cdpLineWidth;
    int m_cdpPointAnnotation = 0;
    int m_cdpLineNameAnnotation = 0;

public slots:
    // Qt also sends Escape and the window's close button here, so this covers those ways out as
    // well.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Moves the controls into the members; false when a step is no integer (already said).
    bool SaveControls();
    void LoadControls();

    Shown m_shown;
    bool m_initialised = false;
    // The control pointers from here on have no default value and must be assigned before anything
    // reads them.
    QLineEdit* m_fileEdit;
    QComboBox* m_receiverColorCombo;
    QComboBox* m_receiverSizeCombo;
    QComboBox* m_sourceColorCombo;
    QComboBox* m_sourceSizeCombo;
    QComboBox* m_cdpColorCombo;
    QComboBox* m_cdpWidthCombo;
    QLineEdit* m_receiverStepEdit;
    QLineEdit* m_sourceStepEdit;
    QLineEdit* m_cdpStepEdit;
    QButtonGroup* m_receiverModes;
    QButtonGroup* m_receiverNameModes;
    QButtonGroup* m_sourceModes;
    QButtonGroup* m_sourceNameModes;
    QButtonGroup* m_cdpModes;
    QButtonGroup* m_cdpNameModes;
};

} // namespace mapexport
