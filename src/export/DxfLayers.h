#pragma once

#include <QString>

#include <array>
#include <utility>
#include <vector>

class QIODevice;

namespace mapexport {

class DxfGroups;

// The layer names and colours of a DXF drawing: the fixed names, the families that have one name for
// each layer number 0 to 7 (or well shape 0 to 11), the colour of each layer number, and the LAYER
// entries one export declares.
namespace DxfLayerNames {

inline const QString kMapNet = QStringLiteral("MAP_NET");
inline const QString kMapWnd = QStringLiteral("MAP_WND");
inline const QString kMapFrame = QStringLiteral("MAP_FRAME");
inline const QString kMapScale = QStringLiteral("MAP_SCALE");
inline const QString kMapTitle = QStringLiteral("MAP_TITLE");
inline const QString kMapBorder = QStringLiteral("MAP_BORDER");
inline const QString kMapRiver = QStringLiteral("MAP_RIVER");
inline const QString kReceiverPoints = QStringLiteral("LAYER_RECEIVERPOINTS");
inline const QString kSourcePoints = QStringLiteral("LAYER_SOURCEPOINTS");
inline const QString kCdpCloud = QStringLiteral("LAYER_CDPCLOUD");
inline const QString kCdpProjectNames = QStringLiteral("2DCDP_PROJECTNAMES");
inline const QString kSps2DProjectNames = QStringLiteral("2DSPS_PROJECTNAMES");
inline const QString kSps2DSources = QStringLiteral("2DSPS_SOURCES");
inline const QString kSps3DProjectNames = QStringLiteral("3DSPS_PROJECTNAMES");
inline const QString kCdp3DProject = QStringLiteral("3DCDP_PROJECT");
inline const QString kCdp3DNumbers = QStringLiteral("3DCDP_NUMBERS");
inline const QString kCdp3DCorners = QStringLiteral("3DCDP_CORNERS");
inline const QString kPermitNames = QStringLiteral("PARMIT_NAMES");
inline const QString kUpholeBlock = QStringLiteral("UPHOLE_BLK");
inline const QString kContoures = QStringLiteral("LAYER_CONTOURES");
// Prefixes of the blocks that hold a deviated well's path and a well's VSP offsets, before the well name.
inline const QString kWellPathBlock = QStringLiteral("PATH_");
inline const QString kVspBlock = QStringLiteral("VSP_");

using Family = std::array<QString, 8>;
#define ZELMOR_DXF_FAMILY(p)                                                                                 \
    Family {                                                                                                 \
        QStringLiteral(p "0"), QStringLiteral(p "1"), QStringLiteral(p "2"), QStringLiteral(p "3"),          \
            QStringLiteral(p "4"), QStringLiteral(p "5"), QStringLiteral(p "6"), QStringLiteral(p "7")       \
    }
inline const Family kCdpLine = ZELMOR_DXF_FAMILY("CDP_LINE_");
inline const Family kCdpShape = ZELMOR_DXF_FAMILY("CDP_SHP_");
inline const Family kCdpName = ZELMOR_DXF_FAMILY("CDP_NAME_");
inline const Family kCdpNumber = ZELMOR_DXF_FAMILY("CDP_NUM_");
inline const Family kSpsLines = ZELMOR_DXF_FAMILY("2DSPS_LINES_");
inline const Family kSpsShapes = ZELMOR_DXF_FAMILY("2DSPS_SHAPES_");
inline const Family kSpsNames = ZELMOR_DXF_FAMILY("2DSPS_NAMES_");
inline const Family kSpsNumbers = ZELMOR_DXF_FAMILY("2DSPS_NUMBERS_");
inline const Family kPoligon = ZELMOR_DXF_FAMILY("3DCDP_POLI_");
inline const Family kInline = ZELMOR_DXF_FAMILY("3DCDP_IL_");
inline const Family kXline = ZELMOR_DXF_FAMILY("3DCDP_XL_");
inline const Family kPermits = ZELMOR_DXF_FAMILY("PERMITS_");
inline const Family kUphole = ZELMOR_DXF_FAMILY("UPHOLE_");
inline const Family kUpholeNames = ZELMOR_DXF_FAMILY("UPHOLENAMES_");
#undef ZELMOR_DXF_FAMILY

// Block names of the twelve well symbols and their shape and name layers, by shape index.
extern const std::array<QString, 12> kWellBlocks;
extern const std::array<QString, 12> kWellShapes;
extern const std::array<QString, 12> kWellNames;

} // namespace DxfLayerNames

// One entry of the layer colour table.
struct DxfLayerColorEntry {
    int number;
    const char* name;
};

// The colour of each layer number 0 to 7: white, yellow, cyan, red, green, blue, magenta, orange.
const std::array<DxfLayerColorEntry, 8>& DxfLayerColors();
// The colour number of a layer number; white for a number outside 0 to 7.
int DxfLayerColor(int layerNumber);
// The colour a layer of this name is declared with: the colour of its family and number, or of the
// fixed name; 7 for a name the drawing's families do not hold.
int DxfLayerColorOf(const QString& name);

// The LAYER entries of one drawing in the order they are declared; a name is declared once.
class DxfLayerTable {
public:
    // Adds the layer unless a layer of that name is declared already.
    void add(const QString& name, int colour);
    bool contains(const QString& name) const;
    // Adds every used name not declared yet, with its own colour (DxfLayerColorOf).
    void addMissing(const std::vector<QString>& usedNames);
    const std::vector<std::pair<QString, int>>& entries() const { return m_entries; }
    // The LAYER entries with the line type "CONTINUOUS".
    void write(DxfGroups& groups, QIODevice& f) const;

private:
    std::vector<std::pair<QString, int>> m_entries;
};

} // namespace mapexport
