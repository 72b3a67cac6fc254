/*
 * Composes DXF entities as text, group by group, and writes them to an open device. An entity
 * writer starts m_buffer with begin(), appends its groups and hands the buffer to flush(); a tail
 * adds groups to the entity just written and goes through tail() instead. The buffer and the m_bad
 * and m_droppedLast flags are shared, so a tail has to follow its entity directly. The writers
 * return nothing: used layers, lost letters, dropped entities and the first write error gather in
 * the object for the caller to read. Symbols are built from the simpler entities, and clipping
 * uses the window held in the object.
 */
#include "export/DxfGroups.h"

#include "platform/TextCodec.h"

#include <QIODevice>
#include <QtGlobal>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string_view>

namespace mapexport {

namespace {

constexpr double kPi = 3.14159265358979323846;

// A symbol's own measures keep single precision; only its place is a coordinate.
double single(double value) {
    // Near 5,000,000 a float moves in steps of 0.5, so a ground coordinate passed through here
    // would lose its decimals; a radius or an offset is small enough to bear it.
    return double(float(value));
}

} // namespace

// ----- composing one entity

void DxfGroups::begin(const char* entity) {
    // Clearing both the text and m_bad keeps a number that spoiled one entity from dropping the
    // next.
    m_buffer.clear();
    m_bad = false;
    literal(0, entity);
}

// The line end comes before the code and none follows the value, so groups chain without blank
// lines, and whatever stands before the first group must end without a line end. The code is
// padded to three places: 8 gives "  8". Sixteen characters hold even the longest int with both
// line ends and the closing null.
void DxfGroups::group(int code) {
    char head[16];
    const int n = std::snprintf(head, sizeof head, "\r\n%3d\r\n", code);
    m_buffer.append(head, std::size_t(n));
}

void DxfGroups::literal(int code, const char* value) {
    group(code);
    m_buffer.append(value);
}

void DxfGroups::integer(int code, int value) {
    group(code);
    char digits[16];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    m_buffer.append(digits, std::size_t(result.ptr - digits));
}

// Appends a number with fixed decimals, padded with blanks on the left up to width: 100.0 with 2
// decimals and width 7 gives " 100.00". A number that is not finite leaves the group without a
// value and sets m_bad, which makes flush() or tail() hold back the whole buffer.
void DxfGroups::real(int code, double value, int decimals, int width) {
    group(code);
    if (!std::isfinite(value)) {
        m_bad = true;
        return;
    }
    // Fixed notation with the given decimals prints exactly what printf's "%.Nf" prints.
    char digits[352];
    // The largest double has 309 digits before the point; with a sign, the point and the one to
    // three decimals used here it fits the 352 characters, so the error code is not looked at.
    const auto result =
        std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, decimals);
    const std::size_t n = std::size_t(result.ptr - digits);
    if (int(n) < width) m_buffer.append(std::size_t(width) - n, ' ');
    m_buffer.append(digits, n);
}

// For free text: characters such as '/' or '?' stay, unlike in name().
void DxfGroups::text(int code, const QString& value) {
    group(code);
    const QByteArray bytes = encode(value, false);
    m_buffer.append(bytes.constData(), std::size_t(bytes.size()));
}

// For names that other entries refer to. Definition and reference both pass through here or
// layer(), so they are cleaned alike and still match.
void DxfGroups::name(int code, const QString& value) {
    group(code);
    const QByteArray bytes = encode(value, true);
    m_buffer.append(bytes.constData(), std::size_t(bytes.size()));
}

void DxfGroups::layer(const QString& value) {
    group(8);
    // Consecutive entities often share a layer, so the encoded bytes are kept and the search
    // through m_usedLayers runs only when the layer changes. The null test makes the first call
    // encode even if its value equals the initial m_lastLayer.
    if (value != m_lastLayer || m_lastLayerBytes.isNull()) {
        m_lastLayer = value;
        m_lastLayerBytes = encode(value, true);
        // The list holds the uncleaned names, each once, in order of first use. A layer is noted
        // while the entity is composed, so it is listed even if flush() then drops that entity.
        if (std::find(m_usedLayers.begin(), m_usedLayers.end(), value) == m_usedLayers.end())
            m_usedLayers.push_back(value);
    }
    m_buffer.append(m_lastLayerBytes.constData(), std::size_t(m_lastLayerBytes.size()));
}

QByteArray DxfGroups::encode(const QString& value, bool tableName) {
    QByteArray bytes = tableName ? EncodeDxfName(value) : EncodeWindows1250(value);
    // A letter the code page lacks comes out as a '?' (a '_' in a name) that the value did not hold.
    const char standIn = tableName ? '_' : '?';
    // In a name a '_' may also come from a blank or a refused character, so a surplus only raises
    // suspicion; the count of '?' before cleaning decides. "A/B" becomes "A_B" but its plain form
    // has no '?', so nothing is noted. A value is noted once, with the form it first took in the
    // drawing.
    if (bytes.count(standIn) > value.count(QLatin1Char(standIn)) && !m_lostLetterSeen.contains(value)) {
        const QByteArray plain = tableName ? EncodeWindows1250(value) : bytes;
        if (plain.count('?') > value.count(QLatin1Char('?'))) {
            m_lostLetterSeen.insert(value);
            m_lostLetters.emplace_back(value, platform::fromWindows1250(bytes));
        }
    }
    return bytes;
}

void DxfGroups::write(QIODevice& f, const char* data, qsizetype size) {
    // A short write counts as a failure too. Only the first error text is kept, and m_failed stays
    // set while later writes are still tried, so it is enough to check it once at the end.
    if (f.write(data, size) == size) return;
    if (!m_failed) m_failureText = f.errorString();
    m_failed = true;
}

void DxfGroups::flush(QIODevice& f) {
    if (m_bad) {
        // A number that is not finite would make the drawing unreadable: the entity is left out.
        Q_ASSERT_X(false, "DxfGroups", "an entity with a number that is not finite");
        ++m_droppedEntities;
        m_droppedLast = true;
        return;
    }
    // Allows tails again after an earlier entity was dropped.
    m_droppedLast = false;
    write(f, m_buffer.data(), qsizetype(m_buffer.size()));
}

void DxfGroups::tail(QIODevice& f) {
    // The tail of an entity that was left out would attach to the entity before it.
    if (m_droppedLast) return;
    if (m_bad) {
        Q_ASSERT_X(false, "DxfGroups", "a tail with a number that is not finite");
        return;
    }
    // m_droppedLast stays as it is, so several tails, such as a style and a width factor, can
    // follow one entity.
    write(f, m_buffer.data(), qsizetype(m_buffer.size()));
}

// Bypasses m_buffer and the encoding; the bytes must already be in the drawing's form, but a
// failure is recorded as for entities.
void DxfGroups::WriteDxfRaw(QIODevice& f, const QByteArray& bytes) {
    write(f, bytes.constData(), bytes.size());
}

// Printable ASCII is the same in Windows-1250, so such text skips the conversion. Control
// characters become blanks first, since a line end inside a value would break the strict
// alternation of code line and value line.
QByteArray DxfGroups::EncodeWindows1250(QStringView text) {
    bool plain = true;
    for (QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() > 0x7E) {
            plain = false;
            break;
        }
    if (plain) return text.toLatin1();
    QString cleaned = text.toString();
    for (QChar& c : cleaned)
        if (c.unicode() < 0x20) c = QLatin1Char(' ');
    return platform::toWindows1250(cleaned);
}

QByteArray DxfGroups::EncodeDxfName(QStringView name) {
    // Readers refuse a table or block name holding any of these; the '?' also stands for a letter that
    // Windows-1250 lacks, so the name is cleaned after the conversion.
    static constexpr std::string_view refused = "<>/\\\":;?*|,=`";
    QByteArray bytes = EncodeWindows1250(name);
    // Without the unsigned cast, letters above 0x7F would be negative where char is signed, pass
    // the <= 0x20 test and turn into '_'.
    for (char& c : bytes)
        if (static_cast<unsigned char>(c) <= 0x20 || refused.find(c) != std::string_view::npos) c = '_';
    return bytes;
}

// ----- table parts

void DxfGroups::WriteDxfTableHeader(QIODevice& f, const QString& tableName, int count) {
    begin("TABLE");
    name(2, tableName);
    integer(70, count);
    flush(f);
}

void DxfGroups::WriteDxfStyle(QIODevice& f, const QString& styleName, const QString& font,
                              double widthFactor) {
    begin("STYLE");
    name(2, styleName);
    literal(70, " 0");
    // A height of 0 leaves the style's text height open, so each text brings its own in group 40.
    literal(40, "0.0");
    real(41, widthFactor, 2);
    literal(50, "0.0");
    literal(71, " 0");
    literal(42, "1.0");
    text(3, font);
    literal(4, "");
    flush(f);
}

void DxfGroups::WriteDxfLayer(QIODevice& f, const QString& layerName, int colour, const QString& lineType) {
    begin("LAYER");
    // Written with name() rather than layer(), so declaring a layer does not add it to
    // m_usedLayers.
    name(2, layerName);
    literal(70, " 0");
    integer(62, colour);
    name(6, lineType);
    flush(f);
}

void DxfGroups::WriteDxfTableEnd(QIODevice& f) {
    begin("ENDTAB");
    flush(f);
}

// ----- blocks

void DxfGroups::WriteDxfBlockHeader(QIODevice& f, const QString& layerName, const QString& blockName,
                                    int flags, double x, double y) {
    begin("BLOCK");
    layer(layerName);
    name(2, blockName);
    integer(70, flags);
    real(10, x, 2);
    real(20, y, 2);
    flush(f);
}

void DxfGroups::WriteDxfBlockEnd(QIODevice& f, const QString& layerName) {
    begin("ENDBLK");
    layer(layerName);
    flush(f);
}

// ----- entities

void DxfGroups::WriteDxfLine(QIODevice& f, const QString& layerName, double x1, double y1, double x2,
                             double y2) {
    // A line without length draws nothing; readers that check the drawing flag it.
    if (x1 == x2 && y1 == y2) return;
    begin("LINE");
    layer(layerName);
    real(39, 100.0, 2, 7);
    real(10, x1, 2);
    real(20, y1, 2);
    real(11, x2, 2);
    real(21, y2, 2);
    flush(f);
}

void DxfGroups::WriteDxfCircle(QIODevice& f, const QString& layerName, double x, double y, double radius) {
    begin("CIRCLE");
    layer(layerName);
    real(10, x, 2);
    real(20, y, 2);
    real(40, radius, 2);
    flush(f);
}

void DxfGroups::WriteDxfText(QIODevice& f, const QString& layerName, const QString& value, double x, double y,
                             double height, double rotation) {
    begin("TEXT");
    layer(layerName);
    real(10, x, 2);
    real(20, y, 2);
    real(40, height, 2);
    text(1, value);
    real(50, rotation, 2);
    flush(f);
}

// A tail for the text just written: 72 with 1 centres it horizontally, and DXF then places it by
// the point in 11 and 21 instead of 10 and 20.
void DxfGroups::WriteDxfTextAlignment(QIODevice& f, double x, double y) {
    m_buffer.clear();
    m_bad = false;
    integer(72, 1);
    real(11, x, 2);
    real(21, y, 2);
    tail(f);
}

void DxfGroups::WriteDxfAttdef(QIODevice& f, const QString& layerName, const QString& tag,
                               const QString& prompt, const QString& defaultValue, double x, double y,
                               double height, double rotation) {
    begin("ATTDEF");
    layer(layerName);
    real(10, x, 2);
    real(20, y, 2);
    real(40, height, 2);
    text(1, defaultValue);
    text(3, prompt);
    name(2, tag);
    integer(70, 0);
    real(50, rotation, 2);
    flush(f);
}

void DxfGroups::WriteDxfAttrib(QIODevice& f, const QString& layerName, const QString& tag,
                               const QString& value, double x, double y, double height, double rotation) {
    begin("ATTRIB");
    layer(layerName);
    real(10, x, 2);
    real(20, y, 2);
    real(40, height, 2);
    text(1, value);
    name(2, tag);
    literal(70, " 0");
    real(50, rotation, 2);
    flush(f);
}

void DxfGroups::WriteDxfInsert(QIODevice& f, const QString& layerName, const QString& blockName,
                               int attributesFollow, double x, double y, double xScale, double yScale,
                               double rotation) {
    begin("INSERT");
    layer(layerName);
    // Group 66 announces that ATTRIB entities follow, which the caller then writes and closes with
    // WriteDxfSeqEnd(); at 0 the group is left out and the insert stands alone.
    if (attributesFollow != 0) integer(66, attributesFollow);
    name(2, blockName);
    real(10, x, 2);
    real(20, y, 2);
    real(41, xScale, 2);
    real(42, yScale, 2);
    real(50, rotation, 2);
    flush(f);
}

void DxfGroups::WriteDxfTrace(QIODevice& f, const QString& layerName, double x1, double y1, double x2,
                              double y2, double x3, double y3, double x4, double y4) {
    begin("TRACE");
    layer(layerName);
    real(10, x1, 2);
    real(20, y1, 2);
    real(11, x2, 2);
    real(21, y2, 2);
    real(12, x3, 2);
    real(22, y3, 2);
    real(13, x4, 2);
    real(23, y4, 2);
    flush(f);
}

void DxfGroups::WriteDxfVertex(QIODevice& f, const QString& layerName, double x, double y) {
    begin("VERTEX");
    layer(layerName);
    real(10, x, 3);
    real(20, y, 3);
    // A bulge is the tangent of a quarter of the arc's angle, so 1.0 makes the segment from this
    // vertex to the next a half circle.
    real(42, 1.0, 1);
    flush(f);
}

// Four separate lines; a side without length is skipped by WriteDxfLine(), so a rectangle shrunk
// to a point writes nothing.
void DxfGroups::WriteDxfRectangle(QIODevice& f, const QString& layerName, double x1, double y1, double x2,
                                  double y2) {
    WriteDxfLine(f, layerName, x1, y1, x2, y1);
    WriteDxfLine(f, layerName, x2, y1, x2, y2);
    WriteDxfLine(f, layerName, x2, y2, x1, y2);
    WriteDxfLine(f, layerName, x1, y2, x1, y1);
}

void DxfGroups::WriteDxfPoint(QIODevice& f, const QString& layerName, double x, double y) {
    begin("POINT");
    layer(layerName);
    real(10, x, 2);
    real(20, y, 2);
    flush(f);
}

// ----- tails

void DxfGroups::WriteDxfTextStyle(QIODevice& f, const QString& style) {
    m_buffer.clear();
    m_bad = false;
    name(7, style);
    tail(f);
}

void DxfGroups::WriteDxfWidthFactor(QIODevice& f, double widthFactor) {
    m_buffer.clear();
    m_bad = false;
    real(41, widthFactor, 2);
    tail(f);
}

void DxfGroups::WriteDxfSeqEnd(QIODevice& f, const QString& layerName) {
    begin("SEQEND");
    layer(layerName);
    flush(f);
}

// ----- symbols

void DxfGroups::WriteDxfFilledCircle(QIODevice& f, const QString& layerName, double x, double y, double r) {
    WriteDxfCircle(f, layerName, x, y, r);
    // The polyline has no group 70 and stays open: a single half-circle arc of width r runs from
    // the lower to the upper vertex, inside the full outline.
    begin("POLYLINE");
    layer(layerName);
    integer(66, 1);
    real(40, r, 3);
    real(41, r, 3);
    flush(f);
    WriteDxfVertex(f, layerName, x, y - r / 2);
    WriteDxfVertex(f, layerName, x, y + r / 2);
    WriteDxfSeqEnd(f, layerName);
}

void DxfGroups::WriteDxfDisc(QIODevice& f, const QString& layerName, double x, double y, double r) {
    begin("POLYLINE");
    layer(layerName);
    integer(66, 1);
    // Flag 1 closes the polyline, so the second vertex's bulge adds the other half circle. With r
    // = 2 the vertices lie 1 below and above the centre, the path has radius 1 and width 2, and
    // the stroke covers everything from the centre out to 2.
    integer(70, 1);
    real(40, r, 3);
    real(41, r, 3);
    flush(f);
    WriteDxfVertex(f, layerName, x, y - r / 2);
    WriteDxfVertex(f, layerName, x, y + r / 2);
    WriteDxfSeqEnd(f, layerName);
}

void DxfGroups::WriteDxfHairCircle(QIODevice& f, const QString& layerName, double x, double y, double r) {
    WriteDxfCircle(f, layerName, x, y, r);
    // The diagonal rays start on the circle at 45 degrees and end at twice the radius: for r = 10
    // they run from an offset of 7.07 to 14.14 on both axes. Six rays are drawn, none to the lower
    // left or lower right; WriteDxfCrossedCircle() adds those two.
    const double c = single(std::cos(kPi / 4) * single(r));
    const double c2 = c + c;
    WriteDxfLine(f, layerName, x + r, y, x + 2 * r, y);
    WriteDxfLine(f, layerName, x + c, y + c, x + c2, y + c2);
    WriteDxfLine(f, layerName, x, y + r, x, y + 2 * r);
    WriteDxfLine(f, layerName, x - c, y + c, x - c2, y + c2);
    WriteDxfLine(f, layerName, x - r, y, x - 2 * r, y);
    WriteDxfLine(f, layerName, x, y - r, x, y - 2 * r);
}

void DxfGroups::WriteDxfCrossedCircle(QIODevice& f, const QString& layerName, double x, double y, double r) {
    WriteDxfHairCircle(f, layerName, x, y, r);
    const double c = single(std::cos(kPi / 4) * single(r));
    const double c2 = c + c;
    WriteDxfLine(f, layerName, x - c, y - c, x - c2, y - c2);
    WriteDxfLine(f, layerName, x + c, y - c, x + c2, y - c2);
}

void DxfGroups::WriteDxfTriangle(QIODevice& f, const QString& layerName, double x, double y, double r) {
    // An equilateral triangle centred on the point, its corners 1.3 r away and one pointing up.
    // For r = 2 the apex is 2.6 above, and the base lies 1.3 below and reaches 2.25 to each side.
    const double big = single(1.3 * single(r));
    const double s = single(std::sin(kPi / 6) * big);
    const double k = single(std::cos(kPi / 6) * big);
    const double ax = x + 0, ay = y + big;
    const double bx = x - k, by = y - s;
    const double cx = x + k, cy = y - s;
    WriteDxfLine(f, layerName, ax, ay, bx, by);
    WriteDxfLine(f, layerName, bx, by, cx, cy);
    WriteDxfLine(f, layerName, cx, cy, ax, ay);
}

// ----- names and clipping

QString DxfGroups::MakeDxfBlockName(const QString& name) {
    static const QString replaced = QStringLiteral(".,+/()\\:;?*|=\"<>`");
    QString result;
    result.reserve(name.size());
    for (QChar c : name) {
        // Blanks are dropped before the cut to 20 characters and do not count towards it: "A 12/3"
        // becomes "A12_3". Different names can end up equal, as "A/1" and "A.1" do, so the result
        // alone does not identify a block.
        if (c == QLatin1Char(' ')) continue;
        result.append(replaced.contains(c) ? QLatin1Char('_') : c);
    }
    return result.left(20);
}

int DxfGroups::NextBlockNumber(int number) {
    // After kMaxBlockNumber the count starts again at 1, so numbers can repeat; a number already
    // above the limit also returns to 1.
    return number >= kMaxBlockNumber ? 1 : number + 1;
}

// Built anew on each call, so a change to the window's limits takes effect at once; the order is
// both x limits, then both y limits.
geo::ClipWindow<double> DxfGroups::clip() const {
    return {m_clipXMin, m_clipXMax, m_clipYMin, m_clipYMax};
}

int DxfGroups::DxfOutcode(double x, double y) const {
    return clip().outcode(x, y);
}

int DxfGroups::ClipDxfSegment(geo::RealSegment& segment) const {
    return clip().clip(segment.x1, segment.y1, segment.x2, segment.y2);
}

int DxfGroups::ClipDxfSegment(double& x1, double& y1, double& x2, double& y2) const {
    return clip().clip(x1, y1, x2, y2);
}

int DxfGroups::ClipDxfPolyline(const std::vector<DxfNumberedPoint>& points) const {
    const geo::ClipWindow<double> c = clip();
    for (std::size_t i = 1; i < points.size(); ++i) {
        // The window clips through references, so it gets copies and the points stay unchanged.
        // The first segment with a result other than 0 ends the search; an empty list or a single
        // point gives 0.
        double x1 = points[i - 1].x, y1 = points[i - 1].y, x2 = points[i].x, y2 = points[i].y;
        const int result = c.clip(x1, y1, x2, y2);
        if (result != 0) return result;
    }
    return 0;
}

} // namespace mapexport
