#pragma once

#include "controls/ListCtrlEx.h"
#include "export/KmlParameters.h"
#include "export/KmlWriter.h"
#include "mapview/ViewState.h"
#include "support/Printers.h"
#include "support/TempDir.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace exporttest {

// The fixed clock of the drawings' headers (a Unix time).
inline constexpr long long kTime = 1765650000;

// The texts of one column of a list, top to bottom.
inline QStringList cells(const CListCtrlEx& list, int c) {
    QStringList out;
    for (int row = 0; row < list.GetItemCount(); ++row)
        out << list.GetItemText(row, c);
    return out;
}

// Grid positions (metres) inside each projection's area, used to seed display lists.
struct GridPoint {
    double easting;
    double northing;
};
inline constexpr GridPoint kEovOrigin = {650000.0, 200000.0};

// Stored units of a metre value (the view's factor is 100).
inline int stored(double metres) {
    return int(metres * 100.0 + (metres < 0 ? -0.5 : 0.5));
}

// A view with nothing loaded and the coordinate factor of the program.
inline mapview::ViewState emptyView() {
    mapview::ViewState v;
    v.m_coordinateFactor = 100;
    return v;
}

// Writer parameters on EOV with the dialog's defaults.
inline mapexport::KmlParameters eovParameters() {
    mapexport::KmlParameters p;
    p.m_projectionId = 1;
    p.m_fileName = QStringLiteral("test");
    return p;
}

// ----- seeding the display lists

inline void addCdpLine(mapview::ViewState& v, const QString& name, int firstCdp, int count, bool draw = true,
                       GridPoint start = kEovOrigin) {
    mapview::MapLine2D line;
    line.linename = name;
    line.line_id = mapview::RowId(v.vL.size() + 1);
    line.draw = draw ? 1 : 0;
    v.vL.push_back(line);
    const int index = int(v.vL.size() - 1);
    for (int i = 0; i < count; ++i) {
        mapview::MapCdpPoint p;
        p.vL_index = index;
        p.cdpnumber = firstCdp + i;
        p.easting = stored(start.easting + 12.5 * i);
        p.northing = stored(start.northing + 7.25 * i + 100.0 * index);
        v.vC.push_back(p);
    }
}

inline int addSpsLine(mapview::ViewState& v, const QString& name, bool draw = true) {
    mapview::MapSpsLine2D line;
    line.line = name;
    line.line_id = mapview::RowId(v.vAL.size() + 1);
    line.draw = draw ? 1 : 0;
    v.vAL.push_back(line);
    return int(v.vAL.size() - 1);
}

inline void addSpsPoints(mapview::DisplayList<mapview::MapSpsPoint>& list, int lineIndex, int lineNumber,
                         int firstPoint, int count, GridPoint start = kEovOrigin) {
    for (int i = 0; i < count; ++i) {
        mapview::MapSpsPoint p;
        p.line_index = lineIndex;
        p.lineNumber = lineNumber * 100;
        p.pointNumber = (firstPoint + i) * 100;
        p.easting = stored(start.easting + 25.0 * i);
        p.northing = stored(start.northing + 50.0 * lineNumber);
        list.push_back(p);
    }
}

inline void addWell(mapview::ViewState& v, const QString& name, mapview::RowId vspId,
                    GridPoint at = kEovOrigin) {
    mapview::MapWell w;
    w.well = name;
    w.easting = stored(at.easting);
    w.northing = stored(at.northing);
    w.well_id = mapview::RowId(v.m_wells.size() + 1);
    w.vsp_id = vspId;
    v.m_wells.push_back(w);
}

inline void addUphole(mapview::ViewState& v, const QString& name, GridPoint at = kEovOrigin) {
    mapview::MapUphole u;
    u.uphole = name;
    u.easting = stored(at.easting);
    u.northing = stored(at.northing);
    u.uphole_id = mapview::RowId(v.m_upholes.size() + 1);
    v.m_upholes.push_back(u);
}

inline void addPermit(mapview::ViewState& v, const QString& name, mapview::RowId id,
                      const std::vector<GridPoint>& outline) {
    mapview::MapPermit permit;
    permit.permit = name;
    permit.permit_id = id;
    v.m_permits.push_back(permit);
    for (const GridPoint& g : outline) {
        mapview::MapPermitPoint p;
        p.permit_id = id;
        p.easting = stored(g.easting);
        p.northing = stored(g.northing);
        v.m_permitPoints.push_back(p);
    }
}

inline void addOutlinePoints(mapview::DisplayList<mapview::MapOutlinePoint>& list,
                             const std::vector<int>& intervalIds) {
    int ident = 1;
    for (int id : intervalIds) {
        mapview::MapOutlinePoint p;
        p.ident = ident;
        p.interval_id = id;
        p.easting = stored(kEovOrigin.easting + 100.0 * ident);
        p.northing = stored(kEovOrigin.northing + 10.0 * ident);
        list.push_back(p);
        ++ident;
    }
}

// A 3D project with a square outline of four corners and one inline and one xline per number given
// (two ends each).
inline void add3DProject(mapview::ViewState& v, const QString& name, int step, int extraIl, int extraXl,
                         const std::vector<int>& inlines, const std::vector<int>& xlines) {
    mapview::MapProject3D project;
    project.project = name;
    project.project_id = mapview::RowId(v.m_projects3D.size() + 1);
    project.ilxl_step = step;
    project.extra_il = extraIl;
    project.extra_xl = extraXl;
    v.m_projects3D.push_back(project);
    const int index = int(v.m_projects3D.size() - 1);
    const double corners[4][2] = {{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}};
    for (const auto& c : corners) {
        mapview::MapPoligonPoint p;
        p.project_index = index;
        p.easting = stored(kEovOrigin.easting + c[0]);
        p.northing = stored(kEovOrigin.northing + c[1]);
        v.m_poligonPoints.push_back(p);
    }
    const auto addEnds = [&](mapview::DisplayList<mapview::MapIlXlLine>& list, int number) {
        for (int end = 0; end < 2; ++end) {
            mapview::MapIlXlLine l;
            l.project_index = index;
            l.lineNumber = number;
            l.draw = end == 0 ? 1 : 0;
            // As the loader marks it: the stretch from the first end to the second lies inside.
            l.connect = end == 0 ? 1 : 0;
            l.easting = stored(kEovOrigin.easting + 10.0 * number);
            l.northing = stored(kEovOrigin.northing + 1000.0 * end);
            list.push_back(l);
        }
    };
    for (int n : inlines)
        addEnds(v.m_inlines, n);
    for (int n : xlines)
        addEnds(v.m_xlines, n);
}

// ----- writing and reading documents

// The document bytes the writer makes of the view (fails the test when the writer fails).
inline QByteArray writeDocument(const mapview::ViewState& view, const mapexport::KmlParameters& parameters,
                                bool placemarks = true) {
    mapexport::KmlWriter writer(view, parameters);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    const platform::Status status =
        placemarks ? writer.WriteKmlFile(buffer) : writer.WriteStyleDocument(buffer);
    EXPECT_TRUE(status.ok()) << status.message().toStdString();
    return buffer.data();
}

inline QString schemaPath() {
    return QStringLiteral(ZELMOR_KML_SCHEMA_DIR "/ogckml22.xsd");
}

struct ToolRun {
    int exitCode = -1;
    QString output; // standard output and error together
};

inline ToolRun runTool(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    ToolRun run;
    if (!process.waitForStarted(30000)) {
        run.output = program + QStringLiteral(" did not start");
        return run;
    }
    process.waitForFinished(120000);
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.output = QString::fromLocal8Bit(process.readAll());
    return run;
}

// Marks the running case skipped with a message, once; the case goes on with its other checks and still
// fails on any of them (a case counts as skipped only when nothing in it failed).
inline void skipCase(const std::string& message) {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    if (info && info->result()->Skipped()) return;
    // GTEST_SKIP returns from the lambda only.
    [&message] { GTEST_SKIP() << message; }();
}

// Whether one GDAL driver (KML or LIBKML) opens the document; the other is left out of the run.
inline ::testing::AssertionResult readsWithDriver(const QString& path, const char* driver,
                                                  const char* other) {
    const ToolRun run =
        runTool(QStringLiteral("ogrinfo"),
                {QStringLiteral("--config"), QStringLiteral("GDAL_SKIP"), QLatin1String(other),
                 QStringLiteral("-ro"), QStringLiteral("-so"), QStringLiteral("-al"), path});
    if (run.exitCode == 0 &&
        run.output.contains(QStringLiteral("using driver `%1'").arg(QLatin1String(driver))))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "ogrinfo (" << driver << "): " << run.output.toStdString();
}

// A document file as the KML tests read every one back: well formed (xmllint), opened by GDAL's KML and
// LIBKML drivers, and valid against the OGC KML 2.2 schema. Without the schema the schema check alone is
// skipped: the case is marked skipped with the missing file and the option that names its folder, and
// its other checks still run.
inline ::testing::AssertionResult validKml(const QString& path) {
    const ToolRun formed =
        runTool(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("--nonet"), path});
    if (formed.exitCode != 0)
        return ::testing::AssertionFailure() << "xmllint: " << formed.output.toStdString();
    for (const auto& [driver, other] : {std::pair{"KML", "LIBKML"}, std::pair{"LIBKML", "KML"}}) {
        ::testing::AssertionResult read = readsWithDriver(path, driver, other);
        if (!read) return read;
    }
    if (!QFileInfo::exists(schemaPath())) {
        skipCase("KML schema " + schemaPath().toStdString() +
                 " not found: the schema validation is skipped (configure with "
                 "-DZELMOR_KML_SCHEMA_DIR=<folder of ogckml22.xsd> to run it)");
        return ::testing::AssertionSuccess();
    }
    const ToolRun run =
        runTool(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("--nonet"),
                                            QStringLiteral("--schema"), schemaPath(), path});
    if (run.exitCode == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "xmllint: " << run.output.toStdString();
}

// Writes bytes to a file of the folder and checks the document (validKml).
inline QString saveAndValidate(const support::TempDir& dir, const QString& name, const QByteArray& bytes) {
    const QString path = dir.file(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    EXPECT_TRUE(validKml(path));
    return path;
}

// The layers GDAL's LIBKML reader finds in a document, with their feature counts, in reading order.
inline std::vector<std::pair<QString, int>> ogrLayers(const QString& path) {
    const ToolRun run = runTool(QStringLiteral("ogrinfo"),
                                {QStringLiteral("-ro"), QStringLiteral("-al"), QStringLiteral("-so"), path});
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains(QLatin1String("using driver `LIBKML'"))) << run.output.toStdString();
    std::vector<std::pair<QString, int>> layers;
    static const QRegularExpression layerName(QStringLiteral("^Layer name: (.*)$"));
    static const QRegularExpression count(QStringLiteral("^Feature Count: (\\d+)$"));
    for (const QString& line : run.output.split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        const auto nameMatch = layerName.match(trimmed);
        if (nameMatch.hasMatch()) layers.emplace_back(nameMatch.captured(1), -1);
        const auto countMatch = count.match(trimmed);
        if (countMatch.hasMatch() && !layers.empty()) layers.back().second = countMatch.captured(1).toInt();
    }
    return layers;
}

// The full ogrinfo listing of one layer (features with their geometries).
inline QString ogrLayerListing(const QString& path, const QString& layer) {
    const ToolRun run = runTool(QStringLiteral("ogrinfo"), {QStringLiteral("-ro"), path, layer});
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    return run.output;
}

// ----- reading the written text

// Lines of the document (split at CR LF).
inline QStringList documentLines(const QByteArray& bytes) {
    return QString::fromUtf8(bytes).split(QStringLiteral("\r\n"));
}

inline int countOf(const QByteArray& bytes, const char* text) {
    return int(bytes.count(QByteArray(text)));
}

// The names of every Placemark in document order.
inline QStringList placemarkNames(const QByteArray& bytes) {
    QStringList names;
    static const QRegularExpression re(QStringLiteral("<Placemark><name>([^<]*)</name>"));
    auto it = re.globalMatch(QString::fromUtf8(bytes));
    while (it.hasNext())
        names.append(it.next().captured(1));
    return names;
}

// The names of every Folder in document order.
inline QStringList folderNames(const QByteArray& bytes) {
    QStringList names;
    static const QRegularExpression re(QStringLiteral("<Folder><name>([^<]*)</name>"));
    auto it = re.globalMatch(QString::fromUtf8(bytes));
    while (it.hasNext())
        names.append(it.next().captured(1));
    return names;
}

// The style ids the head defines, in order.
inline QStringList styleIds(const QByteArray& bytes) {
    QStringList ids;
    static const QRegularExpression re(QStringLiteral("<(?:Style|StyleMap) id=['\"]([^'\"]+)['\"]>"));
    auto it = re.globalMatch(QString::fromUtf8(bytes));
    while (it.hasNext())
        ids.append(it.next().captured(1));
    return ids;
}

// The coordinate lists of every LineString, each as its "lon,lat" items.
inline std::vector<QStringList> lineStrings(const QByteArray& bytes) {
    std::vector<QStringList> lines;
    static const QRegularExpression re(QStringLiteral("<LineString>\\s*<coordinates>([^<]*)</coordinates>"));
    auto it = re.globalMatch(QString::fromUtf8(bytes));
    while (it.hasNext())
        lines.push_back(
            it.next().captured(1).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts));
    return lines;
}

// Longitude and latitude of a "lon,lat" item.
inline std::pair<double, double> lonLat(const QString& item) {
    const QStringList parts = item.split(QLatin1Char(','));
    if (parts.size() != 2) return {0.0, 0.0};
    return {parts[0].toDouble(), parts[1].toDouble()};
}

} // namespace exporttest
