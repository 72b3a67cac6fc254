#pragma once

#include "export/DxfGroups.h"
#include "export/DxfKind.h"
#include "export/DxfSheet.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <functional>
#include <memory>
#include <vector>

class QIODevice;

namespace controls {
class ReportFile;
}

namespace mapview {
struct ViewState;
}

namespace mapexport {

class DxfLayerTable;

// One DXF export: the map page's choices, the kinds that take part, the block counter, the parameter
// report and the writing of the drawing. The blocks and the entities are written into two part files
// that are joined behind the HEADER and TABLES into the drawing; the parts never stay behind.
class DxfExport {
public:
    static constexpr const char* kBlockNumberKey = "unique_block_number";
    static constexpr const char* kCannotOpen = "%1 file can not be opened!\n%2";
    static constexpr const char* kWriteError = "%1 file write error!\n%2";
    static constexpr const char* kCreated = "%1\nfile is created.(%2)";

    enum class Outcome { Created, OpenFailed, WindowRefused, WriteFailed };
    struct Result {
        Outcome outcome = Outcome::WriteFailed;
        // The message to show: the failure, or the closing information.
        QString message;
        QString drawingPath;
    };
    // Opens a part file for reading and writing; null with the reason in error when it cannot.
    using PartOpener = std::function<std::unique_ptr<QIODevice>(const QString& name, QString& error)>;

    explicit DxfExport(mapview::ViewState& view);
    ~DxfExport();

    // The block number the map page offers: Settings/unique_block_number, 1 when absent.
    static int StoredBlockNumber();
    // A typed size in millimetres on paper in metres on the ground: ((v x 0.1) / 100) x M in single
    // precision, v the text as a number (DecimalValue).
    static float ConvertSize(QStringView text, float scale);
    // A typed number as the drawing uses it (UsedNumberText, read through the one number reader); 0 when
    // the field is blank, not wholly a number or not finite (OK refuses such a field: NumberRefusal).
    static double DecimalValue(QStringView text);
    // What a number field holds as the drawing reads it: blanks around it dropped and a single decimal
    // comma taken as the point ("2,5" is 2.5), as the well and uphole editors take a typed number. The
    // parameter report shows this text.
    static QString UsedNumberText(QStringView text);
    // Why a number field is refused, naming it by its label ("<label>: '<text>' is not a number"): a
    // decimal number, or a whole number where count is set; a blank field is 0 and passes. Empty when the
    // field is taken.
    static QString NumberRefusal(const QString& label, QStringView text, bool count);
    // The first refusal among the map page's numbers (copied in) and the parameters of every drawn kind;
    // empty when every field is taken.
    QString RefusedNumberField() const;
    // A report line: the label padded to 49 characters, the value, a line end.
    static QString ParameterLine(const QString& label, const QString& value);
    // A name for the drawing and its parts: '/', '\\' and blanks become '_'.
    static QString CleanDrawingName(const QString& name);

    // Makes the registered kinds, in tab order.
    void MakeKinds();
    DxfKind* kind(DxfKindId id) const;
    // The kinds whose drawn flag is set, in tab order.
    std::vector<DxfKind*> DrawnKinds() const;

    // "<file name>_<unix time>".
    void SetBaseName(const QString& fileName, long long unixTime);
    // The report's file name (blanks kept; the listing makes '/' and '\\' '_').
    QString ReportFileName() const { return m_baseName + QStringLiteral(".txt"); }
    QString DrawingPath() const;

    // The general part of the report and each drawn kind's section, converting the page's texts.
    void WriteParameters(controls::ReportFile& report);
    // Writes the drawing; the report gets the window lines. Saves the block number when the drawing
    // is complete. When the drawing cannot be written, the report is dropped (an older one stays).
    Result WriteDxfFile(controls::ReportFile* report);

    // "<block name>-<number>", and the number goes on.
    QString TakeBlockName(const QString& objectName);

    // The drawing's HEADER section (ends without a line end).
    QByteArray DxfHeader() const;
    // The TABLES section, declaring the families of the drawn kinds and every layer the groups used.
    void WriteDxfTables(QIODevice& f);
    // The LAYER entries the drawing declares, in order.
    DxfLayerTable LayerTable() const;

    mapview::ViewState& m_view;
    DxfGroups m_groups;
    DxfSheet m_sheet;
    std::vector<std::unique_ptr<DxfKind>> m_kinds;

    QString m_workingDirectory;
    // The map page's texts as typed.
    QString m_fileName;
    QString m_scaleText;
    QString m_axisTextSizeText;
    QString m_cornerTextSizeText;
    QString m_annotationGapText;
    QString m_blockNumberText;
    // The projection chosen on the map page, for the report.
    QString m_pageProjection;

    QString m_baseName;
    int m_blockNumber = 1;
    int m_listCounter = 0;
    QString m_workText;
    controls::ReportFile* m_reportFile = nullptr;
    QIODevice* m_blocksFile = nullptr;
    QIODevice* m_entitiesFile = nullptr;
    PartOpener m_openPart;

private:
    Result WriteDrawing(controls::ReportFile* report);
    void WriteCloud(QIODevice& entities);
    void WriteOutline(QIODevice& entities, bool border);
    bool Join(QIODevice& blocks, QIODevice& entities, QString& error);
};

} // namespace mapexport
