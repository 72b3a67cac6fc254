/*
 * Ties layer names to colour numbers and collects the layers that one drawing declares. A name is
 * resolved by exact comparison, first against the fixed names, then against the numbered families
 * and the well layers, with 7 as the fallback. The table keeps the first colour given for a name,
 * so an explicit add has to come before addMissing if its colour is to count. Writing then passes
 * the entries to DxfGroups in the order they were added.
 */
#include "export/DxfLayers.h"

#include "export/DxfGroups.h"

#include <algorithm>

namespace mapexport {

namespace DxfLayerNames {

// This array and the two below run in parallel by shape index: index 3 gives WELL_3, WELL_3_SHP
// and WELL_3_NAME. Index 0 carries no number, so the names can't be built by appending the index.
const std::array<QString, 12> kWellBlocks = {
    QStringLiteral("WELL"),   QStringLiteral("WELL_1"), QStringLiteral("WELL_2"),  QStringLiteral("WELL_3"),
    QStringLiteral("WELL_4"), QStringLiteral("WELL_5"), QStringLiteral("WELL_6"),  QStringLiteral("WELL_7"),
    QStringLiteral("WELL_8"), QStringLiteral("WELL_9"), QStringLiteral("WELL_10"), QStringLiteral("WELL_11")};
const std::array<QString, 12> kWellShapes = {
    QStringLiteral("WELL_SHP"),   QStringLiteral("WELL_1_SHP"),  QStringLiteral("WELL_2_SHP"),
    QStringLiteral("WELL_3_SHP"), QStringLiteral("WELL_4_SHP"),  QStringLiteral("WELL_5_SHP"),
    QStringLiteral("WELL_6_SHP"), QStringLiteral("WELL_7_SHP"),  QStringLiteral("WELL_8_SHP"),
    QStringLiteral("WELL_9_SHP"), QStringLiteral("WELL_10_SHP"), QStringLiteral("WELL_11_SHP")};
const std::array<QString, 12> kWellNames = {
    QStringLiteral("WELL_NAME"),   QStringLiteral("WELL_1_NAME"),  QStringLiteral("WELL_2_NAME"),
    QStringLiteral("WELL_3_NAME"), QStringLiteral("WELL_4_NAME"),  QStringLiteral("WELL_5_NAME"),
    QStringLiteral("WELL_6_NAME"), QStringLiteral("WELL_7_NAME"),  QStringLiteral("WELL_8_NAME"),
    QStringLiteral("WELL_9_NAME"), QStringLiteral("WELL_10_NAME"), QStringLiteral("WELL_11_NAME")};

} // namespace DxfLayerNames

const std::array<DxfLayerColorEntry, 8>& DxfLayerColors() {
    // The position is the layer number and the first member its colour, so the order matters:
    // layer 3 is colour 1, and layer 7 is colour 11, not 7.
    static const std::array<DxfLayerColorEntry, 8> colors = {{{7, "white"},
                                                              {2, "yellow"},
                                                              {4, "cyan"},
                                                              {1, "red"},
                                                              {3, "green"},
                                                              {5, "blue"},
                                                              {6, "magenta"},
                                                              {11, "orange"}}};
    return colors;
}

int DxfLayerColor(int layerNumber) {
    // Keeps the array index in range; -1 or 8 gets 7, the same colour as layer 0.
    if (layerNumber < 0 || layerNumber > 7) return 7;
    return DxfLayerColors()[std::size_t(layerNumber)].number;
}

int DxfLayerColorOf(const QString& name) {
    using namespace DxfLayerNames;
    struct Fixed {
        const QString* name;
        int colour;
    };
    static const Fixed fixed[] = {
        {&kMapTitle, 7},     {&kMapFrame, 7},          {&kMapScale, 7},        {&kMapWnd, 5},
        {&kMapNet, 5},       {&kMapBorder, 1},         {&kMapRiver, 5},        {&kReceiverPoints, 3},
        {&kSourcePoints, 1}, {&kCdpCloud, 4},          {&kCdpProjectNames, 4}, {&kSps2DProjectNames, 4},
        {&kSps2DSources, 1}, {&kSps3DProjectNames, 4}, {&kCdp3DProject, 4},    {&kCdp3DCorners, 1},
        {&kCdp3DNumbers, 3}, {&kPermitNames, 1}};
    for (const Fixed& f : fixed)
        if (*f.name == name) return f.colour;
    // Families whose colour is that of the layer number, and those of one fixed colour.
    const Family* byNumber[] = {&kCdpLine, &kCdpShape, &kSpsLines, &kSpsShapes, &kPoligon,
                                &kInline,  &kXline,    &kPermits,  &kUphole,    &kUpholeNames};
    // The position in the family doubles as the layer number: CDP_LINE_4 matches at n = 4 and gets
    // colour 3.
    for (const Family* family : byNumber)
        for (int n = 0; n < 8; ++n)
            if ((*family)[std::size_t(n)] == name) return DxfLayerColor(n);
    struct FixedFamily {
        const Family* family;
        int colour;
    };
    const FixedFamily fixedFamilies[] = {
        {&kCdpName, 1}, {&kCdpNumber, 3}, {&kSpsNames, 1}, {&kSpsNumbers, 3}};
    for (const FixedFamily& f : fixedFamilies)
        if (std::find(f.family->begin(), f.family->end(), name) != f.family->end()) return f.colour;
    // The block names are not searched here, so WELL_3_SHP gives 6 while WELL_3 falls through to
    // 7.
    if (std::find(kWellShapes.begin(), kWellShapes.end(), name) != kWellShapes.end() ||
        std::find(kWellNames.begin(), kWellNames.end(), name) != kWellNames.end())
        return 6;
    return 7;
}

void DxfLayerTable::add(const QString& name, int colour) {
    // A repeated name is ignored even when its colour differs.
    if (!contains(name)) m_entries.emplace_back(name, colour);
}

bool DxfLayerTable::contains(const QString& name) const {
    return std::any_of(m_entries.begin(), m_entries.end(), [&](const auto& e) { return e.first == name; });
}

// Repeats within usedNames are harmless, because add checks each name against the entries made so
// far.
void DxfLayerTable::addMissing(const std::vector<QString>& usedNames) {
    for (const QString& name : usedNames)
        add(name, DxfLayerColorOf(name));
}

void DxfLayerTable::write(DxfGroups& groups, QIODevice& f) const {
    static const QString continuous = QStringLiteral("CONTINUOUS");
    for (const auto& [name, colour] : m_entries)
        groups.WriteDxfLayer(f, name, colour, continuous);
}

} // namespace mapexport
