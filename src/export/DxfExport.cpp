/*
 * Turns the typed export settings into numbers and a parameter report, then writes the DXF
 * drawing. WriteParameters must run before WriteDxfFile, because it sets the scale, sizes and
 * block number the writers use. Blocks and entities grow side by side in two temporary parts,
 * since one object adds to both. Join then puts header, tables and the two parts into the final
 * file, with the tables made last so that they can declare the layers the entities really used.
 * Write failures are gathered by the shared group writer and checked at the end.
 */
#include "export/DxfExport.h"

#include "app/Numbers.h"
#include "controls/ReportFile.h"
#include "export/DxfLayers.h"
#include "mapview/ViewState.h"
#include "platform/Profile.h"
#include "platform/StrictNumbers.h"
#include "platform/WholeFile.h"

#include <QDir>
#include <QTemporaryFile>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace mapexport {

using namespace DxfLayerNames;

namespace {

// A part file whose failed write or flush says the system's reason: a QFileDevice that fills the disk
// inside its buffer is left with "Unknown error", while the write that failed left the reason in errno.
class PartFile : public QTemporaryFile {
public:
    using QTemporaryFile::QTemporaryFile;
    // WriteDrawing leaves the parts open for writing and Join rewinds them, so a full disk may
    // first show itself here.
    bool seek(qint64 pos) override {
        // The buffered bytes reach the disk before the part is read back.
        errno = 0;
        if (!flush()) {
            keepReason(errno);
            return false;
        }
        return QTemporaryFile::seek(pos);
    }

protected:
    qint64 writeData(const char* data, qint64 size) override {
        // Cleared first, so that a value left by some earlier call is not taken for this write's
        // reason.
        errno = 0;
        const qint64 written = QTemporaryFile::writeData(data, size);
        if (written != size) keepReason(errno);
        return written;
    }

private:
    // With no system reason the text set by Qt stays.
    void keepReason(int error) {
        if (error != 0) setErrorString(QString::fromLocal8Bit(std::strerror(error)));
    }
};

// Returns null with the reason in error when the file cannot be made. The X's are replaced by
// unique letters, so two exports with the same name do not collide.
std::unique_ptr<QIODevice> openTemporaryPart(const QString& name, QString& error) {
    // Parts live in the system's temporary folder and go away with their object, whatever happens.
    auto file = std::make_unique<PartFile>(QDir(QDir::tempPath()).filePath(name + QStringLiteral(".XXXXXX")));
    if (!file->open()) {
        error = file->errorString();
        return nullptr;
    }
    return file;
}

QString errorOf(const QIODevice& device) {
    const QString text = device.errorString();
    return text.isEmpty() ? QStringLiteral("Unknown error") : text;
}

QByteArray formatted(const char* format, double value) {
    // Large enough for these formats with any double: the largest has 309 digits before the point,
    // which with sign, point and one decimal makes 312 characters.
    char text[400];
    const int n = std::snprintf(text, sizeof text, format, value);
    return QByteArray(text, n);
}

} // namespace

// Both parts are opened through m_openPart, which starts out as the temporary file opener.
DxfExport::DxfExport(mapview::ViewState& view) : m_view(view), m_openPart(&openTemporaryPart) {}

DxfExport::~DxfExport() = default;

// Reads back the number WriteDrawing stores after a successful export, or 1 when none is stored.
int DxfExport::StoredBlockNumber() {
    return platform::Profile::settingInt(QString::fromLatin1(kBlockNumberKey), 1);
}

// Empty, unreadable and infinite texts all become 0, so a caller that has to tell them apart asks
// NumberRefusal first.
double DxfExport::DecimalValue(QStringView text) {
    const QString used = UsedNumberText(text);
    if (used.isEmpty()) return 0.0;
    const platform::Result<double> value = platform::readNumber(used);
    return value && std::isfinite(*value) ? *value : 0.0;
}

QString DxfExport::UsedNumberText(QStringView text) {
    return platform::typedNumberText(text);
}

// Returns an empty string when the text is acceptable, and an empty field is. For a count,
// 3000000000 is read as a whole number but refused because it exceeds INT_MAX; letters are refused
// as no number.
QString DxfExport::NumberRefusal(const QString& label, QStringView text, bool count) {
    const QString used = UsedNumberText(text);
    if (used.isEmpty()) return QString();
    // The refusal shows the field as typed.
    const QString typed = text.trimmed().toString();
    QString refusal;
    if (count) {
        if (const platform::Result<std::int64_t> value = platform::readInteger(used); !value)
            refusal = platform::notANumberMessage(typed);
        else if (*value < INT_MIN || *value > INT_MAX)
            refusal = QStringLiteral("'%1' does not fit").arg(typed);
    } else if (const platform::Result<double> value = platform::readNumber(used);
               !value || !std::isfinite(*value)) {
        refusal = platform::notANumberMessage(typed);
    }
    if (refusal.isEmpty()) return QString();
    return QStringLiteral("%1: %2").arg(label, refusal);
}

// Returns the first refusal found, going through the map page and then the drawn kinds in tab
// order. Kinds that are not drawn are passed over, so a bad number on their pages does not stop
// the export.
QString DxfExport::RefusedNumberField() const {
    struct Field {
        const char* label;
        // A reference and not a copy, because the loop below recognises the block number field by
        // its address.
        const QString& text;
        bool count;
    };
    // Each field named as its page shows it, and the page by its tab. A scale that is no number above 0
    // has a refusal of its own.
    const Field page[] = {{"size of coordinates on axes in mm", m_axisTextSizeText, false},
                          {"size of coordinates at corners in mm", m_cornerTextSizeText, false},
                          {"gap betwwen annotations on axis in ticks", m_annotationGapText, true},
                          {"start of unique block number", m_blockNumberText, true}};
    const auto onTab = [](const QString& label, const QString& tab) {
        QString name = label.trimmed();
        // The pages' labels end in a colon, which would read badly before the tab's name: "well
        // name:" on the tab Wells becomes "well name (Wells)".
        if (name.endsWith(QLatin1Char(':'))) name.chop(1);
        return QStringLiteral("%1 (%2)").arg(name, tab);
    };
    for (const Field& field : page)
        // The axis's numbers count only where the axis is drawn (the page disables them otherwise).
        if (QString refusal = !m_sheet.m_drawAxis && &field.text != &m_blockNumberText
                                  ? QString()
                                  : NumberRefusal(onTab(QString::fromLatin1(field.label), QStringLiteral("Map")),
                                                  field.text, field.count);
            !refusal.isEmpty())
            return refusal;
    for (DxfKind* k : DrawnKinds()) {
        const std::vector<DxfKindParameter> parameters = k->parameters();
        const QStringList texts = k->parameterTexts();
        for (std::size_t i = 0; i < parameters.size() && qsizetype(i) < texts.size(); ++i)
            if (QString refusal = NumberRefusal(onTab(parameters[i].label, k->tabText()), texts[qsizetype(i)],
                                                parameters[i].count);
                !refusal.isEmpty())
                return refusal;
    }
    return QString();
}

// Turns millimetres on paper into drawing units of metres on the ground: mm to cm, cm to m, then
// times the scale. 2 mm at 1:10000 gives 0.2 cm, 0.002 m and so 20.
float DxfExport::ConvertSize(QStringView text, float scale) {
    const float v = float(DecimalValue(text));
    return ((v * 0.1f) / 100.0f) * scale;
}

// Pads the label to 49 characters so that the values line up; a longer label is kept whole and
// pushes its value to the right.
QString DxfExport::ParameterLine(const QString& label, const QString& value) {
    return label.leftJustified(49) + value + QLatin1Char('\n');
}

QString DxfExport::CleanDrawingName(const QString& name) {
    QString clean = name;
    for (QChar& c : clean)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(' ')) c = QLatin1Char('_');
    return clean;
}

// Clearing destroys the old kinds, so pages that refer to them must be gone before this is called.
// An id without an entry, or whose maker returns null, is left out.
void DxfExport::MakeKinds() {
    m_kinds.clear();
    for (DxfKindId id : DxfKinds::TabOrder())
        if (const DxfKindEntry* entry = DxfKinds::Find(id); entry && entry->makeKind)
            if (auto made = entry->makeKind()) m_kinds.push_back(std::move(made));
}

// Returns null for a kind that was not made; the loops over the fixed orders rely on that to skip
// it.
DxfKind* DxfExport::kind(DxfKindId id) const {
    for (const auto& k : m_kinds)
        if (k->id() == id) return k.get();
    return nullptr;
}

// Asks the view afresh on each call. The pointers stay owned by m_kinds and end with the next
// MakeKinds.
std::vector<DxfKind*> DxfExport::DrawnKinds() const {
    std::vector<DxfKind*> drawn;
    for (DxfKindId id : DxfKinds::TabOrder())
        if (DxfKind* k = kind(id); k && k->drawn(m_view)) drawn.push_back(k);
    return drawn;
}

// The time makes the names of successive exports differ: "map" at 1000 becomes "map_1000".
void DxfExport::SetBaseName(const QString& fileName, long long unixTime) {
    m_fileName = fileName;
    m_baseName = QStringLiteral("%1_%2").arg(fileName).arg(unixTime);
}

QString DxfExport::DrawingPath() const {
    return QDir(m_workingDirectory).filePath(CleanDrawingName(m_baseName) + QStringLiteral(".dxf"));
}

// The running number keeps two objects of the same name apart, as block names must be unique
// within a drawing. Each call uses up a number, so call it once per block written.
QString DxfExport::TakeBlockName(const QString& objectName) {
    const QString name =
        QStringLiteral("%1-%2").arg(DxfGroups::MakeDxfBlockName(objectName)).arg(m_blockNumber);
    m_blockNumber = DxfGroups::NextBlockNumber(m_blockNumber);
    return name;
}

// Does more than report: it also stores the typed gap, scale and block number, and converts the
// sizes of the sheet and the drawn kinds. Skipping it would leave the drawing with the values of
// an earlier run or the defaults.
void DxfExport::WriteParameters(controls::ReportFile& report) {
    const auto yesNo = [](int flag) { return flag ? QStringLiteral("yes\n") : QStringLiteral("no\n"); };
    const auto label = [](const char* text) { return QString::fromLatin1(text).leftJustified(49); };
    // Clamped while still 64 bits wide, so a number too large for int becomes INT_MAX instead of
    // wrapping round.
    m_sheet.m_annotationGap =
        int(std::clamp<long long>(app::IntegerValue(m_annotationGapText), INT_MIN, INT_MAX));

    report << "General mapping parameters:\n\n";
    report << ParameterLine(QStringLiteral("file name:"), m_baseName);
    report << label("scale:") + QStringLiteral("1:") + UsedNumberText(m_scaleText) + QLatin1Char('\n');
    report << ParameterLine(QStringLiteral("projection:"), m_pageProjection);
    report << label("draw coordinates on axis:") + yesNo(m_sheet.m_drawAxis);
    if (m_sheet.m_drawAxis) {
        report << label("crosses at annotated coordinates inside the map:") + yesNo(m_sheet.m_drawCrosses);
        report << ParameterLine(QStringLiteral("size of coordinates on axis in mm:"),
                                UsedNumberText(m_axisTextSizeText));
        report << ParameterLine(QStringLiteral("size of coordinates at corners in mm:"),
                                UsedNumberText(m_cornerTextSizeText));
        report << ParameterLine(QStringLiteral("gap between coordinates on axis in ticks:"),
                                QString::number(m_sheet.m_annotationGap));
    }
    report << label("draw side label:") + yesNo(m_sheet.m_drawSideLabel);
    if (m_sheet.m_drawSideLabel) {
        report << ParameterLine(QStringLiteral("title1:"), m_sheet.m_title1);
        report << ParameterLine(QStringLiteral("title2:"), m_sheet.m_title2);
        report << ParameterLine(QStringLiteral("subtitle:"), m_sheet.m_subtitle);
        report << ParameterLine(QStringLiteral("client:"), m_sheet.m_client);
    }

    // Must be set before the loop below and the two sheet sizes, as all of them convert
    // millimetres with it.
    m_sheet.m_scale = float(DecimalValue(m_scaleText));
    m_blockNumber = int(std::clamp<long long>(app::IntegerValue(m_blockNumberText), INT_MIN, INT_MAX));

    for (DxfKind* k : DrawnKinds()) {
        report << k->sectionTitle();
        const std::vector<DxfKindParameter> parameters = k->parameters();
        const QStringList texts = k->parameterTexts();
        for (std::size_t i = 0; i < parameters.size(); ++i) {
            // A kind that gives fewer texts than parameters gets an empty value for the rest.
            const QString text = qsizetype(i) < texts.size() ? texts[qsizetype(i)] : QString();
            // The number as the drawing uses it: "2,5" is reported as the 2.5 drawn.
            const QString value = parameters[i].oneDecimal
                                      ? QString::fromLatin1(formatted("%.1f", DecimalValue(text)))
                                      : UsedNumberText(text);
            report << ParameterLine(parameters[i].label, value);
        }
        k->convert(m_sheet.m_scale);
    }

    m_sheet.m_axisTextSize = ConvertSize(m_axisTextSizeText, m_sheet.m_scale);
    m_sheet.m_cornerTextSize = ConvertSize(m_cornerTextSizeText, m_sheet.m_scale);
}

// Ends without a line break because the tables begin with one. The tables and the blocks part
// follow the same pattern, while the blocks part ends with a break and the entities part starts
// without one. Changing one end alone would put an empty line into the drawing or run two lines
// together.
QByteArray DxfExport::DxfHeader() const {
    QByteArray h;
    h += "  0\r\nSECTION\r\n  2\r\nHEADER\r\n";
    h += "  9\r\n$ACADVER\r\n  1\r\nAC1006\r\n";
    // Readers take the texts as Windows-1250 only when the drawing says so.
    h += "  9\r\n$DWGCODEPAGE\r\n  3\r\nANSI_1250\r\n";
    const auto point = [&h](const char* name, double x, double y) {
        h += "  9\r\n";
        h += name;
        h += "\r\n 10\r\n" + formatted("%2.1f", x) + "\r\n 20\r\n" + formatted("%2.1f", y) + "\r\n";
    };
    point("$EXTMIN", m_sheet.m_extMinX, m_sheet.m_extMinY);
    point("$EXTMAX", m_sheet.m_extMaxX, m_sheet.m_extMaxY);
    // The drawing limits repeat the extents, so the sheet opens on the same area.
    point("$LIMMIN", m_sheet.m_extMinX, m_sheet.m_extMinY);
    point("$LIMMAX", m_sheet.m_extMaxX, m_sheet.m_extMaxY);
    h += "  9\r\n$BLIPMODE\r\n 70\r\n 0\r\n";
    h += "  0\r\nENDSEC";
    return h;
}

// Has to be called after the entities are written, since it takes in the layers the group writer
// has seen in use. The order of the calls sets the order of the table.
DxfLayerTable DxfExport::LayerTable() const {
    DxfLayerTable table;
    for (DxfKindId id : DxfKinds::LayerOrder())
        if (DxfKind* k = kind(id)) k->declareLayers(const_cast<DxfExport&>(*this), table);
    m_sheet.DeclareSideLabelLayers(table);
    m_sheet.DeclareCrossLayers(table);
    if (!m_view.m_borderPoints.empty()) table.add(kMapBorder, 1);
    if (!m_view.m_riverPoints.empty()) table.add(kMapRiver, 5);
    for (DxfKindId id : DxfKinds::LayerOrder())
        if (DxfKind* k = kind(id)) k->declarePointLayers(const_cast<DxfExport&>(*this), table);
    if (!m_view.vector_cloud.empty()) table.add(kCdpCloud, 4);
    // A layer an entity uses must be declared, whichever family it belongs to.
    table.addMissing(m_groups.usedLayers());
    return table;
}

void DxfExport::WriteDxfTables(QIODevice& f) {
    m_groups.WriteDxfRaw(f, QByteArrayLiteral("\r\n  0\r\nSECTION\r\n  2\r\nTABLES"));
    m_groups.WriteDxfTableHeader(f, QStringLiteral("STYLE"), 5);
    // SIMPLEX is the style the tick numbers and line names refer to, so it must stay in this
    // table.
    m_groups.WriteDxfStyle(f, QStringLiteral("SIMPLEX"), QStringLiteral("SIMPLEX"), 1.0f);
    m_groups.WriteDxfStyle(f, QStringLiteral("COMPLEX"), QStringLiteral("COMPLEX"), 1.0f);
    m_groups.WriteDxfStyle(f, QStringLiteral("ITALIC"), QStringLiteral("ITALIC"), 1.0f);
    m_groups.WriteDxfStyle(f, QStringLiteral("CONDENSED"), QStringLiteral("TXT"), 0.5f);
    m_groups.WriteDxfTableEnd(f);
    m_groups.WriteDxfTableHeader(f, QStringLiteral("LAYER"), 11);
    LayerTable().write(m_groups, f);
    m_groups.WriteDxfTableEnd(f);
    m_groups.WriteDxfRaw(f, QByteArrayLiteral("\r\n  0\r\nENDSEC"));
}

void DxfExport::WriteCloud(QIODevice& entities) {
    // Stored coordinates are scaled by this factor; dividing as doubles keeps the fraction. With a
    // factor of 10, 12345 stands for 1234.5.
    const double f = double(m_view.m_coordinateFactor);
    for (const mapview::MapCloudPoint& p : m_view.vector_cloud) {
        const double x = double(p.easting) / f;
        const double y = double(p.northing) / f;
        if (m_groups.DxfOutcode(x, y) == 0) m_groups.WriteDxfPoint(entities, kCdpCloud, x, y);
    }
}

// Draws single lines between neighbouring points, each cut to the window. Fewer than two points,
// or an outline switched off in the view, write nothing.
void DxfExport::WriteOutline(QIODevice& entities, bool border) {
    const auto& points = border ? m_view.m_borderPoints : m_view.m_riverPoints;
    const int shown = border ? m_view.m_showBorder : m_view.m_showRivers;
    if (points.size() < 2 || !shown) return;
    const QString& layer = border ? kMapBorder : kMapRiver;
    const double f = double(m_view.m_coordinateFactor);
    for (std::size_t i = 1; i < points.size(); ++i) {
        const mapview::MapOutlinePoint& a = points[i - 1];
        const mapview::MapOutlinePoint& b = points[i];
        // A gap in the running numbers starts a new polyline.
        if (b.ident != a.ident + 1) continue;
        geo::RealSegment s{double(a.easting) / f, double(a.northing) / f, double(b.easting) / f,
                           double(b.northing) / f};
        if (m_groups.ClipDxfSegment(s) != 0) m_groups.WriteDxfLine(entities, layer, s.x1, s.y1, s.x2, s.y2);
    }
}

// Copies everything into a file that is kept only by the final commit; each failure on the way
// cancels it and puts the reason in error.
bool DxfExport::Join(QIODevice& blocks, QIODevice& entities, QString& error) {
    platform::WholeFile file(DrawingPath());
    if (!file.open()) {
        error = file.reason();
        return false;
    }
    QIODevice& drawing = file.device();
    m_groups.WriteDxfRaw(drawing, DxfHeader());
    // Written now and not earlier, because by this point both parts are complete and their layers
    // known.
    WriteDxfTables(drawing);
    for (QIODevice* part : {&blocks, &entities}) {
        // Rewinding also flushes the part, so a write that failed late is caught before its bytes
        // are read.
        if (!part->seek(0)) {
            error = errorOf(*part);
            file.cancel();
            return false;
        }
        QByteArray chunk;
        for (;;) {
            // Read in pieces of 1 MiB, so a large drawing is not held in memory.
            chunk = part->read(1 << 20);
            if (chunk.isEmpty()) break;
            m_groups.WriteDxfRaw(drawing, chunk);
        }
        // An empty read means either the end or an error. If the part is not at its end the read
        // failed, and the drawing would be cut short.
        if (!part->atEnd()) {
            error = errorOf(*part);
            file.cancel();
            return false;
        }
    }
    // The copying above does not test each write; the group writer remembers a failure, and this
    // is where it counts.
    if (m_groups.failed()) {
        error = m_groups.failureText().isEmpty() ? errorOf(drawing) : m_groups.failureText();
        file.cancel();
        return false;
    }
    if (!file.commit()) {
        error = file.reason();
        return false;
    }
    return true;
}

DxfExport::Result DxfExport::WriteDxfFile(controls::ReportFile* report) {
    const Result result = WriteDrawing(report);
    // The report describes the drawing: when the drawing could not be written none is left (an older
    // report under its name keeps its place). A refused window or a part that cannot be opened keeps
    // the report of the parameters, which says what was asked.
    if (report && result.outcome == Outcome::WriteFailed) report->discard();
    return result;
}

DxfExport::Result DxfExport::WriteDrawing(controls::ReportFile* report) {
    // Up to the window check nothing is written, and each early return lets the parts delete
    // themselves.
    Result result;
    result.drawingPath = DrawingPath();
    const QString clean = CleanDrawingName(m_baseName);
    const QString blocksName = clean + QStringLiteral("_blocks.dxf");
    const QString entitiesName = clean + QStringLiteral("_entities.dxf");

    QString error;
    std::unique_ptr<QIODevice> blocks = m_openPart(blocksName, error);
    if (!blocks) {
        result.outcome = Outcome::OpenFailed;
        result.message = QString::fromLatin1(kCannotOpen).arg(blocksName, error);
        return result;
    }
    std::unique_ptr<QIODevice> entities = m_openPart(entitiesName, error);
    if (!entities) {
        result.outcome = Outcome::OpenFailed;
        result.message = QString::fromLatin1(kCannotOpen).arg(entitiesName, error);
        return result;
    }
    // The window must be known before anything is drawn, since the group writer clips against it.
    if (!m_sheet.ComputeDxfWindow(m_view, m_groups)) {
        result.outcome = Outcome::WindowRefused;
        result.message = QString::fromLatin1(DxfSheet::kWrongWindow);
        return result;
    }
    // The kinds reach the parts through these pointers, which are valid just while this method
    // runs and are cleared below.
    m_blocksFile = blocks.get();
    m_entitiesFile = entities.get();
    m_reportFile = report;

    if (report) {
        *report << (m_sheet.m_frameDefined ? "FRAME is defined\n" : "FRAME is not defined\n");
        char line[200];
        // The width of 26 is the 14 characters of "upperleft   = " plus a 12-wide number, so the
        // headings stand over their columns.
        std::snprintf(line, sizeof line, "%26s %12s\n", "easting", "northing");
        *report << line;
        std::snprintf(line, sizeof line, "upperleft   = %12d %12d\n", int(m_sheet.m_mapWest),
                      int(m_sheet.m_mapNorth));
        *report << line;
        std::snprintf(line, sizeof line, "lower right = %12d %12d\n\n", int(m_sheet.m_mapEast),
                      int(m_sheet.m_mapSouth));
        *report << line;
    }

    m_groups.WriteDxfRaw(*blocks, QByteArrayLiteral("\r\n  0\r\nSECTION\r\n  2\r\nBLOCKS"));
    m_groups.WriteDxfRaw(*entities, QByteArrayLiteral("  0\r\nSECTION\r\n  2\r\nENTITIES"));
    // Axes belong to the map view; the other view modes get the sheet without them.
    if (m_view.m_viewMode == mapview::VIEW_MODE_MAP) m_sheet.WriteDxfAxes(m_groups, *entities);
    m_sheet.WriteDxfSheet(m_groups, *blocks, *entities);
    // Kinds write in their own fixed order, which differs in purpose from the tab order, and the
    // counter starts again at 0 for each of them.
    for (DxfKindId id : DxfKinds::WriterOrder())
        if (DxfKind* k = kind(id); k && k->drawn(m_view)) {
            m_listCounter = 0;
            k->write(*this);
        }
    WriteCloud(*entities);
    WriteOutline(*entities, true);
    WriteOutline(*entities, false);
    m_listCounter = 0;
    // Has to follow the drawing of all names, as the list of lost letters fills up while they are
    // written.
    if (report && !m_groups.lostLetters().empty()) {
        // The drawing's code page has no place for these letters: the user learns which names lost one.
        *report << "\nNames with letters that Windows-1250 lacks (a '?' in texts, a '_' in block names):\n";
        for (const auto& [original, written] : m_groups.lostLetters())
            *report << QStringLiteral("    %1  ->  %2\n").arg(original, written);
    }
    // Closes both sections; the entities part comes last in the drawing and so also carries the
    // end-of-file mark.
    m_groups.WriteDxfRaw(*blocks, QByteArrayLiteral("\r\n  0\r\nENDSEC\r\n"));
    m_groups.WriteDxfRaw(*entities, QByteArrayLiteral("\r\n  0\r\nENDSEC\r\n  0\r\nEOF\r\n"));

    // A part that already failed is not joined. The two lines below make sure that the message has
    // a reason, first from the group writer and then a general one.
    const bool written = !m_groups.failed() && Join(*blocks, *entities, error);
    if (!written && error.isEmpty()) error = m_groups.failureText();
    if (!written && error.isEmpty()) error = QStringLiteral("Unknown error");
    // The parts are destroyed on return, so the pointers must not survive them.
    m_blocksFile = m_entitiesFile = nullptr;
    m_reportFile = nullptr;
    if (!written) {
        result.outcome = Outcome::WriteFailed;
        result.message = QString::fromLatin1(kWriteError).arg(result.drawingPath, error);
        return result;
    }
    // Stored once the drawing is in place, so the next export goes on from there and a failed one
    // does not move the stored number. If blocks 1 to 5 were taken from a start of 1, the number
    // kept is 6.
    platform::Profile::writeSettingInt(QString::fromLatin1(kBlockNumberKey), m_blockNumber);
    result.outcome = Outcome::Created;
    result.message = QString::fromLatin1(kCreated).arg(result.drawingPath).arg(m_blockNumber);
    return result;
}

} // namespace mapexport
