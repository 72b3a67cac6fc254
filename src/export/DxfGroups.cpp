#include "export/DxfGroups.h"

#include "platform/TextCodec.h"

#include <QIODevice>
#include <QtGlobal>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace mapexport {

namespace {

constexpr double kPi = 3.14159265358979323846;

} // namespace

// ----- composing one entity

void DxfGroups::begin(const char* entity) {
    m_buffer.clear();
    m_bad = false;
    literal(0, entity);
}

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

void DxfGroups::real(int code, float value, int decimals, int width) {
    group(code);
    const double widened = double(value);
    if (!std::isfinite(widened)) {
        m_bad = true;
        return;
    }
    // Fixed notation with the given decimals prints exactly what printf's "%.Nf" prints.
    char digits[352];
    const auto result =
        std::to_chars(digits, digits + sizeof digits, widened, std::chars_format::fixed, decimals);
    const std::size_t n = std::size_t(result.ptr - digits);
    if (int(n) < width) m_buffer.append(std::size_t(width) - n, ' ');
    m_buffer.append(digits, n);
}

void DxfGroups::text(int code, const QString& value) {
    group(code);
    const QByteArray bytes = EncodeWindows1250(value);
    m_buffer.append(bytes.constData(), std::size_t(bytes.size()));
}

void DxfGroups::layer(const QString& value) {
    group(8);
    if (value != m_lastLayer || m_lastLayerBytes.isNull()) {
        m_lastLayer = value;
        m_lastLayerBytes = EncodeWindows1250(value);
        if (std::find(m_usedLayers.begin(), m_usedLayers.end(), value) == m_usedLayers.end())
            m_usedLayers.push_back(value);
    }
    m_buffer.append(m_lastLayerBytes.constData(), std::size_t(m_lastLayerBytes.size()));
}

void DxfGroups::write(QIODevice& f, const char* data, qsizetype size) {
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
    write(f, m_buffer.data(), qsizetype(m_buffer.size()));
}

void DxfGroups::WriteDxfRaw(QIODevice& f, const QByteArray& bytes) {
    write(f, bytes.constData(), bytes.size());
}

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

// ----- table parts

void DxfGroups::WriteDxfTableHeader(QIODevice& f, const QString& name, int count) {
    begin("TABLE");
    text(2, name);
    integer(70, count);
    flush(f);
}

void DxfGroups::WriteDxfStyle(QIODevice& f, const QString& name, const QString& font, float widthFactor) {
    begin("STYLE");
    text(2, name);
    literal(70, " 0");
    literal(40, "0.0");
    real(41, widthFactor, 2);
    literal(50, "0.0");
    literal(71, " 0");
    literal(42, "1.0");
    text(3, font);
    literal(4, "");
    flush(f);
}

void DxfGroups::WriteDxfLayer(QIODevice& f, const QString& name, int colour, const QString& lineType) {
    begin("LAYER");
    text(2, name);
    literal(70, " 0");
    integer(62, colour);
    text(6, lineType);
    flush(f);
}

void DxfGroups::WriteDxfTableEnd(QIODevice& f) {
    begin("ENDTAB");
    flush(f);
}

// ----- blocks

void DxfGroups::WriteDxfBlockHeader(QIODevice& f, const QString& layerName, const QString& blockName,
                                    int flags, float x, float y) {
    begin("BLOCK");
    layer(layerName);
    text(2, blockName);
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

void DxfGroups::WriteDxfLine(QIODevice& f, const QString& layerName, float x1, float y1, float x2, float y2) {
    begin("LINE");
    layer(layerName);
    real(39, 100.0f, 2, 7);
    real(10, x1, 2);
    real(20, y1, 2);
    real(11, x2, 2);
    real(21, y2, 2);
    flush(f);
}

void DxfGroups::WriteDxfCircle(QIODevice& f, const QString& layerName, float x, float y, float radius) {
    begin("CIRCLE");
    layer(layerName);
    real(10, x, 2);
    real(20, y, 2);
    real(40, radius, 2);
    flush(f);
}

void DxfGroups::WriteDxfText(QIODevice& f, const QString& layerName, const QString& value, float x, float y,
                             float height, float rotation) {
    begin("TEXT");
    layer(layerName);
    real(10, x, 2);
    real(20, y, 2);
    real(40, height, 2);
    text(1, value);
    real(50, rotation, 2);
    flush(f);
}

void DxfGroups::WriteDxfTextAlignment(QIODevice& f, float x, float y) {
    m_buffer.clear();
    m_bad = false;
    integer(72, 1);
    real(11, x, 2);
    real(21, y, 2);
    tail(f);
}

void DxfGroups::WriteDxfAttdef(QIODevice& f, const QString& layerName, const QString& tag,
                               const QString& prompt, const QString& defaultValue, float x, float y,
                               float height, float rotation) {
    begin("ATTDEF");
    layer(layerName);
    real(10, x, 2);
    real(20, y, 2);
    real(40, height, 2);
    text(1, defaultValue);
    text(3, prompt);
    text(2, tag);
    integer(70, 0);
    real(50, rotation, 2);
    flush(f);
}

void DxfGroups::WriteDxfAttrib(QIODevice& f, const QString& layerName, const QString& tag,
                               const QString& value, float x, float y, float height, float rotation) {
    begin("ATTRIB");
    layer(layerName);
    real(10, x, 2);
    real(20, y, 2);
    real(40, height, 2);
    text(1, value);
    text(2, tag);
    literal(70, " 0");
    real(50, rotation, 2);
    flush(f);
}

void DxfGroups::WriteDxfInsert(QIODevice& f, const QString& layerName, const QString& blockName,
                               int attributesFollow, float x, float y, float xScale, float yScale,
                               float rotation) {
    begin("INSERT");
    layer(layerName);
    if (attributesFollow != 0) integer(66, attributesFollow);
    text(2, blockName);
    real(10, x, 2);
    real(20, y, 2);
    real(41, xScale, 2);
    real(42, yScale, 2);
    real(50, rotation, 2);
    flush(f);
}

void DxfGroups::WriteDxfTrace(QIODevice& f, const QString& layerName, float x1, float y1, float x2, float y2,
                              float x3, float y3, float x4, float y4) {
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

void DxfGroups::WriteDxfVertex(QIODevice& f, const QString& layerName, float x, float y) {
    begin("VERTEX");
    layer(layerName);
    real(10, x, 3);
    real(20, y, 3);
    real(42, 1.0f, 1);
    flush(f);
}

void DxfGroups::WriteDxfRectangle(QIODevice& f, const QString& layerName, float x1, float y1, float x2,
                                  float y2) {
    WriteDxfLine(f, layerName, x1, y1, x2, y1);
    WriteDxfLine(f, layerName, x2, y1, x2, y2);
    WriteDxfLine(f, layerName, x2, y2, x1, y2);
    WriteDxfLine(f, layerName, x1, y2, x1, y1);
}

void DxfGroups::WriteDxfPoint(QIODevice& f, const QString& layerName, float x, float y) {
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
    text(7, style);
    tail(f);
}

void DxfGroups::WriteDxfWidthFactor(QIODevice& f, float widthFactor) {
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

void DxfGroups::WriteDxfFilledCircle(QIODevice& f, const QString& layerName, float x, float y, float r) {
    WriteDxfCircle(f, layerName, x, y, r);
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

void DxfGroups::WriteDxfDisc(QIODevice& f, const QString& layerName, float x, float y, float r) {
    begin("POLYLINE");
    layer(layerName);
    integer(66, 1);
    integer(70, 1);
    real(40, r, 3);
    real(41, r, 3);
    flush(f);
    WriteDxfVertex(f, layerName, x, y - r / 2);
    WriteDxfVertex(f, layerName, x, y + r / 2);
    WriteDxfSeqEnd(f, layerName);
}

void DxfGroups::WriteDxfHairCircle(QIODevice& f, const QString& layerName, float x, float y, float r) {
    WriteDxfCircle(f, layerName, x, y, r);
    const float c = float(std::cos(kPi / 4) * double(r));
    const float c2 = c + c;
    WriteDxfLine(f, layerName, x + r, y, x + 2 * r, y);
    WriteDxfLine(f, layerName, x + c, y + c, x + c2, y + c2);
    WriteDxfLine(f, layerName, x, y + r, x, y + 2 * r);
    WriteDxfLine(f, layerName, x - c, y + c, x - c2, y + c2);
    WriteDxfLine(f, layerName, x - r, y, x - 2 * r, y);
    WriteDxfLine(f, layerName, x, y - r, x, y - 2 * r);
}

void DxfGroups::WriteDxfCrossedCircle(QIODevice& f, const QString& layerName, float x, float y, float r) {
    WriteDxfHairCircle(f, layerName, x, y, r);
    const float c = float(std::cos(kPi / 4) * double(r));
    const float c2 = c + c;
    WriteDxfLine(f, layerName, x - c, y - c, x - c2, y - c2);
    WriteDxfLine(f, layerName, x + c, y - c, x + c2, y - c2);
}

void DxfGroups::WriteDxfTriangle(QIODevice& f, const QString& layerName, float x, float y, float r) {
    const float big = float(1.3 * double(r));
    const float s = float(std::sin(kPi / 6) * double(big));
    const float k = float(std::cos(kPi / 6) * double(big));
    const float ax = x + 0, ay = y + big;
    const float bx = x - k, by = y - s;
    const float cx = x + k, cy = y - s;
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
        if (c == QLatin1Char(' ')) continue;
        result.append(replaced.contains(c) ? QLatin1Char('_') : c);
    }
    return result.left(20);
}

int DxfGroups::NextBlockNumber(int number) {
    return number >= kMaxBlockNumber ? 1 : number + 1;
}

CClip DxfGroups::clip() const {
    CClip c;
    c.m_xmin = m_clipXMin;
    c.m_xmax = m_clipXMax;
    c.m_ymin = m_clipYMin;
    c.m_ymax = m_clipYMax;
    return c;
}

int DxfGroups::DxfOutcode(float x, float y) const {
    int code = 0;
    if (x < m_clipXMin)
        code |= geo::CLIP_LEFT;
    else if (x > m_clipXMax)
        code |= geo::CLIP_RIGHT;
    if (y < m_clipYMin)
        code |= geo::CLIP_BELOW;
    else if (y > m_clipYMax)
        code |= geo::CLIP_ABOVE;
    return code;
}

int DxfGroups::ClipDxfSegment(geo::FloatSegment& segment) const {
    return clip().ClipSegment(segment);
}

int DxfGroups::ClipDxfSegment(float& x1, float& y1, float& x2, float& y2) const {
    geo::FloatSegment s{x1, y1, x2, y2};
    const int result = ClipDxfSegment(s);
    x1 = s.x1;
    y1 = s.y1;
    x2 = s.x2;
    y2 = s.y2;
    return result;
}

int DxfGroups::ClipDxfPolyline(const std::vector<DxfNumberedPoint>& points) const {
    const CClip c = clip();
    for (std::size_t i = 1; i < points.size(); ++i) {
        geo::FloatSegment s{points[i - 1].x, points[i - 1].y, points[i].x, points[i].y};
        const int result = c.ClipSegment(s);
        if (result != 0) return result;
    }
    return 0;
}

} // namespace mapexport
