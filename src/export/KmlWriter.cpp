/*
 * Writes a KML document from the lists of a map view: a header with the shared styles, then
 * folders of placemarks that refer to those styles by id. A run checks the projection, creates the
 * buffered output, lets the section writers fill it, and flushes it at the end, which is where a
 * device error comes to light. The section writers convert map coordinates to longitude and
 * latitude and gather them in m_points, the scratch list the placemark writers read. Each section
 * must therefore empty m_points before it collects a new line, and the section writers work only
 * while a run holds m_out.
 */
#include "export/KmlWriter.h"

#include "export/KmlDialogLogic.h"
#include "mapview/ViewState.h"
#include "platform/WholeFile.h"

#include <QDir>
#include <QIODevice>

#include <charconv>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <utility>

namespace mapexport {

// The document's bytes: literals with their "\n" written as CR LF, text as escaped UTF-8, numbers in
// the C format. Collected in a buffer that goes to the device in large blocks.
class KmlWriter::Output {
public:
    // The extra 1024 bytes leave room for the piece that carries the buffer past kChunk, so short
    // pieces do not make it grow again.
    explicit Output(QIODevice& device) : m_device(device) { m_buffer.reserve(kChunk + 1024); }

    // A literal; every '\n' becomes CR LF.
    void put(std::string_view text) {
        // start is the first byte not yet copied. For "a\nb" the loop copies "a" and CR LF and
        // sets start to 2, and the append after the loop adds "b". A text without a newline goes
        // through that last append alone.
        std::size_t start = 0;
        for (std::size_t i = text.find('\n'); i != std::string_view::npos; i = text.find('\n', start)) {
            m_buffer.append(text.data() + start, i - start);
            m_buffer.append("\r\n", 2);
            start = i + 1;
        }
        m_buffer.append(text.data() + start, text.size() - start);
        maybeFlush();
    }

    // Text from data: UTF-8 with the XML markup characters escaped; characters XML cannot carry
    // (controls, unpaired surrogates) become '?' or U+FFFD.
    void text(const QString& value) {
        const qsizetype size = value.size();
        qsizetype i = 0;
        while (i < size) {
            const char16_t c = value.at(i).unicode();
            if (c >= 0x80) {
                // The whole run of non-ASCII units is handed over at once, because both halves of
                // a surrogate pair are above 0x80 and must be encoded together.
                qsizetype end = i + 1;
                while (end < size && value.at(end).unicode() >= 0x80)
                    ++end;
                appendWide(QStringView(value).mid(i, end - i));
                i = end;
                continue;
            }
            switch (c) {
            case '&':
                m_buffer.append("&amp;");
                break;
            case '<':
                m_buffer.append("&lt;");
                break;
            case '>':
                m_buffer.append("&gt;");
                break;
            case '"':
                m_buffer.append("&quot;");
                break;
            case '\'':
                m_buffer.append("&apos;");
                break;
            default:
                // Tab, line feed and carriage return from data pass unchanged: a line feed here is
                // not widened to CR LF as it is in put. Other control characters would make the
                // XML ill-formed.
                m_buffer.push_back(c >= 0x20 || c == '\t' || c == '\n' || c == '\r' ? char(c) : '?');
                break;
            }
            ++i;
        }
        maybeFlush();
    }

    // to_chars ignores the locale, so the decimal separator is always a point; a decimal comma
    // would collide with the comma between longitude and latitude. The buffer is sized for
    // degrees: -179.1234567890 takes 15 characters. The flush check is left to the next put or
    // text.
    void number(double value) {
        char digits[64];
        const auto result =
            std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, 10);
        m_buffer.append(digits, std::size_t(result.ptr - digits));
    }

    void integer(long long value) {
        char digits[24];
        const auto result = std::to_chars(digits, digits + sizeof digits, value);
        m_buffer.append(digits, std::size_t(result.ptr - digits));
    }

    // "longitude,latitude" with ten decimals each.
    void coordinate(const KmlPoint& point) {
        number(point.longitude);
        m_buffer.push_back(',');
        number(point.latitude);
    }

    // Sends what is buffered; false once the device refused bytes.
    bool flush() {
        // After a failure the device is not written to again, but the buffer is still cleared
        // below, so the rest of the document can be produced without piling up memory.
        if (!m_buffer.empty() && !m_failed) {
            const qint64 written = m_device.write(m_buffer.data(), qint64(m_buffer.size()));
            // A short write counts as a failure too, since the missing bytes are not sent again.
            // The flag is never reset, so a failure in the middle of the document is still
            // reported by the last flush.
            if (written != qint64(m_buffer.size())) m_failed = true;
        }
        m_buffer.clear();
        return !m_failed;
    }

    bool failed() const { return m_failed; }
    QString errorString() const { return m_device.errorString(); }

private:
    // One mebibyte, 1 << 20 bytes. It is a threshold and not a limit: a piece is appended whole
    // before the size is tested.
    static constexpr std::size_t kChunk = std::size_t(1) << 20;

    void maybeFlush() {
        if (m_buffer.size() >= kChunk) flush();
    }

    // A run of non-ASCII characters; surrogates are encoded in pairs, a lone one becomes U+FFFD.
    void appendWide(QStringView run) {
        QString clean;
        clean.reserve(run.size());
        for (qsizetype i = 0; i < run.size(); ++i) {
            const QChar c = run.at(i);
            // The test for a following unit comes before run.at(i + 1), so a high surrogate at the
            // very end is treated as a lone one. For D83D DE00 both units are kept and ++i steps
            // over the second; D83D alone becomes U+FFFD.
            if (c.isHighSurrogate() && i + 1 < run.size() && run.at(i + 1).isLowSurrogate()) {
                clean.append(c);
                clean.append(run.at(++i));
            } else if (c.isSurrogate() || c.unicode() == 0xFFFE || c.unicode() == 0xFFFF) {
                clean.append(QChar(0xFFFD));
            } else {
                clean.append(c);
            }
        }
        const QByteArray utf8 = clean.toUtf8();
        m_buffer.append(utf8.constData(), std::size_t(utf8.size()));
    }

    QIODevice& m_device;
    std::string m_buffer;
    bool m_failed = false;
};

// The lines in which the receiver, source and CDP style groups differ.
struct KmlWriter::StyleGroup {
    // The groups are filled by position, so the order of these fields must match the order of the
    // literals in the three Write...Styles methods.
    const char* comment;
    const char* normalStyle;
    const char* highlightStyle;
    const char* styleMap;
    // The two pair lines must name the ids that normalStyle and highlightStyle define, or the
    // style map points at nothing.
    const char* normalPair;
    const char* highlightPair;
    const char* styleMapEnd;
    const char* endComment;
    const char* endStyle;
    // The thin style is used for a trace shown together with its points, the wide one for a trace
    // shown alone.
    const char* thinComment;
    const char* thinStyle;
    const char* wideComment;
    const char* wideStyle;
    const char* lineStylesEnd;
};

namespace {

const char* const kKmlStart =
    "<kml xmlns=\"http://www.opengis.net/kml/2.2\" xmlns:gx=\"http://www.google.com/kml/ext/2.2\">\n";

// The key of the line a run of points belongs to; the first entry always starts a line.
template <typename Key> struct LineKey {
    Key value{};
    // Without this flag a first key equal to the default value, such as line index 0, would look
    // like a continued run and the line would never get its name.
    bool set = false;
    // Whether key starts a new run; it is the run's key from now on.
    bool starts(const Key& key) {
        if (set && value == key) return false;
        value = key;
        set = true;
        return true;
    }
};

bool inRange(int index, std::size_t size) {
    return index >= 0 && std::size_t(index) < size;
}

} // namespace

KmlWriter::KmlWriter(const mapview::ViewState& view, const KmlParameters& parameters)
    : m_view(view), m_parameters(parameters),
      m_conversion(parameters.m_projectionId, view.m_coordinateFactor) {
    // The icon reference is set here whatever the caller's parameters held, so that every icon
    // block of the document has the same one.
    m_parameters.m_styles.m_circleIcon = CircleIconHref();
}

KmlWriter::~KmlWriter() = default;

// The ending is added before the path is built. QDir::filePath returns an absolute fileName as it
// is, so workingDirectory counts only for a relative one.
QString KmlWriter::KmlPath(const QString& workingDirectory, const QString& fileName) {
    return QDir(workingDirectory).filePath(KmlDialogLogic::WithKmlEnding(fileName));
}

// Opens the file, lets the write callback fill its device and commits it as the last step. The
// callback's own message becomes the reason in the error text, so it should say what went wrong
// and not repeat the path.
platform::Status KmlWriter::SaveDocument(const QString& path,
                                         const std::function<platform::Status(QIODevice&)>& write) {
    platform::WholeFile file(path);
    if (!file.open())
        return platform::Status::failure(QString::fromLatin1(kFileOpenError).arg(path, file.reason()));
    const platform::Status written = write(file.device());
    if (!written) {
        // A document that broke off must not be committed, so the file is cancelled before the
        // failure is returned.
        file.cancel();
        return platform::Status::failure(QString::fromLatin1(kFileWriteError).arg(path, written.message()));
    }
    if (!file.commit())
        return platform::Status::failure(QString::fromLatin1(kFileWriteError).arg(path, file.reason()));
    return {};
}

platform::Status KmlWriter::WriteKmlFile(QIODevice& device) {
    return run(device, true);
}

// Gives the head and the styles without any placemarks. Which styles appear still depends on the
// lists in the view, because both kinds of document share WriteKmlHeader.
platform::Status KmlWriter::WriteStyleDocument(QIODevice& device) {
    return run(device, false);
}

platform::Status KmlWriter::run(QIODevice& device, bool placemarks) {
    // Tested before the output exists, so an unsupported projection leaves the device untouched.
    if (!m_conversion.supported())
        return platform::Status::failure(
            QString::fromLatin1(kNotSolved).arg(QString::number(m_parameters.m_projectionId)));
    // The section writers use m_out without testing it; it lives from here to the reset below.
    m_out = std::make_unique<Output>(device);
    WriteKmlHeader();
    if (placemarks) {
        const mapview::ViewState& v = m_view;
        // The outer folder depends on loaded lists, while the methods inside also look at what was
        // drawn, so the folder can turn out empty. Both of its tags are written under this one
        // condition, which keeps the XML balanced.
        if (!v.vR2D.empty() || !v.vS2D.empty() || !v.vC.empty()) {
            m_out->put("<Folder><name>2D lines</name>\n");
            if (!v.vR2D.empty() && v.m_show2DReceivers) WriteReceivers2D();
            if (!v.vS2D.empty() && v.m_show2DSources) WriteSources2D();
            if (!v.vC.empty()) WriteCdpPoints2D();
            m_out->put("</Folder>\n");
        }
        if (!v.m_receivers3D.empty() || !v.m_sources3D.empty()) {
            m_out->put("\t<Folder><name>3D projects</name>\n");
            if (!v.m_receivers3D.empty()) WriteReceivers3D();
            if (!v.m_sources3D.empty()) WriteSources3D();
            m_out->put("</Folder>\n");
        }
        if (!v.m_wells.empty()) WriteWells();
        if (!v.m_permitPoints.empty()) WritePermits();
        if (!v.m_upholes.empty()) WriteUpholes();
        if (!v.m_borderPoints.empty()) WriteBorder();
        if (!v.m_riverPoints.empty()) WriteRivers();
        if (!v.m_poligonPoints.empty()) Write3DPoligons();
    }
    m_out->put("</Document>\n");
    m_out->put("</kml>");
    // The flush sends the last partial block and gives the result of the entire run. The error
    // text has to be fetched before the reset, because it is read through m_out.
    const bool ok = m_out->flush();
    const QString error = m_out->errorString();
    m_out.reset();
    if (!ok) return platform::Status::failure(error);
    return {};
}

// ----- head and styles

void KmlWriter::WriteKmlHeader() {
    const mapview::ViewState& v = m_view;
    m_out->put("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    m_out->put(kKmlStart);
    m_out->put("<Document>\n\n\n\n");

    const bool receivers =
        (!v.vR2D.empty() || !v.m_receivers3D.empty()) && (v.m_show2DReceivers || v.m_show3DReceivers);
    // The xlines of 3D projects borrow the receiver styles, so these are needed even when no
    // receivers are loaded. WriteIlXlFolders refers to them by id.
    if (receivers || !v.m_xlines.empty()) WriteReceiverStyles();
    const bool sources =
        (!v.vS2D.empty() || !v.m_sources3D.empty()) && (v.m_show2DSources || v.m_show3DSources);
    // Inlines borrow the source styles in the same way.
    if (sources || !v.m_inlines.empty()) WriteSourceStyles();
    bool drawnLine = false;
    for (const mapview::MapLine2D& line : v.vL) {
        if (line.draw) {
            drawnLine = true;
            break;
        }
    }
    // One drawn 2D line is enough for the CDP styles. The 3D outlines use cLineStyle4 from this
    // group, hence the second condition.
    if (drawnLine || !v.m_poligonPoints.empty()) WriteCdpStyles();

    const KmlStyleValues& s = m_parameters.m_styles;
    if (!v.m_wells.empty()) {
        // Both pushpin styles are written as soon as there is a well, since WriteWells picks one
        // of them for each well by its vsp_id.
        WritePushpinStyle("<!-- WELL POINT STYLE -->\n", "wPointStyle", s.m_wellIcon);
        WritePushpinStyle("<!-- VSP POINT STYLE -->\n", "vPointStyle", s.m_vspIcon);
    }
    if (!v.m_upholes.empty())
        WritePushpinStyle("<!-- UPHOLE POINT STYLE -->\n", "uPointStyle", s.m_upholeIcon);

    if (!v.m_permitPoints.empty() || !v.m_poligonPoints.empty())
        WriteWideLineStyle("<!-- PERMIT LINE STYLE -->\n", "pLineStyle4");
    if (!v.m_borderPoints.empty()) WriteWideLineStyle("<!-- BORDER LINE STYLE -->\n", "bLineStyle4");
    if (!v.m_riverPoints.empty()) WriteWideLineStyle("<!-- RIVERS LINE STYLE -->\n", "rivLineStyle4");
}

void KmlWriter::WriteReceiverStyles() {
    // The ids here are repeated as plain text in receiverFolders and WriteIlXlFolders; renaming
    // one means changing it there as well.
    static const StyleGroup group = {
        "<!-- RECEIVER POINT STYLE -->\n",
        "<Style id='sn_hide'>\n",
        "<Style id='sh_style'>\n",
        "<StyleMap id='rPointStyle'>\n",
        "\t\t<styleUrl>#sn_hide</styleUrl>\n",
        "\t\t<styleUrl>#sh_style</styleUrl>\n",
        "</StyleMap>\n\n\n",
        "<!-- RECEIVER POINT STYLE AT THE ENDS -->\n",
        "<Style id=\"rPointStyleEnd\">\n",
        "<!-- RECEIVER LINE STYLE WITH POINTS -->\n",
        "<Style id='rLineStyle'>\n",
        "<!-- RECEIVER LINE STYLE -->\n",
        "<Style id='rLineStyle4'>\n",
        "</Style>\n\n",
    };
    WriteStyleGroup(group, m_parameters.m_styles.m_receiverScale, m_parameters.m_styles.m_receiverColorText);
}

void KmlWriter::WriteSourceStyles() {
    // The ids are repeated in sourceFolders and WriteIlXlFolders and have to stay the same in all
    // three places. They must also differ from those of the other groups, as all styles share one
    // document.
    static const StyleGroup group = {
        "<!-- SOURCE POINT STYLE -->\n",
        "<Style id='hideS'>\n",
        "<Style id='styleS'>\n",
        "<StyleMap id='sPointStyle'>\n",
        "\t\t<styleUrl>#hideS</styleUrl>\n",
        "\t\t<styleUrl>#styleS</styleUrl>\n",
        "</StyleMap>\n\n\n\n",
        "<!-- SOURCE STYLE AT THE ENDS -->\n",
        "<Style id=\"sPointStyleEnd\">\n",
        "<!-- SOURCE LINE STYLE WITH POINTS-->\n",
        "<Style id='sLineStyle'>\n",
        "<!-- SOURCE LINE STYLE -->\n",
        "<Style id='sLineStyle4'>\n",
        "</Style>\n\n",
    };
    WriteStyleGroup(group, m_parameters.m_styles.m_sourceScale, m_parameters.m_styles.m_sourceColorText);
}

void KmlWriter::WriteCdpStyles() {
    // The ids are repeated in WriteCdpPoints2D, and cLineStyle4 also in Write3DPoligons.
    static const StyleGroup group = {
        "<!-- CDP POINT STYLE -->\n",
        "<Style id='hideC'>\n",
        "<Style id='styleC'>\n",
        "<StyleMap id='cPointStyle'>\n",
        "\t\t<styleUrl>#hideC</styleUrl>\n",
        "\t\t<styleUrl>#styleC</styleUrl>\n",
        "</StyleMap>\n\n\n\n",
        "<!-- CDP POINT STYLE AT THE ENDS -->\n",
        "<Style id=\"cPointStyleEnd\">\n",
        "<!-- CDP LINE STYLE WITH POINTS-->\n",
        "<Style id='cLineStyle'>\n",
        "<!-- CDP LINE STYLE -->\n",
        "<Style id='cLineStyle4'>\n",
        "</Style>\n\n\n\n",
    };
    WriteStyleGroup(group, m_parameters.m_styles.m_cdpScale, m_parameters.m_styles.m_cdpColorText);
}

// The schema wants the icon style before the label style and the colour before the scale; an empty
// value leaves its element out rather than writing one a reader cannot parse.
void KmlWriter::WriteIconBlock(const QString& scale, const QString& color) {
    m_out->put("\t<IconStyle>\n");
    if (!color.isEmpty()) {
        m_out->put("\t\t<color>");
        m_out->text(color);
        m_out->put("</color>\n");
    }
    if (!scale.isEmpty()) {
        m_out->put("\t\t<scale>");
        m_out->text(scale);
        m_out->put("</scale>\n");
    }
    m_out->put("\t\t<Icon>\n");
    m_out->put("\t\t\t<href>");
    m_out->text(m_parameters.m_styles.m_circleIcon);
    m_out->put("</href>\n");
    m_out->put("\t\t</Icon>\n");
    m_out->put("\t\t<hotSpot x=\"0.5\" y=\"1.0\" xunits=\"fraction\" yunits=\"fraction\"/>\n");
    m_out->put("\t</IconStyle>\n");
}

// Writes six styles from one scale and one colour: a normal and a highlighted point, the map that
// switches between them, the end point, and the thin and the wide line. The icon is the same in
// all three point styles; what differs is the label.
void KmlWriter::WriteStyleGroup(const StyleGroup& group, const QString& scale, const QString& color) {
    Output& out = *m_out;
    out.put(group.comment);

    out.put(group.normalStyle);
    WriteIconBlock(scale, color);
    // Scale 0 hides the name of an inner point until the point is highlighted, where 1.1 shows it.
    // This keeps a line with many points readable.
    out.put("\t<LabelStyle>\n\t\t<scale>0</scale>\n\t</LabelStyle>\n");
    out.put("</Style>\n\n");

    out.put(group.highlightStyle);
    WriteIconBlock(scale, color);
    out.put("\t<LabelStyle>\n\t\t<scale>1.1</scale>\n\t</LabelStyle>\n");
    out.put("</Style>\n\n");

    out.put(group.styleMap);
    out.put("\t<Pair>\n\t\t<key>normal</key>\n");
    out.put(group.normalPair);
    out.put("\t</Pair>\n");
    out.put("\t<Pair>\n\t\t<key>highlight</key>\n");
    out.put(group.highlightPair);
    out.put("\t</Pair>\n");
    out.put(group.styleMapEnd);

    out.put(group.endComment);
    out.put(group.endStyle);
    WriteIconBlock(scale, color);
    // No scale is given here, so the names of end points and annotated points show at the reader's
    // default size, in the line's colour when there is one.
    out.put("\t<LabelStyle>\n");
    if (!color.isEmpty()) {
        out.put("\t\t<color>");
        out.text(color);
        out.put("</color>\n");
    }
    out.put("\t</LabelStyle>\n");
    out.put("</Style>\n\n");

    // The first pass writes the thin style of width 1, the second the wide style of width 4.
    for (int wide = 0; wide < 2; ++wide) {
        out.put(wide ? group.wideComment : group.thinComment);
        out.put(wide ? group.wideStyle : group.thinStyle);
        out.put("\t<LineStyle>\n");
        if (!color.isEmpty()) {
            out.put("\t\t<color>");
            out.text(color);
            out.put("</color>\n");
        }
        out.put(wide ? "\t\t<width>4</width>\n" : "\t\t<width>1</width>\n");
        out.put("\t</LineStyle>\n");
        out.put(group.lineStylesEnd);
    }
}

void KmlWriter::WritePushpinStyle(const char* comment, const char* id, int pushpin) {
    // The icon stands in an IconStyle, where readers look for it.
    m_out->put(comment);
    // The id and the comment go through put, which does not escape, so they must be literals fit
    // for XML.
    m_out->put("<Style id='");
    m_out->put(id);
    m_out->put("'>\n");
    m_out->put("\t<IconStyle>\n\t\t<Icon>\n\t\t\t<href>");
    m_out->text(PushpinHref(pushpin));
    m_out->put("</href>\n\t\t</Icon>\n\t</IconStyle>\n");
    m_out->put("</Style>\n\n\n\n");
}

void KmlWriter::WriteWideLineStyle(const char* comment, const char* id) {
    m_out->put(comment);
    m_out->put("<Style id='");
    m_out->put(id);
    m_out->put("'>\n");
    m_out->put("\t<LineStyle>\n");
    // An empty colour leaves the element out, and the line then takes the reader's default colour.
    const QString& color = m_parameters.m_styles.m_permitColorText;
    if (!color.isEmpty()) {
        m_out->put("\t\t<color>");
        m_out->text(color);
        m_out->put("</color>\n");
    }
    m_out->put("\t\t<width>4</width>\n\t</LineStyle>\n</Style>\n\n\n\n");
}

// ----- points

void KmlWriter::addPoint(int easting, int northing, int label) {
    // Converts one map position and appends it to m_points. Emptying the list before a new line is
    // the caller's duty. Outlines pass 0 as the label, because their placemarks do not use it.
    KmlPoint point;
    point.label = label;
    m_conversion.convert(easting, northing, point.longitude, point.latitude);
    m_points.push_back(point);
}

// The test against 0 must come first, since a remainder by 0 is undefined. With interval 25, label
// 100 is annotated and label 110, with remainder 10, is not. Label 0 is annotated for every
// interval but 0.
bool KmlWriter::annotated(int label, int interval) {
    // Wide arithmetic: the smallest label divided by -1 must not overflow.
    return interval != 0 && std::int64_t(label) % std::int64_t(interval) == 0;
}

// ----- the five SPS and CDP folders

KmlWriter::LineFolderStyle KmlWriter::receiverFolders() const {
    // The 2D and the 3D receivers share this choice. A trace with point placemarks gets the thin
    // line, a trace alone the wide one.
    const int display = m_parameters.m_receiverDisplay;
    return {display, m_parameters.m_receiverInterval,
            display == KML_DISPLAY_LINE_AND_POINTS ? "rLineStyle" : "rLineStyle4", "rPointStyle",
            "rPointStyleEnd"};
}

KmlWriter::LineFolderStyle KmlWriter::sourceFolders() const {
    const int display = m_parameters.m_sourceDisplay;
    return {display, m_parameters.m_sourceInterval,
            display == KML_DISPLAY_LINE_AND_POINTS ? "sLineStyle" : "sLineStyle4", "sPointStyle",
            "sPointStyleEnd"};
}

void KmlWriter::WriteReceivers2D() {
    // A list can be loaded without having been drawn; in that case not even an empty folder is
    // written.
    if (!m_view.m_drawnReceivers2D) return;
    m_out->put("<!-- 2D RECEIVER POINTS -->\n");
    m_out->put("\t<Folder><name>receiver points</name>\n");
    WriteSpsLines2D(m_view.vR2D, m_view.m_show2DReceivers != 0, receiverFolders());
    m_out->put("\t</Folder>\n");
}

void KmlWriter::WriteSources2D() {
    if (!m_view.m_drawnSources2D) return;
    m_out->put("<!-- 2D SOURCE POINTS -->\n");
    m_out->put("\t<Folder><name>source points</name>\n");
    WriteSpsLines2D(m_view.vS2D, true, sourceFolders());
    m_out->put("\t</Folder>\n");
}

void KmlWriter::WriteSpsLines2D(const mapview::DisplayList<mapview::MapSpsPoint>& points, bool shown,
                                const LineFolderStyle& style) {
    const mapview::ViewState& v = m_view;
    // A run of points is one stored line (its index in the list): two lines of one name stay apart.
    LineKey<int> run;
    QString name;
    m_points.clear();
    for (const mapview::MapSpsPoint& p : points) {
        // A point whose index does not lead to a stored line is dropped before the index is used.
        if (!inRange(p.line_index, v.vAL.size())) continue;
        const mapview::MapSpsLine2D& line = v.vAL[std::size_t(p.line_index)];
        // Points skipped here do not change the run's key, so points of one line stay in one run
        // even when points of a hidden line stand between them.
        if (!line.draw || !shown) continue;
        if (run.starts(p.line_index)) {
            // The finished run must be written before name changes, because the points gathered so
            // far belong to the old name.
            WriteLineFolder(name, style);
            name = line.line;
        }
        // Integer division drops the last two digits: a pointNumber of 10150 gives the label 101.
        // The interval test works on this shortened label.
        addPoint(p.easting, p.northing, p.pointNumber / 100);
    }
    // The last run has no following point to trigger its folder, so it is written here. When every
    // point was skipped, m_points is empty and nothing is added.
    WriteLineFolder(name, style);
}

void KmlWriter::WriteCdpPoints2D() {
    const mapview::ViewState& v = m_view;
    // Looks for a drawn line first, so that the folder is not opened when all lines are hidden.
    bool anyDrawn = false;
    for (const mapview::MapLine2D& line : v.vL) {
        if (line.draw) {
            anyDrawn = true;
            break;
        }
    }
    if (!anyDrawn) return;
    m_out->put("<!-- 2D CDP POINTS -->\n");
    m_out->put("\t<Folder><name>CDP points</name>\n");
    const int display = m_parameters.m_cdpDisplay;
    const LineFolderStyle style{display, m_parameters.m_cdpInterval,
                                display == KML_DISPLAY_LINE_AND_POINTS ? "cLineStyle" : "cLineStyle4",
                                "cPointStyle", "cPointStyleEnd"};
    // A line's CDPs follow each other in the list; a run is one stored line (its index in the list), so
    // the same line reprocessed in two projects gives two traces, each with its own ends.
    LineKey<int> run;
    QString name;
    m_points.clear();
    for (const mapview::MapCdpPoint& p : v.vC) {
        if (!inRange(p.vL_index, v.vL.size())) continue;
        const mapview::MapLine2D& line = v.vL[std::size_t(p.vL_index)];
        if (!line.draw) continue;
        if (run.starts(p.vL_index)) {
            WriteLineFolder(name, style);
            name = line.linename;
        }
        // The CDP number is taken as it is, without the division by 100 that the SPS point numbers
        // get.
        addPoint(p.easting, p.northing, p.cdpnumber);
    }
    WriteLineFolder(name, style);
    m_out->put("\t</Folder>\n");
}

void KmlWriter::WriteReceivers3D() {
    if (!m_view.m_drawnReceivers3D) return;
    m_out->put("<!-- 3D RECEIVER POINTS -->\n");
    m_out->put("\t<Folder><name>3D receiver points</name>\n");
    WriteSpsLines3D(m_view.m_receivers3D, receiverFolders());
    m_out->put("\t</Folder>\n");
}

void KmlWriter::WriteSources3D() {
    if (!m_view.m_drawnSources3D) return;
    m_out->put("<!-- 3D SOURCE POINTS -->\n");
    m_out->put("\t<Folder><name>3D source points</name>\n");
    WriteSpsLines3D(m_view.m_sources3D, sourceFolders());
    m_out->put("\t</Folder>\n");
}

void KmlWriter::WriteSpsLines3D(const mapview::DisplayList<mapview::MapSpsPoint>& points,
                                const LineFolderStyle& style) {
    // A line is one line number of one swath: swaths that share a line number stay apart.
    LineKey<std::pair<int, int>> run;
    QString name;
    m_points.clear();
    for (const mapview::MapSpsPoint& p : points) {
        const std::pair<int, int> key(p.line_index, p.lineNumber / 100);
        if (run.starts(key)) {
            WriteLineFolder(name, style);
            name = QString::number(key.second);
        }
        addPoint(p.easting, p.northing, p.pointNumber / 100);
    }
    WriteLineFolder(name, style);
}

// Draws all of m_points as one line, in list order, and leaves the list as it is. KML separates
// positions by white space, so each one stands on its own line and has no blank inside.
void KmlWriter::WriteTrace(const char* lineStyle) {
    Output& out = *m_out;
    out.put("\t\t\t<Placemark><name>trace</name>\n");
    out.put("\t\t\t\t<styleUrl>#");
    out.put(lineStyle);
    out.put("</styleUrl>\n");
    out.put("\t\t\t\t<LineString>\n");
    out.put("\t\t\t\t\t<coordinates>\n");
    for (const KmlPoint& point : m_points) {
        out.put("\t\t\t\t\t\t");
        out.coordinate(point);
        out.put("\n");
    }
    out.put("\t\t\t\t\t</coordinates>\n");
    out.put("\t\t\t\t</LineString>\n");
    out.put("\t\t\t</Placemark>\n");
}

// The name comes from data and is escaped by text; the style is an id from this file and goes out
// unescaped.
void KmlWriter::WriteEndPoint(const QString& name, const KmlPoint& point, const char* style, bool last) {
    Output& out = *m_out;
    out.put("\t\t\t\t<Placemark><name>");
    out.text(name);
    out.put("</name>\n");
    out.put("\t\t\t\t\t<styleUrl>#");
    out.put(style);
    out.put("</styleUrl>\n");
    // The last point's geometry sits one tab deeper.
    out.put(last ? "\t\t\t\t\t\t<Point>\n\t\t\t\t\t\t\t<coordinates>"
                 : "\t\t\t\t\t<Point>\n\t\t\t\t\t\t<coordinates>");
    out.coordinate(point);
    out.put(last ? "</coordinates>\n\t\t\t\t\t\t</Point>\n" : "</coordinates>\n\t\t\t\t\t</Point>\n");
    out.put("\t\t\t\t</Placemark>\n");
}

// Writes the folder of the run of points m_points holds, then empties it for the next run.
void KmlWriter::WriteLineFolder(const QString& lineName, const LineFolderStyle& style) {
    // Callers rely on this: they call once before the first run and once after the loop, when
    // there may be no points.
    if (m_points.empty()) return;
    Output& out = *m_out;
    const auto pointName = [&lineName](int label) {
        return lineName + QLatin1Char('-') + QString::number(label);
    };
    out.put("\t\t<Folder><name>");
    out.text(lineName);
    out.put("</name>\n");
    WriteTrace(style.lineStyle);
    out.put("\t\t\t<Folder><name>end points</name>\n");
    // A line of a single point has the same point at the front and the back, so it appears twice
    // in this folder.
    WriteEndPoint(pointName(m_points.front().label), m_points.front(), style.endStyle, false);
    WriteEndPoint(pointName(m_points.back().label), m_points.back(), style.endStyle, true);
    out.put("\t\t\t</Folder>\n");
    if (style.display == KML_DISPLAY_LINE_AND_POINTS) {
        out.put("\t\t\t<Folder><name>inner points</name>\n");
        // The loop covers all points of the run, the first and the last included, so with this
        // display the ends appear here as well as in the folder above.
        for (const KmlPoint& point : m_points) {
            if (!annotated(point.label, style.interval)) {
                const QString name = pointName(point.label);
                out.put("\t\t\t\t<Placemark><name>");
                out.text(name);
                out.put("</name>\n");
                out.put("\t\t\t\t\t<description>point: ");
                out.text(name);
                out.put("</description>\n");
                out.put("\t\t\t\t\t<styleUrl>#");
                out.put(style.pointStyle);
                out.put("</styleUrl>\n");
                out.put("\t\t\t\t\t<Point>\n\t\t\t\t\t\t<coordinates>");
                out.coordinate(point);
                out.put("</coordinates>\n\t\t\t\t\t</Point>\n\t\t\t\t</Placemark>\n");
            } else {
                // An annotated point is named by its bare number, such as "120" instead of
                // "L1-120", and takes the end style because that style keeps its label visible.
                WritePointPlacemark(QString::number(point.label), point.longitude, point.latitude,
                                    style.endStyle);
            }
        }
        out.put("\t\t\t</Folder>\n");
    }
    out.put("\t\t</Folder>\n");
    // The next run starts collecting right after this call, so points left here would be joined to
    // its trace.
    m_points.clear();
}

// ----- wells and upholes

void KmlWriter::WritePointPlacemark(const QString& name, double longitude, double latitude,
                                    const char* style) {
    Output& out = *m_out;
    out.put("\t\t\t<Placemark><name>");
    out.text(name);
    out.put("</name>\n");
    out.put("\t\t\t\t<styleUrl>#");
    out.put(style);
    out.put("</styleUrl>\n");
    out.put("\t\t\t\t<Point><coordinates>");
    // Wrapped in a KmlPoint so that the position is printed by the same code as the traces; the
    // label is not used.
    KmlPoint point;
    point.longitude = longitude;
    point.latitude = latitude;
    out.coordinate(point);
    out.put("</coordinates></Point>\n");
    out.put("\t\t\t</Placemark>\n");
}

void KmlWriter::WriteWells() {
    m_out->put("<!-- WELLS -->\n");
    m_out->put("<Folder><name>Wells</name>\n");
    for (const mapview::MapWell& well : m_view.m_wells) {
        double longitude = 0.0, latitude = 0.0;
        m_conversion.convert(well.easting, well.northing, longitude, latitude);
        // A vsp_id other than 0 selects the pushpin for VSP wells. Both ids must match those
        // written by WriteKmlHeader.
        WritePointPlacemark(well.well, longitude, latitude, well.vsp_id != 0 ? "vPointStyle" : "wPointStyle");
    }
    m_out->put("</Folder>\n");
}

void KmlWriter::WriteUpholes() {
    m_out->put("<!-- UPHOLES -->\n");
    m_out->put("<Folder><name>Upholes</name>\n");
    for (const mapview::MapUphole& uphole : m_view.m_upholes) {
        double longitude = 0.0, latitude = 0.0;
        m_conversion.convert(uphole.easting, uphole.northing, longitude, latitude);
        WritePointPlacemark(uphole.uphole, longitude, latitude, "uPointStyle");
    }
    m_out->put("</Folder>\n");
}

// ----- permits, border and rivers

void KmlWriter::WritePolygonPlacemark(const QString& name, const char* style, int showName) {
    Output& out = *m_out;
    // Only the value 1 shows the name, as a placemark of its own at the outline's first point,
    // since the line placemark is always called "border". The test for an empty list protects
    // front().
    if (showName == 1 && !m_points.empty()) {
        out.put("\t\t<Placemark><name>");
        out.text(name);
        out.put("</name>\n");
        out.put("\t\t\t<Point><coordinates>");
        out.coordinate(m_points.front());
        out.put("</coordinates></Point>\n");
        out.put("\t\t</Placemark>\n");
    }
    WritePolylinePlacemark(style);
}

// Writes m_points as one open line: nothing joins the last point to the first, so an outline
// closes only if its stored points repeat the first one. The list is not emptied here; the callers
// do that.
void KmlWriter::WritePolylinePlacemark(const char* style) {
    Output& out = *m_out;
    out.put("\t\t<Placemark><name>border</name>\n");
    out.put("\t\t\t<styleUrl>#");
    out.put(style);
    out.put("</styleUrl>\n");
    out.put("\t\t\t<LineString>\n");
    out.put("\t\t\t\t<coordinates>\n");
    for (const KmlPoint& point : m_points) {
        out.put("\t\t\t\t\t");
        out.coordinate(point);
        out.put("\n");
    }
    out.put("\t\t\t\t</coordinates>\n");
    out.put("\t\t\t</LineString>\n");
    out.put("\t\t</Placemark>\n");
}

void KmlWriter::WritePermits() {
    m_out->put("<!-- PERMITS -->\n");
    m_out->put("<Folder><name>Permits</name>\n");
    for (const mapview::MapPermit& permit : m_view.m_permits) {
        // The line placemark below leaves its points in the list, so each permit has to start by
        // emptying it.
        m_points.clear();
        m_out->put("\t<Folder><name>");
        m_out->text(permit.permit);
        m_out->put("</name>\n");
        // The whole point list is searched for each permit. The points of a permit may thus lie
        // anywhere in it, but their order must follow the outline. The time grows with permits
        // times points.
        for (const mapview::MapPermitPoint& p : m_view.m_permitPoints)
            if (p.permit_id == permit.permit_id) addPoint(p.easting, p.northing, 0);
        WritePolygonPlacemark(permit.permit, "pLineStyle4", m_parameters.m_showPermitName);
        m_out->put("\t</Folder>\n");
    }
    m_points.clear();
    m_out->put("</Folder>\n");
}

void KmlWriter::WriteOutlineFolder(const char* comment, const char* folder, bool border) {
    // Border and rivers have the same point type and differ in the list, the style and the heading
    // alone.
    const mapview::DisplayList<mapview::MapOutlinePoint>& list =
        border ? m_view.m_borderPoints : m_view.m_riverPoints;
    const char* style = border ? "bLineStyle4" : "rivLineStyle4";
    m_out->put(comment);
    m_out->put(folder);
    m_points.clear();
    // A change of interval id starts a new polyline.
    int interval = list.empty() ? 0 : list.front().interval_id;
    for (const mapview::MapOutlinePoint& p : list) {
        double longitude = 0.0, latitude = 0.0;
        m_conversion.convert(p.easting, p.northing, longitude, latitude);
        if (p.interval_id != interval) {
            // With interval ids 5, 5, 7 the third point writes the two points of 5, empties the
            // list and is then added as the first point of 7. There is at least one point to write
            // here, because interval starts with the id of the first entry.
            WritePolylinePlacemark(style);
            interval = p.interval_id;
            m_points.clear();
        }
        m_points.push_back(KmlPoint{longitude, latitude, 0});
    }
    // Writes the last interval, which no change of id has closed; an empty list adds no placemark.
    if (!m_points.empty()) WritePolylinePlacemark(style);
    m_points.clear();
    m_out->put("</Folder>\n");
}

void KmlWriter::WriteBorder() {
    WriteOutlineFolder("<!-- BORDER -->\n", "<Folder><name>Border</name>\n", true);
}

void KmlWriter::WriteRivers() {
    WriteOutlineFolder("<!-- RIVERS -->\n", "<Folder><name>Rivers</name>\n", false);
}

// ----- 3D outlines, inlines and xlines

void KmlWriter::Write3DPoligons() {
    const mapview::ViewState& v = m_view;
    m_out->put("<!-- 3D POLIGON -->\n");
    m_out->put("<Folder><name>3D Poligons</name>\n");
    // A point belongs to a project through project_index, the project's position in m_projects3D,
    // so this loop counts by index.
    for (std::size_t i = 0; i < v.m_projects3D.size(); ++i) {
        m_points.clear();
        m_out->put("\t<Folder><name>");
        m_out->text(v.m_projects3D[i].project);
        m_out->put("</name>\n");
        for (const mapview::MapPoligonPoint& p : v.m_poligonPoints)
            if (p.project_index == int(i)) addPoint(p.easting, p.northing, 0);
        // The project's name is always shown; the permit name setting has no influence here.
        WritePolygonPlacemark(v.m_projects3D[i].project, "cLineStyle4", 1);
        m_out->put("\t</Folder>\n");
    }
    m_points.clear();
    m_out->put("</Folder>\n");
    // The inline and xline folders stand beside the outlines folder, not in it, so they follow its
    // closing tag. They are reached only when outline points are loaded, as run calls this method
    // on that condition.
    WriteIlXlFolders(true);
    WriteIlXlFolders(false);
}

// For each 3D project, gathers the stretches of the inlines or xlines that its step selects, then
// writes one folder per line number. The list holds crossing points; two neighbours with the same
// project and number, the first marked connect, form a stretch.
void KmlWriter::WriteIlXlFolders(bool inlines) {
    const mapview::ViewState& v = m_view;
    const mapview::DisplayList<mapview::MapIlXlLine>& list = inlines ? v.m_inlines : v.m_xlines;
    for (std::size_t i = 0; i < v.m_projects3D.size(); ++i) {
        const mapview::MapProject3D& project = v.m_projects3D[i];
        // A step of 0 leaves out the project's folder and also keeps the remainder below from
        // dividing by zero.
        if (project.ilxl_step == 0) continue;
        const std::int64_t shift = inlines ? project.extra_il : project.extra_xl;
        m_out->put("\t<Folder><name>");
        m_out->text(project.project);
        m_out->put(inlines ? " inlines</name>\n" : " xlines</name>\n");
        // A line that leaves a concave outline and comes back has more than one stretch inside it: the
        // stretches of one number are gathered so that every number has one folder.
        std::vector<int> numbers;
        std::map<int, std::vector<std::size_t>> stretches;
        // Written as j + 1 < size because size() - 1 would wrap round to a huge number for an
        // empty list. It also guarantees that list[j + 1] exists.
        for (std::size_t j = 0; j + 1 < list.size(); ++j) {
            const mapview::MapIlXlLine& start = list[j];
            const mapview::MapIlXlLine& end = list[j + 1];
            if (start.project_index != int(i) || !start.connect) continue;
            const int k = start.lineNumber;
            if ((std::int64_t(k) - shift) % std::int64_t(project.ilxl_step) != 0) continue;
            // A stretch runs between two crossings of the same line.
            if (end.project_index != int(i) || end.lineNumber != k) continue;
            std::vector<std::size_t>& of = stretches[k];
            // The vector keeps the numbers in the order in which they first appear; going through
            // the map would sort them. An empty entry means that the map has just created it, so
            // no number is listed twice.
            if (of.empty()) numbers.push_back(k);
            of.push_back(j);
        }
        for (const int k : numbers) {
            m_points.clear();
            for (const std::size_t j : stretches[k]) {
                // Each stretch adds exactly two points, its start and its end, and WriteIlXlFolder
                // depends on these pairs. Stretches at 4 and 6 give the entries 4, 5, 6 and 7.
                addPoint(list[j].easting, list[j].northing, k);
                addPoint(list[j + 1].easting, list[j + 1].northing, k);
            }
            // The ids name styles that WriteKmlHeader writes whenever m_inlines or m_xlines,
            // respectively, holds entries.
            if (inlines)
                WriteIlXlFolder(k, "sLineStyle", "sPointStyleEnd");
            else
                WriteIlXlFolder(k, "rLineStyle", "rPointStyleEnd");
        }
        m_points.clear();
        m_out->put("</Folder>\n");
    }
}

void KmlWriter::WriteIlXlFolder(int number, const char* lineStyle, const char* endStyle) {
    Output& out = *m_out;
    // The folder and all end points carry the bare line number, so the ends of several stretches
    // have the same name.
    const QString name = QString::number(number);
    // m_points holds the stretches of the line as pairs of ends: one trace each, their ends together.
    const std::vector<KmlPoint> ends = m_points;
    out.put("\t\t<Folder><name>");
    out.text(name);
    out.put("</name>\n");
    // With four points, p = 0 draws entries 0 and 1 and p = 2 draws 2 and 3. Nothing joins 1 to 2,
    // so the gap outside the outline stays open. The condition p + 1 < size would leave out a last
    // point without a partner.
    for (std::size_t p = 0; p + 1 < ends.size(); p += 2) {
        m_points.assign(ends.begin() + std::ptrdiff_t(p), ends.begin() + std::ptrdiff_t(p + 2));
        WriteTrace(lineStyle);
    }
    out.put("\t\t\t<Folder><name>end points</name>\n");
    for (std::size_t p = 0; p + 1 < ends.size(); p += 2) {
        WriteEndPoint(name, ends[p], endStyle, false);
        WriteEndPoint(name, ends[p + 1], endStyle, true);
    }
    out.put("\t\t\t</Folder>\n");
    out.put("\t\t</Folder>\n");
    // Puts back the full list that the loop replaced, so the method leaves m_points as it found
    // it.
    m_points = ends;
}

} // namespace mapexport
