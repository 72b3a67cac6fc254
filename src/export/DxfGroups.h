#pragma once

#include "geo/Clip.h"
#include "geo/GeoTypes.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <string>
#include <vector>

class QIODevice;

namespace mapexport {

// A point of a numbered point list (a CDP or point number and its position in metres).
struct DxfNumberedPoint {
    int number = 0;
    float x = 0.0f;
    float y = 0.0f;
};

// The groups of an AutoCAD Release 10 drawing: every table entry, entity, tail and symbol the DXF export
// writes, each as its fixed sequence of groups ("\r\n", the code in three columns, "\r\n", the value),
// in Windows-1250 with C-locale numbers. It also holds the clip window, records every layer the groups
// name, and remembers whether a write failed.
class DxfGroups {
public:
    static constexpr int kMaxBlockNumber = 2147483647;

    // ----- table parts
    void WriteDxfTableHeader(QIODevice& f, const QString& name, int count);
    void WriteDxfStyle(QIODevice& f, const QString& name, const QString& font, float widthFactor);
    void WriteDxfLayer(QIODevice& f, const QString& name, int colour, const QString& lineType);
    // "\r\n  0\r\nENDTAB"
    void WriteDxfTableEnd(QIODevice& f);

    // ----- blocks
    void WriteDxfBlockHeader(QIODevice& f, const QString& layer, const QString& blockName, int flags, float x,
                             float y);
    // ENDBLK on the block's layer.
    void WriteDxfBlockEnd(QIODevice& f, const QString& layer);

    // ----- entities
    void WriteDxfLine(QIODevice& f, const QString& layer, float x1, float y1, float x2, float y2);
    void WriteDxfCircle(QIODevice& f, const QString& layer, float x, float y, float radius);
    void WriteDxfText(QIODevice& f, const QString& layer, const QString& text, float x, float y, float height,
                      float rotation);
    void WriteDxfTextAlignment(QIODevice& f, float x, float y);
    void WriteDxfAttdef(QIODevice& f, const QString& layer, const QString& tag, const QString& prompt,
                        const QString& defaultValue, float x, float y, float height, float rotation);
    void WriteDxfAttrib(QIODevice& f, const QString& layer, const QString& tag, const QString& value, float x,
                        float y, float height, float rotation);
    void WriteDxfInsert(QIODevice& f, const QString& layer, const QString& blockName, int attributesFollow,
                        float x, float y, float xScale, float yScale, float rotation);
    void WriteDxfTrace(QIODevice& f, const QString& layer, float x1, float y1, float x2, float y2, float x3,
                       float y3, float x4, float y4);
    void WriteDxfVertex(QIODevice& f, const QString& layer, float x, float y);
    void WriteDxfRectangle(QIODevice& f, const QString& layer, float x1, float y1, float x2, float y2);
    void WriteDxfPoint(QIODevice& f, const QString& layer, float x, float y);

    // ----- tails appended after an entity
    // "\r\n  7\r\n<style>" after TEXT, ATTDEF or ATTRIB.
    void WriteDxfTextStyle(QIODevice& f, const QString& style);
    // "\r\n 41\r\n<factor>" after TEXT.
    void WriteDxfWidthFactor(QIODevice& f, float widthFactor);
    // SEQEND on the layer, after vertices or after the attributes of an insert.
    void WriteDxfSeqEnd(QIODevice& f, const QString& layer);

    // ----- symbols centred on (x, y) of size r
    void WriteDxfFilledCircle(QIODevice& f, const QString& layer, float x, float y, float r);
    void WriteDxfDisc(QIODevice& f, const QString& layer, float x, float y, float r);
    void WriteDxfHairCircle(QIODevice& f, const QString& layer, float x, float y, float r);
    void WriteDxfCrossedCircle(QIODevice& f, const QString& layer, float x, float y, float r);
    void WriteDxfTriangle(QIODevice& f, const QString& layer, float x, float y, float r);

    // Bytes written as they stand (the drawing's header lines and section marks).
    void WriteDxfRaw(QIODevice& f, const QByteArray& bytes);

    // ----- names and clipping
    // Blanks removed; . , + / ( ) \ : ; ? * | = " < > and ` made '_'; cut to 20 characters.
    static QString MakeDxfBlockName(const QString& name);
    // The block number after one use: up by one, from the largest int back to 1.
    static int NextBlockNumber(int number);
    // Outcode of a point against the clip window (1 west, 16 east, 256 south, 4096 north).
    int DxfOutcode(float x, float y) const;
    // 1 inside and unchanged, -1 clipped in place, 0 outside and unchanged.
    int ClipDxfSegment(geo::FloatSegment& segment) const;
    int ClipDxfSegment(float& x1, float& y1, float& x2, float& y2) const;
    // The result for the first segment of consecutive points that is not outside, else 0.
    int ClipDxfPolyline(const std::vector<DxfNumberedPoint>& points) const;

    // Text of a string group: characters below 0x20 become a blank, characters Windows-1250 lacks '?'.
    static QByteArray EncodeWindows1250(QStringView text);

    // Every layer a group 8 named so far, in first-use order.
    const std::vector<QString>& usedLayers() const { return m_usedLayers; }
    // Whether any write to any device was refused or came up short.
    bool failed() const { return m_failed; }
    // The device's own words for the first refused write.
    const QString& failureText() const { return m_failureText; }
    // Entities left out because a number was not finite.
    int droppedEntities() const { return m_droppedEntities; }

    // The clip window: west, east, south and north edge of the map window in metres.
    float m_clipXMin = 0.0f;
    float m_clipXMax = 0.0f;
    float m_clipYMin = 0.0f;
    float m_clipYMax = 0.0f;

private:
    void begin(const char* entity);
    void group(int code);
    void text(int code, const QString& value);
    void layer(const QString& value);
    void literal(int code, const char* value);
    void integer(int code, int value);
    void real(int code, float value, int decimals, int width = 0);
    void flush(QIODevice& f);
    void tail(QIODevice& f);
    void write(QIODevice& f, const char* data, qsizetype size);
    CClip clip() const;

    std::string m_buffer;
    bool m_bad = false;
    bool m_droppedLast = false;
    bool m_failed = false;
    QString m_failureText;
    int m_droppedEntities = 0;
    std::vector<QString> m_usedLayers;
    QString m_lastLayer;
    QByteArray m_lastLayerBytes;
};

} // namespace mapexport
