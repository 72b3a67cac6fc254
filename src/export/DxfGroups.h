#pragma once

#include "geo/ClipWindow.h"
#include "geo/GeoTypes.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringView>

#include <string>
#include <utility>
#include <vector>

class QIODevice;

namespace mapexport {

// A point of a numbered point list (a CDP or point number and its position in metres).
struct DxfNumberedPoint {
    int number = 0;
    double x = 0.0;
    double y = 0.0;
};

// The groups of an AutoCAD Release 10 drawing: every table entry, entity, tail and symbol the DXF export
// writes, each as its fixed sequence of groups ("\r\n", the code in three columns, "\r\n", the value),
// in Windows-1250 with C-locale numbers. It also holds the clip window, records every layer the groups
// name, and remembers whether a write failed.
class DxfGroups {
public:
    static constexpr int kMaxBlockNumber = 2147483647;

    // ----- table parts
    void WriteDxfTableHeader(QIODevice& f, const QString& tableName, int count);
    void WriteDxfStyle(QIODevice& f, const QString& styleName, const QString& font, double widthFactor);
    void WriteDxfLayer(QIODevice& f, const QString& layerName, int colour, const QString& lineType);
    // "\r\n  0\r\nENDTAB"
    void WriteDxfTableEnd(QIODevice& f);

    // ----- blocks
    void WriteDxfBlockHeader(QIODevice& f, const QString& layer, const QString& blockName, int flags,
                             double x, double y);
    // ENDBLK on the block's layer.
    void WriteDxfBlockEnd(QIODevice& f, const QString& layer);

    // ----- entities
    // Nothing when both ends are the same point.
    void WriteDxfLine(QIODevice& f, const QString& layer, double x1, double y1, double x2, double y2);
    void WriteDxfCircle(QIODevice& f, const QString& layer, double x, double y, double radius);
    void WriteDxfText(QIODevice& f, const QString& layer, const QString& text, double x, double y,
                      double height, double rotation);
    void WriteDxfTextAlignment(QIODevice& f, double x, double y);
    void WriteDxfAttdef(QIODevice& f, const QString& layer, const QString& tag, const QString& prompt,
                        const QString& defaultValue, double x, double y, double height, double rotation);
    void WriteDxfAttrib(QIODevice& f, const QString& layer, const QString& tag, const QString& value,
                        double x, double y, double height, double rotation);
    void WriteDxfInsert(QIODevice& f, const QString& layer, const QString& blockName, int attributesFollow,
                        double x, double y, double xScale, double yScale, double rotation);
    void WriteDxfTrace(QIODevice& f, const QString& layer, double x1, double y1, double x2, double y2,
                       double x3, double y3, double x4, double y4);
    void WriteDxfVertex(QIODevice& f, const QString& layer, double x, double y);
    void WriteDxfRectangle(QIODevice& f, const QString& layer, double x1, double y1, double x2, double y2);
    void WriteDxfPoint(QIODevice& f, const QString& layer, double x, double y);

    // ----- tails appended after an entity
    // "\r\n  7\r\n<style>" after TEXT, ATTDEF or ATTRIB.
    void WriteDxfTextStyle(QIODevice& f, const QString& style);
    // "\r\n 41\r\n<factor>" after TEXT.
    void WriteDxfWidthFactor(QIODevice& f, double widthFactor);
    // SEQEND on the layer, after vertices or after the attributes of an insert.
    void WriteDxfSeqEnd(QIODevice& f, const QString& layer);

    // ----- symbols centred on (x, y) of size r
    void WriteDxfFilledCircle(QIODevice& f, const QString& layer, double x, double y, double r);
    void WriteDxfDisc(QIODevice& f, const QString& layer, double x, double y, double r);
    void WriteDxfHairCircle(QIODevice& f, const QString& layer, double x, double y, double r);
    void WriteDxfCrossedCircle(QIODevice& f, const QString& layer, double x, double y, double r);
    void WriteDxfTriangle(QIODevice& f, const QString& layer, double x, double y, double r);

    // Bytes written as they stand (the drawing's header lines and section marks).
    void WriteDxfRaw(QIODevice& f, const QByteArray& bytes);

    // ----- names and clipping
    // Blanks removed; . , + / ( ) \ : ; ? * | = " < > and ` made '_'; cut to 20 characters.
    static QString MakeDxfBlockName(const QString& name);
    // The block number after one use: up by one, from the largest int back to 1.
    static int NextBlockNumber(int number);
    // Outcode of a point against the clip window (1 west, 16 east, 256 south, 4096 north).
    int DxfOutcode(double x, double y) const;
    // 1 inside and unchanged, -1 clipped in place, 0 outside and unchanged.
    int ClipDxfSegment(geo::RealSegment& segment) const;
    int ClipDxfSegment(double& x1, double& y1, double& x2, double& y2) const;
    // The result for the first segment of consecutive points that is not outside, else 0.
    int ClipDxfPolyline(const std::vector<DxfNumberedPoint>& points) const;

    // Text of a string group: characters below 0x20 become a blank, characters Windows-1250 lacks '?'.
    static QByteArray EncodeWindows1250(QStringView text);
    // A table name (layer, block, style, line type, attribute tag) as written: the text of a string
    // group, then every byte readers refuse in a name (control characters, blank, < > / \ " : ; ? * | , =
    // and `) made '_', the '?' of a letter the code page lacks among them.
    static QByteArray EncodeDxfName(QStringView name);

    // Every value written so far that lost a letter to the code page, once, in first-use order, with
    // the form it was written in ('?' for the letter in a text, '_' in a name).
    const std::vector<std::pair<QString, QString>>& lostLetters() const { return m_lostLetters; }

    // Every layer a group 8 named so far, in first-use order.
    const std::vector<QString>& usedLayers() const { return m_usedLayers; }
    // Whether any write to any device was refused or came up short.
    bool failed() const { return m_failed; }
    // The device's own words for the first refused write.
    const QString& failureText() const { return m_failureText; }
    // Entities left out because a number was not finite.
    int droppedEntities() const { return m_droppedEntities; }

    // The clip window: west, east, south and north edge of the map window in metres.
    double m_clipXMin = 0.0;
    double m_clipXMax = 0.0;
    double m_clipYMin = 0.0;
    double m_clipYMax = 0.0;

private:
    void begin(const char* entity);
    void group(int code);
    void text(int code, const QString& value);
    void name(int code, const QString& value);
    QByteArray encode(const QString& value, bool tableName);
    void layer(const QString& value);
    void literal(int code, const char* value);
    void integer(int code, int value);
    void real(int code, double value, int decimals, int width = 0);
    void flush(QIODevice& f);
    void tail(QIODevice& f);
    void write(QIODevice& f, const char* data, qsizetype size);
    geo::ClipWindow<double> clip() const;

    std::string m_buffer;
    bool m_bad = false;
    bool m_droppedLast = false;
    bool m_failed = false;
    QString m_failureText;
    int m_droppedEntities = 0;
    std::vector<QString> m_usedLayers;
    QString m_lastLayer;
    QByteArray m_lastLayerBytes;
    std::vector<std::pair<QString, QString>> m_lostLetters;
    QSet<QString> m_lostLetterSeen;
};

} // namespace mapexport
