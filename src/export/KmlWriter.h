#pragma once

#include "export/KmlConversion.h"
#include "export/KmlParameters.h"
#include "mapview/LargeAllocator.h"
#include "platform/Result.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QIODevice;

namespace mapview {
struct ViewState;
struct MapSpsPoint;
} // namespace mapview

namespace mapexport {

// A point of the line, outline or polyline being written.
struct KmlPoint {
    double longitude = 0.0; // degrees, east positive
    double latitude = 0.0;  // degrees, north positive
    int label = 0;          // point, CDP, inline or xline number; outlines leave it aside
};

// Writes what the map shows as a KML 2.2 document for Google Earth: one folder per kind of displayed
// object, the grid coordinates converted to WGS84 by the current projection. UTF-8, CR LF line ends,
// names escaped for XML, elements in the order the OGC schema requires.
class KmlWriter {
public:
    static constexpr const char* kFileOpenError = "%1 file open error!\n%2";
    static constexpr const char* kFileWriteError = "%1 file write error!\n%2";
    static constexpr const char* kNotSolved = "Sorry, %1-WGS48 conversion is not solved yet";

    KmlWriter(const mapview::ViewState& view, const KmlParameters& parameters);
    ~KmlWriter();
    KmlWriter(const KmlWriter&) = delete;
    KmlWriter& operator=(const KmlWriter&) = delete;

    // The whole document: head and style block, the folders of every kind the lists hold, and the
    // closing tags. Fails when the projection has no conversion or the device refuses the bytes.
    platform::Status WriteKmlFile(QIODevice& device);
    // The head and style block and the closing tags, without placemarks.
    platform::Status WriteStyleDocument(QIODevice& device);

    // "<name>.kml" in the working directory (a name ending in ".kml", in either case, keeps its one).
    static QString KmlPath(const QString& workingDirectory, const QString& fileName);
    // Writes a document to path through a temporary file that takes the name only when complete.
    // Fails with "<path> file open error!\n<reason>" or "<path> file write error!\n<reason>".
    static platform::Status SaveDocument(const QString& path,
                                         const std::function<platform::Status(QIODevice&)>& write);

private:
    class Output;
    struct StyleGroup;

    // How the line folders of one kind of points are written: the display choice, the annotation
    // interval and the styles of the trace, the inner points and the ends.
    struct LineFolderStyle {
        int display;
        int interval;
        const char* lineStyle;
        const char* pointStyle;
        const char* endStyle;
    };

    platform::Status run(QIODevice& device, bool placemarks);

    // ----- head and styles
    void WriteKmlHeader();
    void WriteReceiverStyles();
    void WriteSourceStyles();
    void WriteCdpStyles();
    void WriteStyleGroup(const StyleGroup& group, const QString& scale, const QString& color);
    void WriteIconBlock(const QString& scale, const QString& color);
    void WritePushpinStyle(const char* comment, const char* id, int pushpin);
    void WriteWideLineStyle(const char* comment, const char* id);

    // ----- folders
    void WriteReceivers2D();
    void WriteSources2D();
    void WriteCdpPoints2D();
    void WriteReceivers3D();
    void WriteSources3D();
    void WriteSpsLines2D(const mapview::DisplayList<mapview::MapSpsPoint>& points, bool shown,
                         const LineFolderStyle& style);
    void WriteSpsLines3D(const mapview::DisplayList<mapview::MapSpsPoint>& points,
                         const LineFolderStyle& style);
    LineFolderStyle receiverFolders() const;
    LineFolderStyle sourceFolders() const;
    void WriteLineFolder(const QString& lineName, const LineFolderStyle& style);
    void WriteWells();
    void WriteUpholes();
    void WritePointPlacemark(const QString& name, double longitude, double latitude, const char* style);
    void WritePermits();
    void WritePolygonPlacemark(const QString& name, const char* style, int showName);
    void WriteBorder();
    void WriteRivers();
    void WriteOutlineFolder(const char* comment, const char* folder, bool border);
    void WritePolylinePlacemark(const char* style);
    void Write3DPoligons();
    void WriteIlXlFolders(bool inlines);
    void WriteIlXlFolder(int number, const char* lineStyle, const char* endStyle);

    // ----- shared parts
    void WriteTrace(const char* lineStyle);
    void WriteEndPoint(const QString& name, const KmlPoint& point, const char* style, bool last);
    void addPoint(int easting, int northing, int label);
    static bool annotated(int label, int interval);

    const mapview::ViewState& m_view;
    KmlParameters m_parameters;
    KmlConversion m_conversion;
    std::unique_ptr<Output> m_out;
    std::vector<KmlPoint> m_points;
};

} // namespace mapexport
