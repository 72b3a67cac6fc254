#pragma once

#include "ExportTestSupport.h"
#include "controls/ReportFile.h"
#include "export/DxfExport.h"
#include "export/DxfGroups.h"
#include "export/DxfKind.h"
#include "export/DxfLayers.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMap>
#include <QSet>

#include <functional>

namespace exporttest {

// The bytes a group writer operation writes.
inline QByteArray dxfBytes(const std::function<void(mapexport::DxfGroups&, QIODevice&)>& write) {
    mapexport::DxfGroups groups;
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    write(groups, buffer);
    return buffer.data();
}

// Groups written with "\n" standing for the line end.
inline QByteArray crlf(const char* text) {
    QByteArray bytes(text);
    bytes.replace("\n", "\r\n");
    return bytes;
}

// The drawing as (code, value) pairs; the first group has no line end before it.
inline std::vector<std::pair<int, QByteArray>> dxfPairs(const QByteArray& bytes) {
    std::vector<std::pair<int, QByteArray>> pairs;
    const QList<QByteArray> lines = bytes.split('\n');
    for (qsizetype i = 0; i + 1 < lines.size(); i += 2) {
        QByteArray code = lines[i];
        QByteArray value = lines[i + 1];
        code.chop(code.endsWith('\r') ? 1 : 0);
        value.chop(value.endsWith('\r') ? 1 : 0);
        if (code.trimmed().isEmpty() && i == 0) {
            --i; // a leading line end
            continue;
        }
        pairs.emplace_back(code.trimmed().toInt(), value);
    }
    return pairs;
}

// What the drawing's own scan finds: the declared layers, the layers group 8 names, and the values
// that are not finite numbers.
struct DxfScan {
    QStringList declared;
    QSet<QString> used;
    QMap<QString, int> entitiesByLayer; // entities of the ENTITIES section
    int nonFinite = 0;
    bool allUsedDeclared() const {
        for (const QString& name : used)
            if (!declared.contains(name)) return false;
        return true;
    }
};

inline DxfScan scanDrawing(const QByteArray& bytes) {
    DxfScan scan;
    QByteArray section;
    QByteArray entity;
    bool inLayer = false;
    for (const auto& [code, value] : dxfPairs(bytes)) {
        if (code == 0) {
            inLayer = value == "LAYER";
            entity = value;
        }
        if (code == 2 && (entity == "SECTION")) section = value;
        if (code == 2 && inLayer) scan.declared << QString::fromLatin1(value);
        if (code == 8) {
            scan.used.insert(QString::fromLatin1(value));
            if (section == "ENTITIES") scan.entitiesByLayer[QString::fromLatin1(value)]++;
        }
        const QByteArray lower = value.toLower();
        if (code >= 10 && code < 60 && (lower.contains("nan") || lower.contains("inf"))) ++scan.nonFinite;
    }
    return scan;
}

// A Python that imports ezdxf: the system's first, then the one on the path; empty when none does.
inline QString ezdxfPython() {
    for (const QString& candidate : {QStringLiteral("/usr/bin/python3"), QStringLiteral("python3")}) {
        const ToolRun run = runTool(candidate, {QStringLiteral("-c"), QStringLiteral("import ezdxf")});
        if (run.exitCode == 0) return candidate;
    }
    return QString();
}

// Runs a Python script with ezdxf on the drawing at path; fails the test when no Python imports ezdxf.
inline ToolRun runEzdxfScript(const char* script, const QString& path) {
    const QString python = ezdxfPython();
    if (python.isEmpty()) {
        ADD_FAILURE() << "no Python that imports ezdxf (Debian python3-ezdxf)";
        return {};
    }
    return runTool(python, {QStringLiteral("-c"), QString::fromLatin1(script), path});
}

struct EzdxfRead {
    bool ran = false;
    QString output;
    int auditErrors = -1;
    int recoverErrors = -1;
    QString version;
    QStringList texts;
};

// Reads the drawing with ezdxf: readfile and audit, then recover.readfile; lists the TEXT values.
inline EzdxfRead readWithEzdxf(const QString& path) {
    EzdxfRead read;
    const QString python = ezdxfPython();
    if (python.isEmpty()) {
        ADD_FAILURE() << "no Python that imports ezdxf (Debian python3-ezdxf)";
        return read;
    }
    static const char* script = R"PY(
import sys
import ezdxf
from ezdxf import recover
sys.stdout.reconfigure(encoding="utf-8")
path = sys.argv[1]
doc = ezdxf.readfile(path)
auditor = doc.audit()
print("AUDIT_ERRORS", len(auditor.errors))
for e in auditor.errors:
    print("AUDIT", e.message)
doc2, auditor2 = recover.readfile(path)
print("RECOVER_ERRORS", len(auditor2.errors))
for e in auditor2.errors:
    print("RECOVER", e.message)
print("VERSION", doc.dxfversion)
for e in doc.modelspace():
    if e.dxftype() == "TEXT":
        print("TEXT", e.dxf.text)
)PY";
    const ToolRun run = runTool(python, {QStringLiteral("-c"), QString::fromLatin1(script), path});
    read.ran = run.exitCode == 0;
    read.output = run.output;
    for (const QString& line : run.output.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("AUDIT_ERRORS "))) read.auditErrors = line.mid(13).toInt();
        if (line.startsWith(QLatin1String("RECOVER_ERRORS "))) read.recoverErrors = line.mid(15).toInt();
        if (line.startsWith(QLatin1String("VERSION "))) read.version = line.mid(8).trimmed();
        if (line.startsWith(QLatin1String("TEXT "))) read.texts << line.mid(5);
    }
    return read;
}

// Entities per layer as GDAL's DXF reader sees them (a block's entities count once per INSERT).
inline QMap<QString, int> ogrLayerCounts(const QString& path) {
    const ToolRun run = runTool(
        QStringLiteral("ogrinfo"),
        {QStringLiteral("-ro"), QStringLiteral("-dialect"), QStringLiteral("SQLite"), QStringLiteral("-sql"),
         QStringLiteral("SELECT Layer, COUNT(*) AS n FROM entities GROUP BY Layer"), path});
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    QMap<QString, int> counts;
    QString layer;
    for (const QString& raw : run.output.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1String("Layer (String) = "))) layer = line.mid(17);
        if (line.startsWith(QLatin1String("n (Integer) = "))) counts[layer] = line.mid(14).toInt();
    }
    return counts;
}

// The Text values GDAL reads from one layer.
inline QString ogrTexts(const QString& path, const QString& layer) {
    const ToolRun run = runTool(
        QStringLiteral("ogrinfo"),
        {QStringLiteral("-ro"), QStringLiteral("-dialect"), QStringLiteral("SQLite"), QStringLiteral("-sql"),
         QStringLiteral("SELECT Text FROM entities WHERE Layer = '%1'").arg(layer), path});
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    return run.output;
}

// A device that takes the first limit bytes and refuses the rest.
class RefusingDevice : public QBuffer {
public:
    explicit RefusingDevice(qint64 limit) : m_limit(limit) {}

protected:
    qint64 writeData(const char* data, qint64 size) override {
        if (m_written + size > m_limit) {
            setErrorString(QStringLiteral("No space left on device"));
            return -1;
        }
        m_written += size;
        return QBuffer::writeData(data, size);
    }

private:
    qint64 m_limit;
    qint64 m_written = 0;
};

// A kind for the tests: drawn with the wells, one size, three blocks each inserted once.
class TestDxfKind : public mapexport::DxfKind {
public:
    mapexport::DxfKindId id() const override { return mapexport::DxfKindId::Wells; }
    QString tabText() const override { return QStringLiteral("Wells"); }
    QString sectionTitle() const override { return QStringLiteral("\n\nWell parameters:\n\n"); }
    bool drawn(const mapview::ViewState& view) const override { return view.m_drawnWells != 0; }
    std::vector<mapexport::DxfKindParameter> parameters() const override {
        return {{QStringLiteral("size of well names in mm:"), false}};
    }
    QStringList parameterTexts() const override { return {m_sizeText}; }
    void convert(float scale) override { m_size = mapexport::DxfExport::ConvertSize(m_sizeText, scale); }
    void declareLayers(mapexport::DxfExport&, mapexport::DxfLayerTable& table) const override {
        table.add(mapexport::DxfLayerNames::kWellShapes[0], 6);
    }
    void write(mapexport::DxfExport& e) override {
        for (int i = 0; i < 3; ++i) {
            const QString name = e.TakeBlockName(QStringLiteral("W %1").arg(i));
            e.m_groups.WriteDxfBlockHeader(*e.m_blocksFile, mapexport::DxfLayerNames::kWellShapes[0], name, 0,
                                           0.0f, 0.0f);
            e.m_groups.WriteDxfCircle(*e.m_blocksFile, mapexport::DxfLayerNames::kWellShapes[0], 0.0f, 0.0f,
                                      m_size);
            e.m_groups.WriteDxfBlockEnd(*e.m_blocksFile, mapexport::DxfLayerNames::kWellShapes[0]);
            e.m_groups.WriteDxfInsert(*e.m_entitiesFile, mapexport::DxfLayerNames::kWellShapes[0], name, 0,
                                      e.m_sheet.m_mapWest + 1000.0f * float(i + 1),
                                      e.m_sheet.m_mapSouth + 1000.0f, 1.0f, 1.0f, 0.0f);
        }
    }

    QString m_sizeText = QStringLiteral("2");
    float m_size = 0.0f;
};

inline void registerTestKind() {
    mapexport::DxfKinds::Register(mapexport::DxfKindId::Wells,
                                  {[] { return std::make_unique<TestDxfKind>(); },
                                   [](mapexport::DxfKind&, mapview::ViewState&, QWidget* parent) -> QWidget* {
                                       return new QLabel(QStringLiteral("wells"), parent);
                                   }});
}

inline QString exportTestData(const QString& name) {
    return QDir(QStringLiteral(ZELMOR_EXPORT_TEST_DATA)).filePath(name);
}

// The map page's defaults a drawing starts from (1:50000, coordinates on the axis and in the corners
// 2 mm, annotation gap 1, blocks numbered from 1), named baseName at the fixed clock in directory.
inline void setMapPageDefaults(mapexport::DxfExport& e, const QString& directory, const QString& baseName) {
    e.m_workingDirectory = directory;
    e.SetBaseName(baseName, kTime);
    e.m_scaleText = QStringLiteral("50000");
    e.m_axisTextSizeText = e.m_cornerTextSizeText = QStringLiteral("2");
    e.m_annotationGapText = e.m_blockNumberText = QStringLiteral("1");
}

// What one run of the driver left: its result, the drawing, the report and the next block number.
struct DrawingRun {
    mapexport::DxfExport::Result result;
    QByteArray bytes;
    QString report;
    int blockNumber = 0;
};

// Writes the parameters into the report beside the drawing, then the drawing itself (its kinds made),
// and reads both back.
inline DrawingRun writeDrawing(mapexport::DxfExport& e, const QString& directory) {
    controls::ReportFile report(QDir(directory).filePath(e.ReportFileName()));
    EXPECT_TRUE(report.open());
    e.WriteParameters(report);
    DrawingRun run;
    run.result = e.WriteDxfFile(&report);
    report.close();
    run.blockNumber = e.m_blockNumber;
    QFile drawing(e.DrawingPath());
    if (drawing.open(QIODevice::ReadOnly)) run.bytes = drawing.readAll();
    QFile reportFile(report.path());
    if (reportFile.open(QIODevice::ReadOnly)) run.report = QString::fromUtf8(reportFile.readAll());
    return run;
}

} // namespace exporttest
